#pragma once

#include <QString>
#include <functional>

namespace db {
class Database;
}

namespace orvane::inventory {

// How one short write of the inventory ended.
struct WriteOutcome {
    bool ok = false;
    int rows = 0;          // rows written, changed or deleted
    int errorNumber = 0;   // the engine's error when !ok
    QString errorText;     // "text (n)." when !ok

    explicit operator bool() const { return ok; }
};

// Runs work in one write transaction of its own (nothing of it stays when
// any step fails) and lets the engine release its locks afterwards. work
// returns the rows it touched. Refused while the connection is already in a
// transaction of the caller's: the inventory's writes never nest.
WriteOutcome InOneTransaction(db::Database& database, const std::function<int()>& work);

// A Jet statement over table whose rows have column equal to value (a text
// value, its quotes doubled), ordered by orderBy when it is given.
QString RowsWhereTextEquals(const QString& table, const QString& column, const QString& value,
                            const QString& orderBy = {});

} // namespace orvane::inventory
