/*
 * Runs the item page and the configuration page against a small database and looks for pieces of
 * the HTML they return. SetUp stores one item with two configuration rows and one item with none,
 * and puts the columns of each page into the settings. The tests then pass either a plain id or a
 * posted form to run() and check both the result flag and the page. A setting changed in the
 * middle of a test applies to the runs that follow it.
 */
#include "WebLibFixture.h"

namespace {

class ItemPagesTest : public WebLibTest {
protected:
    void SetUp() override
    {
        WebLibTest::SetUp();
        setSetting("DisplayItem", "ItemId, Description, Department");
        setSetting("ConfigList", "SubItemNo, SubItemId, Description");
        m_db->Execute("INSERT INTO Items (ItemId, Description, Department) VALUES ('PC 1', 'Desk PC', 'IT')");
        // PC2 has no configuration rows, so its list must come out empty.
        m_db->Execute("INSERT INTO Items (ItemId, Description) VALUES ('PC2', 'Laptop')");
        // By SubItemNo the order is MON-Z, KB-A; by SubItemId it is the reverse, so the page shows
        // which of the two sorts it.
        m_db->Execute("INSERT INTO Item_Configuration (ItemId, SubItemNo, SubItemId, Description) VALUES ('PC 1', 1, 'MON-Z', 'Monitor')");
        m_db->Execute("INSERT INTO Item_Configuration (ItemId, SubItemNo, SubItemId, Description) VALUES ('PC 1', 2, 'KB-A', 'Keyboard')");
    }
};

} // namespace

TEST_F(ItemPagesTest, TheItemPageShowsTheItemAndItsConfigurationButton)
{
    const auto r = run("Show Item", ovwlb::CommandParam("PC 1"));
    ASSERT_TRUE(r.ok) << r->ErrorDescription();
    const QString page = r->HTMLString();
    EXPECT_TRUE(page.contains("<strong>Inventory Item Details: PC 1</strong>"));
    EXPECT_TRUE(page.contains("<input name=itemid value='PC 1' type=hidden>"));
    EXPECT_TRUE(page.contains("value='Desk PC'"));
    EXPECT_TRUE(page.endsWith("<br><input name=OVWLBCommand value='Show Configuration' type=submit>"));
    // An id that matches no item still counts as a successful run.
    EXPECT_TRUE(run("SHOW ITEM", ovwlb::CommandParam("none")).ok);

    // An unknown column makes the query itself fail, which is reported, unlike an item that is not
    // found.
    setSetting("DisplayItem", "ItemId, NoSuchColumn");
    const auto failed = run("SHOW ITEM", ovwlb::CommandParam("PC 1"));
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed->ErrorDescription().startsWith("An error occurred while trying to retrieve an item from the Items table ("));
}

TEST_F(ItemPagesTest, TheConfigurationListsTheSubItemsOfTheFirstPostedId)
{
    struct Case {
        const char* posted;
        int rows;
    } cases[] = {
        {"PC 1", 2},
        {"PC 1, PC 1", 2},      // the hidden id and the form's box
        {"PC 1, PC2", 2},       // an edited box changes nothing
        {"PC2", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        ovwlb::RequestObject f;
        f.Add("ItemId", QString::fromUtf8(c.posted));
        const auto r = run("SHOW CONFIGURATION", ovwlb::CommandParam(&f));
        ASSERT_TRUE(r.ok) << r->ErrorDescription();
        EXPECT_TRUE(r->HTMLString().contains(QString::number(c.rows) + " configuration items in current list.")) << c.posted;
    }
    ovwlb::RequestObject f;
    f.Add("ItemId", "PC 1");
    const QString page = run("SHOW CONFIGURATION", ovwlb::CommandParam(&f))->HTMLString();
    EXPECT_TRUE(page.contains("<strong>Configuration Details for Item: PC 1</strong>"));
    EXPECT_TRUE(page.contains("<input type=hidden name='ItemId' value='PC 1'>"));
    // Listed by SubItemId, not by SubItemNo.
    EXPECT_LT(page.indexOf("KB-A"), page.indexOf("MON-Z"));
    // The first cell holds SubItemNo 2, although this row is listed first.
    EXPECT_TRUE(page.contains("<tr><td><font size=2>2</td><td><font size=2>KB-A</td><td><font size=2>Keyboard</td></tr>"));
}
