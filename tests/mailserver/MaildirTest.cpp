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

namespace reply = orvane::reply;

namespace {

class MaildirServer : public mstest::ServerFixture {
protected:
    QString MailRoot() const { return dir.filePath(QStringLiteral("mail")); }
    QString Folder(const QString& address) const { return mail::maildirFolder(MailRoot(), address); }

    // Drops a message into the server's inbox as a delivery would.
    void DeliverFile(const QString& from, const QString& subject, const QString& body, int n,
                     const QByteArray& extraHeaders = {})
    {
        const QString folder = Folder(mailbox.own);
        for (const char* sub : {"tmp", "new", "cur"})
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
        QByteArray wire = "From: " + from.toUtf8() + "\r\nTo: " + mailbox.own.toUtf8() + "\r\nSubject: "
            + subject.toUtf8() + "\r\nMessage-ID: <msg" + QByteArray::number(n)
            + "@client.example.org>\r\nDate: Thu, 02 May 2024 16:45:30 +0000\r\n" + extraHeaders
            + "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body.toUtf8();
        QFile f(folder + QStringLiteral("/new/%1.%2.test").arg(1700000000 + n).arg(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(wire);
    }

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

    int Unread() { return QDir(Folder(mailbox.own) + QStringLiteral("/new")).entryList(QDir::Files).size(); }
};

TEST_F(MaildirServer, OnePassTurnsMailIntoRowsAndReplies)
{
    params.Confirmation = true;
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
    real.ProcessInbox();

    EXPECT_EQ(Unread(), 0);
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Description FROM Current_Requests WHERE RequestNo = 1")).toString(),
              QStringLiteral("Monitor flickers\r\n"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Description FROM Request_Activities WHERE RequestNo = 5")).toString(),
              QStringLiteral("Called the desk"));
    EXPECT_EQ(Count(QStringLiteral("Request_AuditTrail")), 0);
    EXPECT_EQ(real.RunCounters(), (std::array<int, 5>{1, 1, 0, 1, 2}));

    const auto inbox = Received(QStringLiteral("ann@example.org"));
    QStringList subjects;
    for (const auto& m : inbox)
        subjects << m.subject;
    subjects.sort();
    EXPECT_EQ(subjects, (QStringList{reply::kFailureSubject, reply::kReplySubject, reply::kReplySubject,
                                     QStringLiteral("Orvane Service Status Update for Request: 1"),
                                     QStringLiteral("Orvane Service Status Update for Request: 5")}));
    for (const auto& m : inbox) {
        EXPECT_EQ(m.originatorAddress, mailbox.own);
        if (m.subject == reply::kFailureSubject)
            EXPECT_EQ(m.noteText.trimmed(), reply::kUnrecognisedSubject + QStringLiteral("\r\n\r\nhm"));
    }
    // A second pass finds nothing and sends nothing.
    real.ProcessInbox();
    EXPECT_EQ(Received(QStringLiteral("ann@example.org")).size(), inbox.size());
}

#ifdef MAILSVR_PASS_DRIVER
TEST_F(MaildirServer, KilledInTheMiddleOfPassesEveryMessageMakesExactlyOneRequest)
{
    constexpr int kMessages = 40;
    for (int i = 1; i <= kMessages; ++i)
        DeliverFile(QStringLiteral("ann@example.org"), QStringLiteral("New Request"),
                    QStringLiteral("token-%1").arg(i), i);
    server.reset();
    database->Close();
    database.reset();

    const auto run = [&](const QStringList& extra, int killAfterCommits) {
        QProcess driver;
        driver.setProcessChannelMode(QProcess::SeparateChannels);
        driver.start(QStringLiteral(MAILSVR_PASS_DRIVER),
                     QStringList{dir.path(), MailRoot(), mailbox.own} + extra);
        EXPECT_TRUE(driver.waitForStarted());
        int commits = 0;
        bool done = false;
        while (!done && driver.state() != QProcess::NotRunning) {
            if (!driver.canReadLine() && !driver.waitForReadyRead(30000))
                break;
            while (driver.canReadLine()) {
                const QByteArray line = driver.readLine().trimmed();
                if (line.startsWith("committed"))
                    ++commits;
                done = line == "done";
                if (killAfterCommits > 0 && commits >= killAfterCommits) {
                    ::kill(pid_t(driver.processId()), SIGKILL);
                    done = true;
                    break;
                }
            }
        }
        driver.waitForFinished(30000);
        return commits;
    };

    // Killed exactly between a commit and the mark in the mailbox.
    run({QStringLiteral("--stall-after"), QStringLiteral("3")}, 3);
    // Killed wherever the next messages happen to be.
    for (int round = 0; round < 4; ++round)
        run({}, 2 + int(QRandomGenerator::global()->bounded(5)));
    // Then left to finish.
    run({}, 0);

    auto check = db::Database::Open(orvane::DatabaseFile(dir.path()));
    auto rs = check->OpenRecordset(QStringLiteral("SELECT Description, Count(*) FROM Current_Requests GROUP BY Description"),
                                   db::RecordsetType::Snapshot);
    QSet<QString> seen;
    for (; !rs->AtEOF(); rs->MoveNext()) {
        EXPECT_EQ(rs->Value(1).toInt(), 1) << rs->Text(0).toStdString();
        seen.insert(rs->Text(0));
    }
    EXPECT_EQ(seen.size(), kMessages);
    auto last = check->OpenRecordset(QStringLiteral("SELECT LastNumber FROM Counters WHERE FileName = 'Current_Requests'"),
                                     db::RecordsetType::Snapshot);
    EXPECT_EQ(last->Value(0).toInt(), kMessages);
    EXPECT_EQ(Unread(), 0);
    // Every processed message is remembered once.
    auto remembered = check->OpenRecordset(QStringLiteral("SELECT Count(*) FROM Responder_Messages"),
                                           db::RecordsetType::Snapshot);
    EXPECT_EQ(remembered->Value(0).toInt(), kMessages);
}
#endif

} // namespace
