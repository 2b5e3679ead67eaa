#include "desk/shell/LookupEditors.h"

#include "common/LoginSession.h"
#include "desk/listings/AdminTables.h"
#include "desk/listings/DataEntry.h"
#include "desk/listings/FormEntry.h"
#include "desk/shell/MainForm.h"
#include "desk/shell/WindowOpeners.h"
#include "ui/Msg.h"

namespace orvane {

namespace {

// The menu brings an open window of the table forward before it gets here
// and has set CurrentTableName to the table.
template <typename Editor>
void OpenEditor(const OpenRequest& request)
{
    // The menu hides these tables from users without the right; the
    // editor is refused here too, and its writes check again.
    if (NeedsAdminRight(request.table) && !HasAdminRight()) {
        ui::Msg::Warn(request.main, AdminRightText(request.table), request.table);
        return;
    }
    auto* editor = new Editor;
    editor->LoadForm();
    editor->SetCaption(request.caption);
    editor->SetHelpContextId(request.helpContextId);
    if (request.main)
        request.main->ShowChild(editor);
    else
        editor->ShowModeless();
}

} // namespace

void RegisterLookupEditors()
{
    RegisterWindowOpener(QStringLiteral("DataEntry"), &OpenEditor<DataEntry>);
    RegisterWindowOpener(QStringLiteral("FormEntry"), &OpenEditor<FormEntry>);
}

} // namespace orvane
