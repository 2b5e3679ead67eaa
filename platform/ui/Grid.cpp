/*
 * Shows and edits rows in a table view through a replaceable model: either rows kept in the grid
 * or the records of a DataControl. When bound, the current row and the current record follow each
 * other: currentChanged sends the row's bookmark to the control, and FollowDataControl answers its
 * Reposition, with m_following stopping that answer from starting another move. Column settings
 * live in the model, so they go when the model is replaced; set the source first and the columns
 * after it. Widths and the row height are also kept in twips beside the header's pixels.
 */
#include "Grid.h"

#include "DataControl.h"
#include "Msg.h"
#include "RecordsetModel.h"
#include "RowStoreModel.h"
#include "Twips.h"
#include "db/DbError.h"
#include "db/Recordset.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <stdexcept>

namespace ui {

namespace {
// Editors by column kind: a drop-down list for value items, a length limit
// for text, a small arrow for cell buttons.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(Grid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Each combo item carries its value as data and shows its display text, or the value when that
    // is empty. With translate on, only listed items can be picked; otherwise other text may be
    // typed too.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        const GridColumn& column = m_grid->Column(index.column());
        if (column.dropDown) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(!column.translate);
            for (const ValueItem& item : column.valueItems)
                combo->addItem(item.display.isEmpty() ? item.value.toString() : item.display, item.value);
            return combo;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            if (column.maxLength > 0)
                line->setMaxLength(column.maxLength);
            if (column.secret)
                line->setEchoMode(QLineEdit::Password);
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QString text = index.data(Qt::EditRole).toString();
            // Matched on the stored value, not on the text shown; when two items share a value,
            // the later one wins.
            int found = -1;
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemData(i).toString() == text)
                    found = i;
            if (found >= 0)
                combo->setCurrentIndex(found);
            else if (combo->isEditable())
                combo->setEditText(text);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const int i = combo->currentIndex();
            // Typing can leave currentIndex on the item picked before, so its value counts only
            // while its text still matches. With value 1 shown as "Open", picking it writes "1",
            // while typing "Opened" over it writes "Opened".
            const bool picked = i >= 0 && combo->itemText(i) == combo->currentText();
            model->setData(index, picked ? combo->itemData(i).toString() : combo->currentText(), Qt::EditRole);
            return;
        }
        // A password box starts empty: leaving it empty keeps the password.
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line && line->text().isEmpty() && m_grid->Column(index.column()).secret)
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // The count is tested first because Column() throws on a bad index, and no exception may
        // leave a paint call.
        if (index.column() < m_grid->ColumnCount() && m_grid->Column(index.column()).button) {
            const QRect r = option.rect;
            // The arrow sits in a square at the right edge, at most 16 pixels and centred in
            // height: a cell 20 high gives a side of 16 starting 2 down, a cell 12 high a side of
            // 12 with no offset.
            const int side = std::min(r.height(), 16);
            const QRect box(r.right() - side, r.top() + (r.height() - side) / 2, side, side);
            painter->save();
            painter->setPen(option.palette.color(QPalette::Text));
            painter->drawText(box, Qt::AlignCenter, QStringLiteral("\u25BE"));
            painter->restore();
        }
    }

private:
    Grid* m_grid;
};
} // namespace

Grid::Grid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionsMovable(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum could otherwise keep rows taller than SetRowHeight asks for.
    verticalHeader()->setMinimumSectionSize(1);
    setItemDelegate(new GridDelegate(this));
    // A resize the grid did not make itself, such as a drag of the header, outdates the remembered
    // twips; -1 sends ColumnWidth back to the pixels.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int) {
        if (!m_settingWidth && section >= 0 && section < static_cast<int>(m_widths.size()))
            m_widths[section] = -1;
    });
    connect(this, &QAbstractItemView::clicked, this, &Grid::OnClicked);
    // Starts with an empty unbound model, so there is a model before any source is set.
    SetUnbound({});
}

Grid::~Grid() = default;

void Grid::SetModel(GridModel* model)
{
    GridModel* old = m_model;
    m_model = model;
    setModel(model);
    // Released only after the view has switched, and through the event loop, so a call still
    // running in the old model can finish.
    if (old)
        old->deleteLater();
    auto syncWidths = [this] {
        m_widths.assign(static_cast<size_t>(ColumnCount()), -1);
        ApplyColumnLayout();
        FitDefaultWidthsToCaptions();
    };
    // A reset can bring another number of columns, so m_widths is sized again each time; the
    // direct call below does it for the model as it arrives.
    connect(model, &QAbstractItemModel::modelReset, this, syncWidths);
    syncWidths();
}

void Grid::SetDataSource(DataControl* source)
{
    if (!source) {
        SetUnbound({});
        return;
    }
    SetDataSource(source, new RecordsetModel(source, this));
}

// Takes ownership of model either way: it becomes a child of the grid, or is deleted when there is
// no source.
void Grid::SetDataSource(DataControl* source, RecordsetModel* model)
{
    if (!source || !model) {
        delete model;
        SetUnbound({});
        return;
    }
    model->setParent(this);
    SetModel(model);
    // SetModel has connected modelReset by now, so a reset raised by the reload reaches the width
    // handling.
    model->Reload();
    connect(source, &DataControl::Reposition, this, &Grid::FollowDataControl);
    // Reposition reports later moves only, so the record that is already current is looked up
    // here.
    FollowDataControl();
}

DataControl* Grid::DataSource() const
{
    auto* bound = BoundModel();
    return bound ? bound->Source() : nullptr;
}

void Grid::SetUnbound(const QStringList& captions)
{
    auto* model = new RowStoreModel(this);
    std::vector<GridColumn> columns;
    for (const QString& caption : captions) {
        GridColumn column;
        column.caption = caption;
        // The caption doubles as the field name, so ColumnIndex finds the column in its first
        // pass.
        column.dataField = caption;
        columns.push_back(column);
    }
    model->SetColumns(std::move(columns));
    SetModel(model);
}

// At most one of Rows() and BoundModel() is non-null, depending on the model in place; callers
// test for null to tell bound from unbound.
RowStoreModel* Grid::Rows() const { return qobject_cast<RowStoreModel*>(m_model); }
RecordsetModel* Grid::BoundModel() const { return qobject_cast<RecordsetModel*>(m_model); }

int Grid::ColumnCount() const { return m_model ? m_model->columnCount() : 0; }

// Tries every field name before any caption, so a matching field wins over an earlier column whose
// caption matches. Gives -1 when neither does.
int Grid::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < ColumnCount(); ++i) {
        const GridColumn& c = m_model->Columns()[i];
        if (c.dataField.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    for (int i = 0; i < ColumnCount(); ++i)
        if (m_model->Columns()[i].caption.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Passing this check also proves that m_model is set, since ColumnCount() is 0 without one;
// callers use the pointer straight after it.
void Grid::CheckIndex(int index) const
{
    if (index < 0 || index >= ColumnCount())
        throw std::out_of_range("grid column index out of range");
}

// The reference points into the current model's columns, so don't keep it across a change of
// model. After changing a column through it, call ColumnsChanged() as SetColumnCaption does.
GridColumn& Grid::Column(int index)
{
    CheckIndex(index);
    return m_model->Columns()[index];
}

void Grid::ColumnsChanged()
{
    if (m_model)
        m_model->ColumnsChanged();
}

QString Grid::ColumnCaption(int index) const
{
    CheckIndex(index);
    return m_model->Columns()[index].caption;
}

void Grid::SetColumnCaption(int index, const QString& caption)
{
    Column(index).caption = caption;
    ColumnsChanged();
    FitDefaultWidthsToCaptions();
}

void Grid::FitDefaultWidthsToCaptions()
{
    // A column still at the default width is made wide enough for its
    // caption, so no heading is cut off; a width set in twips or by the user
    // stays as it was set, also across a reset of the rows.
    QHeaderView* header = horizontalHeader();
    m_settingWidth = true;
    for (int i = 0; i < ColumnCount(); ++i) {
        // Skips a column with remembered twips, a hidden one and one no longer at the default
        // size. With a default of 100 pixels and a caption needing 130, the column goes to 130 and
        // later passes leave it alone.
        if ((i < static_cast<int>(m_widths.size()) && m_widths[i] >= 0) || header->isSectionHidden(i)
            || header->sectionSize(i) != header->defaultSectionSize())
            continue;
        const int needed = header->sectionSizeHint(i);
        if (header->sectionSize(i) < needed)
            header->resizeSection(i, needed);
    }
    m_settingWidth = false;
}

double Grid::ColumnWidth(int index) const
{
    CheckIndex(index);
    // Gives back the twips as they were set; pixels are whole numbers, so converting back from
    // them could give a different figure.
    if (index < static_cast<int>(m_widths.size()) && m_widths[index] >= 0)
        return m_widths[index];
    return Twips::FromPixelsX(columnWidth(index));
}

void Grid::SetColumnWidth(int index, double twips)
{
    CheckIndex(index);
    // New entries get -1, which stands for no width set in twips.
    if (static_cast<int>(m_widths.size()) < ColumnCount())
        m_widths.resize(static_cast<size_t>(ColumnCount()), -1);
    m_settingWidth = true;
    setColumnWidth(index, std::max(0, Twips::ToPixelsX(twips)));
    m_settingWidth = false;
    m_widths[index] = twips;
}

void Grid::WidenToCaption(int index)
{
    CheckIndex(index);
    const int needed = horizontalHeader()->sectionSizeHint(index);
    // Widens but never narrows. Going through SetColumnWidth records the width as set, so
    // FitDefaultWidthsToCaptions then skips the column.
    if (columnWidth(index) < needed)
        SetColumnWidth(index, Twips::FromPixelsX(needed));
}

// An index names the model's column and stays the same when columns are moved; the position is the
// place on screen.
int Grid::ColumnOrder(int index) const
{
    CheckIndex(index);
    return horizontalHeader()->visualIndex(index);
}

void Grid::SetColumnOrder(int index, int position)
{
    CheckIndex(index);
    // CheckIndex has made sure there is at least one column, so the bounds are in order. With 5
    // columns, position 9 becomes 4.
    position = std::clamp(position, 0, ColumnCount() - 1);
    QHeaderView* header = horizontalHeader();
    header->moveSection(header->visualIndex(index), position);
}

bool Grid::ColumnVisible(int index) const
{
    CheckIndex(index);
    return !isColumnHidden(index);
}

void Grid::SetColumnVisible(int index, bool visible)
{
    CheckIndex(index);
    setColumnHidden(index, !visible);
}

void Grid::SetColumnNumberFormat(int index, const QString& format)
{
    Column(index).numberFormat = format;
    ColumnsChanged();
}

void Grid::SetColumnValueItems(int index, const std::vector<ValueItem>& items, bool translate, bool dropDown)
{
    GridColumn& column = Column(index);
    column.valueItems = items;
    column.translate = translate;
    column.dropDown = dropDown;
    ColumnsChanged();
}

void Grid::AddRegexCellStyle(int index, const QString& pattern, const QColor& foreground,
                             const QColor& background)
{
    Column(index).styles.push_back(CellStyle{QRegularExpression(pattern), foreground, background});
    ColumnsChanged();
}

void Grid::ClearCellStyles(int index)
{
    Column(index).styles.clear();
    ColumnsChanged();
}

double Grid::RowHeight() const
{
    if (m_rowHeight >= 0)
        return m_rowHeight;
    return Twips::FromPixelsY(verticalHeader()->defaultSectionSize());
}

void Grid::SetRowHeight(double twips)
{
    m_rowHeight = twips;
    verticalHeader()->setDefaultSectionSize(std::max(1, Twips::ToPixelsY(twips)));
}

void Grid::SetDividerStyle(int style)
{
    m_dividerStyle = style;
    setShowGrid(style != 0);
    // Only style 2 has a line colour of its own; the empty sheet takes it off again for the
    // others.
    setStyleSheet(style == 2 ? QStringLiteral("QTableView { gridline-color: #404040; }") : QString());
}

bool Grid::AllowUpdate() const { return m_model && m_model->AllowUpdate(); }

void Grid::SetAllowUpdate(bool allow)
{
    if (m_model)
        m_model->SetAllowUpdate(allow);
}

bool Grid::focusNextPrevChild(bool next)
{
    // The table's own version uses Tab to go from cell to cell. A grid that can't be edited takes
    // the plain widget's, so Tab moves on to the next control.
    return AllowUpdate() ? QTableView::focusNextPrevChild(next) : QWidget::focusNextPrevChild(next);
}

bool Grid::AllowAddNew() const { return BoundModel() && BoundModel()->AllowAddNew(); }

void Grid::SetAllowAddNew(bool allow)
{
    if (auto* bound = BoundModel()) {
        bound->SetAllowAddNew(allow);
        // If the record set is already adding, the row to show depends on this setting, so it is
        // worked out again.
        FollowDataControl();
    }
}

void Grid::MoveToNewRow()
{
    auto* bound = BoundModel();
    if (!bound || !bound->AllowAddNew())
        return;
    // A cell still open in its editor goes into its own row first.
    CommitEdit();
    // The new-record row is looked for at the very end, so rows that are fetched in steps must all
    // be in first; a long record set is read through here.
    while (bound->canFetchMore(QModelIndex()))
        bound->fetchMore(QModelIndex());
    const int row = bound->rowCount() - 1;
    if (row < 0 || !bound->IsNewRow(row))
        return;
    // The new row begins at its first cell on screen, ready for typing.
    int first = 0;
    // Walks in screen order, because columns can be moved or hidden; if all are hidden, column 0
    // is used.
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
        const int logical = horizontalHeader()->logicalIndex(visual);
        if (!isColumnHidden(logical)) {
            first = logical;
            break;
        }
    }
    setCurrentIndex(bound->index(row, first));
}

QList<QByteArray> Grid::SelectedBookmarks() const
{
    QList<QByteArray> bookmarks;
    if (!m_model || !selectionModel())
        return bookmarks;
    QModelIndexList rows = selectionModel()->selectedRows();
    // Qt promises no order for selected rows, so they are sorted to give the bookmarks from top to
    // bottom.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows) {
        const QByteArray bookmark = m_model->RowBookmark(index.row());
        // Rows without a bookmark are left out, so the list can be shorter than the selection.
        if (!bookmark.isEmpty())
            bookmarks << bookmark;
    }
    return bookmarks;
}

void Grid::ClearSelectedBookmarks()
{
    if (selectionModel())
        selectionModel()->clearSelection();
}

int Grid::CurrentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
int Grid::CurrentColumn() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

void Grid::SetCurrentColumn(int index)
{
    CheckIndex(index);
    // Without a current row the first one is used; NoUpdate moves the cell but leaves the selected
    // rows as they are.
    const int row = std::max(0, CurrentRow());
    if (m_model->rowCount() > 0)
        selectionModel()->setCurrentIndex(m_model->index(row, index), QItemSelectionModel::NoUpdate);
}

QString Grid::CellText(int row, int column) const
{
    CheckIndex(column);
    return m_model->DisplayText(row, column);
}

QVariant Grid::CellValue(int row, int column) const
{
    CheckIndex(column);
    return m_model->RawValue(row, column);
}

void Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    auto* bound = BoundModel();
    // A move within the same row must not leave the record, and a move made by FollowDataControl
    // must not be sent back to the control.
    if (!bound || m_following || !current.isValid() || current.row() == previous.row())
        return;
    const QByteArray bookmark = bound->RowBookmark(current.row());
    if (bookmark.isEmpty() || !bound->Source())
        return;
    try {
        bound->Source()->GoToBookmark(bookmark);
    } catch (const db::Error& error) {
        Msg::Show(this, error.message(), Msg::Buttons::Ok, Msg::Icon::Exclamation);
    }
}

void Grid::FollowDataControl()
{
    auto* bound = BoundModel();
    DataControl* source = bound ? bound->Source() : nullptr;
    if (!source || !source->Recordset() || m_following)
        return;
    db::Recordset* rs = source->Recordset();
    QByteArray bookmark;
    try {
        // There is no current record at either end, so the bookmark stays empty there, as it does
        // when reading it fails.
        if (rs->IsOpen() && !rs->AtBOF() && !rs->AtEOF())
            bookmark = rs->Bookmark();
    } catch (const db::Error&) {
    }
    int row = -1;
    // A record being added is shown on the last row instead of being looked up by bookmark.
    if (rs->IsOpen() && rs->EditMode() == db::EditMode::Add && bound->AllowAddNew())
        row = bound->rowCount() - 1;
    else
        row = bound->RowOfBookmark(bookmark);
    // Set around the move because setCurrentIndex calls currentChanged before it returns.
    m_following = true;
    if (row >= 0 && row < bound->rowCount())
        selectionModel()->setCurrentIndex(bound->index(row, std::max(0, currentIndex().column())),
                                          QItemSelectionModel::NoUpdate);
    m_following = false;
}

void Grid::CommitEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    QWidget* editor = QApplication::focusWidget();
    // The focus may be deeper than the editor, as in the line edit of an editable combo, so this
    // climbs to the direct child of the viewport. With the focus outside the grid it ends at null
    // and nothing is committed.
    while (editor && editor->parentWidget() != viewport())
        editor = editor->parentWidget();
    if (!editor)
        return;
    commitData(editor);
    // NoHint closes the editor without opening the next cell's.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void Grid::OnClicked(const QModelIndex& index)
{
    if (!index.isValid() || index.column() >= ColumnCount())
        return;
    GridColumn& column = Column(index.column());
    if (column.button)
        emit ButtonClicked(index.column());
    if (column.yesNo && m_model->CanWrite(index.column())) {
        const QVariant raw = m_model->RawValue(index.row(), index.column());
        // Null counts as off, so a click turns Null or 0 into -1, and any other value into 0.
        const bool on = !raw.isNull() && raw.toLongLong() != 0;
        m_model->setData(index, QVariant(qint64(on ? 0 : -1)), Qt::EditRole);
    }
}

void Grid::ApplyColumnLayout()
{
    // Puts a row height set in twips back on the header when a model is set or reset; a negative
    // m_rowHeight means none was set.
    if (m_rowHeight >= 0)
        verticalHeader()->setDefaultSectionSize(std::max(1, Twips::ToPixelsY(m_rowHeight)));
}

void Grid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Taken before the base class handles the event, since that may scroll or open an editor and
    // change what lies under the pointer.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (index.isValid())
        emit RowDoubleClicked(index.row());
}

} // namespace ui
