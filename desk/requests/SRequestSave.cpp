// Adding, numbering and saving requests: the validate step's answers and
// the explicit save.
#include "desk/requests/SRequest.h"

#include "common/Counters.h"
#include "common/DeskSettings.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Msg.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QDateTime>
#include <QTabWidget>

namespace orvane {

namespace {

const QString kCounter = QStringLiteral("Current_Requests");

// The request counter could not serve a number: the request is not stored.
constexpr int kNoNumber = db::err::Other;

} // namespace

qint32 SRequest::DrawFreeNumber()
{
    // A counter behind the table would hand out numbers that are taken;
    // those are passed over (a bounded number of times).
    auto database = Data1()->Database();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const qint32 number = GetNextNumber(kCounter);
        if (number == 0 || !database)
            return number;
        try {
            auto taken = database->OpenRecordset(QStringLiteral("SELECT RequestNo FROM Current_Requests WHERE RequestNo = ?"),
                                                 db::RecordsetType::Snapshot, {number});
            if (taken->AtEOF())
                return number;
        } catch (const db::Error&) {
            return number;
        }
    }
    return 0;
}

QString SRequest::SaveFailedText(int number, const QString& text)
{
    return QStringLiteral("An error occurred while trying to save the current request details.\n\n") + text
           + QStringLiteral(" (") + QString::number(number) + QStringLiteral(").");
}

void SRequest::AddNewRequest()
{
    Data1()->AddNew();
    if (!IsAdding())
        return;
    m_requested->setText(db::jet::Format(db::jet::Now(), QStringLiteral("General Date")));
    if (!deskSettings().DefaultTemplate.isEmpty()) {
        PendingTemplateName = deskSettings().DefaultTemplate;
        emit TemplateDue();
    }
    if (deskSettings().AutoSelectContactTab != 0)
        m_tabs->setCurrentIndex(0);
    // Typing and Tab start at the first field, not on the toolbar.
    m_requested->setFocus();
}

void SRequest::RecordRequestChange(int& action, bool& save)
{
    m_pendingAudits.clear();
    m_noticeAfterStore = false;
    m_validateError.reset();

    RequestChangeInput input;
    input.action = action;
    input.isNew = IsNewRecord();
    input.activated = WindowActivated();
    input.save = save;
    input.noRecords = RecordCountHint() == 0 && !IsAdding() && Data1()->Recordset()
                      && Data1()->Recordset()->AtBOF() && Data1()->Recordset()->AtEOF();
    const RequestChangeDecision decision = DecideRequestChange(input);
    save = decision.save;

    // A date box still holding its typed text is checked before it is
    // stored; a refused date keeps the record where it is.
    if (save) {
        for (ui::BoundText* box : {m_requested, m_scheduled, m_allocated}) {
            if (!CheckDateBox(box)) {
                m_validateError = std::make_pair(0, QString());
                action = ui::DataAction::Cancel;
                save = false;
                return;
            }
        }
    }

    if (input.isNew && !decision.numberRequest && m_drawnNumber != 0) {
        // The request is dropped: its number goes back for the next one.
        ReturnNumber(kCounter, m_drawnNumber);
        m_drawnNumber = 0;
    }

    if (decision.numberRequest) {
        // One number per request: a store that failed keeps the number it
        // drew for the next attempt.
        qint32 number = m_drawnNumber;
        if (number == 0)
            number = DrawFreeNumber();
        if (number == 0) {
            m_validateError = std::make_pair(kNoNumber, NoNumberText(kCounter));
            action = ui::DataAction::Cancel;
            save = false;
            if (!m_saving)
                ui::Msg::Show(this, SaveFailedText(kNoNumber, NoNumberText(kCounter)), ui::Msg::Buttons::Ok,
                              ui::Msg::Icon::Exclamation, QStringLiteral("Save Request"));
            return;
        }
        m_drawnNumber = number;
        CurrentRequestNo = number;
        try {
            Data1()->Recordset()->SetValue(QStringLiteral("RequestNo"), number);
        } catch (const db::Error&) {
        }
        // "Logged" is written once the row is stored, under its number.
        m_pendingAudits.push_back({0, AuditDetails(0, ScreenValues())});
        return;
    }

    if (decision.recordChange) {
        ChangedBoxes changed;
        changed.allocation = m_allocated->DataChanged() || m_workGroup->DataChanged() || m_personnel->DataChanged();
        changed.priority = m_priority->DataChanged();
        changed.scheduled = m_scheduled->DataChanged();
        changed.completed = m_completed->DataChanged();
        changed.resolutionGiven = !m_resolution->Text().isEmpty() && !m_resolutionCode->Text().isEmpty();
        const int type = ChooseAuditChange(changed);
        RequestScreen screen = ScreenValues();
        if (type == 4)
            screen.ChangedValues = ChangedValuesText();
        m_pendingAudits.push_back({type, AuditDetails(type, screen)});
        m_noticeAfterStore = true;
    }
}

void SRequest::RecordStored(const QByteArray&, bool wasNew)
{
    qint32 number = 0;
    if (wasNew) {
        number = m_drawnNumber;
        CurrentRequestNo = number;
        m_drawnNumber = 0;
    } else {
        try {
            number = qint32(Data1()->Recordset()->Value(QStringLiteral("RequestNo")).toLongLong());
        } catch (const db::Error&) {
        }
    }
    StorePendingAudits(number, wasNew);
}

void SRequest::StorePendingAudits(qint32 number, bool wasNew)
{
    const auto audits = std::move(m_pendingAudits);
    m_pendingAudits.clear();
    if (auto database = Data1()->Database(); database && number != 0)
        for (const PendingAudit& audit : audits) {
            // The close that is saving writes the one "Closed" row itself.
            if (m_closing && audit.changeType == 5)
                continue;
            WriteAuditRow(*database, number, session().LoginUserId, AuditAction(audit.changeType), audit.details);
        }
    emit RequestStored(number, wasNew);
    if (m_noticeAfterStore && AllocationNoticeDue && !AllocationNoticeSent) {
        emit AllocationNoticeWanted();
        AllocationNoticeSent = true;
    }
    m_noticeAfterStore = false;
}

bool SRequest::SaveRequest()
{
    ui::WaitCursor wait;
    const bool wasNew = IsNewRecord();
    m_saving = true;
    m_validateError.reset();
    std::optional<db::Error> failure;
    bool told = false;
    try {
        Data1()->Update();
        told = TakeConcurrencyRefusal() || (m_validateError && m_validateError->first == 0);
        if (m_validateError && !told)
            failure = db::Error(m_validateError->first, m_validateError->second);
    } catch (const db::Error& error) {
        failure = error;
    }
    if (told) {
        // The refusal has been reported; the request stays as it is.
        m_saving = false;
        m_pendingAudits.clear();
        PendingTemplateName.clear();
        return false;
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!failure && !wasNew) {
        try {
            CurrentRequestNo = qint32(Data1()->Recordset()->Value(QStringLiteral("RequestNo")).toLongLong());
        } catch (const db::Error& error) {
            failure = error;
        }
    }
    // The counter was behind the table: take the following numbers until
    // one is free (or the counter has none to give).
    while (failure && failure->number() == db::err::DuplicateKey && wasNew && IsAdding()) {
        const qint32 next = GetNextNumber(kCounter);
        if (next == 0)
            break;
        m_drawnNumber = next;
        CurrentRequestNo = next;
        try {
            Data1()->Recordset()->SetValue(QStringLiteral("RequestNo"), next);
            Data1()->UpdateRecord();
            failure.reset();
        } catch (const db::Error& error) {
            failure = error;
        }
    }
    m_saving = false;

    bool stored = false;
    if (failure) {
        m_pendingAudits.clear();
        if (failure->number() == db::err::RecordDeleted || failure->number() == db::err::ChangedByAnotherUser) {
            ReportDataError(failure->number(), failure->text());
        } else {
            if (wasNew && m_drawnNumber != 0) {
                ReturnNumber(kCounter, m_drawnNumber);
                m_drawnNumber = 0;
            }
            ui::Msg::Show(this, SaveFailedText(failure->number(), failure->text()), ui::Msg::Buttons::Ok,
                          ui::Msg::Icon::Exclamation, QStringLiteral("Save Request"));
        }
    } else {
        try {
            if (wasNew)
                Data1()->Refresh();
            Data1()->FindFirst(QStringLiteral("[RequestNo]>=") + QString::number(CurrentRequestNo));
            Data1()->SetCaption(QStringLiteral("Request ") + m_requestNo->text() + QStringLiteral(" saved."));
        } catch (const db::Error&) {
        }
        if (!PendingTemplateName.isEmpty())
            emit TemplateActivitiesDue(CurrentRequestNo);
        stored = true;
    }
    PendingTemplateName.clear();
    return stored;
}

} // namespace orvane
