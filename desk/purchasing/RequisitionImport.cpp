/*
 * Merges a requisition's lines into an order in memory first and writes the result back
 * afterwards. The order's lines are read into a vector, the requisition's lines are folded into it
 * or appended, and flags on each entry then decide between an insert, an update and no write.
 * Totals and the import record follow the line writes, and the commit comes last.
 */
#include "desk/purchasing/RequisitionImport.h"

#include "common/Schema.h"
#include "desk/purchasing/PurchaseLines.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

#include <vector>

namespace orvane::purchasing {

namespace {

// Null and missing values become 0, which the merge further down reads as "no tax or price given".
double number(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
}

// Empty text is passed on as an empty QVariant instead of a zero-length string.
QVariant nullIfEmpty(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString importsTable()
{
    return QString::fromLatin1(kImportsTable);
}

} // namespace

void EnsureImportsTable(db::Database& database)
{
    if (database.TableExists(importsTable()))
        return;
    // Without a shared definition of the table nothing is created, and no error is raised here.
    if (auto def = schema::SharedTable(importsTable()))
        schema::CreateMissingTables(database, {*def});
}

bool WasImported(db::Database& database, std::int32_t order, std::int32_t requisition)
{
    // A database without the table has recorded no import yet; querying it anyway would fail.
    if (!database.TableExists(importsTable()))
        return false;
    return database
        .QueryValue(QStringLiteral("SELECT OrderNo FROM [%1] WHERE OrderNo = ? AND RequisitionNo = ?").arg(importsTable()),
                    {order, requisition})
        .has_value();
}

QString ImportAgainText(std::int32_t requisition, std::int32_t order)
{
    // The requisition comes first here, the reverse of WasImported and ImportRequisitionItems.
    // Both numbers have the same type, so the compiler does not notice a swap.
    return QStringLiteral("The items of requisition %1 have already been imported into order %2.\n\n"
                          "Import them again and add their quantities once more?")
        .arg(requisition)
        .arg(order);
}

ImportResult ImportRequisitionItems(db::Database& database, std::int32_t order, std::int32_t requisition)
{
    // Done before the transaction begins, so making the table is not part of the work that the
    // transaction covers.
    EnsureImportsTable(database);
    ImportResult result;
    db::Transaction tx(database);
    RequireOwner(database, DocKind::Order, order);

    // Working copy of one order line. A line can carry both flags: added when it is new, and
    // changed when a later requisition line joined it.
    struct Line {
        int itemNo;
        QString product;
        QString description;
        double quantity;
        double salesTax;
        double unitPrice;
        bool changed = false;
        bool added = false;
    };
    std::vector<Line> lines;
    {
        // The sort by ItemNo matters twice: the search below takes the first match as the lowest
        // item number, and the last entry gives the highest.
        auto rs = database.OpenRecordset(
            QStringLiteral("SELECT ItemNo, Product, Description, Quantity, SalesTax, UnitPrice FROM Order_Items "
                           "WHERE OrderNo = ? ORDER BY ItemNo"),
            db::RecordsetType::Snapshot, {order});
        for (; !rs->AtEOF(); rs->MoveNext())
            lines.push_back({rs->Value(0).toInt(), rs->Text(1), rs->Text(2), number(rs->Value(3)), number(rs->Value(4)),
                             number(rs->Value(5))});
        rs->Close();
    }
    // Numbering goes on after the highest number and fills no gaps: items 1, 2 and 5 are followed
    // by 6, and an empty order starts at 1.
    int lastNo = lines.empty() ? 0 : lines.back().itemNo;

    auto rs = database.OpenRecordset(
        QStringLiteral("SELECT Product, Description, Quantity, SalesTax, UnitPrice FROM Requisition_Items "
                       "WHERE RequisitionNo = ? ORDER BY ItemNo"),
        db::RecordsetType::Snapshot, {requisition});
    for (; !rs->AtEOF(); rs->MoveNext()) {
        const QString product = rs->Text(0);
        const QString description = rs->Text(1);
        const double quantity = number(rs->Value(2));
        const double salesTax = number(rs->Value(3));
        const double unitPrice = number(rs->Value(4));
        // Points into the vector, so it must not be kept across a push_back; it is searched anew
        // for each requisition line.
        Line* match = nullptr;
        // Without this test two lines with empty product codes would compare equal and be merged.
        if (!product.isEmpty())
            for (Line& line : lines)
                if (line.product.compare(product, Qt::CaseInsensitive) == 0) {
                    match = &line;
                    break;
                }
        if (match) {
            // An order line of 5 at price 0 joined by 3 at 2.50 becomes 8 at 2.50; had its price
            // been 2.00, it would become 8 at 2.00.
            match->quantity += quantity;
            if (match->description.isEmpty())
                match->description = description;
            if (match->salesTax == 0)
                match->salesTax = salesTax;
            if (match->unitPrice == 0)
                match->unitPrice = unitPrice;
            match->changed = true;
            ++result.merged;
        } else {
            lines.push_back({++lastNo, product, description, quantity, salesTax, unitPrice, false, true});
            ++result.added;
        }
    }
    rs->Close();

    for (const Line& line : lines) {
        // Tested before changed, because a new line that took further quantities has both flags
        // and has no row to update yet. It is inserted once, with the summed quantity.
        if (line.added)
            database.Execute(QStringLiteral("INSERT INTO Order_Items (OrderNo, ItemNo, Product, Description, Quantity, "
                                            "SalesTax, UnitPrice) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {order, line.itemNo, nullIfEmpty(line.product), nullIfEmpty(line.description), line.quantity,
                              line.salesTax, line.unitPrice});
        else if (line.changed)
            database.Execute(QStringLiteral("UPDATE Order_Items SET Description = ?, Quantity = ?, SalesTax = ?, "
                                            "UnitPrice = ? WHERE OrderNo = ? AND ItemNo = ?"),
                             {nullIfEmpty(line.description), line.quantity, line.salesTax, line.unitPrice, order,
                              line.itemNo});
    }
    // A repeated import adds no second record, so the time of the first one stays.
    if (!WasImported(database, order, requisition))
        database.Execute(QStringLiteral("INSERT INTO [%1] (OrderNo, RequisitionNo, Imported) VALUES (?, ?, ?)").arg(importsTable()),
                         {order, requisition, db::jet::Now()});
    // StoreTotals is given only the order number, so the lines must already be in the table.
    result.totals = StoreTotals(database, DocKind::Order, order);
    tx.Commit();
    return result;
}

} // namespace orvane::purchasing
