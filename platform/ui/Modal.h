#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace ui {

// The modal dialog seam. Every modal dialog and every Form shown modally
// runs through here: normally a blocking exec(); in tests the handler (a
// MessageScript's dialog script) acts on the shown dialog instead - it sets
// controls and clicks a button - and Exec returns once the handler is done.
// A dialog still open after the handler is closed (rejected).
class Modal {
public:
    // The handler is called with the dialog shown; it returns nothing, the
    // dialog's own state (result(), tag, controls) is what the caller reads.
    using Handler = std::function<void(QWidget* dialog)>;

    // Runs a QDialog modally; returns its result code (QDialog::Accepted...).
    static int Exec(QDialog* dialog);
    // Shows any top-level widget application-modal and waits until it is
    // hidden. Form::ShowModal uses this.
    static void Run(QWidget* window);

    static Handler SetHandler(Handler handler);
    static bool Scripted();   // a handler is installed
};

} // namespace ui
