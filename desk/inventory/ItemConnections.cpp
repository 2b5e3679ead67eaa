/*
 * Keeps links between items in Item_Connect as mirrored pairs: connecting A and B stores the rows
 * (A, B) and (B, A), each with a copy of the child's product and description. One item's links can
 * therefore be listed by ItemId alone, while deletions must match both columns. The writes go
 * through InOneTransaction, so both rows change together or not at all.
 */
#include "desk/inventory/ItemConnections.h"

#include "common/FilterSql.h"
#include "db/Database.h"
#include "db/Recordset.h"

#include <QVariant>

namespace orvane::inventory {

namespace {

bool RowExists(db::Database& database, const QString& itemId, const QString& childItem)
{
    auto found = database.QueryValue(
        QStringLiteral("SELECT Count(*) FROM Item_Connect WHERE ItemId = ? AND ChildItem = ?"),
        {itemId, childItem});
    return found && found->toLongLong() > 0;
}

QVariant TextOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

QString ConnectionsStatement(const QString& itemId)
{
    return RowsWhereTextEquals(QStringLiteral("Item_Connect"), QStringLiteral("ItemId"), itemId);
}

QString ConnectionPickListStatement(const QString& itemId)
{
    return QStringLiteral("SELECT * FROM [Items] WHERE [ItemId] <> %1 ORDER BY [ItemId]").arg(SqlTextLiteral(itemId));
}

WriteOutcome ConnectItems(db::Database& database, const ConnectingItem& item, const QString& other)
{
    // Nothing to connect counts as success with 0 rows, decided before the check for an open
    // transaction.
    if (item.itemId.isEmpty() || other.isEmpty() || item.itemId == other) {
        WriteOutcome none;
        none.ok = true;
        return none;
    }
    return InOneTransaction(database, [&] {
        // The other item's product and description as they are now.
        auto found = database.OpenRecordset(
            QStringLiteral("SELECT ProductCode, Description FROM Items WHERE ItemId = ?"),
            db::RecordsetType::Snapshot, {other});
        // An item number not found in Items also ends as a success with 0 rows.
        if (found->AtEOF())
            return 0;
        const QVariant product = found->Value(0);
        const QVariant description = found->Value(1);
        found->Close();
        const QString insert = QStringLiteral(
            "INSERT INTO Item_Connect (ItemId, ChildItem, Product, Description) VALUES (?, ?, ?, ?)");
        int written = 0;
        // Each direction is checked on its own, so a half-stored pair is completed: with (A, B)
        // present and (B, A) missing, only the second insert runs and the result is 1.
        if (!RowExists(database, item.itemId, other))
            written += database.Execute(insert, {item.itemId, other, product, description});
        // The mirrored row takes its texts from the caller's item, not from Items; empty ones
        // become Null.
        if (!RowExists(database, other, item.itemId))
            written += database.Execute(insert, {other, item.itemId, TextOrNull(item.productCode),
                                                 TextOrNull(item.description)});
        return written;
    });
}

WriteOutcome DeleteConnection(db::Database& database, const QString& itemId, const QString& childItem)
{
    return InOneTransaction(database, [&] {
        // Either item may be given first; a full pair counts as 2 rows.
        return database.Execute(
            QStringLiteral("DELETE FROM Item_Connect WHERE (ItemId = ? AND ChildItem = ?) "
                           "OR (ItemId = ? AND ChildItem = ?)"),
            {itemId, childItem, childItem, itemId});
    });
}

WriteOutcome DeleteItemConnections(db::Database& database, const QString& itemId)
{
    return InOneTransaction(database, [&] {
        return database.Execute(QStringLiteral("DELETE FROM Item_Connect WHERE ItemId = ? OR ChildItem = ?"),
                                {itemId, itemId});
    });
}

} // namespace orvane::inventory
