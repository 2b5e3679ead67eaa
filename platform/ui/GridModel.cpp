/*
 * Turns a cell's raw value into what a grid shows: its text, its editor text, its alignment and
 * its colours. The view asks through data(), which goes to DisplayText or PlainText, and these
 * read the subclass's RawValue. Column settings decide each step, so whoever edits them in place
 * has to call ColumnsChanged before the view repaints with them.
 */
#include "GridModel.h"

#include "db/JetValue.h"

#include <QBrush>
#include <stdexcept>

namespace ui {

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::SetColumns(std::vector<GridColumn> columns)
{
    // The number of columns may change here, so views must drop their old indexes; a reset does
    // that, while dataChanged would not.
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

void GridModel::ColumnsChanged()
{
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    // With no rows or no columns there is no last cell, and index() would give an invalid corner.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QString GridModel::PlainText(int row, int column) const
{
    return db::jet::ToJetText(RawValue(row, column));
}

QString GridModel::DisplayText(int row, int column) const
{
    const GridColumn& c = m_columns.at(column);
    const QVariant raw = RawValue(row, column);
    // Tested before the other settings, so a secret column never reaches value items or formats.
    // The mask has eight characters whatever the length of the value, and an empty value stays
    // blank.
    if (c.secret)
        return raw.isNull() || raw.toString().isEmpty() ? QString() : QStringLiteral("********");
    if (c.yesNo) {
        if (raw.isNull())
            return QString();
        // Numbers count as yes when not zero, so -1 and 1 both show Yes. The text "True" converts
        // to 0, hence the separate comparison.
        return raw.toLongLong() != 0 || raw.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("Yes")
            : QStringLiteral("No");
    }
    const QString plain = PlainText(row, column);
    // Both sides are compared as text, so a stored number 2 matches an item holding "2". The first
    // match wins and skips the number format.
    if (c.translate) {
        for (const ValueItem& item : c.valueItems)
            if (db::jet::ToJetText(item.value) == plain)
                return item.display;
    }
    if (!c.numberFormat.isEmpty() && !raw.isNull())
        return db::jet::Format(raw, c.numberFormat);
    return plain;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= columnCount())
        return {};
    const GridColumn& c = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(index.row(), index.column());
    case Qt::EditRole:
        return c.secret ? QString() : PlainText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        if (c.styles.empty())
            return {};
        const QString text = DisplayText(index.row(), index.column());
        // The first matching style with a valid colour for this role wins. If style one sets only
        // the foreground and style two sets both, a cell matching both takes its foreground from
        // one and its background from two.
        for (const CellStyle& style : c.styles) {
            if (!style.pattern.isValid() || !style.pattern.match(text).hasMatch())
                continue;
            const QColor& colour = role == Qt::ForegroundRole ? style.foreground : style.background;
            if (colour.isValid())
                return QBrush(colour);
        }
        return {};
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns[section].caption;
}

bool GridModel::CanWrite(int column) const
{
    return m_allowUpdate && column >= 0 && column < columnCount() && !m_columns[column].locked;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Yes/no cells get no editor even when CanWrite is true for them, because a click switches
    // their value.
    if (m_allowUpdate && index.column() < columnCount() && !m_columns[index.column()].locked
        && !m_columns[index.column()].yesNo)
        flags |= Qt::ItemIsEditable;
    return flags;
}

} // namespace ui
