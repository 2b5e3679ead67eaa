/*
 * Feeds a grid from a data control's record set through two clones: m_reader walks forward for
 * fetchMore, m_lookup jumps to single bookmarks. Rows read are cached in m_rows, and Reload drops
 * them and starts over. setData writes through the data control, whose signals for stored and
 * deleted records then update the cache in place. m_fieldOfColumn ties grid columns to field
 * indexes, so MapFields has to follow a change of columns or of reader.
 */
#include "RecordsetModel.h"

#include "DataControl.h"
#include "FieldText.h"
#include "Msg.h"
#include "db/DbError.h"
#include "db/Recordset.h"

namespace ui {

RecordsetModel::RecordsetModel(DataControl* source, QObject* parent) : GridModel(parent), m_source(source)
{
    if (!source)
        return;
    connect(source, &DataControl::RecordsetChanged, this, &RecordsetModel::OnRecordsetChanged);
    connect(source, &DataControl::RecordStored, this, &RecordsetModel::OnRecordStored);
    connect(source, &DataControl::RecordDeleted, this, &RecordsetModel::OnRecordDeleted);
    // The clones and rows go with the data control. QPointer has already cleared m_source when
    // destroyed is emitted, so the new-record row disappears too.
    connect(source, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_rows.clear();
        m_reader.reset();
        m_lookup.reset();
        m_atEnd = true;
        endResetModel();
    });
}

RecordsetModel::~RecordsetModel() = default;

// Field columns come first, so column i is field i, and the unbound ones follow. Types other than
// text, memo, date and Boolean are aligned right. Without an open record set just the unbound
// columns remain.
void RecordsetModel::ColumnsFromFields()
{
    db::Recordset* rs = m_source ? m_source->Recordset() : nullptr;
    std::vector<GridColumn> columns;
    if (rs && rs->IsOpen()) {
        for (int i = 0; i < rs->FieldCount(); ++i) {
            GridColumn column;
            column.dataField = rs->FieldName(i);
            column.caption = column.dataField;
            const db::FieldType type = rs->FieldTypeAt(i);
            if (type != db::FieldType::Text && type != db::FieldType::Memo && type != db::FieldType::Date
                && type != db::FieldType::Boolean)
                column.alignment = Qt::AlignRight | Qt::AlignVCenter;
            if (type == db::FieldType::Text)
                column.maxLength = rs->FieldSize(i);
            columns.push_back(column);
        }
    }
    for (const GridColumn& column : m_unbound)
        columns.push_back(column);
    beginResetModel();
    m_columns = std::move(columns);
    MapFields();
    endResetModel();
}

// -1 marks a column without a field, which is the case for all columns while there is no reader.
void RecordsetModel::MapFields()
{
    m_fieldOfColumn.clear();
    for (const GridColumn& column : m_columns)
        m_fieldOfColumn.push_back(m_reader ? m_reader->FieldIndex(column.dataField) : -1);
}

void RecordsetModel::Reload()
{
    beginResetModel();
    m_rows.clear();
    m_reader.reset();
    m_lookup.reset();
    m_atEnd = true;
    db::Recordset* rs = m_source ? m_source->Recordset() : nullptr;
    bool rebuildColumns = false;
    if (rs && rs->IsOpen()) {
        try {
            // Both clones are made before the move, so when an empty record set throws in
            // MoveFirst the reader still exists to give field types for the new-record row. No row
            // is read here; the view asks through canFetchMore.
            m_reader = rs->Clone();
            m_lookup = rs->Clone();
            m_reader->MoveFirst();
            m_atEnd = m_reader->AtEOF();
        } catch (const db::Error&) {
            m_atEnd = true;   // an empty record set has no first row
        }
        rebuildColumns = !m_holdFields || m_columns.empty();
    }
    endResetModel();
    // Waits for endResetModel, as ColumnsFromFields does a reset of its own. Kept columns are
    // mapped again because the same name may have another index in the new record set.
    if (rebuildColumns)
        ColumnsFromFields();
    else {
        MapFields();
        ColumnsChanged();
    }
}

void RecordsetModel::OnRecordsetChanged() { Reload(); }

// The empty dataField is what IsUnbound looks for. The copy in m_unbound lets ColumnsFromFields
// add the column again after a new record set. With 5 columns before, the result is 5.
int RecordsetModel::AppendUnboundColumn(GridColumn column)
{
    column.dataField.clear();
    m_unbound.push_back(column);
    std::vector<GridColumn> columns = m_columns;
    columns.push_back(std::move(column));
    SetColumns(std::move(columns));
    MapFields();
    return columnCount() - 1;
}

void RecordsetModel::SetUnboundHandlers(UnboundFetch fetch, UnboundStore store)
{
    m_fetch = std::move(fetch);
    m_store = std::move(store);
    ColumnsChanged();
}

// Both tests count: a column that names a field the record set lacks has no field index either,
// but it is not unbound and shows blank.
bool RecordsetModel::IsUnbound(int column) const
{
    return column >= 0 && column < columnCount() && m_columns[column].dataField.isEmpty() && FieldOf(column) < 0;
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const int extra = m_allowAddNew && m_atEnd && m_source && m_source->Recordset() ? 1 : 0;
    return static_cast<int>(m_rows.size()) + extra;
}

bool RecordsetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_reader && !m_atEnd;
}

// The page is read before beginInsertRows, which needs the exact count. With 600 records the
// fetches add 256, 256 and 88 rows; the last finds the end and, with AllowAddNew, announces 89 to
// include the new-record row. After an error the rows already read are kept and fetching stops.
void RecordsetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    std::vector<Row> page;
    bool atEnd = false;
    try {
        while (static_cast<int>(page.size()) < PageSize && !m_reader->AtEOF()) {
            page.push_back(ReadRow(*m_reader));
            m_reader->MoveNext();
        }
        atEnd = m_reader->AtEOF();
    } catch (const db::Error&) {
        atEnd = true;   // a row gone under us ends the listing here
    }
    const int first = static_cast<int>(m_rows.size());
    const int added = static_cast<int>(page.size()) + (m_allowAddNew && atEnd ? 1 : 0);
    if (added > 0)
        beginInsertRows(QModelIndex(), first, first + added - 1);
    for (Row& row : page)
        m_rows.push_back(std::move(row));
    m_atEnd = atEnd;
    if (added > 0)
        endInsertRows();
}

// The reader must stand on a record. Values are in field order, not column order, so look them up
// through FieldOf.
RecordsetModel::Row RecordsetModel::ReadRow(db::Recordset& reader) const
{
    Row row;
    row.bookmark = reader.Bookmark();
    const int fields = reader.FieldCount();
    row.values.reserve(fields);
    for (int i = 0; i < fields; ++i)
        row.values.append(reader.Value(i));
    return row;
}

// Asks the data control's own record set, not a clone, because the pending add is there. Errors
// give null.
QVariant RecordsetModel::PendingNewValue(int field) const
{
    db::Recordset* rs = m_source ? m_source->Recordset() : nullptr;
    try {
        if (rs && rs->IsOpen() && rs->EditMode() == db::EditMode::Add && field < rs->FieldCount())
            return rs->Value(field);
    } catch (const db::Error&) {
    }
    return {};
}

int RecordsetModel::FieldOf(int column) const
{
    return column >= 0 && column < static_cast<int>(m_fieldOfColumn.size()) ? m_fieldOfColumn[column] : -1;
}

QVariant RecordsetModel::RawValue(int row, int column) const
{
    const int field = FieldOf(column);
    // Tested before the range check, since the new-record row sits one past the end of m_rows.
    if (IsNewRow(row))
        return field >= 0 ? PendingNewValue(field) : QVariant();
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return {};
    if (field < 0)
        return m_fetch && IsUnbound(column) ? m_fetch(row, column) : QVariant();
    const QVariantList& values = m_rows[row].values;
    return field < values.size() ? values[field] : QVariant();
}

QString RecordsetModel::PlainText(int row, int column) const
{
    const int field = FieldOf(column);
    if (field < 0 && IsUnbound(column))
        return GridModel::PlainText(row, column);
    if (field < 0 || !m_reader)
        return QString();
    return FieldText::ToText(RawValue(row, column), m_reader->FieldTypeAt(field));
}

QByteArray RecordsetModel::RowBookmark(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[row].bookmark : QByteArray();
}

// Fetches pages until the bookmark turns up: from an empty cache, row 700 takes three. An unknown
// bookmark reads the record set to its end. The second size check ends the search when a fetch
// brought no record.
int RecordsetModel::RowOfBookmark(const QByteArray& bookmark)
{
    if (bookmark.isEmpty())
        return -1;
    for (int i = 0;; ++i) {
        if (i >= static_cast<int>(m_rows.size())) {
            if (!canFetchMore(QModelIndex()))
                return -1;
            fetchMore(QModelIndex());
            if (i >= static_cast<int>(m_rows.size()))
                return -1;
        }
        if (m_rows[i].bookmark == bookmark)
            return i;
    }
}

bool RecordsetModel::IsNewRow(int row) const
{
    return m_allowAddNew && m_atEnd && row == static_cast<int>(m_rows.size());
}

void RecordsetModel::SetAllowAddNew(bool allow)
{
    if (allow == m_allowAddNew)
        return;
    beginResetModel();
    m_allowAddNew = allow;
    endResetModel();
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = GridModel::flags(index);
    if (index.isValid() && IsNewRow(index.row()) && m_allowAddNew && index.column() < columnCount()
        && !m_columns[index.column()].locked && !m_columns[index.column()].yesNo)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_source || !m_reader)
        return false;
    const int column = index.column();
    const bool newRow = IsNewRow(index.row());
    // The new-record row needs AllowAddNew and an unlocked column; existing rows go by CanWrite.
    if (!(newRow ? m_allowAddNew && !m_columns[column].locked : CanWrite(column)))
        return false;
    const int field = FieldOf(column);
    // The value is not cached here: dataChanged makes the view ask again, and RawValue gets it
    // from m_fetch.
    if (field < 0 && IsUnbound(column) && !newRow && m_store) {
        if (!m_store(index.row(), column, value))
            return false;
        emit dataChanged(index, index);
        return true;
    }
    if (field < 0)
        return false;
    const db::FieldType type = m_reader->FieldTypeAt(field);
    const QVariant stored = value.typeId() == QMetaType::QString ? FieldText::FromText(value.toString(), type) : value;
    try {
        if (newRow)
            m_source->EditNewRecordField(m_columns[column].dataField, stored);
        else
            m_source->EditField(m_rows[index.row()].bookmark, m_columns[column].dataField, stored);
    } catch (const db::Error& error) {
        Msg::Show(nullptr, error.message(), Msg::Buttons::Ok, Msg::Icon::Exclamation);
        return false;
    }
    // The cache changes after the data control has accepted the edit, so a refused one leaves the
    // old value. The new-record row is tested again below, as a record stored during the call
    // would make this index an ordinary row.
    if (!newRow) {
        // Show the pending edit until the row is stored or dropped.
        m_rows[index.row()].values[field] = stored;
        emit dataChanged(index, index);
    } else if (IsNewRow(index.row())) {
        // The new row shows what is typed into it until it is stored.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    }
    return true;
}

// Reads the record back through m_lookup, so m_reader keeps its place for the next fetch. With 10
// rows and the new-record row at 10, an added record takes 10 and the empty row moves to 11. An
// edited record not yet fetched is passed over.
void RecordsetModel::OnRecordStored(const QByteArray& bookmark, bool wasNew)
{
    if (!m_lookup || bookmark.isEmpty())
        return;
    Row row;
    try {
        m_lookup->SetBookmark(bookmark);
        row = ReadRow(*m_lookup);
    } catch (const db::Error&) {
        return;
    }
    if (wasNew) {
        // Joins the end of what is fetched; a later fetch does not see it
        // (the reader's key set was taken before the add).
        const int at = static_cast<int>(m_rows.size());
        beginInsertRows(QModelIndex(), at, at);
        m_rows.push_back(std::move(row));
        endInsertRows();
        return;
    }
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        if (m_rows[i].bookmark == bookmark) {
            m_rows[i] = std::move(row);
            emit dataChanged(index(i, 0), index(i, columnCount() - 1));
            return;
        }
    }
}

// A record not yet fetched has no row to remove. Returns at once after the erase, which shifts the
// later indexes.
void RecordsetModel::OnRecordDeleted(const QByteArray& bookmark)
{
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        if (m_rows[i].bookmark == bookmark) {
            beginRemoveRows(QModelIndex(), i, i);
            m_rows.erase(m_rows.begin() + i);
            endRemoveRows();
            return;
        }
    }
}

} // namespace ui
