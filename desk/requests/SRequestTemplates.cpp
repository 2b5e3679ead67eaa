// Templates on the request window: the default template of a new request,
// the choice of toolbar button 10, and the template's activities copied at
// the first save.
#include "desk/requests/SRequest.h"

#include "common/SelList.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "desk/requests/RequestTemplates.h"
#include "desk/requests/SRequestWork.h"
#include "ui/BoundCombo.h"
#include "ui/BoundControl.h"
#include "ui/BoundLabel.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"

#include <QDateTime>

namespace orvane {

void SRequest::ConnectTemplates()
{
    connect(this, &SRequest::TemplateDue, this, [this] { ApplyTemplate(); });
    connect(this, &SRequest::TemplateActivitiesDue, this, [this](qint32 n) { CopyTemplateActivities(n); });
    connect(this, &SRequest::RequestStored, this, [this](qint32, bool wasNew) { m_lastStoreWasNew = wasNew; });
    connect(this, &SRequest::ToolbarFeature, this, [this](int index) {
        if (index == 10)
            SelectTemplate();
    });
}

void SRequest::SelectTemplate()
{
    if (!IsNewRecord()) {
        const ui::Msg::Answer answer = ui::Msg::Show(
            this,
            QStringLiteral("Templates are normally used to log new requests.\n\n"
                           "Do you want to register a new request using a pre-defined template?"),
            ui::Msg::Buttons::YesNoCancel, ui::Msg::Icon::Question, QStringLiteral("Show Templates"));
        if (answer == ui::Msg::Answer::Cancel)
            return;
        if (answer == ui::Msg::Answer::Yes) {
            Data1()->AddNew();
            if (!IsAdding())
                return;
            Requested()->setText(db::jet::Format(db::jet::Now(), QStringLiteral("General Date")));
        }
    }

    // The pick list binds to the current table when it loads.
    const QString table = session().CurrentTableName;
    session().CurrentTableName = QStringLiteral("Templates");
    SelList list;
    list.LoadForm();
    session().CurrentTableName = table;
    try {
        list.Data1()->SetRecordSource(QStringLiteral("SELECT * FROM Templates"));
        list.Data1()->Refresh();
        list.TDBGrid1()->SetColumnWidth(0, 4000);
    } catch (const db::Error&) {
    }
    list.SetCaption(QStringLiteral("Select Template for Request Registration"));
    list.ShowModal();
    const QString chosen = list.Tag();
    list.UnloadForm();

    PendingTemplateName = chosen;
    if (!chosen.isEmpty())
        ApplyTemplate();
}

void SRequest::ApplyTemplate()
{
    m_templateFor = IsNewRecord() ? 0 : RequestNo()->text().toInt();
    db::Recordset* rs = Data1()->Recordset();
    auto database = Data1()->Connection();
    if (!rs || !database)
        return;
    try {
        if (const auto values = requests::ReadTemplate(*database, PendingTemplateName)) {
            requests::ApplyTemplate(*rs, *values);
            // Show the copied columns; a box typed into keeps its text
            // unless the template overwrote its column.
            for (ui::BoundControl* control : Data1()->BoundControls()) {
                for (const requests::TemplateValue& v : *values) {
                    if (control->DataField().compare(v.column, Qt::CaseInsensitive) == 0)
                        control->ShowValue(rs->Value(v.position), rs->FieldTypeAt(v.position));
                }
            }
        }
    } catch (const db::Error&) {
        // The record keeps what it had.
    }
    if (Requested()->text().isEmpty())
        Requested()->setText(db::jet::Format(db::jet::Now(), QStringLiteral("General Date")));
    if (!Priority()->currentText().isEmpty()) {
        if (auto* work = findChild<SRequestWork*>())
            work->ShowPriorityColour();
    }
}

void SRequest::CopyTemplateActivities(qint32 requestNo)
{
    // Applied to a new record: only a new record's store takes them; applied
    // to a saved request: only that request.
    const bool target = m_templateFor == 0 ? m_lastStoreWasNew : m_templateFor == requestNo;
    m_templateFor = 0;
    auto database = Data1()->Connection();
    if (!target || !database || PendingTemplateName.isEmpty())
        return;
    try {
        requests::CopyTemplateActivities(*database, PendingTemplateName, requestNo);
    } catch (const db::Error&) {
        // Nothing was added: the copy is one transaction.
    }
    LoadActivities();
    // The copied activities count in the request's hours and cost, as
    // activities added one by one do.
    if (auto* work = findChild<SRequestWork*>())
        work->CalculateRequestCost();
}

} // namespace orvane
