#pragma once

#include "GridColumn.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <vector>

namespace ui {

// The part of a grid's model that bound and unbound grids share: the
// column collection and what a cell shows (number formats, value items,
// yes/no, cell styles). Subclasses supply the raw values.
// GUI thread only.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    // Column(i) and the Grid's column calls throw std::out_of_range for an
    // index outside the collection.
    std::vector<GridColumn>& Columns() { return m_columns; }
    const std::vector<GridColumn>& Columns() const { return m_columns; }
    void SetColumns(std::vector<GridColumn> columns);
    // Call after changing Columns() in place (formats, items, styles).
    void ColumnsChanged();

    // The stored value of a cell and the text the grid shows for it.
    virtual QVariant RawValue(int row, int column) const = 0;
    QString DisplayText(int row, int column) const;
    // A bookmark for a row (bound: the record set's; unbound: the row number).
    virtual QByteArray RowBookmark(int row) const = 0;
    virtual int RowOfBookmark(const QByteArray& bookmark) = 0;   // -1 when not found
    // Refetches everything from the source.
    virtual void Reload() = 0;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Whether a column's cells may be written (by an editor or a yes/no click).
    bool CanWrite(int column) const;
    bool AllowUpdate() const { return m_allowUpdate; }
    void SetAllowUpdate(bool allow) { m_allowUpdate = allow; }

protected:
    // A cell's text before formats and value items.
    virtual QString PlainText(int row, int column) const;
    std::vector<GridColumn> m_columns;
    bool m_allowUpdate = false;
};

} // namespace ui
