#pragma once

#include <QFrame>
#include <QPoint>
#include <QString>
#include <array>

class QLabel;
class QTimer;
class QToolButton;

namespace orvane {

// The toolbar of the list windows (the listing and the two lookup-table
// editors): seven two-state picture buttons, the record count with its
// label "records found", and the tip panel that the window's one-second
// timer shows at the first tick after the pointer rests on a button and
// hides at the third, or as soon as the pointer leaves the buttons.
//
// Pressing a button raises Pressed(index) and pops the button up again.
// Owned by its window; GUI thread only.
class ListToolbar : public QFrame {
    Q_OBJECT
public:
    struct Tip {
        QString text;    // begins with a blank
        double width;    // twips
    };
    using Tips = std::array<Tip, 7>;
    // The listing's tips; an editor replaces button 1's (" Save current record").
    static Tips ListingTips();

    explicit ListToolbar(const Tips& tips, QWidget* parent = nullptr);

    QToolButton* toolbutton(int index) const { return m_buttons.at(size_t(index)); }
    QLabel* RecordCnt() const { return m_recordCount; }
    QLabel* Label1() const { return m_label; }
    QLabel* mytooltip() const { return m_tip; }
    QTimer* Timer1() const { return m_timer; }

    // Presses a button as a click does, also a hidden one (the grid's
    // double click presses Open in every listing).
    void PressButton(int index);
    void SetRecordCount(int count);

    // The tip rules, as the mouse and the timer drive them.
    void MouseOverButton(int index, const QPoint& twips);
    void MouseLeftButtons();
    void TimerTick();
    void ShowToolTip();
    int TipKind() const { return m_tipKind; }
    // Moves of the mouse over these widgets hide the tip (the grid).
    void HideTipOver(QWidget* widget);

signals:
    void Pressed(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tips m_tips;
    std::array<QToolButton*, 7> m_buttons{};
    QLabel* m_recordCount = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_tip = nullptr;
    QTimer* m_timer = nullptr;
    int m_tipKind = 0;
    QPoint m_lastMouse;
    int m_ticks = 0;
};

} // namespace orvane
