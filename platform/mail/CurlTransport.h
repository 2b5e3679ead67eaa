#pragma once

#include "mail/MailTransport.h"

#include <QByteArray>
#include <QString>

typedef void CURL;

// SMTP submission out and IMAP in, both through libcurl. SMTP opens one
// connection per message; IMAP keeps one logged-in connection from open()
// to close() (reopened once when it dropped) and speaks the few commands it
// needs itself over curl's connection, so literals and flags stay in hand.
namespace mail {

class CurlTransport : public Transport {
public:
    CurlTransport(TransportConfig config, QByteArray password);
    ~CurlTransport() override;

    Status open() override;
    void close() override;
    Status send(const QByteArray& wire, const QString& envelopeFrom, const QStringList& recipients) override;
    Status fetchUnread(QList<RawMessage>& out) override;
    Status markRead(const QString& id) override;

private:
    struct Reply {
        Status status;
        QList<QByteArray> untagged;   // each "* ..." response, literals inline
    };

    Status checkSmtp();
    Status connectImap();
    Status ensureImap();
    Reply imapCommand(const QByteArray& command);
    Status sendAll(const QByteArray& data);
    Status readLine(QByteArray& line);
    Status readBytes(qsizetype n, QByteArray& into);
    Status fillBuffer();
    void dropImap();

    TransportConfig m_config;
    QByteArray m_password;
    CURL* m_imap = nullptr;
    QByteArray m_buffer;
    int m_tag = 0;
};

} // namespace mail
