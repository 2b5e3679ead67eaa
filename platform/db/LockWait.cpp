/*
 * Shortens the connection's lock wait, then restores the opened-with timeout even if another
 * LockWait lives.
 */
#include "LockWait.h"

#include "Database.h"

namespace db {

LockWait::LockWait(Database& database, int milliseconds) : m_database(database)
{
    m_database.SetLockWaitMs(milliseconds);
}

LockWait::~LockWait()
{
    m_database.SetLockWaitMs(m_database.OpenedWith().busyTimeoutMs);
}

} // namespace db
