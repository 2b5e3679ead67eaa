#pragma once

#include "db/TableDef.h"
#include "ui/DataControl.h"
#include "ui/RecordsetModel.h"

#include <QHash>
#include <QVariantList>
#include <deque>
#include <functional>
#include <memory>

namespace db {
class Database;
class Recordset;
}

namespace orvane {

// The number of rows a record source holds, asked of the database with
// count(*) (a table name, or a Select with its '?' parameters). -1 when the
// database cannot count it that way.
int CountRows(db::Database& database, const QString& recordSource, const QVariantList& parameters = {});

// The grid model of a listing: as many rows as the record source counts,
// each read by its position when the view shows it, in pages kept in a
// small cache. Opening a listing of a million rows reads one page, and a
// jump to its last row reads the pages around it, not the rows between.
//
// The row count comes from the counter given (count(*) of the listing's
// statement); a row the record set no longer has (deleted by another user
// since) shows empty until the next refresh. Columns are kept when a new
// record set has the same fields, so widths and hidden columns survive a
// refresh or a filter. Read-only. GUI thread only.
class ListingModel : public ui::RecordsetModel {
    Q_OBJECT
public:
    using Counter = std::function<int()>;
    ListingModel(ui::DataControl* source, Counter counter, QObject* parent = nullptr);
    ~ListingModel() override;

    static constexpr int RowsPerPage = 128;
    static constexpr int PagesKept = 16;

    // The row count the last reload asked for (0 when there is none).
    int Count() const { return m_count; }
    int CachedRows() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QVariant RawValue(int row, int column) const override;
    QByteArray RowBookmark(int row) const override;
    int RowOfBookmark(const QByteArray& bookmark) override;
    void Reload() override;

protected:
    QString PlainText(int row, int column) const override;

private:
    struct Row {
        QByteArray bookmark;
        QVariantList values;
    };
    struct Page {
        std::vector<Row> rows;
    };
    const Row* RowAt(int row) const;
    const Page* LoadPage(int page) const;
    void MapColumns();

    Counter m_counter;
    int m_count = 0;
    std::unique_ptr<db::Recordset> m_reader;
    std::vector<int> m_fieldOfColumn;
    std::vector<db::FieldType> m_types;
    QStringList m_fieldNames;
    mutable QHash<int, std::shared_ptr<Page>> m_pages;
    mutable std::deque<int> m_pageOrder;   // oldest first
};

} // namespace orvane
