#include "common/IniManager.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orvane {

namespace {

constexpr int kMaxTextLength = 159; // the profile buffer is 160 with its NUL
const QByteArray kBom("\xEF\xBB\xBF");

// One line of the file with its ending, kept as raw bytes so that a write
// gives every other line back exactly as it was.
struct Line {
    QByteArray text;   // without the line ending
    QByteArray ending; // "\n", "\r\n" or "" on a last line without one
};

QList<Line> splitLines(const QByteArray& data)
{
    QList<Line> lines;
    // A file saved by a Windows editor may begin with a UTF-8 byte-order
    // mark; it is kept for the write but is no part of the first line.
    qsizetype start = data.startsWith(kBom) ? kBom.size() : 0;
    while (start < data.size()) {
        qsizetype nl = data.indexOf('\n', start);
        if (nl < 0) {
            lines.append({data.mid(start), {}});
            break;
        }
        qsizetype end = nl;
        QByteArray ending("\n");
        if (end > start && data.at(end - 1) == '\r') {
            --end;
            ending = "\r\n";
        }
        lines.append({data.mid(start, end - start), ending});
        start = nl + 1;
    }
    return lines;
}

bool sameName(const QByteArray& a, const QString& b)
{
    return QString::fromUtf8(a).trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// "[name]" gives name; anything else gives a null array.
QByteArray sectionName(const QByteArray& line)
{
    QByteArray t = line.trimmed();
    if (t.size() < 2 || t.front() != '[')
        return {};
    qsizetype close = t.indexOf(']');
    if (close < 0)
        return {};
    QByteArray name = t.mid(1, close - 1);
    return name.isNull() ? QByteArray("") : name;
}

bool isComment(const QByteArray& line)
{
    QByteArray t = line.trimmed();
    return t.startsWith(';');
}

struct Location {
    qsizetype sectionLine = -1; // index of the "[section]" line
    qsizetype keyLine = -1;     // index of the key's line in that section
    qsizetype lastContent = -1; // last non-blank line of the section
};

Location locate(const QList<Line>& lines, const QString& section, const QString& key)
{
    Location loc;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray name = sectionName(lines[i].text);
        if (!name.isNull()) {
            if (loc.sectionLine >= 0)
                break; // the first matching section is the one
            if (sameName(name, section)) {
                loc.sectionLine = i;
                loc.lastContent = i;
            }
            continue;
        }
        if (loc.sectionLine < 0)
            continue;
        if (!lines[i].text.trimmed().isEmpty())
            loc.lastContent = i;
        if (loc.keyLine >= 0 || isComment(lines[i].text))
            continue;
        qsizetype eq = lines[i].text.indexOf('=');
        if (eq >= 0 && sameName(lines[i].text.left(eq), key))
            loc.keyLine = i;
    }
    return loc;
}

// The raw value of key in section; a null string when there is none.
QString rawValue(const QString& file, const QString& section, const QString& key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QList<Line> lines = splitLines(f.readAll());
    Location loc = locate(lines, section, key);
    if (loc.keyLine < 0)
        return {};
    const QByteArray& text = lines[loc.keyLine].text;
    QByteArray value = text.mid(text.indexOf('=') + 1).trimmed();
    // A value in matching quotes reads without them, as the profile
    // routines give it.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return QString::fromUtf8(value.isNull() ? QByteArray("") : value);
}

bool hasBracket(const QString& s)
{
    return s.contains(QLatin1Char('[')) || s.contains(QLatin1Char(']'));
}

constexpr int kLockWaitMs = 5000;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool hasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// Which version of the settings file is on disk: every write replaces the
// file, so a new inode or time means another program wrote.
struct FileVersion {
    ino_t inode = 0;
    timespec changed{};
    bool operator==(const FileVersion& o) const
    {
        return inode == o.inode && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileVersion VersionOf(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return {};
    return {st.st_ino, st.st_ctim};
}

// The kernel's exclusive lock on the lock file beside the settings file.
// The kernel hands it to its waiters as the holder lets go, and takes it
// from a holder that dies, so neither a busy neighbour nor a killed one
// starves a write. The wait runs in a thread of its own: a write gives up
// only after waitMs in which the settings file did not change at all.
class SettingsLock {
public:
    SettingsLock(const QString& lockFile, const QString& settingsFile, int waitMs)
    {
        const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return;
        }
        struct Wait {
            std::mutex mutex;
            std::condition_variable done;
            bool finished = false;
            bool locked = false;
            bool abandoned = false;
        };
        auto wait = std::make_shared<Wait>();
        std::thread([wait, fd] {
            int rc;
            do
                rc = ::flock(fd, LOCK_EX);
            while (rc != 0 && errno == EINTR);
            std::lock_guard<std::mutex> hold(wait->mutex);
            wait->finished = true;
            wait->locked = rc == 0;
            // Given up on: the lock, once granted, goes back at once.
            if (wait->abandoned)
                ::close(fd);
            wait->done.notify_all();
        }).detach();
        const QByteArray settings = QFile::encodeName(settingsFile);
        std::unique_lock<std::mutex> hold(wait->mutex);
        for (FileVersion seen = VersionOf(settings);;) {
            if (wait->done.wait_for(hold, std::chrono::milliseconds(waitMs), [&] { return wait->finished; }))
                break;
            const FileVersion now = VersionOf(settings);
            if (now == seen) {
                wait->abandoned = true;
                return;
            }
            seen = now;
        }
        if (wait->locked)
            m_fd = fd;
        else
            ::close(fd);
    }
    ~SettingsLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);   // closing lets the lock go
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace

QString IniFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/ORVANE3.INI");
}

std::int32_t IniLeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > qint64(std::numeric_limits<std::int32_t>::max()) + 1)
            value = qint64(std::numeric_limits<std::int32_t>::max()) + 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        value = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

std::int16_t IniToInt16(const QString& text)
{
    std::int32_t v = IniLeadingNumber(text);
    if (v > std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    if (v < std::numeric_limits<std::int16_t>::min())
        return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(v);
}

QString ReadIniValueFrom(const QString& file, const QString& section, const QString& key,
                         const QString& kind)
{
    const QString raw = rawValue(file, section, key);
    if (kind == QLatin1String("N"))
        return QString::number(raw.isNull() ? 0 : IniLeadingNumber(raw));
    if (raw.isNull())
        return QString();
    QString value = raw.left(kMaxTextLength);
    if (value == QLatin1String("empty"))
        return QString();
    return value;
}

std::int16_t WriteIniValueTo(const QString& file, const QString& section, const QString& key,
                             const QString& value)
{
    // A line break would let a value start a key or section of its own, and
    // a bracket would make a key read as a section header.
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty() || hasLineBreak(section)
        || hasLineBreak(key) || hasLineBreak(value) || key.contains(QLatin1Char('=')) || hasBracket(section)
        || hasBracket(key))
        return 0;

    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return 0;
    // Every program of the workstation writes this file: each write reads,
    // changes and replaces it under one lock, so no write loses another's.
    const SettingsLock lock(file + QStringLiteral(".lock"), file, kLockWaitMs);
    if (!lock.Held()) {
        qWarning("Settings file %s is locked by another program; the value for %s was not written.",
                 qPrintable(file), qPrintable(key));
        return 0;
    }

    QByteArray data;
    {
        QFile f(file);
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly))
                return 0;
            data = f.readAll();
        }
    }
    QList<Line> lines = splitLines(data);
    QByteArray eol = "\n";
    for (const Line& l : lines) {
        if (!l.ending.isEmpty()) {
            eol = l.ending;
            break;
        }
    }

    const Location loc = locate(lines, section, key);
    if (loc.keyLine >= 0) {
        QByteArray& text = lines[loc.keyLine].text;
        text = text.left(text.indexOf('=') + 1) + value.toUtf8();
    } else {
        Line keyLine{key.toUtf8() + '=' + value.toUtf8(), eol};
        if (loc.sectionLine >= 0) {
            Line& last = lines[loc.lastContent];
            if (last.ending.isEmpty())
                last.ending = eol;
            lines.insert(loc.lastContent + 1, keyLine);
        } else {
            if (!lines.isEmpty() && lines.back().ending.isEmpty())
                lines.back().ending = eol;
            if (!lines.isEmpty() && !lines.back().text.trimmed().isEmpty())
                lines.append({QByteArray(), eol});
            lines.append({'[' + section.toUtf8() + ']', eol});
            lines.append(keyLine);
        }
    }

    QByteArray out = data.startsWith(kBom) ? kBom : QByteArray();
    for (const Line& l : lines)
        out += l.text + l.ending;

    QSaveFile save(file);
    if (!save.open(QIODevice::WriteOnly))
        return 0;
    // It holds the session id: readable by its owner only.
    save.setPermissions(kOwnerOnly);
    if (save.write(out) != out.size()) {
        save.cancelWriting();
        return 0;
    }
    if (!save.commit())
        return 0;
    QFile::setPermissions(file, kOwnerOnly);
    return 1;
}

QString ReadIniValue(const QString& section, const QString& key, const QString& kind)
{
    return ReadIniValueFrom(IniFilePath(), section, key, kind);
}

std::int16_t WriteIniValue(const QString& section, const QString& key, const QString& value)
{
    return WriteIniValueTo(IniFilePath(), section, key, value);
}

} // namespace orvane
