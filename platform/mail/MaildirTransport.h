#pragma once

#include "mail/MailTransport.h"

// Maildir folders under one mail root: <mailRoot>/<address>/{tmp,new,cur}.
// Delivery writes into tmp/ and renames into new/; reading takes new/ and
// the cur/ files without the S flag; marking read renames into cur/ with
// ":2,S". Several processes and hosts may share the root. A batch is made
// durable together: every file written, one sync, the renames into new/,
// one more sync; a message is in new/ only once it is whole on disk.
namespace mail {

class MaildirTransport : public Transport {
public:
    explicit MaildirTransport(TransportConfig config);

    Status open() override;
    void close() override;
    Status send(const QByteArray& wire, const QString& envelopeFrom, const QStringList& recipients) override;
    Status fetchUnread(QList<RawMessage>& out) override;
    Status markRead(const QString& id) override;
    Status listUnread(QList<MessageEntry>& out) override;
    Status readMessage(const QString& id, qint64 maxBytes, RawMessage& out) override;
    // Into the mailbox's folder ".Rejected" (a Maildir++ folder), unread.
    Status markRejected(const QString& id) override;
    QList<Status> sendAll(const QList<Delivery>& batch) override;
    bool knowsMailbox(const QString& name) const override;

private:
    Status deliver(const QString& folder, const QByteArray& data);
    // The path of a listed message inside the own mailbox, "" when the id
    // names none.
    QString pathOf(const QString& id) const;
    Status moveTo(const QString& id, const QString& folder, const QString& flags);

    TransportConfig m_config;
};

} // namespace mail
