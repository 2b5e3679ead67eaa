#include "mail/MaildirTransport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>
#include <atomic>

#include <unistd.h>

namespace mail {

namespace {

const char* const kSubdirs[] = {"tmp", "new", "cur"};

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
    host.replace(QLatin1Char('/'), QStringLiteral("\\057")).replace(QLatin1Char(':'), QStringLiteral("\\072"));
    if (host.isEmpty())
        host = QStringLiteral("localhost");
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
    const qsizetype info = name.lastIndexOf(QStringLiteral(":2,"));
    return info < 0 ? QString() : name.mid(info + 3);
}

QString withFlag(const QString& name, QChar flag)
{
    const qsizetype info = name.lastIndexOf(QStringLiteral(":2,"));
    QString base = info < 0 ? name : name.left(info);
    QString flags = info < 0 ? QString() : name.mid(info + 3);
    if (!flags.contains(flag))
        flags.append(flag);
    std::sort(flags.begin(), flags.end());
    return base + QStringLiteral(":2,") + flags;
}

bool plainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.'));
}

} // namespace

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
    if (!makeMailbox(own))
        return Status::failure(err::Failure, QStringLiteral("The mailbox %1 cannot be made.").arg(own));
    return Status::success();
}

void MaildirTransport::close() {}

Status MaildirTransport::deliver(const QString& folder, const QByteArray& data)
{
    if (!makeMailbox(folder))
        return Status::failure(err::Failure, QStringLiteral("The mailbox %1 cannot be made.").arg(folder));
    const QString name = uniqueName();
    const QString tmpPath = folder + QStringLiteral("/tmp/") + name;
    QFile file(tmpPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(data) != data.size() || !file.flush()) {
        file.remove();
        return Status::failure(err::Failure, QStringLiteral("The message cannot be written into %1.").arg(folder));
    }
    ::fsync(file.handle());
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
    const QByteArray data = "Return-Path: <" + envelopeFrom.trimmed().toUtf8() + ">\r\n" + wire;
    QStringList failed;
    Status last;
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
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& fi : files) {
            if (QLatin1String(sub) == QLatin1String("cur") && flagsOf(fi.fileName()).contains(QLatin1Char('S')))
                continue;
            QFile f(fi.filePath());
            if (!f.open(QIODevice::ReadOnly))
                continue;   // taken by another reader meanwhile
            RawMessage m;
            m.id = QLatin1String(sub) + QLatin1Char('/') + fi.fileName();
            m.wire = f.readAll();
            m.dateReceived = fi.lastModified();
            out.append(m);
        }
    }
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
    if (own.isEmpty() || slash < 0 || (sub != QLatin1String("new") && sub != QLatin1String("cur")) || !plainName(name))
        return Status::failure(err::NoSuchMessage, QStringLiteral("The message %1 is not in the mailbox.").arg(id));
    const QString from = own + QLatin1Char('/') + id;
    const QString to = own + QStringLiteral("/cur/") + withFlag(name, QLatin1Char('S'));
    if (from == to)
        return Status::success();
    if (!QFile::exists(from) || !QFile::rename(from, to))
        return Status::failure(err::NoSuchMessage, QStringLiteral("The message %1 is not in the mailbox.").arg(id));
    return Status::success();
}

bool MaildirTransport::knowsMailbox(const QString& name) const
{
    const QString folder = maildirFolder(m_config.mailRoot, name);
    return !folder.isEmpty() && QFileInfo(folder + QStringLiteral("/new")).isDir();
}

} // namespace mail
