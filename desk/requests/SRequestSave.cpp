// Adding, numbering and saving requests: the validate step's answers, the
// audit rows of a store, and what follows the frame's save.
#include "desk/requests/SRequest.h"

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

#include <QDateTime>
#include <QTabWidget>

namespace orvane {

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
    // stored; a refused date (already said) keeps the record where it is.
    if (save) {
        for (ui::BoundText* box : {m_requested, m_scheduled, m_allocated}) {
            if (!CheckDateBox(box)) {
                RefuseStore(action, save, QString());
                return;
            }
        }
    }

    if (decision.numberRequest) {
        // The frame draws the number (the one kept from a failed store, else
        // the counter's next free one) or refuses the store without one.
        if (!DrawRecordKey(action, save))
            return;
        CurrentRequestNo = DrawnNumber();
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
        number = DrawnNumber();
        CurrentRequestNo = number;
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

void SRequest::SaveFinished(bool stored)
{
    if (stored) {
        CurrentRequestNo = SavedKey().toInt();
        // A pending template's activities go to the request at its first
        // successful save; a failed save copies none.
        if (!PendingTemplateName.isEmpty())
            emit TemplateActivitiesDue(CurrentRequestNo);
    } else {
        // Nothing was stored: the entries decided for it are not written.
        m_pendingAudits.clear();
    }
    PendingTemplateName.clear();
}

} // namespace orvane
