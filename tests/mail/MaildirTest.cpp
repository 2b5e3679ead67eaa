/*
 * Sends mail through sessions that deliver into Maildir folders under a temporary directory, then
 * checks the files, the messages read back and the error numbers. Each test builds a
 * TransportConfig with config(), signs a session on, sends an OutgoingMessage and looks into the
 * recipient's folder with files(). Because the configs share one mail root, a session with another
 * address can fetch what the first one sent. A message lies in new/ until markRead moves it to
 * cur/ with the seen flag. Other tests cover refused addresses, missing settings, lost attachments
 * and the one-call vimSendMail.
 */
#include "mail/MailSession.h"
#include "mail/MailTransport.h"
#include "mail/Mime.h"
#include "mail/Vim.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test its own mail root inside a temporary directory, so no delivered file carries
// over to the next test.
class MaildirTest : public ::testing::Test {
protected:
    // Only the address differs between callers. The tests also call it with an empty address when
    // they just need the mail root.
    mail::TransportConfig config(const QString& address) const
    {
        mail::TransportConfig c;
        c.kind = mail::TransportKind::Maildir;
        c.mailRoot = QDir(m_dir.path()).filePath(QStringLiteral("mail"));
        c.address = address;
        c.displayName = QStringLiteral("Help Desk");
        return c;
    }
    // Writes a real file, because a message lists its attachments by path. The QFile closes on
    // return, so the bytes are on disk before send reads them.
    QString attachment(const QString& name, const QByteArray& data) const
    {
        const QString path = QDir(m_dir.path()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }
    // Lists the file names in one subfolder of a mailbox. A folder that does not exist also gives
    // an empty list, so an empty result does not show that the mailbox was made.
    QStringList files(const QString& mailbox, const char* sub) const
    {
        return QDir(QDir(config({}).mailRoot).filePath(mailbox + QLatin1Char('/') + QLatin1String(sub)))
            .entryList(QDir::Files);
    }
    QTemporaryDir m_dir;
};

TEST_F(MaildirTest, SendThenFetchRoundTrip)
{
    mail::Session desk(config(QStringLiteral("desk@example.org")));
    ASSERT_TRUE(desk.signOn().ok());
    mail::OutgoingMessage m;
    m.recipients = {{mail::RecipientKind::To, QStringLiteral("U1 [smtp:User.One@Example.org]"), {}}};
    // The dash lies outside ASCII, so the subject comes back equal only if header encoding and
    // decoding match.
    m.subject = QStringLiteral("Service Request No: 7 – Bildschirm flackert");
    m.noteText = QStringLiteral("Requested: now\nPriority: 2");
    m.attachments = {attachment(QStringLiteral("a.txt"), "alpha"), attachment(QStringLiteral("b.pdf"), "%PDF-1.4 beta")};
    ASSERT_TRUE(desk.send(m).ok());

    // A mail program reads the delivered file as it lies in new/.
    const QStringList delivered = files(QStringLiteral("user.one@example.org"), "new");
    ASSERT_EQ(delivered.size(), 1);
    // Maildir delivery writes to tmp/ and then moves the finished file to new/, so nothing may be
    // left behind in tmp/.
    EXPECT_TRUE(files(QStringLiteral("user.one@example.org"), "tmp").isEmpty());
    QFile file(QDir(config({}).mailRoot).filePath(QStringLiteral("user.one@example.org/new/") + delivered[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wire = file.readAll();
    EXPECT_TRUE(wire.startsWith("Return-Path: <desk@example.org>\r\n"));
    // With CR LF endings a blank line reads CR LF CR LF, so two LF never stand side by side.
    EXPECT_FALSE(wire.contains("\n\n")) << "lines must end in CR LF";
    // Parsing the raw bytes here, apart from any session, tells a fault in the written file from
    // one in fetching.
    mail::IncomingMessage direct;
    ASSERT_TRUE(mail::parseMessage(wire, direct).ok());
    EXPECT_EQ(direct.subject, m.subject);

    mail::Session user(config(QStringLiteral("user.one@example.org")));
    ASSERT_TRUE(user.signOn().ok());
    QList<mail::IncomingMessage> inbox;
    ASSERT_TRUE(user.fetchUnread(inbox).ok());
    ASSERT_EQ(inbox.size(), 1);
    const mail::IncomingMessage& got = inbox[0];
    EXPECT_EQ(got.originatorName, QStringLiteral("Help Desk"));
    EXPECT_EQ(got.originatorAddress, QStringLiteral("desk@example.org"));
    EXPECT_EQ(got.subject, m.subject);
    // The note went in with a bare LF and comes back with the CR LF of the mail format.
    EXPECT_EQ(got.noteText, QStringLiteral("Requested: now\r\nPriority: 2"));
    EXPECT_TRUE(got.dateReceived.isValid());
    ASSERT_EQ(got.attachments.size(), 2);
    EXPECT_EQ(got.attachments[0].data, QByteArray("alpha"));
    EXPECT_EQ(got.attachments[1].fileName, QStringLiteral("b.pdf"));
    EXPECT_FALSE(got.isAutoReply());

    // Fetching again without marking gives the same message; marked, it is gone.
    ASSERT_TRUE(user.fetchUnread(inbox).ok());
    ASSERT_EQ(inbox.size(), 1);
    ASSERT_TRUE(user.markRead(inbox[0]).ok());
    // The list still holds the message from the last fetch, so it ends up empty only because
    // fetchUnread replaces the contents and does not append to them.
    ASSERT_TRUE(user.fetchUnread(inbox).ok());
    EXPECT_TRUE(inbox.isEmpty());
    const QStringList cur = files(QStringLiteral("user.one@example.org"), "cur");
    ASSERT_EQ(cur.size(), 1);
    // Maildir keeps flags in the file name after ":2,", and S stands for seen.
    EXPECT_TRUE(cur[0].endsWith(QStringLiteral(":2,S")));
    EXPECT_TRUE(files(QStringLiteral("user.one@example.org"), "new").isEmpty());
}

// Another mail program's reader (Python's mailbox and email packages) opens
// the delivered Maildir: a fault in our MIME or Maildir form shows there
// even when our own parser forgives it.
TEST_F(MaildirTest, AnotherMailProgramReadsTheDeliveredMessage)
{
    // Tries the interpreter together with the modules the reader needs. A start that fails, a
    // time-out, a crash or an import error all skip the test, since none of them says anything
    // about our mail.
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import mailbox, email.policy")});
    if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "python3 is not installed";

    mail::Session desk(config(QStringLiteral("desk@example.org")));
    ASSERT_TRUE(desk.signOn().ok());
    mail::OutgoingMessage m;
    m.recipients = {{mail::RecipientKind::To, QStringLiteral("U1 [smtp:u1@example.org]"), {}}};
    m.subject = QStringLiteral("Service Request No: 7 – Bildschirm flackert");
    m.noteText = QStringLiteral("Requested: now\nPriority: 2\nDescription: Größe");
    // The length is given because the data holds a zero byte, which would otherwise end it early.
    // The CR LF, the lone LF and the bytes above 127 would show any conversion of line ends or
    // characters.
    const QByteArray binary("\x89PNG\r\n\x1a\n\0\xff", 10);
    m.attachments = {attachment(QStringLiteral("a.txt"), "alpha\n"), attachment(QStringLiteral("shot.png"), binary)};
    ASSERT_TRUE(desk.send(m).ok());

    QProcess reader;
    // The macro has to expand to a string literal, as QStringLiteral accepts nothing else. The
    // script gets the mailbox folder as its argument and prints a JSON array with one object per
    // message.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(MAIL_TEST_READ_MAILDIR_SCRIPT),
                  QDir(config({}).mailRoot).filePath(QStringLiteral("u1@example.org"))});
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().constData();
    const QJsonArray messages = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject got = messages[0].toObject();
    EXPECT_EQ(got[QStringLiteral("from")].toString(), QStringLiteral("Help Desk <desk@example.org>"));
    EXPECT_EQ(got[QStringLiteral("to")].toString(), QStringLiteral("U1 <u1@example.org>"));
    EXPECT_EQ(got[QStringLiteral("subject")].toString(), m.subject);
    // The body arrives as an array of lines, so line endings play no part in this comparison; the
    // umlaut and sharp s check the character set.
    EXPECT_EQ(got[QStringLiteral("body")].toArray(),
              (QJsonArray{QStringLiteral("Requested: now"), QStringLiteral("Priority: 2"),
                          QStringLiteral("Description: Größe")}));
    // This array hides the fixture's files() for the rest of the test.
    const QJsonArray files = got[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("a.txt"));
    // The script passes attachment data as base64, since JSON strings cannot carry raw bytes.
    EXPECT_EQ(QByteArray::fromBase64(files[0].toObject()[QStringLiteral("data")].toString().toLatin1()),
              QByteArray("alpha\n"));
    EXPECT_EQ(files[1].toObject()[QStringLiteral("name")].toString(), QStringLiteral("shot.png"));
    EXPECT_EQ(files[1].toObject()[QStringLiteral("type")].toString(), QStringLiteral("image/png"));
    EXPECT_EQ(QByteArray::fromBase64(files[1].toObject()[QStringLiteral("data")].toString().toLatin1()), binary);
    // Defects are what the other parser noticed but read past. They are printed on failure to show
    // which rule of the format was broken.
    EXPECT_TRUE(got[QStringLiteral("defects")].toArray().isEmpty())
        << QJsonDocument(got[QStringLiteral("defects")].toArray()).toJson().constData();
}

TEST_F(MaildirTest, CurMessagesWithoutSeenFlagAreStillUnread)
{
    // Another mail program moved a message to cur/ without reading it.
    mail::Session desk(config(QStringLiteral("desk@example.org")));
    ASSERT_TRUE(desk.signOn().ok());
    mail::OutgoingMessage m;
    // This time the name is empty and the plain address stands in its own field, the other way to
    // give a recipient.
    m.recipients = {{mail::RecipientKind::To, {}, QStringLiteral("desk@example.org")}};
    m.subject = QStringLiteral("to myself");
    ASSERT_TRUE(desk.send(m).ok());
    const QString box = QDir(config({}).mailRoot).filePath(QStringLiteral("desk@example.org"));
    const QString name = files(QStringLiteral("desk@example.org"), "new").value(0);
    // Adds the F (flagged) mark but no S, so lying in cur/ must not by itself count as read.
    ASSERT_TRUE(QFile::rename(box + QStringLiteral("/new/") + name, box + QStringLiteral("/cur/") + name + QStringLiteral(":2,F")));

    QList<mail::IncomingMessage> inbox;
    ASSERT_TRUE(desk.fetchUnread(inbox).ok());
    ASSERT_EQ(inbox.size(), 1);
    ASSERT_TRUE(desk.markRead(inbox[0]).ok());
    // The mark that was there is kept and S is added after it, as Maildir wants flags in ASCII
    // order: F becomes FS.
    EXPECT_EQ(files(QStringLiteral("desk@example.org"), "cur"), QStringList{name + QStringLiteral(":2,FS")});
    ASSERT_TRUE(desk.fetchUnread(inbox).ok());
    EXPECT_TRUE(inbox.isEmpty());
}

TEST_F(MaildirTest, LocalNamesResolveToMailboxesOfTheRoot)
{
    mail::Session a(config(QStringLiteral("operator")));
    ASSERT_TRUE(a.signOn().ok());   // makes the mailbox "operator"
    mail::Session desk(config(QStringLiteral("desk@example.org")));
    ASSERT_TRUE(desk.signOn().ok());
    // The address book is asked for a name and answers with an address, or with nullopt when it
    // does not know the name.
    desk.setAddressBook([](const QString& name) -> std::optional<QString> {
        if (name == QLatin1String("Ann Lee"))
            return QStringLiteral("ann@example.org");
        return std::nullopt;
    });
    mail::OutgoingMessage m;
    m.subject = QStringLiteral("local");
    // Two ways to resolve a name without an address: OPERATOR matches the existing mailbox
    // "operator" in spite of its case, and Ann Lee goes through the address book. Her mailbox did
    // not exist before and is made on delivery.
    m.recipients = {{mail::RecipientKind::To, QStringLiteral("OPERATOR"), {}},
                    {mail::RecipientKind::Cc, QStringLiteral("Ann Lee"), {}}};
    ASSERT_TRUE(desk.send(m).ok());
    EXPECT_EQ(files(QStringLiteral("operator"), "new").size(), 1);
    EXPECT_EQ(files(QStringLiteral("ann@example.org"), "new").size(), 1);

    // Neither a mailbox nor an address book entry fits this name, so send reports an unknown
    // recipient.
    m.recipients = {{mail::RecipientKind::To, QStringLiteral("Nobody Known"), {}}};
    EXPECT_EQ(desk.send(m).number, mail::err::UnknownRecipient);
}

TEST_F(MaildirTest, AddressesThatCannotNameAFolderAreRefused)
{
    const QString root = config({}).mailRoot;
    // An address becomes a folder name, so separators, a leading dot, double dots, control
    // characters and an empty address all give an empty path.
    for (const QString& bad : {QStringLiteral("../escape"), QStringLiteral("a/b@x.org"), QStringLiteral(".hidden"),
                               QStringLiteral("x..y@z"), QString(), QStringLiteral("tab\there")}) {
        EXPECT_TRUE(mail::maildirFolder(root, bad).isEmpty()) << bad.toStdString();
    }
    // Outer blanks are cut and letters made lower case, so different spellings of one address lead
    // to the same mailbox.
    EXPECT_EQ(mail::maildirFolder(root, QStringLiteral(" Ann@Example.ORG ")), root + QStringLiteral("/ann@example.org"));

    mail::Session desk(config(QStringLiteral("desk@example.org")));
    ASSERT_TRUE(desk.signOn().ok());
    mail::OutgoingMessage m;
    m.subject = QStringLiteral("escape");
    // The same refusal must reach the caller of send as an error.
    m.recipients = {{mail::RecipientKind::To, {}, QStringLiteral("../../etc@x")}};
    EXPECT_FALSE(desk.send(m).ok());
    EXPECT_FALSE(QDir(QDir(m_dir.path()).filePath(QStringLiteral("etc@x"))).exists());
    EXPECT_EQ(desk.markRead(mail::IncomingMessage{QStringLiteral("new/../../x")}).number, mail::err::NoSuchMessage);
}

TEST_F(MaildirTest, SessionRefusesWorkBeforeSignOnAndWithoutSettings)
{
    mail::Session s(config(QStringLiteral("desk@example.org")));
    mail::OutgoingMessage m;
    m.recipients = {{mail::RecipientKind::To, {}, QStringLiteral("a@x.org")}};
    // Being signed on is a precondition of both send and fetchUnread; each reports its lack by
    // number.
    EXPECT_EQ(s.send(m).number, mail::err::NotSignedOn);
    QList<mail::IncomingMessage> inbox;
    EXPECT_EQ(s.fetchUnread(inbox).number, mail::err::NotSignedOn);

    mail::TransportConfig noRoot = config(QStringLiteral("desk@example.org"));
    noRoot.mailRoot.clear();
    mail::Session t(noRoot);
    // A missing mail root is noticed at sign-on, and the session then stays signed off.
    EXPECT_EQ(t.signOn().number, mail::err::NotConfigured);
    EXPECT_FALSE(t.isSignedOn());
}

TEST_F(MaildirTest, MissingAttachmentSendsNothing)
{
    mail::Session desk(config(QStringLiteral("desk@example.org")));
    ASSERT_TRUE(desk.signOn().ok());
    mail::OutgoingMessage m;
    m.recipients = {{mail::RecipientKind::To, {}, QStringLiteral("a@example.org")}};
    // The first attachment exists and the second does not. One missing file must stop the whole
    // message, so nothing may be delivered with only ok.txt in it.
    m.attachments = {attachment(QStringLiteral("ok.txt"), "x"), QDir(m_dir.path()).filePath(QStringLiteral("gone.txt"))};
    EXPECT_EQ(desk.send(m).number, mail::err::AttachmentNotFound);
    EXPECT_TRUE(files(QStringLiteral("a@example.org"), "new").isEmpty());
}

TEST_F(MaildirTest, OneRecipientRoad)
{
    const mail::TransportConfig c = config(QStringLiteral("desk@example.org"));
    // Sends in a single call, with no sign-on by the caller. The result has two parts: callError
    // tells whether the call could be made at all, status whether the mail went out, with 0 for
    // success.
    const mail::VimResult sent = mail::vimSendMail(c, QStringLiteral("ops@example.org"), QStringLiteral("Alert"),
                                                   QStringLiteral("text"), attachment(QStringLiteral("x.log"), "log"));
    EXPECT_TRUE(sent.callError.ok());
    EXPECT_EQ(sent.status, 0);
    EXPECT_EQ(files(QStringLiteral("ops@example.org"), "new").size(), 1);

    // A missing recipient is a failure of the mail, not of the call: callError stays ok and status
    // is not 0.
    const mail::VimResult noAddress = mail::vimSendMail(c, QString(), QStringLiteral("Alert"), QString(), QString());
    EXPECT_TRUE(noAddress.callError.ok());
    EXPECT_NE(noAddress.status, 0);

    mail::TransportConfig broken = c;
    broken.mailRoot.clear();
    const mail::VimResult unusable = mail::vimSendMail(broken, QStringLiteral("ops@example.org"), {}, {}, QString());
    // Without a mail root the call itself cannot be made, so this failure shows in callError.
    EXPECT_EQ(unusable.callError.number, mail::err::NotConfigured);
}

} // namespace
