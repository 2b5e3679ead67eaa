#pragma once

#include "desk/inventory/InventoryWrites.h"

#include <QString>

namespace db {
class Database;
}

// The sub-items of an inventory item (table Item_Configuration): numbered
// 1..n within the item, without gaps. Numbers are given and closed up inside
// one write transaction each, from the rows stored at that moment, so two
// desks adding to one item at once get different numbers.
namespace orvane::inventory {

struct SubItemDetails {
    QString subItemId;
    QString product;
    QString modelNo;
    QString description;
};

// The rows listed on itemId's Sub-Items tab, in number order.
QString SubItemsStatement(const QString& itemId);

// The number the next sub-item of itemId would get now (1 for the first);
// 0 when the table cannot be read. For showing only: AddSubItem decides.
int NextSubItemNumber(db::Database& database, const QString& itemId);

// Adds a sub-item as number n + 1, n being the highest number stored for
// the item when the write starts. rows: the number given (0 on failure).
WriteOutcome AddSubItem(db::Database& database, const QString& itemId, const SubItemDetails& details);

// Writes the details of sub-item number of itemId. A sub-item that is gone
// (another desk deleted it) fails with "Record is deleted." (3167).
WriteOutcome UpdateSubItem(db::Database& database, const QString& itemId, int number,
                           const SubItemDetails& details);

// Deletes sub-item number of itemId and numbers the rest 1, 2, .. in their
// number order, all in one write transaction. rows: the rows deleted.
WriteOutcome DeleteSubItem(db::Database& database, const QString& itemId, int number);

} // namespace orvane::inventory
