#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPrinter;
class QWidget;

namespace ui {

// Printer set-up, colour and font choice, as the common dialog control
// offered them; every dialog runs through the Modal seam. File names:
// FileDialog; help: Help. GUI thread only.
class CommonDialog {
public:
    // The program's default printer, which the set-up changes and printing
    // uses. Created on first use: the system's default printer, or the PDF
    // printer when the system has none.
    static QPrinter& DefaultPrinter();
    // Back to the printer of the program's start (the set-up forgotten).
    static void ResetDefaultPrinter();

    // The name a printer is shown by: its device name, or the PDF printer's.
    static QString PrinterName(const QPrinter& printer);
    static bool PrintsToPdf(const QPrinter& printer);

    // Before a print on the default printer: the PDF printer asks for the
    // file to write (named after the title) and keeps it as its output.
    // False when the user cancelled; a real printer asks nothing.
    static bool ChoosePrintFile(QWidget* parent, const QString& title);

    // The printer set-up dialog ("Print Setup": printer, paper and
    // orientation) on the default printer; true when the user chose OK
    // (cancel is not an error and changes nothing).
    static bool PrinterSetup(QWidget* parent);
    // Colour and font: true and the choice in the argument when chosen.
    static bool ChooseColour(QWidget* parent, QColor& colour);
    static bool ChooseFont(QWidget* parent, QFont& font);
};

} // namespace ui
