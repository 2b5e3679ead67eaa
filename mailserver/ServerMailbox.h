#pragma once

#include "mail/MailConfig.h"
#include "mail/MailTypes.h"

#include <QList>
#include <QString>
#include <memory>

namespace mail {
class Transport;
}

namespace orvane {

// How reading one message went.
enum class ReadOutcome {
    Read,        // whole and parsed
    TooLarge,    // over the size limit: only its header fields were read
    Unreadable,  // no mail: empty, no header fields, no regular file
    Gone,        // taken away meanwhile
};

// One outgoing mail of the server with the key that makes sending it
// twice deliver it once (see mail::Delivery).
struct OutgoingMail {
    mail::OutgoingMessage message;
    QString key;
    bool mayBeDelivered = false;
};

// What the server needs of a mailbox: sign on and off, the unread mail one
// message at a time, marking a message processed or putting it aside, and
// sending. The server works only through this seam, so tests hand it
// messages directly. One thread.
class ServerMailbox {
public:
    virtual ~ServerMailbox() = default;

    virtual mail::Status SignOn() = 0;
    virtual void SignOff() = 0;
    virtual bool IsSignedOn() const = 0;
    // Unread messages, oldest first, all at once (mailboxes held in memory).
    virtual mail::Status FetchUnread(QList<mail::IncomingMessage>& out) = 0;
    virtual mail::Status MarkProcessed(const mail::IncomingMessage& message) = 0;
    virtual mail::Status Send(const mail::OutgoingMessage& message) = 0;
    // The server's own address, never answered.
    virtual QString OwnAddress() const = 0;

    // The unread messages' handles, oldest first, then each read by itself.
    // The defaults work through FetchUnread.
    virtual mail::Status ListUnread(QStringList& ids);
    virtual ReadOutcome Read(const QString& id, qint64 maxBytes, mail::IncomingMessage& out);
    // A message that cannot be handled: out of the inbox, kept for a person.
    virtual mail::Status MarkRejected(const QString& id);
    // Sends a batch; one status per mail. Default: Send each.
    virtual QList<mail::Status> SendAll(const QList<OutgoingMail>& batch);

private:
    QList<mail::IncomingMessage> m_listed;
};

// The mailbox of a mail-layer transport (Maildir or SMTP/IMAP). The
// password comes from the server's parameters; when it is empty the
// transport's password file is read.
class TransportMailbox : public ServerMailbox {
public:
    TransportMailbox(mail::TransportConfig config, QString password);
    ~TransportMailbox() override;

    // New settings for the next sign-on (signs off first).
    void Configure(mail::TransportConfig config, QString password);

    mail::Status SignOn() override;
    void SignOff() override;
    bool IsSignedOn() const override { return m_transport != nullptr; }
    mail::Status FetchUnread(QList<mail::IncomingMessage>& out) override;
    mail::Status MarkProcessed(const mail::IncomingMessage& message) override;
    mail::Status Send(const mail::OutgoingMessage& message) override;
    QString OwnAddress() const override { return m_config.address; }
    mail::Status ListUnread(QStringList& ids) override;
    ReadOutcome Read(const QString& id, qint64 maxBytes, mail::IncomingMessage& out) override;
    mail::Status MarkRejected(const QString& id) override;
    QList<mail::Status> SendAll(const QList<OutgoingMail>& batch) override;

private:
    mail::TransportConfig m_config;
    QString m_password;
    std::unique_ptr<mail::Transport> m_transport;
};

// The server's transport: the settings section "MailTransport", with the
// Responder login filling what it leaves open (the own address of a
// Maildir mailbox, the SMTP/IMAP user) and, as in the desk programs, the
// folder "Mail" beside the database as the Maildir root.
mail::TransportConfig ServerTransportConfig(const QString& responderUser, const QString& dbPath);

// What the server reads, for its window: the Maildir folder of its address,
// or the IMAP mailbox, login and server.
QString DescribeMailSource(const mail::TransportConfig& config);

} // namespace orvane
