#include "LockWait.h"

#include "Database.h"

#include <sqlite3.h>

namespace db {

LockWait::LockWait(Database& database, int milliseconds) : m_database(database)
{
    if (sqlite3* h = m_database.handle())
        sqlite3_busy_timeout(h, milliseconds);
}

LockWait::~LockWait()
{
    if (sqlite3* h = m_database.handle())
        sqlite3_busy_timeout(h, m_database.OpenedWith().busyTimeoutMs);
}

} // namespace db
