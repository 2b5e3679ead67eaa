/*
 * Feeds a grid from a record set without holding all its rows. Reload clones the data control's
 * record set, fixes the row count and maps columns to fields; after that the getters reach a cell
 * through RowAt and LoadPage, which reads a whole page on first use and keeps a limited number of
 * pages. The clone m_reader is shared by page loads and bookmark searches, so each sets its
 * position before reading. Rows and count stay as read until the next Reload.
 */
#include "desk/listings/ListingModel.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/FieldText.h"

#include <QRegularExpression>
#include <algorithm>

namespace orvane {

namespace {

// An opening bracket counts as a statement too; anything else is taken for the name of a table or
// stored query.
bool IsStatement(const QString& source)
{
    static const QRegularExpression select(QStringLiteral("^\\s*(select|transform|\\()"),
                                           QRegularExpression::CaseInsensitiveOption);
    return select.match(source).hasMatch();
}

} // namespace

// Lets the database count instead of walking the rows. The result is -1, never an exception for a
// database error, when the source is empty or cannot be counted, so callers can tell failure from
// 0 rows.
int CountRows(db::Database& database, const QString& recordSource, const QVariantList& parameters)
{
    if (recordSource.trimmed().isEmpty())
        return -1;
    QString sql;
    if (IsStatement(recordSource)) {
        QString inner = recordSource.trimmed();
        // A semicolon inside the brackets would end the statement early. "SELECT * FROM T;"
        // becomes "SELECT Count(*) FROM (SELECT * FROM T)".
        while (inner.endsWith(QLatin1Char(';')))
            inner.chop(1);
        sql = QStringLiteral("SELECT Count(*) FROM (") + inner + QStringLiteral(")");
    } else {
        // The brackets let a name contain blanks.
        sql = QStringLiteral("SELECT Count(*) FROM [") + recordSource.trimmed() + QStringLiteral("]");
    }
    try {
        auto counted = database.OpenRecordset(sql, db::RecordsetType::Snapshot, parameters);
        if (counted->AtEOF())
            return -1;
        return int(counted->Value(0).toLongLong());
    } catch (const db::Error&) {
        return -1;
    }
}

ListingModel::ListingModel(ui::DataControl* source, Counter counter, QObject* parent)
    : ui::RecordsetModel(source, parent), m_counter(std::move(counter))
{
}

ListingModel::~ListingModel() = default;

int ListingModel::CachedRows() const
{
    int rows = 0;
    for (const auto& page : m_pages)
        rows += int(page->rows.size());
    return rows;
}

// Starts afresh: pages, reader and count are dropped inside the model reset, so views discard
// their old indexes. The columns survive when the fields are the same, which keeps the user's
// layout over a refresh.
void ListingModel::Reload()
{
    beginResetModel();
    m_pages.clear();
    m_pageOrder.clear();
    m_reader.reset();
    m_count = 0;
    QStringList names;
    std::vector<db::FieldType> types;
    db::Recordset* rs = Source() ? Source()->Recordset() : nullptr;
    if (rs && rs->IsOpen()) {
        try {
            // Page reads move the position about; on a clone they leave the window's current row
            // alone.
            m_reader = rs->Clone();
            for (int i = 0; i < m_reader->FieldCount(); ++i) {
                names << m_reader->FieldName(i);
                types.push_back(m_reader->FieldTypeAt(i));
            }
            // Without a counter, or when it gives a negative number, the walk below finds the
            // count.
            int count = m_counter ? m_counter() : -1;
            if (count < 0) {
                // A source the database cannot count: walk it once.
                count = 0;
                if (!(m_reader->AtBOF() && m_reader->AtEOF())) {
                    m_reader->MoveLast();
                    count = m_reader->AbsolutePosition() + 1;
                }
            }
            m_count = std::max(0, count);
        } catch (const db::Error&) {
            m_count = 0;   // an empty record set has no rows to move to
        }
    }
    // A closed record set (the window unloading) keeps the columns, so the
    // layout saved after it is the grid's.
    const bool open = rs && rs->IsOpen();
    // Names are compared in order, so the same fields in another order also rebuild the columns.
    // On the first load there are no columns yet, and they are built from the fields.
    const bool sameFields = !m_columns.empty() && (!open || names == m_fieldNames);
    if (open)
        m_fieldNames = names;
    m_types = std::move(types);
    endResetModel();
    if (sameFields) {
        MapColumns();
        ColumnsChanged();
    } else {
        ColumnsFromFields();
        MapColumns();
    }
}

void ListingModel::MapColumns()
{
    // Holds one entry for each column, in column order, with -1 for a column whose field is not in
    // the record set. Such a column shows empty cells instead of failing.
    m_fieldOfColumn.clear();
    for (const ui::GridColumn& column : m_columns) {
        int field = -1;
        for (int i = 0; i < m_fieldNames.size(); ++i)
            if (m_fieldNames[i].compare(column.dataField, Qt::CaseInsensitive) == 0) {
                field = i;
                break;
            }
        m_fieldOfColumn.push_back(field);
    }
}

int ListingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

// rowCount already reports the whole count, so a view has nothing to fetch; pages are read when a
// cell is asked for.
bool ListingModel::canFetchMore(const QModelIndex&) const { return false; }

void ListingModel::fetchMore(const QModelIndex&) {}

bool ListingModel::setData(const QModelIndex&, const QVariant&, int) { return false; }

Qt::ItemFlags ListingModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// Returns the cached page or reads it, and is null only without a reader. The pointer belongs to
// the cache and may dangle once later loads have pushed the page out, so use it at once.
const ListingModel::Page* ListingModel::LoadPage(int page) const
{
    if (auto it = m_pages.find(page); it != m_pages.end())
        return it->get();
    if (!m_reader)
        return nullptr;
    auto loaded = std::make_shared<Page>();
    try {
        // Pages count from 0: with 100 rows a page, page 2 would start at position 200.
        const int first = page * RowsPerPage;
        // The record set reads the page from the nearer end in one step.
        m_reader->SetAbsolutePosition(first);
        for (int i = 0; i < RowsPerPage && first + i < m_count && !m_reader->AtEOF(); ++i) {
            Row row;
            try {
                // The bookmark is read before the values, so a row whose values fail can still
                // keep it. The row is added even when empty, because leaving it out would shift
                // the rows after it.
                row.bookmark = m_reader->Bookmark();
                row.values.reserve(m_reader->FieldCount());
                for (int f = 0; f < m_reader->FieldCount(); ++f)
                    row.values.append(m_reader->Value(f));
            } catch (const db::Error&) {
                // Deleted by another user since the listing was read: an
                // empty row until the next refresh.
                row.values.clear();
            }
            loaded->rows.push_back(std::move(row));
            m_reader->MoveNext();
        }
    } catch (const db::Error&) {
        // Fewer rows than counted: what was read stands.
    }
    // A page cut short by an error is cached as well, so the failed read is not repeated for each
    // cell painted.
    m_pages.insert(page, loaded);
    m_pageOrder.push_back(page);
    // The page loaded first goes first, however recently it was used. The new page is at the back
    // and so is the last to be dropped.
    while (int(m_pageOrder.size()) > PagesKept) {
        m_pages.remove(m_pageOrder.front());
        m_pageOrder.pop_front();
    }
    return loaded.get();
}

const ListingModel::Row* ListingModel::RowAt(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    const Page* page = LoadPage(row / RowsPerPage);
    const int at = row % RowsPerPage;
    // A page can hold fewer rows than the count promised; the rows missing from it are null here
    // and show as empty cells.
    if (!page || at >= int(page->rows.size()))
        return nullptr;
    return &page->rows[size_t(at)];
}

QVariant ListingModel::RawValue(int row, int column) const
{
    const int field = column >= 0 && column < int(m_fieldOfColumn.size()) ? m_fieldOfColumn[size_t(column)] : -1;
    const Row* r = field < 0 ? nullptr : RowAt(row);
    // A row that could not be read has no values, so the field index is checked against the row
    // itself and not only against the field list.
    if (!r || field >= r->values.size())
        return {};
    return r->values[field];
}

QString ListingModel::PlainText(int row, int column) const
{
    const int field = column >= 0 && column < int(m_fieldOfColumn.size()) ? m_fieldOfColumn[size_t(column)] : -1;
    if (field < 0 || field >= int(m_types.size()))
        return QString();
    // The field's type decides how the value is written, so the text follows the record set and
    // not the column.
    return ui::FieldText::ToText(RawValue(row, column), m_types[size_t(field)]);
}

QByteArray ListingModel::RowBookmark(int row) const
{
    const Row* r = RowAt(row);
    return r ? r->bookmark : QByteArray();
}

// Gives the row of a bookmark, or -1 when it is empty, unknown or past the counted rows. Rows
// added since the last Reload can lie there, and the grid has no line for them.
int ListingModel::RowOfBookmark(const QByteArray& bookmark)
{
    if (bookmark.isEmpty() || !m_reader)
        return -1;
    try {
        // The data control's current row is the usual question: its own
        // position answers it without a search.
        if (db::Recordset* rs = Source() ? Source()->Recordset() : nullptr;
            rs && rs->IsOpen() && !rs->AtBOF() && !rs->AtEOF() && rs->Bookmark() == bookmark) {
            const int position = rs->AbsolutePosition();
            return position < m_count ? position : -1;
        }
        // This moves the shared reader, which does no harm to paging because LoadPage sets the
        // position itself.
        m_reader->SetBookmark(bookmark);
        const int position = m_reader->AbsolutePosition();
        return position < m_count ? position : -1;
    } catch (const db::Error&) {
        return -1;
    }
}

} // namespace orvane
