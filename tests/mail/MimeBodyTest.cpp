// The text a person wrote, whatever shape of MIME carries it, and the
// charsets that mail claims or fails to claim.
#include "mail/Mime.h"

#include <gtest/gtest.h>

namespace {

QByteArray Wire(const QByteArray& headers, const QByteArray& body)
{
    return "From: Ann <ann@example.org>\r\nTo: helpdesk@example.org\r\nSubject: New Request\r\n"
           "Message-ID: <b1@example.org>\r\n"
        + headers + "\r\n" + body;
}

TEST(MimeBody, ReadsTheTextOfEveryShape)
{
    const struct {
        const char* name;
        QByteArray wire;
        QString text;
    } cases[] = {
        {"html only",
         Wire("MIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n",
              "<html><body><p>Printer <b>broken</b></p></body></html>\r\n"),
         QStringLiteral("Printer broken")},
        {"inline text part with a file name",
         Wire("MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"xx\"\r\n",
              "--xx\r\nContent-Type: text/plain; charset=us-ascii; name=\"note.txt\"\r\n"
              "Content-Disposition: inline; filename=\"note.txt\"\r\n\r\nScanner jams\r\n--xx--\r\n"),
         QStringLiteral("Scanner jams\r\n")},
        {"text without subtype", Wire("MIME-Version: 1.0\r\nContent-Type: text\r\n", "Mouse dead\r\n"),
         QStringLiteral("Mouse dead\r\n")},
        {"forwarded message only",
         Wire("MIME-Version: 1.0\r\nContent-Type: message/rfc822\r\n",
              "From: bob@example.org\r\nSubject: fw\r\nContent-Type: text/plain\r\n\r\nMonitor flickers\r\n"),
         QStringLiteral("Monitor flickers\r\n")},
        {"digest",
         Wire("MIME-Version: 1.0\r\nContent-Type: multipart/digest; boundary=\"dd\"\r\n",
              "--dd\r\n\r\nFrom: bob@example.org\r\nSubject: one\r\n\r\nKeyboard sticky\r\n--dd--\r\n"),
         QStringLiteral("Keyboard sticky\r\n")},
        {"broken boundaries",
         Wire("MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"never\"\r\n",
              "Phone line down\r\n--other\r\nContent-Type: text/plain\r\n\r\nx\r\n"),
         QStringLiteral("Phone line down\r\n--other\r\nContent-Type: text/plain\r\n\r\nx\r\n")},
        {"plain text before html",
         Wire("MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"aa\"\r\n",
              "--aa\r\nContent-Type: text/html\r\n\r\n<p>html form</p>\r\n--aa\r\nContent-Type: text/plain\r\n\r\n"
              "plain form\r\n--aa--\r\n"),
         QStringLiteral("plain form\r\n")},
        {"attachment is no text",
         Wire("MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"xx\"\r\n",
              "--xx\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"log.txt\"\r\n\r\n"
              "log lines\r\n--xx\r\nContent-Type: text/plain\r\n\r\nSee the log\r\n--xx--\r\n"),
         QStringLiteral("See the log\r\n")},
    };
    for (const auto& c : cases) {
        mail::IncomingMessage m;
        ASSERT_TRUE(mail::parseMessage(c.wire, m).ok()) << c.name;
        // The line end before a boundary belongs to the boundary.
        EXPECT_EQ(m.noteText.trimmed(), c.text.trimmed()) << c.name;
    }
}

TEST(MimeBody, CharsetsThatAreMissingWrongOrUnknown)
{
    const struct {
        const char* name;
        QByteArray contentType;
        QByteArray transfer;
        QByteArray body;
        QString text;
    } cases[] = {
        {"8-bit without charset", "text/plain", "8bit", "B\xfcro kalt", QStringLiteral("B\u00fcro kalt")},
        {"unknown charset", "text/plain; charset=x-no-such", "8bit", "B\xfcro kalt", QStringLiteral("B\u00fcro kalt")},
        {"latin-1 declared utf-8", "text/plain; charset=utf-8", "8bit", "Drucker im B\xfcro defekt",
         QStringLiteral("Drucker im B\u00fcro defekt")},
        {"latin-1 declared us-ascii", "text/plain; charset=us-ascii", "8bit", "Gr\xfc\xdf" "e",
         QStringLiteral("Gr\u00fc\u00dfe")},
        {"windows-1252 letters", "text/plain", "8bit", "\x80 5 \x93quoted\x94", QStringLiteral("\u20ac 5 \u201cquoted\u201d")},
        {"true utf-8", "text/plain; charset=utf-8", "8bit", "B\xc3\xbcro", QStringLiteral("B\u00fcro")},
        {"declared latin-1", "text/plain; charset=iso-8859-1", "8bit", "B\xfcro", QStringLiteral("B\u00fcro")},
        {"quoted-printable latin-1 as utf-8", "text/plain; charset=utf-8", "quoted-printable", "B=FCro",
         QStringLiteral("B\u00fcro")},
        {"nul byte", "text/plain", "8bit", QByteArray("first\0second", 12), QStringLiteral("firstsecond")},
    };
    for (const auto& c : cases) {
        mail::IncomingMessage m;
        const QByteArray wire = Wire("MIME-Version: 1.0\r\nContent-Type: " + c.contentType
                                         + "\r\nContent-Transfer-Encoding: " + c.transfer + "\r\n",
                                     c.body + "\r\n");
        ASSERT_TRUE(mail::parseMessage(wire, m).ok()) << c.name;
        EXPECT_EQ(m.noteText, c.text + QStringLiteral("\r\n")) << c.name;
    }
}

TEST(MimeBuild, GivenMessageIdAndHeaderFieldsGoOnTheWire)
{
    mail::OutgoingMessage out;
    out.recipients.append({mail::RecipientKind::To, QStringLiteral("Ann"), QStringLiteral("ann@example.org")});
    out.subject = QStringLiteral("Orvane Message Reply");
    out.noteText = QStringLiteral("done");
    out.messageId = QStringLiteral("1766361600.O7_abc@example.org");
    out.headers.append({QByteArray("Auto-Submitted"), QByteArray("auto-replied")});
    QByteArray wire;
    ASSERT_TRUE(mail::buildMessage(out, {QStringLiteral("Desk"), QStringLiteral("helpdesk@example.org")}, wire).ok());
    EXPECT_TRUE(wire.contains("\r\nAuto-Submitted: auto-replied\r\n")) << wire.constData();
    EXPECT_TRUE(wire.contains("Message-Id: <1766361600.O7_abc@example.org>")
                || wire.contains("Message-ID: <1766361600.O7_abc@example.org>"))
        << wire.constData();
    mail::IncomingMessage back;
    ASSERT_TRUE(mail::parseMessage(wire, back).ok());
    EXPECT_EQ(back.header("Auto-Submitted"), QByteArray("auto-replied"));
    EXPECT_EQ(back.messageId, QStringLiteral("1766361600.O7_abc@example.org"));
}

} // namespace
