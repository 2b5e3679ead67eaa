/*
 * Reads and changes the item and budget lines of orders and requisitions, and deletes whole
 * documents. Each change opens its own transaction and commits as its last database step, after
 * checking that the rows it relies on exist; a missing one throws before Commit. Line numbers are
 * made as the highest plus one, and RenumberLines closes the gap after a delete. Changes to item
 * lines also store the document's totals in the same transaction, while budget lines leave the
 * totals alone.
 */
#include "desk/purchasing/PurchaseLines.h"

#include "desk/listings/ListingTables.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"

namespace orvane::purchasing {

namespace {

// Table and column names cannot be passed as ? parameters, so they are put into the SQL text in
// brackets; values go in as parameters.
QString quoted(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// An empty text is stored as Null, so the columns written through this hold either Null or real
// text.
QVariant nullIfEmpty(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

int nextLineNumber(db::Database& database, const QString& table, const QString& keyColumn, std::int32_t owner)
{
    const auto top = database.QueryValue(
        QStringLiteral("SELECT Max(ItemNo) FROM %1 WHERE %2 = ?").arg(quoted(table), quoted(keyColumn)), {owner});
    return top && !top->isNull() ? top->toInt() + 1 : 1;
}

// An UPDATE or DELETE that matches no row is no error in SQL, so the row count is what reveals
// that the line or record has gone.
void requireChanged(int rows)
{
    if (rows == 0)
        throw db::Error(db::err::RecordDeleted, QStringLiteral("Record is deleted."));
}

} // namespace

// Keeps lines from being written for a document that was never saved or has been deleted since.
// Call it inside the transaction of the change; a number of zero or less is refused without a
// query.
void RequireOwner(db::Database& database, DocKind kind, std::int32_t owner)
{
    const DocumentTables& t = Tables(kind);
    if (owner <= 0 || !database.QueryValue(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(quoted(t.key), quoted(t.table)),
                                           {owner}))
        throw db::Error(db::err::RecordDeleted, QStringLiteral("Record is deleted."));
}

void RenumberLines(db::Database& database, const QString& table, const QString& keyColumn, std::int32_t owner)
{
    // The numbers are collected and the recordset closed before the first UPDATE, so the rows are
    // not changed while they are being read.
    std::vector<int> numbers;
    {
        auto rs = database.OpenRecordset(
            QStringLiteral("SELECT ItemNo FROM %1 WHERE %2 = ? ORDER BY ItemNo").arg(quoted(table), quoted(keyColumn)),
            db::RecordsetType::Snapshot, {owner});
        for (; !rs->AtEOF(); rs->MoveNext())
            numbers.push_back(rs->Value(0).toInt());
        rs->Close();
    }
    // Lowest first: every number below the one being moved is already held
    // by an earlier line, and every later line holds a higher one.
    const QString sql = QStringLiteral("UPDATE %1 SET ItemNo = ? WHERE %2 = ? AND ItemNo = ?").arg(quoted(table), quoted(keyColumn));
    int wanted = 1;
    for (int number : numbers) {
        // A line already in its place is skipped, so deleting the last line costs no updates.
        if (number != wanted)
            database.Execute(sql, {wanted, owner, number});
        ++wanted;
    }
}

// Returns the lines in ItemNo order, or an empty vector for a document without lines. Quantity,
// tax and price stay variants so that a Null remains distinct from 0.
std::vector<ItemLine> ReadItemLines(db::Database& database, DocKind kind, std::int32_t owner)
{
    const DocumentTables& t = Tables(kind);
    std::vector<ItemLine> lines;
    auto rs = database.OpenRecordset(
        QStringLiteral("SELECT ItemNo, Product, Description, Quantity, SalesTax, UnitPrice FROM %1 WHERE %2 = ? ORDER BY ItemNo")
            .arg(quoted(t.items), quoted(t.key)),
        db::RecordsetType::Snapshot, {owner});
    // The positions follow the column order of the SELECT and the member order of ItemLine; change
    // them together.
    for (; !rs->AtEOF(); rs->MoveNext())
        lines.push_back({rs->Value(0).toInt(), rs->Text(1), rs->Text(2), rs->Value(3), rs->Value(4), rs->Value(5)});
    rs->Close();
    return lines;
}

std::vector<BudgetLine> ReadBudgetLines(db::Database& database, DocKind kind, std::int32_t owner)
{
    const DocumentTables& t = Tables(kind);
    std::vector<BudgetLine> lines;
    auto rs = database.OpenRecordset(
        QStringLiteral("SELECT ItemNo, BudgetCode, Allocated FROM %1 WHERE %2 = ? ORDER BY ItemNo")
            .arg(quoted(t.budgets), quoted(t.key)),
        db::RecordsetType::Snapshot, {owner});
    for (; !rs->AtEOF(); rs->MoveNext())
        lines.push_back({rs->Value(0).toInt(), rs->Text(1), rs->Value(2)});
    rs->Close();
    return lines;
}

// The number is worked out here and line.itemNo is ignored. The caller's itemNo is written only
// after Commit, so a failed add leaves it untouched.
DocumentTotals AddItemLine(db::Database& database, DocKind kind, std::int32_t owner, const ItemLine& line, int* itemNo)
{
    const DocumentTables& t = Tables(kind);
    db::Transaction tx(database);
    RequireOwner(database, kind, owner);
    const int number = nextLineNumber(database, t.items, t.key, owner);
    database.Execute(QStringLiteral("INSERT INTO %1 (%2, ItemNo, Product, Description, Quantity, SalesTax, UnitPrice) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)")
                         .arg(quoted(t.items), quoted(t.key)),
                     {owner, number, nullIfEmpty(line.product), nullIfEmpty(line.description), line.quantity,
                      line.salesTax, line.unitPrice});
    // The totals are stored after the line and before Commit, so the document's totals and its
    // lines change together.
    const DocumentTotals totals = StoreTotals(database, kind, owner);
    tx.Commit();
    if (itemNo)
        *itemNo = number;
    return totals;
}

DocumentTotals ChangeItemLine(db::Database& database, DocKind kind, std::int32_t owner, int itemNo, const ItemLine& line)
{
    const DocumentTables& t = Tables(kind);
    db::Transaction tx(database);
    RequireOwner(database, kind, owner);
    // The parameters follow the order of the question marks: the new values first, then the owner
    // and line number that select the row.
    requireChanged(database.Execute(
        QStringLiteral("UPDATE %1 SET Product = ?, Description = ?, Quantity = ?, SalesTax = ?, UnitPrice = ? "
                       "WHERE %2 = ? AND ItemNo = ?")
            .arg(quoted(t.items), quoted(t.key)),
        {nullIfEmpty(line.product), nullIfEmpty(line.description), line.quantity, line.salesTax, line.unitPrice, owner,
         itemNo}));
    const DocumentTotals totals = StoreTotals(database, kind, owner);
    tx.Commit();
    return totals;
}

DocumentTotals DeleteItemLine(db::Database& database, DocKind kind, std::int32_t owner, int itemNo)
{
    const DocumentTables& t = Tables(kind);
    db::Transaction tx(database);
    RequireOwner(database, kind, owner);
    requireChanged(database.Execute(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND ItemNo = ?").arg(quoted(t.items), quoted(t.key)), {owner, itemNo}));
    // Renumbering comes after the delete, since the freed number is the place the next line moves
    // into. Numbers the caller read earlier may then belong to other lines.
    RenumberLines(database, t.items, t.key, owner);
    const DocumentTotals totals = StoreTotals(database, kind, owner);
    tx.Commit();
    return totals;
}

int AddBudgetLine(db::Database& database, DocKind kind, std::int32_t owner, const BudgetLine& line)
{
    const DocumentTables& t = Tables(kind);
    db::Transaction tx(database);
    RequireOwner(database, kind, owner);
    const int number = nextLineNumber(database, t.budgets, t.key, owner);
    database.Execute(QStringLiteral("INSERT INTO %1 (%2, ItemNo, BudgetCode, Allocated) VALUES (?, ?, ?, ?)")
                         .arg(quoted(t.budgets), quoted(t.key)),
                     {owner, number, nullIfEmpty(line.budgetCode), line.allocated});
    tx.Commit();
    return number;
}

// Throws if either the document or the line no longer exists; line.itemNo is not used, the itemNo
// argument selects the row.
void ChangeBudgetLine(db::Database& database, DocKind kind, std::int32_t owner, int itemNo, const BudgetLine& line)
{
    const DocumentTables& t = Tables(kind);
    db::Transaction tx(database);
    RequireOwner(database, kind, owner);
    requireChanged(database.Execute(QStringLiteral("UPDATE %1 SET BudgetCode = ?, Allocated = ? WHERE %2 = ? AND ItemNo = ?")
                                        .arg(quoted(t.budgets), quoted(t.key)),
                                    {nullIfEmpty(line.budgetCode), line.allocated, owner, itemNo}));
    tx.Commit();
}

// As with item lines, the budget lines after the deleted one move down by one number.
void DeleteBudgetLine(db::Database& database, DocKind kind, std::int32_t owner, int itemNo)
{
    const DocumentTables& t = Tables(kind);
    db::Transaction tx(database);
    RequireOwner(database, kind, owner);
    requireChanged(database.Execute(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND ItemNo = ?").arg(quoted(t.budgets), quoted(t.key)), {owner, itemNo}));
    RenumberLines(database, t.budgets, t.key, owner);
    tx.Commit();
}

// Removes the child rows, the object links and finally the record itself in one transaction. There
// is no RequireOwner here: the last DELETE makes that check, and when it finds no record it throws
// before Commit.
void DeleteDocument(db::Database& database, DocKind kind, std::int32_t owner)
{
    const DocumentTables& t = Tables(kind);
    db::Transaction tx(database);
    // The child rows the listings delete with a record, from the one list.
    for (const ChildRows& child : ChildRowsOf(t.table))
        if (!child.optional || database.TableExists(child.table))
            database.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(child.table), quoted(child.keyColumn)),
                             {owner});
    // RecordKey is compared with the document number as text, and an empty kind means the table
    // has no links to remove.
    if (const QString links = ObjectLinkKindOf(t.table); !links.isEmpty())
        database.Execute(QStringLiteral("DELETE FROM [Object_Links] WHERE [TableName] = ? AND [RecordKey] = ?"),
                         {links, QString::number(owner)});
    requireChanged(
        database.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(t.table), quoted(t.key)), {owner}));
    tx.Commit();
}

// The noun comes from Tables, so for an order the text ends in "save the current order."
QString UnsavedLineText(DocKind kind)
{
    return QStringLiteral("Unable to add new item.\n\nYou must first save the current %1.").arg(Tables(kind).noun);
}

QString UnsavedLineTitle(DocKind kind)
{
    return kind == DocKind::Order ? QStringLiteral("Add order") : QStringLiteral("Add Requisition");
}

QString UnsavedBudgetText(DocKind kind)
{
    return QStringLiteral("Unable to add new budget item.\n\nYou must first save the current %1.").arg(Tables(kind).noun);
}

} // namespace orvane::purchasing
