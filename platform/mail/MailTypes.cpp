/*
 * Looks up header fields of a received message and judges from them whether it is automatic or
 * list mail.
 */
#include "mail/MailTypes.h"

namespace mail {

QByteArray IncomingMessage::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool IncomingMessage::isAutoReply() const
{
    const QByteArray autoSubmitted = header("Auto-Submitted").trimmed().toLower();
    if (!autoSubmitted.isEmpty() && autoSubmitted != "no")
        return true;
    const QByteArray precedence = header("Precedence").trimmed().toLower();
    if (precedence == "bulk" || precedence == "junk" || precedence == "list")
        return true;
    if (!header("List-Id").trimmed().isEmpty())
        return true;
    // Every Return-Path is checked, not just the first that header() would give, so an empty one
    // further down counts too.
    for (const auto& [key, value] : headers) {
        if (key.compare("Return-Path", Qt::CaseInsensitive) == 0 && value.trimmed() == "<>")
            return true;
    }
    return false;
}

} // namespace mail
