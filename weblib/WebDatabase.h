#pragma once

#include <QString>
#include <memory>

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

// What a database failure adds to a message: " (" + this + ")."
QString ErrorText(const db::Error& error);

} // namespace ovwlb
