// ovalarms: the unattended alarms and alerts monitor. With --headless it
// runs without a screen (see AlarmsProgram.h).
#include "alarms/AlarmsProgram.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    // Without TZ the C library looks at /etc/localtime again for every
    // local time it converts; a scan converts several per request. Naming
    // the same zone file keeps its answer for the run.
    if (!std::getenv("TZ"))
        setenv("TZ", ":/etc/localtime", 0);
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
