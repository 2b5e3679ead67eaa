/*
 * Checks the forms for showing, allocating, scheduling, closing and registering a request, built
 * from one stored request and three lookup tables. For each form a setting names the columns, and
 * the kind of column decides whether it becomes plain text, a choice list, an input box, a
 * checkbox or a text area. page() fetches a form and hides its changing row stamp, so that tests
 * can compare exact HTML. Several tests alter the stored row or drop a table between two calls, so
 * the order of their steps matters.
 */
#include "WebLibFixture.h"

#include <QRegularExpression>

namespace {

// Jo Smith's request 21 with lookup codes to choose from.
class RequestPagesTest : public WebLibTest {
protected:
    void SetUp() override
    {
        WebLibTest::SetUp();
        // The codes go in unsorted; the choice lists are expected in sorted order.
        for (const char* code : {"2-HIGH", "1-URGENT", "3-NORMAL"})
            m_db->Execute(QStringLiteral("INSERT INTO Priority (Priority) VALUES (?)"), {QString::fromLatin1(code)});
        for (const char* code : {"OPEN", "HOLD"})
            m_db->Execute(QStringLiteral("INSERT INTO Status (Status) VALUES (?)"), {QString::fromLatin1(code)});
        for (const char* code : {"HQ", "LAB"})
            m_db->Execute(QStringLiteral("INSERT INTO Locations (Location) VALUES (?)"), {QString::fromLatin1(code)});
        addRequest(21, QStringLiteral("Jo Smith"), QStringLiteral("2-HIGH"), QStringLiteral("Printer <jam> & 'smoke'"));
        // The location is deliberately in small letters while the lookup table has HQ. The notes
        // are passed as a value so that their line break reaches the column unchanged.
        m_db->Execute(QStringLiteral("UPDATE Current_Requests SET Location = 'hq', Notes = ? WHERE RequestNo = 21"),
                      {QStringLiteral("line one\r\nline two")});
    }

    // The page with its row stamp written as STAMP.
    QString page(const char* word, const char* number = "21", const char* person = "Jo Smith")
    {
        // The number is passed as text, like the word of the command, and the third value says
        // whose request may be shown.
        Run r = run(QString::fromUtf8(word), QString::fromUtf8(number), QString::fromUtf8(person));
        EXPECT_TRUE(r.ok) << r->ErrorDescription();
        QString html = r->HTMLString();
        // The pattern wants exactly 64 small hex digits. A stamp of another shape is not replaced,
        // and a comparison with the complete page then fails.
        html.replace(QRegularExpression(QStringLiteral("name=OVWLBRowStamp value='[0-9a-f]{64}'")),
                     QStringLiteral("name=OVWLBRowStamp value='STAMP'"));
        return html;
    }
};

// Leaves the bold text open; each test adds the column name and the end of the cell.
const QString kLabel = QStringLiteral("<td bgcolor='#00c0ff'><font size=2 face=arial><b>");

TEST_F(RequestPagesTest, FiveOrdinaryColumnsGiveThreeRowsAndStaleCodesStaySelected)
{
    setSetting(QStringLiteral("DisplayRequest"), QStringLiteral("RequestNo, Priority, Status, Location, UserId"));
    // Two columns share a table row: RequestNo with Priority, Status with Location, and UserId
    // alone in the third. That last row is not filled up, and the table ends without a closing tr
    // tag. In the choice lists both the blank option and the stored code are marked as selected; a
    // browser takes the last one marked, so the stored code is what the user sees.
    const QString expected =
        QStringLiteral("<p><img src='ov3.gif' width=80 height=69><font face=arial size=4><strong>Service Request 21</strong></font></p>"
                       "<input name=requestno value=21 type=hidden><input name=OVWLBRowStamp value='STAMP' type=hidden>"
                       "<blockquote><blockquote>"
                       "<input name=OVWLBCommand value='Save Request' type=submit><input name=OVWLBCommand value='Allocate' type=submit>"
                       "<input name=OVWLBCommand value='Schedule' type=submit><input name=OVWLBCommand value='Close' type=submit>"
                       "<input name=OVWLBCommand value='Activities' type=submit><input name=OVWLBCommand value='Show List' type=submit>"
                       "<input name=OVWLBCommand value='Logout' type=submit><br><br>"
                       "<table bgcolor=#00c0ff border=1 bordercolor=teal rules=none frame=box cellpadding=3 cellspacing=2>")
        + QStringLiteral("<tr>") + kLabel + QStringLiteral("RequestNo</td><td><font size=2 face=arial>21</td>") + kLabel
        + QStringLiteral("Priority</td><td><select name='Priority' size='1'><option value=' ' selected> "
                         "<option value='1-URGENT'>1-URGENT<option value='2-HIGH' selected>2-HIGH<option value='3-NORMAL'>3-NORMAL"
                         "</select></td></tr>")
        + QStringLiteral("<tr>") + kLabel
        + QStringLiteral("Status</td><td><select name='Status' size='1'><option value=' ' selected> <option value='HOLD'>HOLD"
                         "<option value='OPEN' selected>OPEN</select></td>")
        + kLabel
        // "hq" is no code in this letter case: offered as it stands.
        + QStringLiteral("Location</td><td><select name='Location' size='1'><option value=' ' selected> <option value='HQ'>HQ"
                         "<option value='LAB'>LAB<option value='hq' selected>hq</select></td></tr>")
        + QStringLiteral("<tr>") + kLabel
        + QStringLiteral("UserId</td><td><font size=2 face=arial><input name='UserId' type=text value='auser' maxlength=20></td>")
        + QStringLiteral("</table>");
    EXPECT_EQ(page("Show Request"), expected);
}

TEST_F(RequestPagesTest, WideTextAndMemoTakeRowsOfTheirOwnAsRealTextAreas)
{
    setSetting(QStringLiteral("DisplayRequest"), QStringLiteral("RequestNo, Description, DownFlag, Notes"));
    const QString form = page("SHOW REQUEST");
    // The heading and the buttons are covered by the previous test, so just the table is compared.
    const QString table = form.mid(form.indexOf(QStringLiteral("<table")));
    // A wide column starts a row of its own, so the rows of RequestNo and DownFlag are closed
    // after one column. Its text area spans three cells, which with the label makes the four cells
    // of two ordinary columns. The line break after the opening textarea tag is dropped by
    // browsers; it protects a text that begins with a line break itself. Description has a length
    // limit of 255, while the memo column Notes has none.
    EXPECT_EQ(table,
              QStringLiteral("<table bgcolor=#00c0ff border=1 bordercolor=teal rules=none frame=box cellpadding=3 cellspacing=2>")
                  + QStringLiteral("<tr>") + kLabel + QStringLiteral("RequestNo</td><td><font size=2 face=arial>21</td></tr>")
                  + QStringLiteral("<tr>") + kLabel
                  + QStringLiteral("Description</td><td colspan=3><font size=2 face=arial><textarea name='Description' rows=3 "
                                   "cols=65 maxlength=255>\nPrinter &lt;jam&gt; &amp; &#39;smoke&#39;</textarea></td></tr>")
                  + QStringLiteral("<tr>") + kLabel
                  + QStringLiteral("DownFlag</td><td><font size=2 face=arial><input name='DownFlag' type=checkbox ></td></tr>")
                  + QStringLiteral("<tr>") + kLabel
                  + QStringLiteral("Notes</td><td colspan=3><font size=2 face=arial><textarea name='Notes' rows=3 cols=65>\n"
                                   "line one\r\nline two</textarea></td></tr></table>"));
}

TEST_F(RequestPagesTest, TheBlankOptionIsSelectedOnlyWhenThereIsAValue)
{
    setSetting(QStringLiteral("DisplayRequest"), QStringLiteral("RequestNo, Priority"));
    // With Null in the column no option is marked at all, not even the blank one.
    m_db->Execute(QStringLiteral("UPDATE Current_Requests SET Priority = Null WHERE RequestNo = 21"));
    EXPECT_TRUE(page("SHOW REQUEST").contains(QStringLiteral(
        "<select name='Priority' size='1'><option value=' '> <option value='1-URGENT'>1-URGENT<option value='2-HIGH'>2-HIGH"
        "<option value='3-NORMAL'>3-NORMAL</select>")));
    // Without its lookup table the column gets an empty cell, and the rest of the form still
    // succeeds, which page() checks.
    m_db->DeleteTable(QStringLiteral("Priority"));
    EXPECT_TRUE(page("SHOW REQUEST").contains(kLabel + QStringLiteral("Priority</td><td></td>")));
}

TEST_F(RequestPagesTest, AllocateOffersTheTimeNowAndCloseKeepsAStoredTime)
{
    // Each of the three commands has its own column setting, separate from DisplayRequest.
    setSetting(QStringLiteral("AllocateRequest"), QStringLiteral("RequestNo, Allocated, Personnel"));
    setSetting(QStringLiteral("CloseRequest"), QStringLiteral("RequestNo, Completed"));
    setSetting(QStringLiteral("ScheduleRequest"), QStringLiteral("RequestNo, Scheduled"));
    const QString allocate = page("Allocate");
    EXPECT_TRUE(allocate.contains(QStringLiteral("<strong>Allocate Service Request 21</strong>")));
    // The time of the run cannot be known beforehand, so the form of the date is checked: month,
    // day and four-digit year, then a 12-hour time with seconds.
    const QRegularExpression filled(QStringLiteral("<input name='Allocated' type=text value='\\d+/\\d+/\\d{4} \\d+:\\d\\d:\\d\\d [AP]M' maxlength=20>"));
    EXPECT_TRUE(filled.match(allocate).hasMatch()) << allocate;
    // The time is a proposal in the form. The stored row must still have Null in Allocated after
    // the page was shown.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Current_Requests WHERE Allocated Is Null")), QStringLiteral("1"));
    // Schedule offers no time of its own: the empty column gives an empty box.
    EXPECT_TRUE(page("Schedule").contains(QStringLiteral("<input name='Scheduled' type=text value='' maxlength=20>")));
    m_db->Execute(QStringLiteral("UPDATE Current_Requests SET Completed = #2026-03-04 17:05:00# WHERE RequestNo = 21"));
    const QString close = page("Close");
    // The stored time is shown and not the present one. 17:05 becomes 5:05:00 PM, and month, day
    // and hour have no leading zeros.
    EXPECT_TRUE(close.contains(QStringLiteral("<input name='Completed' type=text value='3/4/2026 5:05:00 PM' maxlength=20>")));
    // Showing the form is the first step; this button carries the separate command Close Now.
    EXPECT_TRUE(close.contains(QStringLiteral("<input name=OVWLBCommand value='Close Now' type=submit>")));
}

TEST_F(RequestPagesTest, AnotherPersonsOrAMissingRequestShowsAnEmptyFormWithoutStamp)
{
    setSetting(QStringLiteral("DisplayRequest"), QStringLiteral("RequestNo, UserId"));
    // An empty person does not mean everyone: it is treated like the wrong person.
    for (const char* person : {"Pat Davis", ""}) {
        const QString html = page("SHOW REQUEST", "21", person);
        // The run succeeds, but the form has neither a stamp nor any data from request 21, so
        // nothing of another person's request is shown.
        EXPECT_FALSE(html.contains(QStringLiteral("OVWLBRowStamp"))) << person;
        EXPECT_TRUE(html.contains(QStringLiteral("<input name='UserId' type=text value='' maxlength=20>"))) << person;
    }
    // The letter case of the person does not matter, so the right owner still gets the data.
    EXPECT_TRUE(page("SHOW REQUEST", "21", "JO SMITH").contains(QStringLiteral("value='auser'")));
    // The number must be a number as a whole. The added condition leads to an error and not to a
    // wider search.
    Run bad = run(QStringLiteral("SHOW REQUEST"), QStringLiteral("21 OR 1=1"), QStringLiteral("Jo Smith"));
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad->ErrorDescription().startsWith(
        QStringLiteral("An error occurred while trying to retrieve a request from the Current_Requests table (")));
}

TEST_F(RequestPagesTest, TheNewRequestFormTakesTheTechnicianAsTheUser)
{
    // This profile fills the new form: UserId goes to UserId, UserName to Contact, Location to
    // Location, and AutoNotify to the NotifyUser checkbox.
    m_db->Execute(QStringLiteral("INSERT INTO Users (UserId, UserName, Department, Location, Telephone, NetworkId, AutoNotify) "
                                 "VALUES ('jsmith', 'Jo Smith', 'IT', 'HQ', 'x2001', 'PC-JS', True)"));
    setSetting(QStringLiteral("DisplayRequest"),
               QStringLiteral("RequestNo, Requested, UserId, Contact, Location, NotifyUser, Priority"));
    // CommandParam is given the address of f, so the form is kept in a local variable that lives
    // until the run is over.
    const ovwlb::RequestObject f = form({{"OVWLBCurrentPerson", "Jo Smith"}, {"OVWLBCommand", "Register New Request"}});
    Run r = run(QStringLiteral("Register New Request"), ovwlb::CommandParam(&f));
    ASSERT_TRUE(r.ok) << r->ErrorDescription();
    const QString html = r->HTMLString();
    // The hidden number 0 stands for a request that has no number yet; the visible RequestNo cell
    // is left blank.
    EXPECT_TRUE(html.contains(QStringLiteral("<strong>Register New Service Request</strong></font></p><input name=requestno value=0 type=hidden>")));
    EXPECT_TRUE(html.contains(kLabel + QStringLiteral("RequestNo</td><td><font size=2 face=arial></td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<input name='UserId' type=text value='jsmith' maxlength=20>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<input name='Contact' type=text value='Jo Smith' maxlength=30>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<option value='HQ' selected>HQ")));
    EXPECT_TRUE(html.contains(QStringLiteral("<input name='NotifyUser' type=checkbox checked>")));
    // Just request 21 from SetUp is in the table: showing the form stores nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Current_Requests")), QStringLiteral("1"));

    // Without a profile only the time of logging is filled in.
    const ovwlb::RequestObject nobody = form({{"OVWLBCommand", "Register New Request"}});
    // No person is posted this time. The run still succeeds and gives a form with an empty user
    // and an unchecked box.
    Run empty = run(QStringLiteral("REGISTER NEW REQUEST"), ovwlb::CommandParam(&nobody));
    ASSERT_TRUE(empty.ok);
    EXPECT_TRUE(empty->HTMLString().contains(QStringLiteral("<input name='UserId' type=text value='' maxlength=20>")));
    EXPECT_TRUE(empty->HTMLString().contains(QStringLiteral("<input name='NotifyUser' type=checkbox >")));
}

} // namespace
