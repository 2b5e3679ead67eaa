/*
 * Gives the inventory's writes one common path: the caller's work runs inside a transaction, and a
 * db::Error comes back as a WriteOutcome instead of being thrown.
 */
#include "desk/inventory/InventoryWrites.h"

#include "common/FilterSql.h"
#include "db/Database.h"
#include "db/DbError.h"

namespace orvane::inventory {

WriteOutcome InOneTransaction(db::Database& database, const std::function<int()>& work)
{
    WriteOutcome out;
    if (database.InTransaction()) {
        out.errorNumber = db::err::Other;
        out.errorText = QStringLiteral("A transaction is already open.");
        return out;
    }
    try {
        db::Transaction tx(database);
        out.rows = work();
        tx.Commit();
        out.ok = true;
    } catch (const db::Error& e) {
        out.ok = false;
        // A failing Commit arrives here with rows already set, so the count goes back to 0.
        out.rows = 0;
        out.errorNumber = e.number();
        out.errorText = e.message();
    }
    // By now tx has left its scope. An error from Idle is dropped because out already tells how
    // the write ended.
    try {
        database.Idle();
    } catch (const db::Error&) {
    }
    return out;
}

QString RowsWhereTextEquals(const QString& table, const QString& column, const QString& value,
                            const QString& orderBy)
{
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = %3")
                      .arg(JetName(table), JetName(column), SqlTextLiteral(value));
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + JetName(orderBy);
    return sql;
}

} // namespace orvane::inventory
