#pragma once

#include <QString>
#include <memory>
#include <mutex>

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

// What a database failure adds to a message: " (" + this + ")."
QString ErrorText(const db::Error& error);

} // namespace ovwlb
