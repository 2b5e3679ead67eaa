#pragma once

#include <vector>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// The small controls the purchasing windows and dialogs share.
namespace orvane::purchasing {

// A text box with its object name; length 0 leaves it unlimited.
QLineEdit* TextBox(QWidget* parent, const char* name, int length);

// An editable drop-down of codes with its object name; what is typed is not
// added to its list.
QComboBox* CodeBox(QWidget* parent, const char* name);

// The Save and Cancel buttons of a details dialog.
struct DetailButtons {
    QPushButton* save;
    QPushButton* cancel;
};
DetailButtons MakeDetailButtons(QWidget* parent);

// Lays a details dialog out: each label beside its control, one a row, and
// the buttons at the foot, to the right.
struct DetailRow {
    QWidget* label;
    QWidget* control;
};
void LayOutDetails(QGridLayout& grid, const std::vector<DetailRow>& rows, const DetailButtons& buttons);

} // namespace orvane::purchasing
