// ovcharge: the charge-back accounting program.
#include "chargeback/ChargeBacks.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ovcharge"));
    // Declared after app, so the window is created once QApplication exists and destroyed before
    // it.
    chargeback::ChargeBacks window;
    window.ShowModeless();
    return app.exec();
}
