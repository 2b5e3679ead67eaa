/*
 * Prints the parts of a report onto a document, row by row, and decides where pages break. A
 * report calls Setup first, then GroupTitle and its detail and total lines for each group, then
 * Summary if wanted, and End last. GroupTitle only marks the column heading as due; the next
 * Detail prints it, so a group without details gets none. Detail and Line check the space left
 * before writing, and a break inside a group repeats the heading and moves the group's page number
 * on.
 */
#include "chargeback/ReportPages.h"

#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "print/Document.h"
#include "print/TableText.h"

#include <QHash>
#include <cmath>

namespace chargeback {

namespace {

// A format that cannot be parsed is remembered as an empty list, so it is not tried again. The
// cache has no lock, so calls must come from one thread.
QList<print::Column> Columns(const QString& format)
{
    // The reports use a handful of formats: each is read once.
    static QHash<QString, QList<print::Column>> read;
    const auto found = read.constFind(format);
    if (found != read.constEnd())
        return *found;
    const auto parsed = print::parseTableText(format);
    return read.insert(format, parsed ? parsed->columns : QList<print::Column>()).value();
}

// More than the row can take: every character a full em wide, twice the
// lines that gives (word wrapping wastes room) and one more, each line one
// and a half ems high. A row whose bound fits needs no measuring.
int HeightBound(const QList<print::Column>& columns, const QStringList& cells, double points)
{
    // A point is 20 twips. At 8 points an em is 160, so 50 characters in a column 2000 wide need 4
    // lines, counted as 9, and the bound is 9 * 160 * 1.5 = 2160 twips.
    const double em = points * 20.0;
    int lines = 1;
    for (int i = 0; i < cells.size() && i < columns.size(); ++i) {
        // Keeps a column of width zero from dividing by zero.
        const int width = std::max(columns[i].width, 1);
        const int needed = int(std::ceil(double(cells[i].size()) * em / double(width)));
        lines = std::max(lines, needed * 2 + 1);
    }
    return int(std::ceil(double(lines) * em * 1.5));
}

QString Now()
{
    return db::jet::Format(db::jet::Now(), QStringLiteral("General Date"));
}

} // namespace

// The position in this list is the option number in the dialogs and the grouping in ReportChoice,
// so a new order changes the meaning of both.
const QList<Grouping>& Groupings()
{
    // Sub-Departments keep their description in the third column of the
    // shared layout; a person's group is headed by the name itself.
    static const QList<Grouping> groupings{
        {"Department", "Department", "Departments", 1},
        {"Sub-Department", "Sub-Department", "Sub-Departments", 2},
        {"Location", "Location", "Locations", 1},
        {"Request Type", "RequestType", "Request_Types", 1},
        {"Priority", "Priority", "Priority", 1},
        {"Work Group", "WorkGroup", "Work_Groups", 1},
        {"Personnel", "Personnel", "Personnel", 0},
    };
    return groupings;
}

// Opens and closes the table on each call. A position past the last field also gives empty text,
// so the caller cannot tell that, a missing row and a database error apart.
QString LookupGroupName(db::Database& sharedDb, const QString& table, const QString& key, int position)
{
    try {
        auto rs = sharedDb.OpenRecordset(table, db::RecordsetType::Table);
        rs->SetIndex(QStringLiteral("PrimaryKey"));
        rs->Seek(QStringLiteral("="), key);
        QString text;
        if (!rs->NoMatch() && position < rs->FieldCount())
            text = rs->Text(position);
        rs->Close();
        return text;
    } catch (const db::Error&) {
        return QString();
    }
}

ReportPrinter::ReportPrinter(print::Document& document, const QString& titleText, const QString& format,
                             const QString& captions)
    : m_doc(document), m_title(titleText), m_format(format)
{
    // The captions are parsed behind the column format, since they use the same table syntax, and
    // the first row yields one caption per column. If parsing fails, the captions stay empty.
    const auto parsed = print::parseTableText(format + captions);
    if (parsed && !parsed->rows.isEmpty())
        m_captions = parsed->rows.first();
}

// The page number is fixed text, so this must be called again whenever m_groupPage changes. The
// time is read anew on each call.
void ReportPrinter::SetFooter(bool withPage)
{
    m_doc.setFooter(QStringList{Now(), QString(),
                                withPage ? QStringLiteral("Page: ") + QString::number(m_groupPage) : QString()});
}

void ReportPrinter::Setup(const QString& company)
{
    m_doc.setTableBorder(print::TableBorder::None);
    print::Font header;
    header.family = QStringLiteral("Arial");
    header.size = 11;
    m_doc.setHeaderFont(header);
    m_doc.setHeader(QStringList{company, QString(), QString()});
    SetFooter(false);
    m_doc.startDoc();
    m_doc.setFontName(QStringLiteral("Arial"));
    m_doc.setFontUnderline(false);
}

void ReportPrinter::Write(const QString& format, const QStringList& cells)
{
    m_doc.addTable(Columns(format), {cells});
}

void ReportPrinter::GroupTitle(const QString& description, const QString& startText, const QString& endText)
{
    // False until the first line is written, which avoids an empty page before the first group. It
    // is not reset, so every group after that line starts on a new page.
    if (m_detailWritten)
        m_doc.newPage();
    m_description = description;
    m_doc.setFontSize(16);
    m_doc.setFontBold(true);
    Write(QStringLiteral("10000;"), {m_title + description});
    m_doc.setFontSize(10);
    const QString period = QStringLiteral(">2000|1500;");
    Write(period, {QString(), QString()});
    Write(period, {QStringLiteral("Service Period: "), startText});
    Write(period, {QStringLiteral("To: "), endText});
    Write(period, {QString(), QString()});
    m_doc.setFontBold(false);
    m_groupPage = 1;
    SetFooter(true);
    m_headingDue = true;
    m_inGroup = true;
}

// Leaves the size at 9 with bold and underline off, so callers must set the type they need
// afterwards.
void ReportPrinter::Heading(bool continuation)
{
    m_doc.setFontSize(9);
    m_doc.setFontBold(true);
    if (continuation) {
        Write(QStringLiteral("10000;"), {m_title + m_description + QStringLiteral(" (cont.)")});
        Write(QStringLiteral("10000;"), {QString()});
    }
    m_doc.setFontUnderline(true);
    Write(m_format, m_captions);
    m_doc.setFontUnderline(false);
    m_doc.setFontBold(false);
}

void ReportPrinter::BreakIfNeeded(const QString& format, const QStringList& cells)
{
    const int limit = m_doc.pageHeight() - m_doc.marginBottom() - 100;
    const QList<print::Column> columns = Columns(format);
    // The cheap bound comes first and spares most rows the measuring. With a limit of 10700, a row
    // bounded at 2160 passes from position 8000 (10160) but has to be measured from 9000 (11160).
    if (m_doc.currentY() + HeightBound(columns, cells, m_doc.font().size) <= limit)
        return;
    // The result is compared with the limit without adding currentY, so it is taken as the
    // position where the row would end, not as its height.
    if (limit >= m_doc.measureTable(columns, {cells}))
        return;
    // Saved because Heading changes the size and weight; the waiting row must print in the type it
    // was measured in.
    const print::Font type = m_doc.font();
    m_doc.newPage();
    // The number is raised after newPage because it belongs to the page just begun. Outside a
    // group it is counted but not shown.
    ++m_groupPage;
    SetFooter(m_inGroup);
    if (m_inGroup)
        Heading(true);
    m_doc.setFont(type);
}

void ReportPrinter::Detail(const QString& format, const QStringList& cells, bool bold)
{
    if (m_headingDue) {
        m_headingDue = false;
        Heading(false);
    }
    // Set after the heading, which prints at 9 points, and before the space check, which depends
    // on the current size.
    m_doc.setFontSize(8);
    m_doc.setFontBold(bold);
    BreakIfNeeded(format, cells);
    Write(format, cells);
    m_doc.setFontBold(false);
    m_detailWritten = true;
}

// Unlike Detail, this keeps the current size, does not print a heading that is due and leaves bold
// as set for whatever follows.
void ReportPrinter::Line(const QString& format, const QStringList& cells, bool bold)
{
    m_doc.setFontBold(bold);
    BreakIfNeeded(format, cells);
    Write(format, cells);
    m_detailWritten = true;
}

// Makes one empty cell for each column. There is no space check, and the row does not count as
// written detail.
void ReportPrinter::Blank(const QString& format)
{
    const int columns = Columns(format).size();
    QStringList cells;
    for (int i = 0; i < columns; ++i)
        cells << QString();
    Write(format, cells);
}

void ReportPrinter::Summary(const QString& title, const QList<QPair<QString, QString>>& rows)
{
    m_doc.newPage();
    // Cleared before the footer is set, so that the summary page belongs to no group and carries
    // no page number.
    m_inGroup = false;
    SetFooter(false);
    m_doc.setFontSize(12);
    m_doc.setFontBold(true);
    Write(QStringLiteral("5000;"), {QString()});
    Write(QStringLiteral("5000;"), {QString()});
    m_doc.setFontUnderline(true);
    Write(QStringLiteral("5000;"), {title});
    m_doc.setFontUnderline(false);
    m_doc.setFontSize(10);
    const QString format = QStringLiteral("2200|>1300;");
    QList<QStringList> table;
    for (const auto& row : rows)
        table << QStringList{row.first, row.second};
    // All rows go out as a single table, without the space check that detail lines get.
    m_doc.addTable(Columns(format), table);
    m_doc.setFontBold(false);
}

void ReportPrinter::End()
{
    m_doc.endDoc();
}

} // namespace chargeback
