// The text a person wrote, whatever shape of MIME carries it, and the
// charsets that mail claims or fails to claim.
#include "mail/Mime.h"

#include <gtest/gtest.h>

namespace {

// The caller's header lines must each end in CR LF, because the CR LF added after them is the
// empty line that closes the header block. With "Content-Type: text\r\n" as headers, the body
// starts right after "text\r\n\r\n". A missing line end would join the first body line to the
// headers.
QByteArray Wire(const QByteArray& headers, const QByteArray& body)
{
    return "From: Ann <ann@example.org>\r\nTo: helpdesk@example.org\r\nSubject: New Request\r\n"
           "Message-ID: <b1@example.org>\r\n"
        + headers + "\r\n" + body;
}

// Each row is parsed from complete wire text, so the choice of the part to read is tested together
// with the decoding of that part.
TEST(MimeBody, ReadsTheTextOfEveryShape)
{
    // Two rows show how a part is chosen. In "plain text before html" the HTML part comes first on
    // the wire, yet the plain form is expected, so position does not decide. In "broken
    // boundaries" the declared boundary "never" does not occur in the body, so the whole body is
    // expected as text, down to the lines that look like another part's header.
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
    // Each row gets a new message, so no text is carried over from the row before. A row that does
    // not parse ends the test, while a wrong text is reported with the row's name and the loop
    // goes on.
    for (const auto& c : cases) {
        mail::IncomingMessage m;
        ASSERT_TRUE(mail::parseMessage(c.wire, m).ok()) << c.name;
        // The line end before a boundary belongs to the boundary.
        EXPECT_EQ(m.noteText.trimmed(), c.text.trimmed()) << c.name;
    }
}

// The fallback these rows expect is windows-1252: without a charset, byte 0x80 must become the
// euro sign and 0x93 an opening quote. The same reading applies when the label is unknown or when
// the bytes do not fit it. The "true utf-8" row guards the other side: C3 BC is valid UTF-8 and
// must become one "ü", not two characters.
TEST(MimeBody, CharsetsThatAreMissingWrongOrUnknown)
{
    const struct {
        const char* name;
        QByteArray contentType;
        // Transfer decoding comes before the charset check. "B=FCro" is plain ASCII on the wire,
        // and only after decoding does the lone byte FC show that the text is not the UTF-8 it
        // claims to be.
        QByteArray transfer;
        // A hex escape in C++ takes in each hex digit that follows, so the literal for "Grüße" is
        // split before its "e"; unsplit, "\xdfe" would be read as one escape. The NUL row passes
        // its length, 5 + 1 + 6 = 12, because a plain literal would end at "first".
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
        // The declared transfer encoding must match the way the row's body is written, as nothing
        // here encodes it. The line end added to the body is part of the text.
        const QByteArray wire = Wire("MIME-Version: 1.0\r\nContent-Type: " + c.contentType
                                         + "\r\nContent-Transfer-Encoding: " + c.transfer + "\r\n",
                                     c.body + "\r\n");
        ASSERT_TRUE(mail::parseMessage(wire, m).ok()) << c.name;
        // Nothing is trimmed here, unlike in the test of the shapes: with a single part there is
        // no boundary to claim the last line end, so it must come back exactly once.
        EXPECT_EQ(m.noteText, c.text + QStringLiteral("\r\n")) << c.name;
    }
}

// What real mailers send: an empty plain alternative before the HTML, other
// kinds of text, and charset labels that name something else than the text
// is in. Each is read to what a mail client shows.
TEST(MimeBody, BodiesAsRealMailersSendThem)
{
    // The body must already be in the named transfer encoding; it goes on the wire as given.
    const auto single = [](const QByteArray& type, const QByteArray& transfer, const QByteArray& body) {
        return Wire("MIME-Version: 1.0\r\nContent-Type: " + type + "\r\nContent-Transfer-Encoding: " + transfer + "\r\n",
                    body + "\r\n");
    };
    // The plain part goes first and is declared as UTF-8 text like any other, so a reader that
    // simply took the plain form would return nothing for the rows where it is empty or blank.
    const auto alternative = [](const QByteArray& plain, const QByteArray& html) {
        return Wire("MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"aa\"\r\n",
                    "--aa\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + plain
                        + "\r\n--aa\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html + "\r\n--aa--\r\n");
    };
    // Some expected texts follow from the format. In text/enriched a single line break counts as a
    // space, an empty line as one break, and "<<" as a literal "<", so "floor <<2>" gives "floor
    // <2>". In the UTF-7 row the first hyphen after "+Jjo" closes the encoded run and the second
    // one is text. The row with the broken byte expects two replacement characters and then the
    // rest of the word intact. The literal with the euro sign is split before "B" and "5", which a
    // hex escape would otherwise take in.
    const struct {
        const char* name;
        QByteArray wire;
        QString text;
    } cases[] = {
        {"empty plain alternative before the html", alternative("", "<p>Printer jammed</p>"),
         QStringLiteral("Printer jammed")},
        {"blank plain alternative before the html", alternative("   \r\n \t ", "<p>Printer jammed</p>"),
         QStringLiteral("Printer jammed")},
        {"html with an image", single("text/html; charset=utf-8", "8bit", "<p>See <img src=\"cid:a\"> here</p>"),
         QStringLiteral("See  here")},
        {"text/enriched", single("text/enriched", "7bit", "<bold>Printer</bold> on\r\nfloor <<2>\r\n\r\nToner low"),
         QStringLiteral("Printer on floor <2>\nToner low")},
        {"unknown text kind", single("text/x-unheard-of; charset=utf-8", "8bit", "Fax broken"),
         QStringLiteral("Fax broken")},
        {"utf-16 cyrillic", single("text/plain; charset=utf-16", "base64", "//4fBEAEOAQ9BEIENQRABCAAQQQ7BD4EPAQwBD0E"),
         QStringLiteral("\u041f\u0440\u0438\u043d\u0442\u0435\u0440 \u0441\u043b\u043e\u043c\u0430\u043d")},
        {"ucs-2 cyrillic", single("text/plain; charset=ucs-2", "base64", "//4fBEAEOAQ9BEIENQRABCAAQQQ7BD4EPAQwBD0E"),
         QStringLiteral("\u041f\u0440\u0438\u043d\u0442\u0435\u0440 \u0441\u043b\u043e\u043c\u0430\u043d")},
        {"ks_c_5601-1987", single("text/plain; charset=ks_c_5601-1987", "base64", "x8G4sMXNILDtwOU="),
         QStringLiteral("\ud504\ub9b0\ud130 \uace0\uc7a5")},
        {"shift_jis with a circled digit", single("text/plain; charset=Shift_JIS", "base64", "g3aDioOTg16HQIzMj+E="),
         QStringLiteral("\u30d7\u30ea\u30f3\u30bf\u2460\u6545\u969c")},
        {"x-sjis", single("text/plain; charset=x-sjis", "base64", "g3aDioOTg16HQIzMj+E="),
         QStringLiteral("\u30d7\u30ea\u30f3\u30bf\u2460\u6545\u969c")},
        {"gb2312 carrying gbk", single("text/plain; charset=gb2312", "base64", "tPLTobv6u7XBy4a0"),
         QStringLiteral("\u6253\u5370\u673a\u574f\u4e86\u5586")},
        {"iso-8859-8-i", single("text/plain; charset=iso-8859-8-i", "base64", "7uP08fog+vfl8uQ="),
         QStringLiteral("\u05de\u05d3\u05e4\u05e1\u05ea \u05ea\u05e7\u05d5\u05e2\u05d4")},
        {"latin-1 carrying windows quotes and euro", single("text/plain; charset=iso-8859-1", "8bit", "\x93" "Bill\x94 \x80" "5"),
         QStringLiteral("\u201cBill\u201d \u20ac5")},
        {"utf-7", single("text/plain; charset=utf-7", "7bit", "Hi Mom -+Jjo--!"), QStringLiteral("Hi Mom -\u263a-!")},
        {"one broken byte in shift_jis", single("text/plain; charset=shift_jis", "base64", "g3aDioOTg16H/4zMj+E="),
         QStringLiteral("\u30d7\u30ea\u30f3\u30bf\ufffd\ufffd\u6545\u969c")},
    };
    // Both sides are trimmed because the helpers add line ends that are not under test. Breaks
    // inside the text do count: the table writes them as "\n", and they become CR LF before the
    // comparison, so the enriched row must give "<2>\r\nToner low". The replacement works on a
    // copy, as it changes the string in place and the row is const.
    for (const auto& c : cases) {
        mail::IncomingMessage m;
        ASSERT_TRUE(mail::parseMessage(c.wire, m).ok()) << c.name;
        EXPECT_EQ(m.noteText.trimmed(), QString(c.text).replace(QLatin1String("\n"), QLatin1String("\r\n")).trimmed())
            << c.name << ": " << m.noteText.toStdString();
    }
}

// The third argument of parseMessage decides whether attachment contents are decoded. The
// attachment must be listed with its file name either way, so a caller that wants just the text
// can still see what came with it.
TEST(MimeBody, AReaderOfTheTextAloneLeavesAttachmentsUndecoded)
{
    const QByteArray wire = Wire("MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"xx\"\r\n",
                                 "--xx\r\nContent-Type: text/plain\r\n\r\nLog attached\r\n--xx\r\n"
                                 "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; "
                                 "filename=\"log.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\nAAECAwQF\r\n--xx--\r\n");
    for (const bool withData : {true, false}) {
        mail::IncomingMessage m;
        ASSERT_TRUE(mail::parseMessage(wire, m, withData).ok());
        EXPECT_EQ(m.noteText.trimmed(), QStringLiteral("Log attached"));
        ASSERT_EQ(m.attachments.size(), 1);
        EXPECT_EQ(m.attachments[0].fileName, QStringLiteral("log.bin"));
        // The length 6 is needed because the data starts with a NUL byte; built from the bare
        // literal, the expected array would be empty and the check would not tell the two passes
        // apart.
        EXPECT_EQ(m.attachments[0].data, withData ? QByteArray("\x00\x01\x02\x03\x04\x05", 6) : QByteArray());
    }
}

// A caller's own message id and extra fields have to survive both the building and the reading
// back.
TEST(MimeBuild, GivenMessageIdAndHeaderFieldsGoOnTheWire)
{
    mail::OutgoingMessage out;
    out.recipients.append({mail::RecipientKind::To, QStringLiteral("Ann"), QStringLiteral("ann@example.org")});
    out.subject = QStringLiteral("Orvane Message Reply");
    out.noteText = QStringLiteral("done");
    // The id is given without angle brackets. The builder has to add them on the wire and the
    // parser has to take them off again, so the value read back equals this one.
    out.messageId = QStringLiteral("1766361600.O7_abc@example.org");
    out.headers.append({QByteArray("Auto-Submitted"), QByteArray("auto-replied")});
    QByteArray wire;
    ASSERT_TRUE(mail::buildMessage(out, {QStringLiteral("Desk"), QStringLiteral("helpdesk@example.org")}, wire).ok());
    EXPECT_TRUE(wire.contains("\r\nAuto-Submitted: auto-replied\r\n")) << wire.constData();
    // Header names do not depend on case, so either spelling of the field is accepted; the id
    // itself must match exactly.
    EXPECT_TRUE(wire.contains("Message-Id: <1766361600.O7_abc@example.org>")
                || wire.contains("Message-ID: <1766361600.O7_abc@example.org>"))
        << wire.constData();
    mail::IncomingMessage back;
    ASSERT_TRUE(mail::parseMessage(wire, back).ok());
    EXPECT_EQ(back.header("Auto-Submitted"), QByteArray("auto-replied"));
    EXPECT_EQ(back.messageId, QStringLiteral("1766361600.O7_abc@example.org"));
}

} // namespace
