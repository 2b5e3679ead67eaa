#pragma once

#include "ui/Form.h"

class QFrame;
class QPushButton;
class QTimer;

namespace ui {
class DataControl;
class Grid;
}

namespace orvane {

// "Select Record from List": a modal pick list over any record source. The
// caller loads it (Data1 binds to CurrentTableName), may give Data1 another
// record source and refresh it, sets the caption and puts the grid-layout
// section into the tag, shows it modally and reads the tag: the first
// column of the chosen row as text, "" after Cancel or when there was
// nothing to choose. The caller unloads it. GUI thread only.
class SelList : public ui::Form {
    Q_OBJECT
public:
    explicit SelList(QWidget* parent = nullptr);

    ui::DataControl* Data1() const { return m_data; }
    QFrame* SSPanel1() const { return m_panel; }
    ui::Grid* TDBGrid1() const { return m_grid; }
    QPushButton* Selectf() const { return m_select; }
    QPushButton* Cancelf() const { return m_cancel; }
    QTimer* Timer1() const { return m_timer; }

    void SelectRow();
    void CancelList();
    // The timer's work: buttons at a fixed distance from the right edge.
    void LayOut();

protected:
    void Load() override;
    void Activate() override;
    void QueryUnload(bool& cancel, ui::UnloadMode mode) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ui::DataControl* m_data = nullptr;
    QFrame* m_panel = nullptr;
    ui::Grid* m_grid = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_timer = nullptr;
    bool m_layoutNeeded = true;
};

} // namespace orvane
