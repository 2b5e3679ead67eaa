#include "ServerMailbox.h"

#include "common/IniManager.h"
#include "mail/MailTransport.h"
#include "mail/Mime.h"

#include <QDir>

namespace orvane {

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

mail::Status TransportMailbox::SignOn()
{
    // Start signs on again without a sign-off between: a fresh transport.
    SignOff();
    if (const mail::Status valid = mail::validateConfig(m_config); !valid.ok())
        return valid;
    QByteArray password = m_password.toUtf8();
    if (password.isEmpty() && !m_config.passwordFile.isEmpty()) {
        if (const mail::Status read = mail::readPasswordFile(m_config.passwordFile, password); !read.ok())
            return read;
    }
    auto transport = mail::makeTransport(m_config, password);
    password.fill('\0');
    if (!transport)
        return mail::Status::failure(mail::err::NotConfigured, QStringLiteral("No mail transport is configured."));
    if (const mail::Status opened = transport->open(); !opened.ok())
        return opened;
    m_transport = std::move(transport);
    return mail::Status::success();
}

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
        if (!mail::parseMessage(r.wire, message).ok())
            continue;
        message.id = r.id;
        if (r.dateReceived.isValid())
            message.dateReceived = r.dateReceived;
        out.append(std::move(message));
    }
    return fetched;
}

mail::Status TransportMailbox::MarkProcessed(const mail::IncomingMessage& message)
{
    if (!m_transport)
        return mail::Status::failure(mail::err::NotSignedOn, QStringLiteral("Not signed on to the mail system."));
    return m_transport->markRead(message.id);
}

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

} // namespace orvane
