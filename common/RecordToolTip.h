#pragma once

#include "common/RecordWindow.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <map>

class QLabel;
class QTimer;
class QWidget;

namespace orvane {

// The timed tip of a record window's picture buttons: resting the pointer
// on a button arms its tip kind, the next tick of Timer1 (1000 ms) shows
// the panel `mytooltip`, the third hides it again. Moving over the window's
// own surfaces hides it at once. Toolbar tips start right of the pointer;
// tips of buttons on a tab end left of it. A move that reaches a surface
// from a button on it (Qt passes a button's unused move on to its parent)
// is still a move over the button and does not hide the tip.
// The record windows and the list windows' toolbar share these rules.
// Owned by its window (a child object); GUI thread only.
class RecordToolTip : public QObject {
    Q_OBJECT
public:
    explicit RecordToolTip(QWidget* window);

    // endsLeft: the tip ends at the pointer (buttons on a tab control).
    void AddTip(QWidget* button, int kind, const QString& caption, double widthTwips, bool endsLeft);
    void AddTip(QWidget* button, int kind, const QString& caption, double widthTwips, TipPlace place);
    // A mouse move over this widget hides the tip.
    void AddHider(QWidget* widget);
    // A click on this widget hides the tip (a move over it does not).
    void AddClickHider(QWidget* widget);
    // The panel grows to its whole text when the tip's width is too narrow
    // for the font (the widths were made for another font); off, the width
    // is the tip's and a long text is cut.
    void SetWidenToText(bool widen) { m_widenToText = widen; }

    QLabel* Panel() const { return m_panel; }
    QTimer* Timer() const { return m_timer; }
    int Kind() const { return m_kind; }
    QString Caption(int kind) const;

    // The steps as the events run them; x and y in twips within the button.
    void Arm(QWidget* button, int x, int y);
    void HideTip();
    void Tick();
    void ShowToolTip();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tip {
        QWidget* button = nullptr;
        QString caption;
        double width = 0;
        TipPlace place = TipPlace::RightOfPointer;
    };
    // The tip button under a move that reached widget, nullptr when none.
    QWidget* TipButtonAt(QWidget* widget, const QPoint& pos) const;
    QWidget* m_window;
    QLabel* m_panel;
    QTimer* m_timer;
    std::map<int, Tip> m_tips;
    std::map<QWidget*, int> m_kindOf;
    std::map<QWidget*, bool> m_clickHiders;
    int m_kind = 0;
    QPoint m_stored;
    int m_ticks = 0;
    bool m_widenToText = true;
};

} // namespace orvane
