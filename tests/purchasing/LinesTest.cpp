/*
 * Exercises adding, changing and deleting the lines of orders and requisitions, and the removal
 * and numbering of whole documents. Tests call the purchasing functions on a real database and
 * then query the tables, so that stored numbers and totals are checked along with return values.
 * Line numbers have to run from 1 without gaps, and the owner's stored total has to follow each
 * item line change. Separate connections are opened where two writers must compete for the same
 * file.
 */
#include "PurchasingFixture.h"

#include "desk/purchasing/PurchaseLines.h"
#include "desk/purchasing/RequisitionImport.h"

#include <atomic>
#include <thread>

using namespace orvane::purchasing;

namespace {

class LinesTest : public PurchasingDbTest {
protected:
    // Reads the total from the owner's row, so a test sees what was stored and not what a call
    // returned. Table and key names cannot be bound as parameters and are put into the text; the
    // number is bound.
    QString total(const char* table, const char* key, int owner)
    {
        return AmountText(
            m_db->QueryValue(QStringLiteral("SELECT TotalCost FROM [%1] WHERE [%2] = ?").arg(table, key), {owner}).value());
    }
};

} // namespace

TEST_F(LinesTest, LinesAreNumberedOnAndADeleteClosesTheGapInLineOrder)
{
    // Both kinds go through the same steps, with Tables(kind) giving the table and key names to
    // check.
    for (DocKind kind : {DocKind::Order, DocKind::Requisition}) {
        const DocumentTables& t = Tables(kind);
        kind == DocKind::Order ? addOrder(4) : addRequisition(4);
        int no = 0;
        for (const char* d : {"one", "two", "three"}) {
            // The line's own number is passed as 0; the number really given comes back through the
            // last argument.
            AddItemLine(*m_db, kind, 4, {0, "", d, 1, 0, 1.0}, &no);
        }
        EXPECT_EQ(no, 3);
        EXPECT_EQ(lineList(t.items, t.key, 4), QStringList({"1:one", "2:two", "3:three"}));
        const DocumentTotals after = DeleteItemLine(*m_db, kind, 4, 2);
        EXPECT_EQ(lineList(t.items, t.key, 4), QStringList({"1:one", "2:three"})) << t.table.toStdString();
        EXPECT_EQ(after.totalText(), "2.00");
        EXPECT_EQ(total(t.table.toLatin1(), t.key.toLatin1(), 4), "2.00");
        // Number 2 now means "three", after the renumbering. 1.00 + 3 x 1.00 plus 10% is 1.00 +
        // 3.30 = 4.30.
        ChangeItemLine(*m_db, kind, 4, 2, {0, "", "three", 3, 10, 1.0});
        EXPECT_EQ(total(t.table.toLatin1(), t.key.toLatin1(), 4), "4.30");
    }
}

TEST_F(LinesTest, RenumberingOverHandMadeGapsNeverCollides)
{
    addOrder(1);
    // Each description holds the line's starting number, so the list afterwards shows which line
    // moved where: 4 becomes 2 and 9 becomes 3.
    for (int n : {1, 3, 4, 9})
        addLine("Order_Items", {1, n, QVariant(), QString::number(n), 1, 0, 1});
    DeleteItemLine(*m_db, DocKind::Order, 1, 3);
    EXPECT_EQ(lineList("Order_Items", "OrderNo", 1), QStringList({"1:1", "2:4", "3:9"}));
    // A new line follows the highest number.
    int no = 0;
    AddItemLine(*m_db, DocKind::Order, 1, {0, "", "new", 1, 0, 1}, &no);
    // The gaps are closed by now, so the highest number is 3 and not 9.
    EXPECT_EQ(no, 4);
}

TEST_F(LinesTest, BudgetLinesRenumberAndLeaveTheTotalsAlone)
{
    addOrder(2);
    AddItemLine(*m_db, DocKind::Order, 2, {0, "", "PC", 2, 10, 10.0});
    for (const char* code : {"CAPEX", "OPEX", "TRAIN"})
        AddBudgetLine(*m_db, DocKind::Order, 2, {0, code, 5.0});
    // The line is picked by the number argument, here 1; the 0 inside the struct plays no part. An
    // amount of 99 would show if budgets leaked into the totals.
    ChangeBudgetLine(*m_db, DocKind::Order, 2, 1, {0, "CAPEX", 99.0});
    DeleteBudgetLine(*m_db, DocKind::Order, 2, 1);
    const auto lines = ReadBudgetLines(*m_db, DocKind::Order, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].itemNo, 1);
    EXPECT_EQ(lines[0].budgetCode, "OPEX");
    EXPECT_EQ(lines[1].itemNo, 2);
    EXPECT_EQ(lines[1].budgetCode, "TRAIN");
    // Still 2 x 10.00 plus 10% from the one item line, of which 2.00 is tax.
    EXPECT_EQ(total("Orders", "OrderNo", 2), "22.00");
    EXPECT_EQ(AmountText(m_db->QueryValue("SELECT SalesTax FROM Orders WHERE OrderNo = 2").value()), "2.00");
}

TEST_F(LinesTest, AnOwnerThatIsGoneOrNeverSavedTakesNoLine)
{
    // 0 stands for a document never saved, 77 for one with no row in the table.
    for (int owner : {0, 77}) {
        // A plain try block is used because the error number is checked too; reaching ADD_FAILURE
        // means nothing was thrown.
        try {
            AddItemLine(*m_db, DocKind::Order, owner, {0, "", "x", 1, 0, 1});
            ADD_FAILURE() << owner;
        } catch (const db::Error& e) {
            EXPECT_EQ(e.number(), db::err::RecordDeleted);
        }
        EXPECT_THROW(AddBudgetLine(*m_db, DocKind::Requisition, owner, {0, "X", 1}), db::Error);
    }
    EXPECT_EQ(count("Order_Items"), 0);
    EXPECT_EQ(count("Requisition_Budgetting"), 0);
    addOrder(5);
    EXPECT_THROW(ChangeItemLine(*m_db, DocKind::Order, 5, 1, {0, "", "x", 1, 0, 1}), db::Error);
    EXPECT_THROW(DeleteItemLine(*m_db, DocKind::Order, 5, 1), db::Error);
    EXPECT_EQ(UnsavedLineText(DocKind::Order), "Unable to add new item.\n\nYou must first save the current order.");
    EXPECT_EQ(UnsavedBudgetText(DocKind::Requisition),
              "Unable to add new budget item.\n\nYou must first save the current requisition.");
}

TEST_F(LinesTest, TwoUsersAddingToOneOrderAtOnceGetDistinctNumbers)
{
    addOrder(9);
    constexpr int kEach = 25;
    std::atomic<int> failures{0};
    // Each thread opens its own connection, so the two compete as separate programs would. The 20
    // second busy timeout lets a writer wait for the other's lock. Failures are counted, so one
    // refused line does not end the loop.
    auto worker = [&](const QString& who) {
        db::Database::Options options;
        options.busyTimeoutMs = 20000;
        auto connection = db::Database::Open(dbFile(), options);
        for (int i = 0; i < kEach; ++i) {
            try {
                AddItemLine(*connection, DocKind::Order, 9, {0, "", who, 1, 0, 1.0});
            } catch (const db::Error&) {
                ++failures;
            }
        }
        connection->Close();
    };
    std::thread a(worker, QStringLiteral("a"));
    std::thread b(worker, QStringLiteral("b"));
    // Both threads use locals of this test by reference, so they must be joined before those are
    // read or go out of scope.
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    const auto lines = ReadItemLines(*m_db, DocKind::Order, 9);
    ASSERT_EQ(lines.size(), size_t(2 * kEach));
    // Numbers 1 to 50 without a gap or a repeat show that no two adds drew the same number.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].itemNo, int(i) + 1);
    // 50 lines at 1.00 each; a lost total update would leave less.
    EXPECT_EQ(total("Orders", "OrderNo", 9), "50.00");
}

TEST_F(LinesTest, DeletingADocumentTakesEverythingOfItInOneTransaction)
{
    // Order 2 gets the same rows as order 1 and must keep them all when order 1 goes.
    for (int no : {1, 2}) {
        addOrder(no);
        AddItemLine(*m_db, DocKind::Order, no, {0, "", "l", 1, 0, 1});
        AddBudgetLine(*m_db, DocKind::Order, no, {0, "B", 1});
        m_db->Execute("INSERT INTO Object_Links (TableName, RecordKey) VALUES ('Orders', ?)", {QString::number(no)});
        m_db->Execute("INSERT INTO Order_Imports (OrderNo, RequisitionNo) VALUES (?, 3)", {no});
    }
    // Another program holds the write lock: nothing of order 1 goes.
    {
        auto other = openDb();
        other->BeginTrans();
        other->Execute("UPDATE Orders SET Supplier = 'HELD' WHERE OrderNo = 1");
        db::Database::Options quick;
        // A short wait makes the refused delete fail quickly.
        quick.busyTimeoutMs = 100;
        auto mine = db::Database::Open(dbFile(), quick);
        EXPECT_THROW(DeleteDocument(*mine, DocKind::Order, 1), db::Error);
        // Has to come before the real delete below, which would otherwise meet the same lock.
        other->Rollback();
    }
    EXPECT_EQ(count("Order_Items", "OrderNo = 1"), 1);
    EXPECT_EQ(count("Object_Links", "RecordKey = '1'"), 1);

    DeleteDocument(*m_db, DocKind::Order, 1);
    EXPECT_EQ(count("Orders", "OrderNo = 1"), 0);
    for (const char* table : {"Order_Items", "Order_Budgetting", "Order_Imports"})
        EXPECT_EQ(count(table, "OrderNo = 1"), 0) << table;
    EXPECT_EQ(count("Object_Links", "RecordKey = '1'"), 0);
    for (const char* table : {"Orders", "Order_Items", "Order_Budgetting", "Order_Imports"})
        EXPECT_EQ(count(table, "OrderNo = 2"), 1) << table;
    EXPECT_EQ(count("Object_Links", "RecordKey = '2'"), 1);
    // The order is gone, so deleting it again is an error and not a silent success.
    EXPECT_THROW(DeleteDocument(*m_db, DocKind::Order, 1), db::Error);

    addRequisition(5);
    AddItemLine(*m_db, DocKind::Requisition, 5, {0, "", "r", 1, 0, 1});
    AddBudgetLine(*m_db, DocKind::Requisition, 5, {0, "B", 1});
    m_db->Execute("INSERT INTO Object_Links (TableName, RecordKey) VALUES ('Requisitions', '5')");
    DeleteDocument(*m_db, DocKind::Requisition, 5);
    EXPECT_EQ(count("Requisition_Items") + count("Requisition_Budgetting") + count("Requisitions"), 0);
    EXPECT_EQ(count("Object_Links", "TableName = 'Requisitions'"), 0);
}

TEST_F(LinesTest, RequisitionsAddedElsewhereTakeTheSameCounter)
{
    // The counter stands at 10 while number 12 is already taken, so the draws give 11, then 13
    // after skipping 12.
    m_db->Execute("INSERT INTO Counters (FileName, LastNumber) VALUES ('Requisitions', 10)");
    addRequisition(12); // typed in by hand
    QString error;
    // The given RequisitionNo of 999 and the unknown column are both passed over: the row is saved
    // as 11.
    const auto first = AddRequisition(*m_db, {{"UserId", "jsmith"}, {"Status", "new"}, {"Comments", "A monitor"},
                                              {"RequisitionNo", 999}, {"NoSuchColumn", 1}},
                                      &error);
    EXPECT_EQ(first, 11) << error.toStdString();
    EXPECT_EQ(AddRequisition(*m_db, {{"Comments", "Cables"}}), 13);
    EXPECT_EQ(DrawDocumentNumber(*m_db, DocKind::Requisition), 14);
    EXPECT_EQ(scalar("SELECT UserId & '/' & Status & '/' & Comments FROM Requisitions WHERE RequisitionNo = 11"),
              "jsmith/new/A monitor");
    // A row the table refuses gives its number back.
    EXPECT_EQ(AddRequisition(*m_db, {{"UserId", QString(30, 'x')}}, &error), 0);
    EXPECT_FALSE(error.isEmpty());
    // The last number handed out was 14, so the refused row must not leave the counter at 15.
    EXPECT_EQ(scalar("SELECT LastNumber FROM Counters WHERE FileName = 'Requisitions'"), "14");
}
