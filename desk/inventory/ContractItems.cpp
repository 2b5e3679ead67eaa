/*
 * Builds the SELECT texts behind a contract's item list and its pick list, and runs the updates
 * that set or clear an item's ContractId, each inside InOneTransaction.
 */
#include "desk/inventory/ContractItems.h"

#include "common/FilterSql.h"
#include "db/Database.h"

namespace orvane::inventory {

QString ContractItemsStatement(const QString& contractId)
{
    return RowsWhereTextEquals(QStringLiteral("Items"), QStringLiteral("ContractId"), contractId,
                               QStringLiteral("ItemId"));
}

QString ContractPickListStatement(const QString& contractId)
{
    // The IS NULL arm is needed because a Null ContractId compared with <> gives Null, not true,
    // so items on no contract would drop out of the list.
    return QStringLiteral("SELECT * FROM [Items] WHERE [ContractId] <> %1 OR [ContractId] IS NULL ORDER BY [ItemId]")
        .arg(SqlTextLiteral(contractId));
}

WriteOutcome AddItemToContract(db::Database& database, const QString& contractId, const QString& itemId)
{
    return InOneTransaction(database, [&] {
        return database.Execute(QStringLiteral("UPDATE Items SET ContractId = ? WHERE ItemId = ?"),
                                {contractId, itemId});
    });
}

WriteOutcome RemoveItemFromContract(db::Database& database, const QString& itemId)
{
    return InOneTransaction(database, [&] {
        return database.Execute(QStringLiteral("UPDATE Items SET ContractId = Null WHERE ItemId = ?"), {itemId});
    });
}

} // namespace orvane::inventory
