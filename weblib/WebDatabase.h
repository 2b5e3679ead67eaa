#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace db {
class Database;
class Error;
}

namespace ovwlb {

// The connection for one database step of the library to the shared
// database file that DBPath names: the calling thread's own, kept open
// between steps (see WebDatabase.cpp). Throws db::Error; a missing file or
// an empty path fails (the file is never created). Callers must not leave
// a transaction open on it.
std::shared_ptr<db::Database> OpenStep(const QString& dbPath);

// Held by the library's writers around their write transactions: threads of
// one host wait for each other here, woken at once, instead of in SQLite's
// busy wait, which sleeps in steps of up to 100 ms. Other programs still
// meet them at the database's own lock.
std::mutex& WriteMutex();

// The columns a page writes, in the table's spelling, with their values.
using ColumnWrites = std::vector<std::pair<QString, QVariant>>;

// One bound INSERT of a new row: its key columns and values, then the
// page's writes.
void InsertRow(db::Database& database, const QString& table, const QString& keyColumns,
               QVariantList keyValues, const ColumnWrites& writes);

// One bound UPDATE of the page's writes on the row that `where` (with its
// values) names; nothing is run when there is nothing to write.
void UpdateRow(db::Database& database, const QString& table, const ColumnWrites& writes, const QString& where,
               const QVariantList& whereValues);

// What a database failure adds to a message: " (" + this + ")."
QString ErrorText(const db::Error& error);

} // namespace ovwlb
