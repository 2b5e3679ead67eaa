/*
 * Drives deletion in the table listings through toolbar button 2 and compares what is left in the
 * database with what the listing shows. Each test inserts its rows, opens a listing, queues the
 * answers to the message boxes, and then presses the button or calls the delete directly. Answers
 * must be queued before the press, because the boxes come up while it runs. Highlighted rows are
 * deleted as a group, and with none highlighted the current row goes. Checks cover child rows and
 * links as well as the record itself, since a record and its dependants must go or stay together.
 */
#include "ListingsFixture.h"

#include <QItemSelectionModel>

using namespace orvane;
using Answer = ui::Msg::Answer;

namespace {

class DeleteRecordsTest : public ListingsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it provides the database reopened below. A fatal
        // failure there returns only from that function, so it has to be tested for before m_db is
        // used.
        ListingsTest::SetUp();
        if (HasFatalFailure())
            return;
        // A lock held by another connection is given up on quickly here.
        m_db->Close();
        db::Database::Options options;
        // With 50 ms the delete of a locked row fails almost at once, which keeps the test with
        // the competing connection short.
        options.busyTimeoutMs = 50;
        m_db = db::Database::Open(dbFile(), options);
        openSession("admin");
        // The data controls have to be given the reopened database, since the connection closed
        // above can no longer serve them.
        ui::DataControl::ShareDatabase(m_db);
    }
    static void highlight(TableListing* listing, const std::vector<int>& rows)
    {
        // Rows are zero-based positions in the grid, not record keys. Select without Clear adds to
        // the selection, so {0, 1, 2} ends with three whole rows highlighted, and an empty list
        // leaves the selection as it was.
        ui::Grid* grid = listing->TDBGrid1();
        for (int row : rows)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The table and column names become part of the SQL text, while the number is bound. For
    // example, ("Order_Items", "OrderNo", 2) counts the rows where OrderNo = 2.
    int lines(const QString& table, const QString& owner, int number)
    {
        return count(table, owner + " = ?", {number});
    }
    int links(const QString& kind, int number)
    {
        // The key is passed as text, so order 2 is looked up as '2' together with its table name.
        // The same number under another table name is not counted.
        return count("Object_Links", "TableName = ? AND RecordKey = ?", {kind, QString::number(number)});
    }
};

TEST_F(DeleteRecordsTest, ThreeHighlightedOrdersOneHeldByAnotherConnectionTwoGo)
{
    addOrder(1, 2);
    addOrder(2, 3);
    addOrder(3, 1);
    addOrder(4, 1);
    auto other = openDb();
    // The second connection holds order 2 while its delete runs, and lets go after.
    SetDeleteUnitHook([&](const QString&, const QVariant& key) {
        // The hook gets the key of each record about to be deleted. At 2 the uncommitted update
        // takes the lock, so that delete fails, and at 3 the rollback frees the database again.
        // This relies on order 2 being handled before order 3.
        if (key.toInt() == 2) {
            other->BeginTrans();
            other->Execute("UPDATE Orders SET Supplier = 'HELD' WHERE OrderNo = 2");
        } else if (key.toInt() == 3 && other->InTransaction()) {
            other->Rollback();
        }
    });
    TableListing* listing = openListing("Orders");
    highlight(listing, {0, 1, 2});
    // Yes answers the question for the whole group, and Ok dismisses the report about order 2. A
    // refused record therefore does not stop the ones after it.
    script.Answer(Answer::Yes).Answer(Answer::Ok);
    listing->Toolbar()->PressButton(2);

    ASSERT_EQ(script.Messages().size(), 2u);
    EXPECT_EQ(script.Messages()[0].text, "Deleting highlighted records from database.\n\nAre you sure?");
    EXPECT_EQ(script.Messages()[0].title, "Delete Highlighted Records");
    EXPECT_EQ(script.Messages()[1].text, "Unable to delete purchase order: 2.\nIt is locked by another user.");
    EXPECT_EQ(script.Messages()[1].icon, ui::Msg::Icon::Exclamation);

    EXPECT_EQ(scalar("SELECT OrderNo FROM Orders WHERE OrderNo < 4"), "2");
    // Order 2 stays because it was locked and order 4 because it was never highlighted.
    EXPECT_EQ(count("Orders"), 2);
    EXPECT_EQ(lines("Order_Items", "OrderNo", 2), 3);
    EXPECT_EQ(lines("Order_Budgetting", "OrderNo", 2), 3);
    EXPECT_EQ(links("Orders", 2), 1);
    for (int gone : {1, 3}) {
        EXPECT_EQ(lines("Order_Items", "OrderNo", gone), 0);
        EXPECT_EQ(lines("Order_Budgetting", "OrderNo", gone), 0);
        EXPECT_EQ(links("Orders", gone), 0);
    }
    // The refreshed listing shows what is left, counted again.
    EXPECT_EQ(countShown(listing), "2");
    // Order 2 was highlighted and is still listed, yet its highlight does not survive the refresh
    // either.
    EXPECT_TRUE(listing->TDBGrid1()->SelectedBookmarks().isEmpty());
}

// One parent record with its surroundings: the statements that create it, then the row counts
// expected once it has been deleted.
struct UnitCase {
    const char* table;
    std::vector<const char*> setup;
    // table, condition, rows left
    std::vector<std::tuple<const char*, const char*, int>> left;
};

// The cases mix rows that must go with near misses that must stay. Deleting requisition 8 removes
// its own link but keeps the 'Orders' link with the same key 8, and deleting order 6 keeps the
// import row of order 7. Contracts and templates go alone, leaving the order item and the template
// activity behind.
const UnitCase kUnits[] = {
    {"Requisitions",
     {"INSERT INTO Requisitions (RequisitionNo) VALUES (8)",
      "INSERT INTO Requisition_Items (RequisitionNo, ItemNo) VALUES (8, 1)",
      "INSERT INTO Requisition_Items (RequisitionNo, ItemNo) VALUES (8, 2)",
      "INSERT INTO Requisition_Budgetting (RequisitionNo, ItemNo) VALUES (8, 1)",
      "INSERT INTO Object_Links (TableName, RecordKey) VALUES ('Requisitions', '8')",
      "INSERT INTO Object_Links (TableName, RecordKey) VALUES ('Orders', '8')"},
     {{"Requisitions", "RequisitionNo = 8", 0}, {"Requisition_Items", "RequisitionNo = 8", 0},
      {"Requisition_Budgetting", "RequisitionNo = 8", 0}, {"Object_Links", "TableName = 'Requisitions'", 0},
      {"Object_Links", "TableName = 'Orders'", 1}}},
    {"Orders",
     {"INSERT INTO Orders (OrderNo) VALUES (6)",
      "INSERT INTO Order_Imports (OrderNo, RequisitionNo) VALUES (6, 1)",
      "INSERT INTO Order_Imports (OrderNo, RequisitionNo) VALUES (7, 1)"},
     {{"Orders", "OrderNo = 6", 0}, {"Order_Imports", "OrderNo = 6", 0}, {"Order_Imports", "OrderNo = 7", 1}}},
    {"Contracts",
     {"INSERT INTO Contracts (ContractId) VALUES ('K-1')",
      "INSERT INTO Order_Items (OrderNo, ItemNo) VALUES (1, 1)"},
     {{"Contracts", "ContractId = 'K-1'", 0}, {"Order_Items", "OrderNo = 1", 1}}},
    {"Templates",
     {"INSERT INTO Templates (TemplateName) VALUES ('Reset')",
      "INSERT INTO Templates_Activity (TemplateName, ActNo) VALUES ('Reset', 1)"},
     {{"Templates", "TemplateName = 'Reset'", 0}, {"Templates_Activity", "TemplateName = 'Reset'", 1}}},
};

TEST_F(DeleteRecordsTest, ARowGoesWithExactlyItsChildRows)
{
    for (const UnitCase& c : kUnits) {
        SCOPED_TRACE(c.table);
        // All cases share one database and one script, so earlier messages are dropped to let the
        // count of one below apply to this case alone.
        script.Clear();
        for (const char* sql : c.setup)
            m_db->Execute(sql);
        TableListing* listing = openListing(c.table);
        script.Answer(Answer::Yes);
        listing->Toolbar()->PressButton(2);
        ASSERT_EQ(script.Messages().size(), 1u);
        EXPECT_EQ(script.Messages()[0].text,
                  "This operation will delete the selected record from the database.\n\nAre you sure?");
        EXPECT_EQ(script.Messages()[0].title, "Delete Current Record");
        for (const auto& [table, where, rows] : c.left)
            EXPECT_EQ(count(table, where), rows) << table << " " << where;
        // The set-up gives each listing a single record, so it is the current row without any
        // highlighting and the listing ends up empty.
        EXPECT_EQ(countShown(listing), "0");
    }
}

TEST_F(DeleteRecordsTest, NoChangesNothingAndKeepsTheHighlighting)
{
    struct Case {
        const char* name;
        // Grid rows to highlight; an empty list selects the path that asks about the current
        // record.
        std::vector<int> highlighted;
        const char* question;
        const char* title;
    };
    const Case cases[] = {
        {"two highlighted rows", {0, 1}, "Deleting highlighted records from database.\n\nAre you sure?",
         "Delete Highlighted Records"},
        {"the current row alone", {},
         "This operation will delete the selected record from the database.\n\nAre you sure?",
         "Delete Current Record"},
    };
    addOrder(1, 1);
    addOrder(2, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.Clear();
        TableListing* listing = openListing("Orders");
        highlight(listing, c.highlighted);
        script.Answer(Answer::No);
        listing->Toolbar()->PressButton(2);
        ASSERT_EQ(script.Messages().size(), 1u);
        EXPECT_EQ(script.Messages()[0].text, c.question);
        EXPECT_EQ(script.Messages()[0].title, c.title);
        EXPECT_EQ(script.Messages()[0].buttons, ui::Msg::Buttons::YesNo);
        EXPECT_EQ(count("Orders"), 2);
        EXPECT_EQ(lines("Order_Items", "OrderNo", 2), 1);
        EXPECT_EQ(countShown(listing), "2");
        // Besides the data, the position must be untouched: the listing still stands on order 1,
        // and the highlighted rows number 2 or 0 as before the question.
        EXPECT_EQ(currentKey(listing), "1");
        EXPECT_EQ(listing->TDBGrid1()->SelectedBookmarks().size(), qsizetype(c.highlighted.size()));
        // Closing the window keeps the two highlighted rows of the first case out of the second,
        // which needs none.
        listing->UnloadForm();
    }
}

TEST_F(DeleteRecordsTest, ContractsAreRefusedWithoutTheAdministrationRight)
{
    m_db->Execute("INSERT INTO Contracts (ContractId) VALUES ('K-1')");
    // The right is taken away before the listing is opened and the button pressed. The single
    // message is the refusal, so the user is never asked to confirm a delete that cannot happen.
    session().TablesAccess = 0;
    TableListing* listing = openListing("Contracts");
    script.Answer(Answer::Ok);
    listing->Toolbar()->PressButton(2);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text,
              "Unable to delete records from this listing.\n\nYou do not have access rights to this table.");
    EXPECT_EQ(script.Messages()[0].title, "Delete Current Record");
    EXPECT_EQ(count("Contracts"), 1);
}

TEST_F(DeleteRecordsTest, ListingsWithoutDeleteAndEmptyListingsDeleteNothing)
{
    addRequest("Current_Requests", 1, "Ann", "Stays");
    TableListing* requests = openListing("Current_Requests");
    // The delete is called directly here, not through the toolbar, so the listing itself has to
    // leave the request alone. No answer is queued for it.
    requests->DeleteCurrentRecord();
    EXPECT_EQ(count("Current_Requests"), 1);
    TableListing* orders = openListing("Orders");
    orders->Toolbar()->PressButton(2);   // nothing to delete, nothing asked
}

TEST_F(DeleteRecordsTest, AFailedChildDeleteKeepsTheWholeUnit)
{
    addOrder(5, 2);
    // Budget lines that cannot be deleted (their table is gone) make the
    // order stay with its item lines.
    m_db->DeleteTable("Order_Budgetting");
    TableListing* listing = openListing("Orders");
    script.Answer(Answer::Yes).Answer(Answer::Ok);
    listing->Toolbar()->PressButton(2);
    ASSERT_EQ(script.Messages().size(), 2u);
    // Only the start of the message is compared, as the reason that follows depends on the
    // database error.
    EXPECT_TRUE(script.Messages()[1].text.startsWith("Unable to delete purchase order: 5."));
    EXPECT_EQ(count("Orders"), 1);
    // Both item lines must still be there, whichever child table was tried first, because one
    // failed statement keeps the order and its rows together.
    EXPECT_EQ(lines("Order_Items", "OrderNo", 5), 2);
    EXPECT_EQ(countShown(listing), "1");
}

} // namespace
