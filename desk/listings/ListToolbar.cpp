#include "desk/listings/ListToolbar.h"

#include "ui/Twips.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace orvane {

namespace {

// Left edges in twips; the gaps group add/open/delete, find/filter, print
// and refresh.
constexpr std::array<double, 7> kLeft = {120, 510, 900, 1440, 1830, 2355, 2880};
constexpr double kButtonTop = 30;
constexpr double kButtonWidth = 360;
constexpr double kButtonHeight = 330;
constexpr double kToolbarHeight = 405;

QIcon ButtonPicture(QStyle* style, int index)
{
    switch (index) {
    case 0: return style->standardIcon(QStyle::SP_FileIcon);
    case 1: return style->standardIcon(QStyle::SP_DialogOpenButton);
    case 2: return style->standardIcon(QStyle::SP_TrashIcon);
    case 3: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case 4: return style->standardIcon(QStyle::SP_FileDialogListView);
    case 5: return QIcon::fromTheme(QStringLiteral("document-print"), style->standardIcon(QStyle::SP_DriveFDIcon));
    default: return style->standardIcon(QStyle::SP_BrowserReload);
    }
}

} // namespace

ListToolbar::Tips ListToolbar::ListingTips()
{
    return {{{QStringLiteral(" Add new record"), 1700},
             {QStringLiteral(" Open current record"), 1800},
             {QStringLiteral(" Delete current record"), 2000},
             {QStringLiteral(" Search for a record"), 1800},
             {QStringLiteral(" Filter record list"), 1600},
             {QStringLiteral(" Print record list"), 1500},
             {QStringLiteral(" Refresh record list"), 1800}}};
}

ListToolbar::ListToolbar(const Tips& tips, QWidget* parent) : QFrame(parent), m_tips(tips)
{
    setObjectName(QStringLiteral("Toolbar"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setFixedHeight(ui::Twips::ToPixelsY(kToolbarHeight));
    setMouseTracking(true);
    installEventFilter(this);

    for (int i = 0; i < 7; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("toolbutton(%1)").arg(i));
        button->setProperty("index", i);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setGeometry(ui::Twips::ToPixelsRect(kLeft[size_t(i)], kButtonTop, kButtonWidth, kButtonHeight));
        button->setIcon(ButtonPicture(style(), i));
        button->setIconSize(button->size() * 0.75);
        button->setMouseTracking(true);
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this, [this, i](bool checked) {
            if (checked)
                PressButton(i);
        });
        m_buttons[size_t(i)] = button;
    }

    m_recordCount = new QLabel(QStringLiteral("0"), this);
    m_recordCount->setObjectName(QStringLiteral("RecordCnt"));
    m_recordCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_recordCount->setAttribute(Qt::WA_TranslucentBackground);
    m_recordCount->setGeometry(ui::Twips::ToPixelsRect(3510, 90, 735, 240));

    m_label = new QLabel(QStringLiteral("records found"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setGeometry(ui::Twips::ToPixelsRect(4290, 90, 1800, 240));

    m_tip = new QLabel(this);
    m_tip->setObjectName(QStringLiteral("mytooltip"));
    m_tip->setFrameShape(QFrame::Box);
    m_tip->setAutoFillBackground(true);
    m_tip->setStyleSheet(QStringLiteral("background-color: #ffffe1; color: black;"));
    m_tip->setGeometry(ui::Twips::ToPixelsRect(6180, 90, 2115, 255));
    m_tip->setMouseTracking(true);
    m_tip->installEventFilter(this);
    m_tip->hide();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ListToolbar::TimerTick);
    m_timer->start();
}

void ListToolbar::PressButton(int index)
{
    QToolButton* button = m_buttons.at(size_t(index));
    button->setChecked(true);
    emit Pressed(index);
    // Every action pops its button up again.
    if (button)
        button->setChecked(false);
}

void ListToolbar::SetRecordCount(int count)
{
    m_recordCount->setText(QString::number(count));
    // A count of many digits grows to the left, into the room after the
    // refresh button, and keeps its right edge by "records found".
    const QRect room = ui::Twips::ToPixelsRect(3510, 90, 735, 240);
    const int left = ui::Twips::ToPixelsX(kLeft[6] + kButtonWidth) + 2;
    const int width = std::min(std::max(room.width(), m_recordCount->sizeHint().width()), room.right() - left);
    m_recordCount->setGeometry(room.right() - width + 1, room.top(), width, room.height());
}

void ListToolbar::MouseOverButton(int index, const QPoint& twips)
{
    if (m_tip->isVisible() && twips.x() != m_lastMouse.x() && twips.y() != m_lastMouse.y()) {
        m_tip->hide();
        return;
    }
    m_lastMouse = twips;
    m_tipKind = index + 1;
    if (!m_timer->isActive())
        m_timer->start();
}

void ListToolbar::MouseLeftButtons()
{
    m_tipKind = 0;
    m_tip->hide();
}

void ListToolbar::TimerTick()
{
    m_ticks = m_tip->isVisible() ? m_ticks + 1 : 0;
    if (m_ticks > 1) {
        m_tipKind = 0;
        m_ticks = 0;
    }
    ShowToolTip();
}

void ListToolbar::ShowToolTip()
{
    if (m_tipKind == 0) {
        m_tip->hide();
        return;
    }
    const int index = m_tipKind - 1;
    const Tip& tip = m_tips[size_t(index)];
    m_tip->setText(tip.text);
    const int top = ui::Twips::ToPixelsY(kButtonTop + 60);
    const int left = ui::Twips::ToPixelsX(kLeft[size_t(index)] + m_lastMouse.x() + 120);
    // The widths were made for another font: never cut the text short.
    const int width = std::max(ui::Twips::ToPixelsX(tip.width), m_tip->sizeHint().width());
    m_tip->setGeometry(left, top, width, std::max(ui::Twips::ToPixelsY(255), m_tip->sizeHint().height()));
    m_tip->show();
    m_tip->raise();
}

void ListToolbar::HideTipOver(QWidget* widget)
{
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

bool ListToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (auto* button = qobject_cast<QToolButton*>(watched); button && button->parent() == this) {
            const QPoint at = mouse->position().toPoint();
            MouseOverButton(button->property("index").toInt(),
                            QPoint(qRound(ui::Twips::FromPixelsX(at.x())), qRound(ui::Twips::FromPixelsY(at.y()))));
        } else if (watched == this) {
            if (!qobject_cast<QToolButton*>(childAt(mouse->position().toPoint())))
                MouseLeftButtons();
        } else {
            MouseLeftButtons();
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace orvane
