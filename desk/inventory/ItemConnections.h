#pragma once

#include "desk/inventory/InventoryWrites.h"

#include <QString>

namespace db {
class Database;
}

// Connections between inventory items (table Item_Connect). A connection is
// a pair of rows, one per direction: (A, B, B's product, B's description)
// lists B on A's Connect tab and (B, A, ...) lists A on B's. The product
// and description are copies taken when the pair is connected.
namespace orvane::inventory {

// The current item's side of a connection, as the items window shows it.
struct ConnectingItem {
    QString itemId;
    QString productCode;
    QString description;
};

// The rows listed on itemId's Connect tab (no order asked for).
QString ConnectionsStatement(const QString& itemId);
// The pick list of the items itemId can be connected to: every other item,
// in key order.
QString ConnectionPickListStatement(const QString& itemId);

// Connects item to other in one write transaction: each of the two rows is
// written unless a row with its key is there already, so connecting a
// connected pair writes nothing, and a pair missing one row gets it back.
// Nothing is written when other is the item itself or no longer in Items.
// rows: the rows written (0, 1 or 2).
WriteOutcome ConnectItems(db::Database& database, const ConnectingItem& item, const QString& other);

// Deletes the connection of itemId and childItem: the row and its mirror,
// in one write transaction. rows: the rows deleted.
WriteOutcome DeleteConnection(db::Database& database, const QString& itemId, const QString& childItem);

// Every connection of itemId, on both sides (the item is being deleted).
WriteOutcome DeleteItemConnections(db::Database& database, const QString& itemId);

} // namespace orvane::inventory
