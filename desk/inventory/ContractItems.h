#pragma once

#include "desk/inventory/InventoryWrites.h"

#include <QString>

namespace db {
class Database;
}

// The items a service contract covers: the Items rows whose ContractId is
// the contract's id. An item belongs to one contract at most.
namespace orvane::inventory {

// The contract's items, in key order.
QString ContractItemsStatement(const QString& contractId);
// The pick list of items that can be added to the contract: every item not
// on it, those of other contracts included, in key order.
QString ContractPickListStatement(const QString& contractId);

// Puts item itemId on contract contractId (moving it from another contract).
// rows: 1, or 0 when the item is gone.
WriteOutcome AddItemToContract(db::Database& database, const QString& contractId, const QString& itemId);

// Takes item itemId off its contract; the item stays in the inventory.
WriteOutcome RemoveItemFromContract(db::Database& database, const QString& itemId);

} // namespace orvane::inventory
