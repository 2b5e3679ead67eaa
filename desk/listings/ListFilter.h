#pragma once

#include <QColor>
#include <QString>
#include <functional>

namespace ui {
class DataControl;
class Form;
class Grid;
}

namespace orvane {

// The Filter button of the list windows: the exchange with FilterForm.
// The window's last filter name is offered again and kept; with a grid,
// the fields left unselected hide their columns. The statement runs
// through SetCheckedRecordSource, so the user-support restriction holds
// through corrections. Without criteria the status line (Data1's caption)
// is emptied and takes noFilterColour, otherwise it shows the statement on
// yellow. beforeApply runs just before the statement is applied (the
// listing drops its login filter's bound values there). True when a
// statement was applied. GUI thread only.
struct ListFilterTarget {
    ui::Form* window = nullptr;
    ui::DataControl* data = nullptr;
    ui::Grid* grid = nullptr;   // nullptr in the form editor
    QString* lastFilterName = nullptr;
    QColor noFilterColour;
    std::function<void()> beforeApply;
};
bool FilterRecordList(const ListFilterTarget& target);

// The status line's colour while a user filter is in force.
QColor FilteredColour();

} // namespace orvane
