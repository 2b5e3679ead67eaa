#pragma once

#include "desk/purchasing/PurchaseDocuments.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

// The two totals of an order or requisition: the total cost including sales
// tax and the sales tax alone, each brought to two decimals.
//
// Money: prices and totals are Currency columns (REAL holding at most four
// decimals). The sums are not added up in binary floating point: every
// line's price (four decimals), quantity and tax rate (six decimals each)
// are taken as exact decimals and their products summed in 128-bit
// integers, so a line's value keeps its full precision (3 x 0.334 = 1.002)
// and a thousand lines add up to exactly what they are. Only the two sums
// are rounded to cents, a half cent away from zero, and stored as cents /
// 100, which reads back and shows "0.00" as the same text.
namespace orvane::purchasing {

struct LineAmounts {
    QVariant unitPrice; // Null counts as 0
    QVariant quantity;
    QVariant salesTax;  // percent
};

struct DocumentTotals {
    std::int64_t totalCents = 0; // value plus tax
    std::int64_t taxCents = 0;

    double total() const { return double(totalCents) / 100.0; }
    double tax() const { return double(taxCents) / 100.0; }
    QString totalText() const;
    QString taxText() const;
    bool operator==(const DocumentTotals&) const = default;
};

DocumentTotals CalculateTotals(const std::vector<LineAmounts>& lines);

// The totals of the document's item lines as they are in the database.
DocumentTotals CalculateOrderTotals(db::Database& database, DocKind kind, std::int32_t owner);

// Computes the totals from the stored lines and writes them into the
// document's SalesTax and TotalCost. Runs inside the caller's transaction
// (the one that changed the lines); throws db::Error.
DocumentTotals StoreTotals(db::Database& database, DocKind kind, std::int32_t owner);

// Cents written "0.00" ("-1.50" for minus 150).
QString CentsText(std::int64_t cents);
// A stored or shown amount re-written "0.00": empty, Null or text that is no
// number reads "0.00".
QString AmountText(const QVariant& value);

} // namespace orvane::purchasing
