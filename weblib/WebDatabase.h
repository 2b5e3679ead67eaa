#pragma once

#include <QString>
#include <memory>

namespace db {
class Database;
class Error;
}

namespace ovwlb {

// One database step of the library: a connection of its own to the shared
// database file that DBPath names, made for the step and closed with the
// last record set that holds it. Throws db::Error; a missing file or an
// empty path fails (the file is never created).
std::shared_ptr<db::Database> OpenStep(const QString& dbPath);

// What a database failure adds to a message: " (" + this + ")."
QString ErrorText(const db::Error& error);

} // namespace ovwlb
