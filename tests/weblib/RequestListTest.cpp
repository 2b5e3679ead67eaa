/*
 * Checks the page of a person's outstanding requests, often by comparing the complete HTML with
 * one put together from the constants and row() below. The order of the pieces is kHead, the sort
 * options, kHeading, the rows and kTail with the count. The RequestList setting decides which
 * columns appear and what the default order is. Tests change that setting first and then fetch the
 * page through list() or run().
 */
#include "WebLibFixture.h"

namespace {

// Ends inside the open select element, so the options have to follow directly and kHeading closes
// it.
const QString kHead = QStringLiteral(
    "<p><img src='ov3.gif' width=80 height=69><font face=arial size=4><strong>Outstanding Service Issues for: Jo Smith"
    "</strong></font></p><p><blockquote><blockquote><font face=arial size=2><b>Sort Requests By: "
    "<select name='sortrequests' size='1'>");
// %1 takes the number of rows shown; the closing table tag comes first, straight after the last
// row.
const QString kTail = QStringLiteral(
    "</table><font size=1 face=arial></b><i><p>%1 allocated requests in current list.</i><br><br>"
    "<input name=OVWLBCommand value='Register New Request' type=submit><input name=OVWLBCommand value='Search Solutions' "
    "type=submit><input name=OVWLBCommand value='Search Inventory' type=submit><input name=OVWLBCommand value='Logout' "
    "type=submit>");

class RequestListTest : public WebLibTest {
protected:
    void SetUp() override
    {
        WebLibTest::SetUp();
        setSetting(QStringLiteral("RequestList"), QStringLiteral("RequestNo, Priority, Description"));
        // Three of these five rows belong to Jo Smith: 12, 5 and 9. Number 5 has the name in small
        // letters and still counts; 7 belongs to someone else and 8 to nobody. They are added out
        // of order so that the page has to sort them.
        addRequest(12, QStringLiteral("Jo Smith"), QStringLiteral("3-NORMAL"), QStringLiteral("Mail <stuck> & \"full\""));
        addRequest(5, QStringLiteral("jo smith"), QStringLiteral("1-URGENT"), QStringLiteral("Server down"));
        addRequest(9, QStringLiteral("Jo Smith"), QStringLiteral("1-URGENT"), QStringLiteral("It's slow"));
        addRequest(7, QStringLiteral("Pat Davis"), QStringLiteral("1-URGENT"), QStringLiteral("Not Jo's"));
        addRequest(8, QString(), QStringLiteral("1-URGENT"), QStringLiteral("Nobody's"));
    }

    QString list(const QString& sort)
    {
        // An empty sort asks for the default order. A failed run is reported but does not stop the
        // test, so the caller may then get an empty page.
        Run r = run(QStringLiteral("SORT LIST NOW"), QStringLiteral("Jo Smith"), sort);
        EXPECT_TRUE(r.ok) << r->ErrorDescription();
        return r->HTMLString();
    }

    static QString row(int number, const char* priority, const char* description)
    {
        // The description has a line of its own below the request, after one blank cell. Its
        // colspan is the number of listed columns less one, here 3 - 1 = 2. The texts must be
        // passed in already escaped. Filling %2 and %3 in one call keeps a percent sign in the
        // first text from being taken for a place marker.
        return QStringLiteral("<tr><td><input name=OVWLBCommand value=%1 type=submit></td><td><font size=2>%2</td></tr>"
                              "<tr><td></td><td colspan=2><font size=2>%3</td>")
            .arg(number)
            .arg(QString::fromUtf8(priority), QString::fromUtf8(description));
    }
};

const QString kOptionsFirst = QStringLiteral(
    "<option selected value='RequestNo'>RequestNo</option><option value='Priority'>Priority</option>"
    "<option value='Description'>Description</option>");
// Description is offered for sorting but has no heading, because it is shown below each request
// and not in a column.
const QString kHeading = QStringLiteral(
    "</select><input name=OVWLBCommand value='Sort List Now' type=submit></p><table cellpadding=2 valign=top><tr>"
    "<td bgcolor='#00c0ff'><font size=2><b>RequestNo</b></td><td bgcolor='#00c0ff'><font size=2><b>Priority</b></td></tr>");

TEST_F(RequestListTest, DefaultOrderIsTheFirstColumnAndTheTextIsEscaped)
{
    // The expected order is 5, 9, 12, by RequestNo, the first column in the setting.
    EXPECT_EQ(list(QString()), kHead + kOptionsFirst + kHeading + row(5, "1-URGENT", "Server down")
                                   + row(9, "1-URGENT", "It&#39;s slow")
                                   + row(12, "3-NORMAL", "Mail &lt;stuck&gt; &amp; &quot;full&quot;") + kTail.arg(3));
}

TEST_F(RequestListTest, SortingByAListedColumnSelectsItAndBreaksTiesByTheFirstColumn)
{
    const QString page = list(QStringLiteral("Priority"));
    const QString options = QStringLiteral(
        "<option value='RequestNo'>RequestNo</option><option selected value='Priority'>Priority</option>"
        "<option value='Description'>Description</option>");
    // Requests 5 and 9 are both 1-URGENT, so RequestNo decides between them; 12 follows with
    // 3-NORMAL.
    EXPECT_EQ(page, kHead + options + kHeading + row(5, "1-URGENT", "Server down") + row(9, "1-URGENT", "It&#39;s slow")
                        + row(12, "3-NORMAL", "Mail &lt;stuck&gt; &amp; &quot;full&quot;") + kTail.arg(3));
}

TEST_F(RequestListTest, SortColumnsThatAreNoListedColumn)
{
    // Not a column at all: as no sort; a column of the table not listed:
    // sorts by it but selects nothing; SQL in the name never reaches a
    // statement.
    EXPECT_EQ(list(QStringLiteral("Nonsense")), list(QString()));
    EXPECT_EQ(list(QStringLiteral("RequestNo]; DROP TABLE Logins; --")), list(QString()));
    const QString byDate = list(QStringLiteral("Requested"));
    EXPECT_FALSE(byDate.contains(QStringLiteral("selected")));
    // The blank after the number is part of the search text, so that value=5 cannot match a longer
    // number such as 50.
    EXPECT_LT(byDate.indexOf(QStringLiteral("value=5 ")), byDate.indexOf(QStringLiteral("value=9 ")));
    EXPECT_LT(byDate.indexOf(QStringLiteral("value=9 ")), byDate.indexOf(QStringLiteral("value=12 ")));
    // The count needs the Logins table, so it also shows that the DROP in the sort name was not
    // carried out.
    EXPECT_EQ(logins(), 0);
}

TEST_F(RequestListTest, APersonWithoutRequestsGetsTheWholePageWithNoRows)
{
    Run r = run(QStringLiteral("SHOW LIST"), QStringLiteral("Nobody Here"));
    ASSERT_TRUE(r.ok);
    QString head = kHead;
    // The name in the heading is the one difference expected in the fixed parts of the page.
    head.replace(QStringLiteral("Jo Smith"), QStringLiteral("Nobody Here"));
    EXPECT_EQ(r->HTMLString(), head + kOptionsFirst + kHeading + kTail.arg(0));
}

TEST_F(RequestListTest, RequestNoNotFirstStillGivesEachRowItsOwnButton)
{
    // With Priority first the default order is by priority, and equal priorities go by request
    // number: 5, 9, then 12.
    setSetting(QStringLiteral("RequestList"), QStringLiteral("Priority, RequestNo"));
    const QString page = list(QString());
    // The text runs on to the end of the table, which proves that no description lines stand
    // between or after the rows.
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<tr><td><font size=2>1-URGENT</td><td><input name=OVWLBCommand value=5 type=submit></td></tr>"
        "<tr><td><font size=2>1-URGENT</td><td><input name=OVWLBCommand value=9 type=submit></td></tr>"
        "<tr><td><font size=2>3-NORMAL</td><td><input name=OVWLBCommand value=12 type=submit></td></tr></table>")))
        << page;
}

TEST_F(RequestListTest, AnEmptyListShowsEveryColumnWithTheDescriptionUnderItsRequest)
{
    setSetting(QStringLiteral("RequestList"), QStringLiteral("empty"));
    const QString page = list(QString());
    // The number of columns is read from the table itself, so a new column in Current_Requests
    // does not break this test. One blank cell stands before the description, which spans the
    // others.
    auto def = m_db->GetTableDef(QStringLiteral("Current_Requests"));
    const int columns = static_cast<int>(def.fields.size());
    EXPECT_TRUE(page.contains(QStringLiteral("<option selected value='RequestNo'>RequestNo</option>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td></td><td colspan=%1><font size=2>Server down</td>").arg(columns - 1)));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>Description</b>")));
    EXPECT_LT(page.indexOf(QStringLiteral("value=5 ")), page.indexOf(QStringLiteral("value=12 ")));
}

TEST_F(RequestListTest, AListWithoutDescriptionHasNoDescriptionLines)
{
    setSetting(QStringLiteral("RequestList"), QStringLiteral("RequestNo, Priority"));
    const QString page = list(QString());
    EXPECT_FALSE(page.contains(QStringLiteral("colspan")));
    EXPECT_TRUE(page.contains(QStringLiteral("3 allocated requests")));
}

TEST_F(RequestListTest, AListNamingAMissingColumnFailsWithItsMessageAndNoPage)
{
    setSetting(QStringLiteral("RequestList"), QStringLiteral("RequestNo, NoSuchColumn"));
    Run r = run(QStringLiteral("SHOW LIST"), QStringLiteral("Jo Smith"));
    EXPECT_FALSE(r.ok);
    // No half-finished page is left behind when the query fails.
    EXPECT_EQ(r->HTMLString(), QString());
    EXPECT_TRUE(r->ErrorDescription().startsWith(
        QStringLiteral("An error occurred while trying to retrieve requests from Current_Requests table (")))
        << r->ErrorDescription();
}

TEST_F(RequestListTest, ThePersonIsAValueNeverPartOfTheStatement)
{
    // Put straight into the SQL text, this name would turn the condition into one that is true for
    // every row. Passed as a value it is just a strange name that nobody has, so the count is 0.
    Run r = run(QStringLiteral("SHOW LIST"), QStringLiteral("x' OR '1'='1"));
    ASSERT_TRUE(r.ok) << r->ErrorDescription();
    EXPECT_TRUE(r->HTMLString().contains(QStringLiteral("0 allocated requests")));
    EXPECT_TRUE(r->HTMLString().contains(QStringLiteral("for: x&#39; OR &#39;1&#39;=&#39;1</strong>")));
}

} // namespace
