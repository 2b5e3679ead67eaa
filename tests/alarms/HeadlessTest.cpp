// The monitor without a screen: ovalarms --headless run as a service would
// run it, on the test's own settings file and database.
#include "AlarmsFixture.h"

#include "mail/MailSession.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

class HeadlessTest : public AlarmsTest {
protected:
    void SetUp() override
    {
        AlarmsTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be checked
        // here before the database is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(addAdministrator());
        orvane::WriteIniValue("Orvane", "DBPath", dataFolder());
        orvane::WriteIniValue("Orvane", "NetUser", "admin");
        // A working day of the whole day, so the scan runs whenever the test does.
        orvane::WriteIniValue("Orvane", "StartofDay", "00:00:01");
        orvane::WriteIniValue("Orvane", "EndofDay", "23:59:59");
        QDir().mkpath(m_dir.filePath(QStringLiteral("runtime")));
        // The runtime directory named in XDG_RUNTIME_DIR is required to be open to its owner
        // alone.
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Each call rewrites the same alarms.pw and returns the same path, so an earlier result then
    // points to the new password and permissions. The permissions are set after the file is
    // written and closed, and the password ends with a newline, as it would when saved from an
    // editor.
    QString passwordFile(const QByteArray& password, QFile::Permissions permissions)
    {
        const QString path = m_dir.filePath(QStringLiteral("alarms.pw"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(password + "\n");
        f.close();
        QFile::setPermissions(path, permissions);
        return path;
    }

    // Runs the program; its exit code, with what it wrote to stderr.
    int run(const QStringList& arguments, QString& log)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        // Both variables are removed so that a display on the developer's machine cannot hide a
        // need for a screen.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ALARMS_PROGRAM), arguments);
        // After a minute without an exit the result is -1, which no test expects, and log keeps
        // its former content.
        if (!p.waitForFinished(60000))
            return -1;
        log = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }

    static constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
};

TEST_F(HeadlessTest, OneScanEscalatesMailsAndLeavesNoLoginsRow)
{
    // The program reads the real clock, so the request is dated relative to now. Two days are well
    // beyond the four hours of priority 1, yet the single scan moves it one step only, to 2.
    const QDateTime twoDaysAgo = QDateTime::currentDateTime().addDays(-2);
    addRequest({1042, twoDaysAgo, "1"});
    QString log;
    ASSERT_EQ(run({"--headless", "--once", "--password-file", passwordFile("secret", kOwnerOnly)}, log), 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Scan: 1 outstanding, 1 escalated, 0 past scheduled"))) << log.toStdString();
    EXPECT_EQ(column(1042, "Priority"), QStringLiteral("2"));
    // The row for the program's own login has to be gone again once it has exited.
    EXPECT_EQ(count(QStringLiteral("Logins")), 0);

    mail::TransportConfig box;
    // The test sets no mail folder, so the alert is looked for in Mail below the data folder.
    box.mailRoot = QDir(dataFolder()).filePath(QStringLiteral("Mail"));
    box.address = QStringLiteral("pat@example.org");
    mail::Session session(box);
    ASSERT_TRUE(session.signOn().ok());
    QList<mail::IncomingMessage> inbox;
    ASSERT_TRUE(session.fetchUnread(inbox).ok());
    ASSERT_EQ(inbox.size(), 1);
    EXPECT_EQ(inbox[0].subject, QStringLiteral("Service Request Escalation: 1042"));
    EXPECT_TRUE(inbox[0].noteText.startsWith(QStringLiteral("Request: 1042\r\nEscalated to: 2 (from priority:1).\r\n")));
}

TEST_F(HeadlessTest, RefusedStarts)
{
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        const char* logged;
    };
    const QString right = passwordFile("secret", kOwnerOnly);
    // Exit code 2 stands for a wrong command line and 1 for a failed login. The unknown option is
    // given with a good password file, so the option is the only thing to object to.
    const Case cases[] = {
        {"no password file named", {"--headless", "--once"}, 2, "usage: ovalarms --headless --password-file FILE [--once]"},
        {"an unknown option", {"--headless", "--fast", "--password-file", right}, 2, "usage:"},
        {"a missing password file", {"--headless", "--once", "--password-file", m_dir.filePath("none.pw")}, 1,
         "Login User:"},
    };
    for (const Case& c : cases) {
        QString log;
        EXPECT_EQ(run(c.arguments, log), c.exitCode) << c.name;
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << c.name << ": " << log.toStdString();
    }
    // A password others may read is refused; a wrong one is the login's own refusal.
    QString log;
    // The password is right here and only the group's read permission is wrong, so the refusal is
    // about the file. This call overwrites the file behind right, so it has to come after the
    // loop.
    EXPECT_EQ(run({"--headless", "--once", "--password-file", passwordFile("secret", kOwnerOnly | QFile::ReadGroup)}, log), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("chmod 600"))) << log.toStdString();
    EXPECT_EQ(run({"--headless", "--once", "--password-file", passwordFile("wrong", kOwnerOnly)}, log), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Incorrect password."))) << log.toStdString();
    // None of the refused starts may leave a login behind.
    EXPECT_EQ(count(QStringLiteral("Logins")), 0);
}

} // namespace
