#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace ui {
class Grid;
}

namespace orvane {

// Column set-up of the editable grids over lookup tables: the grid editor
// and the delivered-goods grid of purchasing share these. Columns are
// addressed by their data field. Messages go through the message seam.
// GUI thread only.

// Makes the column a drop-down list of column 0 of table, in key order,
// shown as stored. An empty table gives false silently and leaves the
// column plain; a table that cannot be read, or a column the grid lacks,
// gives false with the drop-down message (title "Function: LoadDropDown"
// unless the caller names its own).
bool LoadGridDropDown(ui::Grid& grid, const QString& table, const QString& column,
                      const QString& title = QString());

// Makes the column a drop-down of the colour names of Colours, storing
// the colour number. False as for LoadGridDropDown.
bool LoadColourDropDown(ui::Grid& grid, const QString& column);

// Shows the column as "No"/"Yes" (stored 0 and -1); a click on a cell
// switches it. A column the grid lacks is skipped silently.
void SetYesNoColumn(ui::Grid& grid, const QString& column);

// Gives the column a cell button that opens the find-value dialog on
// table: findTables[position] names the table (sized to the grid's columns
// when needed). A column the grid lacks is skipped silently.
void SetFindValueColumn(ui::Grid& grid, const QString& column, const QString& table,
                        QStringList& findTables);

// Limits the typed length of every text column to its field size.
void SetTextColumnWidths(ui::Grid& grid);

// The per-table set-up of the grid editor: drop-downs, colours, yes/no,
// find-value buttons and priority colours. Tables without an entry keep
// plain columns.
void SetLookupColumns(ui::Grid& grid, const QString& table, QStringList& findTables);

// Rebuilds Escalation with one row per distinct escalation id of
// Escalation_List, in one transaction, so no other user sees it empty.
// False (nothing changed) when the rebuild fails.
bool RebuildEscalation(db::Database& database);
// The editors' close: rebuilds Escalation on the application database when
// the editor's table is Escalation_List; nothing for any other table.
void RebuildEscalationAfter(const QString& table);

} // namespace orvane
