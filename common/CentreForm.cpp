#include "common/CentreForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace orvane {

void CentreForm(QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window.frameGeometry().size();
    // The whole part, rounded down as for a negative free height.
    const int left = static_cast<int>(std::floor((area.width() - size.width()) / 2.0));
    const int top = static_cast<int>(std::floor((area.height() - size.height()) / 3.0));
    window.move(area.left() + left, area.top() + top);
}

} // namespace orvane
