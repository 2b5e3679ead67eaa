#pragma once

#include <QString>
#include <functional>

namespace ui {
class DataControl;
class Form;
class Grid;
}

namespace orvane {

// The Search button of the list windows (the listing, the grid editor and
// the form editor). They differ only in where a one-field search takes its
// field and in what shows the field found, which the window hands over as
// a FindTarget. GUI thread only.
struct FindTarget {
    // The field of a one-field search; "" means the record set's first field.
    std::function<QString()> currentField;
    // Shows the matched field of the row found (the grid's current column,
    // or the focus on the field's control).
    std::function<void(const QString& field)> showField;
};

// A grid window's target: the grid's current column, and the current
// column moved to the field found.
FindTarget GridFindTarget(ui::Grid& grid);

// Asks with FindRecord and walks the window's rows with
// FindMatchingRecord; a search that is not run puts the window back on the
// row it was on.
void SearchRecords(ui::Form& window, ui::DataControl& data, const FindTarget& target);

// Walks a copy of the data control's rows from the first (the last when
// searching up), testing the field (oneField) or every field for the text:
// where 0 any part, 1 the whole field, 2 the start; upper case on both sides
// unless matchCase. At each hit the data control moves to the row, the
// target shows the field and FindRecord2 asks whether to go on. At the end
// it offers once to continue at the start; the second end closes with
// "Unable to locate records matching entered criteria.". Always false.
bool FindMatchingRecord(ui::Form& window, ui::DataControl& data, const QString& fieldName, const QString& text,
                        int where, bool oneField, bool matchCase, bool up, const FindTarget& target);

} // namespace orvane
