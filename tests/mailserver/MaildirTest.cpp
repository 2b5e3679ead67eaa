// The server over a real Maildir inbox: one pass end to end, and a server
// killed in the middle of passes and started again.
#include "ServerFixture.h"

#include "mail/MailTransport.h"
#include "mail/Mime.h"
#include "mailserver/ReplyTexts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <csignal>
#include <sys/stat.h>

namespace reply = orvane::reply;

namespace {

// Runs a Responder against Maildir folders below the fixture's own directory, so a test can look
// at files on disk as well as rows in the database. DeliverFile and WriteRaw put mail into the
// server's new/ folder. A test then signs a transport on, opens the server tables and calls
// ProcessInbox, in that order. Received reads the answers in somebody's new/ folder, while Unread
// and Entries show what the pass left in the server's. Config builds the transport settings for an
// address, so one test can run two servers side by side.
class MaildirServer : public mstest::ServerFixture {
protected:
    QString MailRoot() const { return dir.filePath(QStringLiteral("mail")); }
    QString Folder(const QString& address) const { return mail::maildirFolder(MailRoot(), address); }

    // Drops a message into the server's inbox as a delivery would.
    void DeliverFile(const QString& from, const QString& subject, const QString& body, int n,
                     const QByteArray& extraHeaders = {})
    {
        // All three Maildir folders have to be there before a file can be opened in new/. mkpath
        // also succeeds on a folder that exists, so this may run before every delivery.
        const QString folder = Folder(mailbox.own);
        for (const char* sub : {"tmp", "new", "cur"})
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
        // The Message-ID comes from n, so mails that should count as different messages need
        // different values of n. The extra headers go in as they are, in front of MIME-Version, so
        // each of them must end in its own CRLF or it would run into the next header.
        QByteArray wire = "From: " + from.toUtf8() + "\r\nTo: " + mailbox.own.toUtf8() + "\r\nSubject: "
            + subject.toUtf8() + "\r\nMessage-ID: <msg" + QByteArray::number(n)
            + "@client.example.org>\r\nDate: Thu, 02 May 2024 16:45:30 +0000\r\n" + extraHeaders
            + "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body.toUtf8();
        // The name also comes from n: 5 gives "1700000005.5.test". The same n used twice in one
        // test would overwrite the first file while it is still in new/.
        QFile f(folder + QStringLiteral("/new/%1.%2.test").arg(1700000000 + n).arg(n));
        // A failed ASSERT in a helper leaves only the helper. The test is marked failed but goes
        // on in the caller.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written straight into new/ without passing through tmp/. That will do because no pass
        // runs while a test delivers, and the file is flushed and closed when f goes out of scope.
        f.write(wire);
    }

    // Parses the mails in new/ only, in name order. One that the recipient has moved to cur/ is
    // not seen, one that does not parse is left out, and an address without a folder gives an
    // empty list.
    QList<mail::IncomingMessage> Received(const QString& address)
    {
        QList<mail::IncomingMessage> out;
        QDir folder(Folder(address) + QStringLiteral("/new"));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            QFile f(folder.filePath(name));
            f.open(QIODevice::ReadOnly);
            mail::IncomingMessage m;
            if (mail::parseMessage(f.readAll(), m).ok())
                out.append(m);
        }
        return out;
    }

    // Counts regular files only. A pipe or a link to a device is not listed without QDir::System,
    // so a zero here does not prove that new/ is empty; Entries does that.
    int Unread() { return QDir(Folder(mailbox.own) + QStringLiteral("/new")).entryList(QDir::Files).size(); }

    QStringList Entries(const QString& sub)
    {
        // QDir::System adds what QDir::Files alone leaves out: pipes, device links and dangling
        // links.
        return QDir(Folder(mailbox.own) + QLatin1Char('/') + sub)
            .entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Puts exactly these bytes under exactly this name, for content that is no proper mail or for
    // a name that matters to the test. Nothing is added, not even a header.
    void WriteRaw(const QString& name, const QByteArray& wire)
    {
        const QString folder = Folder(mailbox.own);
        for (const char* sub : {"tmp", "new", "cur"})
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
        QFile f(folder + QStringLiteral("/new/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(wire);
    }

    mail::TransportConfig Config(const QString& address)
    {
        mail::TransportConfig c;
        c.kind = mail::TransportKind::Maildir;
        c.mailRoot = MailRoot();
        c.address = address;
        return c;
    }
};

// Five mails, each taking another way through the pass: a new request, an activity on an existing
// one, a status enquiry, an unknown subject and an automatic reply.
TEST_F(MaildirServer, OnePassTurnsMailIntoRowsAndReplies)
{
    params.Confirmation = true;
    // Request 5 must exist before the pass, since the second mail adds its activity to it and the
    // status enquiry reports on it.
    AddRequest(5, QStringLiteral("ann"), QStringLiteral("Old one"));
    DeliverFile(QStringLiteral("Ann Archer <ann@example.org>"), QStringLiteral("New Request"),
                QStringLiteral("Monitor flickers\r\n"), 1);
    DeliverFile(QStringLiteral("ann@example.org"), QStringLiteral("New Activity"),
                QStringLiteral("RequestNo:5\r\nCalled the desk"), 2);
    DeliverFile(QStringLiteral("ann@example.org"), QStringLiteral("Status Enquiry"), QStringLiteral("?"), 3);
    DeliverFile(QStringLiteral("ann@example.org"), QStringLiteral("What is this"), QStringLiteral("hm"), 4);
    DeliverFile(QStringLiteral("ann@example.org"), QStringLiteral("Out of office: New Request"), QStringLiteral("away"),
                5, "Auto-Submitted: auto-replied\r\n");

    orvane::TransportMailbox transport(
        [&] {
            mail::TransportConfig c;
            c.kind = mail::TransportKind::Maildir;
            c.mailRoot = MailRoot();
            c.address = mailbox.own;
            return c;
        }(),
        QString());
    ASSERT_TRUE(transport.SignOn().ok());
    orvane::Responder real(transport, params);
    QString cause;
    ASSERT_TRUE(real.OpenServerTables(database, cause));
    // This one call takes all five mails and also sends the answers, which are read back from
    // Ann's folder below.
    real.ProcessInbox();

    EXPECT_EQ(Unread(), 0);
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 2);
    // The new request gets number 1 although 5 is already taken, so numbers do not continue from
    // the highest row.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Description FROM Current_Requests WHERE RequestNo = 1")).toString(),
              QStringLiteral("Monitor flickers\r\n"));
    // The "RequestNo:5" line only picks the request and is not kept in the description.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Description FROM Request_Activities WHERE RequestNo = 5")).toString(),
              QStringLiteral("Called the desk"));
    EXPECT_EQ(Count(QStringLiteral("Request_AuditTrail")), 0);
    // The first slot is the one new request. The last holds the two mails that led to no action,
    // the unknown subject and the out-of-office reply. The two other ones are the activity and the
    // enquiry.
    EXPECT_EQ(real.RunCounters(), (std::array<int, 5>{1, 1, 0, 1, 2}));

    const auto inbox = Received(QStringLiteral("ann@example.org"));
    QStringList subjects;
    for (const auto& m : inbox)
        subjects << m.subject;
    // Sorted because the order of the files in Ann's folder is not part of what is tested.
    subjects.sort();
    // Five answers to four mails: one failure notice, a confirmation each for the request and the
    // activity, and one status mail for each of her requests, 1 and 5. The out-of-office reply
    // gets none.
    EXPECT_EQ(subjects, (QStringList{reply::kFailureSubject, reply::kReplySubject, reply::kReplySubject,
                                     QStringLiteral("Orvane Service Status Update for Request: 1"),
                                     QStringLiteral("Orvane Service Status Update for Request: 5")}));
    for (const auto& m : inbox) {
        EXPECT_EQ(m.originatorAddress, mailbox.own);
        // Every answer has to carry this mark, since it is what lets another automatic system, or
        // a second server of this kind, recognise it and stay silent.
        EXPECT_EQ(m.header("Auto-Submitted"), QByteArray("auto-replied")) << m.subject.toStdString();
        // The notice gives the reason, a blank line, and then the sender's own text, here "hm".
        if (m.subject == reply::kFailureSubject)
            EXPECT_EQ(m.noteText.trimmed(), reply::kUnrecognisedSubject + QStringLiteral("\r\n\r\nhm"));
    }
    // A second pass finds nothing and sends nothing.
    real.ProcessInbox();
    EXPECT_EQ(Received(QStringLiteral("ann@example.org")).size(), inbox.size());
}

// Five entries that are no mail lie next to one real message. Each has to leave new/ once, and
// none of them may end the pass or block it.
TEST_F(MaildirServer, WhatIsNoMailIsPutAsideOnceAndCounted)
{
    WriteRaw(QStringLiteral("1700000001.empty.test"), QByteArray());
    WriteRaw(QStringLiteral("1700000002.noheaders.test"), QByteArray("just some words\r\nand more\r\n"));
    const QString folder = Folder(mailbox.own);
    // A link to an endless device and a pipe: neither may be read.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/new/1700000003.zero.test")));
    // Opening a pipe for reading waits until somebody writes to it, and nobody does here. A server
    // that opened it would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/new/1700000004.fifo.test")).constData(), 0600), 0);
    // A link to a real mail elsewhere: the inbox holds only what was
    // delivered into it, so it is put aside, never read.
    QFile elsewhere(dir.filePath(QStringLiteral("elsewhere.eml")));
    ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly));
    elsewhere.write("From: ann@example.org\r\nTo: helpdesk@example.org\r\nSubject: New Request\r\n"
                    "Message-ID: <linked@example.org>\r\n\r\nfrom a link\r\n");
    elsewhere.close();
    ASSERT_TRUE(QFile::link(elsewhere.fileName(), folder + QStringLiteral("/new/1700000006.link.test")));
    // Its number puts it between the pipe and the link by name, so the good mail has bad entries
    // on both sides.
    DeliverFile(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("real one"), 5);

    orvane::TransportMailbox transport(Config(mailbox.own), QString());
    ASSERT_TRUE(transport.SignOn().ok());
    orvane::Responder real(transport, params);
    QString cause;
    ASSERT_TRUE(real.OpenServerTables(database, cause));
    real.ProcessInbox();
    // The five are the empty file, the text without headers, the device link, the pipe and the
    // link to a mail. The request is counted in the first slot instead.
    EXPECT_EQ(real.RunCounters()[4], 5);
    EXPECT_EQ(real.RunCounters()[0], 1);
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 1);
    EXPECT_EQ(Unread(), 0);
    // Asked again through Entries because Unread would overlook a pipe or a device link left
    // behind.
    EXPECT_TRUE(Entries(QStringLiteral("new")).isEmpty());
    const QStringList rejected = QDir(folder + QStringLiteral("/.Rejected/cur"))
                                     .entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Each entry keeps its name and gains ":2,", the Maildir suffix with no flags, so it is not
    // marked as seen. The links and the pipe are moved themselves, not what they point to.
    EXPECT_EQ(rejected, (QStringList{QStringLiteral("1700000001.empty.test:2,"),
                                     QStringLiteral("1700000002.noheaders.test:2,"),
                                     QStringLiteral("1700000003.zero.test:2,"), QStringLiteral("1700000004.fifo.test:2,"),
                                     QStringLiteral("1700000006.link.test:2,")}));
    // The counters run on from pass to pass, so a second look at the same five entries would show
    // as 10.
    real.ProcessInbox();
    EXPECT_EQ(real.RunCounters()[4], 5);
}

TEST_F(MaildirServer, AFileWhoseNameIsNoUtf8IsReadLikeAnyOther)
{
    // Named in Latin-1 by another mail program: Qt's listing never hands
    // such a name over, the server must still see it.
    DeliverFile(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("latin name"), 7);
    const QByteArray newDir = QFile::encodeName(Folder(mailbox.own) + QStringLiteral("/new/"));
    // This is the name DeliverFile builds for n = 7. If its pattern changes, this line has to
    // follow or the rename fails.
    const QByteArray plain = newDir + "1700000007.7.test";
    // The raw byte has to go through ::rename, as a QString name would be encoded on its way to
    // the disk. The hex escape ends at "r", which is no hex digit.
    const QByteArray latin = newDir + "1700000007.B\xfcro.test";
    ASSERT_EQ(::rename(plain.constData(), latin.constData()), 0);
    // An empty file under such a name covers the other way out of new/: it must be rejected, where
    // the mail before it must be processed.
    WriteRaw(QStringLiteral("1700000008.unused.test"), QByteArray());
    const QByteArray junk = newDir + "1700000008.\xe9t\xe9.test";
    ASSERT_EQ(::rename((newDir + "1700000008.unused.test").constData(), junk.constData()), 0);

    orvane::TransportMailbox transport(Config(mailbox.own), QString());
    ASSERT_TRUE(transport.SignOn().ok());
    orvane::Responder real(transport, params);
    QString cause;
    ASSERT_TRUE(real.OpenServerTables(database, cause));
    real.ProcessInbox();
    EXPECT_EQ(real.RunCounters()[0], 1);
    EXPECT_EQ(real.RunCounters()[4], 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Description FROM Current_Requests")).toString(), QStringLiteral("latin name"));
    EXPECT_TRUE(Entries(QStringLiteral("new")).isEmpty());
    // Qt's listing would not show these two names even if they were still there, so the emptiness
    // just checked proves nothing about them. lstat asks for the exact bytes, and its failure
    // means the file has left new/.
    struct stat st {};
    EXPECT_NE(::lstat(latin.constData(), &st), 0);
    EXPECT_NE(::lstat(junk.constData(), &st), 0);
}

TEST_F(MaildirServer, ALongFileNameIsMarkedReadWithinTheNameLimit)
{
    // 11 characters and 243 more make 254, which still fits the usual limit of 255 bytes. Marking
    // it read adds ":2,S", four more, and 258 would not fit, so the server has to shorten the
    // name.
    const QString name = QStringLiteral("1700000001.") + QString(243, QLatin1Char('n'));
    ASSERT_EQ(name.size(), 254);
    WriteRaw(name, "From: ann@example.org\r\nSubject: New Request\r\nMessage-ID: <long@x>\r\n\r\nlong name\r\n");
    orvane::TransportMailbox transport(Config(mailbox.own), QString());
    ASSERT_TRUE(transport.SignOn().ok());
    orvane::Responder real(transport, params);
    QString cause;
    ASSERT_TRUE(real.OpenServerTables(database, cause));
    real.ProcessInbox();
    // The second pass would meet the mail again if the first had failed to move it out of new/.
    real.ProcessInbox();
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 1);
    EXPECT_EQ(Unread(), 0);
    const QStringList cur = Entries(QStringLiteral("cur"));
    ASSERT_EQ(cur.size(), 1);
    EXPECT_TRUE(cur[0].endsWith(QStringLiteral(":2,S"))) << cur[0].toStdString();
    // Measured in UTF-8 bytes because the file system counts bytes, not characters.
    EXPECT_LE(cur[0].toUtf8().size(), 255);
    // Nothing unread is left to be fetched again.
    QStringList ids;
    ASSERT_TRUE(transport.ListUnread(ids).ok());
    EXPECT_TRUE(ids.isEmpty());
}

TEST_F(MaildirServer, MailAboveTheSizeLimitIsRefusedWithANotice)
{
    params.MaxMessageMB = 1;
    // The body alone is 1.5 MB against a limit of 1 MB, so the headers make no difference to the
    // outcome.
    DeliverFile(QStringLiteral("ann@example.org"), QStringLiteral("New Request"),
                QString(1536 * 1024, QLatin1Char('b')), 1);
    orvane::TransportMailbox transport(Config(mailbox.own), QString());
    ASSERT_TRUE(transport.SignOn().ok());
    orvane::Responder real(transport, params);
    QString cause;
    ASSERT_TRUE(real.OpenServerTables(database, cause));
    real.ProcessInbox();
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 0);
    EXPECT_EQ(real.RunCounters()[4], 1);
    EXPECT_EQ(Unread(), 0);
    // The notice reaches Ann, so the sender is still taken from a mail that is otherwise refused.
    const auto inbox = Received(QStringLiteral("ann@example.org"));
    ASSERT_EQ(inbox.size(), 1);
    EXPECT_EQ(inbox[0].subject, QStringLiteral("Orvane Message Failure"));
    EXPECT_EQ(inbox[0].noteText.trimmed(),
              QStringLiteral("The Orvane Email Server was unable to process your message.  It is larger than 1 MB."));
    EXPECT_EQ(QDir(Folder(mailbox.own) + QStringLiteral("/.Rejected/cur")).entryList(QDir::Files).size(), 1);
}

TEST_F(MaildirServer, TwoServersDoNotAnswerEachOther)
{
    // The other server's notice to us, and ours to it, are both automatic.
    const QString other = QStringLiteral("desk2@example.org");
    // The other server is entered as a user, so its mail comes from a known sender.
    database->Execute(QStringLiteral("INSERT INTO Users (UserId, UserName, MailAddress) VALUES ('desk2', 'Desk 2', ?)"),
                      {other});
    DeliverFile(other, QStringLiteral("Something odd"), QStringLiteral("ping"), 1);
    orvane::TransportMailbox ours(Config(mailbox.own), QString());
    orvane::TransportMailbox theirs(Config(other), QString());
    ASSERT_TRUE(ours.SignOn().ok());
    ASSERT_TRUE(theirs.SignOn().ok());
    orvane::ResponderParams otherParams = params;
    otherParams.User = other;
    orvane::Responder a(ours, params);
    orvane::Responder b(theirs, otherParams);
    // Both servers work on one database from one process, so each is given a lock file of its own.
    a.SetLockFile(dir.filePath(QStringLiteral("A.LCK")));
    b.SetLockFile(dir.filePath(QStringLiteral("B.LCK")));
    QString cause;
    ASSERT_TRUE(a.OpenServerTables(database, cause));
    ASSERT_TRUE(b.OpenServerTables(database, cause));
    // Server a goes first, so b finds the notice in the same round. The two further rounds give
    // any answer to an answer time to show up.
    for (int round = 0; round < 3; ++round) {
        a.ProcessInbox();
        b.ProcessInbox();
    }
    // One notice to the other server, none back.
    EXPECT_EQ(a.RunCounters()[4], 1);
    // The notice is counted by b as a mail without action and moved to its cur/ folder, but not
    // answered.
    EXPECT_EQ(b.RunCounters()[4], 1);
    EXPECT_TRUE(Received(mailbox.own).isEmpty());
    EXPECT_EQ(QDir(Folder(other) + QStringLiteral("/cur")).entryList(QDir::Files).size(), 1);
}

TEST_F(MaildirServer, RepliesSentAgainAfterACrashAreDeliveredOnce)
{
    // Killed after the delivery, before it was marked sent: with its try
    // counted or not (a kill before that write too), and with the reply
    // still unread or already read by its recipient.
    const struct {
        const char* name;
        bool attemptCounted;
        bool readByRecipient;
    } cases[] = {
        {"counted, unread", true, false},
        {"counted, read", true, true},
        {"not counted, unread", false, false},
        {"not counted, read", false, true},
    };
    params.Confirmation = true;
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        const QString ann = Folder(QStringLiteral("ann@example.org"));
        // Starts each case with an empty mailbox, so the count at the end holds this case's reply
        // alone.
        QDir(ann).removeRecursively();
        // A new n gives a new Message-ID. With the old one the mail could be taken for a repeat of
        // the case before and get no reply at all.
        DeliverFile(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("once only"), n);
        {
            // The first server lives only in this block, so it is gone before the restarted one
            // opens the same tables and mailbox.
            orvane::TransportMailbox transport(Config(mailbox.own), QString());
            ASSERT_TRUE(transport.SignOn().ok());
            orvane::Responder real(transport, params);
            QString cause;
            ASSERT_TRUE(real.OpenServerTables(database, cause));
            real.ProcessInbox();
        }
        ASSERT_EQ(Received(QStringLiteral("ann@example.org")).size(), 1) << c.name;
        // Rebuilds what a kill leaves behind: the reply is in Ann's folder, yet its row says
        // unsent. With Attempts at 0 as well, the row looks as if nobody had ever tried, so the
        // server cannot rely on the count to suspect an earlier delivery.
        database->Execute(c.attemptCounted ? QStringLiteral("UPDATE Responder_Outbox SET Sent = Null")
                                           : QStringLiteral("UPDATE Responder_Outbox SET Sent = Null, Attempts = 0"));
        if (c.readByRecipient) {
            // Her mail program moves what she read into cur/ with its flag.
            const QDir fresh(ann + QStringLiteral("/new"));
            for (const QString& name : fresh.entryList(QDir::Files))
                ASSERT_TRUE(QFile::rename(fresh.filePath(name), ann + QStringLiteral("/cur/") + name + QStringLiteral(":2,S")));
        }
        orvane::TransportMailbox transport(Config(mailbox.own), QString());
        ASSERT_TRUE(transport.SignOn().ok());
        orvane::Responder restarted(transport, params);
        QString cause;
        ASSERT_TRUE(restarted.OpenServerTables(database, cause));
        restarted.ProcessInbox();
        // Looks in both folders, since a second copy would arrive in new/ while the one already
        // read sits in cur/.
        const int delivered = QDir(ann + QStringLiteral("/new")).entryList(QDir::Files).size()
            + QDir(ann + QStringLiteral("/cur")).entryList(QDir::Files).size();
        EXPECT_EQ(delivered, 1) << c.name;
        // Finding the earlier copy must also settle the row, or every later start would take it up
        // again.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Responder_Outbox WHERE Sent Is Null")).toInt(), 0) << c.name;
        // The UPDATE above has no condition, so rows left from this case would be reset along with
        // those of the next.
        database->Execute(QStringLiteral("DELETE FROM Responder_Outbox"));
    }
}

#ifdef MAILSVR_PASS_DRIVER
// Runs the passes in a separate program, because only a real process can be killed at an arbitrary
// point. However often that happens, each message must end as one request, one remembered key and
// one confirmation.
TEST_F(MaildirServer, KilledInTheMiddleOfPassesEveryMessageMakesOneRequestAndOneReply)
{
    constexpr int kMessages = 60;
    for (int i = 1; i <= kMessages; ++i) {
        // Every message has a sender of its own, so a lost or doubled reply can be traced to a
        // single mail.
        database->Execute(QStringLiteral("INSERT INTO Users (UserId, UserName, MailAddress) VALUES (?, ?, ?)"),
                          {QStringLiteral("s%1").arg(i), QStringLiteral("Sender %1").arg(i),
                           QStringLiteral("s%1@example.org").arg(i)});
        DeliverFile(QStringLiteral("s%1@example.org").arg(i), QStringLiteral("New Request"),
                    QStringLiteral("token-%1").arg(i), i);
    }
    // The driver opens the same database, so this process lets go of it first, the server before
    // the database.
    server.reset();
    database->Close();
    database.reset();

    // Starts one driver and follows its output line by line. It is killed once killAfterCommits
    // "committed" lines have been read, or at a "delivered" line; 0 switches off the first
    // condition only. The result is the number of commits read.
    const auto run = [&](const QStringList& extra, int killAfterCommits) {
        QProcess driver;
        driver.setProcessChannelMode(QProcess::SeparateChannels);
        driver.start(QStringLiteral(MAILSVR_PASS_DRIVER),
                     QStringList{dir.path(), MailRoot(), mailbox.own} + extra);
        EXPECT_TRUE(driver.waitForStarted());
        int commits = 0;
        bool done = false;
        while (!done && driver.state() != QProcess::NotRunning) {
            // Half a minute without output, or the end of the program, leaves the loop, so a stuck
            // driver cannot hold up the test for good.
            if (!driver.canReadLine() && !driver.waitForReadyRead(30000))
                break;
            while (driver.canReadLine()) {
                const QByteArray line = driver.readLine().trimmed();
                if (line.startsWith("committed"))
                    ++commits;
                done = line == "done";
                if ((killAfterCommits > 0 && commits >= killAfterCommits) || line == "delivered") {
                    ::kill(pid_t(driver.processId()), SIGKILL);
                    done = true;
                    break;
                }
            }
        }
        // Also waits after a kill, so that the next run does not start beside a process that is
        // still dying.
        driver.waitForFinished(30000);
        return commits;
    };

    // Killed exactly between a commit and the mark in the mailbox.
    run({QStringLiteral("--stall-after"), QStringLiteral("3")}, 3);
    // Killed after replies went out, before they were marked sent.
    run({QStringLiteral("--stall-after-send")}, 0);
    // Killed wherever the next messages happen to be.
    for (int round = 0; round < 8; ++round)
        run({}, 2 + int(QRandomGenerator::global()->bounded(5)));
    // Then left to finish.
    run({}, 0);

    auto check = db::Database::Open(orvane::DatabaseFile(dir.path()));
    // Each description is the token of one message. A count of 2 would mean a message handled
    // twice, and fewer than 60 different tokens a message lost.
    auto rs = check->OpenRecordset(QStringLiteral("SELECT Description, Count(*) FROM Current_Requests GROUP BY Description"),
                                   db::RecordsetType::Snapshot);
    QSet<QString> seen;
    for (; !rs->AtEOF(); rs->MoveNext()) {
        EXPECT_EQ(rs->Value(1).toInt(), 1) << rs->Text(0).toStdString();
        seen.insert(rs->Text(0));
    }
    EXPECT_EQ(seen.size(), kMessages);
    // A number taken before a kill is not given back: there may be gaps.
    auto last = check->OpenRecordset(QStringLiteral("SELECT LastNumber FROM Counters WHERE FileName = 'Current_Requests'"),
                                     db::RecordsetType::Snapshot);
    EXPECT_GE(last->Value(0).toInt(), kMessages);
    EXPECT_EQ(Unread(), 0);
    // Every processed message is remembered once.
    auto remembered = check->OpenRecordset(QStringLiteral("SELECT Count(*) FROM Responder_Messages"),
                                           db::RecordsetType::Snapshot);
    EXPECT_EQ(remembered->Value(0).toInt(), kMessages);
    auto unsent = check->OpenRecordset(QStringLiteral("SELECT Count(*) FROM Responder_Outbox WHERE Sent Is Null"),
                                       db::RecordsetType::Snapshot);
    EXPECT_EQ(unsent->Value(0).toInt(), 0);
    // Every sender has exactly one confirmation.
    for (int i = 1; i <= kMessages; ++i) {
        const auto inbox = Received(QStringLiteral("s%1@example.org").arg(i));
        ASSERT_EQ(inbox.size(), 1) << "sender " << i;
        EXPECT_EQ(inbox[0].subject, QStringLiteral("Orvane Message Reply"));
        // The line end belongs to the search: without it "token-1" would also be found in the
        // reply to "token-10".
        EXPECT_TRUE(inbox[0].noteText.contains(QStringLiteral("Description: token-%1\r\n").arg(i)))
            << inbox[0].noteText.toStdString();
    }
}
#endif

} // namespace
