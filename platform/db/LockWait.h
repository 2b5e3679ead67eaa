#pragma once

namespace db {

class Database;

// While alive, a statement of the connection waits at most milliseconds for
// another process's lock before failing with err::Locked (instead of the
// connection's own wait), so that a caller can retry in short steps and let
// its window's events run between them. Restores the connection's own wait.
// Same thread as the connection; must not outlive it.
class LockWait {
public:
    LockWait(Database& database, int milliseconds);
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

private:
    Database& m_database;
};

} // namespace db
