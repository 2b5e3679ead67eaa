/*
 * Lets separate processes count each other's windows through small files named by process id and
 * entry id. Registering writes the pid, its start time and the title; counting reads the entries
 * back, asks the system whether each owner still lives, deletes the dead ones and compares the
 * titles of the rest. The folder override and the id counter are statics of the process, used
 * without a lock.
 */
#include "WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace ui {

namespace {
QString& FolderOverride()
{
    static QString folder;
    return folder;
}

// Incremented before use, so the first id is 1 and 0 stays free to mean "no entry yet".
int& NextId()
{
    static int id = 0;
    return id;
}

// The start time of a process (field 22 of /proc/<pid>/stat), so that an
// entry whose pid was reused by another process is seen as stale.
QByteArray StartTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or ')', so the split
    // begins after the last one.
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Fields after the command start at field 3 (state).
    constexpr int startTimeField = 22 - 3;
    return fields.size() > startTimeField ? fields.at(startTimeField) : QByteArray();
}

bool Alive(qint64 pid, const QByteArray& startTime)
{
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and just tests for the process; EPERM means that it exists but may
    // not be signalled.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    const QByteArray now = StartTime(pid);
    // When either start time is unknown, the pid alone decides.
    return startTime.isEmpty() || now.isEmpty() || now == startTime;
}

QString EntryFile(int id)
{
    return QDir(WindowRegistry::Folder()).filePath(QStringLiteral("%1-%2.win").arg(::getpid()).arg(id));
}
} // namespace

QString WindowRegistry::Folder()
{
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(base).filePath(QStringLiteral("orvane-windows"));
}

void WindowRegistry::SetFolder(const QString& folder) { FolderOverride() = folder; }

int WindowRegistry::Register(int id, const QString& title)
{
    if (id == 0)
        id = ++NextId();
    const QString folder = Folder();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(EntryFile(id));
    if (file.open(QIODevice::WriteOnly)) {
        const qint64 pid = ::getpid();
        QByteArray text = QByteArray::number(pid) + '\n' + StartTime(pid) + '\n';
        text += title.toUtf8();
        file.write(text);
        file.commit();
    }
    // The id comes back even when the file could not be written; the window is then simply not
    // counted.
    return id;
}

void WindowRegistry::Unregister(int id)
{
    if (id != 0)
        QFile::remove(EntryFile(id));
}

int WindowRegistry::CountSuiteWindows(const QString& prefix)
{
    const QString wanted = prefix.toUpper();
    QDir dir(Folder());
    int count = 0;
    for (const QString& name : dir.entryList({QStringLiteral("*.win")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.readAll();
        file.close();
        const int first = text.indexOf('\n');
        const int second = first < 0 ? -1 : text.indexOf('\n', first + 1);
        if (second < 0)
            continue;   // being written or damaged: not a window
        const qint64 pid = text.left(first).toLongLong();
        const QByteArray startTime = text.mid(first + 1, second - first - 1);
        if (!Alive(pid, startTime)) {
            QFile::remove(dir.filePath(name));
            continue;
        }
        // The title is all that follows the second newline, so line breaks within it do no harm.
        const QString title = QString::fromUtf8(text.mid(second + 1));
        if (!title.isEmpty() && title.left(wanted.size()).toUpper() == wanted)
            ++count;
    }
    return count;
}

} // namespace ui
