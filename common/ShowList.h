#pragma once

#include "ui/Form.h"

namespace ui {
class DataControl;
class Grid;
}

namespace orvane {

// "Display Table List": a modal, read-only view of a record source (a
// request's audit trail). The caller loads it, sets the caption and
// Data1's database and record source, refreshes Data1 and shows it
// modally; nothing comes back. Escape unloads it. GUI thread only.
class ShowList : public ui::Form {
    Q_OBJECT
public:
    explicit ShowList(QWidget* parent = nullptr);

    ui::DataControl* Data1() const { return m_data; }
    ui::Grid* TDBGrid1() const { return m_grid; }

    // The grid fills the window above the data control.
    void FitGrid();

protected:
    void Load() override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::DataControl* m_data = nullptr;
    ui::Grid* m_grid = nullptr;
};

} // namespace orvane
