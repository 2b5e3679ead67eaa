// OVReport: the reporting program. Runs the stored reports of the shared
// tables to the screen or the printer after the shared login.
#include "reporting/MainForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OVReport"));
    QApplication::setQuitOnLastWindowClosed(false);
    orvane::reporting::StartReportingProgram();
    return app.exec();
}
