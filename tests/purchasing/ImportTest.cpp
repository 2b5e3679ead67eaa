/*
 * Runs requisition imports against a test database and compares the outcome with lines worked out
 * by hand. Each test seeds orders and requisitions through the fixture, calls
 * ImportRequisitionItems, then reads the order's lines back as flat strings. Counts and totals
 * returned by the import are held against the stored rows. WasImported is asked before and after a
 * run, since the import itself leaves that record.
 */
#include "PurchasingFixture.h"

#include "desk/purchasing/PurchaseLines.h"
#include "desk/purchasing/RequisitionImport.h"

using namespace orvane::purchasing;

namespace {

class ImportTest : public PurchasingDbTest {
protected:
    // "n product description quantity tax price" of every order line.
    QStringList orderLines(int order)
    {
        QStringList out;
        // The texts go into one arg() call, which fills its places together, so a percent sign in
        // a description is not expanded again. An empty product leaves two spaces, as in "3  Free
        // text".
        for (const ItemLine& l : ReadItemLines(*m_db, DocKind::Order, order))
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(l.itemNo)
                       .arg(l.product, l.description, l.quantity.toString(), l.salesTax.toString(),
                            AmountText(l.unitPrice));
        return out;
    }
};

} // namespace

TEST_F(ImportTest, AnOrderWithoutLinesTakesTheRequisitionsLinesInTheirOrder)
{
    addOrder(1);
    addRequisition(7);
    addLine("Requisition_Items", {7, 2, "MOUSE", "Mouse", 4, 20, 9.5});
    addLine("Requisition_Items", {7, 1, "PC", "Desktop", 2, 20, 500});
    const ImportResult r = ImportRequisitionItems(*m_db, 1, 7);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.merged, 0);
    EXPECT_EQ(orderLines(1), QStringList({"1 PC Desktop 2 20 500.00", "2 MOUSE Mouse 4 20 9.50"}));
    // 2 x 500 plus 20% is 1200.00 and 4 x 9.50 plus 20% is 45.60, together 1245.60.
    EXPECT_EQ(r.totals.totalText(), "1245.60");
    EXPECT_EQ(AmountText(m_db->QueryValue("SELECT TotalCost FROM Orders WHERE OrderNo = 1").value()), "1245.60");
    // The requisition is left as it was.
    EXPECT_EQ(count("Requisition_Items", "RequisitionNo = 7"), 2);
    EXPECT_EQ(scalar("SELECT OrderNo FROM Requisitions WHERE RequisitionNo = 7"), "");
}

TEST_F(ImportTest, LinesMergeByProductAndKeepWhatTheOrderLineHas)
{
    addOrder(1);
    addLine("Order_Items", {1, 1, "P", "Order text", 2, 0, 0});
    addLine("Order_Items", {1, 2, "p", "Second P line", 1, 5, 3});
    addLine("Order_Items", {1, 3, QVariant(), "Free text", 1, 0, 1});
    addRequisition(3);
    addLine("Requisition_Items", {3, 1, "P", "Req text", 3, 10, 7.25});
    addLine("Requisition_Items", {3, 2, "Q", "Q text", 1, 0, 2});
    // The second Q merges into the line the first Q has just added: 1 + 4 = 5. The first Q's zero
    // rate is filled with 8, while its price of 2 stays.
    addLine("Requisition_Items", {3, 3, "Q", "", 4, 8, 9});
    addLine("Requisition_Items", {3, 4, QVariant(), "Free text", 2, 0, 1});
    const ImportResult r = ImportRequisitionItems(*m_db, 1, 3);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.merged, 2);
    // P: 2 + 3 = 5 on the first P line, its text kept, its empty rate and
    // price taken; Q twice becomes one line of 5 with the first line's
    // values; lines without a product stay apart.
    EXPECT_EQ(orderLines(1), QStringList({"1 P Order text 5 10 7.25", "2 p Second P line 1 5 3.00",
                                          "3  Free text 1 0 1.00", "4 Q Q text 5 8 2.00", "5  Free text 2 0 1.00"}));
}

TEST_F(ImportTest, ASecondImportIsKnownAndAddsTheQuantitiesAgainOnlyWhenRun)
{
    addOrder(1);
    addOrder(2);
    addRequisition(3);
    addLine("Requisition_Items", {3, 1, "P", "P", 3, 0, 1});
    EXPECT_FALSE(WasImported(*m_db, 1, 3));
    ImportRequisitionItems(*m_db, 1, 3);
    EXPECT_TRUE(WasImported(*m_db, 1, 3));
    EXPECT_FALSE(WasImported(*m_db, 2, 3));
    ImportRequisitionItems(*m_db, 1, 3);
    EXPECT_EQ(orderLines(1), QStringList({"1 P P 6 0 1.00"}));
    // The second run merges 3 + 3 = 6 and leaves one import row for the pair.
    EXPECT_EQ(count("Order_Imports"), 1);
    EXPECT_EQ(ImportAgainText(3, 1).toStdString(),
              "The items of requisition 3 have already been imported into order 1.\n\n"
              "Import them again and add their quantities once more?");
}

TEST_F(ImportTest, ARequisitionWithoutLinesChangesNoLineAndAGoneOrderNothing)
{
    addOrder(1);
    addLine("Order_Items", {1, 1, "P", "P", 2, 0, 1});
    addRequisition(4);
    ImportRequisitionItems(*m_db, 1, 4);
    EXPECT_EQ(orderLines(1), QStringList({"1 P P 2 0 1.00"}));
    // With a line to bring over, the throw comes from the missing order 99 and not from an empty
    // requisition.
    addLine("Requisition_Items", {4, 1, "P", "P", 1, 0, 1});
    EXPECT_THROW(ImportRequisitionItems(*m_db, 99, 4), db::Error);
    EXPECT_EQ(count("Order_Items"), 1);
}

TEST_F(ImportTest, ADatabaseWithoutTheImportsTableGetsIt)
{
    m_db->DeleteTable("Order_Imports");
    addOrder(1);
    addRequisition(2);
    // Without the table the question is answered with false and does not throw.
    EXPECT_FALSE(WasImported(*m_db, 1, 2));
    // Requisition 2 has no lines, yet the run is still recorded as an import.
    ImportRequisitionItems(*m_db, 1, 2);
    EXPECT_TRUE(WasImported(*m_db, 1, 2));
}
