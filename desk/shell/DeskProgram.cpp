/*
 * Sets the edition, registers the window openers and shows the login window, whose showMainWindow
 * callback later brings up the main window. Either window's Unloaded signal can end the program.
 */
#include "desk/shell/DeskProgram.h"

#include "common/OrvaneLogin.h"
#include "common/Session.h"
#include "desk/shell/AdminTools.h"
#include "desk/shell/ListingWindows.h"
#include "desk/shell/LookupEditors.h"
#include "desk/shell/MainForm.h"
#include "ui/Forms.h"

#include <QCoreApplication>

namespace orvane {

OrvaneLogin* StartDeskProgram(bool userSupportEdition)
{
    session().UserSupportEdition = userSupportEdition;
    RegisterAdminTools();
    RegisterListingWindows();
    RegisterLookupEditors();
    LoginProgram program;
    program.showMainWindow = [] {
        ShowDeskMainWindow();
        // The window is looked up by object name once shown. The queued connection makes quit run
        // from the event loop, not inside the unload.
        if (auto* main = ui::Forms::FindByName(QStringLiteral("MainForm")))
            QObject::connect(main, &ui::Form::Unloaded, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    };
    auto* login = new OrvaneLogin(program);
    QObject::connect(login, &ui::Form::Unloaded, qApp, [] {
        // Cancel: with no main window the program ends.
        if (!ui::Forms::FindByName(QStringLiteral("MainForm")))
            QCoreApplication::quit();
    }, Qt::QueuedConnection);
    login->ShowModeless();
    return login;
}

} // namespace orvane
