#pragma once

#include <QPageSize>
#include <QString>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace print {

class Document;
class PageSource;

// The printer that documents go to: the system's default printer until the
// printer set-up dialog chooses another one for the rest of the run.
// GUI thread only.
struct PrinterDetails {
    QString deviceName;
    int paperCode = 0;  // the Windows paper-size code of its paper
    QPageSize paper;
};

// The chosen or default printer; nothing when the system has none.
std::optional<PrinterDetails> currentPrinter();
// Makes a printer (and its paper) the one documents go to.
void choosePrinter(const QString& deviceName, const QPageSize& paper);
// Sets a printer object up for the current printer.
void setUpPrinter(QPrinter& printer);

// The text shown for a printer's paper-size code.
QString paperSizeText(int code);

// The name of the PDF printer: Qt's PDF output to a file the user names at
// each print. It is the default when the system has no printer.
QString pdfPrinterName();
// The papers offered for the PDF printer.
QList<QPageSize> pdfPaperSizes();
// Where a PDF print is offered to be saved: the folder of the last one, else
// the user's documents folder, else the home folder; the file is named after
// the title (characters a file name cannot hold become "_").
QString suggestedPdfFile(const QString& title);
void rememberPdfFile(const QString& file);

// Sends a finished document to the current printer. A test, or a program
// without a printer, puts a sink of its own in place of the printer.
using PrintSink = std::function<bool(const Document&, QString* error)>;
void setPrintSink(PrintSink sink); // an empty sink restores the printer
// A sink stands for the whole printer, the PDF printer's file name included.
bool printSinkInstalled();
bool sendToPrinter(const Document& document, QString* error = nullptr);
// The same on a printer object the program keeps (its chosen printer).
bool sendToPrinter(const Document& document, QPrinter& printer, QString* error = nullptr);

// The same for pages handed out one at a time; a sink receives them
// gathered into one document.
bool sendToPrinter(PageSource& pages, QPrinter& printer, QString* error = nullptr);

} // namespace print
