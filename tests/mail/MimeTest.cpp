/*
 * Checks that buildMessage and parseMessage agree with each other and with mail written elsewhere.
 * Messages are built from files in a temporary directory, examined as raw wire text and then
 * parsed back, so a fault that both directions shared would still show in the raw checks. Input
 * that cannot be sent must give a specific error number and leave no wire text behind. The
 * remaining tests need no builder: one parses a handwritten foreign message, the other sets header
 * lists directly to try the rules for automatic replies.
 */
#include "mail/Mime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every line of the wire text ends in CR LF: no bare LF, no bare CR.
bool allLinesCrLf(const QByteArray& wire)
{
    // Both directions are needed: an LF must have a CR before it, and a CR must have an LF after
    // it. The index tests keep the look behind and the look ahead inside the array, and they make
    // a leading LF or a final CR count as bare. Empty text passes.
    for (qsizetype i = 0; i < wire.size(); ++i) {
        if (wire[i] == '\n' && (i == 0 || wire[i - 1] != '\r'))
            return false;
        if (wire[i] == '\r' && (i + 1 >= wire.size() || wire[i + 1] != '\n'))
            return false;
    }
    return true;
}

// GoogleTest creates a new fixture for each test, so the files of one test are not seen by
// another, and the directory goes away with the fixture.
class MimeTest : public ::testing::Test {
protected:
    // The file is closed when f goes out of scope on return, so the data is on disk before the
    // caller hands the path to buildMessage.
    QString writeFile(const QString& name, const QByteArray& data)
    {
        const QString path = QDir(m_dir.path()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(MimeTest, RoundTripKeepsEncodedHeadersBodyAndAttachments)
{
    QByteArray binary;
    // 3000 bytes run through the 256 values eleven times and a bit more, so NUL, CR, LF and the
    // high bytes each occur and would show any text conversion.
    for (int i = 0; i < 3000; ++i)
        binary.append(char(i % 256));
    mail::OutgoingMessage m;
    m.recipients = {{mail::RecipientKind::To, QStringLiteral("Jürgen Müller"), QStringLiteral("jm@example.org")},
                    {mail::RecipientKind::Cc, QString(), QStringLiteral("cc@example.org")},
                    {mail::RecipientKind::Bcc, QStringLiteral("Hidden"), QStringLiteral("hidden@example.org")}};
    m.subject = QStringLiteral("Service Request No: 42 – Drucker “defekt” ÄÖÜ");
    // The text mixes a bare LF with a CR LF on purpose. Both must come back as a single CR LF, so
    // the builder may not turn the existing pair into CR CR LF.
    m.noteText = QStringLiteral("Requested: today\nDescription: Größe\r\nlast line");
    m.attachments = {writeFile(QStringLiteral("report.txt"), "line one\nline two\n"),
                     writeFile(QStringLiteral("Übersicht.bin"), binary)};

    QByteArray wire;
    QString id;
    ASSERT_TRUE(mail::buildMessage(m, {QStringLiteral("Hélpdesk"), QStringLiteral("desk@example.org")}, wire, &id).ok());
    EXPECT_FALSE(id.isEmpty());
    EXPECT_TRUE(allLinesCrLf(wire));
    // Non-ASCII headers go out encoded, never as raw 8-bit.
    const QByteArray head = wire.left(wire.indexOf("\r\n\r\n"));
    // The cast matters where char is signed: a raw byte such as 0xC3 would be negative there and
    // would pass the comparison with 0x80.
    for (const char c : head)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << head.constData();
    // A Bcc address in any header would show the hidden recipient to the others.
    EXPECT_FALSE(wire.contains("hidden@example.org"));

    mail::IncomingMessage in;
    ASSERT_TRUE(mail::parseMessage(wire, in).ok());
    EXPECT_EQ(in.originatorName, QStringLiteral("Hélpdesk"));
    EXPECT_EQ(in.originatorAddress, QStringLiteral("desk@example.org"));
    EXPECT_EQ(in.subject, m.subject);
    EXPECT_EQ(in.messageId, id);
    EXPECT_TRUE(in.dateSent.isValid());
    EXPECT_EQ(in.noteText, QStringLiteral("Requested: today\r\nDescription: Größe\r\nlast line"));
    ASSERT_EQ(in.attachments.size(), 2);
    EXPECT_EQ(in.attachments[0].fileName, QStringLiteral("report.txt"));
    // The bare LFs of the file return unchanged although the wire was found to hold none, so the
    // attachment has to travel encoded and not as text lines.
    EXPECT_EQ(in.attachments[0].data, QByteArray("line one\nline two\n"));
    EXPECT_EQ(in.attachments[1].fileName, QStringLiteral("Übersicht.bin"));
    EXPECT_EQ(in.attachments[1].data, binary);
}

TEST_F(MimeTest, MessageWithoutAttachmentsIsOnePlainPart)
{
    mail::OutgoingMessage m;
    m.recipients = {{mail::RecipientKind::To, {}, QStringLiteral("a@example.org")}};
    m.subject = QStringLiteral("Plain");
    m.noteText = QStringLiteral("one\ntwo\n");
    QByteArray wire;
    ASSERT_TRUE(mail::buildMessage(m, {{}, QStringLiteral("b@example.org")}, wire).ok());
    EXPECT_TRUE(allLinesCrLf(wire));
    // The text directly follows the empty line after the headers, with no boundary or part header
    // in between.
    EXPECT_TRUE(wire.contains("\r\n\r\none\r\ntwo\r\n"));
    mail::IncomingMessage in;
    ASSERT_TRUE(mail::parseMessage(wire, in).ok());
    EXPECT_EQ(in.noteText, QStringLiteral("one\r\ntwo\r\n"));
    EXPECT_TRUE(in.attachments.isEmpty());
}

TEST_F(MimeTest, RefusesWhatCannotBeBuilt)
{
    // An empty field means that the row leaves that item out; expected is the error number the
    // build must report.
    struct Row {
        const char* name;
        QString attachment;
        QString from;
        QString recipientAddress;
        int expected;
    };
    const QString missing = QDir(m_dir.path()).filePath(QStringLiteral("gone.doc"));
    const std::vector<Row> rows = {
        {"missing attachment", missing, QStringLiteral("d@x.org"), QStringLiteral("a@x.org"), mail::err::AttachmentNotFound},
        {"attachment is a folder", m_dir.path(), QStringLiteral("d@x.org"), QStringLiteral("a@x.org"), mail::err::AttachmentNotFound},
        {"no sender", {}, {}, QStringLiteral("a@x.org"), mail::err::NotConfigured},
        {"unresolved recipient", {}, QStringLiteral("d@x.org"), {}, mail::err::UnknownRecipient},
    };
    for (const Row& row : rows) {
        mail::OutgoingMessage m;
        m.recipients = {{mail::RecipientKind::To, QStringLiteral("Someone"), row.recipientAddress}};
        if (!row.attachment.isEmpty())
            m.attachments = {row.attachment};
        // The buffer starts with old content so that the last check proves a refused build clears
        // it, and a caller cannot send the previous message by mistake.
        QByteArray wire("stale");
        const mail::Status st = mail::buildMessage(m, {{}, row.from}, wire);
        EXPECT_EQ(st.number, row.expected) << row.name;
        EXPECT_FALSE(st.text.isEmpty()) << row.name;
        EXPECT_TRUE(wire.isEmpty()) << row.name;
    }
}

TEST(MimeParse, ReadsForeignMailAndItsAutoReplyHeaders)
{
    // The encoded words and the body use different charsets and encodings. In the Q form "_"
    // stands for a space and "=E9" is "é" in ISO-8859-1, which gives "René Dupont".
    const QByteArray wire =
        "Return-Path: <>\r\n"
        "From: =?iso-8859-1?q?Ren=E9_Dupont?= <rene@example.fr>\r\n"
        "To: desk@example.org\r\n"
        "Subject: =?utf-8?b?TmV3IFJlcXVlc3Qg4oCTIGltcHJpbWFudGU=?=\r\n"
        "Auto-Submitted: auto-replied\r\n"
        "Date: Tue, 02 Jan 2024 10:15:00 +0100\r\n"
        "Message-ID: <abc@example.fr>\r\n"
        "Content-Type: text/plain; charset=iso-8859-1\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "RequestNo: 12\r\n"
        "Priorit=E9: haute\r\n";
    mail::IncomingMessage in;
    ASSERT_TRUE(mail::parseMessage(wire, in).ok());
    EXPECT_EQ(in.originatorName, QStringLiteral("René Dupont"));
    EXPECT_EQ(in.originatorAddress, QStringLiteral("rene@example.fr"));
    EXPECT_EQ(in.subject, QStringLiteral("New Request – imprimante"));
    EXPECT_EQ(in.messageId, QStringLiteral("abc@example.fr"));
    EXPECT_EQ(in.noteText, QStringLiteral("RequestNo: 12\r\nPriorité: haute\r\n"));
    // 10:15 at offset +0100 is 09:15 UTC, so the offset has to be applied and not dropped.
    EXPECT_EQ(in.dateSent.toUTC(), QDateTime(QDate(2024, 1, 2), QTime(9, 15), Qt::UTC));
    // The lower-case name must find "Return-Path", as header lookup ignores case.
    EXPECT_EQ(in.header("return-path"), QByteArray("<>"));
    EXPECT_TRUE(in.isAutoReply());
}

TEST(MimeParse, AutoReplyDetection)
{
    // The rows also fix how loosely values are read: "Bulk" counts like "bulk", a lower-case field
    // name is found, and " <> " counts as a null path despite its spaces. A field's mere presence
    // is not enough for Auto-Submitted, where "no" marks ordinary mail.
    struct Row {
        const char* name;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool autoReply;
    };
    const std::vector<Row> rows = {
        {"ordinary mail", {{"Return-Path", "<u@x.org>"}, {"Subject", "hi"}}, false},
        {"Auto-Submitted: no", {{"Auto-Submitted", "no"}}, false},
        {"Auto-Submitted: auto-generated", {{"Auto-Submitted", "auto-generated"}}, true},
        {"Precedence: bulk", {{"Precedence", "Bulk"}}, true},
        {"Precedence: list", {{"precedence", "list"}}, true},
        {"Precedence: first-class", {{"Precedence", "first-class"}}, false},
        {"List-Id", {{"List-Id", "<help.lists.x.org>"}}, true},
        {"null Return-Path", {{"Return-Path", " <> "}}, true},
    };
    for (const Row& row : rows) {
        mail::IncomingMessage m;
        m.headers = row.headers;
        EXPECT_EQ(m.isAutoReply(), row.autoReply) << row.name;
    }
}

} // namespace
