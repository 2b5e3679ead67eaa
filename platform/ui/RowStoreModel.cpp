/*
 * Keeps grid rows in memory, in m_rows, with no record set behind them. Rows may differ in length,
 * and a cell past the end of its row reads as null. A bookmark is the row number as text, so
 * inserting or removing a row above makes it point to another row.
 */
#include "RowStoreModel.h"

namespace ui {

RowStoreModel::RowStoreModel(QObject* parent) : GridModel(parent)
{
    m_allowUpdate = true;
}

void RowStoreModel::AddRow(const QVariantList& values) { InsertRow(rowCount(), values); }

void RowStoreModel::InsertRow(int row, const QVariantList& values)
{
    // Out-of-range positions go to the nearest end; rowCount() itself appends, which AddRow uses.
    row = std::clamp(row, 0, rowCount());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(m_rows.begin() + row, values);
    endInsertRows();
}

void RowStoreModel::RemoveRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void RowStoreModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// Pads a short row with nulls: column 4 of a row with 2 values grows it to 5. CanWrite is checked
// in setData, not here.
void RowStoreModel::SetValue(int row, int column, const QVariant& value)
{
    if (row < 0 || row >= rowCount() || column < 0)
        return;
    QVariantList& values = m_rows[row];
    while (values.size() <= column)
        values.append(QVariant());
    values[column] = value;
    emit dataChanged(index(row, column), index(row, column));
}

int RowStoreModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

bool RowStoreModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !CanWrite(index.column()))
        return false;
    SetValue(index.row(), index.column(), value);
    return true;
}

QVariant RowStoreModel::RawValue(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const QVariantList& values = m_rows[row];
    return column >= 0 && column < values.size() ? values[column] : QVariant();
}

QByteArray RowStoreModel::RowBookmark(int row) const { return QByteArray::number(row); }

// Text that is not a number, or a number outside the present rows, gives -1.
int RowStoreModel::RowOfBookmark(const QByteArray& bookmark)
{
    bool ok = false;
    const int row = bookmark.toInt(&ok);
    return ok && row >= 0 && row < rowCount() ? row : -1;
}

} // namespace ui
