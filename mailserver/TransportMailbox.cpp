/*
 * Lets the server list, read, mark and send mail without knowing which transport is behind it. The
 * base class builds its defaults on FetchUnread, MarkProcessed and Send, keeping the fetched
 * messages in memory between listing and reading. The transport version holds a connection only
 * between SignOn and SignOff; without one, its calls report failure or, for reading, Gone.
 * Incoming mail goes from raw bytes through the parser, outgoing mail through the builder to wire
 * form. The free functions at the end fill gaps in the settings and describe the source as text.
 */
#include "ServerMailbox.h"

#include "common/IniManager.h"
#include "mail/MailTransport.h"
#include "mail/Mime.h"

#include <QDir>

#include <algorithm>
#include <cctype>

namespace orvane {

// Keeps the fetched messages in m_listed, where Read looks them up by id, so a listing has to come
// before any Read. The ids are filled even when the fetch reports a failure, with whatever arrived
// before it.
mail::Status ServerMailbox::ListUnread(QStringList& ids)
{
    ids.clear();
    const mail::Status fetched = FetchUnread(m_listed);
    for (const mail::IncomingMessage& m : m_listed)
        ids.append(m.id);
    return fetched;
}

// Hands each listed message out once: takeAt removes it, which frees its memory, and a second Read
// of the same id gives Gone. The size limit is ignored, so this default never answers TooLarge.
ReadOutcome ServerMailbox::Read(const QString& id, qint64 /*maxBytes*/, mail::IncomingMessage& out)
{
    for (qsizetype i = 0; i < m_listed.size(); ++i) {
        if (m_listed[i].id == id) {
            out = m_listed.takeAt(i);
            return ReadOutcome::Read;
        }
    }
    return ReadOutcome::Gone;
}

// Falls back to MarkProcessed with a message that carries nothing but its id, so an implementation
// relying on this default can use no other field there.
mail::Status ServerMailbox::MarkRejected(const QString& id)
{
    mail::IncomingMessage m;
    m.id = id;
    return MarkProcessed(m);
}

QList<mail::Status> ServerMailbox::SendAll(const QList<OutgoingMail>& batch)
{
    QList<mail::Status> out;
    for (const OutgoingMail& m : batch)
        out.append(Send(m.message));
    return out;
}

TransportMailbox::TransportMailbox(mail::TransportConfig config, QString password)
    : m_config(std::move(config))
    , m_password(std::move(password))
{
}

TransportMailbox::~TransportMailbox()
{
    SignOff();
}

void TransportMailbox::Configure(mail::TransportConfig config, QString password)
{
    SignOff();
    m_config = std::move(config);
    m_password = std::move(password);
}

// Ends with m_transport set only if every step succeeded; after a failure the mailbox is signed
// off, even if it was signed on before the call.
mail::Status TransportMailbox::SignOn()
{
    // Start signs on again without a sign-off between: a fresh transport.
    SignOff();
    if (const mail::Status valid = mail::validateConfig(m_config); !valid.ok())
        return valid;
    QByteArray password = m_password.toUtf8();
    // A password from the parameters wins over the file. With neither, the transport is made with
    // an empty password.
    if (password.isEmpty() && !m_config.passwordFile.isEmpty()) {
        if (const mail::Status read = mail::readPasswordFile(m_config.passwordFile, password); !read.ok())
            return read;
    }
    auto transport = mail::makeTransport(m_config, password);
    // Has to follow makeTransport, which reads these bytes. Only this local copy is overwritten;
    // m_password stays for the next sign-on.
    password.fill('\0');
    if (!transport)
        return mail::Status::failure(mail::err::NotConfigured, QStringLiteral("No mail transport is configured."));
    if (const mail::Status opened = transport->open(); !opened.ok())
        return opened;
    m_transport = std::move(transport);
    return mail::Status::success();
}

// May be called repeatedly: once the pointer is reset, a further call does nothing.
void TransportMailbox::SignOff()
{
    if (m_transport) {
        m_transport->close();
        m_transport.reset();
    }
}

mail::Status TransportMailbox::FetchUnread(QList<mail::IncomingMessage>& out)
{
    out.clear();
    if (!m_transport)
        return mail::Status::failure(mail::err::NotSignedOn, QStringLiteral("Not signed on to the mail system."));
    QList<mail::RawMessage> raw;
    const mail::Status fetched = m_transport->fetchUnread(raw);
    for (const mail::RawMessage& r : raw) {
        mail::IncomingMessage message;
        // A message that cannot be parsed stays unread for a person to see.
        if (!mail::parseMessage(r.wire, message, false).ok())
            continue;
        message.id = r.id;
        if (r.dateReceived.isValid())
            message.dateReceived = r.dateReceived;
        out.append(std::move(message));
    }
    // A failed fetch can still leave messages in out, so callers should look at both.
    return fetched;
}

mail::Status TransportMailbox::MarkProcessed(const mail::IncomingMessage& message)
{
    if (!m_transport)
        return mail::Status::failure(mail::err::NotSignedOn, QStringLiteral("Not signed on to the mail system."));
    return m_transport->markRead(message.id);
}

mail::Status TransportMailbox::ListUnread(QStringList& ids)
{
    ids.clear();
    if (!m_transport)
        return mail::Status::failure(mail::err::NotSignedOn, QStringLiteral("Not signed on to the mail system."));
    QList<mail::MessageEntry> entries;
    const mail::Status listed = m_transport->listUnread(entries);
    for (const mail::MessageEntry& e : entries)
        ids.append(e.id);
    return listed;
}

ReadOutcome TransportMailbox::Read(const QString& id, qint64 maxBytes, mail::IncomingMessage& out)
{
    out = mail::IncomingMessage();
    out.id = id;
    if (!m_transport)
        return ReadOutcome::Gone;
    mail::RawMessage raw;
    const mail::Status read = m_transport->readMessage(id, maxBytes, raw);
    // Only BadMessage counts as Unreadable; any other failure is reported as Gone.
    if (!read.ok())
        return read.number == mail::err::BadMessage ? ReadOutcome::Unreadable : ReadOutcome::Gone;
    if (raw.truncated) {
        // Only the header fields of what was read: enough to answer it.
        const qsizetype lf = raw.wire.indexOf("\n\n");
        const qsizetype crlf = raw.wire.indexOf("\r\n\r\n");
        // Takes the earlier of the two possible blank lines, since the other kind may occur later
        // in the body. With lf at 900 and crlf at 400, the header ends at 400; if one is -1, the
        // other is used.
        const qsizetype end = lf < 0 ? crlf : crlf < 0 ? lf : std::min(lf, crlf);
        // If no blank line was found, nothing is kept, and the line ends appended next make the
        // text blank, so the result is Unreadable and not TooLarge.
        raw.wire.truncate(end < 0 ? 0 : end);
        raw.wire.append("\r\n\r\n");
    }
    // The server reads only the text: an attachment's contents are never
    // decoded, so a large mail costs about twice its size.
    const bool blank = std::all_of(raw.wire.cbegin(), raw.wire.cend(), [](char c) { return std::isspace(uchar(c)); });
    if (blank || !mail::parseMessage(raw.wire, out, false).ok() || out.headers.isEmpty()) {
        out.id = id;
        return ReadOutcome::Unreadable;
    }
    // Set again because the parser was given the whole of out to fill; the id must stay the
    // transport's handle for later marking.
    out.id = id;
    if (raw.dateReceived.isValid())
        out.dateReceived = raw.dateReceived;
    if (raw.truncated) {
        out.noteText.clear();
        return ReadOutcome::TooLarge;
    }
    return ReadOutcome::Read;
}

mail::Status TransportMailbox::MarkRejected(const QString& id)
{
    if (!m_transport)
        return mail::Status::failure(mail::err::NotSignedOn, QStringLiteral("Not signed on to the mail system."));
    return m_transport->markRejected(id);
}

QList<mail::Status> TransportMailbox::SendAll(const QList<OutgoingMail>& batch)
{
    QList<mail::Status> out(batch.size(), mail::Status::success());
    if (!m_transport) {
        out.fill(mail::Status::failure(mail::err::NotSignedOn, QStringLiteral("Not signed on to the mail system.")));
        return out;
    }
    const mail::Address from{m_config.displayName, m_config.address};
    QList<mail::Delivery> deliveries;
    // Maps each delivery to its place in the batch, as mails that fail to build are left out. If
    // the second of three fails, index is {0, 2} and sent[1] belongs to out[2].
    QList<qsizetype> index;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        mail::Delivery d;
        if (const mail::Status built = mail::buildMessage(batch[i].message, from, d.wire); !built.ok()) {
            out[i] = built;
            continue;
        }
        d.envelopeFrom = m_config.address;
        d.recipients = mail::envelopeRecipients(batch[i].message);
        d.key = batch[i].key;
        d.mayBeDelivered = batch[i].mayBeDelivered;
        deliveries.append(std::move(d));
        index.append(i);
    }
    const QList<mail::Status> sent = m_transport->sendAll(deliveries);
    for (qsizetype j = 0; j < sent.size() && j < index.size(); ++j)
        out[index[j]] = sent[j];
    return out;
}

// Sends one mail without a delivery key; only SendAll passes key and mayBeDelivered on.
mail::Status TransportMailbox::Send(const mail::OutgoingMessage& message)
{
    if (!m_transport)
        return mail::Status::failure(mail::err::NotSignedOn, QStringLiteral("Not signed on to the mail system."));
    const mail::Address from{m_config.displayName, m_config.address};
    QByteArray wire;
    if (const mail::Status built = mail::buildMessage(message, from, wire); !built.ok())
        return built;
    return m_transport->send(wire, m_config.address, mail::envelopeRecipients(message));
}

mail::TransportConfig ServerTransportConfig(const QString& responderUser, const QString& dbPath)
{
    // Settings that are present win; the steps below fill only empty fields.
    mail::TransportConfig config = mail::configFromSettings([](const QString& key) {
        return ReadIniValue(QStringLiteral("MailTransport"), key, QStringLiteral("S"));
    });
    // The desk programs' default mail folder, so that mail they send to the
    // server's address lands in its inbox without further settings.
    if (config.mailRoot.isEmpty() && !dbPath.isEmpty())
        config.mailRoot = QDir(dbPath).filePath(QStringLiteral("Mail"));
    if (config.address.isEmpty())
        config.address = responderUser;
    if (config.kind == mail::TransportKind::Smtp && config.smtpUser.isEmpty())
        config.smtpUser = responderUser;
    if (config.displayName.isEmpty())
        config.displayName = QStringLiteral("Orvane Email Server");
    return config;
}

QString DescribeMailSource(const mail::TransportConfig& config)
{
    if (config.kind == mail::TransportKind::Maildir) {
        if (config.mailRoot.trimmed().isEmpty())
            return QStringLiteral("No mail folder is set");
        // Shows the root itself when no folder results for the address.
        const QString folder = mail::maildirFolder(config.mailRoot, config.address);
        return QStringLiteral("Mail folder ") + QDir::toNativeSeparators(folder.isEmpty() ? config.mailRoot : folder);
    }
    if (config.imapHost.trimmed().isEmpty())
        return QStringLiteral("No IMAP server is set: sending only");
    // A port of 0 or less means the protocol's default: 993 with Tls, otherwise 143.
    const int port = config.imapPort > 0 ? config.imapPort : (config.imapSecurity == mail::Security::Tls ? 993 : 143);
    const QString user = config.imapUser.isEmpty() ? config.smtpUser : config.imapUser;
    QString text = QStringLiteral("IMAP %1 on %2:%3").arg(config.imapMailbox, config.imapHost).arg(port);
    if (!user.isEmpty())
        text += QStringLiteral(" as ") + user;
    return text;
}

} // namespace orvane
