/*
 * Builds and runs the desk program's main window. Its menus are tables of entries, each entry is
 * run through RunItem, and RunItem looks up a registered window opener and hands it a request
 * naming the table, caption and help topic. The module bar's six buttons pop up the same menus, so
 * a button's index, its entry in the button table and its slot in the menu array must agree. A
 * one-second timer drives both the hand-made tool tip and the caption clock, sharing the hovered
 * button, the armed pointer position and two tick counters with the mouse handling. Startup
 * choices are applied on first activation, and unloading removes the login entry before it closes
 * the database.
 */
#include "desk/shell/MainForm.h"

#include "common/DeskSettings.h"
#include "common/LoginSession.h"
#include "common/Session.h"
#include "db/Database.h"
#include "desk/shell/Options.h"
#include "ui/CommonDialog.h"
#include "ui/Forms.h"
#include "ui/Help.h"
#include "ui/Msg.h"
#include "ui/Twips.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

const QString kHelpFile = QStringLiteral("orvane32.hlp");

// One button of the module bar. The left edge and the tip width are in twips and are turned into
// pixels only when a widget is placed, so they follow the screen's resolution.
struct ModuleButtonDef {
    double left;
    const char* tip;
    double tipWidth;
    QStyle::StandardPixmap picture;
};

// Positions and tips in twips; a gap before the Help button.
const std::array<ModuleButtonDef, 6> kModuleButtons = {{
    {150, " Help Desk Management Facilities", 2600, QStyle::SP_FileDialogDetailedView},
    {750, " Inventory Management Facilities", 2500, QStyle::SP_DriveHDIcon},
    {1350, " Purchasing Management Facilities", 2600, QStyle::SP_DialogSaveButton},
    {1950, " Lookup Tables Administration", 2300, QStyle::SP_FileDialogListView},
    {2550, " System Administration", 1900, QStyle::SP_ComputerIcon},
    {3450, " On-line Help", 1200, QStyle::SP_DialogHelpButton},
}};
constexpr double kButtonTop = 30;
constexpr double kButtonWidth = 525;
constexpr double kButtonHeight = 435;
constexpr double kBarHeight = 495;

// Puts a table or field name in square brackets so that it can stand in SQL even with a space or
// hyphen in it: Sub-Departments becomes [Sub-Departments].
QString Bracketed(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

} // namespace

// The menus are built before the bar and the tool tip exist. This works because the menu handlers
// touch those widgets only when they run, but the timer has to come last: its tick uses the tool
// tip straight away.
MainForm::MainForm(QWidget* parent) : ui::MdiForm(parent)
{
    // ActivateOpenWindow, being static, looks for the main window under this same name, so the two
    // strings must stay equal.
    setObjectName(QStringLiteral("MainForm"));
    // The form is created with new and nobody keeps the pointer, so it has to delete itself once
    // it is unloaded.
    SetDeleteOnUnload(true);
    BuildMenus();
    BuildModuleBar();

    m_dummy = new QPushButton(this);
    m_dummy->setObjectName(QStringLiteral("Dummy"));
    // This button lies outside the visible area rather than being hidden, because a hidden widget
    // cannot take the keyboard focus that ModuleButtonClicked gives it.
    m_dummy->setGeometry(-2000, -2000, 10, 10);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &MainForm::TimerTick);
    m_timer->start();

    RenewCaption();
    resize(1000, 700);
}

// Nothing is freed by hand: the widgets, menus and timer belong to their Qt parents. Closing the
// database and ending the login are done in Unload, not here.
MainForm::~MainForm() = default;

// Lays out the bar by fixed twip positions instead of a layout, then creates the tool tip as a
// separate label. The bar, the buttons and the tip all send their mouse moves through eventFilter,
// which decides when a tip is armed or dropped.
void MainForm::BuildModuleBar()
{
    m_moduleBar = new QFrame(this);
    m_moduleBar->setObjectName(QStringLiteral("ModuleBar"));
    m_moduleBar->setFrameShape(QFrame::Panel);
    m_moduleBar->setFrameShadow(QFrame::Raised);
    m_moduleBar->setFixedHeight(ui::Twips::ToPixelsY(kBarHeight));
    // Without mouse tracking, Qt reports moves only while a mouse button is held down, and
    // hovering would go unnoticed.
    m_moduleBar->setMouseTracking(true);
    m_moduleBar->installEventFilter(this);
    TopLayout()->addWidget(m_moduleBar);

    for (int i = 0; i < 6; ++i) {
        const ModuleButtonDef& def = kModuleButtons[i];
        auto* button = new QToolButton(m_moduleBar);
        button->setObjectName(QStringLiteral("ModuleButton(%1)").arg(i));
        // eventFilter reads this index back to learn which button the pointer is over.
        button->setProperty("index", i);
        button->setGeometry(ui::Twips::ToPixelsRect(def.left, kButtonTop, kButtonWidth, kButtonHeight));
        button->setIcon(style()->standardIcon(def.picture));
        button->setIconSize(button->size() * 0.7);
        button->setAutoRaise(true);
        button->setMouseTracking(true);
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this, [this, i] { ModuleButtonClicked(i); });
        m_moduleButtons[i] = button;
    }

    m_logo = new QLabel(m_moduleBar);
    m_logo->setObjectName(QStringLiteral("Image1"));
    m_logo->setGeometry(ui::Twips::ToPixelsRect(11460, 0, 480, 480));
    m_logo->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(m_logo->size()));

    // The tip is a child of the main window and not of the bar, since a child is clipped to its
    // parent: the bar is 495 twips high and the tip starts about 270 twips down, so its lower part
    // could be cut off.
    m_toolTip = new QLabel(this);
    m_toolTip->setObjectName(QStringLiteral("mytooltip"));
    m_toolTip->setFrameShape(QFrame::Box);
    m_toolTip->setAutoFillBackground(true);
    m_toolTip->setStyleSheet(QStringLiteral("background-color: #ffffe1; color: black;"));
    m_toolTip->setMouseTracking(true);
    m_toolTip->installEventFilter(this);
    m_toolTip->hide();
}

// Turns a table of entries into a submenu and enters each one in three places: m_items for lookup
// by caption, m_runnable for enabling by available opener, and m_adminActions for hiding. The
// handler keeps its own copy of the entry, as the table passed in is gone after the call.
QMenu* MainForm::AddFunctionMenu(QMenu* parent, const QString& title, const std::vector<Item>& items,
                                 bool adminSeparators)
{
    QMenu* menu = parent->addMenu(title);
    // Opening a module's menu drops the tool tip; System Admin's leaves it.
    const bool dropsToolTip = title != QLatin1String("System Admin");
    connect(menu, &QMenu::aboutToShow, this, [this, dropsToolTip] {
        if (dropsToolTip) {
            m_hovered = 0;
            m_toolTip->hide();
        }
        // Openers may be registered after the menu was built, so the enabled states are worked out
        // again each time the menu opens.
        UpdateMenuStates();
    });
    for (const Item& item : items) {
        QAction* action = menu->addAction(item.caption);
        m_items.insert(item.caption, action);
        m_runnable.emplace_back(action, item);
        if (item.admin)
            m_adminActions.push_back(action);
        connect(action, &QAction::triggered, this, [this, item] { RunItem(item); });
        if (item.separatorAfter) {
            QAction* separator = menu->addSeparator();
            // The line under an administration entry is hidden with it only where the caller asks
            // for this; elsewhere it stays, to divide the entries that remain.
            if (item.admin && adminSeparators)
                m_adminActions.push_back(separator);
        }
    }
    return menu;
}

// Creates the whole menu bar. Entries outside the function menus are wired directly to their
// handlers and have no part in UpdateMenuStates, so they stay enabled.
void MainForm::BuildMenus()
{
    QMenuBar* bar = MenuBar();

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    m_showToolbar = file->addAction(QStringLiteral("Show &Toolbar"));
    m_showToolbar->setCheckable(true);
    m_showToolbar->setChecked(true);
    connect(m_showToolbar, &QAction::triggered, this, [this] {
        // The new state is taken from the bar itself. Qt has already flipped the check mark when
        // this runs, so the mark is set again from the bar to keep the two in step.
        const bool show = !m_moduleBar->isVisible();
        m_moduleBar->setVisible(show);
        m_showToolbar->setChecked(show);
    });
    QAction* options = file->addAction(QStringLiteral("Set &Options..."));
    connect(options, &QAction::triggered, this, &MainForm::ShowOptions);
    file->addSeparator();
    QAction* printer = file->addAction(QStringLiteral("Printer &Setup..."));
    connect(printer, &QAction::triggered, this, [this] { ui::CommonDialog::PrinterSetup(this); });
    file->addSeparator();
    QAction* locks = file->addAction(QStringLiteral("Release Database &Locks"));
    connect(locks, &QAction::triggered, this, &MainForm::ReleaseLocks);
    file->addSeparator();
    QAction* exitItem = file->addAction(QStringLiteral("E&xit Orvane"));
    exitItem->setObjectName(QStringLiteral("selectexit"));
    connect(exitItem, &QAction::triggered, this, [this] { UnloadForm(ui::UnloadMode::Code); });
    for (QAction* a : {m_showToolbar, options, printer, locks, exitItem})
        m_items.insert(a->text(), a);

    QMenu* functions = bar->addMenu(QStringLiteral("F&unctions"));
    using K = Kind;
    // The slot number is also the index of the bar button that pops the menu up. Entry values go
    // by position in the order of Item's fields: caption, kind, window, table, list caption, help
    // id, filter key, admin, separator after. A value left out or moved shifts the meaning of
    // those behind it.
    m_moduleMenus[0] = AddFunctionMenu(functions, QStringLiteral("Help Desk"), {
        {"&Manage Service Requests...", K::RecordWindow, "SRequest", {}, {}, 0, {}, false, true},
        {"List &Outstanding Requests...", K::Listing, {}, "Current_Requests", "Outstanding Service Requests", 24016, "RequestNo"},
        {"List &Completed Requests...", K::Listing, {}, "Completed_Requests", "Completed Service Requests", 24017},
        {"List Known &Solutions...", K::Listing, {}, "Solutions", "Solutions", 24018, {}, false, true},
        {"List Acti&vities for All Requests", K::Listing, {}, "Request_Activities", "Request Activities Listing", 0},
    });
    m_moduleMenus[1] = AddFunctionMenu(functions, QStringLiteral("Inventory"), {
        {"Manage &Items...", K::RecordWindow, "Iitems"},
        {"Manage Service &Contracts...", K::RecordWindow, "Contracts", {}, {}, 0, {}, true},
        {"Manage &Software Licenses...", K::RecordWindow, "Software", {}, {}, 0, {}, true, true},
        {"List Items...", K::Listing, {}, "Items", "Inventory Items", 24026, "ItemId"},
        {"List Service Contracts...", K::Listing, {}, "Contracts", "Service Contracts", 24027, {}, true},
        {"List Software Licenses...", K::Listing, {}, "Software_Licenses", "Software Licenses", 24028, {}, true},
    });
    m_moduleMenus[2] = AddFunctionMenu(functions, QStringLiteral("Purchasing"), {
        {"Manage &Requisitions...", K::RecordWindow, "Requis"},
        {"Manage &Orders...", K::RecordWindow, "Order", {}, {}, 0, {}, false, true},
        {"List Requisitions...", K::Listing, {}, "Requisitions", "Purchase Requisitions", 24046, "RequisitionNo"},
        {"List Orders...", K::Listing, {}, "Orders", "Purchase Orders", 24047, "OrderNo"},
    });
    // Every entry here needs the administration right. Those of kind Editor open in the form or
    // the grid by the operator's setting, while Escalation Lists is a GridEditor and opens in the
    // grid whatever the setting.
    m_moduleMenus[3] = AddFunctionMenu(functions, QStringLiteral("Lookup Tables"), {
        {"&Departments...", K::Editor, {}, "Departments", {}, 24029, {}, true},
        {"&Sub-Departments...", K::Editor, {}, "Sub-Departments", {}, 24031, {}, true},
        {"&Locations...", K::Editor, {}, "Locations", {}, 24030, {}, true},
        {"&Users...", K::Editor, {}, "Users", {}, 24032, {}, true, true},
        {"&Work Groups...", K::Editor, {}, "Work_Groups", {}, 24033, {}, true},
        {"P&ersonnel...", K::Editor, {}, "Personnel", {}, 24034, {}, true, true},
        {"&Products...", K::Editor, {}, "Products", {}, 24035, {}, true},
        {"Product Types...", K::Editor, {}, "Product_Types", {}, 24036, {}, true},
        {"Manufacturers", K::Editor, {}, "Manufacturers", {}, 24037, {}, true},
        {"Suppliers...", K::Editor, {}, "Suppliers", {}, 24038, {}, true},
        {"Owners...", K::Editor, {}, "Owners", {}, 24039, {}, true, true},
        {"Request Types...", K::Editor, {}, "Request_Types", {}, 24040, {}, true},
        {"Priority Codes...", K::Editor, {}, "Priority", {}, 24041, {}, true},
        {"Resolution Codes...", K::Editor, {}, "Resolution_Codes", {}, 24042, {}, true},
        {"Status Codes...", K::Editor, {}, "Status", {}, 24043, {}, true},
        {"System Codes", K::Editor, {}, "System_Codes", {}, 24044, {}, true},
        {"Budget Codes", K::Editor, {}, "Budget_Codes", {}, 24045, {}, true, true},
        {"Escalation Lists...", K::GridEditor, {}, "Escalation_List", {}, 24057, {}, true},
    });
    // Here separators are hidden along with their administration entries. Solutions, the two
    // template entries and Custom Fields carry no admin mark, so the menu and its bar button
    // remain for users without the right.
    m_moduleMenus[4] = AddFunctionMenu(functions, QStringLiteral("System Admin"), {
        {"Manage &Counters...", K::GridEditor, {}, "Counters", {}, 24050, {}, true},
        {"Manage &Logins...", K::GridEditor, {}, "Logins", {}, 24051, {}, true},
        {"Manage System &Users...", K::GridEditor, {}, "System_Users", {}, 24052, {}, true, true},
        {"Manage Sol&utions...", K::GridEditor, {}, "Solutions", {}, 24053},
        {"Manage &Templates...", K::RecordWindow, "Template"},
        {"List Tem&plates...", K::Listing, {}, "Templates", "Service Request Templates", 24054},
        {"Manage Completed Requests...", K::RecordWindow, "CRequest", {}, {}, 0, {}, true, true},
        {"Set &Mandatory Fields...", K::Modal, "Mandatory", {}, {}, 0, {}, true},
        {"&Global Database Changes...", K::Modal, "GlobalChanges", {}, {}, 0, {}, true},
        {"Custom &Fields...", K::Modal, "CField"},
        {"&Archive Requests...", K::Modal, "Archive", {}, {}, 0, {}, true},
    }, true);
    // The lookup tables are an administration menu as a whole.
    m_adminActions.push_back(m_moduleMenus[3]->menuAction());

    m_windowMenu = bar->addMenu(QStringLiteral("&Window"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainForm::FillWindowMenu);
    // Filled once now so that MenuItem finds the tiling entries before the menu has ever been
    // opened.
    FillWindowMenu();

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    // Help takes slot 5 to match the sixth bar button, though it hangs on the menu bar and not
    // under Functions.
    m_moduleMenus[5] = help;
    connect(help, &QMenu::aboutToShow, this, [this] {
        m_hovered = 0;
        m_toolTip->hide();
    });
    QAction* contents = help->addAction(QStringLiteral("&Contents"));
    connect(contents, &QAction::triggered, this, [this] { ui::Help::ShowCommand(this, kHelpFile, 3); });
    QAction* search = help->addAction(QStringLiteral("&Search Help For..."));
    connect(search, &QAction::triggered, this,
            [this] { ui::Help::ShowCommand(this, kHelpFile, 257, 0, QString()); });
    help->addSeparator();
    QAction* about = help->addAction(QStringLiteral("&About Orvane"));
    connect(about, &QAction::triggered, this, &MainForm::About);
    for (QAction* a : {contents, search, about})
        m_items.insert(a->text(), a);

    UpdateMenuStates();
}

// Rebuilds the menu from nothing at every opening, so that its numbered entries match the child
// windows open at that moment.
void MainForm::FillWindowMenu()
{
    m_windowMenu->clear();
    QAction* vertical = m_windowMenu->addAction(QStringLiteral("Tile &Vertically"));
    connect(vertical, &QAction::triggered, this, &MainForm::TileVertically);
    QAction* horizontal = m_windowMenu->addAction(QStringLiteral("Tile &Horizontally"));
    connect(horizontal, &QAction::triggered, this, &MainForm::TileHorizontally);
    QAction* cascade = m_windowMenu->addAction(QStringLiteral("&Cascade"));
    connect(cascade, &QAction::triggered, this, &MainForm::Cascade);
    // clear() has deleted the former actions, so the caption table must get the new pointers;
    // otherwise MenuItem would hand out dangling ones.
    for (QAction* a : {vertical, horizontal, cascade})
        m_items.insert(a->text(), a);
    const QList<ui::Form*> children = Children();
    if (!children.isEmpty())
        m_windowMenu->addSeparator();
    int n = 0;
    for (ui::Form* child : children) {
        QAction* a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(child->Caption()));
        connect(a, &QAction::triggered, this, [this, child] { BringForward(child); });
    }
}

// The caption must match to the letter, including the ampersand and the trailing dots.
QAction* MainForm::MenuItem(const QString& caption) const
{
    return m_items.value(caption, nullptr);
}

// Only the kind Editor follows the LookupForms setting; GridEditor entries always get the grid.
QString MainForm::EditorWindow(const Item& item) const
{
    if (item.kind == Kind::Editor && deskSettings().LookupForms != 0)
        return QStringLiteral("FormEntry");
    return QStringLiteral("DataEntry");
}

// Tells whether an opener is registered for the window the entry needs. The administration right
// plays no part here: it governs visibility in HideAdminMenus and running in RunItem.
bool MainForm::ItemAvailable(const Item& item) const
{
    switch (item.kind) {
    case Kind::RecordWindow:
    case Kind::Modal:
        return FindWindowOpener(item.window) != nullptr;
    case Kind::Listing:
        return FindWindowOpener(QStringLiteral("TableListing")) != nullptr;
    case Kind::Editor:
    case Kind::GridEditor:
        return FindWindowOpener(EditorWindow(item)) != nullptr;
    }
    return false;
}

void MainForm::UpdateMenuStates()
{
    for (auto& [action, item] : m_runnable)
        action->setEnabled(ItemAvailable(item));
}

// Runs an entry in a fixed order: check the right, find the opener and fill the request by kind,
// note the current table, then open. An entry without an opener ends quietly before any session
// state is changed.
void MainForm::RunItem(const Item& item)
{
    // Hidden items can still be reached (a key, a script): the right is
    // checked where the action runs.
    if (item.admin && !HasAdminRight())
        return;
    const WindowOpener* opener = nullptr;
    OpenRequest request;
    request.main = this;
    switch (item.kind) {
    case Kind::RecordWindow:
    case Kind::Modal:
        opener = FindWindowOpener(item.window);
        break;
    case Kind::Listing: {
        opener = FindWindowOpener(QStringLiteral("TableListing"));
        request.table = item.table;
        request.caption = item.listCaption;
        request.helpContextId = item.helpId;
        const Session& s = session();
        // The listing is restricted only if the entry names a sort key and the login carries a
        // filter field. With Current_Requests, key RequestNo and a filter field Dept, the text is
        // SELECT * FROM [Current_Requests] WHERE [Dept] = ? ORDER BY [RequestNo]. The filter value
        // travels as a parameter, so quotes in it cannot break the statement. Otherwise
        // recordSource keeps its default.
        if (!item.filterKey.isEmpty() && !s.LoginFilterField.isEmpty()) {
            request.recordSource = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3")
                                       .arg(Bracketed(item.table), Bracketed(s.LoginFilterField),
                                            Bracketed(item.filterKey));
            request.parameters = {s.LoginFilterValue};
        }
        break;
    }
    case Kind::Editor:
    case Kind::GridEditor:
        // A table already open in a window tagged with its name is brought forward rather than
        // opened twice. Listings have no such check.
        if (ActivateOpenWindow(item.table))
            return;
        opener = FindWindowOpener(EditorWindow(item));
        request.table = item.table;
        request.caption = item.table;
        request.helpContextId = item.helpId;
        break;
    }
    if (!opener)
        return;
    ui::WaitCursor wait;
    // Lets pending events, such as repainting where the menu was, be handled before the window is
    // built. Other handlers can run in here too.
    if (item.kind == Kind::RecordWindow)
        QApplication::processEvents();
    // Record windows and modal tools work without a table name in their entry, so they leave the
    // current table of the session as it was.
    if (item.kind == Kind::Listing || item.kind == Kind::Editor || item.kind == Kind::GridEditor)
        session().CurrentTableName = item.table;
    try {
        (*opener)(request);
    } catch (const std::exception&) {
        // A window that fails to open simply does not appear.
    }
    m_hovered = 0;
    m_toolTip->hide();
}

// Finds the window by tag, then treats two cases: a child of the main window is brought forward
// through it, while a free-standing window is restored if minimised, shown, raised and activated.
// Returns false when no form carries the tag, which tells RunItem to open one.
bool MainForm::ActivateOpenWindow(const QString& table)
{
    ui::Form* form = ui::Forms::FindByTag(table);
    if (!form)
        return false;
    if (auto* main = qobject_cast<MainForm*>(ui::Forms::FindByName(QStringLiteral("MainForm")));
        main && main->Children().contains(form)) {
        main->BringForward(form);
    } else {
        if (form->isMinimized())
            form->showNormal();
        form->show();
        form->raise();
        form->activateWindow();
    }
    return true;
}

// Hides the collected administration actions and the Lookup Tables button, whose menu has nothing
// left to offer. Nothing in this class shows them again, so call it only once the login's rights
// are settled.
void MainForm::HideAdminMenus()
{
    for (QAction* action : m_adminActions)
        action->setVisible(false);
    m_moduleButtons[3]->hide();
}

void MainForm::RenewCaption()
{
    const QLocale locale;
    SetCaption(QStringLiteral("Orvane 3.3  [") + session().LoginUserId + QStringLiteral("] ")
               + locale.toString(QDate::currentDate(), QLocale::ShortFormat) + QLatin1Char(' ')
               + QTime::currentTime().toString(QStringLiteral("hh:mm")));
}

// Brings the clock up to date at once when the user returns, instead of waiting for the timer's
// next renewal.
void MainForm::Activate()
{
    RenewCaption();
}

// Applies the settings and the login's rights once the window is up. The edition's own login comes
// first among the session steps: if it is refused, neither the menus are trimmed nor the request
// list loaded.
void MainForm::FirstActivate()
{
    RenewCaption();
    if (deskSettings().HideToolBar != 0) {
        m_moduleBar->hide();
        // setChecked does not emit triggered, so the toggle handler does not run and show the bar
        // again.
        m_showToolbar->setChecked(false);
    }
    if (session().UserSupportEdition && !UserSupportLogin()) {
        // The edition does not run without a person or work group: the
        // main window closes as at an exit.
        QTimer::singleShot(0, this, [this] { UnloadForm(ui::UnloadMode::Code); });
        return;
    }
    if (!HasAdminRight())
        HideAdminMenus();
    if (deskSettings().AutoLoadRequestList != 0) {
        // Triggering the menu action sends the request through RunItem, with the same filter and
        // checks as a click. The enabled state dates from the last UpdateMenuStates, normally the
        // constructor's, so the listing's opener must be registered before this window is created.
        if (QAction* list = MenuItem(QStringLiteral("List &Outstanding Requests...")); list && list->isEnabled())
            list->trigger();
    }
}

// Shuts down in order and never sets cancel, so the exit cannot be refused here. The timer stops
// first, the login entry goes while the database is still open, and each step swallows its own
// errors so that the next one still runs.
void MainForm::Unload(bool& cancel)
{
    m_timer->stop();
    Session& s = session();
    try {
        if (!IsAlreadyRunning(this))
            DeleteLoginEntry();
    } catch (...) {
    }
    if (s.AppDatabase) {
        try {
            s.AppDatabase->Close();
        } catch (...) {
        }
        // Dropped even if closing failed: code elsewhere tests this pointer to learn whether a
        // database is open.
        s.AppDatabase.reset();
    }
}

void MainForm::ShowOptions()
{
    Options dialog(this);
    dialog.ShowModal();
}

// The confirmation stands inside the try as well, so it is not shown when Idle throws.
void MainForm::ReleaseLocks()
{
    try {
        if (session().AppDatabase)
            session().AppDatabase->Idle();
        ui::Msg::Show(this, QStringLiteral("Database locks released."), ui::Msg::Buttons::Ok,
                      ui::Msg::Icon::Exclamation, QStringLiteral("Release Database Locks"));
    } catch (...) {
    }
}

void MainForm::About()
{
    ui::Msg::Show(this,
                  QStringLiteral("Orvane IT Help Desk and Facilities Management System\n\n"
                                 "Orvane 3.3 for Linux, built on Qt and SQLite."),
                  ui::Msg::Buttons::Ok, ui::Msg::Icon::Information, QStringLiteral("About Orvane v.3.3.10"));
}

// Opens the menu at the button's left edge and the top edge of the child window area, so it drops
// from just under the bar.
void MainForm::ModuleButtonClicked(int index)
{
    m_toolTip->hide();
    QToolButton* button = m_moduleButtons[index];
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    const QPoint clientTop = MdiArea()->mapToGlobal(QPoint(0, 0));
    // Help's entries are not tied to openers, so there is nothing to refresh for it.
    if (index != 5)
        UpdateMenuStates();
    m_moduleMenus[index]->popup(QPoint(at.x(), clientTop.y()));
    // popup() returns at once, so this runs with the menu already up. It parks the focus on the
    // off-screen button.
    m_dummy->setFocus();
}

// Arms the tip for the button under the pointer; the next timer tick shows it. A visible tip is
// dropped only when both coordinates differ from the armed ones: armed at (150, 75), a move to
// (165, 75) re-arms and keeps it, while (165, 90) hides it.
void MainForm::ModuleMouseMove(int index, const QPoint& pos)
{
    const QPoint twips(qRound(ui::Twips::FromPixelsX(pos.x())), qRound(ui::Twips::FromPixelsY(pos.y())));
    if (m_toolTip->isVisible() && twips.x() != m_armed.x() && twips.y() != m_armed.y()) {
        m_toolTip->hide();
        return;
    }
    m_armed = twips;
    // Stored as index plus one, since 0 means that no button is hovered.
    m_hovered = index + 1;
    // Enabling a running timer must not restart its second: a mouse kept
    // moving would otherwise hold back the tip and the caption clock.
    if (!m_timer->isActive())
        m_timer->start();
}

void MainForm::DisarmToolTip()
{
    m_hovered = 0;
    m_toolTip->hide();
}

// Watches mouse moves over the tip, the bar and its buttons and passes each event on to the base
// class, so nothing is withheld from the widgets.
bool MainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == m_toolTip) {
            DisarmToolTip();
        } else if (watched == m_moduleBar) {
            // A move over a button reaches the bar too, as the button passes it on.
            if (!qobject_cast<QToolButton*>(m_moduleBar->childAt(mouse->position().toPoint())))
                DisarmToolTip();
        } else if (auto* button = qobject_cast<QToolButton*>(watched)) {
            const int index = button->property("index").toInt();
            // A tool button without the property yields index 0; comparing the pointer keeps it
            // from being taken for the first module button.
            if (m_moduleButtons[index] == button)
                ModuleMouseMove(index, mouse->position().toPoint());
        }
    }
    return ui::MdiForm::eventFilter(watched, event);
}

// Shows the tip for the hovered button, or hides it when there is none. It sits 240 twips below
// the button's top and 120 to the right of the armed position. For the second button, at 750, with
// the pointer armed at 200, the left edge comes to 750 + 200 + 120 = 1070 twips, apart from pixel
// rounding.
void MainForm::ShowToolTip()
{
    if (m_hovered == 0) {
        m_toolTip->hide();
        return;
    }
    const ModuleButtonDef& def = kModuleButtons[m_hovered - 1];
    QToolButton* button = m_moduleButtons[m_hovered - 1];
    m_toolTip->setText(QString::fromLatin1(def.tip));
    const QPoint buttonAt = button->mapTo(this, QPoint(0, 0));
    const int top = buttonAt.y() + ui::Twips::ToPixelsY(240);
    const int left = buttonAt.x() + ui::Twips::ToPixelsX(m_armed.x() + 120);
    // The tip's width was set for the original font; a wider font must not
    // cut its text short.
    const int width = std::max(ui::Twips::ToPixelsX(def.tipWidth), m_toolTip->sizeHint().width());
    m_toolTip->setGeometry(left, top, width, m_toolTip->sizeHint().height());
    m_toolTip->show();
    m_toolTip->raise();
}

// Counts the ticks that find the tip already visible. If tick 1 shows it, ticks 2 and 3 raise the
// count to 1 and 2, and tick 4 makes it 3, which clears the hover and lets ShowToolTip hide it:
// about three seconds on screen. The tip then stays away until the mouse moves over a button
// again.
void MainForm::TimerTick()
{
    m_visibleTicks = m_toolTip->isVisible() ? m_visibleTicks + 1 : 0;
    if (m_visibleTicks > 2) {
        m_hovered = 0;
        m_visibleTicks = 0;
    }
    ShowToolTip();
    // The 51st tick renews the caption, so the minutes shown lag by less than one minute.
    if (++m_ticks > 50) {
        RenewCaption();
        m_ticks = 0;
    }
}

void ShowDeskMainWindow()
{
    auto* main = new MainForm;
    // Over the whole screen also where no window manager maximises it.
    if (QScreen* screen = main->screen())
        main->setGeometry(screen->availableGeometry());
    main->ShowModeless();
    main->showMaximized();
}

} // namespace orvane
