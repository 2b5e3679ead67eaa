#pragma once

#include <functional>

#include "GridModel.h"

#include <QPointer>
#include <memory>

namespace db {
class Recordset;
}

namespace ui {

class DataControl;

// A grid model over a data control's record set. It reads through a clone
// of the record set, so fetching rows never moves the data control's
// current record, and fetches rows in pages as the view asks
// (canFetchMore/fetchMore): opening a listing of a million rows reads one
// page. Edits go through the data control (EditField), which stores the row
// when another row becomes current; with AllowAddNew the model shows one
// empty new-record row at the end once every row is fetched.
//
// Rebuilds itself when the data control gets a new record set.
// GUI thread only.
class RecordsetModel : public GridModel {
    Q_OBJECT
public:
    explicit RecordsetModel(DataControl* source, QObject* parent = nullptr);
    ~RecordsetModel() override;

    DataControl* Source() const { return m_source; }
    // One column per record-set field, at the same index.
    void ColumnsFromFields();

    static constexpr int PageSize = 256;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QVariant RawValue(int row, int column) const override;
    QByteArray RowBookmark(int row) const override;
    int RowOfBookmark(const QByteArray& bookmark) override;
    void Reload() override;

    int FetchedRows() const { return static_cast<int>(m_rows.size()); }
    bool AllowAddNew() const { return m_allowAddNew; }
    void SetAllowAddNew(bool allow);
    bool IsNewRow(int row) const;

    // Keeps the present columns when the record set changes (HoldFields).
    void SetHoldFields(bool hold) { m_holdFields = hold; }

    // Unbound columns, as the grid component's were: a column added here
    // holds no field of the record set; its cells show what fetch gives
    // for the row, and an edit of one goes to store (true when taken), not
    // to the record set. The columns stay through new record sets.
    using UnboundFetch = std::function<QVariant(int row, int column)>;
    using UnboundStore = std::function<bool(int row, int column, const QVariant& value)>;
    int AppendUnboundColumn(GridColumn column);
    void SetUnboundHandlers(UnboundFetch fetch, UnboundStore store);
    bool IsUnbound(int column) const;

private:
    struct Row {
        QByteArray bookmark;
        QVariantList values;
    };
    void OnRecordsetChanged();
    void OnRecordStored(const QByteArray& bookmark, bool wasNew);
    void OnRecordDeleted(const QByteArray& bookmark);
    Row ReadRow(db::Recordset& reader) const;
    int FieldOf(int column) const;
    // A field of the record being added through the new-record row (null
    // while no add is pending).
    QVariant PendingNewValue(int field) const;
    void MapFields();
    QString PlainText(int row, int column) const override;

    QPointer<DataControl> m_source;
    std::unique_ptr<db::Recordset> m_reader;   // walks forward for fetchMore
    std::unique_ptr<db::Recordset> m_lookup;   // reads single rows by bookmark
    std::vector<Row> m_rows;
    std::vector<int> m_fieldOfColumn;
    bool m_atEnd = true;
    bool m_allowAddNew = false;
    bool m_holdFields = false;
    std::vector<GridColumn> m_unbound;
    UnboundFetch m_fetch;
    UnboundStore m_store;
};

} // namespace ui
