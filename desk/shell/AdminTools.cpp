#include "desk/shell/AdminTools.h"

#include "common/LoginSession.h"
#include "desk/shell/Archive.h"
#include "desk/shell/CField.h"
#include "desk/shell/GlobalChanges.h"
#include "desk/shell/MainForm.h"
#include "desk/shell/Mandatory.h"
#include "desk/shell/WindowOpeners.h"

namespace orvane {

namespace {

template <typename Tool>
void ShowTool(const OpenRequest& request, bool needsRight)
{
    // The menu hides these items from users without the right; the tool
    // checks again where it runs.
    if (needsRight && !HasAdminRight())
        return;
    Tool tool(request.main);
    tool.ShowModal();
    tool.UnloadForm();
}

} // namespace

void RegisterAdminTools()
{
    RegisterWindowOpener(QStringLiteral("Mandatory"), [](const OpenRequest& r) { ShowTool<Mandatory>(r, true); });
    RegisterWindowOpener(QStringLiteral("GlobalChanges"), [](const OpenRequest& r) { ShowTool<GlobalChanges>(r, true); });
    // Everyone may look at the custom fields; changing them needs the right.
    RegisterWindowOpener(QStringLiteral("CField"), [](const OpenRequest& r) { ShowTool<CField>(r, false); });
    RegisterWindowOpener(QStringLiteral("Archive"), [](const OpenRequest& r) { ShowTool<Archive>(r, true); });
}

} // namespace orvane
