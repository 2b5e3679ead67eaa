#pragma once

#include "mail/MailTypes.h"

#include <QString>
#include <array>

namespace orvane {

// What a mail asks for, in the order the subject headers are tried.
enum class MessageKind { NewRequest = 0, StatusEnquiry = 1, RequestUpdate = 2, NewActivity = 3, Unknown = 4 };

// The first of the four headers (new request, status enquiry, update, new
// activity) that is not empty and occurs in the subject, letter case
// ignored; Unknown when none does.
MessageKind ClassifySubject(const QString& subject, const std::array<QString, 4>& headers);

// Mail that must never be answered or acted on, so that two servers, an
// absence notice or a bounce cannot start a loop: Auto-Submitted other than
// "no" (RFC 3834), X-Autoreply, X-Autorespond, Precedence auto_reply, an
// empty Return-Path, a mailer daemon, or the server's own address as the
// sender.
bool IsAutomaticMessage(const mail::IncomingMessage& message, const QString& ownAddress);

// Mail that answers the server's own: an In-Reply-To or References field
// naming a Message-ID that the server gave (its outbox keys end in
// "_" + instance before the "@").
bool NamesOwnMail(const mail::IncomingMessage& message, const QString& instance);

// Mail of a list or a bulk sending (a List-Id, Precedence list, bulk or
// junk): acted on like any mail of its sender, but never answered.
bool IsListMessage(const mail::IncomingMessage& message);

// The key under which a processed message is remembered: the sender's
// address, the Message-ID, the subject and the text, so that only a true
// second delivery matches, not another message that reuses a Message-ID.
// Mail without a Message-ID adds the transport's handle. Hex SHA-256, 64
// characters.
QString MessageKey(const mail::IncomingMessage& message);

} // namespace orvane
