// OVESvr: the unattended e-mail request server.
#include "mailserver/MainForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OVESvr"));
    orvane::MainForm window;
    window.ShowModeless();
    return app.exec();
}
