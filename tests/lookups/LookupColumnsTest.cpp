/*
 * Checks how SetLookupColumns turns the plain columns of a bound grid into drop-downs, coloured
 * cells, yes/no cells and find buttons, and how RebuildEscalation refills its table from
 * Escalation_List. The grid tests share one order: fill the lookup tables, construct a BoundGrid,
 * which loads its rows at once, then call SetLookupColumns and read the columns back. The find
 * list passed in comes back naming the table to search for a column. The rebuild tests need no
 * grid and look only at the stored rows, after a success and after a blocked write.
 */
#include "LookupsFixture.h"

#include "desk/listings/LookupColumns.h"

#include <gtest/gtest.h>

using orvane::SetLookupColumns;

namespace {

class LookupColumnsTest : public LookupsTest {};

// Keeps the order of the value items, so comparing the result checks the order of the list as well
// as its contents.
QStringList Displays(const ui::GridColumn& column)
{
    QStringList out;
    for (const ui::ValueItem& item : column.valueItems)
        out << item.display;
    return out;
}

TEST_F(LookupColumnsTest, PriorityGetsItsListsColoursAndColourNames)
{
    addColours();
    addPriorities();
    BoundGrid g(m_db, "Priority");
    QStringList find;
    SetLookupColumns(*g.grid, "Priority", find);

    const ui::GridColumn& escalation = g.grid->Column(g.grid->ColumnIndex("Escalation"));
    EXPECT_TRUE(escalation.dropDown);
    // An escalation id is shown just as it is stored, so its list needs no translation; the colour
    // numbers further down do.
    EXPECT_FALSE(escalation.translate);
    EXPECT_EQ(Displays(escalation), QStringList({"MGMT", "SUPPORT"}));

    const ui::GridColumn& next = g.grid->Column(g.grid->ColumnIndex("NewPriority"));
    EXPECT_TRUE(next.dropDown);
    EXPECT_EQ(Displays(next), QStringList({"1-URGENT", "2-HIGH", "3-NORMAL"}));
    EXPECT_FALSE(next.styles.empty()) << "priority colours on NewPriority";
    EXPECT_FALSE(g.grid->Column(0).styles.empty()) << "priority colours on Priority";

    // The colour column shows names and keeps the numbers.
    const int colour = g.grid->ColumnIndex("Colour");
    EXPECT_TRUE(g.grid->Column(colour).translate);
    // The stored numbers index the palette from 0: 12 is Light Red and 4 is Red. The third
    // priority has a null colour and shows nothing.
    EXPECT_EQ(g.grid->CellText(0, colour), "Light Red");
    EXPECT_EQ(g.grid->CellValue(0, colour).toInt(), 12);
    EXPECT_EQ(g.grid->CellText(1, colour), "Red");
    EXPECT_EQ(g.grid->CellText(2, colour), "");
    // The list may hold an empty entry per column, so its joined text is tested, not its size.
    EXPECT_TRUE(find.join("").isEmpty());
}

TEST_F(LookupColumnsTest, EmptyLookupTablesLeavePlainColumnsWithoutAMessage)
{
    // Without addColours the Colours table stays empty. Escalation has to be emptied by hand
    // because addPriorities fills it.
    addPriorities();
    m_db->Execute("DELETE FROM Escalation");
    BoundGrid g(m_db, "Priority");
    QStringList find;
    SetLookupColumns(*g.grid, "Priority", find);
    for (const char* name : {"Escalation", "Colour"}) {
        const ui::GridColumn& c = g.grid->Column(g.grid->ColumnIndex(name));
        EXPECT_FALSE(c.dropDown) << name;
        EXPECT_TRUE(c.valueItems.empty()) << name;
    }
    // With no names to translate to, the cell falls back to the stored number.
    EXPECT_EQ(g.grid->CellText(0, g.grid->ColumnIndex("Colour")), "12");
    EXPECT_TRUE(script.Messages().empty());
}

TEST_F(LookupColumnsTest, AColumnTheSourceLacksIsSkippedWithTheDropDownMessage)
{
    // One row each makes these two lists worth attaching, so the set-up goes on to look for their
    // columns, which the statement below does not select. With empty tables no message would come.
    rows("INSERT INTO Product_Types (ProductType) VALUES (?)", {{"PC"}});
    rows("INSERT INTO Manufacturers (Manufacturer) VALUES (?)", {{"ACME"}});
    // Two messages are expected, so two answers are queued before the set-up runs.
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok);
    BoundGrid g(m_db, "SELECT ProductCode, Serialized FROM Products");
    QStringList find;
    SetLookupColumns(*g.grid, "Products", find);

    // Budget codes and suppliers are empty tables: silent. The other two
    // name columns the grid does not have.
    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text,
              "An error occurred trying to setup drop down lists for current table: Product_Types (Field: "
              "ProductType).\n\nItem not found in this collection. (3265).");
    EXPECT_EQ(asked[0].title, "Function: LoadDropDown");
    EXPECT_EQ(asked[1].text,
              "An error occurred trying to setup drop down lists for current table: Manufacturers (Field: "
              "Manufacturer).\n\nItem not found in this collection. (3265).");
    EXPECT_TRUE(g.grid->Column(1).yesNo) << "the columns it has are still set up";
}

TEST_F(LookupColumnsTest, YesNoCellsShowWordsAndSwitchOnClick)
{
    rows("INSERT INTO Users (UserId, UserName, AutoNotify) VALUES (?, ?, ?)", {{"ann", "Ann", true}, {"bob", "Bob", false}});
    BoundGrid g(m_db, "Users");
    QStringList find;
    SetLookupColumns(*g.grid, "Users", find);
    const int notify = g.grid->ColumnIndex("AutoNotify");
    EXPECT_EQ(g.grid->CellText(0, notify), "Yes");
    EXPECT_EQ(g.grid->CellText(1, notify), "No");

    // Emitting the signal stands for a mouse click on bob's cell and switches it from No to Yes.
    // The new value reaches the table only once the record is left.
    emit g.grid->clicked(g.grid->model()->index(1, notify));
    g.data->MoveFirst();   // leaving the row stores it
    EXPECT_EQ(scalar("SELECT AutoNotify FROM Users WHERE UserId = 'bob'"), "True");
    // The same the other way round: ann's Yes becomes No, and moving to the last row leaves hers.
    emit g.grid->clicked(g.grid->model()->index(0, notify));
    g.data->MoveLast();
    EXPECT_EQ(scalar("SELECT AutoNotify FROM Users WHERE UserId = 'ann'"), "False");
}

TEST_F(LookupColumnsTest, FindColumnsGetACellButtonAndTheTableToSearch)
{
    BoundGrid g(m_db, "Work_Groups");
    QStringList find;
    SetLookupColumns(*g.grid, "Work_Groups", find);
    const int notify = g.grid->ColumnIndex("NotifyUser");
    // The find list runs parallel to the grid's columns: entry i names the table to search for
    // column i and is empty where there is none.
    ASSERT_EQ(find.size(), g.grid->ColumnCount());
    EXPECT_TRUE(g.grid->Column(notify).button);
    EXPECT_EQ(find[notify], "Users");
    EXPECT_TRUE(g.grid->Column(g.grid->ColumnIndex("AutoNotify")).yesNo);
    for (int i = 0; i < find.size(); ++i)
        if (i != notify)
            EXPECT_TRUE(find[i].isEmpty()) << i;
}

TEST_F(LookupColumnsTest, TablesWithoutSetUpKeepPlainColumnsAndTextLengthsFollowTheFields)
{
    BoundGrid g(m_db, "Locations");
    QStringList find;
    SetLookupColumns(*g.grid, "Locations", find);
    orvane::SetTextColumnWidths(*g.grid);
    for (int i = 0; i < g.grid->ColumnCount(); ++i) {
        const ui::GridColumn& c = g.grid->Column(i);
        EXPECT_FALSE(c.dropDown || c.yesNo || c.button) << i;
    }
    // SetTextColumnWidths shows its effect in maxLength, the number of characters taken from the
    // field's size.
    EXPECT_EQ(g.grid->Column(g.grid->ColumnIndex("LocationName")).maxLength, 50);
    EXPECT_EQ(g.grid->Column(g.grid->ColumnIndex("Address")).maxLength, 255);
}

class RebuildEscalationTest : public LookupsTest {};

TEST_F(RebuildEscalationTest, OneRowPerDistinctIdAndStaleIdsGo)
{
    // OLD has no row in Escalation_List and must go; MGMT is in both tables and must not end up
    // twice.
    rows("INSERT INTO Escalation (EscalationId) VALUES (?)", {{"OLD"}, {"MGMT"}});
    rows("INSERT INTO Escalation_List (EscalationId, UserId) VALUES (?, ?)",
         {{"MGMT", "ann"}, {"MGMT", "bob"}, {"SUPPORT", "ann"}, {"support", "cy"}, {"NIGHT", "dee"}});
    ASSERT_TRUE(orvane::RebuildEscalation(*m_db));
    // Five list rows make three ids: MGMT counts once for its two users, SUPPORT and support are
    // the same id, and NIGHT is new.
    EXPECT_EQ(scalar("SELECT Count(*) FROM Escalation"), "3");
    EXPECT_EQ(count("Escalation", "EscalationId = 'OLD'"), 0);
    for (const char* id : {"MGMT", "SUPPORT", "NIGHT"})
        EXPECT_EQ(count("Escalation", "EscalationId = ?", {QString::fromLatin1(id)}), 1) << id;
}

TEST_F(RebuildEscalationTest, AFailedRebuildLeavesTheOldRows)
{
    rows("INSERT INTO Escalation (EscalationId) VALUES (?)", {{"MGMT"}});
    rows("INSERT INTO Escalation_List (EscalationId, UserId) VALUES (?, ?)", {{"NIGHT", "dee"}});
    db::Database::Options quick;
    // A short wait for the lock lets the blocked rebuild give up quickly instead of holding up the
    // test.
    quick.busyTimeoutMs = 50;
    auto mine = db::Database::Open(dbFile(), quick);
    auto other = openDb();
    // The uncommitted insert on a second connection keeps the rebuild from writing, which is how
    // the failure is brought about.
    other->BeginTrans();
    other->Execute("INSERT INTO Escalation (EscalationId) VALUES ('HELD')");
    EXPECT_FALSE(orvane::RebuildEscalation(*mine));
    // Rolling back first removes HELD, so the checks see only what the failed rebuild left: MGMT
    // still there and no NIGHT.
    other->Rollback();
    EXPECT_EQ(scalar("SELECT EscalationId FROM Escalation"), "MGMT");
    EXPECT_EQ(count("Escalation"), 1);
}

} // namespace
