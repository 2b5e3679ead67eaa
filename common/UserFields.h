#pragma once

#include <QString>
#include <array>

class QGridLayout;
class QLabel;
class QWidget;

namespace db {
class Database;
}
namespace ui {
class BoundCheck;
class BoundText;
class DataControl;
}

namespace orvane {

// The custom columns that the administrator adds after a table's fixed
// columns (at most four), shown on a record window's notes tab: the boxes
// UserField(0..3) with their labels UserFieldLabel(0..3) and, in windows
// that have them, the check boxes UserCheckBox(0..3) for yes/no columns.
// Box i always stands for the column at first + i.

// The boxes of one window. The grid holds the notes box in its row 0 and
// the custom boxes in rows 1 and 2 (label in column 0 or 2, box in 1 or 3).
struct UserFieldBoxes {
    std::array<ui::BoundText*, 4> field{};
    std::array<QLabel*, 4> label{};
    // Null entries: yes/no columns are shown in the text box.
    std::array<ui::BoundCheck*, 4> check{};
    QWidget* notes = nullptr;
    QGridLayout* grid = nullptr;
    // The notes box's height in twips with no, one or two, three or four
    // custom columns.
    std::array<double, 3> notesHeights{2025, 1665, 1305};
};

// Labels, binds and shows the boxes of the custom columns of table from
// position first, sizes a text column's box, gives the notes box its height
// and places the boxes: one or two columns sit in the lower row under a
// taller notes box. Returns how many columns there are; a table that cannot
// be read counts as none. Shows the current record's values.
int SetUserFields(db::Database* database, const QString& table, int first, ui::DataControl& data,
                  const UserFieldBoxes& boxes);

// The text a custom box shows once it is left, by the column's type code:
// yes/no as Yes or No, numbers read from the start of the text in general
// form, currency in the workstation's currency format, a date in "General
// Date" (a text that is no date as typed), anything else as typed. An empty
// text stays empty.
QString UserFieldText(int typeCode, const QString& text);

// The type code of the column at position in table (0 when unreadable).
int ColumnTypeAt(db::Database* database, const QString& table, int position);

// Re-formats box i on leaving it (UserFieldText by the column's type).
void ReformatUserField(ui::BoundText& box, db::Database* database, const QString& table, int position);

// VB's Val: the number at the start of the text, blanks ignored; 0 when
// there is none.
double LeadingNumber(QString text);

} // namespace orvane
