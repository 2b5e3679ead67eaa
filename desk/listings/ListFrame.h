#pragma once

#include <QColor>
#include <QString>

namespace ui {
class DataControl;
class Form;
class Grid;
}

namespace orvane {

// The members the three list windows (the listing and the two lookup-table
// editors) share, as plain functions over the window's controls.
// GUI thread only.

// The status line's colours: the listing's teal and the editors' light
// yellow without a filter, yellow while one is in force.
QColor ListingNoFilterColour();
QColor EditorNoFilterColour();
QColor FilteredColour();

// The filter dialog's exchange: the dialog is given the window's table (its
// tag) and the last filter name, and on Run the statement goes through the
// checked record source; the fields to show set the grid's columns
// (grid nullptr: a window without a grid). The status line shows the
// statement on yellow, or goes back to noFilterColour after a run without
// criteria. Closing the dialog changes nothing. Always false.
bool FilterRecordList(ui::Form& window, ui::DataControl& data, ui::Grid* grid, QString& lastFilterName,
                      const QColor& noFilterColour);

// The print dialog with the window's caption, the row count and the heading
// caption + " Listing": PrintGrid over the grid, or PrintTable over the
// window's bound controls when grid is nullptr. Always false.
bool PrintListing(ui::Form& window, ui::DataControl& data, ui::Grid* grid, int rowCount);

// The rows of the data control's record source, counted by the database
// (the record set's own count after a walk when the source cannot be
// counted so).
int CountRecords(ui::DataControl& data);

// F1 in a list window: the topic of the window's help context in the desk's
// help file. True (the key is used up) for F1, false for any other key.
bool ShowListHelp(ui::Form& window, int key);


} // namespace orvane
