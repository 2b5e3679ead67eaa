/*
 * Drives the main window the way a user would and checks the outcome: menu items are looked up by
 * their text and triggered, mouse moves are sent to widgets and timer ticks are called by hand.
 * Openers registered by the fixture take the place of real windows and keep each request, so a
 * test can compare the window name, table, caption and help id asked for. Message boxes and
 * dialogs are answered through the script, which has to be told the answers before the item is
 * triggered. Session values and settings are shared state, so tests put them in place before the
 * main window is opened. Two tables carry the broad checks, one holding the menu layout and one
 * holding what each opening item asks for.
 */
#include "ShellFixture.h"

#include "common/LoginSession.h"
#include "desk/shell/MainForm.h"
#include "desk/shell/WindowOpeners.h"
#include "ui/CommonDialog.h"
#include "ui/Help.h"

#include <QAction>
#include <QComboBox>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>

using namespace orvane;

namespace {

// Every window the main window's menus open.
const char* const kWindows[] = {"TableListing", "DataEntry", "FormEntry", "SRequest", "CRequest", "Iitems",
                                "Contracts", "Software", "Requis", "Order", "Template", "Mandatory",
                                "GlobalChanges", "CField", "Archive"};

// A main window over the test's database, as the login leaves it.
class MainFormTest : public ShellTest {
protected:
    // The base fixture goes first, and the session is then filled in as a login would leave it.
    // TablesAccess of -1 gives the administration right; the tests about the missing right set it
    // to 0 afterwards, before they open the main window.
    void SetUp() override
    {
        ShellTest::SetUp();
        Session& s = session();
        s.DatabasePath = dataFolder();
        s.LoginUserId = "admin";
        s.TablesAccess = -1;
        s.AppDatabase = openDb();
    }
    // The recorders capture this fixture, so they are unregistered before it goes away; one left
    // behind would write into a destroyed object in a later test. Each name in kWindows is
    // unregistered, whether or not the test had registered it, which is why a newly recorded
    // window name also belongs in that list.
    void TearDown() override
    {
        for (const char* name : kWindows)
            UnregisterWindowOpener(name);
        ShellTest::TearDown();
    }
    // Returns a shown main window whose first activation has run. Showing it may or may not bring
    // an activation, depending on the platform, so one is sent by hand only if none has happened
    // yet; a second would already count as a later activation. Settings that act at the first
    // activation must be set before this call.
    MainForm* openMain()
    {
        auto* main = new MainForm;
        main->ShowModeless();
        if (!main->FirstActivationDone())
            main->NotifyActivated();
        return main;
    }
    // Records what the window asked of an opener.
    void recordOpener(const QString& window)
    {
        // The window name is captured by value because the recorder runs long after this call has
        // returned. It opens no form, so after a recorded request there is still no window of that
        // table to bring forward.
        RegisterWindowOpener(window, [this, window](const OpenRequest& request) {
            opened.push_back({window, request});
        });
    }
    // Requests in the order they were made, each with the name of the opener that received it.
    // Tests that trigger many items clear it before each one, so that a size of 1 speaks for that
    // item alone.
    std::vector<std::pair<QString, OpenRequest>> opened;
};

// An item stays visible but disabled while nobody has registered an opener for its window.
// Registering TableListing and refreshing the states enables the listing item, while the request
// item, which needs SRequest, stays disabled.
TEST_F(MainFormTest, ItemsWithoutTheirWindowAreShownDisabled)
{
    MainForm* main = openMain();
    QAction* requests = main->MenuItem("&Manage Service Requests...");
    QAction* listing = main->MenuItem("List &Completed Requests...");
    ASSERT_TRUE(requests && listing);
    EXPECT_TRUE(requests->isVisible());
    EXPECT_FALSE(requests->isEnabled());
    EXPECT_FALSE(listing->isEnabled());

    recordOpener("TableListing");
    // The opener was registered after the window was opened, so the menu states are worked out
    // again before they are checked.
    main->UpdateMenuStates();
    EXPECT_TRUE(listing->isEnabled());
    EXPECT_FALSE(requests->isEnabled());
}

TEST_F(MainFormTest, AListingGetsItsTableCaptionAndHelpId)
{
    recordOpener("TableListing");
    MainForm* main = openMain();
    main->UpdateMenuStates();
    main->MenuItem("List &Outstanding Requests...")->trigger();
    main->MenuItem("List &Outstanding Requests...")->trigger();

    // Every listing item opens another window.
    ASSERT_EQ(opened.size(), 2u);
    const OpenRequest& r = opened[0].second;
    EXPECT_EQ(r.table, "Current_Requests");
    EXPECT_EQ(r.caption, "Outstanding Service Requests");
    EXPECT_EQ(r.helpContextId, 24016);
    EXPECT_TRUE(r.recordSource.isEmpty());   // the full program lists every row
    EXPECT_EQ(session().CurrentTableName, "Current_Requests");
}

// With LookupForms at 1 a lookup table such as Departments goes to FormEntry, while
// Escalation_List and Counters go to DataEntry in spite of the setting. Both openers are
// registered, so the recorded name shows which of the two was chosen.
TEST_F(MainFormTest, EditorsFollowLookupFormsAndTheGridOnlyItems)
{
    recordOpener("DataEntry");
    recordOpener("FormEntry");
    deskSettings().LookupForms = 1;
    MainForm* main = openMain();
    main->UpdateMenuStates();
    main->MenuItem("&Departments...")->trigger();
    main->MenuItem("Escalation Lists...")->trigger();
    main->MenuItem("Manage &Counters...")->trigger();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].first, "FormEntry");
    EXPECT_EQ(opened[0].second.table, "Departments");
    EXPECT_EQ(opened[0].second.caption, "Departments");
    EXPECT_EQ(opened[0].second.helpContextId, 24029);
    EXPECT_EQ(opened[1].first, "DataEntry");
    EXPECT_EQ(opened[1].second.table, "Escalation_List");
    EXPECT_EQ(opened[2].first, "DataEntry");
    EXPECT_EQ(opened[2].second.helpContextId, 24050);
}

// Before an editor is asked for, the open windows are searched for one of the same table. Here a
// plain form carries Solutions as tag and caption, so the DataEntry opener receives nothing, and
// ActivateOpenWindow reports true for Solutions but false for Priority, which has no window.
TEST_F(MainFormTest, AnOpenWindowOfTheTableIsBroughtForwardInsteadOfAnEditor)
{
    recordOpener("DataEntry");
    MainForm* main = openMain();
    auto* listing = new ui::Form;
    listing->SetTag("Solutions");
    listing->SetCaption("Solutions");
    main->ShowChild(listing);
    main->UpdateMenuStates();

    main->MenuItem("Manage Sol&utions...")->trigger();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(MainForm::ActivateOpenWindow("Solutions"));
    EXPECT_FALSE(MainForm::ActivateOpenWindow("Priority"));
}

// The right is checked twice: once when the menus are shown and again when an item runs. DataEntry
// and Mandatory have openers here, so an empty record after the triggers comes from the refusal
// and not from a missing opener.
TEST_F(MainFormTest, WithoutTheRightAdministrationIsHiddenAndRefusedWhereItRuns)
{
    recordOpener("DataEntry");
    recordOpener("Mandatory");
    session().TablesAccess = 0;
    MainForm* main = openMain();
    main->UpdateMenuStates();

    for (const char* item : {"Manage &Counters...", "Manage &Logins...", "Manage System &Users...",
                             "Manage Completed Requests...", "Set &Mandatory Fields...",
                             "&Archive Requests...", "&Global Database Changes...",
                             "Manage Service &Contracts...", "Manage &Software Licenses...",
                             "List Service Contracts...", "List Software Licenses..."}) {
        EXPECT_FALSE(main->MenuItem(item)->isVisible()) << item;
    }
    // These stay visible without the right. Visibility does not depend on an opener: no opener for
    // Template or CField is registered in this test, yet their items are shown.
    for (const char* item : {"Custom &Fields...", "Manage Sol&utions...", "Manage &Templates...",
                             "List Tem&plates..."}) {
        EXPECT_TRUE(main->MenuItem(item)->isVisible()) << item;
    }
    EXPECT_TRUE(main->ModuleButton(3)->isHidden());
    EXPECT_FALSE(main->MenuItem("&Departments...")->parentWidget() == nullptr);

    // A hidden item reached anyway opens nothing.
    main->MenuItem("Manage &Counters...")->trigger();
    main->MenuItem("Set &Mandatory Fields...")->trigger();
    main->MenuItem("&Departments...")->trigger();
    EXPECT_TRUE(opened.empty());
    // This item uses the same DataEntry opener that received nothing for Counters and Departments,
    // which shows that the refusal belongs to the item and not to the window it opens.
    main->MenuItem("Manage Sol&utions...")->trigger();
    EXPECT_EQ(opened.size(), 1u);
}

// Both settings are read at the first activation, so they are set before openMain. That activation
// hides the bar, clears the check mark and requests the Current_Requests listing.
TEST_F(MainFormTest, HideToolBarAndAutoLoadApplyAtTheFirstActivationOnly)
{
    recordOpener("TableListing");
    deskSettings().HideToolBar = 1;
    deskSettings().AutoLoadRequestList = 1;
    MainForm* main = openMain();
    EXPECT_TRUE(main->ModuleBar()->isHidden());
    EXPECT_FALSE(main->MenuItem("Show &Toolbar")->isChecked());
    // A second activation must not load the list again, so the record still holds one request
    // afterwards.
    main->NotifyActivated();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].second.table, "Current_Requests");

    main->MenuItem("Show &Toolbar")->trigger();
    EXPECT_FALSE(main->ModuleBar()->isHidden());
    EXPECT_TRUE(main->MenuItem("Show &Toolbar")->isChecked());
}

// The mouse move only arms the tip; the ticks do the rest. Tick 1 shows it, ticks 2 and 3 leave it
// up and tick 4 takes it down, giving true, true, true, false.
TEST_F(MainFormTest, TheToolTipShowsAtTheFirstTickAndGoesAtTheFourth)
{
    MainForm* main = openMain();
    QToolButton* button = main->ModuleButton(2);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &move);

    // Qt reports a child widget as not visible while its window is hidden, so a hidden main window
    // would make the readings below meaningless.
    ASSERT_TRUE(main->isVisible());
    std::vector<bool> shown;
    for (int tick = 1; tick <= 4; ++tick) {
        main->TimerTick();
        shown.push_back(main->ToolTipPanel()->isVisible());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(main->ToolTipPanel()->text(), " Purchasing Management Facilities");
}

// Compares the width of the tip with the width of its text in the tip's own font, for each button
// in turn. The check therefore follows whatever font the platform supplies instead of relying on
// fixed pixel numbers.
TEST_F(MainFormTest, EveryModuleButtonsTipIsWideEnoughForItsText)
{
    MainForm* main = openMain();
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        QToolButton* button = main->ModuleButton(index);
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &move);
        main->TimerTick();
        auto* tip = main->ToolTipPanel();
        ASSERT_TRUE(tip->isVisible());
        EXPECT_GE(tip->width(), tip->fontMetrics().horizontalAdvance(tip->text())) << tip->text().toStdString();
        // The tip has had its first tick already, so the third of these is its fourth and hides
        // it; the last one is spare. The next button then starts with no tip showing.
        for (int tick = 0; tick < 4; ++tick)
            main->TimerTick();
    }
}

TEST_F(MainFormTest, CaptionCarriesUserDateAndTime)
{
    MainForm* main = openMain();
    // The version is followed by two spaces, the login id in brackets, a date and the time as two
    // digits, a colon and two digits. The date may have any form as long as it begins with a
    // visible character, so the pattern does not depend on a date format.
    EXPECT_TRUE(QRegularExpression(R"(^Orvane 3\.3  \[admin\] \S.* \d\d:\d\d$)").match(main->Caption()).hasMatch())
        << main->Caption().toStdString();
}

TEST_F(MainFormTest, ReleaseLocksAndAboutSayTheirTexts)
{
    MainForm* main = openMain();
    // Two answers are queued for the two message boxes to come, in the order of the triggers
    // below. They have to be there first, since each box is answered while its trigger is still
    // running.
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok);
    main->MenuItem("Release Database &Locks")->trigger();
    main->MenuItem("&About Orvane")->trigger();
    const auto messages = script.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Database locks released.");
    EXPECT_EQ(messages[0].title, "Release Database Locks");
    EXPECT_EQ(messages[1].title, "About Orvane v.3.3.10");
    EXPECT_TRUE(messages[1].text.startsWith("Orvane IT Help Desk and Facilities Management System\n\n"));
    EXPECT_EQ(messages[1].icon, ui::Msg::Icon::Information);
}

// Maximised by the window manager where there is one; where there is none
// (a bare X display) the window's own place still covers the screen.
TEST_F(MainFormTest, TheDeskMainWindowCoversTheScreenAlsoWithoutAWindowManager)
{
    // Opens the window through the function under test and not through openMain, so it has to be
    // looked up by name afterwards.
    ShowDeskMainWindow();
    auto* main = qobject_cast<MainForm*>(ui::Forms::FindByName("MainForm"));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->screen(), nullptr);
    EXPECT_TRUE(main->isMaximized());
    // normalGeometry() is the place of the window when it is not maximised. Comparing that size
    // with the available screen area covers the case in which nothing acts on the maximised state.
    EXPECT_EQ(main->normalGeometry().size(), main->screen()->availableGeometry().size());
}

// The default printer is shared by the whole process. It is reset at the start so that an earlier
// choice does not show up here, and again at the end so that the landscape choice does not reach
// later tests.
TEST_F(MainFormTest, PrinterSetupIsASetUpDialogWhoseChoiceStays)
{
    MainForm* main = openMain();
    ui::CommonDialog::ResetDefaultPrinter();
    bool shown = false;
    // The handler is installed before the trigger and runs while the dialog is up. The flag is
    // needed because the checks inside would pass unnoticed if no dialog ever appeared.
    script.Dialog("PrinterSetup", [&](QWidget* setUp) {
        shown = true;
        EXPECT_EQ(setUp->windowTitle(), "Print Setup");
        // The dialog is for setting up alone, so none of its buttons may offer to print.
        for (auto* button : setUp->findChildren<QPushButton*>())
            EXPECT_FALSE(button->text().contains("Print")) << button->text().toStdString();
        auto* printer = setUp->findChild<QComboBox*>("PrinterName");
        ASSERT_NE(printer, nullptr);
        EXPECT_EQ(printer->currentText(), ui::CommonDialog::PrinterName(ui::CommonDialog::DefaultPrinter()));
        EXPECT_NE(printer->findText("PDF File"), -1) << "the PDF printer is always offered";
        EXPECT_NE(setUp->findChild<QComboBox*>("PaperSize"), nullptr);
        setUp->findChild<QRadioButton*>("Landscape")->click();
        setUp->findChild<QPushButton*>("okf")->click();
    });
    main->MenuItem("Printer &Setup...")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(ui::CommonDialog::DefaultPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    ui::CommonDialog::ResetDefaultPrinter();
}

} // namespace

namespace {

// The menus as the user sees them: "Menu>Submenu>Item", separators as "-".
void ListMenu(const QString& path, const QList<QAction*>& actions, QStringList& out)
{
    // Walks the menu tree depth first and extends the path at each submenu, so a separator in the
    // Help Desk menu becomes "F&unctions>Help Desk>-". Separators are tested first because they
    // have no useful text of their own. Visibility is not looked at, so hidden items are listed as
    // well.
    for (QAction* action : actions) {
        if (action->isSeparator())
            out << path + "-";
        else if (action->menu())
            ListMenu(path + action->text() + ">", action->menu()->actions(), out);
        else
            out << path + action->text();
    }
}

// The comparison is exact: a moved item, a changed ampersand or a missing separator fails the
// test. Anyone who changes a menu has to change the expected list with it, and kItems too if the
// item opens a window.
TEST_F(MainFormTest, MenusHoldEveryItemInOrderWithTheirSeparators)
{
    MainForm* main = openMain();
    QStringList menus;
    ListMenu({}, main->MenuBar()->actions(), menus);
    const QString hd = "F&unctions>Help Desk>", inv = "F&unctions>Inventory>", pur = "F&unctions>Purchasing>",
                  lt = "F&unctions>Lookup Tables>", sa = "F&unctions>System Admin>";
    const QStringList expected = {
        "&File>Show &Toolbar", "&File>Set &Options...", "&File>-", "&File>Printer &Setup...", "&File>-",
        "&File>Release Database &Locks", "&File>-", "&File>E&xit Orvane",
        hd + "&Manage Service Requests...", hd + "-", hd + "List &Outstanding Requests...",
        hd + "List &Completed Requests...", hd + "List Known &Solutions...", hd + "-",
        hd + "List Acti&vities for All Requests",
        inv + "Manage &Items...", inv + "Manage Service &Contracts...", inv + "Manage &Software Licenses...",
        inv + "-", inv + "List Items...", inv + "List Service Contracts...", inv + "List Software Licenses...",
        pur + "Manage &Requisitions...", pur + "Manage &Orders...", pur + "-", pur + "List Requisitions...",
        pur + "List Orders...",
        lt + "&Departments...", lt + "&Sub-Departments...", lt + "&Locations...", lt + "&Users...", lt + "-",
        lt + "&Work Groups...", lt + "P&ersonnel...", lt + "-", lt + "&Products...", lt + "Product Types...",
        lt + "Manufacturers", lt + "Suppliers...", lt + "Owners...", lt + "-", lt + "Request Types...",
        lt + "Priority Codes...", lt + "Resolution Codes...", lt + "Status Codes...", lt + "System Codes",
        lt + "Budget Codes", lt + "-", lt + "Escalation Lists...",
        sa + "Manage &Counters...", sa + "Manage &Logins...", sa + "Manage System &Users...", sa + "-",
        sa + "Manage Sol&utions...", sa + "Manage &Templates...", sa + "List Tem&plates...",
        sa + "Manage Completed Requests...", sa + "-", sa + "Set &Mandatory Fields...",
        sa + "&Global Database Changes...", sa + "Custom &Fields...", sa + "&Archive Requests...",
        "&Window>Tile &Vertically", "&Window>Tile &Horizontally", "&Window>&Cascade",
        "&Help>&Contents", "&Help>&Search Help For...", "&Help>-", "&Help>&About Orvane",
    };
    EXPECT_EQ(menus, expected);
    EXPECT_TRUE(main->MenuItem("Show &Toolbar")->isChecked());
}

// What one item asks of the window it opens.
struct ItemCase {
    // The full menu text with its ampersands and dots, since MenuItem is given exactly this
    // string.
    const char* item;
    const char* window;
    const char* table;     // listings and editors
    const char* caption;
    // 0 where the request is expected to carry no help id, as for the windows that get no table.
    int helpId;
    // The key column that a restricted listing is ordered by, for example ItemId for Items. An
    // empty string means that the listing stays unrestricted even when a login filter is set.
    const char* filterKey; // listings restricted by the login filter
    bool admin;            // hidden and refused without the administration right
};

// One row for each menu item that opens a window through an opener. The FormEntry and DataEntry
// rows use the table name as the caption, underscores included, while listings may have a caption
// of their own, such as "Purchase Orders" for Orders. Four rows have a filter key, and the tests
// below take their expectations from these columns, so a new item needs its row here.
const ItemCase kItems[] = {
    {"&Manage Service Requests...", "SRequest", "", "", 0, "", false},
    {"List &Outstanding Requests...", "TableListing", "Current_Requests", "Outstanding Service Requests", 24016, "RequestNo", false},
    {"List &Completed Requests...", "TableListing", "Completed_Requests", "Completed Service Requests", 24017, "", false},
    {"List Known &Solutions...", "TableListing", "Solutions", "Solutions", 24018, "", false},
    {"List Acti&vities for All Requests", "TableListing", "Request_Activities", "Request Activities Listing", 0, "", false},
    {"Manage &Items...", "Iitems", "", "", 0, "", false},
    {"Manage Service &Contracts...", "Contracts", "", "", 0, "", true},
    {"Manage &Software Licenses...", "Software", "", "", 0, "", true},
    {"List Items...", "TableListing", "Items", "Inventory Items", 24026, "ItemId", false},
    {"List Service Contracts...", "TableListing", "Contracts", "Service Contracts", 24027, "", true},
    {"List Software Licenses...", "TableListing", "Software_Licenses", "Software Licenses", 24028, "", true},
    {"Manage &Requisitions...", "Requis", "", "", 0, "", false},
    {"Manage &Orders...", "Order", "", "", 0, "", false},
    {"List Requisitions...", "TableListing", "Requisitions", "Purchase Requisitions", 24046, "RequisitionNo", false},
    {"List Orders...", "TableListing", "Orders", "Purchase Orders", 24047, "OrderNo", false},
    {"&Departments...", "FormEntry", "Departments", "Departments", 24029, "", true},
    {"&Sub-Departments...", "FormEntry", "Sub-Departments", "Sub-Departments", 24031, "", true},
    {"&Locations...", "FormEntry", "Locations", "Locations", 24030, "", true},
    {"&Users...", "FormEntry", "Users", "Users", 24032, "", true},
    {"&Work Groups...", "FormEntry", "Work_Groups", "Work_Groups", 24033, "", true},
    {"P&ersonnel...", "FormEntry", "Personnel", "Personnel", 24034, "", true},
    {"&Products...", "FormEntry", "Products", "Products", 24035, "", true},
    {"Product Types...", "FormEntry", "Product_Types", "Product_Types", 24036, "", true},
    {"Manufacturers", "FormEntry", "Manufacturers", "Manufacturers", 24037, "", true},
    {"Suppliers...", "FormEntry", "Suppliers", "Suppliers", 24038, "", true},
    {"Owners...", "FormEntry", "Owners", "Owners", 24039, "", true},
    {"Request Types...", "FormEntry", "Request_Types", "Request_Types", 24040, "", true},
    {"Priority Codes...", "FormEntry", "Priority", "Priority", 24041, "", true},
    {"Resolution Codes...", "FormEntry", "Resolution_Codes", "Resolution_Codes", 24042, "", true},
    {"Status Codes...", "FormEntry", "Status", "Status", 24043, "", true},
    {"System Codes", "FormEntry", "System_Codes", "System_Codes", 24044, "", true},
    {"Budget Codes", "FormEntry", "Budget_Codes", "Budget_Codes", 24045, "", true},
    {"Escalation Lists...", "DataEntry", "Escalation_List", "Escalation_List", 24057, "", true},
    {"Manage &Counters...", "DataEntry", "Counters", "Counters", 24050, "", true},
    {"Manage &Logins...", "DataEntry", "Logins", "Logins", 24051, "", true},
    {"Manage System &Users...", "DataEntry", "System_Users", "System_Users", 24052, "", true},
    {"Manage Sol&utions...", "DataEntry", "Solutions", "Solutions", 24053, "", false},
    {"Manage &Templates...", "Template", "", "", 0, "", false},
    {"List Tem&plates...", "TableListing", "Templates", "Service Request Templates", 24054, "", false},
    {"Manage Completed Requests...", "CRequest", "", "", 0, "", true},
    {"Set &Mandatory Fields...", "Mandatory", "", "", 0, "", true},
    {"&Global Database Changes...", "GlobalChanges", "", "", 0, "", true},
    {"Custom &Fields...", "CField", "", "", 0, "", false},
    {"&Archive Requests...", "Archive", "", "", 0, "", true},
};

// Whether the user can reach the action: it and every menu above it shown.
bool Reachable(const QList<QAction*>& actions, QAction* wanted, bool shown, bool& found)
{
    // Searches the tree while carrying along whether the menus above are shown, so an item that is
    // visible itself still counts as out of reach under a hidden menu. The found flag separates
    // two kinds of false: the item is there but hidden, or it is not in this branch and the search
    // must go on. A caller has to start with found set to false.
    for (QAction* a : actions) {
        if (a == wanted) {
            found = true;
            return shown && a->isVisible();
        }
        if (a->menu()) {
            const bool r = Reachable(a->menu()->actions(), wanted, shown && a->isVisible(), found);
            if (found)
                return r;
        }
    }
    return false;
}

// Two passes over kItems. The first, with no login filter, expects one request per item and an
// empty record source. The second sets the filter and looks at the listings that need no
// administration right.
TEST_F(MainFormTest, EveryItemOpensItsWindowWithItsTableCaptionAndHelpId)
{
    for (const char* window : kWindows)
        recordOpener(window);
    deskSettings().LookupForms = 1;   // the lookup editors as forms; the grid-only items stay grids
    MainForm* main = openMain();
    main->UpdateMenuStates();
    for (const ItemCase& c : kItems) {
        SCOPED_TRACE(c.item);
        opened.clear();
        QAction* action = main->MenuItem(c.item);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].first, c.window);
        const OpenRequest& r = opened[0].second;
        EXPECT_EQ(r.table, c.table);
        EXPECT_EQ(r.caption, c.caption);
        EXPECT_EQ(r.helpContextId, c.helpId);
        EXPECT_TRUE(r.recordSource.isEmpty());
        // Rows without a table make no statement about the session's current table, so it is
        // compared only where the row names one.
        if (*c.table)
            EXPECT_EQ(session().CurrentTableName, c.table);
    }

    // Under the user-support login exactly the four listings that name the
    // filter are restricted, each ordered by its table's key.
    session().LoginFilterField = "WorkGroup";
    session().LoginFilterValue = "Desk";
    // Eight listings remain after the skip, four with a filter key and four without. For Items the
    // expected source is "SELECT * FROM [Items] WHERE [WorkGroup] = ? ORDER BY [ItemId]" with Desk
    // as its one parameter; the value travels as a parameter and does not become part of the SQL
    // text. Completed_Requests has no key and must come with an empty source.
    for (const ItemCase& c : kItems) {
        if (QString(c.window) != "TableListing" || c.admin)
            continue;
        SCOPED_TRACE(c.item);
        opened.clear();
        main->MenuItem(c.item)->trigger();
        ASSERT_EQ(opened.size(), 1u);
        const OpenRequest& r = opened[0].second;
        if (*c.filterKey) {
            EXPECT_EQ(r.recordSource,
                      QString("SELECT * FROM [%1] WHERE [WorkGroup] = ? ORDER BY [%2]").arg(c.table, c.filterKey));
            EXPECT_EQ(r.parameters, QVariantList{"Desk"});
        } else {
            EXPECT_TRUE(r.recordSource.isEmpty());
        }
    }
}

// All openers are registered, so a missing request can only come from the missing right. Each item
// is checked both ways: whether the menus lead to it, and what happens when it is triggered
// directly, which must give no request for an administration item and one for any other.
TEST_F(MainFormTest, WithoutTheRightExactlyTheAdministrationItemsAreOutOfReach)
{
    for (const char* window : kWindows)
        recordOpener(window);
    session().TablesAccess = 0;
    MainForm* main = openMain();
    main->UpdateMenuStates();
    for (const ItemCase& c : kItems) {
        SCOPED_TRACE(c.item);
        opened.clear();
        QAction* action = main->MenuItem(c.item);
        bool found = false;
        EXPECT_EQ(Reachable(main->MenuBar()->actions(), action, true, found), !c.admin);
        // Reachable also returns false for an action that is in no menu, which would look like a
        // correctly hidden item; this check rules that out.
        EXPECT_TRUE(found);
        action->trigger();
        EXPECT_EQ(opened.size(), c.admin ? 0u : 1u);
    }
    // Both System Admin separators go with the items around them.
    QStringList shownAdmin;
    // Collects what is still visible in System Admin, with separators as "-". The expected list
    // has no "-", because a separator left behind would stand at the edge of the menu or beside
    // nothing.
    for (QAction* a : main->MenuBar()->actions())
        if (a->menu())
            for (QAction* sub : a->menu()->actions())
                if (sub->text() == "System Admin")
                    for (QAction* item : sub->menu()->actions())
                        if (item->isVisible())
                            shownAdmin << (item->isSeparator() ? "-" : item->text());
    EXPECT_EQ(shownAdmin, (QStringList{"Manage Sol&utions...", "Manage &Templates...", "List Tem&plates...",
                                       "Custom &Fields..."}));
}

TEST_F(MainFormTest, TheHelpItemsOpenTheHelpFileAtContentsAndSearch)
{
    MainForm* main = openMain();
    // The folder is shared state of the help system, so it is pointed at the test's own directory
    // here and set back to an empty name at the end. The directory does not exist yet, which
    // brings up the message with the full path of the expected file.
    ui::Help::SetFolder(m_dir.filePath("help"));
    // No help text yet: each item says so instead of failing.
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok);
    main->MenuItem("&Contents")->trigger();
    main->MenuItem("&Search Help For...")->trigger();
    const auto messages = script.Messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages)
        EXPECT_TRUE(m.text.contains(m_dir.filePath("help/orvane32.html"))) << m.text.toStdString();

    QDir(m_dir.path()).mkpath("help");
    QFile page(m_dir.filePath("help/orvane32.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>Orvane help</h1></body></html>");
    // Closing writes the buffered text to disk, so the page is complete before the help item looks
    // for it.
    page.close();
    main->MenuItem("&Contents")->trigger();
    EXPECT_NE(ui::Help::Viewer(), nullptr);
    ui::Help::SetFolder(QString());
}

// Mouse moves over the module bar, as the window sees them.
class ToolTipTest : public MainFormTest {
protected:
    // Takes a point in the widget's own coordinates and derives the global one from it. The event
    // is sent, not posted, so it has been handled when this returns and a following TimerTick
    // already sees its effect.
    void moveOver(QWidget* widget, QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }
};

// The tip is brought up with the mouse at (6,6). A move to (12,6) or (6,12) changes one coordinate
// and leaves it showing; a move to (12,12) changes both and hides it.
TEST_F(ToolTipTest, AMoveHidesTheTipOnlyWhenBothCoordinatesChanged)
{
    struct Move {
        const char* name;
        QPoint to;
        bool visibleAfter;
    };
    const Move moves[] = {
        {"SameSpot", {6, 6}, true},
        {"AlongTheRow", {12, 6}, true},
        {"AlongTheColumn", {6, 12}, true},
        {"Diagonal", {12, 12}, false},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        MainForm* main = openMain();
        QToolButton* button = main->ModuleButton(0);
        moveOver(button, {6, 6});
        main->TimerTick();
        ASSERT_TRUE(main->ToolTipPanel()->isVisible());
        moveOver(button, m.to);
        EXPECT_EQ(main->ToolTipPanel()->isVisible(), m.visibleAfter);
        // Each case gets a main window of its own, so the mouse position and tick count of one
        // case do not carry over into the next.
        main->UnloadForm(ui::UnloadMode::Code);
    }
}

TEST_F(ToolTipTest, TheBarTheTipAndTheModuleMenusDropTheTipButSystemAdminDoesNot)
{
    MainForm* main = openMain();
    QToolButton* button = main->ModuleButton(1);
    // Brings the tip up again before each way of dropping it. An ASSERT inside a lambda leaves
    // only the lambda, so after a failure here the test itself carries on.
    auto armAndShow = [&] {
        moveOver(button, {4, 4});
        main->TimerTick();
        ASSERT_TRUE(main->ToolTipPanel()->isVisible());
    };

    armAndShow();
    moveOver(main->ModuleBar(), {main->ModuleBar()->width() - 40, 5});   // beside the buttons, before the logo
    EXPECT_FALSE(main->ToolTipPanel()->isVisible());
    main->TimerTick();
    EXPECT_FALSE(main->ToolTipPanel()->isVisible()) << "disarmed, not only hidden";

    armAndShow();
    moveOver(main->ToolTipPanel(), {2, 2});
    main->TimerTick();
    EXPECT_FALSE(main->ToolTipPanel()->isVisible());

    QMenu* functions = nullptr;
    for (QAction* a : main->MenuBar()->actions())
        if (a->text() == "F&unctions")
            functions = a->menu();
    ASSERT_NE(functions, nullptr);
    for (QAction* a : functions->actions()) {
        SCOPED_TRACE(a->text().toStdString());
        armAndShow();
        // The signal is emitted directly, so the menu's reaction is tested without a popup
        // opening. Of the five submenus, Help Desk, Inventory, Purchasing and Lookup Tables must
        // drop the tip, while System Admin must leave it showing.
        emit a->menu()->aboutToShow();
        EXPECT_EQ(main->ToolTipPanel()->isVisible(), a->text() == "System Admin");
    }
}

// The caption is overwritten with a marker so that a renewal can be recognised. Fifty ticks leave
// the marker in place and the next one replaces it, which fixes the interval from both sides.
TEST_F(MainFormTest, TheClockRenewsTheCaptionAtThe51stTick)
{
    MainForm* main = openMain();
    main->SetCaption("stale");
    for (int tick = 1; tick <= 50; ++tick)
        main->TimerTick();
    EXPECT_EQ(main->Caption(), "stale");
    main->TimerTick();
    EXPECT_TRUE(main->Caption().startsWith("Orvane 3.3  [admin] ")) << main->Caption().toStdString();
    // An activation renews it too, and the count starts again after the renewal.
    main->SetCaption("stale");
    main->NotifyActivated();
    EXPECT_TRUE(main->Caption().startsWith("Orvane 3.3  [admin] "));
}

} // namespace
