/*
 * Starts the monitor with its windows: the login window is shown first and gets two callbacks, one
 * reading the settings and one opening the main window. Each window's unload is tied to ending the
 * application.
 */
#include "alarms/AlarmsProgram.h"

#include "alarms/MainForm.h"
#include "alarms/MonitorSettings.h"
#include "common/OrvaneLogin.h"
#include "ui/Forms.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>

namespace orvane::alarms {

OrvaneLogin* StartAlarmsProgram()
{
    LoginProgram program;
    program.readSettings = [] {
        ReadDatabasePathSetting();
        ReadUserSettings();
    };
    program.showMainWindow = [] {
        auto* main = new MainForm;
        QObject::connect(main, &ui::Form::Unloaded, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        if (auto* gui = qobject_cast<QGuiApplication*>(qApp)) {
            QPointer<MainForm> window(main);
            QObject::connect(gui, &QGuiApplication::commitDataRequest, main, [window](QSessionManager& manager) {
                // The session's end is refused only while the window is alive and loaded,
                // QuerySessionEnd gives false and the session manager allows interaction.
                if (window && window->IsLoaded() && !window->QuerySessionEnd() && manager.allowsInteraction())
                    manager.cancel();
            });
        }
        main->ShowModeless();
    };
    auto* login = new OrvaneLogin(program);
    // Queued, so the search runs after the unload has returned to the event loop.
    QObject::connect(login, &ui::Form::Unloaded, qApp, [] {
        // Cancel: with no monitor window the program ends.
        if (!ui::Forms::FindByName(QStringLiteral("MainForm")))
            QCoreApplication::quit();
    }, Qt::QueuedConnection);
    login->ShowModeless();
    return login;
}

} // namespace orvane::alarms
