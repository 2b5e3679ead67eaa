#pragma once

#include "mail/MailConfig.h"
#include "mail/MailTypes.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <memory>

// The transport interface behind a session: moves finished wire text out and
// raw messages in. Made by makeTransport; one per session, not shared
// between threads.
namespace mail {

struct RawMessage {
    QString id;               // handle for markRead
    QByteArray wire;          // the message as delivered
    QDateTime dateReceived;   // delivery time
    bool truncated = false;   // larger than the reader's limit: wire is its beginning
    qint64 size = -1;         // size of the whole message, when known
};

// One unread message before it is read.
struct MessageEntry {
    QString id;
    QDateTime dateReceived;
};

// One message of a batch handed to sendAll. A key names the delivery, so
// that the same key sent again (after a crash between delivery and the
// caller's record of it) is delivered once; mayBeDelivered asks the
// transport to look for an earlier delivery first.
struct Delivery {
    QByteArray wire;
    QString envelopeFrom;
    QStringList recipients;
    QString key;              // letters, digits, '.', '_', '-'; empty for none
    bool mayBeDelivered = false;
};

class Transport {
public:
    virtual ~Transport() = default;

    // Checks that the transport can work (folders exist or can be made, the
    // server answers and accepts the login). Called by Session::signOn.
    virtual Status open() = 0;
    virtual void close() = 0;

    // Delivers the wire text to each envelope recipient.
    virtual Status send(const QByteArray& wire, const QString& envelopeFrom,
                        const QStringList& recipients) = 0;

    // Unread messages of the own mailbox, oldest delivery first. Reading
    // does not mark them read.
    virtual Status fetchUnread(QList<RawMessage>& out) = 0;
    virtual Status markRead(const QString& id) = 0;

    // The unread messages one at a time, so that a large inbox is never
    // held in memory at once. Defaults work through fetchUnread.
    virtual Status listUnread(QList<MessageEntry>& out);
    // Reads one listed message, at most maxBytes of it (then truncated is
    // set). err::NoSuchMessage: gone meanwhile; err::BadMessage: the entry is
    // no regular file (a link, a device, a pipe) and is not read at all.
    virtual Status readMessage(const QString& id, qint64 maxBytes, RawMessage& out);
    // Puts a message that cannot be handled aside, where a person finds it
    // and no later fetch brings it again. Default: markRead.
    virtual Status markRejected(const QString& id) { return markRead(id); }

    // Sends a batch; one status per delivery, in order. The default sends
    // each with send(); Maildir makes the whole batch durable together.
    virtual QList<Status> sendAll(const QList<Delivery>& batch);

    // A local mailbox name the transport knows without an address book
    // (Maildir: a folder of the mail root). Default: none.
    virtual bool knowsMailbox(const QString& name) const { return false; }

private:
    QList<RawMessage> m_listed;  // what the default listUnread fetched
};

// Builds the transport of config.kind. password is used by the SMTP/IMAP
// transport only.
std::unique_ptr<Transport> makeTransport(const TransportConfig& config,
                                         const QByteArray& password);

// The Maildir folder of one address under a mail root, or "" when the
// address cannot name a folder (a "/", "..", a leading dot, control
// characters). Addresses compare without regard to case.
QString maildirFolder(const QString& mailRoot, const QString& address);

} // namespace mail
