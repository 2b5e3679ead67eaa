#pragma once

#include "mail/MailTransport.h"

// Maildir folders under one mail root: <mailRoot>/<address>/{tmp,new,cur}.
// Delivery writes into tmp/ and renames into new/; reading takes new/ and
// the cur/ files without the S flag; marking read renames into cur/ with
// ":2,S". Several processes and hosts may share the root.
namespace mail {

class MaildirTransport : public Transport {
public:
    explicit MaildirTransport(TransportConfig config);

    Status open() override;
    void close() override;
    Status send(const QByteArray& wire, const QString& envelopeFrom, const QStringList& recipients) override;
    Status fetchUnread(QList<RawMessage>& out) override;
    Status markRead(const QString& id) override;
    bool knowsMailbox(const QString& name) const override;

private:
    Status deliver(const QString& folder, const QByteArray& data);

    TransportConfig m_config;
};

} // namespace mail
