/*
 * Prints an order and a requisition to PDF files and compares the text read back from them, line
 * by line. SetUp stores the same values under number 12 in both document tables, so the expected
 * blocks can be shared and only the differences are spelled out. The fixture's printed() lays out
 * the stored row, writes the file and returns its lines. Reading the finished PDF checks layout
 * and output in one go.
 */
#include "PurchasingFixture.h"

#include "desk/purchasing/PurchasePrint.h"
#include "print/Document.h"
#include "print/PdfText.h"

#include <QDir>

using namespace orvane::purchasing;

namespace {

// Runs of spaces shrink to one and blank lines are dropped, so expected texts do not depend on
// column positions. Two fields side by side come out as one line.
QStringList pdfLines(const QString& file)
{
    QStringList lines;
    for (QString line : pdfText(file, true).split(u'\n')) {
        line = line.simplified();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

class PurchasePrintTest : public PurchasingDbTest {
protected:
    void SetUp() override
    {
        PurchasingDbTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be checked
        // before the database is used.
        if (HasFatalFailure())
            return;
        // The print shows these names: "Compu Direct" beside the supplier's id, and "Capital
        // spend" in place of CAPEX.
        m_db->Execute("INSERT INTO Suppliers (Supplier, SupplierName) VALUES ('COMPU', 'Compu Direct')");
        m_db->Execute("INSERT INTO Budget_Codes (BudgetCode, Description) VALUES ('CAPEX', 'Capital spend')");
        for (const char* table : {"Orders", "Requisitions"}) {
            const QString key = QString(table) == "Orders" ? "OrderNo" : "RequisitionNo";
            m_db->Execute(QStringLiteral(
                              "INSERT INTO %1 (%2, Raised, UserId, Department, [Sub-Department], Location, Priority, "
                              "Supplier, Status, OurReference, SalesTax, TotalCost, DeliveryAddress, SupplierAddress, "
                              "SupplierRef, Comments, WorkGroup, Personnel, Allocated, AllocateNotes, ApprovedBy, "
                              "Approved, ApprovalRef, ApprovalNotes, Notes) VALUES (12, #3/4/2026 9:15:00#, 'ALEE', "
                              "'FIN', 'AP', 'HQ', '2', 'COMPU', 'OPEN', 'IT-7', 2, 22, '1 High St', '9 Low Rd', "
                              "'CD-1', 'Urgent', 'NET', 'Bob', #3/4/2026 10:00:00#, 'Asap', 'Dora', "
                              "#3/5/2026 11:00:00#, 'AP-9', 'Fine', 'Leave at desk')")
                              .arg(table, key));
            const QString items = QString(table) == "Orders" ? "Order_Items" : "Requisition_Items";
            // The bar and the semicolon in the description must reach the paper as plain text.
            addLine(items, {12, 1, "P", "Cable | grey; 2m", 2, 10, 10});
            const QString budgets = QString(table) == "Orders" ? "Order_Budgetting" : "Requisition_Budgetting";
            // No column list is given, so the values follow the table's own column order.
            m_db->Execute(QStringLiteral("INSERT INTO %1 VALUES (12, 1, 'CAPEX', 22)").arg(budgets));
        }
    }

    // The layout asks for fields by column name through the callback, which reads the snapshot's
    // current row. That row must therefore stay open until the layout returns. The print time is
    // fixed, so the footer can be compared exactly.
    QStringList printed(DocKind kind, bool budgets)
    {
        auto rs = m_db->OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(Tables(kind).table),
                                      db::RecordsetType::Snapshot);
        print::Document doc;
        LayOutPurchaseDocument(doc, kind, [&](const QString& c) { return rs->Value(c); }, m_db.get(),
                               {budgets, "tester", QDateTime(QDate(2026, 3, 6), QTime(8, 0))});
        // A new file name for each call, as one test prints twice.
        const QString file = QDir(dataFolder()).filePath(QStringLiteral("doc%1.pdf").arg(++m_files));
        EXPECT_TRUE(doc.writePdf(file));
        return pdfLines(file);
    }
    int m_files = 0;
};

const QStringList kHeader{
    "Raised: 3/4/2026 9:15:00 AM",
    "Current Status: OPEN Priority: 2",
    "Reference: IT-7",
    "User Id: ALEE",
    "Department: FIN Location: HQ",
    "Sub-Department: AP",
    "Delivery Address: 1 High St",
    "Supplier Name: Compu Direct Supplier Id: COMPU",
    "Address: 9 Low Rd",
    "Supplier Ref: CD-1",
};
// "Notes:" appears twice: first the allocation notes, then the approval notes.
const QStringList kAllocation{
    "Work Group: NET Personnel: Bob",
    "Allocated: 3/4/2026 10:00:00 AM",
    "Notes: Asap",
    "Approved: 3/5/2026 11:00:00 AM",
    "Approved By: Dora Approval Ref: AP-9",
    "Notes: Fine",
};
// The tax column shows the line's rate of 10, not an amount; the price gets two decimals.
const QStringList kItems{
    "Description Qty Sales Tax Unit Price",
    "Cable | grey; 2m 2 10 10.00",
};
// Both amounts come from the document's stored SalesTax and TotalCost, not from adding up the
// lines.
const QStringList kTotals{
    "Sales Tax: 2.00",
    "Total Value: 22.00",
    "Notes: Leave at desk",
    "3/6/2026 8:00:00 AM tester",
};

} // namespace

TEST_F(PurchasePrintTest, TheOrderAndTheRequisitionPrintTheirBlocksLinesAndTotals)
{
    const QStringList order = QStringList{"Orvane 3.3 Page 1", "Purchase Order", "Order No: 12"} + kHeader + kAllocation
                              + QStringList{"Order Items:"} + kItems
                              + QStringList{"Order Budgeting:", "Budget Category Allocated", "Capital spend 22.00"}
                              + kTotals;
    EXPECT_EQ(printed(DocKind::Order, true), order);

    // Unlike the order, the requisition prints its comments, between the header and the
    // allocation. With budgets switched off, the totals follow the items directly.
    const QStringList requisition = QStringList{"Orvane 3.3 Page 1", "Purchase Requisition", "Requisition No: 12"}
                                    + kHeader + QStringList{"Comments: Urgent"} + kAllocation
                                    + QStringList{"Requisition Items:"} + kItems + kTotals;
    EXPECT_EQ(printed(DocKind::Requisition, false), requisition);
}

TEST_F(PurchasePrintTest, NoBudgetLinesPrintTheCaptionRowAlone)
{
    m_db->Execute("DELETE FROM Order_Budgetting");
    m_db->Execute("DELETE FROM Order_Items");
    const QStringList lines = printed(DocKind::Order, true);
    const auto at = lines.indexOf("Order Items:");
    // indexOf gives -1 when the caption is missing, and the slice below would then make no sense.
    ASSERT_GE(at, 0);
    // Each caption row is followed at once by the next block. The tax stays 2.00 although no lines
    // are left, because it is a stored value.
    EXPECT_EQ(lines.mid(at, 5), QStringList({"Order Items:", "Description Qty Sales Tax Unit Price", "Order Budgeting:",
                                             "Budget Category Allocated", "Sales Tax: 2.00"}));
    // The order print has no comments row.
    EXPECT_FALSE(lines.join('\n').contains("Urgent"));
}
