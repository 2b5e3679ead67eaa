/*
 * Checks the statements and writes behind item connections, sub-items and contract items straight
 * on the database, with no window involved. The writing functions report success, a row figure and
 * an error, and the tests then read the tables back through readDb() to see what was really
 * stored. The statement functions only return SQL text, which keysOf runs. Where two desks matter,
 * a second connection to the same file plays the other one, one step at a time or from its own
 * thread.
 */
#include "desk/inventory/ContractItems.h"
#include "desk/inventory/ItemConnections.h"
#include "desk/inventory/SubItems.h"
#include "db/DbError.h"
#include "support/WorkstationTest.h"

#include <atomic>
#include <set>
#include <thread>

namespace {

using namespace orvane::inventory;

// Three items, a contract covering one of them, and a second connection to
// the same database file standing for another desk.
class InventoryDataTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        testsupport::DatabaseTest::SetUp();
        // A fatal failure in the base ends only the base's SetUp, so without this check the
        // inserts would go on without a working database.
        if (HasFatalFailure())
            return;
        execute("INSERT INTO Items (ItemId, ProductCode, Description, Department, Location, ContractId) "
                "VALUES ('000001', 'PC', 'Desk PC', 'FIN', 'HQ', 'C-1')");
        execute("INSERT INTO Items (ItemId, ProductCode, Description) VALUES ('000002', 'MON', 'Monitor')");
        execute("INSERT INTO Items (ItemId, ProductCode, Description) VALUES ('000003', 'PRN', 'Printer')");
        execute("INSERT INTO Contracts (ContractId, WorkGroup) VALUES ('C-1', 'NET')");
        execute("INSERT INTO Contracts (ContractId, WorkGroup) VALUES ('C-2', 'NET')");
    }

    // Item_Connect as "ItemId>ChildItem:Product:Description" rows in key order.
    QStringList connections()
    {
        QStringList rows;
        // Columns are read by position below, so this relies on the table's order: item, connected
        // item, product, description. The sort makes the result independent of the order of
        // writing.
        auto rs = readDb()->OpenRecordset("SELECT * FROM Item_Connect ORDER BY ItemId, ChildItem",
                                          db::RecordsetType::Snapshot);
        for (; !rs->AtEOF(); rs->MoveNext())
            rows << rs->Text(0) + ">" + rs->Text(1) + ":" + rs->Text(2) + ":" + rs->Text(3);
        return rows;
    }
    // Item_Configuration of an item as "No:SubItemId" in number order.
    QStringList subItems(const QString& itemId)
    {
        QStringList rows;
        // The item id is bound to the question mark as a value, so an id with a quote in it needs
        // no doubling.
        auto rs = readDb()->OpenRecordset(
            "SELECT SubItemNo, SubItemId FROM Item_Configuration WHERE ItemId = ? ORDER BY SubItemNo",
            db::RecordsetType::Snapshot, {itemId});
        for (; !rs->AtEOF(); rs->MoveNext())
            rows << rs->Text(0) + ":" + rs->Text(1);
        return rows;
    }
    // The rows a statement lists, by their first column.
    QStringList keysOf(const QString& statement)
    {
        QStringList keys;
        auto rs = readDb()->OpenRecordset(statement, db::RecordsetType::Snapshot);
        for (; !rs->AtEOF(); rs->MoveNext())
            keys << rs->Text(0);
        return keys;
    }
    // Only the id varies, since the numbering tests tell sub-items apart by it alone.
    SubItemDetails part(const QString& id) { return SubItemDetails{id, "RAM", "M-1", "Memory"}; }
};

TEST_F(InventoryDataTest, ConnectingWritesBothRowsAndEachSideListsTheOther)
{
    // The connecting side brings its own product and description, which go into the mirror row.
    // Those of the other item are looked up in Items.
    const ConnectingItem a{"000001", "PC", "Desk PC"};
    auto out = ConnectItems(*m_db, a, "000002");
    ASSERT_TRUE(out.ok) << out.errorText.toStdString();
    // One row for each direction: 000001 to 000002 and 000002 to 000001.
    EXPECT_EQ(out.rows, 2);
    EXPECT_EQ(connections(), (QStringList{"000001>000002:MON:Monitor", "000002>000001:PC:Desk PC"}));
    EXPECT_EQ(keysOf(ConnectionsStatement("000001")).size(), 1);
    // The first column of the statement is the item itself, so it is narrowed to ChildItem to read
    // the other side.
    EXPECT_EQ(scalar(ConnectionsStatement("000002").replace("SELECT *", "SELECT ChildItem")), "000001");

    // Again, from either side: nothing more is written and nothing fails.
    out = ConnectItems(*m_db, a, "000002");
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.rows, 0);
    out = ConnectItems(*m_db, ConnectingItem{"000002", "MON", "Monitor"}, "000001");
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.rows, 0);
    EXPECT_EQ(connections().size(), 2);

    // Later changes of the connected item do not reach the copies.
    execute("UPDATE Items SET Description = 'Wide monitor' WHERE ItemId = '000002'");
    EXPECT_EQ(connections().first(), "000001>000002:MON:Monitor");
}

TEST_F(InventoryDataTest, AHalfPairIsMadeWholeAndNothingIsConnectedToItselfOrToAGoneItem)
{
    // Only one direction is put in by hand, so connecting the two has just the mirror row left to
    // write and reports 1.
    execute("INSERT INTO Item_Connect (ItemId, ChildItem, Product, Description) VALUES ('000001', '000003', 'PRN', 'Printer')");
    auto out = ConnectItems(*m_db, ConnectingItem{"000001", "PC", "Desk PC"}, "000003");
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.rows, 1);
    EXPECT_EQ(connections(), (QStringList{"000001>000003:PRN:Printer", "000003>000001:PC:Desk PC"}));

    EXPECT_EQ(ConnectItems(*m_db, ConnectingItem{"000001", "PC", "Desk PC"}, "000001").rows, 0);
    // There is no item 000099 to copy a product and description from, so no row is written in
    // either direction.
    EXPECT_EQ(ConnectItems(*m_db, ConnectingItem{"000001", "PC", "Desk PC"}, "000099").rows, 0);
    EXPECT_EQ(connections().size(), 2);
    // The pick list leaves out the item itself.
    EXPECT_EQ(keysOf(ConnectionPickListStatement("000001")), (QStringList{"000002", "000003"}));
}

TEST_F(InventoryDataTest, AConnectionIsWrittenWholeOrNotAtAll)
{
    // The second row cannot be written (the mirror's product is too long for
    // its column): the first row must not stay behind on its own.
    const ConnectingItem a{"000001", QString(60, 'X'), "Desk PC"};
    auto out = ConnectItems(*m_db, a, "000002");
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.errorNumber, 0);
    EXPECT_TRUE(connections().isEmpty());
    // The failed write must also end its transaction, or the desk's next changes would be caught
    // up in it.
    EXPECT_FALSE(m_db->InTransaction());
}

TEST_F(InventoryDataTest, DeletingOnEitherSideRemovesThePairAndAnItemTakesAllItsConnections)
{
    ConnectItems(*m_db, ConnectingItem{"000001", "PC", "Desk PC"}, "000002");
    ConnectItems(*m_db, ConnectingItem{"000001", "PC", "Desk PC"}, "000003");
    ConnectItems(*m_db, ConnectingItem{"000002", "MON", "Monitor"}, "000003");
    // Three pairs of two rows each.
    ASSERT_EQ(connections().size(), 6);

    // On B's tab the row is (B, A).
    auto out = DeleteConnection(*m_db, "000002", "000001");
    EXPECT_TRUE(out.ok);
    // Both directions go whichever item is named first, so the user may delete from either item's
    // tab.
    EXPECT_EQ(out.rows, 2);
    EXPECT_EQ(connections(), (QStringList{"000001>000003:PRN:Printer", "000002>000003:PRN:Printer",
                                          "000003>000001:PC:Desk PC", "000003>000002:MON:Monitor"}));
    // A pair missing its mirror: the one row goes, nothing else.
    execute("DELETE FROM Item_Connect WHERE ItemId = '000003' AND ChildItem = '000002'");
    EXPECT_EQ(DeleteConnection(*m_db, "000002", "000003").rows, 1);

    // What is left are the two rows between 000001 and 000003. Both name 000003, one as the item
    // and one as the connected item, and both must go.
    EXPECT_EQ(DeleteItemConnections(*m_db, "000003").rows, 2);
    EXPECT_TRUE(connections().isEmpty());
}

TEST_F(InventoryDataTest, AKeyHoldingAQuoteIsAValueInEveryStatement)
{
    execute("INSERT INTO Items (ItemId, ProductCode, Description, ContractId) VALUES ('O''Neil-1', 'PC', 'Laptop', 'C''Q')");
    execute("INSERT INTO Contracts (ContractId) VALUES ('C''Q')");
    ConnectItems(*m_db, ConnectingItem{"O'Neil-1", "PC", "Laptop"}, "000002");
    AddSubItem(*m_db, "O'Neil-1", part("S1"));
    // The first column here is the owning item and not the connected one, so the quoted key itself
    // is expected back.
    EXPECT_EQ(keysOf(ConnectionsStatement("O'Neil-1")), QStringList{"O'Neil-1"});
    // Leaves out the item itself, but still offers 000002, although the two are connected.
    EXPECT_EQ(keysOf(ConnectionPickListStatement("O'Neil-1")), (QStringList{"000001", "000002", "000003"}));
    EXPECT_EQ(keysOf(SubItemsStatement("O'Neil-1")), QStringList{"O'Neil-1"});
    EXPECT_EQ(keysOf(ContractItemsStatement("C'Q")), QStringList{"O'Neil-1"});
    EXPECT_EQ(keysOf(ContractPickListStatement("C'Q")), (QStringList{"000001", "000002", "000003"}));
    // A key that tries to end the text: still just a value.
    EXPECT_TRUE(keysOf(ContractItemsStatement("x' OR 'a'='a")).isEmpty());
}

TEST_F(InventoryDataTest, SubItemsAreNumberedInOrderAndClosedUpAfterADelete)
{
    // An item without sub-items starts at 1.
    EXPECT_EQ(NextSubItemNumber(*m_db, "000001"), 1);
    for (const char* id : {"A", "B", "C"}) {
        auto out = AddSubItem(*m_db, "000001", part(id));
        ASSERT_TRUE(out.ok) << out.errorText.toStdString();
    }
    AddSubItem(*m_db, "000002", part("X"));
    EXPECT_EQ(subItems("000001"), (QStringList{"1:A", "2:B", "3:C"}));

    // B, number 2, goes and C moves from 3 to 2, so the numbers never have a gap and the next free
    // one is 3 again.
    auto out = DeleteSubItem(*m_db, "000001", 2);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.rows, 1);
    EXPECT_EQ(subItems("000001"), (QStringList{"1:A", "2:C"}));
    EXPECT_EQ(NextSubItemNumber(*m_db, "000001"), 3);
    // For an added sub-item, rows holds the number it was given and not a count of rows written:
    // the third one reports 3.
    EXPECT_EQ(AddSubItem(*m_db, "000001", part("D")).rows, 3);
    EXPECT_EQ(subItems("000001"), (QStringList{"1:A", "2:C", "3:D"}));

    // The first row goes: every number moves up by one.
    DeleteSubItem(*m_db, "000001", 1);
    EXPECT_EQ(subItems("000001"), (QStringList{"1:C", "2:D"}));
    // Another item's sub-items are not touched.
    EXPECT_EQ(subItems("000002"), QStringList{"1:X"});

    // The only sub-item: none left, the next is 1.
    DeleteSubItem(*m_db, "000002", 1);
    EXPECT_TRUE(subItems("000002").isEmpty());
    EXPECT_EQ(AddSubItem(*m_db, "000002", part("Y")).rows, 1);
}

TEST_F(InventoryDataTest, ASubItemMayBeSavedEmptyAndEditedInPlace)
{
    // No field is required; the empty sub-item still gets a number, and that number is how the
    // update below finds it.
    auto out = AddSubItem(*m_db, "000001", SubItemDetails{});
    ASSERT_TRUE(out.ok) << out.errorText.toStdString();
    EXPECT_EQ(out.rows, 1);
    out = UpdateSubItem(*m_db, "000001", 1, SubItemDetails{"SN-9", "RAM", "M-2", "Memory 16 GB"});
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.rows, 1);
    // Needs no condition, because the table holds this one row.
    EXPECT_EQ(scalar("SELECT SubItemId & '|' & Product & '|' & ModelNo & '|' & Description FROM Item_Configuration"),
              "SN-9|RAM|M-2|Memory 16 GB");
    // A sub-item another desk deleted: a failure, not a silent success.
    out = UpdateSubItem(*m_db, "000001", 7, SubItemDetails{});
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.errorNumber, db::err::RecordDeleted);
    // Too long for its column: refused, the row as it was.
    out = UpdateSubItem(*m_db, "000001", 1, SubItemDetails{QString(21, 'x'), {}, {}, {}});
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(scalar("SELECT SubItemId FROM Item_Configuration"), "SN-9");
}

TEST_F(InventoryDataTest, ASubItemAddedByAnotherDeskMeanwhileGetsANumberOfItsOwn)
{
    // This desk shows the next number while the other desk saves first.
    auto other = openDb();
    EXPECT_EQ(NextSubItemNumber(*m_db, "000001"), 1);
    EXPECT_EQ(AddSubItem(*other, "000001", part("theirs")).rows, 1);
    // The number read earlier was 1, but AddSubItem works it out afresh when it writes, finds 1
    // taken and uses 2.
    EXPECT_EQ(AddSubItem(*m_db, "000001", part("mine")).rows, 2);
    EXPECT_EQ(subItems("000001"), (QStringList{"1:theirs", "2:mine"}));
    other->Close();
}

// Each thread opens a connection of its own, as two real desks would, and adds 15 sub-items to the
// same item. All 30 must be stored, whichever desk gets its turn first.
TEST_F(InventoryDataTest, TwoDesksAddingAtOnceGetDistinctNumbers)
{
    constexpr int kEach = 15;
    // Atomic because both threads may count a failure at the same moment.
    std::atomic<int> failures{0};
    auto desk = [&](const QString& name) {
        auto database = db::Database::Open(dbFile());
        for (int i = 0; i < kEach; ++i)
            if (!AddSubItem(*database, "000003", part(name + QString::number(i))).ok)
                ++failures;
        database->Close();
    };
    std::thread one(desk, QStringLiteral("a"));
    std::thread two(desk, QStringLiteral("b"));
    // Both threads use this test's local variables by reference, so they must end before those are
    // read or go away.
    one.join();
    two.join();
    EXPECT_EQ(failures.load(), 0);
    const QStringList rows = subItems("000003");
    ASSERT_EQ(rows.size(), 2 * kEach);
    // Rows come in number order, so row 0 must begin with "1:" and row 29 with "30:", which rules
    // out gaps and doubles. The colon keeps 1 from matching 10.
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i].startsWith(QString::number(i + 1) + ":")) << rows[i].toStdString();
}

TEST_F(InventoryDataTest, ContractItemsAreAddedMovedAndRemoved)
{
    EXPECT_EQ(keysOf(ContractItemsStatement("C-1")), QStringList{"000001"});
    // Leaves out the contract's own item 000001. C-2 has no items yet, so it is offered all three,
    // the one held by C-1 included.
    EXPECT_EQ(keysOf(ContractPickListStatement("C-1")), (QStringList{"000002", "000003"}));
    EXPECT_EQ(keysOf(ContractPickListStatement("C-2")), (QStringList{"000001", "000002", "000003"}));

    EXPECT_EQ(AddItemToContract(*m_db, "C-2", "000002").rows, 1);
    // An item of another contract moves.
    EXPECT_EQ(AddItemToContract(*m_db, "C-2", "000001").rows, 1);
    EXPECT_TRUE(keysOf(ContractItemsStatement("C-1")).isEmpty());
    EXPECT_EQ(keysOf(ContractItemsStatement("C-2")), (QStringList{"000001", "000002"}));

    // The item id is enough, because an item belongs to one contract at most.
    EXPECT_EQ(RemoveItemFromContract(*m_db, "000001").rows, 1);
    EXPECT_EQ(keysOf(ContractItemsStatement("C-2")), QStringList{"000002"});
    EXPECT_EQ(scalar("SELECT IIf(ContractId Is Null, 'null', ContractId) FROM Items WHERE ItemId = '000001'"), "null");
    EXPECT_EQ(count("Items"), 3);
    // An item that does not exist gives 0 rows, which is how a caller can tell that nothing was
    // added.
    EXPECT_EQ(AddItemToContract(*m_db, "C-2", "000099").rows, 0);
}

} // namespace
