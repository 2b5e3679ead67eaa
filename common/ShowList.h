#pragma once

#include "ui/Form.h"

#include <functional>

namespace ui {
class DataControl;
class Grid;
}

namespace orvane {

// "Display Table List": a modal, read-only view of a record source (a
// request's audit trail). The caller loads it, sets the caption and
// Data1's database and record source, refreshes Data1 and shows it
// modally; nothing comes back. Escape unloads it. Its design record source
// is Completed_Requests. GUI thread only.
class ShowList : public ui::Form {
    Q_OBJECT
public:
    explicit ShowList(QWidget* parent = nullptr);

    // How Load binds Data1 (empty: BindFormToTable, to the current table);
    // set before the load.
    void SetBinder(std::function<void(ui::Form&)> binder) { m_binder = std::move(binder); }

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
    std::function<void(ui::Form&)> m_binder;
    ui::DataControl* m_data = nullptr;
    ui::Grid* m_grid = nullptr;
};

} // namespace orvane
