#pragma once

#include "mail/MailConfig.h"
#include "mail/MailNames.h"
#include "mail/MailTypes.h"

#include <QList>
#include <memory>

// A mail session: sign on, compose/send, fetch the unread mail of the own
// mailbox, mark it processed, sign off. Owned by the caller; used from one
// thread. Calls block until the transport answers (bounded by the config's
// timeout).
namespace mail {

class Transport;

class Session {
public:
    explicit Session(TransportConfig config);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Validates the settings, reads the password file when a login is set,
    // and opens the transport. A failed sign-on leaves the session signed off.
    Status signOn();
    void signOff();
    bool isSignedOn() const;

    const TransportConfig& config() const { return m_config; }

    // The address book used for recipients given by name only.
    void setAddressBook(AddressBook book);

    // Resolves every recipient without an address (see MailNames.h);
    // a Maildir session also knows the mailboxes of its mail root.
    Status resolveNames(OutgoingMessage& message) const;

    // Resolves, builds and sends. An attachment path that cannot be read
    // fails the whole message (nothing is sent).
    Status send(OutgoingMessage message);

    // The unread messages of the own mailbox, oldest first, each parsed.
    // A message that cannot be parsed is skipped (and left unread).
    Status fetchUnread(QList<IncomingMessage>& out);

    // Marks a fetched message read, so the next fetch skips it.
    Status markRead(const IncomingMessage& message);

private:
    TransportConfig m_config;
    AddressBook m_book;
    std::unique_ptr<Transport> m_transport;
};

} // namespace mail
