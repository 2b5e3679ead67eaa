/*
 * Reads and writes the numbered sub-items of one item in Item_Configuration. Each write runs as a
 * lambda inside InOneTransaction: what the lambda returns becomes the outcome's rows, and a
 * db::Error thrown in it makes the write fail. Adding takes the highest stored number plus one,
 * and deleting closes the gap it leaves, which together keep the numbers running from 1 without
 * holes.
 */
#include "desk/inventory/SubItems.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"

#include <QVariant>
#include <vector>

namespace orvane::inventory {

namespace {

// Empty boxes are stored as NULL rather than as empty strings, so a cleared field and one never
// filled look the same in the table.
QVariant TextOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Max over no rows yields NULL, which counts as 0 here, so the first sub-item gets number 1. A
// db::Error is not caught and goes to the caller, which either shows 0 or fails its transaction.
int HighestNumber(db::Database& database, const QString& itemId)
{
    auto top = database.QueryValue(QStringLiteral("SELECT Max(SubItemNo) FROM Item_Configuration WHERE ItemId = ?"),
                                   {itemId});
    return top && !top->isNull() ? top->toInt() : 0;
}

} // namespace

QString SubItemsStatement(const QString& itemId)
{
    return RowsWhereTextEquals(QStringLiteral("Item_Configuration"), QStringLiteral("ItemId"), itemId,
                               QStringLiteral("SubItemNo"));
}

int NextSubItemNumber(db::Database& database, const QString& itemId)
{
    try {
        const int next = HighestNumber(database, itemId) + 1;
        database.Idle();
        return next;
    } catch (const db::Error&) {
        // 0 cannot be mistaken for a real answer, since a successful read gives 1 for an item
        // without sub-items.
        return 0;
    }
}

WriteOutcome AddSubItem(db::Database& database, const QString& itemId, const SubItemDetails& details)
{
    return InOneTransaction(database, [&] {
        // The transaction holds the write lock from its start, so no other
        // desk can store a number between this read and the insert.
        const int number = HighestNumber(database, itemId) + 1;
        database.Execute(QStringLiteral("INSERT INTO Item_Configuration "
                                        "(ItemId, SubItemNo, SubItemId, Product, ModelNo, Description) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {itemId, number, TextOrNull(details.subItemId), TextOrNull(details.product),
                          TextOrNull(details.modelNo), TextOrNull(details.description)});
        return number;
    });
}

WriteOutcome UpdateSubItem(db::Database& database, const QString& itemId, int number,
                           const SubItemDetails& details)
{
    return InOneTransaction(database, [&] {
        const int changed = database.Execute(
            QStringLiteral("UPDATE Item_Configuration SET SubItemId = ?, Product = ?, "
                           "ModelNo = ?, Description = ? WHERE ItemId = ? AND SubItemNo = ?"),
            {TextOrNull(details.subItemId), TextOrNull(details.product), TextOrNull(details.modelNo),
             TextOrNull(details.description), itemId, number});
        // An UPDATE that matches nothing is no database error; the throw is what turns it into a
        // failed save instead of a success that wrote nothing.
        if (changed == 0)
            throw db::Error(db::err::RecordDeleted, QStringLiteral("Record is deleted."));
        return changed;
    });
}

WriteOutcome DeleteSubItem(db::Database& database, const QString& itemId, int number)
{
    return InOneTransaction(database, [&] {
        const int deleted = database.Execute(
            QStringLiteral("DELETE FROM Item_Configuration WHERE ItemId = ? AND SubItemNo = ?"), {itemId, number});
        // The rest in number order; each is given a number no other row of
        // the item holds any more, so the key never meets itself.
        std::vector<int> numbers;
        {
            // The numbers are copied out and the record set is closed before the updates, so no
            // reader is open on rows that are being renumbered.
            auto rs = database.OpenRecordset(
                QStringLiteral("SELECT SubItemNo FROM Item_Configuration WHERE ItemId = ? ORDER BY SubItemNo"),
                db::RecordsetType::Snapshot, {itemId});
            for (; !rs->AtEOF(); rs->MoveNext())
                numbers.push_back(rs->Value(0).toInt());
            rs->Close();
        }
        // With 1, 2, 3, 4 stored and 2 deleted, the list is 1, 3, 4: 1 stays, 3 becomes 2, then 4
        // becomes 3. Going upwards matters, because moving 4 to 3 first would collide with the 3
        // still stored.
        int next = 1;
        for (int old : numbers) {
            if (old != next)
                database.Execute(QStringLiteral("UPDATE Item_Configuration SET SubItemNo = ? "
                                                "WHERE ItemId = ? AND SubItemNo = ?"),
                                 {next, itemId, old});
            ++next;
        }
        return deleted;
    });
}

} // namespace orvane::inventory
