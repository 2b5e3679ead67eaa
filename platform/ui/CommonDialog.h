#pragma once

#include <QColor>
#include <QFont>

class QPrinter;
class QWidget;

namespace ui {

// Printer set-up, colour and font choice, as the common dialog control
// offered them; every dialog runs through the Modal seam. File names:
// FileDialog; help: Help. GUI thread only.
class CommonDialog {
public:
    // The program's default printer, which the set-up changes and printing
    // uses. Created on first use.
    static QPrinter& DefaultPrinter();

    // Shows the printer dialog on the default printer; true when the user
    // chose (cancel is not an error).
    static bool PrinterSetup(QWidget* parent);
    // Colour and font: true and the choice in the argument when chosen.
    static bool ChooseColour(QWidget* parent, QColor& colour);
    static bool ChooseFont(QWidget* parent, QFont& font);
};

} // namespace ui
