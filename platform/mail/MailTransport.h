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

    // A local mailbox name the transport knows without an address book
    // (Maildir: a folder of the mail root). Default: none.
    virtual bool knowsMailbox(const QString& name) const { return false; }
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
