#pragma once

#include "ui/Form.h"

#include <functional>

class QAction;
class QMenuBar;

namespace ui {
class DataControl;
class Grid;
}

namespace orvane {

// "Proposed Solutions": the rows a solution search found, in a read-only
// grid, maximised. The caller (the search dialog) gives Data1 the search's
// record set, empties DialogValues slot 1 and shows it modally; afterwards
// slot 1 is empty when nothing was chosen, otherwise it holds the chosen
// row's first column and slots 2 and 3 its ResolutionCode and Resolution.
// GUI thread only.
class kb2 : public ui::Form {
    Q_OBJECT
public:
    explicit kb2(QWidget* parent = nullptr);
    ~kb2() override;

    // How Load binds Data1 (empty: to Completed_Requests as the current
    // table); set before the load.
    void SetBinder(std::function<void(ui::Form&)> binder) { m_binder = std::move(binder); }

    ui::DataControl* Data1() const { return m_data; }
    ui::Grid* TDBGrid1() const { return m_grid; }
    QAction* mnuSelect() const { return m_select; }
    QAction* selectprint() const { return m_print; }
    QAction* selectexit() const { return m_exit; }

    void SelectSolution();
    void ExitSearch();
    bool PrintListing();
    // Description in blue and Resolution in red, wrapped, next to the first column.
    void SetSolutionColumns();

protected:
    void Load() override;
    void FirstActivate() override;

private:
    std::function<void(ui::Form&)> m_binder;
    QMenuBar* m_menu = nullptr;
    QAction* m_select = nullptr;
    QAction* m_print = nullptr;
    QAction* m_exit = nullptr;
    ui::DataControl* m_data = nullptr;
    ui::Grid* m_grid = nullptr;
};

} // namespace orvane
