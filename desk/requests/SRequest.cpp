#include "desk/requests/SRequest.h"
#include "desk/requests/SRequestWork.h"

#include "desk/requests/RequestActivities.h"
#include "common/DeskSettings.h"
#include "common/GridLayout.h"
#include "common/RecordWindowKinds.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "ui/BoundLabel.h"
#include "ui/BoundText.h"
#include "ui/Grid.h"
#include <QPushButton>
#include "ui/DataControl.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

RecordWindowSetup RequestWindowSetup()
{
    RecordWindowSetup setup = SRequest::RequestTableSetup(
        QStringLiteral("SRequest"), QStringLiteral("Current_Requests"), QStringLiteral("Manage Service Requests"));
    setup.toolTips = {
        QStringLiteral(" Add new request"),
        QStringLiteral(" Save current request"),
        QStringLiteral(" Search for a request"),
        QStringLiteral(" Filter request list"),
        QStringLiteral(" Print current request"),
        QStringLiteral(" Send message"),
        QStringLiteral(" Show audit trail"),
        QStringLiteral(" Set request links"),
        QStringLiteral(" Search for solution"),
        QStringLiteral(" Undo changes to current request"),
        QStringLiteral(" Select template for current request"),
        QStringLiteral(" Refresh record list for this form"),
        QStringLiteral(" Conduct user satisfaction survey"),
    };
    // Undo stands beside save on screen.
    setup.toolbarOrder = {0, 1, 9, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12};
    // A new request takes the counter's next free number when it is first
    // written (the window's decision table says when), shown in the
    // RequestNo label once the request is stored; a request that is not
    // stored gives it back.
    setup.keyBox = QStringLiteral("RequestNo");
    setup.counter = QStringLiteral("Current_Requests");
    setup.returnCounter = QStringLiteral("Current_Requests");
    setup.takenNumbersPassedOver = true;
    setup.drawnKeyShownAtOnce = false;
    SRequest::AddRequestTips(setup, 14);
    return setup;
}

constexpr QStyle::StandardPixmap kPictures[13] = {
    QStyle::SP_FileIcon,          QStyle::SP_DialogSaveButton,  QStyle::SP_FileDialogContentsView,
    QStyle::SP_FileDialogListView, QStyle::SP_DesktopIcon,      QStyle::SP_DialogYesButton,
    QStyle::SP_FileDialogDetailedView, QStyle::SP_DirLinkIcon,  QStyle::SP_DialogHelpButton,
    QStyle::SP_ArrowBack,         QStyle::SP_FileDialogNewFolder, QStyle::SP_BrowserReload,
    QStyle::SP_MessageBoxQuestion,
};

} // namespace

RecordWindowSetup SRequest::RequestTableSetup(const QString& name, const QString& table, const QString& caption)
{
    RecordWindowSetup setup;
    setup.name = name;
    setup.table = table;
    setup.caption = caption;
    setup.widthTwips = 7905;
    setup.heightTwips = 5610;
    setup.keyField = QStringLiteral("RequestNo");
    setup.numericKey = true;
    // After every save the request is found again at or after its number.
    setup.findAtOrAfterEverySave = true;
    setup.noun = QStringLiteral("Request");
    setup.saveFailedNoun = QStringLiteral("request details");
    setup.saveTitle = QStringLiteral("Save Request");
    // The object link and the user look-up are the frame's; the request's
    // own FillUserDetails fills the contact.
    setup.objectLinkTable = QStringLiteral("Requests");
    setup.userNameStart = QStringLiteral("Contact");
    return setup;
}

void SRequest::AddRequestTips(RecordWindowSetup& setup, int firstActivityKind)
{
    // Widths in twips, by toolbar button index.
    AddToolbarTipRows(setup, {1700, 1800, 1800, 1600, 1700, 1200, 1500, 1600, 1700, 2500, 2700, 2400, 2400});
    AddTipGroup(setup, firstActivityKind, "ActivityButton", TipPlace::EndsAtPointer,
                {{" Add activity for current request", 2800},
                 {" Edit current request activity", 2400},
                 {" Delete current request activity", 2800}});
    AddObjectLinkTip(setup, firstActivityKind + 3, " Link object to current request", 2700);
    setup.tipHiders = {QStringLiteral("TDBGrid1")};
}

SRequest::SRequest(QWidget* parent) : SRequest(RequestWindowSetup(), parent)
{
    ConnectFeatures();
}

SRequest::SRequest(RecordWindowSetup setup, QWidget* parent) : RecordWindow(std::move(setup), parent)
{
    for (int i = 0; i < ToolButtonCount() && i < 13; ++i)
        toolbutton(i)->setIcon(style()->standardIcon(kPictures[i]));

    BuildHeader();
    BuildTabs();

    ConnectControls();
}

SRequest::~SRequest() = default;

void SRequest::ShowAllRecords()
{
    // The grids show their own rows, not the requests the binding gave them.
    try {
        if (auto database = Data1()->Database()) {
            m_data2->SetRecordSource(requests::ActivityListSql());
            m_data2->SetRecordset(database->OpenRecordset(requests::ActivityListSql(), db::RecordsetType::Dynaset, {0}));
            m_data3->SetRecordSource(QStringLiteral("SELECT * FROM ITEMS"));
            m_data3->Refresh();
        }
    } catch (const db::Error&) {
    }
    ShowAllRequests();
}

void SRequest::LoadActivities()
{
    auto database = Data1()->Database();
    if (!database)
        return;
    qint64 number = 0;
    try {
        if (db::Recordset* rs = Data1()->Recordset(); rs && rs->IsOpen() && !IsAdding() && !rs->AtBOF() && !rs->AtEOF())
            number = rs->Value(QStringLiteral("RequestNo")).toLongLong();
        m_data2->SetRecordset(database->OpenRecordset(requests::ActivityListSql(), db::RecordsetType::Dynaset, {number}));
    } catch (const db::Error&) {
    }
}

std::shared_ptr<db::Database> SRequest::WorkingDatabase() const
{
    if (auto database = Data1()->Database())
        return database;
    return session().AppDatabase;
}

void SRequest::IdleDatabase() const
{
    try {
        if (auto database = WorkingDatabase())
            database->Idle();
    } catch (const db::Error&) {
    }
}

void SRequest::ShowAllRequests()
{
    const Session& s = session();
    if (s.LoginFilterField.isEmpty()) {
        SetRecordSourceAndRefresh(QStringLiteral("SELECT * FROM CURRENT_REQUESTS ORDER BY REQUESTNO"));
        return;
    }
    // The user-support login's rows only; the value goes in as a parameter.
    auto database = WorkingDatabase();
    if (!database)
        return;
    const QString statement = QStringLiteral("SELECT * FROM [Current_Requests] WHERE [%1] = ? ORDER BY [RequestNo]")
                                  .arg(s.LoginFilterField);
    Data1()->SetRecordSource(statement);
    Data1()->SetRecordset(database->OpenRecordset(statement, db::RecordsetType::Dynaset, {s.LoginFilterValue}));
}

void SRequest::FirstActivation()
{
    // Until the user sets a layout, the narrow columns leave the
    // description in sight.
    SetDefaultColumnWidths(*m_grid1, QStringLiteral("Request_Activities"),
                           {{"RequestNo", 1000}, {"ActNo", 750}, {"Date/Time", 1500}, {"WorkGroup", 1100},
                            {"Personnel", 1200}, {"Description", 3200}, {"Duration", 800}});
    // The custom-column boxes of the Notes tab.
    SetUserFields();
}

void SRequest::AfterFirstActivation()
{
    ShowSurveyButton();
}

QString SRequest::OpenerKey() const
{
    return m_requestNo->Tag();
}

void SRequest::SetOpenerKey(const QString& key)
{
    m_requestNo->SetTag(key);
}

bool SRequest::IsNewRecord() const
{
    return m_requestNo->text().trimmed().isEmpty();
}

void SRequest::RecordShown()
{
    LastAllocatedPerson.clear();
    AllocationNoticeDue = false;
    AllocationNoticeSent = false;
    m_requested->setReadOnly(!IsAdding());
    const int tab = m_tabs->currentIndex();
    if (tab == 2)
        LoadActivities();
    if (tab == 2 || tab == 5)
        emit TabShown(tab);
    try {
        if (Data1()->Database())
            Data1()->Database()->Idle();
    } catch (const db::Error&) {
    }
}

void SRequest::ValidateRecord(int& action, bool& save)
{
    RecordRequestChange(action, save);
}

QString SRequest::ChangedByAnotherUserText() const
{
    return QStringLiteral("Service request has been closed by another user.\n\n"
                          "Request list will now be refreshed to reflect latest changes to database.");
}

void SRequest::ToolbarAction(int index)
{
    switch (index) {
    case 0: AddNewRequest(); break;
    case 1: SaveRequest(); break;
    case 2: SearchRecords(); break;
    case 3: FilterRecordList(); break;
    case 6: ShowAuditTrail(); break;
    case 9: UndoChanges(); break;
    case 11: RefreshRecordList(); break;
    default:
        // Print, message, links, solutions, template and survey join with
        // their features (ConnectFeatures).
        emit ToolbarFeature(index);
        break;
    }
}

void SRequest::KeyDown(int key, Qt::KeyboardModifiers, bool& consumed)
{
    if (key == Qt::Key_F9) {
        consumed = true;
        Guarded([this] { AddNewRequest(); });
    }
}

void SRequest::ConnectFeatures()
{
    // Each feature of the request work (allocation, times and cost,
    // activities, notices, users, items, templates, links...) connects its
    // handlers here, one call each, from its own file.
    ConnectRequestWork(*this);
    ConnectSearches();
    ConnectTemplates();
    ConnectClose();
    ConnectUsers();
    ConnectItems();
    ConnectLinks();
    ConnectSurvey();
}

} // namespace orvane
