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
// show, once, then goes away so a window the user moved stays put. A window
// its caller moved elsewhere before showing it stays where it was put.
class CentreAtShow : public QObject {
public:
    static constexpr const char* kName = "centreAtShow";

    explicit CentreAtShow(QWidget& window) : QObject(&window), m_window(window), m_placed(window.pos())
    {
        setObjectName(QLatin1String(kName));
        window.installEventFilter(this);
    }

    // Placed again before the show: that is the place to keep an eye on.
    void Placed() { m_placed = m_window.pos(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::Show) {
            m_window.removeEventFilter(this);
            if (m_window.pos() == m_placed)
                Place(m_window);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& m_window;
    QPoint m_placed;
};

} // namespace

void CentreForm(QWidget& window)
{
    Place(window);
    if (window.isVisible())
        return;
    if (auto* pending = static_cast<CentreAtShow*>(
            window.findChild<QObject*>(QLatin1String(CentreAtShow::kName), Qt::FindDirectChildrenOnly)))
        pending->Placed();
    else
        new CentreAtShow(window);
}

void KeepPlacement(QWidget& window)
{
    delete window.findChild<QObject*>(QLatin1String(CentreAtShow::kName), Qt::FindDirectChildrenOnly);
}

} // namespace orvane
