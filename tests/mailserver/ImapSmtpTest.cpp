// The server against real mail servers on 127.0.0.1: Debian's dovecot for
// the IMAP inbox and aiosmtpd for SMTP submission. Skipped when either is
// not installed.
#include "ServerFixture.h"

#include "mail/Mime.h"
#include "mailserver/ReplyTexts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* const kDovecot = "/usr/sbin/dovecot";
const char* const kPython = "/usr/bin/python3";

// Port 0 makes the kernel choose a free port. The socket is closed again because the server
// started afterwards has to bind that number itself.
quint16 FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

// Tries a real connection and drops it at once, so the server under test sees a client that says
// nothing.
bool Listening(quint16 port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(s);
    return ok;
}

// A started process is not yet a server that accepts clients, so this polls for up to 100 rounds
// of 100 ms, about 10 s when connections are refused at once.
bool WaitListening(quint16 port)
{
    for (int i = 0; i < 100; ++i) {
        if (Listening(port))
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Imports the module in a separate interpreter, so a missing Python and a missing package both
// come out as false.
bool HasAiosmtpd()
{
    QProcess p;
    p.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class RealServers : public mstest::ServerFixture {
protected:
    void SetUp() override
    {
        // Both checks stand before the base SetUp, so a skipped test does not build a database or
        // start a server.
        if (!QFile::exists(QString::fromLatin1(kDovecot)))
            GTEST_SKIP() << "dovecot is not installed (Debian package dovecot-imapd)";
        if (!HasAiosmtpd())
            GTEST_SKIP() << "aiosmtpd is not installed (Debian package python3-aiosmtpd)";
        ServerFixture::SetUp();
        // A failed assertion inside a helper leaves just that helper, so StartSmtp still runs
        // after a failed StartDovecot. The test framework then leaves out the test body.
        StartDovecot();
        StartSmtp();
    }
    void TearDown() override
    {
        // TearDown also runs after a skip or a failed start, so either process may never have been
        // started.
        if (dovecot.state() != QProcess::NotRunning) {
            // Stops dovecot through its own command, with the same configuration file, so that the
            // master process can take its children down with it. Killing it is the fallback after
            // 10 s.
            QProcess::execute(QString::fromLatin1(kDovecot), {QStringLiteral("-c"), conf, QStringLiteral("stop")});
            if (!dovecot.waitForFinished(10000))
                dovecot.kill();
        }
        if (smtp.state() != QProcess::NotRunning) {
            smtp.kill();
            smtp.waitForFinished(5000);
        }
        ServerFixture::TearDown();
    }

    void StartDovecot()
    {
        // dovecot runs the mail processes as an unprivileged user; when the
        // test runs as root that is the package's own "dovecot" user.
        uid_t uid = ::geteuid();
        gid_t gid = ::getegid();
        QString internalUser = QString::fromLocal8Bit(::getpwuid(uid)->pw_name);
        if (uid == 0) {
            const passwd* pw = ::getpwnam("dovecot");
            ASSERT_NE(pw, nullptr);
            uid = pw->pw_uid;
            gid = pw->pw_gid;
            internalUser = QStringLiteral("dovecot");
        }
        // A Maildir consists of new, cur and tmp, so all three are made up front along with the
        // folders that the configuration names for run and state files.
        root = dir.filePath(QStringLiteral("imap"));
        for (const char* sub : {"run", "state", "home/helpdesk/Maildir/new", "home/helpdesk/Maildir/cur",
                                "home/helpdesk/Maildir/tmp"})
            QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
        // The mail processes may run as another user than the test. They need read and search
        // rights on the top folder to reach the Maildir below it.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QFile pass(root + QStringLiteral("/passwd"));
        ASSERT_TRUE(pass.open(QIODevice::WriteOnly));
        // This account has to agree with the user in Config() and with the password the first test
        // signs on with.
        pass.write("helpdesk:{PLAIN}imap-secret\n");
        pass.close();
        imapPort = FreePort();
        conf = root + QStringLiteral("/dovecot.conf");
        QFile c(conf);
        ASSERT_TRUE(c.open(QIODevice::WriteOnly));
        // arg() replaces % followed by a digit, so dovecot's own %u survives. %1 is the root
        // folder, %2 the internal user, %3 and %4 the user and group ids, and %5 the port. The
        // first valid ids are lowered to 0 because system accounts have low numbers. Plain-text
        // login is allowed since there is no TLS, and port 0 turns the imaps listener off. Without
        // a failure delay, the wrong password test gets its answer quickly.
        c.write(QStringLiteral(
                    "base_dir = %1/run\nstate_dir = %1/state\nlog_path = %1/dovecot.log\n"
                    "protocols = imap\nlisten = 127.0.0.1\nssl = no\ndisable_plaintext_auth = no\nauth_verbose = yes\nauth_failure_delay = 0\n"
                    "auth_mechanisms = plain login\ndefault_internal_user = %2\ndefault_internal_group = %2\n"
                    "default_login_user = %2\nfirst_valid_uid = 0\nfirst_valid_gid = 0\n"
                    "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/passwd\n}\n"
                    "userdb {\n  driver = static\n  args = uid=%3 gid=%4 home=%1/home/%u\n}\n"
                    "mail_location = maildir:%1/home/%u/Maildir\n"
                    "service imap-login {\n  inet_listener imap {\n    address = 127.0.0.1\n    port = %5\n  }\n"
                    "  inet_listener imaps {\n    port = 0\n  }\n}\n"
                    "service anvil {\n  chroot =\n}\nservice imap-login {\n  chroot =\n}\n")
                    .arg(root, internalUser)
                    .arg(uid)
                    .arg(gid)
                    .arg(imapPort)
                    .toUtf8());
        c.close();
        ::chown(QFile::encodeName(root).constData(), uid, gid);
        // The mail user must own the whole home tree, since dovecot moves and renames files there
        // when messages are read or flagged.
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(uid).arg(gid),
                                                    root + QStringLiteral("/home")});
        dovecot.setProcessChannelMode(QProcess::MergedChannels);
        // With -F dovecot stays in the foreground, so QProcess keeps hold of the real master
        // process and TearDown can wait for it.
        dovecot.start(QString::fromLatin1(kDovecot), {QStringLiteral("-F"), QStringLiteral("-c"), conf});
        ASSERT_TRUE(dovecot.waitForStarted());
        // If the port never opens, dovecot's output and log file go into the failure text, because
        // the temporary folder may be gone afterwards.
        if (!WaitListening(imapPort)) {
            QFile log(root + QStringLiteral("/dovecot.log"));
            log.open(QIODevice::ReadOnly);
            FAIL() << "dovecot did not start: " << dovecot.readAll().toStdString() << log.readAll().toStdString();
        }
        // Kept for DeliverImap, which has to give each new mail file to the same owner.
        mailUid = uid;
        mailGid = gid;
    }

    void StartSmtp()
    {
        spool = dir.filePath(QStringLiteral("spool"));
        smtpPort = FreePort();
        // -n keeps aiosmtpd from switching to the user nobody, which needs root. The Mailbox
        // handler stores each message in a Maildir at spool, so received mail turns up in its new
        // folder.
        smtp.start(QString::fromLatin1(kPython),
                   {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"), QStringLiteral("-l"),
                    QStringLiteral("127.0.0.1:%1").arg(smtpPort), QStringLiteral("-c"),
                    QStringLiteral("aiosmtpd.handlers.Mailbox"), spool});
        ASSERT_TRUE(smtp.waitForStarted());
        ASSERT_TRUE(WaitListening(smtpPort)) << "aiosmtpd did not start";
    }

    // Delivers into the IMAP account's Maildir as its local delivery would.
    void DeliverImap(const QByteArray& from, const QByteArray& subject, const QByteArray& body, int n)
    {
        // n goes into both the file name and the Message-ID, so it must differ between the mails
        // of one test. For n = 1 the name is 1700000001.M1.test.
        const QString name = root + QStringLiteral("/home/helpdesk/Maildir/new/%1.M%2.test").arg(1700000000 + n).arg(n);
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("From: " + from + "\r\nTo: helpdesk@example.org\r\nSubject: " + subject + "\r\nMessage-ID: <imap" + QByteArray::number(n)
                + "@client.example.org>\r\nDate: Thu, 02 May 2024 16:45:30 +0000\r\n"
                  "Content-Type: text/plain; charset=utf-8\r\n\r\n" + body);
        f.close();
        ::chown(QFile::encodeName(name).constData(), mailUid, mailGid);
    }

    std::string Log() const
    {
        QFile log(root + QStringLiteral("/dovecot.log"));
        log.open(QIODevice::ReadOnly);
        // The last 3000 bytes are enough to explain a failed sign-on without flooding the test
        // output.
        return log.readAll().right(3000).toStdString();
    }

    QList<mail::IncomingMessage> Spooled(int expected)
    {
        QList<mail::IncomingMessage> out;
        // Looks up to 50 times, 100 ms apart, and rebuilds the list in each round. Files that do
        // not parse are left out, so a message still being written is picked up in a later round.
        // The result may be shorter than expected when the time runs out.
        for (int wait = 0; wait < 50; ++wait) {
            out.clear();
            QDir folder(spool + QStringLiteral("/new"));
            for (const QString& f : folder.entryList(QDir::Files)) {
                QFile file(folder.filePath(f));
                file.open(QIODevice::ReadOnly);
                mail::IncomingMessage m;
                if (mail::parseMessage(file.readAll(), m).ok())
                    out.append(m);
            }
            if (out.size() >= expected)
                break;
            QThread::msleep(100);
        }
        return out;
    }

    // The Smtp kind needs both halves: replies leave through the SMTP server and the inbox is read
    // over IMAP. No SMTP login is set, and the IMAP password is not part of the configuration but
    // is handed to TransportMailbox separately.
    mail::TransportConfig Config() const
    {
        mail::TransportConfig c;
        c.kind = mail::TransportKind::Smtp;
        c.address = QStringLiteral("helpdesk@example.org");
        c.smtpHost = QStringLiteral("127.0.0.1");
        c.smtpPort = smtpPort;
        c.smtpSecurity = mail::Security::None;
        c.imapHost = QStringLiteral("127.0.0.1");
        c.imapPort = imapPort;
        c.imapSecurity = mail::Security::None;
        c.imapUser = QStringLiteral("helpdesk");
        c.timeoutSeconds = 10;
        return c;
    }

    QProcess dovecot;
    QProcess smtp;
    QString root, conf, spool;
    quint16 imapPort = 0, smtpPort = 0;
    uid_t mailUid = 0;
    gid_t mailGid = 0;
};

TEST_F(RealServers, OnePassOverImapAnsweredThroughSmtp)
{
    params.Confirmation = true;
    // Gives ann an open request before the pass. Its number 5 is far enough from the 1 that the
    // new request gets for the two to be told apart in the replies.
    AddRequest(5, QStringLiteral("ann"), QStringLiteral("Old one"));
    DeliverImap("Ann Archer <ann@example.org>", "New Request", "Keyboard missing keys\r\n", 1);
    DeliverImap("ann@example.org", "Status Enquiry", "?\r\n", 2);
    DeliverImap("bob@example.org", "Gibberish", "hm\r\n", 3);

    orvane::TransportMailbox transport(Config(), QStringLiteral("imap-secret"));
    const mail::Status signedOn = transport.SignOn();
    // On failure, the message carries both the transport's own text and the end of dovecot's log,
    // since either side may hold the cause.
    ASSERT_TRUE(signedOn.ok()) << signedOn.text.toStdString() << "\n" << Log();
    orvane::Responder real(transport, params);
    QString cause;
    ASSERT_TRUE(real.OpenServerTables(database, cause));
    real.ProcessInbox();

    EXPECT_EQ(Scalar(QStringLiteral("SELECT Description FROM Current_Requests WHERE RequestNo = 1")).toString(),
              QStringLiteral("Keyboard missing keys\r\n"));
    // One new request, one status enquiry and one mail that cannot be processed, matching the
    // three delivered mails.
    EXPECT_EQ(real.RunCounters(), (std::array<int, 5>{1, 1, 0, 0, 1}));
    // Marked \Seen on the server: the next fetch brings nothing.
    QList<mail::IncomingMessage> unread;
    ASSERT_TRUE(transport.FetchUnread(unread).ok());
    EXPECT_TRUE(unread.isEmpty());

    // Three mails bring four replies: a failure notice, one with the general reply subject, and a
    // status update for each of the requests 1 and 5.
    const auto sent = Spooled(4);
    QStringList subjects;
    for (const auto& m : sent)
        subjects << m.subject;
    // The spool's file order says nothing about sending order, so the subjects are sorted. The
    // expected list must be in sorted order too, which a change to one of the reply subjects could
    // upset.
    subjects.sort();
    EXPECT_EQ(subjects, (QStringList{orvane::reply::kFailureSubject, orvane::reply::kReplySubject,
                                     QStringLiteral("Orvane Service Status Update for Request: 1"),
                                     QStringLiteral("Orvane Service Status Update for Request: 5")}));
}

TEST_F(RealServers, WrongPasswordIsALoginFailure)
{
    orvane::TransportMailbox transport(Config(), QStringLiteral("wrong"));
    const mail::Status status = transport.SignOn();
    EXPECT_FALSE(status.ok());
    // The status text may end up in front of a user or in a log, so it must not repeat the
    // password that was tried. The check looks for that bare word, so an error text using it in
    // another sense would fail as well.
    EXPECT_FALSE(status.text.contains(QStringLiteral("wrong")));
}

} // namespace
