/*
 * Prints the records behind a grid as a table listing. The caller passes the grid and its data
 * control to SetControls, FirstActivate fills the choices, and PrintListing builds a document and
 * sends it to the default printer. BuildDocument settles the page first, because ChooseColumns
 * needs the width of its body; RowCells then reads each record by the field positions
 * ChooseColumns kept. The labels and the print run both take the printer from ui::CommonDialog, so
 * a printer set there applies to both.
 */
#include "common/PrintGrid.h"

#include "common/CentreForm.h"
#include "common/Session.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "print/Document.h"
#include "print/Printer.h"
#include "ui/CommonDialog.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>

namespace orvane {

namespace {

// BuildDocument casts the list positions straight to print::Orientation and print::TableBorder.
// The entries must therefore stay in the order of those enums, and a new style needs the same
// place in both.
const char* const kOrientations[] = {"Portrait", "Landscape"};
const char* const kBorders[] = {"None", "Bottom", "Top", "Top & Bottom", "Box", "Columns",
                                "Columns, Top & Bottom", "All", "Box Rows", "Box Columns"};

QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

PrintGrid::PrintGrid(QWidget* parent)
    : ui::Form(parent)
{
    setObjectName(QStringLiteral("PrintGrid"));
    SetCaption(QStringLiteral("Print Table Listing"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    m_tableName = new QLabel(QStringLiteral("Table Name"), this);
    m_tableName->setObjectName(QStringLiteral("TableName"));
    QFont strong = m_tableName->font();
    strong.setBold(true);
    m_tableName->setFont(strong);

    m_numRecords = new QLabel(QStringLiteral("0"), this);
    m_numRecords->setObjectName(QStringLiteral("NumRecords"));
    m_numRecords->setAlignment(Qt::AlignCenter);
    m_numRecords->setFrameShape(QFrame::Panel);
    m_numRecords->setFrameShadow(QFrame::Sunken);

    m_pageOrientation = new QComboBox(this);
    m_pageOrientation->setObjectName(QStringLiteral("PageOrientation"));
    m_tableBorders = new QComboBox(this);
    m_tableBorders->setObjectName(QStringLiteral("TableBorders"));

    m_reportHeading = new QLineEdit(this);
    m_reportHeading->setObjectName(QStringLiteral("ReportHeading"));
    m_reportHeading->setMaxLength(100);

    m_defaultPrinter = new QLabel(this);
    m_defaultPrinter->setObjectName(QStringLiteral("lblDefaultPrinter"));
    m_pageSize = new QLabel(this);
    m_pageSize->setObjectName(QStringLiteral("lblPageSize"));

    m_setPrinter = new QPushButton(QStringLiteral("&Set Printer..."), this);
    m_setPrinter->setObjectName(QStringLiteral("setprinter"));
    m_print = new QPushButton(QStringLiteral("&Print"), this);
    m_print->setObjectName(QStringLiteral("Printf"));
    m_print->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancelf"));

    auto* grid = new QGridLayout;
    grid->addWidget(m_tableName, 0, 0, 1, 2);
    grid->addWidget(captionLabel(QStringLiteral("No Records Listed:"), this), 1, 0);
    grid->addWidget(m_numRecords, 1, 1);
    grid->addWidget(captionLabel(QStringLiteral("Page Orientation:"), this), 2, 0);
    grid->addWidget(m_pageOrientation, 2, 1);
    grid->addWidget(captionLabel(QStringLiteral("Table Borders:"), this), 3, 0);
    grid->addWidget(m_tableBorders, 3, 1);
    grid->addWidget(captionLabel(QStringLiteral("Report Heading:"), this), 4, 0);
    grid->addWidget(m_reportHeading, 4, 1);
    grid->addWidget(captionLabel(QStringLiteral("Printer Name:"), this), 5, 0);
    grid->addWidget(m_defaultPrinter, 5, 1);
    grid->addWidget(captionLabel(QStringLiteral("Page Size:"), this), 6, 0);
    grid->addWidget(m_pageSize, 6, 1);
    grid->setColumnMinimumWidth(1, 260);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_setPrinter);
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(m_cancel);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    // The window follows the layout's size hint, so a longer printer name widens the dialog
    // instead of being cut off.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    SetDefaultButton(m_print);
    SetCancelButton(m_cancel);

    connect(m_print, &QPushButton::clicked, this, &PrintGrid::PrintListing);
    connect(m_cancel, &QPushButton::clicked, this, [this] { UnloadForm(); });
    connect(m_setPrinter, &QPushButton::clicked, this, &PrintGrid::SetPrinter);
}

PrintGrid::~PrintGrid() = default;

// Both pointers are borrowed and must stay valid until printing is done. Without a grid no columns
// are chosen and the document has no table; without data only the captions are printed.
void PrintGrid::SetControls(ui::Grid* thisGrid, ui::DataControl* thisData)
{
    m_grid = thisGrid;
    m_data = thisData;
}

ui::DataControl* PrintGrid::Data() const
{
    return m_data;
}

void PrintGrid::Load()
{
    CentreForm(*this);
    // Makes the next first activation build the lists anew.
    m_listsFilled = false;
}

void PrintGrid::FirstActivate()
{
    if (!m_listsFilled) {
        // Emptied first, so that a form loaded again does not list each entry twice.
        m_pageOrientation->clear();
        for (const char* text : kOrientations)
            m_pageOrientation->addItem(QString::fromLatin1(text));
        m_tableBorders->clear();
        for (const char* text : kBorders)
            m_tableBorders->addItem(QString::fromLatin1(text));
    }
    // Done whether or not the lists were refilled, so the choices start at "Portrait" and "None".
    m_pageOrientation->setCurrentIndex(0);
    m_tableBorders->setCurrentIndex(0);
    ShowPrinterDetails();
    m_listsFilled = true;
}

void PrintGrid::ShowPrinterDetails()
{
    const QPrinter& printer = ui::CommonDialog::DefaultPrinter();
    const QString name = ui::CommonDialog::PrinterName(printer);
    // An empty name, like an invalid page size below, leaves the label's earlier text standing.
    if (!name.isEmpty())
        m_defaultPrinter->setText(name);
    const QPageSize paper = printer.pageLayout().pageSize();
    if (paper.isValid())
        m_pageSize->setText(print::paperSizeText(paper.windowsId()));
}

void PrintGrid::SetPrinter()
{
    // Cancelling the set-up is no error; the labels show whatever is chosen.
    ui::CommonDialog::PrinterSetup(this);
    ShowPrinterDetails();
}

void PrintGrid::SetBodyFont(print::Document& document)
{
    document.setFontName(QStringLiteral("Arial"));
}

PrintGrid::Layout PrintGrid::ChooseColumns(int widthAvailable)
{
    Layout layout;
    if (!m_grid)
        return layout;
    const int count = m_grid->ColumnCount();
    int total = 0;
    // Walks the places on screen from left to right. ColumnOrder gives the place of a column, so
    // the inner loop searches for the column at a given place: with orders 2, 0, 1 the columns are
    // taken as 1, 2, 0.
    for (int position = 0; position < count; ++position) {
        int index = -1;
        for (int i = 0; i < count; ++i)
            if (m_grid->ColumnOrder(i) == position) {
                index = i;
                break;
            }
        // A place that no column claims is passed over.
        if (index < 0)
            continue;
        // Columns of width 100 or less are left out along with hidden ones. This is decided before
        // the width is added, so they use up no room on the page.
        const int width = static_cast<int>(m_grid->ColumnWidth(index));
        // A password column is never printed, as it is never shown.
        if (width <= 100 || !m_grid->ColumnVisible(index) || m_grid->Column(index).secret)
            continue;
        // With 9000 available and widths 4000, 3000, 2500 and 500, the totals run 4000, 7000,
        // 9500. The third column ends the list, and the fourth is not tried although it would fit.
        // A total of exactly 9000 is still accepted.
        total += width;
        // The first column past the page ends the list, however narrow the
        // ones after it.
        if (total > widthAvailable)
            break;
        // The three lists grow together, so the same index means the same column in each.
        // fieldPositions keeps the grid's own column index, not the place on screen, because
        // RowCells uses it as the field number; the grid's columns must match the record's fields
        // in order.
        layout.columns << print::Column{width};
        layout.captions << m_grid->ColumnCaption(index);
        layout.fieldPositions << index;
    }
    return layout;
}

QStringList PrintGrid::RowCells(const Layout& layout, const db::Recordset& record)
{
    // Gives exactly one cell for each chosen column. A position past the last field, or a value
    // that throws when read, becomes an empty cell, so that the cells after it stay under their
    // captions.
    QStringList cells;
    const int fields = record.FieldCount();
    for (const int position : layout.fieldPositions) {
        QString text;
        if (position < fields) {
            try {
                text = record.Text(position);
            } catch (const db::Error&) {
            }
        }
        cells << text;
    }
    return cells;
}

void PrintGrid::BuildDocument(print::Document& document)
{
    const QPrinter& printer = ui::CommonDialog::DefaultPrinter();
    // Paper and orientation are set before startDoc and before bodyWidth is asked for, as the
    // width between the margins depends on them.
    document.setPaperSize(printer.pageLayout().pageSize());
    // currentIndex is -1 while a list is still empty, that is before FirstActivate has run.
    // Raising it to 0 gives the first entry instead of a cast from a negative number.
    document.setOrientation(static_cast<print::Orientation>(std::max(0, m_pageOrientation->currentIndex())));
    document.setTableBorder(static_cast<print::TableBorder>(std::max(0, m_tableBorders->currentIndex())));
    SetBodyFont(document);
    document.setHeaderFont(print::Font{QStringLiteral("Arial"), 11, true});
    // Handed over as parts, so that a "|" in the heading stays in the centre.
    document.setHeader(QStringList{QString(), m_reportHeading->text(), QStringLiteral("Page %d")});
    // The bars divide the footer into three parts: the date, an empty middle and the user id.
    document.setFooter(db::jet::Format(QDate::currentDate(), QStringLiteral("Short Date"))
                       + QStringLiteral("||") + session().LoginUserId);
    document.startDoc();

    // Columns are measured against the room between the margins, so that no
    // printed column runs off the paper.
    const Layout layout = ChooseColumns(document.bodyWidth());
    // The document was already started, so it is ended here too; PrintListing then sends it
    // without a table.
    if (layout.columns.isEmpty()) {
        document.endDoc();
        return;
    }
    // Only the captions are bold. The earlier setting is put back so that the rows do not inherit
    // it.
    const bool bold = document.font().bold;
    document.setFontBold(true);
    document.addTable(layout.columns, {layout.captions});
    document.setFontBold(bold);

    // Each record is a table of its own, so a "Box" style boxes every row.
    if (m_data && m_data->Recordset()) {
        try {
            // The loop moves through a clone, so the position of the data control's own recordset
            // is not the one being advanced.
            std::unique_ptr<db::Recordset> rows = m_data->Recordset()->Clone();
            // At the beginning and the end at once means that there are no records; MoveFirst is
            // then not called and the captions stand alone.
            if (!(rows->AtBOF() && rows->AtEOF())) {
                rows->MoveFirst();
                while (!rows->AtEOF()) {
                    // Each one-row table gets the same column widths as the caption table, which
                    // keeps the cells lined up down the page.
                    document.addTable(layout.columns, {RowCells(layout, *rows)});
                    rows->MoveNext();
                }
            }
        } catch (const db::Error&) {
            // The rows read so far are printed.
        }
    }
    document.endDoc();
}

void PrintGrid::PrintListing()
{
    // The PDF printer asks for its file first; cancelling that leaves the
    // dialog open for another printer or Cancel.
    const QString heading = m_reportHeading->text().trimmed();
    // The heading names the print file, or the table name when the heading is blank.
    if (!ui::CommonDialog::ChoosePrintFile(this, heading.isEmpty() ? m_tableName->text() : heading))
        return;
    print::Document document;
    BuildDocument(document);
    QString error;
    // A failure is reported with the printer's error text, and the dialog still unloads
    // afterwards. Only cancelling the file choice above keeps it open.
    if (!print::sendToPrinter(document, ui::CommonDialog::DefaultPrinter(), &error))
        ui::Msg::Warn(this, QStringLiteral("Unable to print the listing.\n\n") + error, Caption());
    UnloadForm();
}

} // namespace orvane
