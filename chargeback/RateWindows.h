#pragma once

#include "ui/Form.h"

#include <array>

class QLabel;
class QToolButton;

namespace db {
class Database;
}
namespace ui {
class DataControl;
class Grid;
}

namespace chargeback {

// The toolbar of the grid windows: the five buttons of the rate windows
// (add, save, delete, print, refresh; none in the reviews) and the record
// count RecordCnt beside "records found".
class GridToolbar : public QWidget {
    Q_OBJECT
public:
    GridToolbar(int buttons, QWidget* parent);
    QToolButton* toolbutton(int index) const { return m_buttons.at(size_t(index)); }
    QLabel* RecordCnt() const { return m_count; }
    void SetRecordCount(int count);

signals:
    void Pressed(int index);

private:
    std::array<QToolButton*, 5> m_buttons{};
    QLabel* m_count = nullptr;
};

// What the two rate windows share: the toolbar, the grid TDBGrid1 bound to
// Data1 over one table of the charge-back database, and the toolbar's
// actions. Edits go straight to the table. GUI thread only.
class RateTableWindow : public ui::Form {
    Q_OBJECT
public:
    ui::DataControl* Data1() const { return m_data; }
    ui::Grid* TDBGrid1() const { return m_grid; }
    GridToolbar* Toolbar() const { return m_toolbar; }

    // The toolbar's actions, by button index 0 to 4; the record count is
    // shown again after each.
    void Press(int index);
    void AddRecord();
    void SaveRecord();
    void DeleteRecord();
    void PrintRecords();
    void RefreshRecords();
    int ShowRecordCount();

protected:
    RateTableWindow(const char* name, const char* caption, const char* table, QWidget* parent);
    ~RateTableWindow() override;
    void Load() override;

    QString m_table;
    GridToolbar* m_toolbar = nullptr;
    ui::Grid* m_grid = nullptr;
    ui::DataControl* m_data = nullptr;
    int m_count = 0;
};

// "Manage Charge Rates": the rules of Request Charge Rates, with drop-downs
// of the shared lookup codes and the weekend flag as Yes/No.
class ChargeRates : public RateTableWindow {
    Q_OBJECT
public:
    explicit ChargeRates(QWidget* parent = nullptr);
    void SetupChargeRateGrid();

protected:
    void FirstActivate() override;
};

// "Manage Personnel Charge Rates": the hourly rate of each support person;
// the first activation adds a 0.00 rate for every person who has none.
class PersonnelCharges : public RateTableWindow {
    Q_OBJECT
public:
    explicit PersonnelCharges(QWidget* parent = nullptr);

protected:
    void FirstActivate() override;
};

// Adds a row with the rate 0.00 to Personnel Charge Rates for every row of
// the shared Personnel table that has none; rows of people who have left
// stay. Returns the rows added. Throws db::Error.
int SyncPersonnelRates(db::Database& chargeDb, db::Database& sharedDb);

} // namespace chargeback
