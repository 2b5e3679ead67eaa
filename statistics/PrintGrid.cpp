/*
 * Turns a grid into a printable document: a bold caption row, then one table row for each grid row
 * that has text. The caller hands over the grid and the texts through the setters; Print then
 * builds a new Document from the current state of the controls, ends it and sends it to the
 * printer. BuildDocument starts the document but does not end it, so another caller has to call
 * endDoc itself.
 */
#include "statistics/PrintGrid.h"

#include "common/CentreForm.h"
#include "db/JetValue.h"
#include "print/Document.h"
#include "statistics/StatisticsPrint.h"
#include "ui/Grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace stats {

PrintGrid::PrintGrid(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("PrintGrid"));
    SetCaption(QStringLiteral("Print Table"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* form = new QFormLayout;
    m_tableName = new QLabel(this);
    m_tableName->setObjectName(QStringLiteral("TableName"));
    m_tableName->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_numRecords = new QLabel(this);
    m_numRecords->setObjectName(QStringLiteral("NumRecords"));
    m_numRecords->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_numRecords->setAlignment(Qt::AlignCenter);
    m_orientation = new QComboBox(this);
    m_orientation->setObjectName(QStringLiteral("PageOrientation"));
    m_orientation->addItems({"Portrait", "Landscape"});
    m_borders = new QComboBox(this);
    m_borders->setObjectName(QStringLiteral("TableBorders"));
    // BuildDocument casts the chosen index to print::TableBorder, so this order has to match the
    // enum's values: "Box", for example, is sent as 4. The orientation list above is tied to
    // print::Orientation in the same way.
    m_borders->addItems({"None", "Bottom", "Top", "Top & Bottom", "Box", "Columns", "Columns, Top & Bottom", "All",
                         "Box Rows", "Box Columns"});
    m_heading = new QLineEdit(this);
    m_heading->setObjectName(QStringLiteral("ReportHeading"));
    m_heading->setMaxLength(100);
    m_wrapCols = new QCheckBox(QStringLiteral("&Wrap unprintable columns onto new page"), this);
    m_wrapCols->setObjectName(QStringLiteral("WrapCols"));
    form->addRow(QStringLiteral("Table Name"), m_tableName);
    form->addRow(QStringLiteral("No Records Listed:"), m_numRecords);
    form->addRow(QStringLiteral("Page Orientation:"), m_orientation);
    form->addRow(QStringLiteral("Table Borders:"), m_borders);
    form->addRow(QStringLiteral("Report Heading:"), m_heading);
    form->addRow(m_wrapCols);

    m_printf = new QPushButton(QStringLiteral("&Print"), this);
    m_printf->setObjectName(QStringLiteral("Printf"));
    m_cancelf = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelf->setObjectName(QStringLiteral("Cancelf"));
    SetDefaultButton(m_printf);
    SetCancelButton(m_cancelf);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_printf);
    buttons->addWidget(m_cancelf);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addLayout(buttons);
    m_heading->setMinimumWidth(320);

    connect(m_printf, &QPushButton::clicked, this, &PrintGrid::Print);
    connect(m_cancelf, &QPushButton::clicked, this, [this] { UnloadForm(); });
}

void PrintGrid::Load()
{
    // The size has to be settled before setFixedSize freezes it, and the centring comes last so
    // that it works with the final size.
    adjustSize();
    setFixedSize(size());
    orvane::CentreForm(*this);
    // These three go back to their defaults on each Load; the heading is left alone, so a text set
    // earlier stays.
    m_orientation->setCurrentIndex(0);
    m_borders->setCurrentIndex(0);
    m_wrapCols->setChecked(false);
}

void PrintGrid::SetControls(ui::Grid* thisGrid)
{
    // Kept in a QPointer, which turns null when the grid is destroyed; BuildDocument checks for
    // that.
    m_grid = thisGrid;
}

void PrintGrid::SetTableName(const QString& name)
{
    m_tableName->setText(name);
}

void PrintGrid::SetNumRecords(const QString& count)
{
    // For display only: BuildDocument walks the grid's model itself and does not read this number.
    m_numRecords->setText(count);
}

void PrintGrid::SetReportHeading(const QString& heading)
{
    // QLineEdit cuts the text to the 100 characters set in the constructor.
    m_heading->setText(heading);
}

void PrintGrid::BuildDocument(print::Document& doc) const
{
    doc.setOrientation(print::Orientation(m_orientation->currentIndex()));
    doc.setTableBorder(print::TableBorder(m_borders->currentIndex()));
    doc.setHeaderFont(print::Font{QStringLiteral("Arial"), 11, true, false, false});
    doc.setHeader(QStringList{QString(), m_heading->text(), QStringLiteral("Page %d")});
    doc.setFooter(QStringList{QString(), QString(),
                              db::jet::Format(db::jet::Now().date(), QStringLiteral("Short Date"))});
    doc.startDoc();
    // Without a grid the document is already started, with its header and footer set, but gets no
    // table.
    if (!m_grid)
        return;
    // Columns in display order; those past the page width are left out
    // unless they are to wrap.
    const int count = m_grid->ColumnCount();
    // Inverts ColumnOrder, from column to position into position to column: orders 2, 0, 1 give 1,
    // 2, 0. The orders have to be the numbers 0 to count - 1, each once, as they index the vector
    // directly.
    std::vector<int> byPosition(static_cast<size_t>(count), 0);
    for (int c = 0; c < count; ++c)
        byPosition[size_t(m_grid->ColumnOrder(c))] = c;
    QList<print::Column> columns;
    QList<int> printed;
    int sum = 0;
    for (int c : byPosition) {
        sum += int(m_grid->ColumnWidth(c));
        // The first column that passes the width ends the list, even if a later one would fit:
        // with a body of 800 and widths 300, 400, 200 and 50 the sum reaches 900 at the third, so
        // only two are printed.
        if (!m_wrapCols->isChecked() && sum > doc.bodyWidth())
            break;
        // The test is on the grid's own column index, so column 0 stays left aligned wherever it
        // has been moved.
        columns << print::Column{int(m_grid->ColumnWidth(c)), c == 0 ? print::Align::Left : print::Align::Right};
        printed << c;
    }
    // Reached when the grid has no columns, or when the first is already too wide and wrapping is
    // off.
    if (columns.isEmpty())
        return;
    QStringList captions;
    for (int c : printed)
        captions << m_grid->ColumnCaption(c);
    doc.setFontBold(true);
    doc.addTable(columns, {captions});
    doc.setFontBold(false);
    for (int r = 0; r < m_grid->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c : printed)
            cells << m_grid->CellText(r, c);
        // Only printed columns are looked at, so a row whose text lies wholly in left-out columns
        // is skipped too.
        if (cells.join(QString()).isEmpty())
            continue;
        doc.addTable(columns, {cells});
    }
}

void PrintGrid::Print()
{
    print::Document doc;
    BuildDocument(doc);
    doc.endDoc();
    SendToPrinter(this, doc, QStringLiteral("statistics.pdf"));
}

} // namespace stats
