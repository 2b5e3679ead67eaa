/*
 * Takes the process flag first and then the optional file lock without waiting, so a pass that
 * finds either one held gives up at once.
 */
#include "PassLock.h"

#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orvane {

PassLock::PassLock(bool& busy, const QString& lockFile)
    : m_busy(busy)
{
    if (m_busy)
        return;
    if (!lockFile.isEmpty()) {
        const QByteArray path = QFile::encodeName(lockFile);
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        // The lock goes with the descriptor, so a killed server frees it.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            // Marks the descriptor as gone, so the destructor does not close it a second time.
            m_fd = -1;
            return;
        }
    }
    m_busy = true;
    m_acquired = true;
}

PassLock::~PassLock()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    if (m_acquired)
        m_busy = false;
}

} // namespace orvane
