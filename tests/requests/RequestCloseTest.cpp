// Closing requests without a window: the move, its failures, linked requests
// and known solutions.
#include "RequestsFixture.h"

#include "db/Database.h"
#include "db/Recordset.h"
#include "desk/requests/RequestClose.h"

#include <gtest/gtest.h>

using namespace orvane::requests;

namespace {

// Calls the close functions directly and reads Current_Requests and Completed_Requests back, since
// a request's state is shown by which of the two tables holds it.
class RequestCloseTest : public testsupport::RequestsTest {
protected:
    // Every column of a request row, by position ("" for Null).
    QStringList row(const QString& table, int number)
    {
        // Stays empty when the request has no row. Otherwise each entry is "name=value" in column
        // order, so a row of one table equals its copy in the other only if names, order and
        // values all agree.
        QStringList values;
        auto rs = readDb()->OpenRecordset("SELECT * FROM " + table + " WHERE RequestNo = ?", db::RecordsetType::Snapshot,
                                          {number});
        if (rs->AtEOF())
            return values;
        for (int i = 0; i < rs->FieldCount(); ++i)
            values << rs->FieldName(i) + "=" + rs->Text(i);
        return values;
    }
    QString count(const QString& table, int number)
    {
        return scalar("SELECT COUNT(*) FROM " + table + " WHERE RequestNo = ?", {number});
    }
    // Gives the optional columns values, so that a column lost in the copy shows up in the
    // comparison. LinkId and NotifyUser also come back in the close result, and Notes and
    // Resolution later feed the solution.
    void fill(int number)
    {
        execute("UPDATE Current_Requests SET Notes = 'printer jams', LinkId = 'L7', NotifyUser = True, "
                "ResolutionCode = 'HW', Resolution = 'new roller', Completed = #3/3/2026 12:00:00#, "
                "LeadTime = 10, Telephone = '4411' WHERE RequestNo = ?",
                {number});
    }
};

TEST_F(RequestCloseTest, MovesEveryColumnWithStatusClosedAndOneAuditRow)
{
    fill(2);
    // Read before the close, because the row is gone from Current_Requests afterwards.
    QStringList before = row("Current_Requests", 2);
    auto database = openDb();

    const CloseResult result = CloseRequestRow(*database, 2, "ann", "Code: HW; Desc: new roller Date/Time: 3/3/2026");

    EXPECT_EQ(result.outcome, CloseOutcome::Closed);
    EXPECT_TRUE(result.notifyUser);
    EXPECT_EQ(result.linkId, "L7");
    EXPECT_EQ(count("Current_Requests", 2), "0");
    // Status is the one column meant to differ; once it is changed in the expected list, the
    // remaining columns must match exactly.
    before.replaceInStrings("Status=Open", "Status=Closed");
    EXPECT_EQ(row("Completed_Requests", 2), before);
    EXPECT_EQ(audit(2), QStringList{"Closed|Code: HW; Desc: new roller Date/Time: 3/3/2026"});
    // The others stay outstanding.
    EXPECT_EQ(count("Current_Requests", 1), "1");
    EXPECT_EQ(count("Current_Requests", 3), "1");
}

TEST_F(RequestCloseTest, NotifyUserOffGivesNoNotice)
{
    auto database = openDb();
    const CloseResult result = CloseRequestRow(*database, 1, "ann", "Code: ; Desc:  Date/Time: ");
    EXPECT_EQ(result.outcome, CloseOutcome::Closed);
    EXPECT_FALSE(result.notifyUser);
}

// A named way to damage the database so that a certain step of the close fails.
struct Breakage {
    const char* name;
    std::function<void(db::Database&)> breakIt;
};

// Takes WithParamInterface rather than TestWithParam because RequestCloseTest already brings in
// the gtest Test base, and a second one would make it ambiguous.
class CloseFailureTest : public RequestCloseTest, public ::testing::WithParamInterface<Breakage> {};

TEST_P(CloseFailureTest, FailureInTheMiddleLeavesTheRequestOutstandingAndUnchanged)
{
    fill(2);
    const QStringList before = row("Current_Requests", 2);
    // The damage is done through its own database object before the close opens another, so the
    // close meets it as an existing state of the tables.
    GetParam().breakIt(*openDb());
    auto database = openDb();

    const CloseResult result = CloseRequestRow(*database, 2, "ann", "Code: HW; Desc: new roller Date/Time: ");

    EXPECT_EQ(result.outcome, CloseOutcome::Failed);
    EXPECT_TRUE(result.message.startsWith(
        "An error occurred while trying to write details to Completed_Requests table.\n\n"))
        << result.message.toStdString();
    // The text between the fixed start and this ending depends on the database error, so only the
    // two ends are compared.
    EXPECT_TRUE(result.message.endsWith(")."));
    // The old row must be unchanged and no copy may remain, so the copy, the audit row and the
    // delete have to succeed or be undone together.
    EXPECT_EQ(row("Current_Requests", 2), before);
    EXPECT_EQ(count("Completed_Requests", 2), "0");
    EXPECT_FALSE(result.notifyUser);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CloseFailureTest,
    ::testing::Values(
        // The copy itself is refused.
        Breakage{"CompletedRowRefusesTheCopy",
                 [](db::Database& d) { d.SetFieldRequired("Completed_Requests", "RefNo", true); }},
        // The copy is written, then the audit row fails: the copy goes too.
        Breakage{"AuditTrailCannotBeWritten", [](db::Database& d) { d.DeleteTable("Request_AuditTrail"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RequestCloseTest, ExistingCompletedRequestOfTheSameNumberIsNeverOverwritten)
{
    // Takes number 2 in the completed table beforehand. This has an outcome of its own, apart from
    // Failed, and leaves both rows and the audit trail as they were.
    execute("INSERT INTO Completed_Requests (RequestNo, Status, Description) VALUES (2, 'Closed', 'an old one')");
    const QStringList before = row("Current_Requests", 2);
    auto database = openDb();

    const CloseResult result = CloseRequestRow(*database, 2, "ann", "Code: ; Desc:  Date/Time: ");

    EXPECT_EQ(result.outcome, CloseOutcome::AlreadyCompleted);
    EXPECT_EQ(result.message, "Unable to close the current request.\n\n"
                              "Request 2 is already held in the completed requests; it stays outstanding.");
    EXPECT_EQ(row("Current_Requests", 2), before);
    EXPECT_EQ(scalar("SELECT Description FROM Completed_Requests WHERE RequestNo = 2"), "an old one");
    EXPECT_TRUE(audit(2).isEmpty());
}

TEST_F(RequestCloseTest, AuditDetailsLongerThanTheColumnAreCutToFit)
{
    auto database = openDb();
    // The prefix has 16 characters, so the text is 316 long and the stored part ends after 239
    // x's. A long text must be cut and must not make the close fail.
    const QString details = "Code: HW; Desc: " + QString(300, 'x');
    const CloseResult result = CloseRequestRow(*database, 3, "ann", details);
    ASSERT_EQ(result.outcome, CloseOutcome::Closed);
    ASSERT_EQ(audit(3).size(), 1);
    EXPECT_EQ(audit(3).at(0), "Closed|" + details.left(255));
}

TEST_F(RequestCloseTest, SurveyRuleNeedsASurveyRow)
{
    auto database = openDb();
    EXPECT_FALSE(IsSurveyCompleted(*database, 2));
    execute("INSERT INTO Survey (RequestNo, Operator, Satisfaction) VALUES (2, 'ann', 4)");
    EXPECT_TRUE(IsSurveyCompleted(*database, 2));
    EXPECT_FALSE(IsSurveyCompleted(*database, 3));
    // A missing table counts as "not completed" and raises no error, even though request 2 had its
    // survey a moment ago.
    openDb()->DeleteTable("Survey");
    EXPECT_FALSE(IsSurveyCompleted(*openDb(), 2));
    EXPECT_EQ(SurveyNotCompletedText(), "Unable to close the current request.\n\n"
                                        "The user satisfaction survey has not been completed by the help desk staff.");
}

class LinkedCloseTest : public RequestCloseTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because the lines below add to and change the requests it has
        // made.
        RequestCloseTest::SetUp();
        addRequest(4, "Cy");
        addRequest(5, "Cy");
        // 1 closes; 2, 3, 4 are linked to it; 5 is not.
        execute("UPDATE Current_Requests SET LinkId = 'L1' WHERE RequestNo <= 4");
        // A later start and a service that was down give request 3 a lead time and a down time
        // different from the others.
        execute("UPDATE Current_Requests SET Requested = #3/3/2026 11:00:00#, DownFlag = True WHERE RequestNo = 3");
        // A status other than Open shows whether a linked request keeps its own status when it is
        // moved.
        execute("UPDATE Current_Requests SET Status = 'Hold' WHERE RequestNo = 4");
    }
    // The closing values shared by the linked requests. Lead time and down time are not among
    // them, since they are worked out for each request from its own row.
    LinkedClose with() const
    {
        LinkedClose w;
        w.completed = QDateTime(QDate(2026, 3, 3), QTime(12, 0));
        w.resolutionCode = "HW";
        w.resolution = "replaced the switch";
        return w;
    }
};

// The linked requests move with their own status, Open or Hold, whereas the request closed
// directly gets Closed. Down time is counted only where DownFlag is set: 1 hour for request 3 and
// 0 for the others.
TEST_F(LinkedCloseTest, ThreeLinkedRequestsCloseTogetherEachWithItsOwnLeadTime)
{
    auto database = openDb();
    ASSERT_EQ(CloseRequestRow(*database, 1, "ann", "Code: HW; Desc: x Date/Time: ").outcome, CloseOutcome::Closed);
    EXPECT_EQ(CountLinkedRequests(*database, 1, "L1"), 3);
    EXPECT_EQ(LinkedRequestsQuestion(3), "3 linked request(s) have been found.\n\nClose all linked requests?");

    EXPECT_EQ(CloseLinkedRequests(*database, 1, "L1", with()), 3);

    for (int n : {2, 3, 4})
        EXPECT_EQ(count("Current_Requests", n), "0") << n;
    EXPECT_EQ(count("Current_Requests", 5), "1");
    auto rs = readDb()->OpenRecordset(
        "SELECT RequestNo, Status, ResolutionCode, Resolution, LeadTime, DownTime, Completed FROM Completed_Requests "
        "ORDER BY RequestNo",
        db::RecordsetType::Snapshot);
    QStringList got;
    // The arg call with several texts replaces the markers in one pass, so a percent sign in a
    // value would not be taken for a marker. Request 1 was closed without these values, so its
    // line ends in the separating spaces alone.
    for (; !rs->AtEOF(); rs->MoveNext())
        got << QString("%1 %2 %3 %4 %5 %6 %7")
                   .arg(rs->Text(0), rs->Text(1), rs->Text(2), rs->Text(3), rs->Text(4), rs->Text(5), rs->Text(6));
    // Monday 10:00 to Tuesday 12:00 is 7 + 3 business hours; request 3 was
    // logged on Tuesday 11:00 and its service was down.
    EXPECT_EQ(got, (QStringList{"1 Closed     ",
                                "2 Open HW replaced the switch 10 0 3/3/2026 12:00:00 PM",
                                "3 Open HW replaced the switch 1 1 3/3/2026 12:00:00 PM",
                                "4 Hold HW replaced the switch 10 0 3/3/2026 12:00:00 PM"}));
    // Linked requests get no audit row of their own.
    EXPECT_TRUE(audit(2).isEmpty());
}

TEST_F(LinkedCloseTest, ALinkedRequestWhoseCopyFailsStaysOutstanding)
{
    execute("INSERT INTO Completed_Requests (RequestNo, Status, Description) VALUES (3, 'Closed', 'an old one')");
    auto database = openDb();
    // Request 1 is still outstanding here and carries L1 too, yet it is not counted: the number
    // passed in is left out. Of 2, 3 and 4 only 3 fails, which gives 2, and the failure does not
    // stop request 4.
    EXPECT_EQ(CloseLinkedRequests(*database, 1, "L1", with()), 2);
    EXPECT_EQ(count("Current_Requests", 3), "1");
    // Still empty, so the closing values do not stay behind on a request whose copy failed.
    EXPECT_EQ(scalar("SELECT Resolution FROM Current_Requests WHERE RequestNo = 3"), "");
    EXPECT_EQ(scalar("SELECT Description FROM Completed_Requests WHERE RequestNo = 3"), "an old one");
    EXPECT_EQ(count("Current_Requests", 2), "0");
    EXPECT_EQ(count("Current_Requests", 4), "0");
}

TEST_F(LinkedCloseTest, AnEmptyLinkIdFindsNothing)
{
    auto database = openDb();
    // An empty id must not be matched against requests that have no link, such as request 5, or
    // unrelated requests would be closed together.
    EXPECT_EQ(CountLinkedRequests(*database, 1, ""), 0);
    EXPECT_EQ(CloseLinkedRequests(*database, 1, "", with()), 0);
    EXPECT_EQ(CountLinkedRequests(*database, 5, "L9"), 0);
    EXPECT_EQ(count("Current_Requests", 2), "1");
}

TEST_F(RequestCloseTest, SolutionIdSkipsIdsAlreadyPresentWhenTheCounterIsBehind)
{
    fill(2);
    auto database = openDb();
    // The close has to come first: the solution is built from a request that has already been
    // moved to the completed table.
    ASSERT_EQ(CloseRequestRow(*database, 2, "ann", "Code: HW; Desc: new roller Date/Time: ").outcome,
              CloseOutcome::Closed);
    execute("INSERT INTO Solutions (SolutionId, Description) VALUES (1, 'one')");
    execute("INSERT INTO Solutions (SolutionId, Description) VALUES (2, 'two')");
    // Without its counter row the numbering starts behind the ids in use, so 1 and 2 have to be
    // passed over before 3 is taken.
    execute("DELETE FROM Counters WHERE FileName = 'Solutions'");

    // An empty text means success; a failure returns the message to show.
    EXPECT_EQ(AddToSolutions(*database, 2, QDateTime(QDate(2026, 3, 4), QTime(8, 30))), "");

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Solutions"), "3");
    EXPECT_EQ(scalar("SELECT Description FROM Solutions WHERE SolutionId = 3"), "Request 2");
    EXPECT_EQ(scalar("SELECT Resolution FROM Solutions WHERE SolutionId = 3"), "new roller");
    EXPECT_EQ(scalar("SELECT Notes FROM Solutions WHERE SolutionId = 3"), "printer jams");
    EXPECT_EQ(scalar("SELECT DateAdded FROM Solutions WHERE SolutionId = 3"), "3/4/2026 8:30:00 AM");
}

TEST_F(RequestCloseTest, SolutionsFailureIsReported)
{
    auto database = openDb();
    ASSERT_EQ(CloseRequestRow(*database, 1, "ann", "Code: ; Desc:  Date/Time: ").outcome, CloseOutcome::Closed);
    // The table is removed after the close, so the error can come only from writing the solution.
    openDb()->DeleteTable("Solutions");
    EXPECT_TRUE(AddToSolutions(*database, 1, QDateTime::currentDateTime())
                    .startsWith("An error occurred while trying to write to the solutions table:\n\n"));
}

TEST_F(RequestCloseTest, ClosedCaption)
{
    EXPECT_EQ(ClosedCaption(55), "Request 55 has been successfully closed.");
}

} // namespace
