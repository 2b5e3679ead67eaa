#pragma once

#include "desk/purchasing/PurchaseTotals.h"

#include <QString>
#include <cstdint>

// Taking over a requisition's item lines into an order, product by product:
// a requisition line whose product the order already has adds its quantity
// to the order's first line of that product (filling its description, rate
// and price only where the order line has none); any other line becomes a
// new order line, which later lines of the same product then join. Product
// codes compare as the Products key does, letter case ignored. Lines
// without a product are never merged: each becomes a line of its own.
//
// The whole import is one transaction with the order's totals and the
// record that this requisition went into this order (table Order_Imports,
// made when missing), so a second import of the same requisition can be
// asked about first. The requisition itself is not changed, nor are its
// budget lines taken over.
namespace orvane::purchasing {

inline constexpr const char* kImportsTable = "Order_Imports";

// The pick list's statement and caption.
inline constexpr const char* kImportListStatement = "SELECT * FROM REQUISITIONS ORDER BY REQUISITIONNO";
inline constexpr const char* kImportListCaption = "Requisitions Listing";

// Whether this requisition's lines were imported into this order before.
bool WasImported(db::Database& database, std::int32_t order, std::int32_t requisition);

// The question asked before a second import (text, title).
QString ImportAgainText(std::int32_t requisition, std::int32_t order);
inline constexpr const char* kImportAgainTitle = "Import Requisition Items";

struct ImportResult {
    int added = 0;  // new order lines
    int merged = 0; // requisition lines added to an existing order line
    DocumentTotals totals;
};

// Throws db::Error (nothing imported) on failure, RecordDeleted when the
// order is gone.
ImportResult ImportRequisitionItems(db::Database& database, std::int32_t order, std::int32_t requisition);

// Creates Order_Imports when the database lacks it.
void EnsureImportsTable(db::Database& database);

} // namespace orvane::purchasing
