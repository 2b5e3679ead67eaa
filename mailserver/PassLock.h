#pragma once

#include <QString>

namespace orvane {

// Keeps passes of the inbox from overlapping: within the process through
// a flag (a timer tick while a pass waits for a locked counter row), and
// between processes through an advisory lock on a file beside the
// database. Taken for one pass and let go by the destructor.
class PassLock {
public:
    // busy is the process's own flag; lockFile may be empty (no file lock).
    PassLock(bool& busy, const QString& lockFile);
    ~PassLock();
    PassLock(const PassLock&) = delete;
    PassLock& operator=(const PassLock&) = delete;

    // True when this pass may run.
    bool Acquired() const { return m_acquired; }

private:
    bool& m_busy;
    bool m_acquired = false;
    int m_fd = -1;
};

} // namespace orvane
