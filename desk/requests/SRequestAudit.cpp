// The audit trail of the request window: what the boxes show becomes the
// details text; the rows are listed in the list viewer.
#include "desk/requests/SRequest.h"

#include "common/Session.h"
#include "common/ShowList.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "ui/BoundCheck.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QLineEdit>

namespace orvane {

namespace {

// The value a changed control adds to the "Updated" list; nullopt for the
// controls that add nothing (check boxes).
std::optional<QString> ListedValue(ui::BoundControl* control)
{
    QWidget* widget = control->Widget();
    if (auto* combo = qobject_cast<ui::BoundCombo*>(widget)) {
        // The typed text counts only if it equals a list entry in full, including case. Typing
        // "high" when the list holds "High" gives an empty string, not nullopt, so the column is
        // still listed, with nothing after its colon.
        const int index = combo->findText(combo->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
        return index >= 0 ? combo->itemText(index) : QString();
    }
    if (auto* text = qobject_cast<ui::BoundText*>(widget))
        return text->text();
    if (auto* memo = qobject_cast<ui::BoundMemo*>(widget))
        return memo->Text();
    if (auto* label = qobject_cast<ui::BoundLabel*>(widget))
        return label->Caption();
    return std::nullopt;
}

} // namespace

// Read from the controls and not from the recordset, so edits not yet stored are included.
// ChangedValues is left unset here; SetAuditTrail fills it for the one change type that needs it.
RequestScreen SRequest::ScreenValues() const
{
    RequestScreen s;
    s.Priority = m_priority->Text();
    s.WorkGroup = m_workGroup->Text();
    s.Personnel = m_personnel->Text();
    s.Allocated = m_allocated->text();
    s.Scheduled = m_scheduled->text();
    s.EscalationId = m_escalationId->Text();
    s.ResolutionCode = m_resolutionCode->Text();
    s.Resolution = m_resolution->Text();
    s.Completed = m_completed->text();
    s.UserId = m_userId->text();
    return s;
}

QString SRequest::ChangedValuesText() const
{
    db::Recordset* rs = Data1()->Recordset();
    QString text;
    for (ui::BoundControl* control : Data1()->BoundControls()) {
        // A control counts only while its changed flag is set, so this must run before anything
        // resets the flags. Controls bound to no column have no name to list and are passed over.
        if (control->DataField().isEmpty() || !control->DataChanged())
            continue;
        const std::optional<QString> value = ListedValue(control);
        if (!value)
            continue;
        QString column = control->DataField();
        // The recordset's own spelling of the column name is preferred. With no open recordset, an
        // unknown column or a database error, the name set on the control is used instead, so the
        // entry is never lost.
        try {
            if (rs && rs->IsOpen())
                if (const int at = rs->FieldIndex(column); at >= 0)
                    column = rs->FieldName(at);
        } catch (const db::Error&) {
        }
        // Each entry ends with its separator, the last one too: a changed Priority and RefNo give
        // "Priority: High; RefNo: 12; ". With no changes the result is an empty string.
        text += column + QStringLiteral(": ") + *value + QStringLiteral("; ");
    }
    return text;
}

void SRequest::SetAuditTrail(int changeType)
{
    // The number comes from the current record, not from the label on screen. It stays 0 when
    // there is no recordset or the read fails, and the write below then does nothing.
    qint32 number = 0;
    try {
        if (db::Recordset* rs = Data1()->Recordset())
            number = qint32(rs->Value(QStringLiteral("RequestNo")).toLongLong());
    } catch (const db::Error&) {
    }
    RequestScreen screen = ScreenValues();
    // Only change type 4 lists the changed values; the other types skip the walk over the bound
    // controls.
    if (changeType == 4)
        screen.ChangedValues = ChangedValuesText();
    if (auto database = Data1()->Database(); database && number != 0)
        WriteAuditRow(*database, number, session().LoginUserId, AuditAction(changeType), AuditDetails(changeType, screen));
    // Lets pending repaints through but holds back keys and clicks, so the user can't start
    // another action in the middle of a save that is writing its audit rows.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SRequest::ShowAuditTrail()
{
    const QString shown = m_requestNo->text().trimmed();
    bool whole = false;
    // The flag turns false for text that isn't a whole number, so an empty label and an unreadable
    // one both end in the message below.
    const qint64 number = shown.toLongLong(&whole);
    if (shown.isEmpty() || !whole) {
        ui::Msg::Show(this, QStringLiteral("Unable to show audit trail.  You must first select a current request."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::None, QStringLiteral("Show Audit Trail"));
        return;
    }
    ShowList viewer(this);
    viewer.LoadForm();
    viewer.SetCaption(QStringLiteral("Audit Trail for Request: ") + QString::number(number));
    // The file name is set in every case. If this window has a database open, the viewer is then
    // given that same one to work on.
    viewer.Data1()->SetDatabaseName(DatabaseFile(session().DatabasePath));
    if (Data1()->Database())
        viewer.Data1()->SetDatabase(Data1()->Database());
    viewer.Data1()->SetRecordSource(QStringLiteral("SELECT * FROM REQUEST_AUDITTRAIL WHERE REQUESTNO=")
                                    + QString::number(number));
    try {
        viewer.Data1()->Refresh();
        ui::Grid* grid = viewer.TDBGrid1();
        // Column 4 is touched below, so at least five columns must have arrived. If the refresh
        // fails, the viewer still opens, just without this layout.
        if (grid->ColumnCount() > 4) {
            grid->SetColumnVisible(0, false);
            grid->SetColumnWidth(1, 2000);
            grid->SetColumnWidth(4, 4000);
        }
    } catch (const db::Error&) {
    }
    viewer.ShowModal();
    viewer.UnloadForm();
    // The list has been read through the shared database, so its work is ended once the viewer is
    // gone. An error at this point changes nothing for the user and is dropped.
    try {
        if (Data1()->Database())
            Data1()->Database()->Idle();
    } catch (const db::Error&) {
    }
}

} // namespace orvane
