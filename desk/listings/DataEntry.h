#pragma once

#include "ui/Form.h"

#include <QStringList>

namespace ui {
class DataControl;
class Grid;
}

namespace orvane {

class ListToolbar;

// The grid editor of one lookup or administration table: the rows edited in
// place in an editable grid, new rows typed on its new-record row, with the
// list windows' toolbar (add, save, delete, find, filter, print, refresh).
// Its load binds Data1 to CurrentTableName and takes the table as its tag;
// the opener sets caption and help context. The first activation sets up
// the per-table look-up columns; closing saves the grid layout and, for
// Escalation_List, rebuilds Escalation.
//
// System_Users, Logins and Counters are changed only with the
// administration right, checked when a row is stored or deleted; the
// password column of System_Users is never shown and a password typed
// into it is stored as a hash. GUI thread only.
class DataEntry : public ui::Form {
    Q_OBJECT
public:
    explicit DataEntry(QWidget* parent = nullptr);
    ~DataEntry() override;

    ui::DataControl* Data1() const { return m_data; }
    ui::Grid* TDBGrid1() const { return m_grid; }
    ListToolbar* Toolbar() const { return m_toolbar; }
    // Per grid column: the table its cell button searches ("" for none).
    const QStringList& FindValueTables() const { return m_findTables; }

    // The toolbar's actions, by button index 0 to 6.
    void MoveToNewRow();
    bool SaveCurrentRecord();
    bool DeleteCurrentRecord();
    void SearchRecords();
    bool FilterRecordList();
    bool PrintListing();
    void RefreshList();
    bool ShowRecordCount();
    // The cell button of a find column: the value finder at the cell.
    void CellButtonClicked(int column);

protected:
    void Load() override;
    void FirstActivate() override;
    void Unload(bool& cancel) override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;

private:
    void ButtonPressed(int index);
    void OnValidate(int& action, bool& save);
    void OnReposition();
    bool MayChange();
    void ShowSaveError(const QString& message);
    void ShowAddedRow();

    ListToolbar* m_toolbar = nullptr;
    ui::Grid* m_grid = nullptr;
    ui::DataControl* m_data = nullptr;
    QStringList m_findTables;
    QString m_lastFilter;
    int m_count = 0;
    bool m_saving = false;
};

} // namespace orvane
