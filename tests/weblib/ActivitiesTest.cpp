/*
 * These tests drive the web library's activity commands by word (add, save, list and show) and
 * check both the HTML they return and the rows left in Request_Activities. Rows are put in
 * directly by SQL, a command is run with its parameters, and then the result flag, page text and
 * table are compared. The add form only offers a number, and the save decides the final one, so
 * the two are tested apart. Saves are tied to the posted user's login row and to that technician's
 * own outstanding requests.
 */
#include "WebLibFixture.h"

#include <QRegularExpression>

namespace {

class ActivitiesTest : public WebLibTest {
protected:
    // The base set-up must run first because it provides the m_db used here. The two requests
    // belong to different technicians, so a save by one of them on the other's request can be
    // refused.
    void SetUp() override
    {
        WebLibTest::SetUp();
        addRequest(12, "Jo Smith", "P1", "Printer jams");
        addRequest(13, "Pat Davis", "P2", "Screen flickers");
        // Only jsmith gets a login row. The "no login row" case below posts as pdavis and relies
        // on that row being absent.
        m_db->Execute("INSERT INTO Logins (UserName) VALUES ('jsmith')");
    }
    // Inserts past the commands, so a test can choose numbers that disagree with the times.
    // Personnel is Jo Smith even for request 13; the tests' ownership rule follows the request,
    // not this column. Completed is not given and stays NULL.
    void addActivity(int request, int actNo, const QDateTime& when, const char* description)
    {
        m_db->Execute("INSERT INTO Request_Activities (RequestNo, ActNo, [Date/Time], Description, Personnel) VALUES (?, ?, ?, ?, 'Jo Smith')",
                      {request, actNo, when, description});
    }
    // Folds each row into "number:description", so one list comparison checks the row count, the
    // numbering and which text holds which number.
    QStringList descriptionsByNumber(int request)
    {
        QStringList out;
        auto rs = m_db->OpenRecordset("SELECT ActNo, Description FROM Request_Activities WHERE RequestNo = ? ORDER BY ActNo",
                                      db::RecordsetType::Snapshot, {request});
        for (; !rs->AtEOF(); rs->MoveNext())
            out << rs->Text(0) + ":" + rs->Text(1);
        return out;
    }
    // A fixed date keeps the tests independent of the clock. Only the order of the hours matters,
    // and the hour must be 0 to 23 to make a valid QTime.
    static QDateTime day(int hour) { return QDateTime(QDate(2026, 3, 9), QTime(hour, 0)); }
};

} // namespace

TEST_F(ActivitiesTest, AddingRenumbersByTimeAndOffersTheNextNumber)
{
    // Numbers 1, 2, 3 whose times run in the order 2, 3, 1.
    addActivity(12, 1, day(15), "third");
    addActivity(12, 2, day(9), "first");
    addActivity(12, 3, day(11), "second");
    // Adding sorts the stored activities by time before it counts: 9:00 was number 2 and becomes
    // 1, 11:00 was 3 and becomes 2, 15:00 was 1 and becomes 3. The next free number is then 4.
    const auto r = run("Add Activity", ovwlb::CommandParam("12"), ovwlb::CommandParam("Jo Smith"));
    ASSERT_TRUE(r.ok) << r->ErrorDescription();
    EXPECT_EQ(descriptionsByNumber(12), QStringList({"1:first", "2:second", "3:third"}));
    const QString page = r->HTMLString();
    EXPECT_TRUE(page.contains("<strong>New Activity Details for Service Request 12</strong>"));
    EXPECT_TRUE(page.contains("<input name=requestno value=12 type=hidden><input name=actno value=4 type=hidden>"));
    EXPECT_TRUE(page.contains("value='Save Activity'"));
    EXPECT_TRUE(page.contains("<option value='Jo Smith' selected>Jo Smith") || page.contains("value='Jo Smith'"));
    // The error description also carries progress text when the command succeeds, so text in it
    // does not mean failure; r.ok decides that.
    EXPECT_TRUE(r->ErrorDescription().startsWith("Got workgroup: DESKTOP for person: Jo Smith<br><br>Calculated activity #4"));

    // Nothing is stored for the form; another add offers the same number.
    EXPECT_EQ(scalar("SELECT Count(*) FROM Request_Activities WHERE RequestNo = 12"), "3");
    // Three rows are still stored, so the offer is 4 again. Request 13 has no activities and
    // starts at 1, which shows that numbers are counted per request.
    EXPECT_TRUE(run("ADD ACTIVITY", ovwlb::CommandParam("12"), ovwlb::CommandParam("Jo Smith"))->HTMLString().contains("name=actno value=4 "));
    EXPECT_TRUE(run("ADD ACTIVITY", ovwlb::CommandParam("13"), ovwlb::CommandParam("Pat Davis"))->HTMLString().contains("name=actno value=1 "));
}

TEST_F(ActivitiesTest, SavingTheNewFormAddsTheActivityAndListsIt)
{
    addActivity(12, 1, day(9), "first look");
    // OVWLBNewActivity marks the form as one for a new activity. The form that leaves it out, in
    // the next test, updates an existing row instead.
    const ovwlb::RequestObject f = form({{"requestno", "12"}, {"actno", "2"}, {"OVWLBNewActivity", "1"},
                                         {"Date/Time", "09/03/2026 10:30:00"}, {"Description", "  swapped the toner"},
                                         {"Duration", "1.5"}, {"ChargeRate", "20"}, {"Completed", ""},
                                         {"OVWLBCurrentUser", "jsmith"}, {"OVWLBCurrentPerson", "Jo Smith"}});
    const auto r = run("Save Activity", ovwlb::CommandParam(&f), ovwlb::CommandParam("12"));
    ASSERT_TRUE(r.ok) << r->ErrorDescription();
    // The two leading blanks of the description must survive, so the save may not trim text.
    EXPECT_EQ(descriptionsByNumber(12), QStringList({"1:first look", "2:  swapped the toner"}));
    EXPECT_EQ(scalar("SELECT Duration FROM Request_Activities WHERE RequestNo = 12 AND ActNo = 2"), "1.5");
    // The empty Completed field has to be stored as NULL. Activity 1 was inserted without the
    // column and is NULL too, which makes the count 2.
    EXPECT_EQ(scalar("SELECT Count(*) FROM Request_Activities WHERE RequestNo = 12 AND Completed IS NULL"), "2");
    const QString page = r->HTMLString();
    EXPECT_TRUE(page.contains("<strong>Activity Log for Service Request: 12</strong>"));
    // The button value is "#" and the activity number, the form by which a later click on the list
    // names the activity to show.
    EXPECT_TRUE(page.contains("<td><input name=OVWLBCommand value='#2' type=submit></td>"));
    EXPECT_TRUE(page.contains("2 activities in current list."));
}

TEST_F(ActivitiesTest, ANewActivityNeverOverwritesOneThatTookItsNumber)
{
    addActivity(12, 1, day(9), "first");
    addActivity(12, 2, day(10), "taken meanwhile");
    // The form still carries number 2, as if it had been offered before the other activity was
    // stored under it.
    const ovwlb::RequestObject f = form({{"requestno", "12"}, {"actno", "2"}, {"OVWLBNewActivity", "1"},
                                         {"Description", "mine"}, {"OVWLBCurrentUser", "jsmith"}, {"OVWLBCurrentPerson", "Jo Smith"}});
    ASSERT_TRUE(run("SAVE ACTIVITY", ovwlb::CommandParam(&f), ovwlb::CommandParam("12")).ok);
    // Number 2 is occupied, so the new activity moves on to 3 and the row already there keeps its
    // text.
    EXPECT_EQ(descriptionsByNumber(12), QStringList({"1:first", "2:taken meanwhile", "3:mine"}));

    // An existing activity's own form rewrites it in place.
    const ovwlb::RequestObject edit = form({{"requestno", "12"}, {"actno", "2"}, {"Description", "edited"},
                                            {"OVWLBCurrentUser", "jsmith"}, {"OVWLBCurrentPerson", "Jo Smith"}});
    // Without the new-activity mark, number 2 names the row to change, so the count stays at three
    // and only that description differs.
    ASSERT_TRUE(run("SAVE ACTIVITY", ovwlb::CommandParam(&edit), ovwlb::CommandParam("12")).ok);
    EXPECT_EQ(descriptionsByNumber(12), QStringList({"1:first", "2:edited", "3:mine"}));
}

TEST_F(ActivitiesTest, ASaveReachesOnlyTheTechniciansOwnRequest)
{
    addActivity(13, 1, day(9), "Pat's work");
    // Each case is a full posted form and the start of the message it must give. Request 99 was
    // never added, yet it gets the same wording as another technician's request.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> fields;
        const char* message;
    } cases[] = {
        {"another technician's request",
         {{"requestno", "13"}, {"actno", "1"}, {"Description", "moved"}, {"OVWLBCurrentUser", "jsmith"}, {"OVWLBCurrentPerson", "Jo Smith"}},
         "Unable to update current activity.  Request 13 is not an outstanding request allocated to you."},
        {"a request that is not outstanding",
         {{"requestno", "99"}, {"actno", "1"}, {"Description", "moved"}, {"OVWLBCurrentUser", "jsmith"}, {"OVWLBCurrentPerson", "Jo Smith"}},
         "Unable to update current activity.  Request 99 is not an outstanding request allocated to you."},
        {"no login row",
         {{"requestno", "12"}, {"actno", "1"}, {"Description", "x"}, {"OVWLBCurrentUser", "pdavis"}, {"OVWLBCurrentPerson", "Pat Davis"}},
         "Unable to update current activity.  There is no login entry for the current user."},
        {"an activity number that is no number",
         {{"requestno", "12"}, {"actno", "two"}, {"Description", "x"}, {"OVWLBCurrentUser", "jsmith"}, {"OVWLBCurrentPerson", "Jo Smith"}},
         "An error occurred whilst trying to update fields for the current activity ("},
        {"a field that is no column",
         {{"requestno", "12"}, {"actno", "1"}, {"Nonsense", "x"}, {"OVWLBCurrentUser", "jsmith"}, {"OVWLBCurrentPerson", "Jo Smith"}},
         "An error occurred whilst trying to update fields for the current activity ("},
    };
    for (const Case& c : cases) {
        ovwlb::RequestObject f;
        for (const auto& [name, value] : c.fields)
            f.Add(QString::fromUtf8(name), QString::fromUtf8(value));
        // The second parameter is 12 in every case while the posted requestno varies. The refusals
        // for 13 and 99 therefore show that the check goes by the number in the form.
        const auto r = run("SAVE ACTIVITY", ovwlb::CommandParam(&f), ovwlb::CommandParam("12"));
        EXPECT_FALSE(r.ok) << c.name;
        // Only the start is compared, because two of the messages go on with error details after
        // the opening bracket. The case name is printed so that a failure in the loop can be
        // placed.
        EXPECT_TRUE(r->ErrorDescription().startsWith(QString::fromUtf8(c.message))) << c.name << ": " << r->ErrorDescription();
    }
    // The refused saves must leave no trace: request 13 keeps its one original activity and no
    // other request has gained a row.
    EXPECT_EQ(descriptionsByNumber(13), QStringList({"1:Pat's work"}));
    EXPECT_EQ(scalar("SELECT Count(*) FROM Request_Activities WHERE RequestNo <> 13"), "0");
}

TEST_F(ActivitiesTest, TheListRunsByTimeAndTheActivityPageCarriesItsKeys)
{
    // Fixes the columns of the list, on which the colspan=3 expected below depends.
    setSetting("ActivityList", "ActNo, [Date/Time], Personnel, Description");
    addActivity(12, 1, day(14), "later <b>");
    // Number 3 has the earlier time and number 2 is missing. The list must show 3 before 1 and
    // leave the numbers as they are, since listing does not renumber.
    addActivity(12, 3, day(8), "earlier");
    const auto list = run("Activities", ovwlb::CommandParam("12"));
    ASSERT_TRUE(list.ok) << list->ErrorDescription();
    const QString page = list->HTMLString();
    EXPECT_LT(page.indexOf("value='#3'"), page.indexOf("value='#1'"));
    EXPECT_TRUE(page.contains("<input type=hidden name='RequestNo' value='12'>"));
    // The description stands in a row of its own after an empty cell, with its markup escaped.
    EXPECT_TRUE(page.contains("<tr><td></td><td colspan=3><font size=2>later &lt;b&gt;</td>"));
    EXPECT_TRUE(page.contains("2 activities in current list."));
    // A request without activities is a normal result with a count of 0, whereas a request number
    // that is not numeric makes the command fail.
    const auto empty = run("ACTIVITIES", ovwlb::CommandParam("13"));
    EXPECT_TRUE(empty->HTMLString().contains("0 activities in current list."));
    EXPECT_FALSE(run("ACTIVITIES", ovwlb::CommandParam("x")).ok);

    // The activity number comes as the second parameter and the request number from the form. The
    // hidden RequestNo field checked in the list above is what supplies it when the list is
    // posted.
    const ovwlb::RequestObject f = form({{"RequestNo", "12"}, {"OVWLBCommand", "#3"}});
    const auto one = run("SHOW ACTIVITY", ovwlb::CommandParam(&f), ovwlb::CommandParam("3"));
    ASSERT_TRUE(one.ok) << one->ErrorDescription();
    EXPECT_TRUE(one->HTMLString().contains("<strong>Activity Details for Service Request 12</strong>"));
    EXPECT_TRUE(one->HTMLString().contains("<input name=requestno value=12 type=hidden><input name=actno value=3 type=hidden>"));
    EXPECT_TRUE(one->HTMLString().contains("earlier"));
}
