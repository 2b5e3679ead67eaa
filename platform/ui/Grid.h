#pragma once

#include "GridColumn.h"

#include <QByteArray>
#include <QList>
#include <QTableView>

namespace ui {

class DataControl;
class GridModel;
class RecordsetModel;
class RowStoreModel;

// The data grid (`TDBGrid1`...): a table view over a data control's record
// set (bound) or over rows of its own (unbound). Column properties address
// columns by their index in the column collection; widths and the row
// height are in twips; Order is a column's display position (0 = leftmost).
//
// A bound grid follows its data control: the current row is the control's
// current record, and clicking another row makes that record current
// through the control (a bookmark action of its validate event).
// Column calls throw std::out_of_range for an index the grid does not have.
// GUI thread only.
class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // Binds to a data control, one column per field (or unbinds with nullptr).
    void SetDataSource(DataControl* source);
    // Binds through a model of the caller's (the grid takes it over): a
    // RecordsetModel that reads its rows another way, such as by position.
    void SetDataSource(DataControl* source, RecordsetModel* model);
    DataControl* DataSource() const;
    // Makes the grid unbound with these column captions.
    void SetUnbound(const QStringList& captions);
    RowStoreModel* Rows() const;          // unbound grids; nullptr when bound
    RecordsetModel* BoundModel() const;   // bound grids; nullptr when unbound
    GridModel* Model() const { return m_model; }

    int ColumnCount() const;
    // By data field or caption, letter case ignored; -1 when absent.
    int ColumnIndex(const QString& name) const;
    GridColumn& Column(int index);
    // After changing Column(i) in place.
    void ColumnsChanged();

    QString ColumnCaption(int index) const;
    void SetColumnCaption(int index, const QString& caption);
    double ColumnWidth(int index) const;
    void SetColumnWidth(int index, double twips);
    // Widens a column that is narrower than its heading needs (the width
    // then counts as set in twips); a wider one stays as it is.
    void WidenToCaption(int index);
    int ColumnOrder(int index) const;
    void SetColumnOrder(int index, int position);
    bool ColumnVisible(int index) const;
    void SetColumnVisible(int index, bool visible);
    void SetColumnNumberFormat(int index, const QString& format);
    // translate: show the items' display texts; dropDown: edit with a list.
    void SetColumnValueItems(int index, const std::vector<ValueItem>& items,
                             bool translate, bool dropDown);
    // A regular-expression cell style on a column.
    void AddRegexCellStyle(int index, const QString& pattern,
                           const QColor& foreground, const QColor& background = QColor());
    void ClearCellStyles(int index);

    double RowHeight() const;
    void SetRowHeight(double twips);
    // 0 none, 2 dark grey lines (as the layouts set it); other values show
    // the default lines.
    int DividerStyle() const { return m_dividerStyle; }
    void SetDividerStyle(int style);

    bool AllowUpdate() const;
    void SetAllowUpdate(bool allow);
    bool AllowAddNew() const;
    void SetAllowAddNew(bool allow);
    // Puts the current cell on the new-record row's first cell on screen,
    // after a cell still open in its editor has gone into its own row.
    void MoveToNewRow();
    // Writes a cell still open in its editor into the row and closes the editor.
    void CommitEdit();

    // The highlighted rows' bookmarks, in row order.
    QList<QByteArray> SelectedBookmarks() const;
    void ClearSelectedBookmarks();
    int CurrentRow() const;
    int CurrentColumn() const;
    void SetCurrentColumn(int index);
    QString CellText(int row, int column) const;
    QVariant CellValue(int row, int column) const;

signals:
    // A cell button (GridColumn::button) was clicked.
    void ButtonClicked(int column);
    void RowDoubleClicked(int row);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Tab walks the cells only of a grid that can be edited; from any other
    // it moves on to the next control.
    bool focusNextPrevChild(bool next) override;

private:
    void SetModel(GridModel* model);
    void FollowDataControl();
    void CheckIndex(int index) const;
    void OnClicked(const QModelIndex& index);
    void ApplyColumnLayout();
    void FitDefaultWidthsToCaptions();

    GridModel* m_model = nullptr;
    int m_dividerStyle = 1;
    bool m_following = false;
    bool m_settingWidth = false;
    // Widths as set in twips (negative: not set, read from the view), so a
    // width set and read back keeps its fractions.
    std::vector<double> m_widths;
    double m_rowHeight = -1;
};

} // namespace ui
