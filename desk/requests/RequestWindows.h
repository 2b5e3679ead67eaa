#pragma once

#include <QString>

namespace ui {
class MdiForm;
}

namespace orvane {

class CRequest;
class SRequest;

// How other windows reach the request window, which exists at most once.

// Shows the request window in main (loading it, bound to all outstanding
// requests, when it is not open) and brings it forward. An opener that
// then looks for a request names it in openerKey, so that the first
// activation does not move to the last request. Without main the window
// shows on its own (tests).
SRequest* ShowRequestWindow(ui::MdiForm* main, const QString& openerKey = QString());

// The window when it is open, else nullptr.
SRequest* OpenRequestWindow();

// Opens the window on one request, as the listing does: shows it, names the
// request in the opener key so that the first activation stays on it,
// drops an add in progress and finds the request. False when the window's
// list does not hold it (the caller may then call ShowAllRequests() and
// GoToRequest() again).
bool OpenRequestWindowOn(ui::MdiForm* main, qint32 requestNo);
bool GoToRequest(SRequest& window, qint32 requestNo);

// The completed-requests window, which exists at most once: shown as the
// request window is (see ShowRequestWindow), the open one or nullptr, and
// opened on one request as the listing does (false when its list does not
// hold it).
CRequest* ShowCompletedRequestWindow(ui::MdiForm* main, const QString& openerKey = QString());
CRequest* OpenCompletedRequestWindow();
bool OpenCompletedRequestWindowOn(ui::MdiForm* main, qint32 requestNo);

// Enters the request windows in the main window's menus and module bar.
void RegisterRequestWindows();

} // namespace orvane
