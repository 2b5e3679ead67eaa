/*
 * Runs a mail session over one transport: signing on checks the settings, builds the transport and
 * opens it, and a set m_transport is what makes the session count as signed on. Sending resolves
 * names, draws up the envelope list, builds the wire text and hands both to the transport;
 * fetching goes the other way and parses raw messages. Sending, fetching and marking need a
 * successful sign-on first, and the id a fetch stores in a message is what marking passes back.
 */
#include "mail/MailSession.h"

#include "mail/CurlTransport.h"
#include "mail/MailTransport.h"
#include "mail/MaildirTransport.h"
#include "mail/Mime.h"

namespace mail {

std::unique_ptr<Transport> makeTransport(const TransportConfig& config, const QByteArray& password)
{
    if (config.kind == TransportKind::Smtp)
        return std::make_unique<CurlTransport>(config, password);
    return std::make_unique<MaildirTransport>(config);
}

Session::Session(TransportConfig config)
    : m_config(std::move(config))
{
}

Session::~Session()
{
    signOff();
}

Status Session::signOn()
{
    // A transport from an earlier sign-on is closed first, so a failure in any later step leaves
    // nothing open.
    signOff();
    if (Status st = validateConfig(m_config); !st.ok())
        return st;
    QByteArray password;
    // The password file is read only for SMTP with a non-blank SMTP or IMAP user; otherwise the
    // transport gets an empty password.
    const bool login = m_config.kind == TransportKind::Smtp
        && (!m_config.smtpUser.trimmed().isEmpty() || !m_config.imapUser.trimmed().isEmpty());
    if (login) {
        if (Status st = readPasswordFile(m_config.passwordFile, password); !st.ok())
            return st;
    }
    auto transport = makeTransport(m_config, password);
    password.fill('\0');
    // The transport becomes a member only after open() succeeds; on failure the local pointer
    // destroys it.
    if (Status st = transport->open(); !st.ok())
        return st;
    m_transport = std::move(transport);
    return Status::success();
}

void Session::signOff()
{
    if (m_transport) {
        m_transport->close();
        m_transport.reset();
    }
}

bool Session::isSignedOn() const
{
    return m_transport != nullptr;
}

void Session::setAddressBook(AddressBook book)
{
    m_book = std::move(book);
}

Status Session::resolveNames(OutgoingMessage& message) const
{
    // The caller's book is asked first, so its entry wins over a mailbox of the same name. A
    // mailbox name resolves to itself.
    const AddressBook book = [this](const QString& name) -> std::optional<QString> {
        if (m_book) {
            if (auto found = m_book(name))
                return found;
        }
        if (m_transport && m_transport->knowsMailbox(name))
            return name;
        return std::nullopt;
    };
    for (Recipient& r : message.recipients) {
        if (Status st = resolveRecipient(r, book); !st.ok())
            return st;
    }
    return Status::success();
}

// The message is taken by value, so the resolved addresses stay in this copy and the caller's
// message is unchanged.
Status Session::send(OutgoingMessage message)
{
    if (!m_transport)
        return Status::failure(err::NotSignedOn, QStringLiteral("The mail session is not signed on."));
    if (message.recipients.isEmpty())
        return Status::failure(err::NoRecipients, QStringLiteral("The message has no recipient."));
    if (Status st = resolveNames(message); !st.ok())
        return st;
    const QStringList envelope = envelopeRecipients(message);
    if (envelope.isEmpty())
        return Status::failure(err::NoRecipients, QStringLiteral("The message has no recipient."));
    Address from = message.from;
    // A blank sender address takes the configured name and address together, so a display name
    // given without an address is dropped.
    if (from.address.trimmed().isEmpty())
        from = Address{m_config.displayName, m_config.address};
    QByteArray wire;
    if (Status st = buildMessage(message, from, wire); !st.ok())
        return st;
    return m_transport->send(wire, from.address, envelope);
}

Status Session::fetchUnread(QList<IncomingMessage>& out)
{
    out.clear();
    if (!m_transport)
        return Status::failure(err::NotSignedOn, QStringLiteral("The mail session is not signed on."));
    QList<RawMessage> raw;
    if (Status st = m_transport->fetchUnread(raw); !st.ok())
        return st;
    for (const RawMessage& r : raw) {
        IncomingMessage m;
        if (!parseMessage(r.wire, m).ok())
            continue;
        m.id = r.id;
        m.dateReceived = r.dateReceived.isValid() ? r.dateReceived : m.dateSent;
        out.append(std::move(m));
    }
    return Status::success();
}

Status Session::markRead(const IncomingMessage& message)
{
    if (!m_transport)
        return Status::failure(err::NotSignedOn, QStringLiteral("The mail session is not signed on."));
    return m_transport->markRead(message.id);
}

} // namespace mail
