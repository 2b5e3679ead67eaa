/*
 * These tests close a service request through the web commands and check that its row moves from
 * Current_Requests to Completed_Requests with its hours, cost and times worked out and an audit
 * entry written. Each test first fetches the close page, builds the form that page would post,
 * including its row stamp, and then runs the close with it. The other tests cover refusals, a
 * repeated close, a failed copy and a race with the desk program, where the tables must show
 * either one whole close or none.
 */
#include "WebLibFixture.h"

#include "desk/requests/RequestClose.h"

#include <QRegularExpression>
#include <thread>

namespace {

class CloseRequestTest : public WebLibTest {
protected:
    // Request 12 gets times and activities with known sums, so the closing figures can be checked
    // against hand-worked values.
    void SetUp() override
    {
        WebLibTest::SetUp();
        // The form built below posts these columns. The display setting starts out the same, and
        // one test changes it to show that closing follows the close page's list.
        setSetting("CloseRequest", "RequestNo, Resolution, Completed, DownFlag");
        setSetting("DisplayRequest", "RequestNo, Resolution, Completed, DownFlag");
        addRequest(12, "Jo Smith", "P1", "Printer jams");
        // Friday 16:00 to Monday 10:00: two business hours.
        m_db->Execute("UPDATE Current_Requests SET Requested = ?, Completed = ? WHERE RequestNo = 12",
                      {QDateTime(QDate(2026, 3, 13), QTime(16, 0)), QDateTime(QDate(2026, 3, 16), QTime(10, 0))});
        // Gives 1.5 hours at a rate of 20, so a cost of 30. The next activity has 2 hours and no
        // rate, so it adds to the hours but not to the cost.
        m_db->Execute("INSERT INTO Request_Activities (RequestNo, ActNo, Duration, ChargeRate) VALUES (12, 1, 1.5, 20)");
        m_db->Execute("INSERT INTO Request_Activities (RequestNo, ActNo, Duration) VALUES (12, 2, 2)");
        m_db->Execute("INSERT INTO Logins (UserName) VALUES ('jsmith')");
    }
    // The close page's form as its "Close Now" posts it.
    ovwlb::RequestObject closeForm(int request = 12)
    {
        // The close page must be fetched first because it holds the stamp of the row, which the
        // posted form has to send back. Call this while the request is still outstanding.
        const auto page = run("CLOSE", ovwlb::CommandParam(QString::number(request)), ovwlb::CommandParam("Jo Smith"));
        static const QRegularExpression stamp("name=OVWLBRowStamp value='([0-9a-f]*)'");
        ovwlb::RequestObject f;
        f.Add("requestno", QString::number(request));
        // If the page has no stamp, captured(1) is an empty string and the form is still built, so
        // the failure shows up only in the test that posts it.
        f.Add("OVWLBRowStamp", stamp.match(page->HTMLString()).captured(1));
        f.Add("Resolution", "Cleared the paper path");
        f.Add("Completed", "2026-03-16 10:00:00");
        // A browser posts a ticked box as "on" and leaves an unticked one out altogether. The
        // stored value for a ticked box is -1.
        f.Add("DownFlag", "on");
        f.Add("OVWLBCurrentUser", "jsmith");
        f.Add("OVWLBCurrentPerson", "Jo Smith");
        f.Add("OVWLBCommand", "Close Now");
        return f;
    }
    // Switches the survey rule on; -1 is the stored form of Yes. Tests that do not call this close
    // without a survey.
    void requireSurvey() { m_db->Execute("INSERT INTO Options (Option, Setting) VALUES ('UserSurveyRequired', -1)"); }
    // Column and table names cannot be bound as parameters, so they are put into the SQL text.
    // Pass only fixed names here.
    QString completed(const char* column) { return scalar(QStringLiteral("SELECT [%1] FROM Completed_Requests WHERE RequestNo = 12").arg(column)); }
    int count(const char* table) { return scalar(QStringLiteral("SELECT Count(*) FROM %1").arg(table)).toInt(); }
};

} // namespace

TEST_F(CloseRequestTest, CloseNowMovesTheRowWithItsTimesAndCost)
{
    const ovwlb::RequestObject f = closeForm();
    const auto r = run("Close Now", ovwlb::CommandParam(&f), ovwlb::CommandParam("Jo Smith"));
    ASSERT_TRUE(r.ok) << r->ErrorDescription();
    EXPECT_EQ(count("Current_Requests"), 0);
    EXPECT_EQ(completed("Status"), "Closed");
    // 1.5 and 2 hours make 3.5. The cost is 1.5 times 20, and the activity without a rate adds
    // nothing to it.
    EXPECT_EQ(completed("HoursWorked").toDouble(), 3.5);
    EXPECT_EQ(completed("RequestCost").toDouble(), 30.0);
    // The time from Friday 16:00 to Monday 10:00 counts as one hour on Friday up to 17:00 and one
    // on Monday from 9:00, with nothing for the nights or the weekend. The result is a
    // floating-point number, hence the tolerance.
    EXPECT_NEAR(completed("LeadTime").toDouble(), 2.0, 1e-9);
    EXPECT_NEAR(completed("DownTime").toDouble(), 2.0, 1e-9);
    EXPECT_EQ(completed("Resolution"), "Cleared the paper path");
    // The description was not posted, so it has to be carried over from the outstanding row.
    EXPECT_EQ(completed("Description"), "Printer jams");
    EXPECT_EQ(scalar("SELECT AuditAction FROM Request_AuditTrail WHERE RequestNo = 12"), "Closed");
    // After a close the technician gets the list of outstanding requests, not a page about the
    // closed one.
    EXPECT_TRUE(r->HTMLString().contains("Outstanding Service Issues for: Jo Smith"));
    // The trace of the calculation.
    EXPECT_EQ(settings().ReadIniValue("Debug", "NineToFive", ""), "2.00");
    EXPECT_EQ(settings().ReadIniValue("Debug", "RequestCost", ""), "30.00");
    EXPECT_EQ(settings().ReadIniValue("Debug", "HoursWorked", ""), "3.5");
}

TEST_F(CloseRequestTest, CloseNowStoresOnlyTheClosePagesColumns)
{
    // The request page shows every column; the close page does not show
    // NotifyUser, so closing must not take its unposted box for "No".
    setSetting("DisplayRequest", "");
    m_db->Execute("UPDATE Current_Requests SET NotifyUser = -1 WHERE RequestNo = 12");
    const ovwlb::RequestObject f = closeForm();
    const auto r = run("CLOSE NOW", ovwlb::CommandParam(&f), ovwlb::CommandParam("Jo Smith"));
    ASSERT_TRUE(r.ok) << r->ErrorDescription();
    // The Yes set directly in the table must survive the close, while the posted DownFlag box is
    // stored as -1.
    EXPECT_EQ(completed("NotifyUser"), "-1");
    EXPECT_EQ(completed("DownFlag"), "-1");
}

TEST_F(CloseRequestTest, TheSurveyRuleRefusesBeforeAnythingIsStored)
{
    requireSurvey();
    const ovwlb::RequestObject f = closeForm();
    const auto refused = run("CLOSE NOW", ovwlb::CommandParam(&f), ovwlb::CommandParam("Jo Smith"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused->ErrorDescription(), "Unable to close the current request.<br>The user satisfaction survey has not been "
                                           "completed by the help desk staff.");
    // The posted resolution must not have reached the outstanding row either, so the survey is
    // checked before the form's fields are saved.
    EXPECT_EQ(count("Completed_Requests"), 0);
    EXPECT_EQ(scalar("SELECT Resolution FROM Current_Requests WHERE RequestNo = 12"), "");

    m_db->Execute("INSERT INTO Survey (RequestNo, Satisfaction) VALUES (12, 4)");
    // The very same form, with its old stamp, is accepted once a survey row exists. The refusal
    // did not use it up.
    EXPECT_TRUE(run("CLOSE NOW", ovwlb::CommandParam(&f), ovwlb::CommandParam("Jo Smith")).ok);
    EXPECT_EQ(count("Completed_Requests"), 1);
}

TEST_F(CloseRequestTest, WithoutASurveyTableEveryCloseIsRefused)
{
    requireSurvey();
    // With the rule on, a missing table counts as a missing survey, so the request stays open
    // instead of slipping through.
    m_db->DeleteTable("Survey");
    const ovwlb::RequestObject f = closeForm();
    EXPECT_FALSE(run("CLOSE NOW", ovwlb::CommandParam(&f), ovwlb::CommandParam("Jo Smith")).ok);
    EXPECT_EQ(count("Current_Requests"), 1);
}

TEST_F(CloseRequestTest, ARequestClosedMeanwhileIsReportedAndNothingIsRegistered)
{
    const ovwlb::RequestObject f = closeForm();
    ASSERT_TRUE(run("CLOSE NOW", ovwlb::CommandParam(&f), ovwlb::CommandParam("Jo Smith")).ok);
    // Counted after the first close, so the comparison at the end shows only what the second
    // attempt adds, which must be nothing.
    const int audits = count("Request_AuditTrail");
    const auto again = run("CLOSE NOW", ovwlb::CommandParam(&f), ovwlb::CommandParam("Jo Smith"));
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again->ErrorDescription(), "Unable to locate request: 12 in outstanding requests table.");
    EXPECT_EQ(count("Current_Requests"), 0);
    EXPECT_EQ(count("Completed_Requests"), 1);
    EXPECT_EQ(count("Request_AuditTrail"), audits);
}

TEST_F(CloseRequestTest, AFailedCopyRollsBackTheWholeClose)
{
    // A completed row of that number already stands: the copy fails.
    m_db->Execute("INSERT INTO Completed_Requests (RequestNo, Description) VALUES (12, 'older')");
    const ovwlb::RequestObject f = closeForm();
    const auto r = run("CLOSE NOW", ovwlb::CommandParam(&f), ovwlb::CommandParam("Jo Smith"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r->ErrorDescription().startsWith("An error occurred whilst trying to update fields in the completed requests table ("));
    // The outstanding row is still there, the older completed row is unchanged and no "Closed"
    // entry exists. The copy, the delete and the audit entry have to stand or fall together.
    EXPECT_EQ(count("Current_Requests"), 1);
    EXPECT_EQ(completed("Description"), "older");
    EXPECT_EQ(scalar("SELECT Count(*) FROM Request_AuditTrail WHERE AuditAction = 'Closed'"), "0");
}

TEST_F(CloseRequestTest, TheDeskAndTheWebClosingAtOnceGiveOneClose)
{
    // Which side wins depends on thread timing, so several rounds give both orders a chance. The
    // checks hold whoever wins.
    for (int round = 0; round < 5; ++round) {
        if (round > 0) {
            // The winner has already removed the outstanding row. The completed row must go before
            // the next round, because one with the same number makes the copy fail.
            m_db->Execute("DELETE FROM Completed_Requests");
            m_db->Execute("DELETE FROM Request_AuditTrail");
            addRequest(12, "Jo Smith", "P1", "Printer jams");
        }
        // The form is fetched before the desk thread starts, so its page and stamp come from a
        // request that is still open and only the closes compete.
        const ovwlb::RequestObject f = closeForm();
        bool webClosed = false;
        orvane::requests::CloseOutcome desk = orvane::requests::CloseOutcome::Failed;
        std::thread deskThread([&] {
            // The thread opens its own connection to the same file, as a separate program would,
            // and does not share m_db.
            auto database = db::Database::Open(dbFile());
            desk = orvane::requests::CloseRequestRow(*database, 12, "hdesk", "Closed at the desk").outcome;
        });
        webClosed = run("CLOSE NOW", ovwlb::CommandParam(&f), ovwlb::CommandParam("Jo Smith")).ok;
        // Joining before desk is read makes the thread's result visible here and keeps the checks
        // from running during its close.
        deskThread.join();
        // Two booleans that differ mean that exactly one side closed the request: both true would
        // be a double close, both false a lost one.
        EXPECT_NE(webClosed, desk == orvane::requests::CloseOutcome::Closed) << "round " << round;
        EXPECT_EQ(count("Completed_Requests"), 1);
        EXPECT_EQ(count("Current_Requests"), 0);
        EXPECT_EQ(scalar("SELECT Count(*) FROM Request_AuditTrail WHERE AuditAction = 'Closed'"), "1");
    }
}
