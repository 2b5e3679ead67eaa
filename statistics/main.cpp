// ovstats: the read-only statistics program.
#include "statistics/Statistics.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ovstats"));
    // Made after the QApplication, which Qt needs before a widget, and alive until exec returns.
    stats::Statistics window;
    window.ShowModeless();
    return app.exec();
}
