#pragma once

#include <QFrame>
#include <QPoint>
#include <QString>
#include <array>

class QLabel;
class QTimer;
class QToolButton;

namespace orvane {

class RecordToolTip;

// The toolbar of the list windows (the listing and the two lookup-table
// editors): seven two-state picture buttons, the record count with its
// label "records found", and the tip panel that the window's one-second
// timer shows at the first tick after the pointer rests on a button and
// hides at the third, or as soon as the pointer leaves the buttons (the
// record windows' tip rules, RecordToolTip, over this toolbar's table).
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
    // A listing's button 1 opens the listed record; an editor's saves the
    // current row (its tip and picture).
    enum class Use { Listing, Editor };
    static Tips ListingTips();
    static Tips EditorTips();

    explicit ListToolbar(Use use, QWidget* parent = nullptr);

    QToolButton* toolbutton(int index) const { return m_buttons.at(size_t(index)); }
    QLabel* RecordCnt() const { return m_recordCount; }
    QLabel* Label1() const { return m_label; }
    QLabel* mytooltip() const;
    QTimer* Timer1() const;

    // Presses a button as a click does, also a hidden one (the grid's
    // double click presses Open in every listing).
    void PressButton(int index);
    void SetRecordCount(int count);

    // The tip rules, as the mouse and the timer drive them.
    void MouseOverButton(int index, const QPoint& twips);
    void MouseLeftButtons();
    void TimerTick();
    void ShowToolTip();
    int TipKind() const;
    // Moves of the mouse over these widgets hide the tip (the grid).
    void HideTipOver(QWidget* widget);

signals:
    void Pressed(int index);

private:
    Tips m_tips;
    std::array<QToolButton*, 7> m_buttons{};
    QLabel* m_recordCount = nullptr;
    QLabel* m_label = nullptr;
    RecordToolTip* m_tipRules = nullptr;
};

} // namespace orvane
