#include "common/CentreForm.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace orvane {

namespace {

void Place(QWidget& window)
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

// A window centred while it is still hidden has no final size yet: its
// layout sizes it when it is shown. This places it again at that first
// show, once, then goes away so a window the user moved stays put.
class CentreAtShow : public QObject {
public:
    static constexpr const char* kName = "centreAtShow";

    explicit CentreAtShow(QWidget& window) : QObject(&window), m_window(window)
    {
        setObjectName(QLatin1String(kName));
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::Show) {
            m_window.removeEventFilter(this);
            Place(m_window);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& m_window;
};

} // namespace

void CentreForm(QWidget& window)
{
    Place(window);
    if (!window.isVisible()
        && !window.findChild<QObject*>(QLatin1String(CentreAtShow::kName), Qt::FindDirectChildrenOnly))
        new CentreAtShow(window);
}

} // namespace orvane
