#include "desk/requests/RequestWindows.h"

#include "desk/requests/SRequest.h"
#include "desk/shell/MainForm.h"
#include "desk/shell/WindowOpeners.h"
#include "db/DbError.h"
#include "ui/DataControl.h"
#include "ui/Forms.h"
#include "ui/MdiForm.h"

#include <QPointer>

namespace orvane {

namespace {

QPointer<SRequest>& TheWindow()
{
    static QPointer<SRequest> window;
    return window;
}

} // namespace

SRequest* OpenRequestWindow()
{
    SRequest* window = TheWindow();
    return window && window->IsLoaded() ? window : nullptr;
}

SRequest* ShowRequestWindow(ui::MdiForm* main, const QString& openerKey)
{
    SRequest* window = OpenRequestWindow();
    if (!window) {
        window = new SRequest;
        TheWindow() = window;
        window->LoadForm();
    }
    if (!openerKey.isEmpty())
        window->SetOpenerKey(openerKey);
    if (main) {
        main->ShowChild(window);
        main->BringForward(window);
    } else {
        window->ShowModeless();
    }
    return window;
}

bool GoToRequest(SRequest& window, qint32 requestNo)
{
    bool found = false;
    window.Guarded([&] {
        if (window.IsAdding())
            window.Data1()->CancelUpdate();
        found = window.GoToKey(QString::number(requestNo));
    });
    return found;
}

bool OpenRequestWindowOn(ui::MdiForm* main, qint32 requestNo)
{
    SRequest* window = ShowRequestWindow(main, QString::number(requestNo));
    return GoToRequest(*window, requestNo);
}

void RegisterRequestWindows()
{
    RegisterWindowOpener(QStringLiteral("SRequest"), [](const OpenRequest& request) { ShowRequestWindow(request.main); });
}

} // namespace orvane
