/*
 * Builds the button bar of the list windows and turns clicks, the Find key and calls from the
 * window into the one signal Pressed(index), all by way of PressButton. The bar does not know what
 * an action does; the window connected to the signal decides that. The tip methods forward to a
 * single RecordToolTip, which holds the panel, the timer and the tip state. Positions are kept in
 * twips and converted to pixels where they are used.
 */
#include "desk/listings/ListToolbar.h"

#include "common/RecordToolTip.h"

#include "ui/ToolIcons.h"
#include "ui/Twips.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace orvane {

namespace {

// Left edges in twips; the gaps group add/open/delete, find/filter, print
// and refresh.
constexpr std::array<double, 7> kLeft = {120, 510, 900, 1440, 1830, 2355, 2880};
// In twips, like the left edges. Button 0 ends at 120 + 360 = 480, 30 before button 1, while
// button 2 ends at 1260 and leaves a group gap of 180 before button 3.
constexpr double kButtonTop = 30;
constexpr double kButtonWidth = 360;
constexpr double kButtonHeight = 330;
constexpr double kToolbarHeight = 405;

// Button 1 opens the listed record in a listing and saves the row in an
// editor.
QIcon ButtonPicture(QStyle* style, int index, ListToolbar::Use use)
{
    switch (index) {
    case 0: return style->standardIcon(QStyle::SP_FileIcon);
    case 1:
        return style->standardIcon(use == ListToolbar::Use::Editor ? QStyle::SP_DialogSaveButton
                                                                   : QStyle::SP_DialogOpenButton);
    case 2: return style->standardIcon(QStyle::SP_TrashIcon);
    case 3: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case 4: return style->standardIcon(QStyle::SP_FileDialogListView);
    case 5: return ui::PrintIcon();
    // Index 6, the refresh button, lands here.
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

ListToolbar::Tips ListToolbar::EditorTips()
{
    // Starts from the listing's tips, so a changed text or width there reaches the editors too,
    // except for button 1.
    Tips tips = ListingTips();
    tips[1] = {QStringLiteral(" Save current record"), 1800};
    return tips;
}

ListToolbar::ListToolbar(Use use, QWidget* parent)
    : QFrame(parent)
    , m_tips(use == Use::Editor ? EditorTips() : ListingTips())
{
    setObjectName(QStringLiteral("Toolbar"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setFixedHeight(ui::Twips::ToPixelsY(kToolbarHeight));
    m_tipRules = new RecordToolTip(this);
    // The widths were made for another font: never cut the text short.
    m_tipRules->SetWidenToText(true);
    // A move over the bar's bare surface hides the tip.
    m_tipRules->AddHider(this);

    for (int i = 0; i < 7; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("toolbutton(%1)").arg(i));
        button->setProperty("index", i);
        // Checkable so that the button can stay down while its action runs; PressButton sets and
        // clears that state.
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setGeometry(ui::Twips::ToPixelsRect(kLeft[size_t(i)], kButtonTop, kButtonWidth, kButtonHeight));
        button->setIcon(ButtonPicture(style(), i, use));
        button->setIconSize(button->size() * 0.75);
        // Tip numbers start at 1: button 0 has tip 1 and button 6 has tip 7.
        m_tipRules->AddTip(button, i + 1, m_tips.at(size_t(i)).text, m_tips.at(size_t(i)).width, TipPlace::RightOfPointer);
        // Qt has already toggled the button when this runs. Only the change to down starts the
        // action; a click on a button still held down by its running action merely lifts it.
        connect(button, &QToolButton::clicked, this, [this, i](bool checked) {
            if (checked)
                PressButton(i);
        });
        m_buttons[size_t(i)] = button;
    }
    // Search has the key every desktop program gives it.
    connect(new QShortcut(QKeySequence(QKeySequence::Find), this), &QShortcut::activated, this, [this] {
        // PressButton itself presses hidden and disabled buttons too, so the key has to check
        // here. A window that hides or disables Search thereby switches off the key as well.
        if (!m_buttons[3]->isHidden() && m_buttons[3]->isEnabled())
            PressButton(3);
    });

    m_recordCount = new QLabel(QStringLiteral("0"), this);
    m_recordCount->setObjectName(QStringLiteral("RecordCnt"));
    m_recordCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_recordCount->setAttribute(Qt::WA_TranslucentBackground);
    m_recordCount->setGeometry(ui::Twips::ToPixelsRect(3510, 90, 735, 240));

    m_label = new QLabel(QStringLiteral("records found"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setGeometry(ui::Twips::ToPixelsRect(4290, 90, 1800, 240));

    // Later siblings are stacked above earlier ones, so the panel is raised once the buttons and
    // labels exist.
    m_tipRules->Panel()->raise();
    m_tipRules->Timer()->start();
}

void ListToolbar::PressButton(int index)
{
    QToolButton* button = m_buttons.at(size_t(index));
    // setChecked does not emit clicked, so this call cannot come back here through the
    // constructor's connection.
    button->setChecked(true);
    // With a direct connection the window's handler runs to its end inside this emit, and the
    // button stays down for as long as that takes.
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
    // Two pixels right of the refresh button. At 15 twips a pixel that is 3240 / 15 + 2 = 218; the
    // room's right edge is pixel 282, so the count may grow from 49 to at most 64 pixels.
    const int left = ui::Twips::ToPixelsX(kLeft[6] + kButtonWidth) + 2;
    // The room's own width is the lower bound, so a short count keeps the normal place, and the
    // limit at the refresh button wins over the text's wish.
    const int width = std::min(std::max(room.width(), m_recordCount->sizeHint().width()), room.right() - left);
    m_recordCount->setGeometry(room.right() - width + 1, room.top(), width, room.height());
}

QLabel* ListToolbar::mytooltip() const
{
    return m_tipRules->Panel();
}

QTimer* ListToolbar::Timer1() const
{
    return m_tipRules->Timer();
}

int ListToolbar::TipKind() const
{
    return m_tipRules->Kind();
}

void ListToolbar::MouseOverButton(int index, const QPoint& twips)
{
    // The position is passed on in twips, unconverted. An index outside 0 to 6 makes at() throw.
    m_tipRules->Arm(m_buttons.at(size_t(index)), twips.x(), twips.y());
}

void ListToolbar::MouseLeftButtons()
{
    m_tipRules->HideTip();
}

void ListToolbar::TimerTick()
{
    m_tipRules->Tick();
}

void ListToolbar::ShowToolTip()
{
    m_tipRules->ShowToolTip();
}

void ListToolbar::HideTipOver(QWidget* widget)
{
    m_tipRules->AddHider(widget);
}

} // namespace orvane
