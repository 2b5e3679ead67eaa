#pragma once

#include "mail/MailTypes.h"

#include <QByteArray>

// MIME through GMime 3: the wire form of a message and back. Pure functions,
// callable from any thread once GMime is initialised (they do it).
namespace mail {

// Builds the RFC 5322 text of `message` from `from`: encoded headers
// (RFC 2047) for non-ASCII names and subjects, a text/plain UTF-8 part,
// each attachment read from its path (base64, type from its name), a
// Message-ID and Date. Every line ends in CR LF. Bcc recipients are not
// written into the headers. messageId, when given, receives the new id.
Status buildMessage(const OutgoingMessage& message, const Address& from,
                    QByteArray& wire, QString* messageId = nullptr);

// Parses the wire form into `out` (id and dateReceived are left to the
// transport). Without attachmentData the attachments are listed by name and
// type only, their contents never decoded: a reader that needs only the
// text reads a large mail in about twice its size.
Status parseMessage(const QByteArray& wire, IncomingMessage& out, bool attachmentData = true);

// All envelope recipients (To, Cc and Bcc) of a composed message, addresses
// only. Recipients must be resolved first.
QStringList envelopeRecipients(const OutgoingMessage& message);

} // namespace mail
