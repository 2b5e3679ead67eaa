// The server without a window: the same start checks and passes, the
// status panel's words written to a log, and a clean stop on SIGTERM.
#include "ServerFixture.h"

#include "common/IniManager.h"
#include "mailserver/HeadlessServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

// Keeps the base fixture's database, folder and fake mailbox but drops its server, so that the
// HeadlessServer or program under test does the work. Settings go through the ini file, as they
// would for the real program.
class Headless : public mstest::ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        server.reset();
        // Set before the first ini write, so the settings land in the test's own folder. The child
        // programs further down are given the same path and so find the same settings.
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        orvane::WriteIniValue(QStringLiteral("Orvane"), QStringLiteral("DBPath"), dir.path());
    }
    void SetResponder(const QString& key, const QString& value)
    {
        orvane::WriteIniValue(QStringLiteral("Responder"), key, value);
    }
    QStringList log;
};

TEST_F(Headless, StartChecksSayWhyTheServerCannotRun)
{
    {
        // A fresh server for each attempt, so nothing from the first refusal carries over into the
        // second. The shared log collects the lines of both.
        orvane::HeadlessServer headless([this](const QString& line) { log << line; });
        EXPECT_FALSE(headless.Start());
    }
    SetResponder(QStringLiteral("User"), mailbox.own);
    {
        orvane::HeadlessServer headless([this](const QString& line) { log << line; });
        EXPECT_FALSE(headless.Start());
    }
    // Comparing the whole log shows that each refused start wrote exactly one line, and that a
    // missing user is reported before missing headers.
    EXPECT_EQ(log, (QStringList{
                       QStringLiteral("Unable to start process.  Use the Set Parameters function to set email user details."),
                       QStringLiteral("Unable to start process.  Use the Set Parameters function to define one or more "
                                      "message headers.")}));
}

TEST_F(Headless, RunsPassesAndLogsWhatTheStatusPanelShows)
{
    SetResponder(QStringLiteral("User"), mailbox.own);
    SetResponder(QStringLiteral("Header1"), QStringLiteral("New Request"));
    SetResponder(QStringLiteral("Confirmation"), QStringLiteral("1"));
    orvane::HeadlessServer headless([this](const QString& line) { log << line; });
    // The mailbox is set before Start, so the run works on the fixture's inbox from the beginning.
    headless.UseMailbox(&mailbox);
    ASSERT_TRUE(headless.Start());
    // One subject matches Header1 and the other matches nothing. That gives one stored request,
    // one message that cannot be processed, and a reply to each of the two.
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("Headless one")));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("Hm"), QStringLiteral("?")));
    headless.RunPass();
    headless.RunPass();  // nothing new: nothing logged
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 1);
    EXPECT_EQ(mailbox.sent.size(), 2);
    // No pass is running here, so the stop is complete when the call returns: the mailbox is
    // signed off and the last line is logged.
    headless.RequestStop();
    EXPECT_FALSE(mailbox.signedOn);
    // The counters form one single log line, with two blanks between the parts. Two passes ran,
    // yet it appears once.
    EXPECT_EQ(log, (QStringList{QStringLiteral("Running"),
                                QStringLiteral("Number of New Requests Logged in Current Session: 1  "
                                               "Number of Status Updates Processed in Current Session: 0  "
                                               "Number of Requests Updated in Current Session: 0  "
                                               "Number of New Activities Logged in Current Session: 0  "
                                               "Number of New Messages that cannot be processed: 1"),
                                QStringLiteral("Stopped.")}));
}

TEST_F(Headless, AStopAskedDuringAPassEndsItAfterTheCurrentMessage)
{
    SetResponder(QStringLiteral("User"), mailbox.own);
    SetResponder(QStringLiteral("Header1"), QStringLiteral("New Request"));
    SetResponder(QStringLiteral("Confirmation"), QStringLiteral("1"));
    // A pointer, because the mailbox's callback needs the server while the server needs the
    // mailbox. It is set right after the server is built, before any pass can call onMark.
    orvane::HeadlessServer* running = nullptr;
    // Asks for the stop from inside the pass, just as a message is being marked. That fixes the
    // moment exactly, with no second thread or timing involved. The base class still does the
    // marking afterwards, so the first message is completed. The box is declared before the server
    // and therefore outlives it.
    struct StoppingMailbox : mstest::FakeMailbox {
        std::function<void()> onMark;
        mail::Status MarkProcessed(const mail::IncomingMessage& m) override
        {
            onMark();
            return FakeMailbox::MarkProcessed(m);
        }
    } box;
    box.onMark = [&] { running->RequestStop(); };
    orvane::HeadlessServer headless([this](const QString& line) { log << line; });
    running = &headless;
    headless.UseMailbox(&box);
    ASSERT_TRUE(headless.Start());
    for (int i = 0; i < 3; ++i)
        box.inbox.append(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("n%1").arg(i)));
    headless.RunPass();
    // The first message was finished and answered; the rest waits.
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 1);
    EXPECT_EQ(box.sent.size(), 1);
    // The stop asked for within the pass has been carried out by the time RunPass returns.
    EXPECT_EQ(log.last(), QStringLiteral("Stopped."));
}

#ifdef OVESVR_PROGRAM
TEST_F(Headless, TheProgramRunsWithoutAWindowAndStopsOnSigterm)
{
    SetResponder(QStringLiteral("User"), mailbox.own);
    SetResponder(QStringLiteral("Header1"), QStringLiteral("New Request"));
    SetResponder(QStringLiteral("Confirmation"), QStringLiteral("1"));
    // The test lets go of its server and database first, so the child program has the database to
    // itself.
    server.reset();
    database->Close();
    database.reset();
    const QString inbox = dir.filePath(QStringLiteral("Mail/helpdesk@example.org/new"));
    ASSERT_TRUE(QDir().mkpath(inbox));
    QFile file(inbox + QStringLiteral("/1700000001.1.test"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("From: Ann Archer <ann@example.org>\r\nTo: helpdesk@example.org\r\nSubject: New Request\r\n"
               "Message-ID: <headless-1@example.org>\r\n\r\nNo window here\r\n");
    // Closed before the program starts, so its first pass finds the whole message on disk.
    file.close();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // Without these two variables the program cannot lean on an X display or on a Qt platform
    // chosen for the test run.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(OVESVR_PROGRAM), {QStringLiteral("--headless")});
    ASSERT_TRUE(program.waitForStarted());
    // The first pass runs at once; wait for its reply to arrive.
    const QString replies = dir.filePath(QStringLiteral("Mail/ann@example.org/new"));
    // Waits up to 300 times 50 ms, about 15 s. waitForFinished serves as the pause and comes back
    // early if the program ends, so a crash does not use up the full time.
    for (int i = 0; i < 300 && QDir(replies).entryList(QDir::Files).isEmpty(); ++i)
        program.waitForFinished(50);
    EXPECT_EQ(QDir(replies).entryList(QDir::Files).size(), 1);
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    // A SIGTERM that nobody handles would be reported as a crash exit, so a normal exit with code
    // 0 shows that the program caught the signal and shut down by itself.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral(" Running\n"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Number of New Requests Logged in Current Session: 1"))) << err.toStdString();
    EXPECT_TRUE(err.endsWith(QStringLiteral(" Stopped.\n"))) << err.toStdString();
}

// Another program holds the database's write lock: the server waits for it,
// but a SIGTERM ends the wait at once, and a restart after the lock is gone
// handles every mail exactly once.
TEST_F(Headless, SigtermWhileAnotherProgramHoldsTheDatabaseStopsAtOnce)
{
    SetResponder(QStringLiteral("User"), mailbox.own);
    SetResponder(QStringLiteral("Header1"), QStringLiteral("New Request"));
    SetResponder(QStringLiteral("Confirmation"), QStringLiteral("1"));
    server.reset();
    const QString inbox = dir.filePath(QStringLiteral("Mail/helpdesk@example.org/new"));
    ASSERT_TRUE(QDir().mkpath(inbox));
    for (int i = 1; i <= 3; ++i) {
        // arg() fills both places with the same number: i = 2 gives 170000002.2.test.
        QFile file(inbox + QStringLiteral("/17000000%1.%1.test").arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("From: Ann Archer <ann@example.org>\r\nTo: helpdesk@example.org\r\nSubject: New Request\r\n"
                   "Message-ID: <locked-" + QByteArray::number(i) + "@example.org>\r\n\r\nWaits for the lock\r\n");
    }
    database->BeginTrans();  // the write lock, held as another program would
    // An actual write inside the open transaction. It stays uncommitted until the child has ended,
    // so the database is locked for the whole of the child's run.
    database->Execute(QStringLiteral("UPDATE Users SET Telephone = '555-0199' WHERE UserId = 'bob'"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(OVESVR_PROGRAM), {QStringLiteral("--headless")});
    ASSERT_TRUE(program.waitForStarted());
    QString err;
    // Waits up to about 10 s for the start line. The text is collected in err because reading
    // removes it from the process, and the later check needs the end of the same output.
    for (int i = 0; i < 200 && !err.contains(QStringLiteral(" Running\n")); ++i) {
        program.waitForReadyRead(50);
        err += QString::fromLocal8Bit(program.readAllStandardError());
    }
    ASSERT_TRUE(err.contains(QStringLiteral(" Running\n"))) << err.toStdString();
    QThread::msleep(700);  // into the first pass, waiting for the lock
    ::kill(pid_t(program.processId()), SIGTERM);
    // Before, each message waited its whole counter patience (20 tries of
    // the 5 s lock wait) first.
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    err += QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(err.endsWith(QStringLiteral(" Stopped.\n"))) << err.toStdString();
    // The lock is released after the child has gone, so nothing the child did can have slipped in
    // late. No stored request and three files still in the inbox then show that no mail was left
    // half handled.
    database->CommitTrans();
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 0);
    EXPECT_EQ(QDir(inbox).entryList(QDir::Files).size(), 3);

    // The second run gets the same environment and inbox, now with the database free.
    QProcess again;
    again.setProcessEnvironment(env);
    again.start(QStringLiteral(OVESVR_PROGRAM), {QStringLiteral("--headless")});
    ASSERT_TRUE(again.waitForStarted());
    const QString replies = dir.filePath(QStringLiteral("Mail/ann@example.org/new"));
    // Counts replies rather than stored requests, again for up to about 15 s.
    for (int i = 0; i < 300 && QDir(replies).entryList(QDir::Files).size() < 3; ++i)
        again.waitForFinished(50);
    ::kill(pid_t(again.processId()), SIGHUP);
    // This run is ended by SIGHUP, which has to lead to the same orderly stop as SIGTERM.
    ASSERT_TRUE(again.waitForFinished(20000));
    EXPECT_EQ(again.exitCode(), 0);
    // Three requests, three replies and an empty inbox together show that no mail was lost and
    // none was handled twice.
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 3);
    EXPECT_EQ(QDir(replies).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(QDir(inbox).entryList(QDir::Files).isEmpty());
}
#endif

} // namespace
