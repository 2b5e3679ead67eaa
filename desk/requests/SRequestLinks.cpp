// Toolbar button 7 of the request window: the links of the request shown
// with the other outstanding requests.
#include "desk/requests/SRequest.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/requests/SetLinks.h"
#include "ui/BoundControl.h"
#include "ui/DataControl.h"
#include "ui/Msg.h"

#include <utility>
#include <vector>

namespace orvane {

void SRequest::ConnectLinks()
{
    connect(this, &SRequest::ToolbarFeature, this, [this](int index) {
        if (index == 7)
            SetRequestLinks();
    });
}

void SRequest::SetRequestLinks()
{
    const qint32 number = IsAdding() ? 0 : CurrentKey().toInt();
    if (number == 0) {
        ui::Msg::Show(this, QStringLiteral("Unable to set links.\n\nYou must have a current request selected."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Set Links"));
        return;
    }
    QString linkId;
    try {
        linkId = Data1()->Recordset()->Text(QStringLiteral("LinkId"));
    } catch (const db::Error&) {
    }
    SetLinks dialog(this);
    dialog.SetCurrentRequest(number, linkId);
    dialog.LoadForm();
    dialog.SetCaption(QStringLiteral("Set Links for Request: ") + QString::number(number));
    dialog.ShowModal();
    dialog.UnloadForm();
    try {
        if (Data1()->Database())
            Data1()->Database()->Idle();
    } catch (const db::Error&) {
    }
    RereadCurrentRecord();
}

void SRequest::RereadCurrentRecord()
{
    // The dialog may have given the request shown a new link key: the window
    // takes the row as it is now, so that its next save neither sees another
    // user's change nor writes the old key back. Changes on screen not saved
    // yet stay on screen.
    const QString key = CurrentKey();
    if (key.isEmpty() || IsAdding())
        return;
    std::vector<std::pair<ui::BoundControl*, QVariant>> edits;
    for (ui::BoundControl* control : Data1()->BoundControls())
        if (control->DataChanged())
            edits.emplace_back(control, control->BoundValue());
    Guarded([&] {
        Data1()->Refresh();
        GoToKey(key);
    });
    db::Recordset* rs = Data1()->Recordset();
    if (!rs || CurrentKey() != key)
        return;
    for (const auto& [control, value] : edits) {
        try {
            const int at = rs->FieldIndex(control->DataField());
            control->ShowValue(value, at >= 0 ? rs->FieldTypeAt(at) : db::FieldType::Text);
            control->SetDataChanged(true);
        } catch (const db::Error&) {
        }
    }
}

} // namespace orvane
