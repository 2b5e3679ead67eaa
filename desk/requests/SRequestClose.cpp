// The close of the request shown: the survey rule, the save, the move into
// the completed requests (RequestClose.h), then the user notice, the linked
// requests and the known solution, each after the move was committed.
#include "desk/requests/SRequest.h"

#include "common/Session.h"
#include "common/SurveyOption.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/requests/RequestClose.h"
#include "desk/requests/RequestMail.h"
#include "desk/requests/RequestNotices.h"
#include "ui/BoundCheck.h"
#include "ui/BoundControl.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Msg.h"
#include "db/JetValue.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace orvane {

namespace {

// The hourglass for the length of the close.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // does it on every way out of the scope, and copying is barred because a copy would restore a
    // second time.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void SRequest::ConnectClose()
{
    connect(m_close, &QPushButton::clicked, this, [this] { CloseServiceRequest(); });
}

// Copies the texts on screen at the time of the call. The close takes them before the move, since
// afterwards the controls show another request.
requests::RequestTexts SRequest::NoticeTexts() const
{
    requests::RequestTexts r;
    r.requestNo = m_requestNo->text();
    r.requestNoLabel = m_requestNo->text();
    r.requested = m_requested->text();
    r.currentStatus = m_currentStatus->Text();
    r.priority = m_priority->Text();
    r.contact = m_contact->text();
    r.telephone = m_telephone->text();
    r.userId = m_userId->text();
    r.department = m_department->Text();
    r.subDept = m_subDept->Text();
    r.location = m_location->Text();
    r.product = m_product->Text();
    r.systemCode = m_systemCode->Text();
    r.description = m_description->Text();
    r.scheduled = m_scheduled->text();
    r.scheduleNotes = m_scheduleNotes->text();
    r.allocated = m_allocated->text();
    r.workGroup = m_workGroup->Text();
    r.personnel = m_personnel->Text();
    r.refNo = m_refNo->text();
    r.allocateNotes = m_allocateNotes->text();
    r.escalationId = m_escalationId->Text();
    r.completed = m_completed->text();
    r.resolution = m_resolution->Text();
    r.notes = m_notes->Text();
    return r;
}

void SRequest::CloseServiceRequest()
{
    const std::shared_ptr<db::Database> database = Data1()->Database();
    if (!database)
        return;
    bool whole = false;
    const qint32 shown = m_requestNo->text().trimmed().toInt(&whole);
    // IsSurveyCompleted is asked only if a survey is required and the label holds a whole number.
    // With a survey required, a label that can't be read as a number counts as not completed.
    if (GetSurveyRequired(*database) != 0 && !(whole && requests::IsSurveyCompleted(*database, shown))) {
        ui::Msg::Show(this, requests::SurveyNotCompletedText(), ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation,
                      requests::CloseRequestTitle());
        // The survey is what the close waits for: its button is offered now.
        if (!session().UserSupportEdition)
            toolbutton(12)->setVisible(true);
        return;
    }
    // Set for the save alone and lowered before its result is looked at, so a refused save doesn't
    // leave later saves without their "Closed" entry.
    m_closing = true;
    const bool saved = SaveRequest();
    m_closing = false;
    if (!saved)
        return;

    WaitCursor wait;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The key is taken afresh after the save instead of reusing the number parsed before it. An
    // empty or non-numeric key converts to 0, which ends the close.
    const qint32 n = CurrentKey().toInt();
    if (n == 0)
        return;
    // What the notice, the audit row and the linked requests take, read
    // while the request is still the current record.
    const requests::RequestTexts texts = NoticeTexts();
    // Change type 5 is the close. The details are built while the controls still show this
    // request, and CloseRequestRow gets them together with the move.
    const QString details = AuditDetails(5, ScreenValues());
    requests::LinkedClose with;
    with.resolutionCode = m_resolutionCode->Text();
    with.resolution = m_resolution->Text();
    try {
        // Taken from the stored record as a date value, so no date text has to be parsed. A failed
        // read leaves the field as LinkedClose initialised it.
        with.completed = Data1()->Recordset()->Value(QStringLiteral("Completed")).toDateTime();
    } catch (const db::Error&) {
    }
    const QString user = session().LoginUserId;

    const requests::CloseResult result = requests::CloseRequestRow(*database, n, user, details);
    // Any other outcome stops here, before a notice is sent or a linked request touched. A missing
    // field gets the fill-in wording; otherwise the result's own message is shown.
    if (result.outcome != requests::CloseOutcome::Closed) {
        ui::Msg::Show(this,
                      result.missingField.isEmpty()
                          ? result.message
                          : QStringLiteral("Unable to close the current request.\n\n")
                                + FilledInText(result.missingField, QStringLiteral("closed")),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, requests::CloseRequestTitle());
        return;
    }

    if (result.notifyUser) {
        // The audit row is written from the callback, with the change type the notice passes in.
        // The lambda captures locals by reference, so it must not be kept beyond this call.
        requests::SendUserNotice(requests::UserNoticeKind::Completed, texts, this, [&](int changeType) {
            WriteAuditRow(*database, n, user, AuditAction(changeType), requests::UserMessageAuditDetails(texts));
        });
    }

    // The question appears only if there is at least one linked request. On Yes they are closed
    // with the resolution and completion date gathered above; on No they stay outstanding.
    if (const int linked = requests::CountLinkedRequests(*database, n, result.linkId); linked > 0) {
        if (ui::Msg::Show(this, requests::LinkedRequestsQuestion(linked), ui::Msg::Buttons::YesNo,
                          ui::Msg::Icon::Question, requests::LinkedRequestsTitle())
            == ui::Msg::Answer::Yes)
            requests::CloseLinkedRequests(*database, n, result.linkId, with);
    }

    // The closed request has left the table, so the records are read again and the next one is
    // sought. With 1040 and 1045 left after closing 1041, 1045 is shown; had 1041 been the
    // highest, the last record is shown. The end-of-file test keeps MoveLast off an empty set.
    Guarded([&] {
        Data1()->Refresh();
        Data1()->FindFirst(QStringLiteral("RequestNo >= ") + QString::number(n));
        if (Data1()->NoMatch() && Data1()->Recordset() && !Data1()->Recordset()->AtEOF())
            Data1()->MoveLast();
    });
    // The caption names the request just closed, not the one now on screen.
    Data1()->SetCaption(requests::ClosedCaption(n));

    // An empty text means the solution was added. The box is cleared on success and failure alike,
    // so the next close doesn't add a solution unless it is ticked again.
    if (m_addSolution->isChecked()) {
        const QString failed = requests::AddToSolutions(*database, n, db::jet::Now());
        if (!failed.isEmpty())
            ui::Msg::Show(this, failed, ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation,
                          requests::AddToSolutionsTitle());
        m_addSolution->setChecked(false);
    }
    database->Idle();
}

} // namespace orvane
