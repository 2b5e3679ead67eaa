/*
 * Shows the requests or requisitions of one user and opens the windows for registering, activities
 * and solution search. Load needs a user id and an open database before it fills the list; if
 * either is missing, m_started stays false and FirstActivate does nothing. The entry of m_combo
 * decides which table RefreshList reads and what RunCommand does, and the current row of m_data is
 * what the activities and the search start from. Resizing only sets a flag, which the timer's Tick
 * turns into a new layout. Unload releases the recordset before it closes the shared database.
 */
#include "useraccess/MainForm.h"

#include "common/Binding.h"
#include "common/CentreForm.h"
#include "common/IniManager.h"
#include "common/Session.h"
#include "common/ShowList.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/requests/kb1.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/Twips.h"
#include "useraccess/RegReq.h"
#include "useraccess/RegisterRequest.h"
#include "useraccess/UserAccess.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace orvane::useraccess {

namespace {

const QString kCaption = QStringLiteral("Orvane 3.3 User Access - ");

// The two tables the window lists, by the entry of Combo1.
struct Listed {
    const char* table;
    const char* order;
};
// Indexed by the combo entry, so the order must match the items added to m_combo in the
// constructor.
constexpr Listed kListed[] = {{"Current_Requests", "REQUESTNO"}, {"Requisitions", "REQUISITIONNO"}};

// Twips the window's frame (caption bar and borders) adds to its inside,
// which the layout below counts in, as the window's outer size.
constexpr double kFrameWidth = 120;
constexpr double kFrameHeight = 405;
// Outer size at the start. Less the frame, the inside is 6570 by 3825 twips, which the constructor
// passes to resize.
constexpr double kDesignWidth = 6690;
constexpr double kDesignHeight = 4230;
constexpr double kGridTop = 600;
constexpr double kButtonHeight = 375;
// Entries 0 to 2 belong to m_buttons and entry 3 to m_close. Close ends at 5160 + 1095 = 6255,
// level with the grid's right edge at the design width: 120 + 6690 - 555.
constexpr std::array<double, 4> kButtonLeft = {120, 1890, 3425, 5160};
constexpr std::array<double, 4> kButtonWidth = {1650, 1455, 1455, 1095};

// The search's lists, filled from their lookup tables in this order.
struct SearchList {
    const char* table;
    QComboBox* (kb1::*list)() const;
};
// Each row pairs a table with the member function that returns its combo box, so a further list
// needs only a row here.
const SearchList kSearchLists[] = {
    {"Departments", &kb1::departments},        {"Locations", &kb1::locations},
    {"Sub-Departments", &kb1::SubDept},        {"Request_Types", &kb1::requesttypes},
    {"Resolution_Codes", &kb1::rescodes},      {"Products", &kb1::productcodes},
    {"System_Codes", &kb1::systemcodes},
};

} // namespace

MainForm::MainForm(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    SetCaption(kCaption);
    setWindowFlags(Qt::Window);

    m_label = new QLabel(QStringLiteral("Show Table"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setGeometry(ui::Twips::ToPixelsRect(120, 150, 1000, 300));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo1"));
    m_combo->addItems({QStringLiteral("Current_Requests"), QStringLiteral("Requisitions")});
    // Nothing is selected until ChooseTable sets an entry.
    m_combo->setCurrentIndex(-1);
    m_combo->setGeometry(ui::Twips::ToPixelsRect(1200, 100, 2600, 360));
    m_label->setBuddy(m_combo);

    m_data = new ui::DataControl(this);
    m_data->setObjectName(QStringLiteral("Data1"));
    m_data->SetRecordSource(QStringLiteral("Current_Requests"));
    m_data->setVisible(false);
    m_grid = new ui::Grid(this);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid->SetDataSource(m_data);
    // The program changes no listed row.
    m_grid->SetAllowUpdate(false);

    const char* const captions[] = {"&New Request", "&Activities", "&Solutions"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(captions[i]), this);
        button->setObjectName(QStringLiteral("CmdButton(%1)").arg(i));
        // i is captured by value, so each button keeps its own command number after the loop has
        // ended.
        connect(button, &QPushButton::clicked, this, [this, i] { RunCommand(i); });
        m_buttons[size_t(i)] = button;
    }
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("Closef"));
    SetCancelButton(m_close);
    connect(m_close, &QPushButton::clicked, this, [this] { UnloadForm(); });
    // activated is sent only for a choice by the user, not for setCurrentIndex, so ChooseTable can
    // set the entry without calling itself again.
    connect(m_combo, &QComboBox::activated, this, &MainForm::ChooseTable);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, &MainForm::Tick);

    resize(ui::Twips::ToPixels(kDesignWidth - kFrameWidth, kDesignHeight - kFrameHeight));
    // The timer isn't running yet, so the first layout is made directly.
    ArrangeUserWindow();
}

MainForm::~MainForm()
{
    // Qt would delete the children in the order they were made, m_data before the grid. Deleting
    // the grid here lets it go while its data source still exists.
    delete m_grid;
}

bool MainForm::OpenDatabase()
{
    const QString folder = ReadIniValue(QStringLiteral("Orvane"), QStringLiteral("DBPath"), QString());
    const QString file = DatabaseFile(folder);
    // The session is filled only after Open has succeeded; on failure it keeps what it held.
    std::shared_ptr<db::Database> database;
    try {
        database = db::Database::Open(file);
    } catch (const db::Error& error) {
        ui::Msg::Show(this,
                      QStringLiteral("An error occurred trying to open database: ") + file + QStringLiteral(" (")
                          + error.text() + QStringLiteral(")."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::None, QString::fromLatin1(kProgramTitle));
        return false;
    }
    Session& s = session();
    s.DatabasePath = folder;
    s.AppDatabase = database;
    ui::DataControl::ShareDatabase(database);
    return true;
}

void MainForm::Load()
{
    const QString user = ReadUserId();
    if (user.isEmpty()) {
        // Without a user the lists would hold every row whose UserId is empty.
        ui::Msg::Show(this,
                      QStringLiteral("No user id is set for this workstation.\n\nSet NetUser in section [Orvane] of ")
                          + IniFilePath() + QStringLiteral(" to your user id, then start the program again."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QString::fromLatin1(kProgramTitle));
        return;
    }
    if (!OpenDatabase())
        return;
    // The user must be known before ChooseTable runs below, since the list is filtered by user id.
    session().LoginUserId = user;
    SetTag(user);

    // The caption falls back to the user id when there is no row or the query fails; a Null
    // UserName leaves the name empty. A missing name doesn't stop the program.
    QString name = user;
    try {
        if (auto row = session().AppDatabase->QueryValue(QStringLiteral("SELECT UserName FROM Users WHERE UserId = ?"),
                                                         {user}))
            name = row->isNull() ? QString() : row->toString();
    } catch (const db::Error&) {
    }
    SetCaption(kCaption + name);

    CentreForm(*this);
    BindDataControls(*this);
    // Never a moment with other users' rows on the window.
    ChooseTable(0);
    m_timer->start();
    m_started = true;
}

void MainForm::FirstActivate()
{
    if (!m_started)
        return;
    m_combo->setCurrentIndex(0);
    ChooseTable(0);
}

void MainForm::ChooseTable(int entry)
{
    // Anything but 1 counts as entry 0, including the -1 of an empty combo.
    entry = entry == 1 ? 1 : 0;
    if (m_combo->currentIndex() != entry)
        m_combo->setCurrentIndex(entry);
    RefreshList();
    m_buttons[0]->setText(entry == 0 ? QStringLiteral("&New Request") : QStringLiteral("&New Requisition"));
    m_buttons[0]->setVisible(true);
    // Activities and solutions exist only for requests; RunCommand tests the same rule again.
    m_buttons[1]->setVisible(entry == 0);
    m_buttons[2]->setVisible(entry == 0);
}

void MainForm::RefreshList()
{
    const auto& database = session().AppDatabase;
    if (!database)
        return;
    const Listed& listed = kListed[m_combo->currentIndex() == 1 ? 1 : 0];
    // The table and the order come from the list above; the user id is bound.
    const QString statement = QStringLiteral("SELECT * FROM ") + QString::fromLatin1(listed.table)
                              + QStringLiteral(" WHERE USERID = ? ORDER BY ") + QString::fromLatin1(listed.order);
    try {
        // The new recordset is opened before the old one is replaced, so an error in Open leaves
        // the list as it was.
        m_data->SetRecordset(database->OpenRecordset(statement, db::RecordsetType::Dynaset, {UserId()}));
    } catch (const db::Error&) {
        // The grid keeps what it showed.
    }
}

void MainForm::RunCommand(int index)
{
    const int entry = m_combo->currentIndex() == 1 ? 1 : 0;
    if (index == 0) {
        // Both windows are handled through their common base, so the load, show and unload steps
        // are written once.
        std::unique_ptr<Registration> window;
        if (entry == 0)
            window = std::make_unique<RegisterRequest>(this);
        else
            window = std::make_unique<RegReq>(this);
        window->LoadForm();
        window->ShowModal();
        // The window may have unloaded itself while it was shown; only one that is still loaded is
        // unloaded here.
        if (window->IsLoaded())
            window->UnloadForm();
        // Run after closing in either way, so a newly registered row appears in the list.
        RefreshList();
    } else if (entry == 0 && index == 1) {
        ShowActivities();
    } else if (entry == 0 && index == 2) {
        ShowSolutions();
    }
}

void MainForm::ShowActivities()
{
    qint64 number = 0;
    bool found = false;
    try {
        const db::Recordset* row = m_data->Recordset();
        // At BOF or EOF there is no current row to read, as with an empty list.
        if (row && row->IsOpen() && !row->AtBOF() && !row->AtEOF())
            number = row->Value(0).toLongLong(&found);
    } catch (const db::Error&) {
        found = false;
    }
    if (!found) {
        ui::Msg::Show(this, QStringLiteral("You MUST select a service request to display a list of activities."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Select Activities"));
        return;
    }
    ShowList list(this);
    list.SetBinder(&BindDataControls);
    list.LoadForm();
    // number is an integer, so its text can be put into the statement without quotes or a
    // parameter.
    list.Data1()->SetRecordSource(QStringLiteral("SELECT * FROM REQUEST_ACTIVITIES WHERE REQUESTNO = ")
                                  + QString::number(number));
    try {
        // If the query fails, the window still opens under its caption.
        list.Data1()->Refresh();
    } catch (const db::Error&) {
    }
    list.SetCaption(QStringLiteral("Activity List for Request: ") + QString::number(number));
    list.ShowModal();
    if (list.IsLoaded())
        list.UnloadForm();
}

void MainForm::ShowSolutions()
{
    // The callback below is handed over to the search, so it holds a guarded pointer, which
    // becomes null if this window is destroyed, instead of a bare this.
    QPointer<MainForm> alive(this);
    SolutionSearchHost host;
    host.fillLists = [](kb1& search) {
        // An empty table leaves its list empty without a message; another
        // failure shows LoadDropDown's message and the next list is filled.
        for (const SearchList& list : kSearchLists)
            LoadDropDown(QString::fromLatin1(list.table), *(search.*list.list)());
    };
    host.columnValue = [alive](const QString& column) -> std::optional<QString> {
        // The highlighted request's column; an empty one leaves its criterion.
        const db::Recordset* row = alive ? alive->Data1()->Recordset() : nullptr;
        try {
            // The order matters: the pointer and the open state are tested before the position,
            // and the column is looked up before Text reads it. A column the table lacks gives no
            // value, not an error.
            if (!row || !row->IsOpen() || row->AtBOF() || row->AtEOF() || row->FieldIndex(column) < 0)
                return std::nullopt;
            const QString text = row->Text(column);
            if (text.isEmpty())
                return std::nullopt;
            return text;
        } catch (const db::Error&) {
            return std::nullopt;
        }
    };
    host.bindResults = &BindDataControls;
    kb1::RunSolutionSearch(std::move(host), this);
}

void MainForm::resizeEvent(QResizeEvent* event)
{
    ui::Form::resizeEvent(event);
    // Dragging the edge sends many of these events; with the 250 ms timer they lead to at most
    // about four layouts a second.
    m_resizePending = true;
}

void MainForm::Tick()
{
    if (!m_resizePending)
        return;
    ArrangeUserWindow();
    m_resizePending = false;
}

void MainForm::ArrangeUserWindow()
{
    // A minimised window keeps its last layout.
    if (isMinimized())
        return;
    // The inside size plus the frame gives the outer size that the distances below are measured
    // against.
    const double width = ui::Twips::FromPixelsX(this->width()) + kFrameWidth;
    const double height = ui::Twips::FromPixelsY(this->height()) + kFrameHeight;
    // At the design size the grid is 6135 by 2370 twips and ends at 2970, above the buttons at
    // 3230. In a very small window the subtraction would go below zero, so the size stops at 0.
    m_grid->setGeometry(ui::Twips::ToPixelsRect(120, kGridTop, std::max(0.0, width - 555),
                                                std::max(0.0, height - 1860)));
    for (int i = 0; i < 4; ++i) {
        QPushButton* button = i < 3 ? m_buttons[size_t(i)] : m_close;
        // The top is counted from the bottom edge, so the buttons move with the height, while
        // their left positions and widths stay fixed.
        button->setGeometry(ui::Twips::ToPixelsRect(kButtonLeft[size_t(i)], height - 1000, kButtonWidth[size_t(i)],
                                                    kButtonHeight));
    }
}

// The argument is left untouched, so this form never refuses to close.
void MainForm::Unload(bool&)
{
    m_timer->stop();
    // The list's recordset reads from the shared database, so it is released before Close.
    m_data->SetRecordset(nullptr);
    Session& s = session();
    // Null when Load stopped before the database was opened.
    if (s.AppDatabase) {
        try {
            s.AppDatabase->Close();
        } catch (const db::Error&) {
        }
        // Reached even when Close failed, so the session doesn't keep a database that is no longer
        // to be used; RefreshList tests for this null pointer.
        s.AppDatabase.reset();
    }
}

} // namespace orvane::useraccess
