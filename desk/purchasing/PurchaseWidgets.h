#pragma once

class QLineEdit;
class QWidget;

// The small controls the purchasing windows and dialogs share.
namespace orvane::purchasing {

// A text box with its object name; length 0 leaves it unlimited.
QLineEdit* TextBox(QWidget* parent, const char* name, int length);

} // namespace orvane::purchasing
