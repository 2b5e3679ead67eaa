// OVESvr: the unattended e-mail request server. With --headless it runs
// without a window and logs to standard error.
#include "mailserver/HeadlessServer.h"
#include "mailserver/MainForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            QCoreApplication app(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("OVESvr"));
            return orvane::RunHeadless();
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OVESvr"));
    orvane::MainForm window;
    window.ShowModeless();
    return app.exec();
}
