/*
 * Delivers and reads mail as files in Maildir folders, one folder per address under a common mail
 * root. A delivery is written into tmp and renamed into new; reading looks through new and cur of
 * the own mailbox, and marking a message read renames it into cur with the S flag, so the file
 * name itself records the state. A message id is the subfolder plus the file name, and reading,
 * marking and putting aside all find the file through it. Once a file is renamed, its old id no
 * longer finds it.
 */
#include "mail/MaildirTransport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>
#include <atomic>

#include <QCryptographicHash>

#include <cerrno>
#include <dirent.h>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mail {

namespace {

const char* const kSubdirs[] = {"tmp", "new", "cur"};

// mkpath also succeeds when the folder is already there, so callers run this before each use
// without looking first. It stops at the first folder that cannot be made.
bool makeMailbox(const QString& folder)
{
    QDir dir;
    for (const char* sub : kSubdirs) {
        if (!dir.mkpath(folder + QLatin1Char('/') + QLatin1String(sub)))
            return false;
    }
    return true;
}

// time.M<usec>P<pid>Q<n>.host: unique across processes and hosts sharing
// the mail folder.
QString uniqueName()
{
    static std::atomic<int> counter{0};
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    QString host = QSysInfo::machineHostName();
    // A slash would split the path and a colon could look like the start of the info part, so both
    // are written as octal escapes.
    host.replace(QLatin1Char('/'), QStringLiteral("\\057")).replace(QLatin1Char(':'), QStringLiteral("\\072"));
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    // The time is split into seconds and microseconds: 5123 ms gives "5.M123000". The counter
    // keeps names apart that one process makes within the same millisecond.
    return QStringLiteral("%1.M%2P%3Q%4.%5")
        .arg(ms / 1000)
        .arg((ms % 1000) * 1000)
        .arg(qint64(::getpid()))
        .arg(++counter)
        .arg(host);
}

// The flags after ":2," of a cur/ name ("" when there is no info part).
QString flagsOf(const QString& name)
{
    // For "x:2,FS" this gives "FS". The search runs from the end because the info part is the last
    // thing in a name.
    const qsizetype info = name.lastIndexOf(QStringLiteral(":2,"));
    return info < 0 ? QString() : name.mid(info + 3);
}

// A file name may have at most 255 bytes; a long base name is shortened,
// with a hash of the whole name, so that its info part still fits and two
// long names stay apart.
QString withinNameLimit(const QString& base, const QString& info)
{
    constexpr qsizetype kNameMax = 255;
    if (base.toUtf8().size() + info.toUtf8().size() <= kNameMax)
        return base + info;
    // The hash covers the whole base, so names that differ only in the part cut off still differ.
    // An ASCII base of 260 bytes with the info ":2,S" keeps 234 bytes: 234 + 1 + 16 + 4 = 255.
    const QByteArray hash = QCryptographicHash::hash(base.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    QString head = base;
    // The limit counts UTF-8 bytes while chop() removes UTF-16 units, so the length is measured
    // again after each cut.
    while (!head.isEmpty() && head.toUtf8().size() + 1 + hash.size() + info.toUtf8().size() > kNameMax)
        head.chop(1);
    return head + QLatin1Char('~') + QString::fromLatin1(hash) + info;
}

// Adds the missing flags and sorts them: "x:2,T" with "S" becomes "x:2,ST", and plain "x" becomes
// "x:2,S". A flag already there is not doubled, so a second call returns the same name, which
// markRead uses to see that nothing is left to do.
QString withFlags(const QString& name, const QString& add)
{
    const qsizetype info = name.lastIndexOf(QStringLiteral(":2,"));
    QString base = info < 0 ? name : name.left(info);
    QString flags = info < 0 ? QString() : name.mid(info + 3);
    for (const QChar flag : add)
        if (!flags.contains(flag))
            flags.append(flag);
    std::sort(flags.begin(), flags.end());
    return withinNameLimit(base, QStringLiteral(":2,") + flags);
}

// Decides whether a delivery key can serve as a file name. The permitted characters include no
// slash, no colon and no wildcard that deliveredBefore would take for a pattern. A leading dot is
// refused because entryNames passes over dot files, and 200 characters leave room for an info part
// within the 255 byte limit.
bool plainKey(const QString& key)
{
    if (key.isEmpty() || key.size() > 200 || key.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
            || u == '_' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

// Already delivered under this name: in new/, or read into cur/ with flags.
bool deliveredBefore(const QString& folder, const QString& name)
{
    if (QFileInfo::exists(folder + QStringLiteral("/new/") + name))
        return true;
    const QDir cur(folder + QStringLiteral("/cur"));
    // The colon in the pattern keeps longer keys out: "job1" matches "job1" and "job1:2,S" but not
    // "job12".
    return !cur.entryList({name, name + QStringLiteral(":*")}, QDir::Files | QDir::System).isEmpty();
}

// One sync of the file system that holds path: every file written before
// it is on disk afterwards.
void syncFileSystem(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // syncfs needs a descriptor to know which file system is meant; without one, sync() covers
    // them all.
    if (fd < 0) {
        ::sync();
        return;
    }
    ::syncfs(fd);
    ::close(fd);
}

// Checks the name part of a message id. With slashes and leading dots refused, an id such as
// "new/../x" cannot lead out of its subfolder.
bool plainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.'));
}

// A file name that is no valid UTF-8 (Latin-1 from another mail program)
// cannot be named through a QString: the same name with each byte above
// 0x7f written as "\ooo", which can.
QByteArray escapedName(const QByteArray& name)
{
    QByteArray out;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += '\\';
            // Three octal digits, highest first: the byte 0xE9 is 233, which gives 3, 5 and 1, so
            // "\351".
            out += char('0' + (b >> 6));
            out += char('0' + ((b >> 3) & 7));
            out += char('0' + (b & 7));
        }
    }
    return out;
}

// The names of the entries of a folder that are no folders and no dot
// files, read with the system's own calls: a name that does not decode is
// renamed in place to its escaped form, so it is read, marked and put
// aside like any other instead of lying there unseen.
QStringList entryNames(const QString& folder)
{
    QStringList out;
    const QByteArray path = QFile::encodeName(folder) + '/';
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return out;
    while (const dirent* entry = ::readdir(dir)) {
        QByteArray name(entry->d_name);
        if (name.isEmpty() || name.startsWith('.'))
            continue;
        QString text = QFile::decodeName(name);
        // Decoding and encoding again must give the same bytes; if it does not, the QString would
        // name a different file and later calls could not open this one.
        if (QFile::encodeName(text) != name) {
            QByteArray safe = escapedName(name);
            for (int n = 1; ::access((path + safe).constData(), F_OK) == 0 && n < 100; ++n)
                safe = escapedName(name) + '~' + QByteArray::number(n);
            if (::rename((path + name).constData(), (path + safe).constData()) != 0)
                continue;
            name = safe;
            // The escaped name is pure ASCII, so this conversion loses nothing.
            text = QString::fromLatin1(safe);
        }
        // lstat looks at the entry itself, so a link to a folder is still listed and only real
        // folders are left out.
        struct stat st {};
        if (::lstat((path + name).constData(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        out.append(text);
    }
    ::closedir(dir);
    // readdir promises no order. Sorting by name here gives the callers' stable sort by date a
    // fixed order for files with equal times.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Trims and lowercases the address, so " Desk@Host " and "desk@host" share one folder. An empty
// result means that the address cannot name a mailbox, and callers must test for it before adding
// a subfolder. Whether the folder exists is not looked at here.
QString maildirFolder(const QString& mailRoot, const QString& address)
{
    const QString a = address.trimmed().toLower();
    if (mailRoot.trimmed().isEmpty() || a.isEmpty() || a.startsWith(QLatin1Char('.')) || a.contains(QLatin1Char('/'))
        || a.contains(QLatin1Char('\\')) || a.contains(QStringLiteral("..")))
        return {};
    for (const QChar c : a) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    }
    return QDir(mailRoot).filePath(a);
}

MaildirTransport::MaildirTransport(TransportConfig config)
    : m_config(std::move(config))
{
}

Status MaildirTransport::open()
{
    if (!QDir().mkpath(m_config.mailRoot))
        return Status::failure(err::Failure, QStringLiteral("The mail folder %1 cannot be made.").arg(m_config.mailRoot));
    if (m_config.address.trimmed().isEmpty())
        return Status::success();   // send only; fetching then says why it cannot
    const QString own = maildirFolder(m_config.mailRoot, m_config.address);
    if (own.isEmpty())
        return Status::failure(err::NotConfigured,
                               QStringLiteral("The mail address %1 cannot name a mailbox.").arg(m_config.address));
    // Making the own mailbox at sign-on also lets other sessions on the same mail root find it by
    // name through knowsMailbox.
    if (!makeMailbox(own))
        return Status::failure(err::Failure, QStringLiteral("The mailbox %1 cannot be made.").arg(own));
    return Status::success();
}

// Each call opens and closes its own files, so nothing is held between calls that would need
// closing.
void MaildirTransport::close() {}

Status MaildirTransport::deliver(const QString& folder, const QByteArray& data)
{
    if (!makeMailbox(folder))
        return Status::failure(err::Failure, QStringLiteral("The mailbox %1 cannot be made.").arg(folder));
    const QString name = uniqueName();
    const QString tmpPath = folder + QStringLiteral("/tmp/") + name;
    QFile file(tmpPath);
    // write() may only fill a buffer, so flush() is tested too: an error such as a full disk can
    // show up there first.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(data) != data.size() || !file.flush()) {
        file.remove();
        return Status::failure(err::Failure, QStringLiteral("The message cannot be written into %1.").arg(folder));
    }
    ::fsync(file.handle());
    // The sync needs the open handle, so the file is closed only after it. Both come before the
    // rename, so that the name does not turn up in new ahead of its data.
    file.close();
    // Readers only look in new/, so they never see a message half written.
    if (!QFile::rename(tmpPath, folder + QStringLiteral("/new/") + name)) {
        QFile::remove(tmpPath);
        return Status::failure(err::Failure, QStringLiteral("The message cannot be delivered into %1.").arg(folder));
    }
    return Status::success();
}

Status MaildirTransport::send(const QByteArray& wire, const QString& envelopeFrom, const QStringList& recipients)
{
    if (recipients.isEmpty())
        return Status::failure(err::NoRecipients, QStringLiteral("The message has no recipient."));
    // The envelope sender is stored as the first header field. An empty sender gives "Return-Path:
    // <>", which isAutoReply takes as mail that must not be answered.
    const QByteArray data = "Return-Path: <" + envelopeFrom.trimmed().toUtf8() + ">\r\n" + wire;
    QStringList failed;
    Status last;
    // A failure does not stop the loop. If one of three recipients fails, the other two have the
    // message and the status names the third, so sending to the whole list again would give those
    // two a second copy.
    for (const QString& r : recipients) {
        const QString folder = maildirFolder(m_config.mailRoot, r);
        Status st = folder.isEmpty()
            ? Status::failure(err::UnknownRecipient, QStringLiteral("The address %1 cannot name a mailbox.").arg(r))
            : deliver(folder, data);
        if (!st.ok()) {
            failed.append(r);
            last = st;
        }
    }
    if (failed.isEmpty())
        return Status::success();
    // When nobody got the message, the last failure is returned as it stands. Otherwise its number
    // is kept and the text lists the recipients that were missed.
    if (failed.size() == recipients.size())
        return last;
    return Status::failure(last.number, QStringLiteral("The message was not delivered to %1: %2")
                                            .arg(failed.join(QStringLiteral(", ")), last.text));
}

Status MaildirTransport::fetchUnread(QList<RawMessage>& out)
{
    out.clear();
    const QString own = maildirFolder(m_config.mailRoot, m_config.address);
    if (own.isEmpty())
        return Status::failure(err::NotConfigured, QStringLiteral("No mailbox is set for this workstation."));
    if (!makeMailbox(own))
        return Status::failure(err::Failure, QStringLiteral("The mailbox %1 cannot be read.").arg(own));
    for (const char* sub : {"new", "cur"}) {
        const QDir dir(own + QLatin1Char('/') + QLatin1String(sub));
        for (const QString& name : entryNames(dir.path())) {
            const QFileInfo fi(dir.filePath(name));
            // The S flag counts only in cur; a file in new is unread whatever its name says.
            if (!fi.isFile() || (QLatin1String(sub) == QLatin1String("cur") && flagsOf(name).contains(QLatin1Char('S'))))
                continue;
            QFile f(fi.filePath());
            if (!f.open(QIODevice::ReadOnly))
                continue;   // taken by another reader meanwhile
            RawMessage m;
            m.id = QLatin1String(sub) + QLatin1Char('/') + fi.fileName();
            m.wire = f.readAll();
            // The modification time serves as delivery time. A rename leaves it alone, so a
            // message keeps its date when it is marked or moved.
            m.dateReceived = fi.lastModified();
            out.append(m);
        }
    }
    // With equal times the stable sort keeps the order of collection: new before cur, and by name
    // within each.
    std::stable_sort(out.begin(), out.end(),
                     [](const RawMessage& a, const RawMessage& b) { return a.dateReceived < b.dateReceived; });
    return Status::success();
}

Status MaildirTransport::markRead(const QString& id)
{
    const QString own = maildirFolder(m_config.mailRoot, m_config.address);
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QString sub = id.left(slash);
    const QString name = id.mid(slash + 1);
    // Without a slash, left() and mid() both return the whole id, so the test on slash has to be
    // part of this check.
    if (own.isEmpty() || slash < 0 || (sub != QLatin1String("new") && sub != QLatin1String("cur")) || !plainName(name))
        return Status::failure(err::NoSuchMessage, QStringLiteral("The message %1 is not in the mailbox.").arg(id));
    const QString from = own + QLatin1Char('/') + id;
    // "new/x" goes to "cur/x:2,S", and "cur/x:2,F" to "cur/x:2,FS".
    const QString to = own + QStringLiteral("/cur/") + withFlags(name, QStringLiteral("S"));
    // The id already lies in cur with the S flag, so marking twice succeeds; whether the file
    // still exists is not checked in this case.
    if (from == to)
        return Status::success();
    // exists() follows links and is false for one whose target is gone; the second test lets such
    // an entry be marked as well.
    if (!QFileInfo::exists(from) && !QFileInfo(from).isSymLink())
        return Status::failure(err::NoSuchMessage, QStringLiteral("The message %1 is not in the mailbox.").arg(id));
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return Status::failure(err::Failure, QStringLiteral("The message %1 cannot be marked read: %2")
                                                 .arg(id, QString::fromLocal8Bit(::strerror(errno))));
    return Status::success();
}

// Turns an id into a path after the same checks as in markRead, and returns an empty string for an
// id of the wrong form. It does not look at the disk, so callers must still expect the file to be
// gone.
QString MaildirTransport::pathOf(const QString& id) const
{
    const QString own = maildirFolder(m_config.mailRoot, m_config.address);
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QString sub = id.left(slash);
    const QString name = id.mid(slash + 1);
    if (own.isEmpty() || slash < 0 || (sub != QLatin1String("new") && sub != QLatin1String("cur")) || !plainName(name))
        return {};
    return own + QLatin1Char('/') + id;
}

// Replaces the default that fetches every message: only names and times are collected here, and
// readMessage later opens the files one by one from disk.
Status MaildirTransport::listUnread(QList<MessageEntry>& out)
{
    out.clear();
    const QString own = maildirFolder(m_config.mailRoot, m_config.address);
    if (own.isEmpty())
        return Status::failure(err::NotConfigured, QStringLiteral("No mailbox is set for this workstation."));
    if (!makeMailbox(own))
        return Status::failure(err::Failure, QStringLiteral("The mailbox %1 cannot be read.").arg(own));
    for (const char* sub : {"new", "cur"}) {
        const QDir dir(own + QLatin1Char('/') + QLatin1String(sub));
        // Links, devices and pipes are listed too, so that the reader can
        // put them aside instead of meeting them every pass.
        for (const QString& name : entryNames(dir.path())) {
            if (QLatin1String(sub) == QLatin1String("cur") && flagsOf(name).contains(QLatin1Char('S')))
                continue;
            struct stat st {};
            if (::lstat(QFile::encodeName(dir.filePath(name)).constData(), &st) != 0)
                continue;
            // Nanoseconds are cut to whole milliseconds: 123456789 gives 123.
            out.append({QLatin1String(sub) + QLatin1Char('/') + name,
                        QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).addMSecs(st.st_mtim.tv_nsec / 1000000)});
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const MessageEntry& a, const MessageEntry& b) { return a.dateReceived < b.dateReceived; });
    return Status::success();
}

Status MaildirTransport::readMessage(const QString& id, qint64 maxBytes, RawMessage& out)
{
    out = RawMessage();
    const QString path = pathOf(id);
    if (path.isEmpty())
        return Status::failure(err::NoSuchMessage, QStringLiteral("The message %1 is not in the mailbox.").arg(id));
    // No link is followed and nothing but a regular file is read: a link to
    // a device or a pipe would never end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOENT means that the entry was moved or removed since the listing. Other errors, among
        // them the refusal to open a link, are reported as BadMessage.
        if (errno == ENOENT)
            return Status::failure(err::NoSuchMessage, QStringLiteral("The message %1 is not in the mailbox.").arg(id));
        return Status::failure(err::BadMessage, QStringLiteral("The entry %1 is no message file.").arg(id));
    }
    struct stat st {};
    // The type is asked of the open descriptor, not of the path, so the file that is checked is
    // the one that is read. O_NONBLOCK lets the open of a pipe return without waiting for a
    // writer, so that a pipe gets as far as this test.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Status::failure(err::BadMessage, QStringLiteral("The entry %1 is no message file.").arg(id));
    }
    out.id = id;
    out.size = st.st_size;
    out.dateReceived = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).addMSecs(st.st_mtim.tv_nsec / 1000000);
    // A negative limit means no limit. With 5000 bytes in the file and a limit of 1000, want is
    // 1000 and truncated becomes true; with a limit of exactly 5000 it stays false.
    const qint64 want = maxBytes >= 0 ? std::min<qint64>(st.st_size, maxBytes) : st.st_size;
    out.wire.resize(want);
    qint64 got = 0;
    // One read may return fewer bytes than asked for, so it is repeated until want is reached, and
    // a call broken off by a signal is tried again. If the file has become shorter since fstat,
    // the loop ends early and wire is cut to what arrived.
    while (got < want) {
        const ssize_t n = ::read(fd, out.wire.data() + got, size_t(want - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    out.wire.truncate(got);
    out.truncated = maxBytes >= 0 && st.st_size > maxBytes;
    return Status::success();
}

// Moves an entry of the own mailbox into cur of another folder. pathOf checks only the form of the
// id, so a file that is gone shows up as a failed rename with err::Failure, not as NoSuchMessage.
Status MaildirTransport::moveTo(const QString& id, const QString& folder, const QString& flags)
{
    const QString from = pathOf(id);
    if (from.isEmpty())
        return Status::failure(err::NoSuchMessage, QStringLiteral("The message %1 is not in the mailbox.").arg(id));
    if (!makeMailbox(folder))
        return Status::failure(err::Failure, QStringLiteral("The mailbox %1 cannot be made.").arg(folder));
    const QString name = id.mid(id.indexOf(QLatin1Char('/')) + 1);
    const qsizetype info = name.lastIndexOf(QStringLiteral(":2,"));
    // The old flags are dropped, not merged: with empty flags both "x" and "x:2,F" become "x:2,".
    const QString to = folder + QStringLiteral("/cur/")
        + withinNameLimit(info < 0 ? name : name.left(info), QStringLiteral(":2,") + flags);
    // rename() moves a link or a device entry itself, never what it names.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return Status::failure(err::Failure, QStringLiteral("The message %1 cannot be put aside: %2")
                                                 .arg(id, QString::fromLocal8Bit(::strerror(errno))));
    return Status::success();
}

Status MaildirTransport::markRejected(const QString& id)
{
    const QString own = maildirFolder(m_config.mailRoot, m_config.address);
    if (own.isEmpty())
        return Status::failure(err::NoSuchMessage, QStringLiteral("The message %1 is not in the mailbox.").arg(id));
    // The folder lies inside the own mailbox but outside its new and cur, so neither fetch nor
    // listing meets the message again. Since maildirFolder refuses slashes and leading dots, no
    // recipient address can lead here.
    return moveTo(id, own + QStringLiteral("/.Rejected"), QString());
}

// Works in steps over the whole batch: write all files into tmp, sync, rename them into new, sync
// again. A failure marks only the delivery it belongs to, and the others go on.
QList<Status> MaildirTransport::sendAll(const QList<Delivery>& batch)
{
    struct Written {
        QString tmpPath;
        QString newPath;
        // Index into batch and out. One delivery has a file for each recipient, so several entries
        // may carry the same index.
        qsizetype delivery;
    };
    // Each status starts as success and is only ever replaced by a failure; with several failures
    // in one delivery the last one stays.
    QList<Status> out(batch.size(), Status::success());
    std::vector<Written> written;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const Delivery& d = batch[i];
        if (d.recipients.isEmpty()) {
            out[i] = Status::failure(err::NoRecipients, QStringLiteral("The message has no recipient."));
            continue;
        }
        const QByteArray data = "Return-Path: <" + d.envelopeFrom.trimmed().toUtf8() + ">\r\n" + d.wire;
        for (const QString& r : d.recipients) {
            const QString folder = maildirFolder(m_config.mailRoot, r);
            if (folder.isEmpty()) {
                out[i] = Status::failure(err::UnknownRecipient,
                                         QStringLiteral("The address %1 cannot name a mailbox.").arg(r));
                continue;
            }
            if (!makeMailbox(folder)) {
                out[i] = Status::failure(err::Failure, QStringLiteral("The mailbox %1 cannot be made.").arg(folder));
                continue;
            }
            // A usable key gives the same path each time, so a repeat replaces a copy still in new
            // instead of adding one. Any other key falls back to a unique name, which has no such
            // protection against doubles.
            const QString name = plainKey(d.key) ? d.key : uniqueName();
            // A copy found in new or cur counts as delivered: nothing is written for this
            // recipient and the status stays as it was.
            if (plainKey(d.key) && d.mayBeDelivered && deliveredBefore(folder, name))
                continue;
            const QString tmpPath = folder + QStringLiteral("/tmp/") + name;
            QFile file(tmpPath);
            // Truncate, unlike the NewOnly of deliver, because a keyed name may meet a file left
            // in tmp by an interrupted run, which is then written over.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()
                || !file.flush()) {
                file.close();
                QFile::remove(tmpPath);
                out[i] = Status::failure(err::Failure, QStringLiteral("The message cannot be written into %1.").arg(folder));
                continue;
            }
            file.close();
            written.push_back({tmpPath, folder + QStringLiteral("/new/") + name, i});
        }
    }
    if (written.empty())
        return out;
    // One sync for all the files, then the renames, then one sync for the
    // folders: in place of a sync per message.
    syncFileSystem(m_config.mailRoot);
    // The renames wait for the sync of the contents, so that a crash in between leaves files in
    // tmp, where no reader looks.
    for (const Written& w : written) {
        if (::rename(QFile::encodeName(w.tmpPath).constData(), QFile::encodeName(w.newPath).constData()) != 0) {
            QFile::remove(w.tmpPath);
            out[w.delivery] = Status::failure(err::Failure, QStringLiteral("The message cannot be delivered into %1.")
                                                                .arg(QFileInfo(w.newPath).absolutePath()));
        }
    }
    // A rename changes folder entries only, which the first sync could not cover; this one comes
    // before any success is returned.
    syncFileSystem(m_config.mailRoot);
    return out;
}

// Looks for the subfolder new and, unlike a delivery, makes nothing, so a mistyped name stays
// unknown instead of becoming a mailbox.
bool MaildirTransport::knowsMailbox(const QString& name) const
{
    const QString folder = maildirFolder(m_config.mailRoot, name);
    return !folder.isEmpty() && QFileInfo(folder + QStringLiteral("/new")).isDir();
}

} // namespace mail
