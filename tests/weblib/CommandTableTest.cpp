/*
 * These tests pin down how a command word is matched: it is upper-cased in the caller's own string
 * and compared whole, blanks included. The STARTUP command serves as the probe because its login
 * page can be compared character for character. Sessions used for two commands in a row show what
 * an unknown word leaves behind, and further tests cover button captions, escaping and the
 * version.
 */
#include "WebLibFixture.h"

namespace {

// The whole page for an empty user ID, compared exactly, so any change to the login page's markup
// has to be made here too.
const char* const kLoginPageEmpty =
    "<p><img src='ov3.gif' width=80 height=69><font face=arial size=4><strong>Orvane Velmora</strong></font></p>"
    "<blockquote><blockquote><table>"
    "<tr><td><font size=2 face=arial>User ID:</td><td><input type='Text' name='txtUserID' value=''></td></tr>"
    "<tr><td><font size=2 face=arial>Password:</td><td><input type='Password' size=18 name='txtPassword'></td></tr>"
    "<tr><td></td><td><input type=submit name='OVWLBCommand' value='Login'></td><td><font size = 1 face=arial>"
    "Enter your login details and click Login button to see a list of available Velmora functions.</td></tr>"
    "</table></blockquote><hr size=2 width=100% color=#008080 noshade>";

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct WordCase {
    const char* name;
    const char* word;
    const char* upper;   // what the argument holds afterwards
    bool runs;           // the login page is built
};

class CommandWordTest : public WebLibTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(CommandWordTest, IsUpperCasedAndComparedWithoutTrimming)
{
    const WordCase& c = GetParam();
    Run r = run(QString::fromUtf8(c.word), QStringLiteral(""));
    EXPECT_EQ(r.word, QString::fromUtf8(c.upper));
    EXPECT_EQ(r.ok, c.runs);
    // An unknown word gives an empty page and no error text, so the false return is the only sign
    // that nothing ran.
    EXPECT_EQ(r->HTMLString(), c.runs ? QString::fromUtf8(kLoginPageEmpty) : QString());
    EXPECT_EQ(r->ErrorDescription(), QString());
    EXPECT_EQ(r->RequestNo(), 0);
}

// Blanks count: " startup" becomes " STARTUP" and matches nothing. "SHOW" begins several commands
// but is none itself, so a prefix is not enough.
INSTANTIATE_TEST_SUITE_P(Words, CommandWordTest,
                         ::testing::Values(WordCase{"Upper", "STARTUP", "STARTUP", true},
                                           WordCase{"Mixed", "StartUp", "STARTUP", true},
                                           WordCase{"Lower", "startup", "STARTUP", true},
                                           WordCase{"LeadingBlank", " startup", " STARTUP", false},
                                           WordCase{"TrailingBlank", "STARTUP ", "STARTUP ", false},
                                           WordCase{"Unknown", "Fly Away", "FLY AWAY", false},
                                           WordCase{"Empty", "", "", false},
                                           WordCase{"PrefixOfAWord", "SHOW", "SHOW", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebLibTest, AWordNotInTheTableKeepsThePreviousResultAndPage)
{
    ovwlb::OVWLBSession session(settings());
    QString word = QStringLiteral("startup");
    ovwlb::CommandParam id(QStringLiteral("jsmith"));
    ASSERT_TRUE(session.RunCommand(word, id));
    const QString page = session.HTMLString();
    QString unknown = QStringLiteral("nothing");
    // In a session that has just succeeded, an unknown word returns true, since the earlier result
    // is left as it was. In a fresh session the same kind of word returns false, as the cases
    // above show.
    EXPECT_TRUE(session.RunCommand(unknown, id));
    EXPECT_EQ(session.HTMLString(), page);
    EXPECT_EQ(session.RequestNo(), 0);
}

TEST_F(WebLibTest, MixedCaseButtonValueRunsItsCommand)
{
    addRequest(7, QStringLiteral("Jo Smith"), QStringLiteral("2-HIGH"), QStringLiteral("Printer jam"));
    Run r = run(QStringLiteral("Show List"), QStringLiteral("Jo Smith"), QString());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.word, QStringLiteral("SHOW LIST"));
    EXPECT_TRUE(r->HTMLString().contains(QStringLiteral("Outstanding Service Issues for: Jo Smith")));
    ovwlb::CommandParam third(QStringLiteral("ignored"));
    ovwlb::OVWLBSession session(settings());
    QString word = QStringLiteral("SHOW LIST");
    ovwlb::CommandParam p1(QStringLiteral("Jo Smith")), p2;
    // An empty second parameter and an extra third one must not change the page, so the output has
    // to equal that of the first run.
    EXPECT_TRUE(session.RunCommand(word, p1, p2, third));
    EXPECT_EQ(session.HTMLString(), r->HTMLString());
}

TEST_F(WebLibTest, StartupShowsTheUserIdEscaped)
{
    Run r = run(QStringLiteral("STARTUP"), QStringLiteral("o'brien<x>"));
    ASSERT_TRUE(r.ok);
    // The value stands in single quotes, so an unescaped apostrophe would end the attribute after
    // "o" and the rest would be read as markup.
    EXPECT_TRUE(r->HTMLString().contains(QStringLiteral("name='txtUserID' value='o&#39;brien&lt;x&gt;'")));
}

TEST_F(WebLibTest, VersionIsOnePointZero)
{
    EXPECT_EQ(ovwlb::OVWLBSession::Version(), QStringLiteral("1.0"));
}

} // namespace
