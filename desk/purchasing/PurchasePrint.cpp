/*
 * Turns one stored order or requisition into a printable page: label and value rows, a framed
 * table of item lines, optionally one of budget lines, then the totals and the notes. Header
 * values come through the record reader; the lines and the looked-up names come from the database
 * when one is given. The sheet and the helpers here write into the same document, so the order of
 * the calls is the order on paper. A failed read of the lines costs their rows but not the rest of
 * the page.
 */
#include "desk/purchasing/PurchasePrint.h"

#include "common/Lookups.h"
#include "desk/purchasing/PurchaseLines.h"
#include "desk/purchasing/PurchaseTotals.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "print/Document.h"

#include <QList>
#include <QStringList>

namespace orvane::purchasing {

namespace {

// Four columns to match the four cells of an item row. The budget heading is laid on them too.
const QList<print::Column> kItemColumns{
    {4800}, {1200, print::Align::Right}, {1200, print::Align::Right}, {1500, print::Align::Right}};
const QList<print::Column> kBudgetColumns{{4800}, {2200, print::Align::Right}};

// Errors from Idle are dropped: the rows are already in hand, so the page can still be finished.
void idle(db::Database& database)
{
    try {
        database.Idle();
    } catch (const db::Error&) {
    }
}

// A heading alone in the first cell of a row, in italics.
void heading(print::Document& doc, const QList<print::Column>& columns, const QString& text)
{
    doc.setFontItalic(true);
    // The row is padded to the column count: over four columns the text is followed by three empty
    // cells.
    QStringList row{text};
    while (row.size() < columns.size())
        row << QString();
    doc.addTable(columns, {row});
    // The font setting belongs to the document, so without this the rows that follow would be
    // italic as well.
    doc.setFontItalic(false);
}

} // namespace

void LayOutPurchaseDocument(print::Document& doc, DocKind kind, const ProfileRecordReader& record,
                            db::Database* database, const PurchasePrintOptions& options)
{
    const bool order = kind == DocKind::Order;
    const DocumentTables& t = Tables(kind);
    ProfileSheet s(doc, record);
    StartProfilePage(doc, order ? QStringLiteral("Purchase Order") : QStringLiteral("Purchase Requisition"),
                     ProfilePrintedAt(options.printedAt), options.userId);

    // The key serves twice: as the printed number and, turned into an integer, as the owner of the
    // lines. Text that is no number gives 0, which skips both line reads below. The temporary byte
    // array lives until the call returns, so the pointer into it stays valid.
    const QString number = s.text(t.key.toLatin1().constData());
    const std::int32_t owner = number.toInt();
    for (int i = 0; i < 3; ++i)
        s.emptyFour();
    s.four(order ? QStringLiteral("Order No:") : QStringLiteral("Requisition No:"), number);
    s.emptyFour();
    s.four(QStringLiteral("Raised:"), s.date("Raised"));
    s.four(QStringLiteral("Current Status:"), s.text("Status"), QStringLiteral("Priority:"), s.text("Priority"));
    s.four(QStringLiteral("Reference:"), s.text("OurReference"));
    s.emptyFour();
    s.four(QStringLiteral("User Id:"), s.text("UserId"));
    s.four(QStringLiteral("Department:"), s.text("Department"), QStringLiteral("Location:"), s.text("Location"));
    s.four(QStringLiteral("Sub-Department:"), s.text("Sub-Department"));
    s.four(QStringLiteral("Delivery Address:"), s.text("DeliveryAddress"));
    s.emptyFour();
    const QString supplier = s.text("Supplier");
    // Without a database or a supplier code the name stays blank, but its row is printed.
    const QString supplierName =
        database && !supplier.isEmpty() ? LookupFieldValue(*database, QStringLiteral("Suppliers"), supplier, 1) : QString();
    s.four(QStringLiteral("Supplier Name:"), supplierName, QStringLiteral("Supplier Id:"), supplier);
    s.four(QStringLiteral("Address:"), s.text("SupplierAddress"));
    s.four(QStringLiteral("Supplier Ref:"), s.text("SupplierRef"));
    s.emptyFour();
    if (!order) {
        s.two(QStringLiteral("Comments:"), s.text("Comments"));
        s.emptyTwo();
    }
    s.four(QStringLiteral("Work Group:"), s.text("WorkGroup"), QStringLiteral("Personnel:"), s.text("Personnel"));
    s.four(QStringLiteral("Allocated:"), s.date("Allocated"));
    s.four(QStringLiteral("Notes:"), s.text("AllocateNotes"));
    s.emptyFour();
    s.four(QStringLiteral("Approved:"), s.date("Approved"));
    s.four(QStringLiteral("Approved By:"), s.text("ApprovedBy"), QStringLiteral("Approval Ref:"), s.text("ApprovalRef"));
    s.four(QStringLiteral("Notes:"), s.text("ApprovalNotes"));
    s.emptyFour();

    heading(doc, ProfilePairColumns(), order ? QStringLiteral("Order Items:") : QStringLiteral("Requisition Items:"));
    // The caption row goes in first, so cutting the list to one row leaves exactly the captions.
    QList<QStringList> items{{QStringLiteral("Description"), QStringLiteral("Qty"), QStringLiteral("Sales Tax"),
                              QStringLiteral("Unit Price")}};
    if (database && owner > 0) {
        try {
            for (const ItemLine& line : ReadItemLines(*database, kind, owner))
                items.append({line.description, ProfileText(line.quantity), ProfileText(line.salesTax),
                              AmountText(line.unitPrice)});
        } catch (const db::Error&) {
            items.resize(1);
        }
        idle(*database);
    }
    s.framedTable(kItemColumns, items);

    if (options.showBudgets) {
        heading(doc, kItemColumns, order ? QStringLiteral("Order Budgeting:") : QStringLiteral("Requisition Budgeting:"));
        QList<QStringList> budgets{{QStringLiteral("Budget Category"), QStringLiteral("Allocated")}};
        if (database && owner > 0) {
            try {
                for (const BudgetLine& line : ReadBudgetLines(*database, kind, owner))
                    budgets.append({line.budgetCode.isEmpty()
                                        ? QString()
                                        : LookupFieldValue(*database, QStringLiteral("Budget_Codes"), line.budgetCode, 1),
                                    AmountText(line.allocated)});
            } catch (const db::Error&) {
                // A name is looked up between the appends, so an error can come after some rows
                // were added. They are dropped, since a short list would look complete.
                budgets.resize(1);
            }
            idle(*database);
        }
        s.framedTable(kBudgetColumns, budgets);
    }

    s.emptyTwo();
    // The totals are those stored with the record, not a new sum of the lines above. Without a
    // reader the value is blank, whereas a Null amount prints as 0.00.
    s.two(QStringLiteral("Sales Tax:"), record ? AmountText(record(QStringLiteral("SalesTax"))) : QString());
    s.emptyTwo();
    s.two(QStringLiteral("Total Value:"), record ? AmountText(record(QStringLiteral("TotalCost"))) : QString());
    s.emptyTwo();
    s.emptyTwo();
    s.two(QStringLiteral("Notes:"), s.text("Notes"));
    // Leaves no cell hook behind in doc, which outlives the local sheet.
    doc.setCellHook({});
    doc.endDoc();
}

} // namespace orvane::purchasing
