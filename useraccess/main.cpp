// ovuserac: the end-user access program. The user is the workstation's
// NetUser setting (company when NetUser is empty) in ORVANE3.INI; there is
// no login.
#include "useraccess/MainForm.h"
#include "useraccess/UserAccess.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(orvane::useraccess::kProgramTitle));
    orvane::useraccess::MainForm window;
    window.LoadForm();
    if (!window.Started())
        return 1;
    QObject::connect(&window, &ui::Form::Unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.ShowModeless();
    return app.exec();
}
