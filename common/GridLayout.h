#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace ui {
class Grid;
}

namespace orvane {

// A grid's column widths, display positions and row height, kept per
// workstation in the settings section named after the grid's table, so
// that every grid over one table shares one layout.

// Writes Widths, Order and RowHeight of section from the grid.
void SaveGridLayout(ui::Grid& grid, const QString& section);

// Applies the section to the grid (and the row dividers of ShowDividers).
// False when the lists hold more values than the grid has columns; what
// was applied before that stays.
bool LoadGridLayout(ui::Grid& grid, const QString& section);

// Widths (twips) for the named columns of a grid whose section holds no
// widths yet, so that a grid first shown puts its wide texts in sight; a
// layout the user saved is left as it is. Unknown names are passed over.
void SetDefaultColumnWidths(ui::Grid& grid, const QString& section,
                            const std::vector<std::pair<QString, double>>& widths);

// Keeps the grid's column widths, order and visibility over every new
// record set with the same fields (refresh, filter, delete), as the grid's
// HoldFields did. Call once, after the grid is bound.
void HoldColumnLayout(ui::Grid& grid);

// Keeps the bound grid's columns themselves as well (captions, formats,
// colours, wrapping) over every new record set of the same statement: the
// first record set's fields give the columns, later ones fill them by name.
// Call once, after the grid is bound.
void HoldGridColumns(ui::Grid& grid);

// The values of a layout list: each value is ended by a comma; characters
// after the last comma are ignored; a value that is not a number reads 0.
std::vector<int> ParseLayoutList(const QString& text);

} // namespace orvane
