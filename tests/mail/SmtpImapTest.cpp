/*
 * Runs whole mail sessions over loopback sockets, from sign-on through sending or fetching to
 * sign-off. Sending is tested against an aiosmtpd process that stores what it receives, and those
 * tests are skipped when it is not installed. Reading is tested against an in-process IMAP server,
 * with a minimal SMTP responder beside it because sign-on checks both. Password files and the
 * spool lie in the fixture's temporary directory. The tests look at both ends: the status the
 * session returns and what the server got or logged.
 */
#include "TestServers.h"

#include "mail/MailSession.h"
#include "mail/Mime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class ServerTest : public ::testing::Test {
protected:
    // The file is closed before its permissions are set, so the data is complete by then. The
    // default is owner-only because a password file that others can read is refused, which one of
    // the tests below relies on.
    QString writeFile(const QString& name, const QByteArray& data, QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner)
    {
        const QString path = QDir(m_dir.path()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        f.close();
        QFile::setPermissions(path, p);
        return path;
    }
    // Without a user the session does not log in, which the "login required" row and the IMAP
    // tests use. The short timeout keeps a silent server from holding up the test run.
    mail::TransportConfig smtp(quint16 port, const QString& user = {}, const QString& passwordFile = {}) const
    {
        mail::TransportConfig c;
        c.kind = mail::TransportKind::Smtp;
        c.address = QStringLiteral("desk@example.org");
        c.displayName = QStringLiteral("Orvane Desk");
        c.smtpHost = QStringLiteral("127.0.0.1");
        c.smtpPort = port;
        c.smtpSecurity = mail::Security::None;
        c.smtpUser = user;
        c.passwordFile = passwordFile;
        c.timeoutSeconds = 5;
        return c;
    }
    QTemporaryDir m_dir;
};

TEST_F(ServerTest, SmtpDeliversTwoAttachmentsToARealServer)
{
    if (!SmtpProcess::available())
        GTEST_SKIP() << "aiosmtpd is not installed";
    const QString spool = QDir(m_dir.path()).filePath(QStringLiteral("spool"));
    QDir().mkpath(spool);
    SmtpProcess server;
    ASSERT_TRUE(server.start(spool, QStringLiteral("desk"), QStringLiteral("pa ss")));

    // The file ends in a newline that is not part of the password, while the space in "pa ss" is.
    // The login succeeds only if the first is dropped and the second kept.
    mail::Session s(smtp(server.port(), QStringLiteral("desk"), writeFile(QStringLiteral("pw"), "pa ss\n")));
    ASSERT_TRUE(s.signOn().ok());
    mail::OutgoingMessage m;
    m.recipients = {{mail::RecipientKind::To, QStringLiteral("U1 [smtp:u1@example.org]"), {}},
                    {mail::RecipientKind::Bcc, {}, QStringLiteral("audit@example.org")}};
    m.subject = QStringLiteral("Service Request No: 99 – Überprüfung");
    m.noteText = QStringLiteral("Requested: 01/02/2024\nDescription: printer jam");
    m.attachments = {writeFile(QStringLiteral("log.txt"), "first file\n"),
                     writeFile(QStringLiteral("shot.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0", 10))};
    const mail::Status st = s.send(m);
    ASSERT_TRUE(st.ok()) << st.text.toStdString();

    const QList<QByteArray> got = server.received(1);
    ASSERT_EQ(got.size(), 1);
    const QByteArray& wire = got[0];
    // The stored copy begins with the envelope, where the Bcc address must appear, since the
    // envelope is what gets the mail delivered to it.
    EXPECT_TRUE(wire.startsWith("X-Envelope-From: desk@example.org\r\nX-Envelope-To: u1@example.org,audit@example.org\r\n"))
        << wire.left(200).constData();
    mail::IncomingMessage in;
    ASSERT_TRUE(mail::parseMessage(wire, in).ok());
    EXPECT_EQ(in.originatorAddress, QStringLiteral("desk@example.org"));
    EXPECT_EQ(in.originatorName, QStringLiteral("Orvane Desk"));
    EXPECT_EQ(in.header("To"), QByteArray("U1 <u1@example.org>"));
    EXPECT_EQ(in.subject, m.subject);
    // Comparing the split lines also proves that nothing follows the text: one more CR LF at the
    // end would give a third, empty entry.
    EXPECT_EQ(in.noteText.split(QStringLiteral("\r\n")),
              (QStringList{QStringLiteral("Requested: 01/02/2024"), QStringLiteral("Description: printer jam")}));
    ASSERT_EQ(in.attachments.size(), 2);
    EXPECT_EQ(in.attachments[0].fileName, QStringLiteral("log.txt"));
    EXPECT_EQ(in.attachments[0].data, QByteArray("first file\n"));
    EXPECT_EQ(in.attachments[1].fileName, QStringLiteral("shot.png"));
    // The length is given because the data ends in two NUL bytes; the CR LF and the bare LF inside
    // it must survive as well.
    EXPECT_EQ(in.attachments[1].data, QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
}

TEST_F(ServerTest, SmtpFailuresAreReportedAndTheSessionGoesOn)
{
    if (!SmtpProcess::available())
        GTEST_SKIP() << "aiosmtpd is not installed";
    const QString spool = QDir(m_dir.path()).filePath(QStringLiteral("spool"));
    QDir().mkpath(spool);
    SmtpProcess server;
    ASSERT_TRUE(server.start(spool, QStringLiteral("desk"), QStringLiteral("right")));
    // A server that answers with something that is not SMTP.
    LoopbackServer bad([](int c) {
        LoopbackServer::write(c, "HTTP/1.0 400 Bad Request\r\n\r\n");
    });

    struct Row {
        const char* name;
        mail::TransportConfig config;
        int expected;
    };
    // The rows separate the causes of failure. The last one holds the right password in a file
    // that others can read, so its refusal comes from the permissions and not from the server. A
    // rejected login, a demand for one and an unreachable host must not share one number, because
    // they call for different help.
    const std::vector<Row> rows = {
        {"refused login", smtp(server.port(), QStringLiteral("desk"), writeFile(QStringLiteral("wrong"), "wrong")), mail::err::LoginFailed},
        {"login required", smtp(server.port()), mail::err::Failure},
        {"bad server", smtp(bad.port()), mail::err::Failure},
        {"unreachable host", smtp(unusedPort()), mail::err::Unreachable},
        {"readable password file", smtp(server.port(), QStringLiteral("desk"),
                                        writeFile(QStringLiteral("open"), "right", QFile::ReadOwner | QFile::ReadOther)),
         mail::err::LoginFailed},
    };
    // A refusal may come at sign-on or only at the first send, so the row is judged by whichever
    // status was the last. The message is sent only after a good sign-on.
    for (const Row& row : rows) {
        mail::Session s(row.config);
        mail::Status st = s.signOn();
        if (st.ok()) {
            // Some refusals only show at MAIL FROM.
            mail::OutgoingMessage m;
            m.recipients = {{mail::RecipientKind::To, {}, QStringLiteral("u@example.org")}};
            st = s.send(m);
        }
        EXPECT_FALSE(st.ok()) << row.name;
        EXPECT_EQ(st.number, row.expected) << row.name << ": " << st.text.toStdString();
        EXPECT_FALSE(st.text.isEmpty()) << row.name;
        // "right" is the real password, so this shows that no error text gives it away.
        EXPECT_FALSE(st.text.contains(QStringLiteral("right"))) << row.name;
    }
    // The good login still works after the failures.
    mail::Session good(smtp(server.port(), QStringLiteral("desk"), writeFile(QStringLiteral("pw"), "right")));
    ASSERT_TRUE(good.signOn().ok());
    mail::OutgoingMessage m;
    m.recipients = {{mail::RecipientKind::To, {}, QStringLiteral("u@example.org")}};
    m.subject = QStringLiteral("after failures");
    EXPECT_TRUE(good.send(m).ok());
    EXPECT_EQ(server.received(1).size(), 1);
}

class ImapTest : public ServerTest {
protected:
    // The SMTP user stays empty, so the password file serves the IMAP login alone and the SMTP
    // responder never has to handle a login.
    mail::TransportConfig imap(quint16 smtpPort, quint16 imapPort, const QString& passwordFile) const
    {
        mail::TransportConfig c = smtp(smtpPort);
        c.imapHost = QStringLiteral("127.0.0.1");
        c.imapPort = imapPort;
        c.imapSecurity = mail::Security::None;
        c.imapUser = QStringLiteral("responder");
        c.passwordFile = passwordFile;
        return c;
    }
    // Extra header lines must end in CR LF, as the Message-ID line follows them directly. The id
    // is made from the subject, so "Second" gives "second@x", which a test below expects.
    static QByteArray message(const QByteArray& from, const QByteArray& subject, const QByteArray& body,
                              const QByteArray& extra = {})
    {
        return "From: " + from + "\r\nTo: responder@example.org\r\nSubject: " + subject + "\r\n" + extra
            + "Message-ID: <" + subject.toLower().replace(' ', '.') + "@x>\r\n\r\n" + body;
    }
    // SMTP is checked at sign-on, so reading sessions need one listening.
    LoopbackServer m_smtp{[](int c) {
        // The client waits for this greeting before it sends its first command. The one-line
        // answer to EHLO offers no extensions, and commands other than EHLO and QUIT get a plain
        // "250 ok". QUIT ends the handler, as does a failed read.
        LoopbackServer::write(c, "220 ready\r\n");
        QByteArray line;
        while (LoopbackServer::readLine(c, line)) {
            if (line.startsWith("EHLO"))
                LoopbackServer::write(c, "250 fake\r\n");
            else if (line.startsWith("QUIT")) {
                LoopbackServer::write(c, "221 bye\r\n");
                return;
            } else
                LoopbackServer::write(c, "250 ok\r\n");
        }
    }};
};

TEST_F(ImapTest, FetchesUnreadOldestFirstAndMarksThemRead)
{
    // The password has a space and quotation marks, so signing on works only if the client quotes
    // it correctly in the login command.
    FakeImapServer server(QStringLiteral("responder"), QStringLiteral("pw \"q\""));
    const QDateTime t0(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);
    // The newer message is added first, so the expected order cannot come from the order on the
    // server; it has to come from the dates.
    server.addMessage(message("Ann Lee <ann@example.org>", "Second", "RequestNo: 5\r\n"), t0.addSecs(60));
    server.addMessage(message("=?utf-8?q?Bj=C3=B6rn?= <bjorn@example.org>", "First", "Hello\r\nthere\r\n",
                              "Precedence: bulk\r\n"),
                      t0);

    mail::Session s(imap(m_smtp.port(), server.port(), writeFile(QStringLiteral("pw"), "pw \"q\"\n")));
    const mail::Status on = s.signOn();
    ASSERT_TRUE(on.ok()) << on.text.toStdString();
    QList<mail::IncomingMessage> inbox;
    ASSERT_TRUE(s.fetchUnread(inbox).ok());
    ASSERT_EQ(inbox.size(), 2);
    EXPECT_EQ(inbox[0].subject, QStringLiteral("First"));
    EXPECT_EQ(inbox[0].originatorName, QStringLiteral("Björn"));
    EXPECT_EQ(inbox[0].noteText, QStringLiteral("Hello\r\nthere\r\n"));
    // The messages carry no Date header, so this time can only be the one the server keeps for the
    // message.
    EXPECT_EQ(inbox[0].dateReceived, t0);
    EXPECT_TRUE(inbox[0].isAutoReply());
    EXPECT_EQ(inbox[1].originatorAddress, QStringLiteral("ann@example.org"));
    EXPECT_EQ(inbox[1].messageId, QStringLiteral("second@x"));
    // Fetching alone does not mark anything read.
    for (const auto& m : server.messages())
        EXPECT_FALSE(m.seen);

    // The second entry is marked, so the next fetch must return just "First". The same list is
    // passed again, and its size of 1 shows that a fetch replaces the old content and does not add
    // to it.
    ASSERT_TRUE(s.markRead(inbox[1]).ok());
    ASSERT_TRUE(s.fetchUnread(inbox).ok());
    ASSERT_EQ(inbox.size(), 1);
    EXPECT_EQ(inbox[0].subject, QStringLiteral("First"));
    s.signOff();

    // The password never travels into what the server logs of our commands.
    for (const QString& c : server.commands())
        EXPECT_FALSE(c.contains(QStringLiteral("pw"))) << c.toStdString();
}

TEST_F(ImapTest, RefusedImapLoginFailsSignOn)
{
    FakeImapServer server(QStringLiteral("responder"), QStringLiteral("right"));
    // The SMTP side accepts the session, so the failure comes from IMAP alone, and it must leave
    // the session as a whole not signed on.
    mail::Session s(imap(m_smtp.port(), server.port(), writeFile(QStringLiteral("pw"), "wrong")));
    const mail::Status st = s.signOn();
    EXPECT_EQ(st.number, mail::err::LoginFailed) << st.text.toStdString();
    EXPECT_FALSE(s.isSignedOn());
}

TEST_F(ImapTest, SendOnlySessionSaysWhyItCannotRead)
{
    // No IMAP host is set here. Sign-on must still succeed, since sending is possible, and the
    // missing setting is reported only when something tries to read.
    mail::Session s(smtp(m_smtp.port()));
    ASSERT_TRUE(s.signOn().ok());
    QList<mail::IncomingMessage> inbox;
    EXPECT_EQ(s.fetchUnread(inbox).number, mail::err::NotConfigured);
}

} // namespace
