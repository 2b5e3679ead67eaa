/*
 * Logs users in and out and checks what is left in the Logins table together with the page,
 * message, user and person of the returned Run. The account rows are changed, or the whole Logins
 * table dropped, before a command to bring about the special cases. A refused or failed login
 * gives ok as false, while a logout shows the login page and gives ok as true even when its
 * removal fails. For a logout the error text is therefore the sign of trouble.
 */
#include "WebLibFixture.h"

namespace {

TEST_F(WebLibTest, LoginWritesTheRowAndShowsThePersonsList)
{
    addRequest(11, QStringLiteral("Jo Smith"), QStringLiteral("2-HIGH"), QStringLiteral("Screen flickers"));
    Run r = login("jsmith", "Secret-1");
    ASSERT_TRUE(r.ok) << r->ErrorDescription();
    EXPECT_EQ(r.p1, QStringLiteral("Jo Smith"));
    EXPECT_EQ(r->UserId(), QStringLiteral("jsmith"));
    EXPECT_EQ(r->PersonnelName(), QStringLiteral("Jo Smith"));
    EXPECT_TRUE(r->HTMLString().startsWith(QStringLiteral(
        "<p><img src='ov3.gif' width=80 height=69><font face=arial size=4><strong>Outstanding Service Issues for: Jo Smith")));
    // A web login has a time but a Null SessionId, unlike the desk program's row further down,
    // which carries a session number.
    EXPECT_EQ(logins(QStringLiteral("UserName = 'jsmith' AND LoginTime IS NOT NULL AND SessionId IS NULL")), 1);
}

struct RefusedLogin {
    const char* name;
    const char* user;
    const char* password;
    // May contain $DB, which the test replaces with dbFile(): no fixture object exists yet when
    // these values are listed.
    const char* message;
};

// WebLibTest brings the database and the helpers, WithParamInterface brings GetParam() with one
// RefusedLogin for each run.
class RefusedLoginTest : public WebLibTest, public ::testing::WithParamInterface<RefusedLogin> {};

TEST_P(RefusedLoginTest, LeavesNoRowNoPageAndNoUser)
{
    const RefusedLogin& c = GetParam();
    Run r = login(c.user, c.password);
    EXPECT_FALSE(r.ok);
    QString expected = QString::fromUtf8(c.message);
    expected.replace(QStringLiteral("$DB"), dbFile());
    EXPECT_EQ(r->ErrorDescription(), expected);
    EXPECT_EQ(r->HTMLString(), QString());
    EXPECT_EQ(r->UserId(), QString());
    // Without a condition the whole table is counted, so a row under any spelling of the name
    // would be noticed.
    EXPECT_EQ(logins(), 0);
}

// The name of each case becomes the end of its test name, so it must be unique and made of
// letters, digits or underscores. In BlankIsNotTrimmed the message has two blanks before jsmith:
// one belongs to the message, the other to the id as it was entered. The NoPersonnelRow user gets
// past the password check and is refused for the missing profile.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedLoginTest,
    ::testing::Values(
        RefusedLogin{"WrongPassword", "jsmith", "secret-2", "Unable to complete login process.  Supplied password is incorrect."},
        RefusedLogin{"PasswordInOtherCase", "jsmith", "SECRET-1",
                     "Unable to complete login process.  Supplied password is incorrect."},
        RefusedLogin{"EmptyPassword", "jsmith", "", "Unable to complete login process.  Supplied password is incorrect."},
        RefusedLogin{"UnknownUser", "nobody", "Secret-1", "Unable to locate user: nobody in database: $DB"},
        RefusedLogin{"NoUserId", "", "Secret-1", "Unable to login.  User Id has not been correctly specified."},
        RefusedLogin{"BlankIsNotTrimmed", " jsmith", "Secret-1", "Unable to locate user:  jsmith in database: $DB"},
        RefusedLogin{"NoPersonnelRow", "nostaff", "Third-3",
                     "Unable to locate personnel profile for user: nostaff in database: $DB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebLibTest, AnAccountWithoutPasswordTakesOnlyTheEmptyOne)
{
    // Null in the password column is matched by an empty entry, while an account that has a
    // password refuses one, as the EmptyPassword case shows.
    m_db->Execute(QStringLiteral("UPDATE System_Users SET UserPassword = Null WHERE UserId = 'pdavis'"));
    EXPECT_FALSE(login("pdavis", "Other-2").ok);
    EXPECT_TRUE(login("pdavis", "").ok);
}

TEST_F(WebLibTest, APasswordKeptInClearIsCheckedOnceAndThenStoredAsItsHash)
{
    m_db->Execute(QStringLiteral("UPDATE System_Users SET UserPassword = 'plain-pw' WHERE UserId = 'pdavis'"));
    ASSERT_TRUE(login("pdavis", "plain-pw").ok);
    // The first login must have replaced the clear text, so the column is read back before the
    // next attempt.
    const QString stored = scalar(QStringLiteral("SELECT UserPassword FROM System_Users WHERE UserId = 'pdavis'"));
    EXPECT_TRUE(orvane::IsPasswordHash(stored)) << stored;
    // This login is checked against the stored hash, no longer against the clear text. The attempt
    // in capitals shows that letter case still counts after the change.
    EXPECT_TRUE(login("pdavis", "plain-pw").ok);
    EXPECT_FALSE(login("pdavis", "PLAIN-PW").ok);
}

TEST_F(WebLibTest, TheAccountsSpellingMakesOneLoginRowForEveryLetterCase)
{
    ASSERT_TRUE(login("jsmith", "Secret-1").ok);
    const QString first = scalar(QStringLiteral("SELECT LoginTime FROM Logins"));
    Run again = login("JSMITH", "Secret-1");
    ASSERT_TRUE(again.ok) << again->ErrorDescription();
    // The session takes the spelling of the account, jsmith, not the JSMITH that was entered.
    // Writing the row under that one spelling keeps the count at 1.
    EXPECT_EQ(again->UserId(), QStringLiteral("jsmith"));
    EXPECT_EQ(logins(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT UserName FROM Logins")), QStringLiteral("jsmith"));
    // The second login renews the time of the row. Equal times are accepted because both logins
    // may fall in the same moment.
    EXPECT_GE(scalar(QStringLiteral("SELECT LoginTime FROM Logins")), first);
}

TEST_F(WebLibTest, LoginTakesOverADeskProgramsRowOfTheSameUser)
{
    // The row differs from the account in letter case, has an old time and holds a session number.
    // The login must find it in spite of the spelling and reuse or replace it; a second row would
    // make the count 2.
    m_db->Execute(QStringLiteral("INSERT INTO Logins (UserName, LoginTime, SessionId) VALUES ('JSmith', #2020-01-01 08:00#, '123456789012')"));
    ASSERT_TRUE(login("jsmith", "Secret-1").ok);
    EXPECT_EQ(logins(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT UserName FROM Logins")), QStringLiteral("jsmith"));
    // The year is enough to show that the old time is gone, without knowing the exact time of the
    // login.
    EXPECT_NE(scalar(QStringLiteral("SELECT Year(LoginTime) FROM Logins")), QStringLiteral("2020"));
}

TEST_F(WebLibTest, LogoutRemovesOnlyTheUsersRowAndShowsTheLoginPage)
{
    ASSERT_TRUE(login("jsmith", "Secret-1").ok);
    ASSERT_TRUE(login("pdavis", "Other-2").ok);
    // The command is written in mixed case here and in capitals in the other tests; both are
    // accepted.
    Run r = run(QStringLiteral("Logout"), QStringLiteral("jsmith"));
    EXPECT_TRUE(r.ok);
    // The login page comes back with the user id already filled in.
    EXPECT_TRUE(r->HTMLString().contains(QStringLiteral("name='txtUserID' value='jsmith'")));
    EXPECT_EQ(logins(QStringLiteral("UserName = 'jsmith'")), 0);
    EXPECT_EQ(logins(QStringLiteral("UserName = 'pdavis'")), 1);
}

TEST_F(WebLibTest, LogoutWithoutARowStillShowsTheLoginPage)
{
    Run r = run(QStringLiteral("LOGOUT"), QStringLiteral("ghost"));
    EXPECT_TRUE(r.ok);
    // Finding nothing to remove is not an error, so no message is left either.
    EXPECT_EQ(r->ErrorDescription(), QString());
    EXPECT_TRUE(r->HTMLString().contains(QStringLiteral("value='ghost'")));
}

TEST_F(WebLibTest, LogoutWhoseRemovalFailsShowsTheLoginPageAndKeepsTheMessage)
{
    // Without the table the removal has to fail, whatever rows were there before.
    m_db->DeleteTable(QStringLiteral("Logins"));
    Run r = run(QStringLiteral("LOGOUT"), QStringLiteral("jsmith"));
    // The result stays true because the login page was produced; the failure shows in
    // ErrorDescription() alone.
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r->HTMLString().contains(QStringLiteral("value='jsmith'")));
    EXPECT_TRUE(r->ErrorDescription().startsWith(
        QStringLiteral("An error occurred while trying to remove login entry from database ") + dbFile() + QStringLiteral(" (")))
        << r->ErrorDescription();
}

TEST_F(WebLibTest, WithoutDBPathLoginAndLogoutSaySoBeforeTouchingTheDatabase)
{
    // An empty value is treated like a missing one.
    setSetting(QStringLiteral("DBPath"), QString());
    Run in = login("jsmith", "Secret-1");
    EXPECT_FALSE(in.ok);
    EXPECT_EQ(in->ErrorDescription(),
              QStringLiteral("Unable to retrieve the DBPath parameter from the settings file OVWLB.INI."));
    Run out = run(QStringLiteral("LOGOUT"), QStringLiteral("jsmith"));
    EXPECT_TRUE(out.ok);
    // Both commands leave the same message, but the login fails on it and the logout does not.
    EXPECT_EQ(out->ErrorDescription(), in->ErrorDescription());
}

TEST_F(WebLibTest, HasLoginEntryFollowsTheRow)
{
    // One session object is used throughout. Its answers must change after a login and a logout
    // made elsewhere, so it has to look at the table on each call and not remember an earlier
    // answer.
    ovwlb::OVWLBSession session(settings());
    EXPECT_FALSE(session.HasLoginEntry(QStringLiteral("jsmith")));
    ASSERT_TRUE(login("jsmith", "Secret-1").ok);
    EXPECT_TRUE(session.HasLoginEntry(QStringLiteral("jsmith")));
    EXPECT_TRUE(session.HasLoginEntry(QStringLiteral("JSMITH")));   // one row per account, any letter case
    EXPECT_FALSE(session.HasLoginEntry(QStringLiteral("pdavis")));
    run(QStringLiteral("LOGOUT"), QStringLiteral("jsmith"));
    EXPECT_FALSE(session.HasLoginEntry(QStringLiteral("jsmith")));
}

TEST_F(WebLibTest, ALoginThatFailsWritingItsRowKeepsThePersonButNoUser)
{
    m_db->DeleteTable(QStringLiteral("Logins"));
    Run r = login("jsmith", "Secret-1");
    EXPECT_FALSE(r.ok);
    // The person is filled in before the Logins row is written and the user id is not set when
    // that write fails. A name in PersonnelName() is therefore no proof of a completed login;
    // UserId() is the one to ask.
    EXPECT_EQ(r->PersonnelName(), QStringLiteral("Jo Smith"));
    EXPECT_EQ(r->UserId(), QString());
    EXPECT_TRUE(r->ErrorDescription().startsWith(
        QStringLiteral("An error occurred while trying to open Logins table in database ") + dbFile() + QStringLiteral(" (")))
        << r->ErrorDescription();
}

} // namespace
