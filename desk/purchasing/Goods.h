#pragma once

#include "desk/purchasing/GoodsBooking.h"
#include "ui/Form.h"

#include <QStringList>
#include <cstdint>

class QPushButton;

namespace ui {
class DataControl;
class Grid;
}

namespace orvane::purchasing {

// "Delivered Goods Listing": the units of every booking of one order in a
// grid over Items, for the user to complete (serial and asset numbers,
// users, locations...). Its columns are laid out from Table_Columns rows of
// "Items" (widths, yes/no cells, drop-down lists, value finders). Accept
// stores a pending grid edit, sets the tag to "Selected" and hides it;
// Cancel drops a pending grid edit, empties the tag and hides it. Edits
// the grid has already stored (by moving to another row) stay. GUI thread.
class Goods : public ui::Form {
    Q_OBJECT
public:
    explicit Goods(QWidget* parent = nullptr);
    ~Goods() override;

    // Data1 on the order's units, refreshed.
    void ShowUnitsOf(std::int32_t order);
    // Lays the grid out from Table_Columns (run at the first activation).
    void SetTableFormat();

    ui::DataControl* Data1() const { return m_data; }
    ui::Grid* TDBGrid1() const { return m_grid; }
    QPushButton* Acceptf() const { return m_accept; }
    QPushButton* Cancelf() const { return m_cancel; }

    void AcceptClicked();
    void CancelClicked();
    void CellButtonClicked(int column);

protected:
    void Load() override;
    void FirstActivate() override;

private:
    ui::DataControl* m_data = nullptr;
    ui::Grid* m_grid = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
    QStringList m_findTables;
};

// What became of a click of "&Book Items into Inventory".
enum class BookingOutcome { NotRun, Accepted, Cancelled, Failed };

// The whole booking run from the order window: the question when the order
// is booked already, the run, the goods dialog, then Accept (the units stay;
// what could not be booked is named in one message) or Cancel (the run's
// units go and the order is as it was). parent owns the messages.
BookingOutcome RunGoodsBooking(QWidget* parent, db::Database& database, std::int32_t order);

} // namespace orvane::purchasing
