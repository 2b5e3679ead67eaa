/*
 * Lays a report out on the print engine's pages, one record at a time. Open turns the definition
 * and the selection into one SELECT statement and fits the columns; after that a layout pass is
 * StartPass followed by RunPass. RunPass has ReadRecord turn a record into finished lines, which
 * wait in a queue until Place puts them on the page, and Place calls BreakPage when a line does
 * not fit. A counting pass saves a copy of the running state and the queue at each page start, and
 * page() resumes from such a copy. Passes share one Impl, so each must begin with StartPass.
 */
#include "reporting/ReportEngine.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Query.h"
#include "print/Printer.h"
#include "reporting/Selection.h"

#include <QPrinter>

#include <cmath>
#include <deque>

namespace orvane::reporting {

namespace {

// The running count and sums of one group level, or of the whole report. A fresh object has no
// sums yet; Add grows the list with zeros, so starting a group again is just assigning Totals().
struct Totals {
    int count = 0;
    std::vector<double> sums; // by report column

    void Add(const std::vector<double>& values)
    {
        ++count;
        if (sums.size() < values.size())
            sums.resize(values.size(), 0.0);
        for (size_t i = 0; i < values.size(); ++i)
            sums[i] += values[i];
    }
};

// One line of the report, its texts worked out when its row was read.
struct Element {
    enum class Kind { GroupHeader, Detail, GroupFooter, Summary };
    Kind kind = Kind::Detail;
    int level = 0;
    bool newPage = false;     // a group that starts a page
    // One cell for a group header, one per report column for a detail. A total line has its label
    // first and then a cell for each column after those the label spans.
    QStringList cells;
};

// Where the layout stands between two lines: enough to start a page again.
struct State {
    int nextRow = 0;                 // the next record to read, from 0
    bool ended = false;              // every record read, the closing lines made
    bool started = false;            // a record has been read
    // The group texts of the record read last, outermost group first. They are still the old
    // group's values while its footers are made.
    QStringList groupValues;
    // One entry per group level, in the same order as groupValues. It is empty until the first
    // record is read.
    std::vector<Totals> groupTotals;
    Totals grand;
};

// Everything a pass needs to begin at a given page. State and queue belong together: the totals
// and nextRow already include records whose lines still wait in pending, so restoring one without
// the other would lose or repeat lines.
struct Checkpoint {
    int page = 1;
    State state;
    std::deque<Element> pending;     // the lines made but not yet placed
};

} // namespace

// Walks the text once and appends values to the output only, which is why braces inside a value
// are not looked at again. Names are trimmed and lower-cased before the lookup, so "{ Page }" asks
// for "page". When the lookup gives nothing, only the opening brace is copied and the scan goes on
// behind it: in "{x {page}" the name "x {page" is unknown, yet "{page}" is still found and filled.
QString FillPlaceholders(const QString& text, const std::function<std::optional<QString>(const QString&)>& lookup)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'{') {
            const qsizetype end = text.indexOf(u'}', i + 1);
            if (end > i) {
                const QString name = text.mid(i + 1, end - i - 1);
                if (const auto value = lookup(name.trimmed().toLower())) {
                    out += *value;
                    i = end + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// The record plan made by Open, the start points kept by a counting pass, and the working state of
// the pass under way. StartPass replaces doc, state and pending, so nothing in them may be relied
// on from one pass to the next; checkpoints stay until the next counting pass or a change of
// orientation.
struct ReportPages::Impl {
    std::shared_ptr<db::Database> database;
    ReportRun run;
    db::TableDef table;
    SelectionSql where;
    QString sql;                      // the records' statement, run again for each pass
    std::unique_ptr<db::Query> records;
    // Fields are selected once even when used twice. With the columns City, Amount and the groups
    // Region, City the statement selects City, Amount, Region; columnField is then 0, 1 and
    // groupField 2, 0.
    std::vector<int> columnField;     // record set position of each report column
    std::vector<int> groupField;      // record set position of each group field
    std::vector<db::FieldType> columnType;
    bool opened = false;
    bool counted = false;
    int recordCount = 0;
    std::vector<Checkpoint> checkpoints;

    // Set up for one layout pass.
    print::Document doc;
    State state;
    std::deque<Element> pending;
    bool recordCheckpoints = false;
    int stopAfterPage = -1;           // the pass ends once this page is finished
    bool stopped = false;
    bool lineOnPage = false;          // a line below the column heading on this page

    // The report columns with their widths already fitted to the page, shared by the heading, the
    // details and the total lines.
    QList<print::Column> columns;
    print::Font detailFont, headingFont, groupFont, totalFont, titleFont, selectionFont;
    int detailHeight = 0, headingHeight = 0, groupHeight = 0, totalHeight = 0;

    bool Open(QString* error);
    void SetUpLayout();
    void StartPass(const Checkpoint& from);
    void RunPass();
    void PageTexts();
    void BreakPage();
    void Place(const Element& element);
    void PlaceHeading();
    void PlaceTitle();
    bool ReadRecord();
    void CloseGroups(int fromLevel);
    QString Text(int recordPosition, db::FieldType type, const QString& format) const;
    QString TotalText(const Totals& totals, size_t column) const;
    QStringList TotalCells(const QString& label, const Totals& totals) const;
    int LabelColumns() const;
    std::optional<QString> Formula(const QString& name) const;
};

// Expects a lower-case name, as FillPlaceholders passes it. Returning nullopt leaves the
// placeholder standing as written, whereas a formula that is empty replaces it with nothing. The
// date and time come from the run rather than the clock, so a page laid out again later shows the
// same ones.
std::optional<QString> ReportPages::Impl::Formula(const QString& name) const
{
    if (name == u"title")
        return run.formulas.title;
    if (name == u"productversion")
        return run.formulas.productversion;
    if (name == u"sqlstring")
        return run.formulas.sqlstring;
    if (name == u"userid")
        return run.formulas.userid;
    if (name == u"printdate")
        return db::jet::Format(run.printed, QStringLiteral("Short Date"));
    if (name == u"printtime")
        return db::jet::Format(run.printed, QStringLiteral("Long Time"));
    if (name == u"page")
        return QString::number(doc.pageNumber());
    return std::nullopt;
}

// Must succeed before pages can be counted or written. It checks the table, the selection, the
// column and group fields and finally the statement itself, and the first fault found ends it with
// a message. Start points from an earlier call are dropped at the end, since they belong to the
// earlier statement.
bool ReportPages::Impl::Open(QString* error)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    try {
        table = database->GetTableDef(run.definition.table);
    } catch (const db::Error& e) {
        return fail(QStringLiteral("Unable to read the table %1: %2").arg(run.definition.table, e.text()));
    }
    const ParsedSelection selection = ParseSelection(run.selection, table);
    if (!selection.ok)
        return fail(selection.error);
    where = ToSql(selection, table);

    // The columns read: the report's, then the groups' that it does not show.
    QStringList fields;
    // Gives the place of a field in the SELECT list, adding it at the end when it is new. The list
    // is later written out in this same order, so the index is also the position to read from the
    // record.
    const auto position = [&](const QString& field) {
        qsizetype at = fields.indexOf(field);
        if (at < 0) {
            fields << field;
            at = fields.size() - 1;
        }
        return int(at);
    };
    columnField.clear();
    columnType.clear();
    groupField.clear();
    for (const ReportColumn& column : run.definition.columns) {
        const db::FieldDef* field = table.field(column.field);
        if (!field)
            return fail(QStringLiteral("The report definition %1 names the column %2, which the table %3 does not have.")
                            .arg(run.definition.file, column.field, table.name));
        columnField.push_back(position(field->name));
        columnType.push_back(field->type);
    }
    for (const ReportGroup& group : run.definition.groups) {
        if (!table.field(group.field))
            return fail(QStringLiteral("The report definition %1 names the column %2, which the table %3 does not have.")
                            .arg(run.definition.file, group.field, table.name));
        groupField.push_back(position(table.field(group.field)->name));
    }
    // Group fields lead the order because ReadRecord opens a new group whenever a value differs
    // from the previous record's; unsorted records would split one group into several. A group on
    // Region, a descending sort on Amount and the key Id give [Region], [Amount] DESC, [Id]. The
    // key only settles ties, so a leading "-" on its field is dropped and the direction ignored.
    QStringList order;
    for (const ReportGroup& group : run.definition.groups)
        order << QLatin1Char('[') + table.field(group.field)->name + QLatin1Char(']');
    for (const ReportSort& sort : run.definition.sort)
        if (const db::FieldDef* field = table.field(sort.field))
            order << QLatin1Char('[') + field->name + QLatin1Char(']') + (sort.descending ? QStringLiteral(" DESC") : QString());
    // The key last, so that a page laid out again reads the same records.
    if (const db::IndexDef* key = table.primaryKey())
        for (const QString& f : key->fields)
            order << QLatin1Char('[') + (f.startsWith(u'-') ? f.mid(1) : f) + QLatin1Char(']');

    QStringList quoted;
    for (const QString& f : fields)
        quoted << QLatin1Char('[') + f + QLatin1Char(']');
    sql = QStringLiteral("SELECT ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" FROM [") + table.name
        + QLatin1Char(']');
    if (!where.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.where;
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    try {
        // Prepared once to find its faults now; each pass reads afresh.
        db::Query check(database, sql, where.params);
    } catch (const db::Error& e) {
        return fail(QStringLiteral("Unable to read the records of the report: %1").arg(e.text()));
    }
    opened = true;
    counted = false;
    checkpoints.clear();
    SetUpLayout();
    return true;
}

// Depends on the orientation and the definition, so it has to run again when the orientation
// changes. The heights found here are what Place uses to decide on page breaks.
void ReportPages::Impl::SetUpLayout()
{
    const ReportDefinition& def = run.definition;
    // Columns wider together than the page are narrowed in proportion, as
    // the print engine would, before the texts are fitted to them.
    columns.clear();
    double total = 0;
    for (const ReportColumn& column : def.columns)
        total += column.width;
    print::Document page;
    page.setOrientation(def.orientation);
    const int room = page.bodyWidth();
    // Rounds the running right edge down instead of each width, so rounding losses do not add up.
    // Three columns of 5000 on 10000 twips end at 3333, 6666 and 10000, which gives the widths
    // 3333, 3333 and 3334; rounding each one down alone would leave a twip unused.
    double edge = 0;
    int used = 0;
    for (const ReportColumn& column : def.columns) {
        int width = column.width;
        if (total > room) {
            edge += column.width;
            const int end = int(std::floor(edge * room / total));
            width = end - used;
            used = end;
        }
        columns << print::Column{width, column.align};
    }
    detailFont = def.font;
    headingFont = def.font;
    headingFont.bold = true;
    headingFont.underline = true;
    groupFont = def.font;
    groupFont.bold = true;
    groupFont.size = def.font.size + 2;
    totalFont = def.font;
    totalFont.bold = true;
    titleFont = def.font;
    titleFont.size = 14;
    titleFont.bold = true;
    selectionFont = def.font;
    selectionFont.size = std::max(def.font.size, 9.0);

    // Every line is one line high, so its height is known before it is placed.
    print::Document measure;
    measure.setOrientation(def.orientation);
    measure.setWrapCells(false);
    measure.startDoc();
    // Measures a one-cell table with wrapping off, the setting the report's own lines are placed
    // with. What measureTable returns is taken as a position on the page, so the current position
    // is subtracted to leave the height.
    const auto height = [&](const print::Font& font) {
        measure.setFont(font);
        return measure.measureTable({{1440}}, {{QStringLiteral("Xg")}}) - measure.currentY();
    };
    detailHeight = height(detailFont);
    headingHeight = height(headingFont);
    groupHeight = height(groupFont);
    totalHeight = height(totalFont);
}

// Reads from the record the query stands on, so it is valid only after a successful Next. A null
// gives an empty text before the format is looked at, and so is not formatted as a zero.
QString ReportPages::Impl::Text(int recordPosition, db::FieldType type, const QString& format) const
{
    const QVariant value = records->Value(recordPosition);
    if (value.isNull())
        return QString();
    if (!format.isEmpty())
        return db::jet::Format(value, format);
    return db::jet::ToJetText(value, type);
}

// A Count column shows the number of records, those with a null in that column included. The sums
// list is still empty when no record was added, hence the fallback to 0.
QString ReportPages::Impl::TotalText(const Totals& totals, size_t column) const
{
    const ReportColumn& c = run.definition.columns[column];
    if (c.total == ReportColumn::Total::Count)
        return QString::number(totals.count);
    const double sum = column < totals.sums.size() ? totals.sums[column] : 0.0;
    return db::jet::Format(sum, c.format.isEmpty() ? QStringLiteral("General Number") : c.format);
}

int ReportPages::Impl::LabelColumns() const
{
    // The label of a total line spans the columns before the first total
    // (at least the first column); each total stands in its own column.
    const auto& all = run.definition.columns;
    // With the columns Name, City, Amount and a total on Amount only, first stops at 2: the label
    // spans Name and City, and the total stands under Amount. With no totals at all the label
    // spans every column.
    size_t first = 0;
    while (first < all.size() && all[first].total == ReportColumn::Total::None)
        ++first;
    return int(std::clamp<size_t>(first, 1, std::max<size_t>(all.size(), 1)));
}

// Starts at the same LabelColumns that Place uses to build the spans, so cells and spans line up.
// A column without a total still gets an empty cell, or the totals to its right would move left.
QStringList ReportPages::Impl::TotalCells(const QString& label, const Totals& totals) const
{
    QStringList cells{label};
    for (size_t i = size_t(LabelColumns()); i < run.definition.columns.size(); ++i)
        cells << (run.definition.columns[i].total != ReportColumn::Total::None ? TotalText(totals, i) : QString());
    return cells;
}

// Has to be called anew for each page, after the document has moved to it, because {page} is
// filled in as plain text at this moment.
void ReportPages::Impl::PageTexts()
{
    const ReportDefinition& def = run.definition;
    const auto lookup = [this](const QString& name) { return Formula(name); };
    QStringList header, footer;
    for (const QString& part : def.pageHeader)
        header << FillPlaceholders(part, lookup);
    for (const QString& part : def.pageFooter)
        footer << FillPlaceholders(part, lookup);
    doc.setHeader(header);
    doc.setFooter(footer);
}

// Sets up a new document and restores the state that held at the top of page from.page. The
// document is replaced, so a page sink must be set after this call and before RunPass. While start
// points are being recorded, from must not be an element of checkpoints, as that list is cleared
// before from is copied into it.
void ReportPages::Impl::StartPass(const Checkpoint& from)
{
    doc = print::Document();
    doc.setOrientation(run.definition.orientation);
    doc.setPageNumbering(false);
    doc.setTableBorder(print::TableBorder::None);
    print::Font header = run.definition.font;
    header.size = 9;
    doc.setHeaderFont(header);
    doc.setFirstPageNumber(from.page);
    doc.setWrapCells(false);
    state = from.state;
    pending = from.pending;
    stopped = false;
    lineOnPage = false;
    // The first entry stands for page 1 and BreakPage adds one for each further page, so the entry
    // at index i starts page i + 1.
    if (recordCheckpoints) {
        checkpoints.clear();
        checkpoints.push_back(from);
    }
    doc.startDoc();
    PageTexts();
    // Page 1 alone carries the title block. A resumed page leaves it out, just as the counting
    // pass did, so its lines begin at the same height.
    if (from.page == 1)
        PlaceTitle();
    PlaceHeading();
    // The records are read again from the start of the pass; those of the
    // pages before it are stepped over unread.
    records.reset();
    // Once the closing lines are made, what is left to place is already in pending and no record
    // is needed. Otherwise nextRow records are skipped: with nextRow 40 the next one read is the
    // 41st, and the lines of the first 40 are either on earlier pages or in the restored queue.
    if (!state.ended) {
        try {
            records = std::make_unique<db::Query>(database, sql, where.params);
            for (int i = 0; i < state.nextRow && records->Next(); ++i) {
            }
        } catch (const db::Error&) {
            records.reset();
        }
    }
}

// Wrapping must be off again before the heading and the report's lines follow, since Place counts
// on their measured one-line heights. The selection shown is the sqlstring formula; the filter
// itself comes from run.selection.
void ReportPages::Impl::PlaceTitle()
{
    // The title and the selection may take several lines; the report's own
    // lines take one each.
    doc.setWrapCells(true);
    doc.setFont(titleFont);
    doc.addTable({{doc.bodyWidth()}}, {{run.formulas.title}});
    doc.setFont(selectionFont);
    const QString selection = run.formulas.sqlstring.trimmed().isEmpty()
        ? QStringLiteral("Record Selection: all records")
        : QStringLiteral("Record Selection: ") + run.formulas.sqlstring;
    doc.addTable({{doc.bodyWidth()}}, {{selection}});
    doc.addBlankLine();
    doc.setWrapCells(false);
}

void ReportPages::Impl::PlaceHeading()
{
    doc.setFont(headingFont);
    QStringList captions;
    for (size_t i = 0; i < run.definition.columns.size(); ++i)
        captions << run.definition.columns[i].caption;
    doc.addTable(columns, {captions});
    // The heading does not count as a line of the report, so the first line after it is placed
    // without asking for another page.
    lineOnPage = false;
}

// Moves to the next page, or stops the pass when the page asked for is complete. After a stop
// nothing more may be placed, so Place and RunPass both test stopped and return.
void ReportPages::Impl::BreakPage()
{
    doc.newPage();
    if (stopAfterPage > 0 && doc.pageNumber() > stopAfterPage) {
        stopped = true;
        return;
    }
    PageTexts();
    // Place is called while its line is still at the front of pending, so the copy saved here
    // includes the line that caused the break. That line is then the first one placed when the
    // page is laid out again. The column heading is not saved, because StartPass puts it there
    // itself.
    if (recordCheckpoints)
        checkpoints.push_back({doc.pageNumber(), state, pending});
    PlaceHeading();
}

// Puts one line on the page, breaking to a new page first when needed. The line must still be in
// pending during the call, since BreakPage may save the queue.
void ReportPages::Impl::Place(const Element& element)
{
    int height = detailHeight;
    // Keeps a group header from standing alone at the foot of a page. With the bottom at 14400,
    // the position at 13900, a header of 300 and a detail of 240, the header alone would end at
    // 14200, but 14440 is past the bottom, so it moves to the next page.
    int keep = 0; // room the next line needs on the same page
    if (element.kind == Element::Kind::GroupHeader) {
        height = groupHeight;
        keep = detailHeight;
    } else if (element.kind != Element::Kind::Detail) {
        height = totalHeight;
    }
    const int bottom = doc.pageHeight() - doc.marginBottom();
    // Both reasons for a break require a line on the page already. Without that condition a line
    // taller than the page would always find too little room, and a group that starts a page would
    // ask for a second break when its page is laid out again from the start point.
    if ((element.newPage && lineOnPage) || (lineOnPage && doc.currentY() + height + keep > bottom)) {
        BreakPage();
        if (stopped)
            return;
    }
    switch (element.kind) {
    case Element::Kind::GroupHeader:
        doc.setFont(groupFont);
        doc.addTable({{doc.bodyWidth()}}, {{element.cells.value(0)}});
        break;
    case Element::Kind::Detail: {
        doc.setFont(detailFont);
        doc.addTable(columns, {element.cells});
        break;
    }
    case Element::Kind::GroupFooter:
    case Element::Kind::Summary: {
        const int label = LabelColumns();
        // Joins the label columns into one wide cell. Widths of 1440, 2000 and 1000 with a total
        // on the third become spans of 3440 and 1000, so the total keeps its own column's edges
        // and alignment.
        QList<print::Column> spans{print::Column{0, print::Align::Left}};
        for (int i = 0; i < columns.size(); ++i) {
            if (i < label)
                spans[0].width += columns[i].width;
            else
                spans << columns[i];
        }
        doc.setFont(totalFont);
        doc.addTable(spans, {element.cells});
        break;
    }
    }
    lineOnPage = true;
}

// Queues the footers of the groups from fromLevel inwards, innermost first, so that they nest
// inside one another. It reads the old values and totals from state, so it must run before
// ReadRecord replaces them. A fromLevel equal to the number of groups closes nothing.
void ReportPages::Impl::CloseGroups(int fromLevel)
{
    const auto& groups = run.definition.groups;
    const bool anyTotal = std::any_of(run.definition.columns.begin(), run.definition.columns.end(),
                                      [](const ReportColumn& c) { return c.total != ReportColumn::Total::None; });
    for (int level = int(groups.size()) - 1; level >= fromLevel; --level) {
        const ReportGroup& group = groups[size_t(level)];
        const Totals& totals = state.groupTotals[size_t(level)];
        // An empty footer text still gives a line when the group shows totals and some column has
        // one; the label is then "Total for" and the value. With neither a text nor a total there
        // is no line.
        if (!group.footer.isEmpty() || (group.totals && anyTotal)) {
            const QString value = state.groupValues.value(level);
            const QString count = QString::number(totals.count);
            const QString label = FillPlaceholders(
                group.footer.isEmpty() ? QStringLiteral("Total for {value}") : group.footer,
                [&](const QString& name) -> std::optional<QString> {
                    if (name == u"value")
                        return value;
                    if (name == u"count")
                        return count;
                    return Formula(name);
                });
            Element footer;
            footer.kind = Element::Kind::GroupFooter;
            footer.level = level;
            footer.cells = group.totals ? TotalCells(label, totals) : QStringList{label};
            pending.push_back(footer);
        }
    }
}

// Reads one record and queues its lines: footers of the groups it ends, headers of those it
// begins, then the detail. False means there is nothing more to read, and RunPass then makes the
// closing lines.
bool ReportPages::Impl::ReadRecord()
{
    try {
        if (!records || !records->Next())
            return false;
    } catch (const db::Error&) {
        // A read that fails part-way ends the report where it stands.
        return false;
    }
    const auto& def = run.definition;
    QStringList values;
    for (size_t g = 0; g < def.groups.size(); ++g)
        values << Text(groupField[g], table.field(def.groups[g].field)->type, QString());

    // The first group whose value changed closes it and every group inside it.
    int changed = state.started ? int(def.groups.size()) : 0;
    // A change in an outer group also ends the inner ones, even if their own values stay the same.
    // With groups on region and city, going from North/Oslo to North/Bergen gives 1 and renews the
    // city only; going on to South/Bergen gives 0 and renews both. The comparison ignores case, so
    // "north" continues "North". With no change the value stays at the number of groups, and no
    // group is closed or opened.
    if (state.started)
        for (size_t g = 0; g < def.groups.size(); ++g)
            if (values[int(g)].compare(state.groupValues.value(int(g)), Qt::CaseInsensitive) != 0) {
                changed = int(g);
                break;
            }
    if (state.started)
        CloseGroups(changed);
    state.groupTotals.resize(def.groups.size());
    for (size_t g = size_t(changed); g < def.groups.size(); ++g) {
        state.groupTotals[g] = Totals();
        Element header;
        header.kind = Element::Kind::GroupHeader;
        header.level = int(g);
        // The first record's groups do not ask for a new page. Otherwise an inner group would
        // break away from the outer header just placed above it.
        header.newPage = def.groups[g].newPage && state.started;
        const QString value = values[int(g)];
        header.cells << FillPlaceholders(def.groups[g].header, [&](const QString& name) -> std::optional<QString> {
            if (name == u"value")
                return value;
            return Formula(name);
        });
        pending.push_back(header);
    }
    state.groupValues = values;
    state.started = true;

    Element detail;
    // Columns that are not summed stay 0 here, which keeps the list indexed by report column. Sums
    // are taken from the record's value, not from the formatted text, and a null adds 0.
    std::vector<double> numbers(def.columns.size(), 0.0);
    for (size_t i = 0; i < def.columns.size(); ++i) {
        detail.cells << Text(columnField[i], columnType[i], def.columns[i].format);
        if (def.columns[i].total == ReportColumn::Total::Sum)
            numbers[i] = records->Value(columnField[i]).toDouble();
    }
    pending.push_back(detail);
    // The record is added after the old groups are closed and the new ones reset, so it counts
    // towards the groups it belongs to and not the ones it ended.
    for (Totals& totals : state.groupTotals)
        totals.Add(numbers);
    state.grand.Add(numbers);

    ++state.nextRow;
    return true;
}

// Empties the queue before reading another record, so pending holds little more than one record's
// lines. It ends either when everything is placed, and then finishes the document, or when
// BreakPage has stopped the pass, and then returns at once.
void ReportPages::Impl::RunPass()
{
    for (;;) {
        while (!pending.empty()) {
            Place(pending.front());
            if (stopped)
                return;
            pending.pop_front();
        }
        if (state.ended)
            break;
        if (!ReadRecord()) {
            // Before the first record there are no group totals to index, so with no records the
            // groups must not be closed.
            if (state.started)
                CloseGroups(0);
            const bool anyTotal = std::any_of(run.definition.columns.begin(), run.definition.columns.end(),
                                              [](const ReportColumn& c) { return c.total != ReportColumn::Total::None; });
            // The report's last line also appears when no record was read, with a count and sums
            // of 0. An empty summary text gives way to "Report total" if a column has a total;
            // otherwise there is no such line.
            if (!run.definition.summary.isEmpty() || anyTotal) {
                const QString count = QString::number(state.grand.count);
                const QString label = FillPlaceholders(
                    run.definition.summary.isEmpty() ? QStringLiteral("Report total") : run.definition.summary,
                    [&](const QString& name) -> std::optional<QString> {
                        if (name == u"count")
                            return count;
                        return Formula(name);
                    });
                Element summary;
                summary.kind = Element::Kind::Summary;
                summary.cells = anyTotal ? TotalCells(label, state.grand) : QStringList{label};
                pending.push_back(summary);
            }
            // Set only after the closing lines are queued, so a start point saved while they are
            // being placed holds both the lines and the mark, and resuming there does not make
            // them a second time.
            state.ended = true;
            records.reset();
        }
    }
    doc.endDoc();
}

ReportPages::ReportPages(std::shared_ptr<db::Database> database, ReportRun run) : m_impl(std::make_unique<Impl>())
{
    m_impl->database = std::move(database);
    m_impl->run = std::move(run);
}

ReportPages::~ReportPages() = default;

bool ReportPages::Open(QString* error)
{
    return m_impl->Open(error);
}

// Lays out the whole report on the first call and answers from the start points after that. An
// opened report without records still has one page, with its title and heading; one that is not
// open has none.
int ReportPages::pageCount()
{
    Impl& d = *m_impl;
    if (!d.opened)
        return 0;
    if (!d.counted) {
        d.recordCheckpoints = true;
        d.stopAfterPage = -1;
        d.StartPass(Checkpoint());
        // Pages are counted, not kept.
        d.doc.setPageSink([](const print::Page&) {});
        d.RunPass();
        d.recordCheckpoints = false;
        d.counted = true;
        d.recordCount = d.state.grand.count;
    }
    return int(d.checkpoints.size());
}

// Calls pageCount first because the start points must exist before one can be resumed. An index
// outside the report gives an empty page.
print::Page ReportPages::page(int index)
{
    Impl& d = *m_impl;
    if (index < 0 || index >= pageCount())
        return print::Page();
    print::Page shown;
    // Index 2 is page 3: the pass resumes at page 3 and stops when BreakPage reaches page 4. On
    // the last page no such break comes, and the pass runs to its normal end.
    d.stopAfterPage = index + 1;
    d.StartPass(d.checkpoints[size_t(index)]);
    d.doc.setPageSink([&shown, index](const print::Page& page) {
        if (page.number == index + 1)
            shown = page;
    });
    d.RunPass();
    d.stopAfterPage = -1;
    return shown;
}

print::Orientation ReportPages::orientation() const
{
    return m_impl->run.definition.orientation;
}

void ReportPages::setOrientation(print::Orientation orientation)
{
    if (orientation == m_impl->run.definition.orientation)
        return;
    m_impl->run.definition.orientation = orientation;
    // Start points hold for one page size only, as another width and height put the breaks
    // elsewhere. The next pageCount lays the report out again; the statement and the record
    // positions do not depend on the orientation and are kept.
    m_impl->counted = false;
    m_impl->checkpoints.clear();
    if (m_impl->opened)
        m_impl->SetUpLayout();
}

// Makes a full pass of its own from page 1 without recording, so pages need not be counted
// beforehand, and start points already kept remain usable by page().
bool ReportPages::Write(print::PageWriter& writer, QString* error)
{
    Impl& d = *m_impl;
    if (!d.opened) {
        if (error)
            *error = QStringLiteral("The report's records are not open.");
        return false;
    }
    bool failed = false;
    d.recordCheckpoints = false;
    d.stopAfterPage = -1;
    d.StartPass(Checkpoint());
    d.doc.setPageSink([&](const print::Page& page) {
        if (!failed && !writer.addPage(page))
            failed = true;
    });
    d.RunPass();
    d.recordCount = d.state.grand.count;
    return writer.end(error);
}

int ReportPages::RecordCount() const
{
    return m_impl->recordCount;
}

// Opens the report before the writer is created, so a selection or table that cannot be read is
// reported without the writer being set up for the file.
bool WriteReportPdf(std::shared_ptr<db::Database> database, const ReportRun& run, const QString& file, QString* error)
{
    ReportPages pages(std::move(database), run);
    if (!pages.Open(error))
        return false;
    const auto writer = print::pdfPageWriter(file);
    return pages.Write(*writer, error);
}

bool PrintReport(std::shared_ptr<db::Database> database, const ReportRun& run, QPrinter& printer, QString* error)
{
    ReportPages pages(std::move(database), run);
    if (!pages.Open(error))
        return false;
    // With a print sink installed the report is handed over as a page source. Otherwise its pages
    // go to the printer's writer one by one in a single pass.
    if (print::printSinkInstalled())
        return print::sendToPrinter(pages, printer, error);
    const auto writer = print::printerPageWriter(printer);
    return pages.Write(*writer, error);
}

} // namespace orvane::reporting
