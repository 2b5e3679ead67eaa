/*
 * Runs the printer, colour and font dialogs and holds the one QPrinter that the set-up edits and
 * printing uses. DefaultPrinter creates it on first use in a function-local slot;
 * PrinterSetupDialog works on it by reference and writes to it only when OK is clicked.
 * ChoosePrintFile then gives the PDF printer its output file, which has to happen before painting
 * starts. The colour and font choices touch no shared state: they write the caller's argument only
 * on acceptance.
 */
#include "CommonDialog.h"

#include "FileDialog.h"
#include "Modal.h"
#include "print/Printer.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

namespace ui {

namespace {

// The slot starts empty and may be emptied again, so callers go through DefaultPrinter unless they
// mean to reset it.
std::unique_ptr<QPrinter>& printerSlot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

QString paperText(const QPageSize& paper)
{
    const int code = paper.windowsId();
    const QString text = print::paperSizeText(code);
    // When the text is nothing but the code's own digits, the page size's name is shown instead:
    // for code 300, a text of "300" gives way to paper.name().
    return text == QString::number(code) ? paper.name() : text;
}

// The printer set-up: which printer, its paper and the orientation. OK
// makes the choice the program's default printer for the rest of the run.
class PrinterSetupDialog : public QDialog {
public:
    PrinterSetupDialog(QPrinter& printer, QWidget* parent)
        : QDialog(parent), m_printer(printer)
    {
        setObjectName(QStringLiteral("PrinterSetup"));
        setWindowTitle(QStringLiteral("Print Setup"));

        m_name = new QComboBox(this);
        m_name->setObjectName(QStringLiteral("PrinterName"));
        m_name->addItems(QPrinterInfo::availablePrinterNames());
        m_name->addItem(print::pdfPrinterName());
        // findText gives -1 for a name not in the list; the first entry is then chosen. The PDF
        // entry was added above, so a printer set to PDF is found by its pdfPrinterName.
        m_name->setCurrentIndex(std::max(0, m_name->findText(CommonDialog::PrinterName(printer))));
        m_where = new QLabel(this);
        m_where->setObjectName(QStringLiteral("PrinterWhere"));
        m_paper = new QComboBox(this);
        m_paper->setObjectName(QStringLiteral("PaperSize"));
        m_portrait = new QRadioButton(QStringLiteral("P&ortrait"), this);
        m_portrait->setObjectName(QStringLiteral("Portrait"));
        m_landscape = new QRadioButton(QStringLiteral("L&andscape"), this);
        m_landscape->setObjectName(QStringLiteral("Landscape"));
        (printer.pageLayout().orientation() == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("okf"));
        ok->setDefault(true);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("cancelf"));

        auto* printerBox = new QGroupBox(QStringLiteral("Printer"), this);
        auto* printerGrid = new QGridLayout(printerBox);
        auto* nameLabel = new QLabel(QStringLiteral("&Name:"), printerBox);
        nameLabel->setBuddy(m_name);
        printerGrid->addWidget(nameLabel, 0, 0);
        printerGrid->addWidget(m_name, 0, 1);
        printerGrid->addWidget(new QLabel(QStringLiteral("Where:"), printerBox), 1, 0);
        printerGrid->addWidget(m_where, 1, 1);
        printerGrid->setColumnStretch(1, 1);
        m_name->setMinimumWidth(260);

        auto* paperBox = new QGroupBox(QStringLiteral("Paper"), this);
        auto* paperGrid = new QGridLayout(paperBox);
        auto* sizeLabel = new QLabel(QStringLiteral("Si&ze:"), paperBox);
        sizeLabel->setBuddy(m_paper);
        paperGrid->addWidget(sizeLabel, 0, 0);
        paperGrid->addWidget(m_paper, 0, 1);
        paperGrid->setColumnStretch(1, 1);
        paperGrid->setRowStretch(1, 1);

        auto* orientationBox = new QGroupBox(QStringLiteral("Orientation"), this);
        auto* orientation = new QVBoxLayout(orientationBox);
        orientation->addWidget(m_portrait);
        orientation->addWidget(m_landscape);

        auto* lower = new QHBoxLayout;
        lower->addWidget(paperBox, 1);
        lower->addWidget(orientationBox);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* outer = new QVBoxLayout(this);
        outer->addWidget(printerBox);
        outer->addLayout(lower);
        outer->addLayout(buttons);
        outer->setSizeConstraint(QLayout::SetFixedSize);

        // The printer is written before the dialog closes with Accepted, so PrinterSetup's caller
        // can use it at once. Cancel goes straight to reject and leaves it untouched.
        connect(ok, &QPushButton::clicked, this, [this] {
            Apply();
            accept();
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Connected only after the starting printer is chosen, so that choice does not fill the
        // papers; the call below does it once.
        connect(m_name, &QComboBox::currentIndexChanged, this, [this] { ShowPrinter(m_printer.pageLayout().pageSize()); });
        ShowPrinter(printer.pageLayout().pageSize());
    }

private:
    bool PdfChosen() const { return m_name->currentText() == print::pdfPrinterName(); }

    // The chosen printer's location and papers; the paper in use stays
    // chosen when the printer has it.
    void ShowPrinter(const QPageSize& current)
    {
        // On the first call the paper box is empty, its index is -1 and value() returns the
        // printer's current paper. Later the index points into the list of the printer just left,
        // so this must be read before m_papers is replaced: with A5 chosen, a new printer that has
        // A5 keeps it.
        QPageSize keep = m_papers.value(m_paper->currentIndex(), current);
        if (PdfChosen()) {
            m_where->setText(QStringLiteral("A PDF file, named when printing"));
            m_papers = print::pdfPaperSizes();
        } else {
            const QPrinterInfo info = QPrinterInfo::printerInfo(m_name->currentText());
            m_where->setText(info.location());
            m_papers = info.supportedPageSizes();
            // A printer that reports no sizes is offered the PDF list.
            if (m_papers.isEmpty())
                m_papers = print::pdfPaperSizes();
        }
        m_paper->clear();
        // Falls back to the first paper when none is equivalent.
        int chosen = 0;
        for (int i = 0; i < m_papers.size(); ++i) {
            m_paper->addItem(paperText(m_papers[i]));
            if (m_papers[i].isEquivalentTo(keep))
                chosen = i;
        }
        m_paper->setCurrentIndex(chosen);
    }

    void Apply()
    {
        // The device is set before paper and orientation, so these are applied to the printer
        // chosen and not to the one before.
        if (PdfChosen()) {
            m_printer.setOutputFormat(QPrinter::PdfFormat);
        } else {
            m_printer.setOutputFormat(QPrinter::NativeFormat);
            m_printer.setPrinterName(m_name->currentText());
        }
        // The index is -1 when the paper list is empty; the printer's page size is then left
        // alone.
        if (m_paper->currentIndex() >= 0)
            m_printer.setPageSize(m_papers.at(m_paper->currentIndex()));
        m_printer.setPageOrientation(m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    }

    QPrinter& m_printer;
    QComboBox* m_name;
    QLabel* m_where;
    QComboBox* m_paper;
    QRadioButton* m_portrait;
    QRadioButton* m_landscape;
    QList<QPageSize> m_papers;
};

} // namespace

QPrinter& CommonDialog::DefaultPrinter()
{
    // Taken by reference, so the new printer is stored in the slot itself.
    std::unique_ptr<QPrinter>& printer = printerSlot();
    if (!printer) {
        printer = std::make_unique<QPrinter>();
        // No system printer: the PDF printer stands in.
        if (printer->printerName().isEmpty())
            printer->setOutputFormat(QPrinter::PdfFormat);
    }
    return *printer;
}

void CommonDialog::ResetDefaultPrinter()
{
    // Destroys the printer, so a reference got earlier from DefaultPrinter must not be used after
    // this; the next call makes a new one.
    printerSlot().reset();
}

bool CommonDialog::PrintsToPdf(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat;
}

QString CommonDialog::PrinterName(const QPrinter& printer)
{
    return PrintsToPdf(printer) ? print::pdfPrinterName() : printer.printerName();
}

bool CommonDialog::ChoosePrintFile(QWidget* parent, const QString& title)
{
    QPrinter& printer = DefaultPrinter();
    // With a print sink installed nothing is asked either, and the output file name stays as it
    // is.
    if (!PrintsToPdf(printer) || print::printSinkInstalled())
        return true;
    QString file = FileDialog::GetSaveFileName(parent, QStringLiteral("Print to PDF File"),
                                               print::suggestedPdfFile(title),
                                               QStringLiteral("PDF files (*.pdf)"));
    if (file.isEmpty())
        return false;
    // Only a name without any suffix is extended: "report" becomes "report.pdf", "report.txt"
    // stays as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    printer.setOutputFileName(file);
    print::rememberPdfFile(file);
    return true;
}

bool CommonDialog::PrinterSetup(QWidget* parent)
{
    PrinterSetupDialog dialog(DefaultPrinter(), parent);
    return Modal::Exec(&dialog) == QDialog::Accepted;
}

bool CommonDialog::ChooseColour(QWidget* parent, QColor& colour)
{
    QColorDialog dialog(colour, parent);
    dialog.setObjectName(QStringLiteral("ColourDialog"));
    if (Modal::Exec(&dialog) != QDialog::Accepted)
        return false;
    colour = dialog.currentColor();
    return true;
}

bool CommonDialog::ChooseFont(QWidget* parent, QFont& font)
{
    QFontDialog dialog(font, parent);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    if (Modal::Exec(&dialog) != QDialog::Accepted)
        return false;
    font = dialog.currentFont();
    return true;
}

} // namespace ui
