/*
 * Fixes the rules of the ini file functions: how text and numbers are read, what a write changes
 * in the file and what it must leave byte for byte, which names are refused, and how programs that
 * write at the same time keep out of each other's way. ReadIniValue takes "A" for text and "N" for
 * a number, and gives text in both cases. WriteIniValue gives 0 when it fails. Tests of the exact
 * layout bypass the writer and put raw bytes in the file through the fixture. The locking tests
 * fork real processes, because the lock has to work between programs.
 */
#include "common/IniManager.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvane;

namespace {

// Each test gets its own configuration directory and so its own ORVANE3.INI.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_old = qgetenv("XDG_CONFIG_HOME");
        // The functions under test find the file through this variable, so it has to be set before
        // the first read or write.
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_old); }

    // Opened without the Text flag, so line endings and a byte order mark reach the disk exactly
    // as given. Earlier content is replaced.
    void writeFile(const QByteArray& text)
    {
        QFile f(IniFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Gives the raw bytes, or an empty array when the file cannot be opened.
    QByteArray readFile()
    {
        QFile f(IniFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QByteArray m_old;
};

} // namespace

TEST_F(IniTest, FileLivesInTheConfigurationDirectory)
{
    EXPECT_EQ(IniFilePath(), m_dir.path() + "/ORVANE3.INI");
    ASSERT_NE(WriteIniValue("Orvane", "DBPath", "/srv/orvane"), 0);
    EXPECT_TRUE(QFile::exists(m_dir.path() + "/ORVANE3.INI"));
}

TEST_F(IniTest, MissingFileReadsAsMissingKeys)
{
    EXPECT_EQ(ReadIniValue("Orvane", "DBPath", "A"), "");
    // A number read gives "0" where a text read gives "", so a caller cannot tell a missing number
    // from a stored zero.
    EXPECT_EQ(ReadIniValue("mail", "ShortMessage", "N"), "0");
}

TEST_F(IniTest, TextReads)
{
    // The last two values bracket the length limit: 200 characters come back as 159, and 159 come
    // back whole.
    writeFile("[Orvane]\r\n"
              "plain=hello world\r\n"
              "lower=empty\r\n"
              "upper=Empty\r\n"
              "blank=\r\n"
              "padded =   spaced out   \r\n"
              "quoted=\"in quotes\"\r\n"
              "long=" + QByteArray(200, 'x') + "\r\n"
              "exact=" + QByteArray(159, 'y') + "\r\n");
    struct Row { const char* key; QString expected; };
    const Row rows[] = {
        {"plain", "hello world"},
        {"lower", ""},                 // the default word reads as nothing
        {"upper", "Empty"},            // only the exact word does
        {"blank", ""},
        {"absent", ""},
        {"padded", "spaced out"},
        {"quoted", "in quotes"},
        {"long", QString(159, 'x')},   // cut to the profile buffer
        {"exact", QString(159, 'y')},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ReadIniValue("Orvane", r.key, "A"), r.expected) << r.key;
}

TEST_F(IniTest, NumberReads)
{
    // A number read takes an optional sign and the leading digits, so 12abc gives 12 and abc gives
    // 0. A value too big for 32 bits stops at 2147483647 instead of wrapping.
    writeFile("[mail]\nplain=42\nneg=-5\nmixed=12abc\ntext=abc\nblank=\nspace= 7\n"
              "big=99999999999\n");
    struct Row { const char* key; const char* expected; };
    const Row rows[] = {
        {"plain", "42"}, {"neg", "-5"}, {"mixed", "12"}, {"text", "0"},
        {"blank", "0"}, {"absent", "0"}, {"space", "7"}, {"big", "2147483647"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ReadIniValue("mail", r.key, "N"), r.expected) << r.key;
}

TEST(IniConversion, SixteenBitValuesClampWhatOverflows)
{
    struct Row { const char* text; std::int16_t expected; };
    // The pairs around 32767 show the edge. A plain cast would turn 32768 into -32768 and 70000
    // into 4464; both have to stop at 32767.
    const Row rows[] = {
        {"1", 1}, {"-5", -5}, {"12abc", 12}, {"abc", 0}, {"", 0},
        {"32767", 32767}, {"32768", 32767}, {"70000", 32767},
        {"-32768", -32768}, {"-40000", -32768},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IniToInt16(r.text), r.expected) << r.text;
}

TEST_F(IniTest, SectionsAndKeysCompareWithoutCase)
{
    ASSERT_NE(WriteIniValue("Mail", "MailType", "VIM"), 0);
    EXPECT_EQ(ReadIniValue("mail", "mailtype", "A"), "VIM");
    ASSERT_NE(WriteIniValue("ORVANE", "NETUSER", "jsmith"), 0);
    ASSERT_NE(WriteIniValue("orvane", "NetUser", "akhan"), 0);
    EXPECT_EQ(ReadIniValue("Orvane", "NetUser", "A"), "akhan");
    // One section, one key: the second write replaced the first.
    EXPECT_EQ(readFile().count("NETUSER"), 1);
    // The key keeps the spelling of the first write, NETUSER. The count is case-sensitive, so
    // "etUser" would only be found if the second spelling had been stored.
    EXPECT_EQ(readFile().count("etUser"), 0);
    // Lowered first, so a second header in any spelling would be counted too.
    EXPECT_EQ(readFile().toLower().count("[orvane]"), 1);
}

TEST_F(IniTest, WriteKeepsTheRestOfTheFile)
{
    // The odd spacing, the comment, the blank line and the CRLF endings are here to show what a
    // write leaves alone.
    const QByteArray before = "; workstation settings\r\n"
                              "[Orvane]\r\n"
                              "DBPath = /srv/old \r\n"
                              "company=Acme Ltd\r\n"
                              "\r\n"
                              "[Current_Requests]\r\n"
                              "Widths=1000,2001,500,\r\n";
    writeFile(before);
    ASSERT_NE(WriteIniValue("orvane", "dbpath", "/srv/new"), 0);
    ASSERT_NE(WriteIniValue("Orvane", "HideToolBar", "1"), 0);
    ASSERT_NE(WriteIniValue("Help Desk", "DefaultTemplate", "Printer"), 0);
    // The replaced key keeps its line up to the equals sign, including the space before it, and
    // loses the blanks around the old value. The new key goes after the last key of its section,
    // ahead of the blank line. The new section goes to the end with a blank line before it.
    const QByteArray after = "; workstation settings\r\n"
                             "[Orvane]\r\n"
                             "DBPath =/srv/new\r\n"
                             "company=Acme Ltd\r\n"
                             "HideToolBar=1\r\n"
                             "\r\n"
                             "[Current_Requests]\r\n"
                             "Widths=1000,2001,500,\r\n"
                             "\r\n"
                             "[Help Desk]\r\n"
                             "DefaultTemplate=Printer\r\n";
    EXPECT_EQ(readFile(), after);
    EXPECT_EQ(ReadIniValue("Orvane", "DBPath", "A"), "/srv/new");
    EXPECT_EQ(ReadIniValue("Current_Requests", "Widths", "A"), "1000,2001,500,");
}

TEST_F(IniTest, FirstMatchingSectionIsTheOne)
{
    // The two headers differ only in case and so both match. Reads and writes must settle on the
    // same one, or a value just written would not be read back.
    writeFile("[a]\nk=1\n[A]\nk=2\n");
    EXPECT_EQ(ReadIniValue("a", "k", "N"), "1");
    ASSERT_NE(WriteIniValue("A", "k", "3"), 0);
    EXPECT_EQ(readFile(), QByteArray("[a]\nk=3\n[A]\nk=2\n"));
}

TEST_F(IniTest, KeyOfAnotherSectionIsNotFound)
{
    // The search for a key has to stop at the next header. The added line ends in a bare LF, like
    // the rest of this file.
    writeFile("[one]\nkey=1\n[two]\nother=2\n");
    EXPECT_EQ(ReadIniValue("two", "key", "A"), "");
    ASSERT_NE(WriteIniValue("two", "key", "x"), 0);
    EXPECT_EQ(readFile(), QByteArray("[one]\nkey=1\n[two]\nother=2\nkey=x\n"));
}

TEST_F(IniTest, RefusedWritesChangeNothing)
{
    writeFile("[Orvane]\nNetUser=jsmith\n");
    // A line break would smuggle another key into the file.
    EXPECT_EQ(WriteIniValue("Orvane", "NetUser", "x\nTablesAccess=1"), 0);
    EXPECT_EQ(WriteIniValue("Orvane", "", "x"), 0);
    // Written out, this would be the line a=b=x, which reads back as key a with the value b=x.
    EXPECT_EQ(WriteIniValue("Orvane", "a=b", "x"), 0);
    EXPECT_EQ(readFile(), QByteArray("[Orvane]\nNetUser=jsmith\n"));
}

TEST_F(IniTest, UnwritableFolderGivesZero)
{
    // No directory can be made under /proc, not even by root, so the write fails whoever runs the
    // test.
    qputenv("XDG_CONFIG_HOME", "/proc/no-such-dir");
    EXPECT_EQ(WriteIniValue("Orvane", "DBPath", "x"), 0);
}

TEST_F(IniTest, NamedFileUsesTheSameRules)
{
    // The test does not create the web folder, so the write has to make it.
    const QString file = m_dir.filePath("web/OVWLB.INI");
    ASSERT_NE(WriteIniValueTo(file, "Settings", "DBFile", "/srv/orvane3.mdb"), 0);
    EXPECT_EQ(ReadIniValueFrom(file, "SETTINGS", "dbfile", "A"), "/srv/orvane3.mdb");
    // The default file has to stay untouched by a write to a named one.
    EXPECT_EQ(ReadIniValue("Settings", "DBFile", "A"), "");
}

TEST_F(IniTest, ByteOrderMarkOfAWindowsEditorIsNoPartOfTheFirstSection)
{
    // The three bytes EF BB BF are the UTF-8 byte order mark. A reader that took them as part of
    // the line would not see a header there, and a write would then add a second [Orvane] section.
    // The mark itself has to survive the write.
    writeFile("\xEF\xBB\xBF[Orvane]\r\nDBPath=/srv/orvane\r\n");
    EXPECT_EQ(ReadIniValue("Orvane", "DBPath", "A"), "/srv/orvane");
    ASSERT_NE(WriteIniValue("Orvane", "DBPath", "/srv/new"), 0);
    EXPECT_EQ(readFile(), QByteArray("\xEF\xBB\xBF[Orvane]\r\nDBPath=/srv/new\r\n"));
}

TEST_F(IniTest, ABracketInASectionOrKeyIsRefusedLikeALineBreak)
{
    writeFile("[Orvane]\nNetUser=jsmith\n");
    // Stored as a line, the key [Admin] would look like the start of a new section, and the
    // section Orvane]x would end at its first bracket.
    const struct {
        const char* name;
        QString section;
        QString key;
    } cases[] = {
        {"key that reads as a header", "Orvane", "[Admin]"},
        {"opening bracket in a key", "Orvane", "a[b"},
        {"closing bracket in a key", "Orvane", "a]b"},
        {"section that closes early", "Orvane]x", "Key"},
        {"section with an opening bracket", "[Orvane", "Key"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteIniValue(c.section, c.key, "x"), 0) << c.name;
    }
    EXPECT_EQ(readFile(), QByteArray("[Orvane]\nNetUser=jsmith\n"));
    // A bracket in a value is only text.
    ASSERT_NE(WriteIniValue("Orvane", "Note", "[x]"), 0);
    EXPECT_EQ(ReadIniValue("Orvane", "Note", "A"), "[x]");
}

TEST_F(IniTest, TheFileIsReadableByItsOwnerOnly)
{
    ASSERT_NE(WriteIniValue("Orvane", "SessionId", "123456789012"), 0);
    // The owner's bits are left out of the mask, since only access by group and others has to be
    // absent.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(IniFilePath()) & others, QFileDevice::Permissions());
}

TEST_F(IniTest, TwoProgramsWritingAtOnceKeepEveryValue)
{
    ASSERT_NE(WriteIniValue("Orvane", "DBPath", "/srv/orvane"), 0);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        // The child inherits the environment, so both children write to the same file as the
        // parent.
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            // Failures are counted and passed on through the exit status, because a failed
            // expectation in the child would not reach the parent's results.
            int failed = 0;
            for (int i = 0; i < 300; ++i)
                failed += WriteIniValue("Load", QStringLiteral("%1%2").arg(QChar(u'a' + c)).arg(i), QString::number(i)) == 0;
            // Ends the child on the spot. Returning from here would run the fixture's clean-up and
            // the remaining tests a second time.
            _exit(failed == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int kept = 0;
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < 300; ++i)
            kept += ReadIniValue("Load", QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i), "A") == QString::number(i);
    // Two writers with 300 keys each, a0 to a299 and b0 to b299. If one read the file, and saved
    // it after the other had written, the other's key would be lost and the count would fall
    // short.
    EXPECT_EQ(kept, 600);
    EXPECT_EQ(ReadIniValue("Orvane", "DBPath", "A"), "/srv/orvane");
}

TEST_F(IniTest, AWriteThatCannotTakeTheLockFailsAndChangesNothing)
{
    writeFile("[Orvane]\nNetUser=jsmith\n");
    // Another program in the middle of its write.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // The lock is an flock on a file beside the ini file, so the test can take it without
        // calling the code under test.
        const int fd = ::open(QFile::encodeName(IniFilePath() + ".lock").constData(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            _exit(1);
        (void)!::write(ready[1], "x", 1);
        ::sleep(30);
        _exit(0);
    }
    // Wait until the other program holds the lock.
    ::close(ready[1]);
    char x;
    // Blocks until the child has the lock. The parent closed its own write end above, so if the
    // child gives up early the read returns 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &x, 1), 1);
    // The child sleeps for 30 seconds, which has to be longer than the write is prepared to wait
    // for the lock.
    EXPECT_EQ(WriteIniValue("Orvane", "NetUser", "other"), 0);
    EXPECT_EQ(readFile(), QByteArray("[Orvane]\nNetUser=jsmith\n"));
    // Killed while it holds the lock: the lock goes with it, and the next
    // write goes through.
    kill(holder, SIGKILL);
    // Once the child has been reaped its descriptors are closed, so the lock is certain to be gone
    // before the next write.
    waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    EXPECT_EQ(WriteIniValue("Orvane", "NetUser", "other"), 1);
    EXPECT_EQ(ReadIniValue("Orvane", "NetUser", "A"), "other");
}

// A writer killed just after it made the lock file leaves it empty: that
// file holds nobody's lock, so writes go on at once.
TEST_F(IniTest, ALockFileLeftByAKilledWriterStopsNoWrite)
{
    writeFile("[Orvane]\nNetUser=jsmith\n");
    QFile left(IniFilePath() + ".lock");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    // Two writes, so that the first is also shown to leave nothing behind that stops the second.
    for (const char* user : {"ann", "bob"})
        EXPECT_EQ(WriteIniValue("Orvane", "NetUser", user), 1) << user;
    EXPECT_EQ(ReadIniValue("Orvane", "NetUser", "A"), "bob");
}
