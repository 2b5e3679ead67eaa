// The desk program, in its full edition (Orvane) and its user-support
// edition (ovusersp), which differ only by this compile definition.
#include "desk/inventory/InventoryWindows.h"
#include "desk/purchasing/PurchaseWindow.h"
#include "desk/requests/RequestWindows.h"
#include "desk/requests/Template.h"
#include "desk/shell/DeskProgram.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
#ifdef ORVANE_USER_SUPPORT_EDITION
    const bool userSupport = true;
    QApplication::setApplicationName(QStringLiteral("ovusersp"));
#else
    const bool userSupport = false;
    QApplication::setApplicationName(QStringLiteral("Orvane"));
#endif
    QApplication::setQuitOnLastWindowClosed(false);
    orvane::RegisterRequestWindows();
    orvane::RegisterTemplateWindows();
    orvane::RegisterInventoryWindows();
    orvane::purchasing::RegisterPurchasingWindows();
    orvane::StartDeskProgram(userSupport);
    return app.exec();
}
