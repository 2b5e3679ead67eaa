#pragma once

#include "desk/purchasing/PurchaseDocuments.h"
#include "desk/purchasing/PurchaseTotals.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

// The item and budget lines of an order or requisition. Each change is one
// write transaction (BEGIN IMMEDIATE, so it holds the database's write lock
// from its first statement): a new line takes the owner's highest line
// number plus one as it is stored, so two users adding lines to one order at
// once get different numbers; a delete walks the remaining lines in line
// order and closes the gap, so no two lines ever share a number; and the
// owner's SalesTax and TotalCost are written from its stored item lines in
// the same transaction as the item line. A change for an owner that is no
// longer in its table fails with db::err::RecordDeleted and changes
// nothing; every failure throws db::Error and leaves the database as it was.
namespace orvane::purchasing {

struct ItemLine {
    int itemNo = 0;
    QString product;
    QString description;
    QVariant quantity;
    QVariant salesTax;
    QVariant unitPrice;
};

struct BudgetLine {
    int itemNo = 0;
    QString budgetCode;
    QVariant allocated;
};

// The owner's lines in line order.
std::vector<ItemLine> ReadItemLines(db::Database& database, DocKind kind, std::int32_t owner);
std::vector<BudgetLine> ReadBudgetLines(db::Database& database, DocKind kind, std::int32_t owner);

// Item lines: the owner's totals are stored with every change and returned.
// AddItemLine gives the new line's number in *itemNo.
DocumentTotals AddItemLine(db::Database& database, DocKind kind, std::int32_t owner, const ItemLine& line,
                           int* itemNo = nullptr);
DocumentTotals ChangeItemLine(db::Database& database, DocKind kind, std::int32_t owner, int itemNo,
                              const ItemLine& line);
DocumentTotals DeleteItemLine(db::Database& database, DocKind kind, std::int32_t owner, int itemNo);

// Budget lines do not enter the totals.
int AddBudgetLine(db::Database& database, DocKind kind, std::int32_t owner, const BudgetLine& line);
void ChangeBudgetLine(db::Database& database, DocKind kind, std::int32_t owner, int itemNo, const BudgetLine& line);
void DeleteBudgetLine(db::Database& database, DocKind kind, std::int32_t owner, int itemNo);

// Inside the caller's transaction: numbers the owner's lines of table 1..n
// in their line order (one update per line that moves, lowest first).
void RenumberLines(db::Database& database, const QString& table, const QString& keyColumn, std::int32_t owner);
// Inside the caller's transaction: throws RecordDeleted when the owner's
// record is gone.
void RequireOwner(db::Database& database, DocKind kind, std::int32_t owner);

// Deletes the document with its item lines, budget lines, object links and
// the record of requisitions imported into it, in one transaction; when any
// of these fails nothing is deleted (db::Error).
void DeleteDocument(db::Database& database, DocKind kind, std::int32_t owner);

// The refusals of the line and budget buttons for a document not yet saved
// (text, title).
QString UnsavedLineText(DocKind kind);
QString UnsavedLineTitle(DocKind kind);
QString UnsavedBudgetText(DocKind kind);
inline constexpr const char* kUnsavedBudgetTitle = "Add Budget Item";

} // namespace orvane::purchasing
