/*
 * Tests the search pages from the typed criterion to the rows on the results page. The first two
 * tests call the parsing functions directly; the others run the commands on a small set of
 * solutions and items. The Search settings name the fields a form offers and accepts, and the List
 * settings name the columns of the results. Results are checked by picking the ids out of the
 * HTML, so the patterns in the helpers depend on the page's exact markup.
 */
#include "WebLibFixture.h"

namespace {

struct OperatorCase {
    const char* typed;
    const char* op;
    const char* value;
};

// Only >=, <=, <> and = at the front count as operators; a lone > or < stays part of the text, so
// ">5" is compared for equality with ">5". Like is chosen when there is no operator and the text
// holds a percent sign, which is why "=50%" stays an equality. Blanks after the operator are kept.
const OperatorCase kOperators[] = {
    {">=2026", ">=", "2026"},   {"<=B", "<=", "B"},         {"<>HW", "<>", "HW"},
    {"=PC 1", "=", "PC 1"},     {"%printer%", "Like", "%printer%"},
    {"PC", "=", "PC"},          {">5", "=", ">5"},          {"<5", "=", "<5"},
    {">= 5", ">=", " 5"},       {"=50%", "=", "50%"},       {"<>%x", "<>", "%x"},
    {"O'Brien", "=", "O'Brien"},
};

} // namespace

TEST(SearchCriteria, EachTypedValueGivesItsOperatorAndComparedText)
{
    for (const OperatorCase& c : kOperators) {
        const ovwlb::SearchCriterion got = ovwlb::ParseSearchCriterion(QString::fromUtf8(c.typed));
        EXPECT_EQ(got.op, QString::fromLatin1(c.op)) << c.typed;
        EXPECT_EQ(got.value, QString::fromUtf8(c.value)) << c.typed;
    }
}

// Names are not trimmed, so a blank after a comma stays in front of the name. An empty name
// between two commas is kept, but a trailing comma adds none.
TEST(SearchCriteria, FieldListsSplitAtEveryComma)
{
    EXPECT_EQ(ovwlb::SearchFieldNames("ItemId,Department"), QStringList({"ItemId", "Department"}));
    EXPECT_EQ(ovwlb::SearchFieldNames("ItemId, Location,"), QStringList({"ItemId", " Location"}));
    EXPECT_EQ(ovwlb::SearchFieldNames("A,,B"), QStringList({"A", "", "B"}));
    EXPECT_EQ(ovwlb::SearchFieldNames("*"), QStringList({"*"}));
}

class SearchTest : public WebLibTest {
protected:
    void SetUp() override
    {
        WebLibTest::SetUp();
        setSetting("SearchSolutions", "Description,System,RequestType");
        // SolutionId comes first because solutionIds reads the first cell of a row.
        setSetting("SolutionsList", "SolutionId, System, Description");
        setSetting("SearchInventory", "ItemId,Department,Sub-Department,Description");
        setSetting("InventoryList", "ItemId, Department, Description");
        addSolution(1, "HW", "Printer jams on tray 2");
        addSolution(2, "SW", "Printer driver missing");
        addSolution(3, "SW", "O'Brien's mail profile");
        addSolution(4, "NET", "No network after move");
        addItem("PC 1", "IT", "Desk PC", "FIN");
        addItem("PC2", "HR", "Laptop", "PAY");
        // The star and the percent sign in this item are there for the wildcard cases.
        addItem("PRN*1", "IT", "Printer 50% toner", "FIN");
    }
    void addSolution(int id, const char* system, const char* description)
    {
        m_db->Execute("INSERT INTO Solutions (SolutionId, System, Description) VALUES (?, ?, ?)", {id, system, description});
    }
    void addItem(const char* id, const char* department, const char* description, const char* sub)
    {
        // The brackets are needed because of the hyphen in the column name.
        m_db->Execute("INSERT INTO Items (ItemId, Department, Description, [Sub-Department]) VALUES (?, ?, ?, ?)",
                      {id, department, description, sub});
    }
    // The key buttons or first cells of a results page, in page order.
    static QStringList solutionIds(const QString& page)
    {
        QStringList ids;
        static const QRegularExpression cell("<tr><td><font size=2>(\\d+)</td>");
        for (auto m = cell.globalMatch(page); m.hasNext();)
            ids << m.next().captured(1);
        return ids;
    }
    // Takes the button text after its leading star, up to the closing quote. Just the first star
    // is dropped, so "**" at the front of an id would keep one, and PRN*1 comes back whole.
    static QStringList itemButtons(const QString& page)
    {
        QStringList ids;
        static const QRegularExpression button("value='\\*([^']*)' type=submit>");
        for (auto m = button.globalMatch(page); m.hasNext();)
            ids << m.next().captured(1);
        return ids;
    }
};

// Runs each set of criteria and compares the ids in page order. Criteria are joined with AND:
// %printer% finds solutions 1 and 2, and <>HW then drops 1. Quotes belong to the text compared, so
// they neither end the value nor add a condition.
TEST_F(SearchTest, SolutionCriteriaSelectTheRowsTheyName)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> fields;
        QStringList ids;
    } cases[] = {
        {{}, {"4", "3", "2", "1"}},                                                // nothing entered: all, newest first
        {{{"Description", "   "}, {"System", " "}}, {"4", "3", "2", "1"}},         // blanks set nothing
        {{{"Description", "%printer%"}}, {"2", "1"}},                              // Like, letter case ignored
        {{{"Description", "%printer%"}, {"System", "<>HW"}}, {"2"}},               // two criteria with AND
        {{{"System", "=SW"}}, {"3", "2"}},
        {{{"Description", "O'Brien's mail profile"}}, {"3"}},                     // a quote is searched as typed
        {{{"Description", "%'%"}}, {"3"}},
        {{{"System", ">=SW"}}, {"2", "3"}},
        {{{"Description", "No such text"}}, {}},
        {{{"Description", "' OR '1'='1"}}, {}},
        {{{"Priority", "X"}}, {"4", "3", "2", "1"}},                               // not a criteria field of the form
    };
    for (const Case& c : cases) {
        // A new form for each case, so no criterion carries over from the one before.
        ovwlb::RequestObject f;
        for (const auto& [name, value] : c.fields)
            f.Add(QString::fromUtf8(name), QString::fromUtf8(value));
        f.Add("OVWLBCommand", "Search Solutions Now");
        const auto r = run("SEARCH SOLUTIONS NOW", ovwlb::CommandParam(&f));
        ASSERT_TRUE(r.ok) << r->ErrorDescription();
        QStringList got = solutionIds(r->HTMLString());
        // The rows of the >=SW case are compared without regard to order. The =SW case lists 3
        // before 2 and is compared as it comes.
        if (c.ids.size() == 2 && c.ids == QStringList({"2", "3"}))
            got.sort();
        EXPECT_EQ(got, c.ids) << (c.fields.empty() ? "" : c.fields.front().second);
        // The count line must appear for an empty result as well, with 0.
        EXPECT_TRUE(r->HTMLString().contains(QString::number(got.size()) + " solutions in current list."));
        EXPECT_FALSE(r->HTMLString().contains("SELECT")) << "the statement stays out of the page";
    }
}

// The percent sign is the wildcard, while the star is an ordinary character: PRN*% finds PRN*1,
// but P* is an equality with that very text and finds nothing.
TEST_F(SearchTest, InventoryResultsGiveEachItemItsButtonAndDescriptionLine)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> fields;
        QStringList ids;
    } cases[] = {
        {{}, {"PC 1", "PC2", "PRN*1"}},
        {{{"ItemId", "PC 1"}}, {"PC 1"}},                    // an id with a blank in it
        {{{"Department", "IT"}, {"Sub-Department", "FIN"}}, {"PC 1", "PRN*1"}},
        {{{"Sub-Department", "PAY"}}, {"PC2"}},
        {{{"Description", "%50%%"}}, {"PRN*1"}},             // the wildcard, beside a literal percent... as Like reads it
        {{{"ItemId", "PRN*%"}}, {"PRN*1"}},                  // a star is a star
        {{{"ItemId", "P*"}}, {}},
    };
    for (const Case& c : cases) {
        ovwlb::RequestObject f;
        for (const auto& [name, value] : c.fields)
            f.Add(QString::fromUtf8(name), QString::fromUtf8(value));
        const auto r = run("Search Inventory Now", ovwlb::CommandParam(&f));
        ASSERT_TRUE(r.ok) << r->ErrorDescription();
        EXPECT_EQ(itemButtons(r->HTMLString()), c.ids);
    }
    // Without a form there are no criteria, so the whole list is shown.
    const auto r = run("SEARCH INVENTORY NOW", ovwlb::CommandParam());
    // Description, the last listed column, gets a row of its own below the item, indented by an
    // empty cell. It therefore has no heading among those checked next.
    EXPECT_TRUE(r->HTMLString().contains("<tr><td><input name=OVWLBCommand value='*PC 1' type=submit></td>"
                                         "<td><font size=2>IT</td></tr><tr><td></td><td colspan=2><font size=2>Desk PC</td>"));
    EXPECT_TRUE(r->HTMLString().contains("<td bgcolor='#00c0ff'><font size=2><b>ItemId</b></td>"
                                         "<td bgcolor='#00c0ff'><font size=2><b>Department</b></td></tr>"));
}

TEST_F(SearchTest, FormsOfferTheListedFieldsAndAFailedQuerySaysSo)
{
    auto form = run("Search Inventory");
    ASSERT_TRUE(form.ok);
    EXPECT_TRUE(form->HTMLString().contains("<strong>Search Inventory Database</strong>"));
    EXPECT_TRUE(form->HTMLString().contains("<tr><td><font size=2 face=arial>ItemId</td><td><input type='Text' name='ItemId'></td></tr>"));
    EXPECT_TRUE(form->HTMLString().contains("<select name='Sub-Department' size='1'>"));
    EXPECT_TRUE(form->HTMLString().contains("value='Search Inventory Now'"));

    // The product types are a drop-down here, as the record forms' lookups are.
    setSetting("SearchInventory", "ProductType,Location,SerialNo");
    const QString lists = run("SEARCH INVENTORY")->HTMLString();
    EXPECT_TRUE(lists.contains("<select name='ProductType' size='1'>"));
    EXPECT_TRUE(lists.contains("<select name='Location' size='1'>"));
    EXPECT_TRUE(lists.contains("<input type='Text' name='SerialNo'>"));

    // An empty list reads as "*", which then becomes the name of the one text box.
    setSetting("SearchInventory", "");
    EXPECT_TRUE(run("SEARCH INVENTORY")->HTMLString().contains("<input type='Text' name='*'>"));

    // The unknown column makes the query itself fail; the page must stay empty and the reason go
    // into the error text.
    setSetting("InventoryList", "ItemId, NoSuchColumn");
    const auto failed = run("SEARCH INVENTORY NOW", ovwlb::CommandParam());
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed->HTMLString().isEmpty());
    EXPECT_TRUE(failed->ErrorDescription().startsWith("An error occurred while trying to retrieve inventory items from Items table ("));
}
