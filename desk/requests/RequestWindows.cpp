#include "desk/requests/RequestWindows.h"

#include "desk/requests/CRequest.h"
#include "desk/requests/SRequest.h"
#include "desk/listings/RecordWindows.h"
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

// The main window that holds the record windows, when there is one.
ui::MdiForm* MainWindow()
{
    return qobject_cast<ui::MdiForm*>(ui::Forms::FindByName(QStringLiteral("MainForm")));
}

SRequest* LoadRequestWindow()
{
    SRequest* window = OpenRequestWindow();
    if (!window) {
        window = new SRequest;
        TheWindow() = window;
        window->LoadForm();
    }
    return window;
}

QPointer<CRequest>& TheCompletedWindow()
{
    static QPointer<CRequest> window;
    return window;
}

CRequest* LoadCompletedRequestWindow()
{
    CRequest* window = OpenCompletedRequestWindow();
    if (!window) {
        window = new CRequest;
        TheCompletedWindow() = window;
        window->LoadForm();
    }
    return window;
}

template <class Window>
void ShowIn(ui::MdiForm* main, Window* window)
{
    if (main) {
        main->ShowChild(window);
        main->BringForward(window);
    } else {
        window->ShowModeless();
    }
}

} // namespace

CRequest* OpenCompletedRequestWindow()
{
    CRequest* window = TheCompletedWindow();
    return window && window->IsLoaded() ? window : nullptr;
}

CRequest* ShowCompletedRequestWindow(ui::MdiForm* main, const QString& openerKey)
{
    CRequest* window = LoadCompletedRequestWindow();
    if (!openerKey.isEmpty())
        window->SetOpenerKey(openerKey);
    ShowIn(main, window);
    return window;
}

bool OpenCompletedRequestWindowOn(ui::MdiForm* main, qint32 requestNo)
{
    CRequest* window = ShowCompletedRequestWindow(main, QString::number(requestNo));
    return GoToRequest(*window, requestNo);
}

SRequest* OpenRequestWindow()
{
    SRequest* window = TheWindow();
    return window && window->IsLoaded() ? window : nullptr;
}

SRequest* ShowRequestWindow(ui::MdiForm* main, const QString& openerKey)
{
    SRequest* window = LoadRequestWindow();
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
    // The listings open, add and find through the same window.
    RecordWindowLink link;
    link.load = [] { return static_cast<ui::Form*>(LoadRequestWindow()); };
    link.show = [](ui::Form&) { ShowRequestWindow(MainWindow()); };
    link.setRecordNoTag = [](ui::Form& form, const QString& key) {
        if (auto* window = qobject_cast<SRequest*>(&form))
            window->SetOpenerKey(key);
    };
    link.showAll = [](ui::Form& form) {
        if (auto* window = qobject_cast<SRequest*>(&form))
            window->ShowAllRequests();
    };
    link.addNew = [](ui::Form& form) {
        if (auto* window = qobject_cast<SRequest*>(&form))
            window->Guarded([window] { window->AddNewRequest(); });
    };
    RegisterRecordWindow(QStringLiteral("SRequest"), std::move(link));

    RegisterWindowOpener(QStringLiteral("CRequest"),
                         [](const OpenRequest& request) { ShowCompletedRequestWindow(request.main); });
    // The completed-requests listing opens its rows here (after the re-open
    // question); it adds none.
    RecordWindowLink completed;
    completed.load = [] { return static_cast<ui::Form*>(LoadCompletedRequestWindow()); };
    completed.show = [](ui::Form&) { ShowCompletedRequestWindow(MainWindow()); };
    completed.setRecordNoTag = [](ui::Form& form, const QString& key) {
        if (auto* window = qobject_cast<CRequest*>(&form))
            window->SetOpenerKey(key);
    };
    completed.showAll = [](ui::Form& form) {
        if (auto* window = qobject_cast<CRequest*>(&form))
            window->ShowAllRequests();
    };
    RegisterRecordWindow(QStringLiteral("CRequest"), std::move(completed));
}

} // namespace orvane
