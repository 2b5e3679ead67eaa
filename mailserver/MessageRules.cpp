/*
 * Sorts incoming mail by tests on its subject, header fields and text, and keeps nothing between
 * calls. ClassifySubject picks the kind from the configured subject headers, while the other tests
 * look for marks that decide whether a mail may be answered. Most of them read fields through
 * HeaderValue; NamesOwnMail walks the list itself, because a match may stand in more than one
 * field. MessageKey reduces a message to one fixed-length string for comparing deliveries.
 */
#include "MessageRules.h"

#include <QCryptographicHash>

namespace orvane {

MessageKind ClassifySubject(const QString& subject, const std::array<QString, 4>& headers)
{
    // The order decides when several headers occur: with "Request" at 0 and "Request Update" at 2,
    // the subject "Request Update 17" gives kind 0. An empty header is skipped, since every
    // subject contains the empty string.
    for (int i = 0; i < 4; ++i) {
        if (!headers[i].isEmpty() && subject.contains(headers[i], Qt::CaseInsensitive))
            return static_cast<MessageKind>(i);
    }
    return MessageKind::Unknown;
}

namespace {

// Takes the first field of that name and ignores repeats. A missing and an empty field both return
// an empty value, so present is what tells them apart.
QByteArray HeaderValue(const mail::IncomingMessage& message, const QByteArray& name, bool* present)
{
    for (const auto& [key, value] : message.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            if (present)
                *present = true;
            return value.trimmed();
        }
    }
    if (present)
        *present = false;
    return {};
}

} // namespace

bool IsAutomaticMessage(const mail::IncomingMessage& message, const QString& ownAddress)
{
    bool present = false;
    const QByteArray autoSubmitted = HeaderValue(message, "Auto-Submitted", &present).toLower();
    if (present && !autoSubmitted.isEmpty() && !autoSubmitted.startsWith("no"))
        return true;
    // The marks of absence notices and other robots that predate it.
    for (const char* name : {"X-Autoreply", "X-Autorespond", "X-Autoresponder"}) {
        HeaderValue(message, name, &present);
        if (present)
            return true;
    }
    if (HeaderValue(message, "Precedence", nullptr).toLower() == "auto_reply")
        return true;
    // Only a Return-Path that is there and empty marks a bounce; mail without the field goes on to
    // the sender tests.
    const QByteArray returnPath = HeaderValue(message, "Return-Path", &present);
    if (present && (returnPath.isEmpty() || returnPath == "<>"))
        return true;
    const QString from = message.originatorAddress.trimmed();
    const QString local = from.section(QLatin1Char('@'), 0, 0);
    if (local.compare(QLatin1String("mailer-daemon"), Qt::CaseInsensitive) == 0)
        return true;
    if (!ownAddress.isEmpty() && from.compare(ownAddress.trimmed(), Qt::CaseInsensitive) == 0)
        return true;
    return false;
}

bool NamesOwnMail(const mail::IncomingMessage& message, const QString& instance)
{
    if (instance.isEmpty())
        return false;
    // For the instance "A1" the mark is "_A1@", so an id such as "<25_A1@host>" matches.
    const QByteArray mark = "_" + instance.toLatin1() + "@";
    for (const auto& [key, value] : message.headers) {
        if ((key.compare("In-Reply-To", Qt::CaseInsensitive) == 0 || key.compare("References", Qt::CaseInsensitive) == 0)
            && value.contains(mark))
            return true;
    }
    return false;
}

bool IsListMessage(const mail::IncomingMessage& message)
{
    const QByteArray precedence = HeaderValue(message, "Precedence", nullptr).toLower();
    if (precedence == "bulk" || precedence == "junk" || precedence == "list")
        return true;
    bool present = false;
    HeaderValue(message, "List-Id", &present);
    return present;
}

QString MessageKey(const mail::IncomingMessage& message)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray sep("\n", 1);
    hash.addData(message.originatorAddress.trimmed().toLower().toUtf8());
    hash.addData(sep);
    // The "mid:" and "raw:" tags keep a Message-ID from giving the same key as a transport handle
    // with equal text.
    if (!message.messageId.trimmed().isEmpty()) {
        hash.addData("mid:");
        hash.addData(message.messageId.trimmed().toUtf8());
    } else {
        hash.addData("raw:");
        hash.addData(message.id.toUtf8());
    }
    hash.addData(sep);
    hash.addData(message.subject.toUtf8());
    hash.addData(sep);
    hash.addData(message.noteText.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace orvane
