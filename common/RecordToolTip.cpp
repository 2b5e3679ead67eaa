/*
 * Shows a small label beside a button after the pointer has moved over it, driven by mouse events
 * and a repeating timer. The event filter turns moves into Arm or HideTip; Arm notes the pointer
 * and the tip kind, and Tick shows or ends the panel. Kind 0 means that no tip is armed, so tips
 * need other numbers.
 */
#include "common/RecordToolTip.h"

#include "ui/Twips.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

namespace orvane {

RecordToolTip::RecordToolTip(QWidget* window) : QObject(window), m_window(window)
{
    m_panel = new QLabel(window);
    m_panel->setObjectName(QStringLiteral("mytooltip"));
    m_panel->setFrameShape(QFrame::Box);
    m_panel->setAutoFillBackground(true);
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 225));
    palette.setColor(QPalette::WindowText, Qt::black);
    m_panel->setPalette(palette);
    m_panel->resize(ui::Twips::ToPixels(2115, 255));
    m_panel->hide();
    // The panel has no tip kind of its own, so a move over the panel itself hides it.
    m_panel->installEventFilter(this);
    m_panel->setMouseTracking(true);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &RecordToolTip::Tick);
}

void RecordToolTip::AddTip(QWidget* button, int kind, const QString& caption, double widthTwips, bool endsLeft)
{
    AddTip(button, kind, caption, widthTwips, endsLeft ? TipPlace::EndsAtPointer : TipPlace::RightOfPointer);
}

void RecordToolTip::AddTip(QWidget* button, int kind, const QString& caption, double widthTwips, TipPlace place)
{
    m_tips[kind] = Tip{button, caption, widthTwips, place};
    m_kindOf[button] = kind;
    button->setMouseTracking(true);
    button->installEventFilter(this);
}

void RecordToolTip::AddHider(QWidget* widget)
{
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

void RecordToolTip::AddClickHider(QWidget* widget)
{
    m_clickHiders[widget] = true;
    widget->installEventFilter(this);
}

QWidget* RecordToolTip::TipButtonAt(QWidget* widget, const QPoint& pos) const
{
    // The search climbs from the innermost child under the pointer, so a tip button is found even
    // when the move hits something inside it.
    for (QWidget* child = widget->childAt(pos); child; child = child->parentWidget()) {
        if (m_kindOf.count(child))
            return child;
        if (child == widget)
            break;
    }
    return nullptr;
}

QString RecordToolTip::Caption(int kind) const
{
    const auto it = m_tips.find(kind);
    return it == m_tips.end() ? QString() : it->second.caption;
}

void RecordToolTip::Arm(QWidget* button, int x, int y)
{
    const auto it = m_kindOf.find(button);
    if (it == m_kindOf.end())
        return;
    // A shown tip goes when both coordinates have changed: stored at (300, 100), a move to (315,
    // 100) leaves it and (315, 115) hides it. The kind stays armed, so a later tick can show it
    // again.
    if (m_panel->isVisible() && x != m_stored.x() && y != m_stored.y()) {
        m_panel->hide();
        return;
    }
    m_stored = QPoint(x, y);
    m_kind = it->second;
    // Enabling a running timer does not start its second again.
    if (!m_timer->isActive())
        m_timer->start();
}

void RecordToolTip::HideTip()
{
    m_kind = 0;
    m_panel->hide();
}

void RecordToolTip::Tick()
{
    // Counts the ticks that find the panel visible. The first tick shows it with the count at 0,
    // the second makes it 1, the third makes it 2 and clears the kind, so ShowToolTip hides it.
    if (m_panel->isVisible())
        ++m_ticks;
    else
        m_ticks = 0;
    if (m_ticks > 1) {
        m_kind = 0;
        m_ticks = 0;
    }
    ShowToolTip();
}

void RecordToolTip::ShowToolTip()
{
    const auto it = m_tips.find(m_kind);
    if (m_kind == 0 || it == m_tips.end()) {
        m_panel->hide();
        return;
    }
    const Tip& tip = it->second;
    m_panel->setText(tip.caption);
    QSize size = ui::Twips::ToPixels(tip.width, 255);
    if (m_widenToText)
        size = size.expandedTo(m_panel->sizeHint());
    m_panel->resize(size);
    // Taken from the final size, so a panel widened to its text still ends at the pointer.
    const double width = ui::Twips::FromPixelsX(size.width());
    const QPoint at = tip.button->mapTo(m_window, QPoint(0, 0));
    const double top = ui::Twips::FromPixelsY(at.y()) + 60;
    // For a button at 1500, the pointer at 200 within it and a width of 900, the left edge becomes
    // 1820, 800 or 740 in the order of the cases below.
    double left = ui::Twips::FromPixelsX(at.x()) + m_stored.x();
    switch (tip.place) {
    case TipPlace::RightOfPointer: left += 120; break;
    case TipPlace::EndsAtPointer: left -= width; break;
    case TipPlace::EndsLeftOfPointer: left -= width + 60; break;
    }
    m_panel->move(ui::Twips::ToPixelsPoint(left, top));
    m_panel->show();
    m_panel->raise();
}

bool RecordToolTip::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return QObject::eventFilter(watched, event);
    const bool clickHider = m_clickHiders.count(widget) != 0;
    if (event->type() == QEvent::MouseButtonPress && clickHider) {
        HideTip();
    } else if (event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (m_kindOf.count(widget))
            Arm(widget, qRound(ui::Twips::FromPixelsX(pos.x())), qRound(ui::Twips::FromPixelsY(pos.y())));
        else if (!clickHider && !TipButtonAt(widget, pos))
            HideTip();
    }
    // The event is passed on after the tip is dealt with, so buttons and surfaces still get their
    // clicks and moves.
    return QObject::eventFilter(watched, event);
}

} // namespace orvane
