/*
 * Picks the printer that documents go to and sends them there. The chosen printer, the print sink
 * and the folder of the last PDF live in function statics for the rest of the run and are reached
 * without locks, so calls belong on one thread. The sendToPrinter overloads test the sink first;
 * with one installed, no printer is looked up or checked. Otherwise they report an error when
 * there is no printer, or pass the document or the pages on for printing.
 */
#include "Printer.h"

#include "Document.h"
#include "PageSource.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <map>

namespace print {

namespace {

struct Chosen {
    QString deviceName;
    QPageSize paper;
};

// Empty until choosePrinter is called; from then on the system default is no longer asked.
std::optional<Chosen>& chosen()
{
    static std::optional<Chosen> value;
    return value;
}

PrintSink& sink()
{
    static PrintSink value;
    return value;
}

QString& lastPdfFolder()
{
    static QString value;
    return value;
}

} // namespace

std::optional<PrinterDetails> currentPrinter()
{
    PrinterDetails details;
    // The default printer is looked up on each call, so a change in the system shows as long as
    // nothing is chosen. A chosen name is returned without a check that the printer still exists.
    if (chosen()) {
        details.deviceName = chosen()->deviceName;
        details.paper = chosen()->paper;
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return std::nullopt;
        details.deviceName = info.printerName();
        details.paper = info.defaultPageSize();
    }
    details.paperCode = details.paper.isValid() ? details.paper.windowsId() : 0;
    return details;
}

void choosePrinter(const QString& deviceName, const QPageSize& paper)
{
    chosen() = Chosen{deviceName, paper};
}

// Leaves the printer as it is when there is no current one. The name goes first so that the paper
// is applied to the printer just selected.
void setUpPrinter(QPrinter& printer)
{
    if (const auto details = currentPrinter()) {
        printer.setPrinterName(details->deviceName);
        if (details->paper.isValid())
            printer.setPageSize(details->paper);
    }
}

QString paperSizeText(int code)
{
    static const std::map<int, const char*> texts = {
        {1, "Letter, 8 1/2 x 11 in."},
        {2, "Letter Small, 8 1/2 x 11 in."},
        {3, "Tabloid, 11 x 17 in."},
        {4, "Ledger, 17 x 11 in."},
        {5, "Legal, 8 1/2 x 14 in."},
        {6, "Statement, 5 1/2 x 8 1/2 in."},
        {7, "Executive, 7 1/2 x 10 1/2 in."},
        {8, "A3, 297 x 420 mm."},
        {9, "A4, 210 x 297 mm."},
        {10, "A4 Small, 210 x 297 mm."},
        {11, "A5, 148 x 210 mm."},
        {12, "B4, 250 x 354 mm."},
        {13, "B5, 182 x 257 mm."},
        {14, "Folio, 8 1/2 x 13 in."},
        {15, "Quarto, 215 x 275 mm."},
        {16, "10 x 14 in."},
        {17, "11 x 17 in."},
        {18, "Note, 8 1/2 x 11 in."},
        {19, "Envelope #9, 3 7/8 x 8 7/8 in."},
        {20, "Envelope #10, 4 1/8 x 9 1/2 in."},
        {21, "Envelope #11, 4 1/2 x 10 3/8 in."},
        {22, "Envelope #12, 4 1/2 x 11 in."},
        {23, "Envelope #14, 5 x 11 1/2 in."},
        {24, "C size sheet."},
        {25, "D size sheet."},
        {26, "E size sheet."},
        {27, "Envelope DL, 110 x 220 mm."},
        {28, "Envelope C5, 162 x 229 mm."},
        {29, "Envelope C3, 324 x 458 mm."},
        {30, "Envelope C4, 229 x 324 mm."},
        {31, "Envelope C6, 114 x 162 mm."},
        {32, "Envelope C65, 114 x 229 mm."},
        {33, "Envelope B4, 250 x 353 mm."},
        {34, "Envelope B5, 176 x 250 mm."},
        {35, "Envelope B6, 176 x 125 mm."},
        {36, "Envelope, 110 x 230 mm."},
        {37, "Envelope Monarch, 3 7/8 x 7 1/2 in."},
        {38, "Envelope, 3 5/8 x 6 1/2 in."},
        {39, "U.S. Standard Fanfold, 14 7/8 x 11 in."},
        {40, "German Standard Fanfold, 8 1/2 x 12 in."},
        {41, "German Legal Fanfold, 8 1/2 x 13 in."},
        {256, "User-defined."},
    };
    const auto it = texts.find(code);
    // An unlisted code is shown as its number: 9 gives the A4 text, 42 gives "42".
    return it != texts.end() ? QString::fromLatin1(it->second) : QString::number(code);
}

void setPrintSink(PrintSink value)
{
    sink() = std::move(value);
}

bool printSinkInstalled()
{
    return static_cast<bool>(sink());
}

QString pdfPrinterName()
{
    return QStringLiteral("PDF File");
}

QList<QPageSize> pdfPaperSizes()
{
    const QPageSize::PageSizeId ids[] = {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::B5,
                                         QPageSize::Letter, QPageSize::Legal, QPageSize::Executive,
                                         QPageSize::Tabloid, QPageSize::Ledger};
    QList<QPageSize> sizes;
    for (const QPageSize::PageSizeId id : ids)
        sizes << QPageSize(id);
    return sizes;
}

QString suggestedPdfFile(const QString& title)
{
    QString folder = lastPdfFolder();
    // The remembered folder may have been removed since, so it is tested at each call.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    // Trimming comes before the replacement, so a tab at either end vanishes while one inside
    // becomes "_". The title "Sales 3/4" gives "Sales 3_4.pdf".
    QString name = title.trimmed();
    for (QChar& c : name)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    // A leading dot would hide the file on Unix systems: ".net" gives "Print.net.pdf", and an
    // empty title gives "Print.pdf".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("Print"));
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

void rememberPdfFile(const QString& file)
{
    // Keeps the folder only, made absolute so that a later change of the working directory does
    // not move it.
    lastPdfFolder() = QFileInfo(file).absolutePath();
}

bool sendToPrinter(const Document& document, QString* error)
{
    if (sink())
        return sink()(document, error);
    const auto details = currentPrinter();
    if (!details) {
        if (error)
            *error = QStringLiteral("No printer is installed.");
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(details->deviceName);
    return document.print(printer, error);
}

bool sendToPrinter(const Document& document, QPrinter& printer, QString* error)
{
    if (sink())
        return sink()(document, error);
    // Output to a PDF file has a file name but may have no printer name, so the job is refused
    // only when both are empty.
    if (printer.printerName().isEmpty() && printer.outputFileName().isEmpty()) {
        if (error)
            *error = QStringLiteral("No printer is installed.");
        return false;
    }
    return document.print(printer, error);
}

bool sendToPrinter(PageSource& pages, QPrinter& printer, QString* error)
{
    if (sink()) {
        // A sink takes a Document, so here the pages are held in memory together; the printer path
        // below takes them one at a time.
        Document gathered;
        const int count = pages.pageCount();
        for (int i = 0; i < count; ++i)
            gathered.appendPage(pages.page(i));
        return sink()(gathered, error);
    }
    if (printer.printerName().isEmpty() && printer.outputFileName().isEmpty()) {
        if (error)
            *error = QStringLiteral("No printer is installed.");
        return false;
    }
    const auto writer = printerPageWriter(printer);
    return writePages(pages, *writer, error);
}

} // namespace print
