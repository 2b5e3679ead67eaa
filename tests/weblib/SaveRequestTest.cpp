/*
 * Tests how a posted request page is saved: which columns are written, what the audit trail
 * records and when a save is refused. A typical test takes the row stamp from a shown page with
 * stampOf, posts fields with save, then reads the tables back through column, audit and audits.
 * The stamp ties a post to the row as it was shown, so any direct change to the row that is meant
 * to go unnoticed has to come before stampOf. New requests are posted with number 0 and no stamp.
 */
#include "WebLibFixture.h"

#include <QRegularExpression>

namespace {

// Jo Smith, logged in, with request 21 on the page.
class SaveRequestTest : public WebLibTest {
protected:
    // The base SetUp has to run first, as the settings and m_db are used right after it. A failed
    // login ends SetUp with a fatal failure, and googletest then skips the test body.
    void SetUp() override
    {
        WebLibTest::SetUp();
        // These lists decide which columns a save from each page may write. RequestCost and
        // NotifyUser are on none of them, and DownFlag is on this one alone; later tests rely on
        // that.
        setSetting(QStringLiteral("DisplayRequest"),
                   QStringLiteral("RequestNo, Priority, Location, DownFlag, LeadTime, Scheduled, Notes, Description, UserId"));
        setSetting(QStringLiteral("AllocateRequest"), QStringLiteral("RequestNo, Allocated, WorkGroup, Personnel"));
        setSetting(QStringLiteral("ScheduleRequest"), QStringLiteral("RequestNo, Scheduled, EscalationId"));
        addRequest(21, QStringLiteral("Jo Smith"), QStringLiteral("2-HIGH"), QStringLiteral("Printer jam"));
        // DownFlag starts as True so that a post without it shows a change, and the cost of 10
        // shows whether a posted cost got through.
        m_db->Execute(QStringLiteral("UPDATE Current_Requests SET Location = 'HQ', DownFlag = True, WorkGroup = 'DESKTOP', "
                                     "RequestCost = 10 WHERE RequestNo = 21"));
        ASSERT_TRUE(login("jsmith", "Secret-1").ok);
    }

    // The row stamp of the page the command shows for request 21.
    QString stampOf(const char* word = "SHOW REQUEST")
    {
        Run r = run(QString::fromUtf8(word), QStringLiteral("21"), QStringLiteral("Jo Smith"));
        static const QRegularExpression re(QStringLiteral("name=OVWLBRowStamp value='([0-9a-f]{64})'"));
        return re.match(r->HTMLString()).captured(1);
    }

    // Posts fields as the page does, with the host's fields of Jo's session.
    Run save(const char* word, std::vector<std::pair<QString, QString>> fields, const QString& stamp,
             const QString& number = QStringLiteral("21"))
    {
        ovwlb::RequestObject f;
        f.Add(QStringLiteral("requestno"), number);
        if (!stamp.isNull())
            f.Add(QStringLiteral("OVWLBRowStamp"), stamp);
        for (const auto& [name, value] : fields)
            f.Add(name, value);
        f.Add(QStringLiteral("OVWLBCommand"), QString::fromUtf8(word));
        f.Set(QStringLiteral("OVWLBCurrentUser"), QStringLiteral("jsmith"));
        f.Set(QStringLiteral("OVWLBCurrentPerson"), QStringLiteral("Jo Smith"));
        return run(QString::fromUtf8(word), ovwlb::CommandParam(&f), QStringLiteral("Jo Smith"));
    }
    // The name is put into the statement as text, in brackets, because a column cannot be a bound
    // parameter; the number is bound. Yes/No columns read back as -1 and 0.
    QString column(const char* name, int number = 21)
    {
        return scalar(QStringLiteral("SELECT [%1] FROM Current_Requests WHERE RequestNo = ?").arg(QString::fromUtf8(name)), {number});
    }
    // Takes an SQL expression, so several columns can be joined and checked in one comparison.
    // Sorting by time downwards puts the latest entry first.
    QString audit(const char* what = "AuditAction & '|' & AuditDetails & '|' & AuditUser", int number = 21)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Request_AuditTrail WHERE RequestNo = ? ORDER BY AuditTime DESC")
                          .arg(QString::fromUtf8(what)),
                      {number});
    }
    // Counts the entries of all requests, so a stray entry under another number shows up too.
    int audits() { return scalar(QStringLiteral("SELECT Count(*) FROM Request_AuditTrail")).toInt(); }
};

TEST_F(SaveRequestTest, SaveRequestWritesTheColumnsAndAnUpdatedEntryInPostingOrder)
{
    Run r = save("Save Request", {{"Priority", "1-URGENT"}, {"Location", "LAB"}, {"DownFlag", "on"}}, stampOf());
    ASSERT_TRUE(r.ok) << r->ErrorDescription();
    EXPECT_TRUE(r->HTMLString().contains(QStringLiteral("Outstanding Service Issues for: Jo Smith")));
    EXPECT_EQ(column("Priority"), QStringLiteral("1-URGENT"));
    EXPECT_EQ(column("Location"), QStringLiteral("LAB"));
    // DownFlag is posted as well but was already set, and the entry does not name it.
    EXPECT_EQ(audit(), QStringLiteral("Updated|Priority:1-URGENT; Location:LAB; |jsmith"));
    // The trace lists the posted fields but none of those whose names begin with OVWLB, such as
    // the stamp and the command.
    EXPECT_EQ(r->Trace(), QStringLiteral("strQuery: SELECT * FROM [Current_Requests] WHERE RequestNo=21<br>"
                                         "requestno=21,Priority=1-URGENT,Location=LAB,DownFlag=on"));
}

// A browser sends nothing for an unticked box, so the save has to take a missing box as False, but
// only for boxes on the page being saved. The schedule list holds neither DownFlag nor NotifyUser,
// so both must keep their -1.
TEST_F(SaveRequestTest, CheckBoxesOfThePageFollowWhatIsPostedAndOthersStay)
{
    ASSERT_TRUE(save("Save Request", {{"Priority", "2-HIGH"}}, stampOf()).ok);
    EXPECT_EQ(column("DownFlag"), QStringLiteral("0")) << "an unticked box posts nothing";
    ASSERT_TRUE(save("SAVE REQUEST", {{"DownFlag", "on"}}, stampOf()).ok);
    EXPECT_EQ(column("DownFlag"), QStringLiteral("-1"));
    // Changed directly before the schedule page is shown, so the stamp taken next already covers
    // it.
    m_db->Execute(QStringLiteral("UPDATE Current_Requests SET NotifyUser = True WHERE RequestNo = 21"));
    ASSERT_TRUE(save("Save Schedule", {{"Scheduled", ""}}, stampOf("SCHEDULE")).ok);
    EXPECT_EQ(column("DownFlag"), QStringLiteral("-1")) << "not on the schedule page";
    EXPECT_EQ(column("NotifyUser"), QStringLiteral("-1"));
}

// Each case posts one field and reads the column back. An empty box stores Null, but a date of
// three blanks is an error, not an empty box. Dates read back month first, and one at midnight
// shows no time: 2026-03-05 becomes 3/5/2026.
TEST_F(SaveRequestTest, DatesNumbersAndTextAsTyped)
{
    struct Case {
        const char* name;
        const char* field;
        const char* posted;
        bool saved;
        const char* stored;   // the column read back as the database gives it
    } cases[] = {
        {"a general date", "Scheduled", "3/4/2026 5:05:00 PM", true, "3/4/2026 5:05:00 PM"},
        {"a date alone is midnight", "Scheduled", "2026-03-05", true, "3/5/2026"},
        {"an empty date box is Null", "Scheduled", "", true, ""},
        {"a date of blanks is refused", "Scheduled", "   ", false, ""},
        {"no such day", "Scheduled", "2/30/2026", false, ""},
        {"a number", "LeadTime", " 2.5", true, "2.5"},
        {"an empty number box is Null", "LeadTime", "", true, ""},
        {"no number", "LeadTime", "soon", false, ""},
        {"leading blanks go, trailing stay", "Description", "  Paper jam  ", true, "Paper jam  "},
        {"line breaks kept", "Notes", "first line\r\nsecond line\r\n", true, "first line\r\nsecond line\r\n"},
        {"too long for its column", "UserId", "a-user-id-that-is-too-long", false, ""},
    };
    for (const Case& c : cases) {
        // Puts known values back before each case, and before stampOf, so that the stamp matches
        // the row. LeadTime becomes 7, which no case posts, so an unsaved number cannot pass for a
        // saved one.
        m_db->Execute(QStringLiteral("UPDATE Current_Requests SET Scheduled = Null, LeadTime = 7, Description = 'x', "
                                     "Notes = Null, UserId = 'auser' WHERE RequestNo = 21"));
        const QString before = column(c.field);
        Run r = save("Save Request", {{QString::fromUtf8(c.field), QString::fromUtf8(c.posted)}}, stampOf());
        EXPECT_EQ(r.ok, c.saved) << c.name << ": " << r->ErrorDescription();
        if (c.saved) {
            // IIf turns Null into an empty string, so that a cleared column can be compared with
            // the table's text.
            const QString stored = scalar(QStringLiteral("SELECT IIf([%1] Is Null, '', [%1] & '') FROM Current_Requests WHERE RequestNo = 21")
                                              .arg(QString::fromUtf8(c.field)));
            EXPECT_EQ(stored, QString::fromUtf8(c.stored)) << c.name;
        } else {
            // A refused value must leave the column as it was; the stored text of such a case is
            // not looked at.
            EXPECT_EQ(column(c.field), before) << c.name;
            EXPECT_TRUE(r->ErrorDescription().startsWith(
                QStringLiteral("An error occurred whilst trying to update fields for the current request (strQuery: ")))
                << c.name << ": " << r->ErrorDescription();
        }
    }
}

// The stamp is taken while the request is still Jo's. The refusal names the allocation, not a
// change by another user, and neither the column nor the audit trail is touched.
TEST_F(SaveRequestTest, ThePageOfARequestReallocatedMeanwhileSavesNothing)
{
    const QString stamp = stampOf();
    m_db->Execute(QStringLiteral("UPDATE Current_Requests SET Personnel = 'Pat Davis' WHERE RequestNo = 21"));
    Run r = save("Save Request", {{"Priority", "1-URGENT"}}, stamp);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r->ErrorDescription(), QStringLiteral("Unable to update current request.  Request 21 is no longer allocated to you."
                                                    "<br><br>Show the request list again to see your current requests."));
    EXPECT_EQ(column("Priority"), QStringLiteral("2-HIGH"));
    EXPECT_EQ(audits(), 0);
}

// Both browsers hold the same stamp. The first save changes the row, so the stamp no longer fits
// it and the second save is refused instead of replacing 1-URGENT with 3-NORMAL.
TEST_F(SaveRequestTest, AChangeByAnotherProgramSinceThePageWasShownIsNotOverwritten)
{
    const QString first = stampOf();
    const QString second = first;   // a second browser on the same page
    ASSERT_TRUE(save("Save Request", {{"Priority", "1-URGENT"}}, first).ok);
    Run late = save("Save Request", {{"Priority", "3-NORMAL"}}, second);
    EXPECT_FALSE(late.ok);
    EXPECT_TRUE(late->ErrorDescription().contains(QStringLiteral("has been changed by another user since this page was shown")));
    EXPECT_EQ(column("Priority"), QStringLiteral("1-URGENT"));

    // The desk saving the request meanwhile counts the same.
    const QString stamp = stampOf();
    m_db->Execute(QStringLiteral("UPDATE Current_Requests SET Notes = 'desk note' WHERE RequestNo = 21"));
    EXPECT_FALSE(save("Save Request", {{"Notes", "web note"}}, stamp).ok);
    EXPECT_EQ(column("Notes"), QStringLiteral("desk note"));
    // A post without the page's stamp is refused too.
    EXPECT_FALSE(save("Save Request", {{"Notes", "web note"}}, QString()).ok);
    // The one entry is from the first save; the three refused posts leave none.
    EXPECT_EQ(audits(), 1);
}

// The post carries number 21, not 0, so a missing row must be an error and must not turn into an
// insert.
TEST_F(SaveRequestTest, AClosedRequestIsNotMadeAgain)
{
    const QString stamp = stampOf();
    m_db->Execute(QStringLiteral("DELETE FROM Current_Requests WHERE RequestNo = 21"));
    Run r = save("Save Close Details", {{"Priority", "1-URGENT"}}, stamp);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r->ErrorDescription().contains(QStringLiteral("Request 21 is no longer an outstanding request.")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Current_Requests")), QStringLiteral("0"));
}

// Columns that are not on the page's list, and names that are no column at all, are passed over
// without failing the save. Priority is on the list and is written, which shows the rest of the
// post still counts.
TEST_F(SaveRequestTest, OnlyTheColumnsOfThePageAreWritten)
{
    Run r = save("Save Request",
                 {{"RequestCost", "999"}, {"Personnel", "Pat Davis"}, {"REQUESTED", "1/1/2000"},
                  {"ovwlbnote", "x"}, {"NoSuchColumn", "y"}, {"Priority", "3-NORMAL"}},
                 stampOf());
    ASSERT_TRUE(r.ok) << r->ErrorDescription();
    EXPECT_EQ(column("RequestCost"), QStringLiteral("10"));
    EXPECT_EQ(column("Personnel"), QStringLiteral("Jo Smith"));
    EXPECT_EQ(column("Priority"), QStringLiteral("3-NORMAL"));
    // The post asked for the year 2000, in a name of other letter case; the row must keep its 2026
    // date.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Current_Requests WHERE RequestNo = 21 AND Year(Requested) = 2026")),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Current_Requests")), QStringLiteral("1"));
}

// The post still names jsmith as the current user, so those fields alone do not let a save
// through; the login row must be there. The stamp is taken before the logout.
TEST_F(SaveRequestTest, WithoutALoginRowNothingIsWritten)
{
    const QString stamp = stampOf();
    run(QStringLiteral("LOGOUT"), QStringLiteral("jsmith"));
    Run r = save("Save Request", {{"Priority", "1-URGENT"}}, stamp);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r->ErrorDescription(), QStringLiteral("Unable to update current request.  There is no login entry for the current "
                                                    "user.<br><br>Re-enter your login details and retry the transaction."));
    EXPECT_EQ(column("Priority"), QStringLiteral("2-HIGH"));
}

// The number is the counter's last one plus one, and it is stored together with the row: after 41
// the next request is 42.
TEST_F(SaveRequestTest, ANewRequestTakesTheCountersNumberInOneTransaction)
{
    Run first = save("Save Request", {{"Priority", "2-HIGH"}, {"Description", "New screen"}, {"UserId", "jsmith"}}, QString(),
                     QStringLiteral("0"));
    ASSERT_TRUE(first.ok) << first->ErrorDescription();
    EXPECT_EQ(column("Description", 1), QStringLiteral("New screen"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LastNumber FROM Counters WHERE FileName = 'Current_Requests'")), QStringLiteral("1"));
    EXPECT_EQ(audit("AuditAction & '|' & AuditDetails & '|' & AuditUser", 1), QStringLiteral("Logged|Priority: 2-HIGH; |jsmith"));
    EXPECT_NE(column("Requested", 1), QStringLiteral("<none>"));

    m_db->Execute(QStringLiteral("UPDATE Counters SET LastNumber = 41"));
    ASSERT_TRUE(save("Save Request", {{"Priority", "1-URGENT"}}, QString(), QStringLiteral("0")).ok);
    EXPECT_EQ(column("Priority", 42), QStringLiteral("1-URGENT"));
    // No row may be left under either of these numbers once the save is done.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Current_Requests WHERE RequestNo = 2147483646 OR RequestNo = 0")),
              QStringLiteral("0"));

    // A new request that cannot be stored takes no number.
    Run bad = save("Save Request", {{"LeadTime", "soon"}}, QString(), QStringLiteral("0"));
    EXPECT_FALSE(bad.ok);
    // Takes number 43 in advance, so the next new request collides with it. Had the refused post
    // above used up 43, this save would get 44 and succeed.
    m_db->Execute(QStringLiteral("INSERT INTO Current_Requests (RequestNo, Priority) VALUES (43, 'x')"));
    Run clash = save("Save Request", {{"Priority", "1-URGENT"}}, QString(), QStringLiteral("0"));
    EXPECT_FALSE(clash.ok);
    EXPECT_TRUE(clash->ErrorDescription().startsWith(QStringLiteral("An error occurred whilst trying to save the current request (")));
    // The counter still stands at 42 after both failures, so the step to 43 was undone along with
    // the row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LastNumber FROM Counters")), QStringLiteral("42"));
    EXPECT_EQ(audits(), 2);
}

// Each page has its own audit wording. Jo stays the assignee in the first save, since a request
// allocated to someone else could not be scheduled by her afterwards. The second stamp is fetched
// after the first save has changed the row.
TEST_F(SaveRequestTest, AllocationAndScheduleWriteTheirEntries)
{
    Run a = save("Save Allocation", {{"Allocated", "3/4/2026 9:15:00 AM"}, {"WorkGroup", "NETWORK"}, {"Personnel", "Jo Smith"}},
                 stampOf("ALLOCATE"));
    ASSERT_TRUE(a.ok) << a->ErrorDescription();
    EXPECT_EQ(audit(), QStringLiteral("Allocated|Allocated to: NETWORK,Jo Smith at 3/4/2026 9:15:00 AM|jsmith"));
    Run s = save("Save Schedule", {{"Scheduled", "3/6/2026 5:00:00 PM"}, {"EscalationId", "MGMT"}}, stampOf("SCHEDULE"));
    ASSERT_TRUE(s.ok) << s->ErrorDescription();
    EXPECT_EQ(audit(), QStringLiteral("Scheduled|Scheduled: 3/6/2026 5:00:00 PM; EscalationId: MGMT|jsmith"));
}

TEST_F(SaveRequestTest, AnUnchangedPageAndALongChangeText)
{
    // DownFlag is not posted, so this save also unticks it, and that gives no entry either.
    ASSERT_TRUE(save("Save Request", {{"Priority", "2-HIGH"}, {"Location", "HQ"}}, stampOf()).ok);
    EXPECT_EQ(audits(), 0) << "nothing changed: no Updated entry";
    const QString longText = QString(200, QLatin1Char('a'));
    m_db->Execute(QStringLiteral("UPDATE Current_Requests SET Description = 'old', Notes = 'old' WHERE RequestNo = 21"));
    ASSERT_TRUE(save("Save Request", {{"Description", longText}, {"Notes", longText}}, stampOf()).ok);
    const QString details = audit("AuditDetails");
    // The text is cut at 255 characters: "Description:" and 200 letters make 212, "; Notes:"
    // brings it to 220, and 35 letters of the second value fit.
    EXPECT_EQ(details.size(), 255);
    EXPECT_TRUE(details.startsWith(QStringLiteral("Description:") + longText + QStringLiteral("; Notes:aaa")));
}

} // namespace
