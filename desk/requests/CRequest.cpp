#include "desk/requests/CRequest.h"

#include "common/Binding.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/listings/RecordWindows.h"
#include "desk/requests/SRequestWork.h"
#include "ui/BoundCheck.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Msg.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace orvane {

namespace {

// Toolbar indexes this window has; the others of the request window's
// numbering (add, links, solutions, template, survey) are not shown.
constexpr int kButtons[] = {1, 2, 3, 4, 5, 6, 9, 11};

RecordWindowSetup CompletedWindowSetup()
{
    RecordWindowSetup setup = SRequest::RequestTableSetup(QStringLiteral("CRequest"), QStringLiteral("Completed_Requests"),
                                                          QStringLiteral("Manage Completed Service Requests"));
    setup.toolTips = {
        QString(),
        QStringLiteral(" Save current request"),
        QStringLiteral(" Search for a request"),
        QStringLiteral(" Filter request list"),
        QStringLiteral(" Print current request"),
        QStringLiteral(" Send message"),
        QStringLiteral(" Show audit trail"),
        QString(),
        QString(),
        QStringLiteral(" Undo changes to current request"),
        QString(),
        QStringLiteral(" Refresh record list for this form"),
    };
    setup.toolbarOrder = {1, 9, 2, 3, 4, 5, 6, -1, 11};
    // No survey tip: the activity buttons follow the refresh button's kind.
    SRequest::AddRequestTips(setup, 13);
    setup.loginRestricted = true;
    // The completed window reports another user's delete as the request window does.
    setup.dataErrorTitle = QStringLiteral("Manage Service Requests");
    // It begins no request and draws no number.
    setup.addsRecords = false;
    return setup;
}

} // namespace

CRequest::CRequest(QWidget* parent) : SRequest(CompletedWindowSetup(), parent)
{
    for (int i = 0; i < ToolButtonCount(); ++i)
        if (std::find(std::begin(kButtons), std::end(kButtons), i) == std::end(kButtons))
            toolbutton(i)->hide();
    // A closed request is not closed again, notifies nobody of completion
    // and adds no solution from here; its NotifyUser column is not shown.
    Check1()->SetDataSource(nullptr);
    Check1()->hide();
    Closef()->hide();
    AddSolution()->hide();
    // A yes/no custom column is shown in its text box here, not in a
    // check box, and leaves it as Yes or No.
    for (int i = 0; i < 4; ++i) {
        UserCheckBox(i)->SetDataSource(nullptr);
        UserCheckBox(i)->hide();
    }
    // The user and item boxes work as in the request window.
    ConnectUsers();
    ConnectItems();
    // The lists are filled once, at the first activation.
    for (ui::BoundCombo* box : {Priority(), RequestType(), Product(), CurrentStatus(), SystemCode(), Department(),
                                SubDept(), Location(), WorkGroup(), Personnel(), EscalationId(), ResolutionCode()})
        disconnect(box, &ui::BoundCombo::DroppingDown, this, nullptr);
    ConnectCompletedRequestWork(*this);
}

CRequest::~CRequest() = default;

bool CRequest::MayChange()
{
    return MayChangeCompletedRequests();
}

void CRequest::ShowAllRequests()
{
    const Session& s = session();
    if (s.LoginFilterField.isEmpty()) {
        SetRecordSourceAndRefresh(QStringLiteral("SELECT * FROM COMPLETED_REQUESTS ORDER BY REQUESTNO"));
        return;
    }
    // The user-support login's rows only; the value goes in as a parameter.
    auto database = Data1()->Database() ? Data1()->Database() : s.AppDatabase;
    if (!database)
        return;
    const QString statement = QStringLiteral("SELECT * FROM [Completed_Requests] WHERE [%1] = ? ORDER BY [RequestNo]")
                                  .arg(s.LoginFilterField);
    Data1()->SetRecordSource(statement);
    Data1()->SetRecordset(database->OpenRecordset(statement, db::RecordsetType::Dynaset, {s.LoginFilterValue}));
}

void CRequest::LoadLookupLists()
{
    const std::pair<ui::BoundCombo*, const char*> lists[] = {
        {Priority(), "Priority"},          {RequestType(), "Request_Types"}, {Product(), "Products"},
        {CurrentStatus(), "Status"},       {SystemCode(), "System_Codes"},   {Department(), "Departments"},
        {SubDept(), "Sub-Departments"},    {Location(), "Locations"},        {WorkGroup(), "Work_Groups"},
        {Personnel(), "Personnel"},        {EscalationId(), "Escalation"},   {ResolutionCode(), "Resolution_Codes"},
    };
    for (const auto& [box, table] : lists)
        LoadDropDown(QString::fromLatin1(table), *box);
}

void CRequest::FirstActivation()
{
    LoadLookupLists();
    SRequest::FirstActivation();
}

void CRequest::AfterFirstActivation()
{
    DisableChangesWithoutRight();
}

void CRequest::Activate()
{
    SRequest::Activate();
    DisableChangesWithoutRight();
}

void CRequest::DisableChangesWithoutRight()
{
    if (MayChange())
        return;
    toolbutton(1)->setEnabled(false);
    toolbutton(9)->setEnabled(false);
}

void CRequest::RecordShown()
{
    SRequest::RecordShown();
    // The date of the request stays editable on a closed request.
    Requested()->setReadOnly(false);
}

bool CRequest::MayChangeRecords() const
{
    return MayChange();
}

void CRequest::ValidateRecord(int& action, bool& save)
{
    // The frame's own step: the right and the missing adding state are the
    // frame's rules; no number, no audit entry, no notice (the request
    // window's decision table has no counterpart here).
    RecordWindow::ValidateRecord(action, save);
}

void CRequest::RecordStored(const QByteArray&, bool)
{
    // No audit row, no notice: a completed request's correction is silent.
}

void CRequest::ToolbarAction(int index)
{
    switch (index) {
    case 1: SaveRequest(); break;
    case 2: SearchRecords(); break;
    case 3: FilterRecordList(); break;
    case 4: // the work sheet
    case 5: // the request message
        emit ToolbarFeature(index);
        break;
    case 6: ShowAuditTrail(); break;
    case 9:
        if (MayChange())
            UndoChanges();
        break;
    case 11: RefreshRecordList(); break;
    default: break;
    }
}

void CRequest::KeyDown(int, Qt::KeyboardModifiers, bool&)
{
    // F9 adds nothing here.
}

} // namespace orvane
