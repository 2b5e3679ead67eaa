// ovalarms: the unattended alarms and alerts monitor. With --headless it
// runs without a screen (see AlarmsProgram.h).
#include "alarms/AlarmsProgram.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstring>

int main(int argc, char** argv)
{
    bool headless = false;
    for (int i = 1; i < argc; ++i)
        headless = headless || std::strcmp(argv[i], "--headless") == 0;
    if (headless) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QString::fromLatin1(orvane::alarms::kProgramTitle));
        return orvane::alarms::RunHeadless(app.arguments().mid(1));
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(orvane::alarms::kProgramTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    orvane::alarms::StartAlarmsProgram();
    return app.exec();
}
