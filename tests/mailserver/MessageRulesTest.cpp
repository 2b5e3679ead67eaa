// Which mail asks for what, which mail is never answered, and how a
// processed message is recognised again.
#include "mailserver/MessageRules.h"

#include <gtest/gtest.h>

using orvane::MessageKind;

namespace {

// The position in this array stands for the kind of message, and ClassifySubject tries the entries
// in this order. Swapping two of them changes which kind a subject gets.
const std::array<QString, 4> kHeaders = {QStringLiteral("New Request"), QStringLiteral("Status Enquiry"),
                                         QStringLiteral("Request Update"), QStringLiteral("New Activity")};

// A header may stand anywhere in the subject and in any case, so prefixes such as "RE: fw:" do no
// harm. Where two headers fit, the earlier one in the array wins: "New Request and Request Update"
// is a new request.
TEST(ClassifySubject, FirstMatchingHeaderDecides)
{
    const struct {
        const char* subject;
        std::array<QString, 4> headers;
        MessageKind kind;
    } cases[] = {
        {"New Request", kHeaders, MessageKind::NewRequest},
        {"RE: fw: new REQUEST for a printer", kHeaders, MessageKind::NewRequest},
        {"New Request and Request Update", kHeaders, MessageKind::NewRequest},
        {"Request Update", kHeaders, MessageKind::RequestUpdate},
        {"my STATUS ENQUIRY", kHeaders, MessageKind::StatusEnquiry},
        {"New Activity", kHeaders, MessageKind::NewActivity},
        {"", kHeaders, MessageKind::Unknown},
        {"Hello", kHeaders, MessageKind::Unknown},
        // An empty header matches nothing, so the next ones are tried.
        {"New Request Update", {QString(), kHeaders[1], kHeaders[2], kHeaders[3]}, MessageKind::RequestUpdate},
        {"anything", {QString(), QString(), QString(), QString()}, MessageKind::Unknown},
    };
    // Rows bring their own headers because the result depends on both. "New Request Update"
    // contains the first and the third header; with the first one blanked, the search goes on to
    // the third and gives RequestUpdate.
    for (const auto& c : cases)
        EXPECT_EQ(orvane::ClassifySubject(QString::fromLatin1(c.subject), c.headers), c.kind) << c.subject;
}

// Builds a message with a sender and the given headers and leaves every other field at its
// default, so a verdict can only come from these two. Header names are kept as written, which lets
// a row test another spelling in upper or lower case.
mail::IncomingMessage Mail(const char* from, std::initializer_list<std::pair<const char*, const char*>> headers)
{
    mail::IncomingMessage m;
    m.originatorAddress = QString::fromLatin1(from);
    for (const auto& [k, v] : headers)
        m.headers.append({QByteArray(k), QByteArray(v)});
    return m;
}

TEST(IsAutomaticMessage, RefusesWhatCouldStartALoop)
{
    const QString own = QStringLiteral("helpdesk@example.org");
    // The two verdicts are separate, and no row has both. Precedence shows the line between them:
    // "bulk", "junk" and "list" only forbid an answer, while "auto_reply" stops the message
    // altogether. Return-Path counts only when it is the empty "<>" of a bounce, and the server's
    // own address is recognised in any case.
    const struct {
        const char* name;
        mail::IncomingMessage message;
        bool automatic;  // never acted on nor answered
        bool list;       // acted on, not answered
    } cases[] = {
        {"person", Mail("ann@example.org", {{"Return-Path", "<ann@example.org>"}}), false, false},
        {"auto-submitted no", Mail("ann@example.org", {{"Auto-Submitted", "no"}}), false, false},
        {"auto-replied", Mail("ann@example.org", {{"auto-submitted", "auto-replied"}}), true, false},
        {"auto-generated", Mail("ann@example.org", {{"Auto-Submitted", "auto-generated; type=vacation"}}), true, false},
        {"precedence bulk", Mail("ann@example.org", {{"Precedence", "Bulk"}}), false, true},
        {"precedence junk", Mail("ann@example.org", {{"Precedence", "junk"}}), false, true},
        {"precedence list", Mail("ann@example.org", {{"Precedence", "list"}}), false, true},
        {"precedence first-class", Mail("ann@example.org", {{"Precedence", "first-class"}}), false, false},
        {"list-id", Mail("ann@example.org", {{"List-Id", "<staff.example.org>"}}), false, true},
        {"bounce", Mail("ann@example.org", {{"Return-Path", "<>"}}), true, false},
        {"mailer daemon", Mail("MAILER-DAEMON@example.org", {}), true, false},
        {"own address", Mail("HelpDesk@Example.org", {}), true, false},
        {"x-autoreply", Mail("ann@example.org", {{"X-Autoreply", "yes"}}), true, false},
        {"x-autorespond", Mail("ann@example.org", {{"X-Autorespond", "Out of office"}}), true, false},
        {"precedence auto_reply", Mail("ann@example.org", {{"Precedence", "auto_reply"}}), true, false},
    };
    // Both functions see every row, so each message that one of them catches also proves that the
    // other leaves it alone.
    for (const auto& c : cases) {
        EXPECT_EQ(orvane::IsAutomaticMessage(c.message, own), c.automatic) << c.name;
        EXPECT_EQ(orvane::IsListMessage(c.message), c.list) << c.name;
    }
}

// The server's own ids carry its instance after the underscore, as in "O7_0123456789ab". The third
// row has the same shape and the same domain and differs only in that part, so neither of those is
// enough to claim a mail. In References the id may stand behind others.
TEST(NamesOwnMail, OnlyTheServersOwnMessageIdsCount)
{
    const QString instance = QStringLiteral("0123456789ab");
    const struct {
        const char* name;
        mail::IncomingMessage message;
        bool own;
    } cases[] = {
        {"in-reply-to", Mail("ann@example.org", {{"In-Reply-To", "<1714729500.O7_0123456789ab@example.org>"}}), true},
        {"deep in references",
         Mail("ann@example.org", {{"References", "<a@client.org> <1714729500.O7_0123456789ab@example.org>"}}), true},
        {"another server's", Mail("ann@example.org", {{"In-Reply-To", "<1714729500.O7_ba9876543210@example.org>"}}), false},
        {"a person's", Mail("ann@example.org", {{"In-Reply-To", "<b1@client.example.org>"}}), false},
        {"none", Mail("ann@example.org", {}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvane::NamesOwnMail(c.message, instance), c.own) << c.name;
    // The message is the one that matched above. Without an instance to compare with, nothing may
    // be claimed.
    EXPECT_FALSE(orvane::NamesOwnMail(cases[0].message, QString()));
}

TEST(MessageKey, SameMessageSameKeyOtherSenderOtherKey)
{
    mail::IncomingMessage a = Mail("ann@example.org", {});
    a.messageId = QStringLiteral("abc@host");
    a.id = QStringLiteral("1");
    // Copies the whole message, so each comparison below changes a single field and shows whether
    // that field is part of the key.
    mail::IncomingMessage again = a;
    again.id = QStringLiteral("2");  // the same mail seen under another handle
    EXPECT_EQ(orvane::MessageKey(a), orvane::MessageKey(again));

    mail::IncomingMessage forged = a;
    // The sender is part of the key, so nobody can make another person's mail look already
    // processed by sending one with the same Message-ID.
    forged.originatorAddress = QStringLiteral("bob@example.org");
    EXPECT_NE(orvane::MessageKey(a), orvane::MessageKey(forged));

    // Without a Message-ID, two mails of the same text are told apart by
    // their handles.
    mail::IncomingMessage plain1 = Mail("ann@example.org", {});
    // Sender and text are equal here and no Message-ID is set, so the handle is all that keeps the
    // second mail from being dropped as a repeat. With a Message-ID, as above, the handle is
    // ignored.
    plain1.noteText = QStringLiteral("help");
    plain1.id = QStringLiteral("x1");
    mail::IncomingMessage plain2 = plain1;
    plain2.id = QStringLiteral("x2");
    EXPECT_NE(orvane::MessageKey(plain1), orvane::MessageKey(plain2));
    EXPECT_EQ(orvane::MessageKey(a).size(), 64);

    // Another message that reuses a Message-ID is no second delivery.
    mail::IncomingMessage reused = a;
    // Text and subject count as well as the Message-ID. With the id alone, a mail program that
    // uses one twice would lose its second request.
    reused.noteText = QStringLiteral("a different request");
    EXPECT_NE(orvane::MessageKey(a), orvane::MessageKey(reused));
    mail::IncomingMessage resubjected = a;
    resubjected.subject = QStringLiteral("New Request: scanner");
    EXPECT_NE(orvane::MessageKey(a), orvane::MessageKey(resubjected));
}

} // namespace
