/*
 * Tests how the settings file is read and written: defaults for missing keys, the length limit,
 * numbers, the default location and use by several threads. Tests that need exact file text use
 * writeFile; the others go through setSetting or WriteIniValue. Reads are expected to follow the
 * file as it is at that moment.
 */
#include "WebLibFixture.h"

#include <QRegularExpression>
#include <thread>
#include <vector>

namespace {

class WebSettingsTest : public WebLibTest {
protected:
    // Replaces the whole file. It is closed when f goes out of scope, so the text is on hand for
    // the next read.
    void writeFile(const QByteArray& text)
    {
        QFile f(iniFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
};

TEST_F(WebSettingsTest, AnEmptyColumnListSelectsEveryColumn)
{
    // One object serves all cases while the file changes under it, so a value kept from an earlier
    // read would fail here.
    const auto s = settings();
    struct Case {
        const char* name;
        QByteArray file;
        const char* expected;
    } cases[] = {
        {"missing key", "[Settings]\nDBPath=x\n", "*"},
        {"empty value", "[Settings]\nRequestList=\n", "*"},
        {"the word empty", "[Settings]\nRequestList=empty\n", "*"},
        {"section and key in other case", "[settings]\nrequestlist=RequestNo, Priority\n", "RequestNo, Priority"},
        {"a list", "[Settings]\nRequestList=RequestNo, [Sub-Department]\n", "RequestNo, [Sub-Department]"},
    };
    for (const Case& c : cases) {
        writeFile(c.file);
        EXPECT_EQ(s.ReadFieldList(QStringLiteral("RequestList")), QString::fromUtf8(c.expected)) << c.name;
    }
    QFile::remove(iniFile());
    EXPECT_EQ(s.ReadFieldList(QStringLiteral("RequestList")), QStringLiteral("*")) << "no file";
    // The star stands in for a field list alone; a plain setting without a file is empty.
    EXPECT_EQ(s.ReadSetting(QStringLiteral("DBPath")), QString()) << "no file";
}

TEST_F(WebSettingsTest, AValueIsReadUpTo159Characters)
{
    // The Z at position 159 shows that the last permitted character is not lost. One more makes
    // 160, and the read drops it.
    const QString v159 = QString(158, QLatin1Char('a')) + QLatin1Char('Z');
    setSetting(QStringLiteral("RequestList"), v159);
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("RequestList")), v159);
    setSetting(QStringLiteral("RequestList"), v159 + QLatin1Char('!'));
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("RequestList")), v159);
}

TEST_F(WebSettingsTest, NumbersReadAsTheirDigits)
{
    // With "N" a value is read as a number: leading blanks are skipped, reading stops at the first
    // non-digit, and no digits or no key gives 0.
    writeFile("[Debug]\nRecordCount=  42abc\nNothing=x\n");
    EXPECT_EQ(settings().ReadIniValue(QStringLiteral("Debug"), QStringLiteral("RecordCount"), QStringLiteral("N")),
              QStringLiteral("42"));
    EXPECT_EQ(settings().ReadIniValue(QStringLiteral("Debug"), QStringLiteral("Nothing"), QStringLiteral("N")),
              QStringLiteral("0"));
    EXPECT_EQ(settings().ReadIniValue(QStringLiteral("Debug"), QStringLiteral("Missing"), QStringLiteral("N")),
              QStringLiteral("0"));
}

TEST_F(WebSettingsTest, TheDefaultFileLiesBesideTheSuitesSettings)
{
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    EXPECT_EQ(ovwlb::WebSettings().File(), m_dir.path() + QStringLiteral("/OVWLB.INI"));
    // The variable belongs to the whole process, so it is put back for later tests. EXPECT_EQ does
    // not leave the test on failure, so this line still runs.
    qputenv("XDG_CONFIG_HOME", old);
}

TEST_F(WebSettingsTest, DebugKeysWrittenAtOnceNeverTearTheFile)
{
    // Eight writers each rewrite their own keys while readers look: every
    // read sees the Settings section whole, and at the end every writer's
    // last values are there.
    const auto s = settings();
    setSetting(QStringLiteral("RequestList"), QStringLiteral("RequestNo, Priority"));
    std::atomic<int> tornReads{0};
    std::atomic<bool> writing{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value, as the loop goes on changing it while the threads run.
        threads.emplace_back([&s, t] {
            for (int i = 0; i <= 20; ++i) {
                s.WriteIniValue(QStringLiteral("Debug"), QStringLiteral("RequestNo%1").arg(t), QString::number(i));
                s.WriteIniValue(QStringLiteral("Debug"), QStringLiteral("Start/End%1").arg(t),
                                QStringLiteral("%1 to %1").arg(i));
            }
        });
    }
    std::thread reader([&] {
        while (writing) {
            if (s.ReadSetting(QStringLiteral("RequestList")) != QLatin1String("RequestNo, Priority")
                || s.ReadSetting(QStringLiteral("DBPath")) != dbFile())
                ++tornReads;
        }
    });
    // The writers finish first, then the flag is cleared; joining the reader before that would
    // wait forever.
    for (auto& t : threads)
        t.join();
    writing = false;
    reader.join();
    EXPECT_EQ(tornReads, 0);
    for (int t = 0; t < 8; ++t) {
        // The last pass has i at 20, so both keys must end there. An empty third argument returns
        // the text as it is, "20 to 20" included.
        EXPECT_EQ(s.ReadIniValue(QStringLiteral("Debug"), QStringLiteral("RequestNo%1").arg(t), QString()),
                  QStringLiteral("20"));
        EXPECT_EQ(s.ReadIniValue(QStringLiteral("Debug"), QStringLiteral("Start/End%1").arg(t), QString()),
                  QStringLiteral("20 to 20"));
    }
}

} // namespace
