/*
 * Tests the ovsetup program from outside: it is started as a child process, its exit code and
 * output are checked, and the database it leaves behind is opened and read directly. The fixture
 * points XDG_CONFIG_HOME at a temporary directory for the test process and the child alike, so
 * each sees the settings the other writes and the user's own stay untouched. The helper that
 * starts the tool waits for it to end before a test opens the file.
 */
#include "common/IniManager.h"
#include "common/PasswordHash.h"
#include "db/Database.h"
#include "db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvane;

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built ovsetup with its own configuration directory.
class SetupToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Kept so that TearDown can put it back. An unset variable is read as an empty one, which
        // the XDG rules treat the same way.
        m_old = qgetenv("XDG_CONFIG_HOME");
        // Set in this process as well as in the child, since tests call ReadIniValue and
        // WriteIniValue themselves.
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_old); }

    QString config() const { return m_dir.filePath("config"); }

    // Starts the tool, hands it input as its whole standard input and collects both output
    // streams. A run longer than two minutes is recorded as a test failure, but a result is still
    // returned, so the caller's own checks go on.
    ToolRun run(const QStringList& args, const QByteArray& input = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ORVANE_OVSETUP_PATH), args);
        p.write(input);
        // Gives the child an end of file. Without it, a command that waits for more input would
        // hang until the timeout.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    int count(db::Database& d, const QString& table)
    {
        // The brackets allow table names with blanks in them, such as Request Charge Rates.
        // Count(*) yields one row even for an empty table, so there is always a value to read.
        auto rs = d.OpenRecordset(QStringLiteral("SELECT Count(*) FROM [%1]").arg(table),
                                  db::RecordsetType::Snapshot);
        return int(rs->Value(0).toLongLong());
    }

    QTemporaryDir m_dir;
    QByteArray m_old;
};

QString passwordIn(const QString& out)
{
    // Takes the characters up to the next white space, so a password with a blank in it would come
    // back cut short. Without the label in the output the result is an empty string.
    const auto m = QRegularExpression("Administrator password: (\\S+)").match(out);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

TEST_F(SetupToolTest, SampleDatabaseWithOneHashedAdministrator)
{
    // Neither data nor new exists yet, so the tool has to make the folders on the way.
    const QString folder = m_dir.filePath("data/new");
    const ToolRun r = run({"create", folder, "--sample"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString password = passwordIn(r.out);
    // No --password was passed, so this is one the tool made up and printed. The check also stops
    // the test when the line is missing, as the searches for the password further down would mean
    // nothing with an empty string.
    ASSERT_GE(password.size(), 12) << r.out.toStdString();
    EXPECT_EQ(r.out.count(password), 1); // printed once

    const QString file = folder + "/orvane3.mdb";
    {
        // The block ends the use of the database before its files are read as raw bytes below.
        auto d = db::Database::Open(file);
        EXPECT_EQ(count(*d, "System_Users"), 1);
        auto users = d->OpenRecordset("System_Users", db::RecordsetType::Table);
        // Seek searches the index chosen here, so this has to come first.
        users->SetIndex("PrimaryKey");
        users->Seek("=", QStringLiteral("admin"));
        ASSERT_FALSE(users->NoMatch());
        // Columns are read by position: 1 is UserPassword and 3, used further down, is
        // TablesAccess.
        const QString stored = users->Text(1);
        EXPECT_NE(stored, password);
        EXPECT_TRUE(stored.startsWith("$argon2id$"));
        EXPECT_TRUE(VerifyPassword(stored, password));
        EXPECT_FALSE(VerifyPassword(stored, password + "x"));
        EXPECT_EQ(users->Value(3).toLongLong(), -1);
        users->Close();

        EXPECT_GE(count(*d, "Current_Requests"), 20);
        EXPECT_GE(count(*d, "Completed_Requests"), 20);
        EXPECT_GT(count(*d, "Request_Activities"), 0);
        EXPECT_GT(count(*d, "Request_AuditTrail"), 0);
        EXPECT_GT(count(*d, "Templates"), 0);
        EXPECT_GT(count(*d, "Table_Columns"), 0);
        EXPECT_EQ(count(*d, "Colours"), 16);
        for (const char* t : {"Priority", "Status", "Request_Types", "System_Codes", "Products",
                              "Departments", "Locations", "Work_Groups", "Personnel", "Users",
                              "Items"})
            EXPECT_GT(count(*d, t), 0) << t;
        // Both conditions must hold in the same row, so a lead time in one priority and a colour
        // in another would not do.
        auto prio = d->OpenRecordset("SELECT Count(*) FROM Priority WHERE LeadTime > 0 AND Colour Is Not Null",
                                     db::RecordsetType::Snapshot);
        EXPECT_GT(prio->Value(0).toLongLong(), 0);
        // Counts the users without an address, so 0 means that every one in the sample has one.
        auto mail = d->OpenRecordset("SELECT Count(*) FROM Users WHERE MailAddress Is Null",
                                     db::RecordsetType::Snapshot);
        EXPECT_EQ(mail->Value(0).toLongLong(), 0);
        // The next request number follows the ones the sample holds.
        auto next = d->OpenRecordset(
            "SELECT LastNumber FROM Counters WHERE FileName = 'Current_Requests'",
            db::RecordsetType::Snapshot);
        auto highest = d->OpenRecordset("SELECT Max(RequestNo) FROM Completed_Requests",
                                        db::RecordsetType::Snapshot);
        auto highestOpen = d->OpenRecordset("SELECT Max(RequestNo) FROM Current_Requests",
                                            db::RecordsetType::Snapshot);
        // Equal is enough, as LastNumber is taken as the last number in use and not the next one
        // to give out. Open and completed requests are both compared, since the highest number may
        // sit in either table.
        EXPECT_GE(next->Value(0).toLongLong(), highest->Value(0).toLongLong());
        EXPECT_GE(next->Value(0).toLongLong(), highestOpen->Value(0).toLongLong());
        d->Close();
    }
    // The clear password is nowhere in the database's files.
    for (const QString& f : QDir(folder).entryList(QDir::Files)) {
        QFile in(folder + "/" + f);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // Each file in the folder is searched, not just the .mdb, so a copy of the password left
        // in a side file would be found too.
        EXPECT_FALSE(in.readAll().contains(password.toUtf8())) << f.toStdString();
    }
}

TEST_F(SetupToolTest, RefusesToOverwrite)
{
    const QString folder = m_dir.filePath("data");
    ASSERT_EQ(run({"create", folder, "--password", "first-Pass1"}).exitCode, 0);
    const ToolRun again = run({"create", folder, "--password", "second-Pass2"});
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.err.contains("already exists")) << again.err.toStdString();
    // The second password was not set, so the output must not present it as if it were.
    EXPECT_FALSE(again.out.contains("second-Pass2"));
    auto d = db::Database::Open(folder + "/orvane3.mdb");
    auto users = d->OpenRecordset("System_Users", db::RecordsetType::Snapshot);
    // The recordset is read without a Seek. A new database holds one account, so its first row is
    // the administrator.
    EXPECT_TRUE(VerifyPassword(users->Text(1), "first-Pass1"));
    users->Close();
    d->Close();
}

TEST_F(SetupToolTest, GivenPasswordAndRegistration)
{
    const QString folder = m_dir.filePath("shared");
    // Written before the run, so that the check on it below shows that --register leaves other
    // settings in the same section alone.
    WriteIniValue("Orvane", "company", "Acme");
    const ToolRun r = run({"create", folder, "--password", "Given-Pass-9", "--register"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A password given on the command line is reported on the same line as a generated one.
    EXPECT_EQ(passwordIn(r.out), "Given-Pass-9");
    EXPECT_EQ(ReadIniValue("Orvane", "DBPath", "A"), QDir(folder).absolutePath());
    EXPECT_EQ(ReadIniValue("Orvane", "NetUser", "A"), "admin");
    EXPECT_EQ(ReadIniValue("Orvane", "company", "A"), "Acme");

    // A workstation user already set is kept.
    WriteIniValue("Orvane", "NetUser", "jsmith");
    // Registering a second database moves DBPath to the new folder, but NetUser is filled in only
    // when it has no value yet.
    ASSERT_EQ(run({"create", m_dir.filePath("other"), "--register"}).exitCode, 0);
    EXPECT_EQ(ReadIniValue("Orvane", "NetUser", "A"), "jsmith");
    EXPECT_EQ(ReadIniValue("Orvane", "DBPath", "A"), QDir(m_dir.filePath("other")).absolutePath());
}

TEST_F(SetupToolTest, PlainDatabaseHasEveryTableAndNoSampleRows)
{
    const QString folder = m_dir.filePath("plain");
    ASSERT_EQ(run({"create", folder}).exitCode, 0);
    auto d = db::Database::Open(folder + "/orvane3.mdb");
    EXPECT_TRUE(d->TableExists("Current_Requests"));
    EXPECT_EQ(count(*d, "Current_Requests"), 0);
    // The administrator is made with or without --sample.
    EXPECT_EQ(count(*d, "System_Users"), 1);
    d->Close();
}

TEST_F(SetupToolTest, ChargeBackDatabase)
{
    const QString folder = m_dir.filePath("cb");
    const ToolRun r = run({"create-chargeback", folder});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    auto d = db::Database::Open(folder + "/ov3cb.mdb");
    for (const char* t : {"Request Charge Rates", "Personnel Charge Rates", "Request Charges",
                          "Activity Charges", "WorkFile"})
        EXPECT_TRUE(d->TableExists(t)) << t;
    d->Close();
    // A second run on the same folder must fail, as it does for create.
    EXPECT_NE(run({"create-chargeback", folder}).exitCode, 0);

    // The sample rates of the sample organisation.
    const QString sample = m_dir.filePath("cb-sample");
    ASSERT_EQ(run({"create-chargeback", sample, "--sample"}).exitCode, 0);
    auto s = db::Database::Open(sample + "/ov3cb.mdb");
    EXPECT_EQ(count(*s, "Request Charge Rates"), 5);
    EXPECT_EQ(count(*s, "Personnel Charge Rates"), 6);
    // The sample fills the two rate tables only; charges are left empty.
    EXPECT_EQ(count(*s, "Request Charges"), 0);
    s->Close();
    EXPECT_NE(run({"create-chargeback", m_dir.filePath("cb-bad"), "--bogus"}).exitCode, 0);
}

TEST_F(SetupToolTest, BadArgumentsAreRefused)
{
    // In order: no command, no folder, one argument too many, --password without its value, an
    // unknown option, an unknown command and an empty password.
    const QStringList bad[] = {{}, {"create"}, {"create", "a", "b"}, {"create", "x", "--password"},
                               {"create", "x", "--bogus"}, {"remove", "x"}, {"create", "x", "--password", ""}};
    for (const QStringList& args : bad) {
        const ToolRun r = run(args);
        EXPECT_NE(r.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // The folder x is relative and the child inherits this process's working directory, so both
    // look in the same place. A refused run must not have made the database before it found the
    // bad argument.
    EXPECT_FALSE(QFile::exists("x/orvane3.mdb"));
}

TEST_F(SetupToolTest, PasswdGivesAnyAccountAPasswordFromStandardInput)
{
    const QString folder = m_dir.filePath("data");
    ASSERT_EQ(run({"create", folder, "--password", "first"}).exitCode, 0);
    {
        // The second account starts with plain text in UserPassword, which the first case
        // replaces. The block lets go of the database before the tool opens it.
        auto d = db::Database::Open(folder + "/orvane3.mdb");
        d->Execute("INSERT INTO System_Users (UserId, UserPassword, TablesAccess) VALUES ('lchen', 'old', 0)");
    }
    // The cases share one database and run in order, each starting from what the earlier ones
    // stored. A refused run therefore expects the password of the last success: lchen keeps Tulip
    // 7 through every refusal until the last case sets a new one.
    struct Case {
        const char* name;
        QStringList args;
        QByteArray input;
        int exitCode;
        QString user;        // whose stored password must now verify
        QString password;
    };
    // Exit code 1 means that the account or database was not found, 2 that the arguments or the
    // password were refused. The line end is not part of the password, so Rose9 followed by CR and
    // LF verifies as Rose9, while the blank inside Tulip 7 counts. The limit is 32767 characters:
    // that many are accepted and one more is refused. The NUL case passes its length explicitly,
    // because QByteArray would otherwise stop at the NUL.
    const Case cases[] = {
        {"second account", {"passwd", folder, "lchen"}, "Tulip 7\n", 0, "lchen", "Tulip 7"},
        {"user id in another letter case", {"passwd", folder, "ADMIN"}, "Rose9\r\n", 0, "admin", "Rose9"},
        {"no such account", {"passwd", folder, "nobody"}, "x\n", 1, "admin", "Rose9"},
        {"no password given", {"passwd", folder, "lchen"}, "", 2, "lchen", "Tulip 7"},
        {"no database", {"passwd", m_dir.filePath("none"), "lchen"}, "x\n", 1, "lchen", "Tulip 7"},
        {"missing user id", {"passwd", folder}, "x\n", 2, "lchen", "Tulip 7"},
        // The rules of create and of the login box.
        {"an empty line", {"passwd", folder, "lchen"}, "\n", 2, "lchen", "Tulip 7"},
        {"a NUL in the line", {"passwd", folder, "lchen"}, QByteArray("Tulip\0 8\n", 10), 2, "lchen", "Tulip 7"},
        {"longer than the login box takes", {"passwd", folder, "lchen"}, QByteArray(32768, 'x') + "\n", 2, "lchen",
         "Tulip 7"},
        {"as long as the login box takes", {"passwd", folder, "lchen"}, QByteArray(32767, 'y') + "\n", 0, "lchen",
         QString(32767, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = run(c.args, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // Opened anew for every case, so the check sees what the child just wrote.
        auto d = db::Database::Open(folder + "/orvane3.mdb");
        auto rs = d->OpenRecordset("SELECT UserPassword FROM System_Users WHERE UserId = ?",
                                   db::RecordsetType::Snapshot, {c.user});
        ASSERT_FALSE(rs->AtEOF());
        EXPECT_TRUE(VerifyPassword(rs->Text(0), c.password));
        // The tool must not repeat the password on either stream, not even after a success.
        EXPECT_FALSE(r.out.contains(c.password) || r.err.contains(c.password));
    }
    // Asking for an account in a folder without a database must not create one there.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("none/orvane3.mdb")));
}
