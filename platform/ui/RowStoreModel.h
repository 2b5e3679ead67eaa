#pragma once

#include "GridModel.h"

#include <QVariantList>
#include <vector>

namespace ui {

// The model of an unbound grid: rows the program puts in. Bookmarks are the
// row numbers as text. GUI thread only.
class RowStoreModel : public GridModel {
    Q_OBJECT
public:
    explicit RowStoreModel(QObject* parent = nullptr);

    void AddRow(const QVariantList& values);
    void InsertRow(int row, const QVariantList& values);
    void RemoveRow(int row);
    void Clear();
    void SetValue(int row, int column, const QVariant& value);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    QVariant RawValue(int row, int column) const override;
    QByteArray RowBookmark(int row) const override;
    int RowOfBookmark(const QByteArray& bookmark) override;
    void Reload() override {}

private:
    std::vector<QVariantList> m_rows;
};

} // namespace ui
