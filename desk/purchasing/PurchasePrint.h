#pragma once

#include "common/ProfilePage.h"
#include "desk/purchasing/PurchaseDocuments.h"

#include <QDateTime>
#include <QString>

namespace db {
class Database;
}
namespace print {
class Document;
}

// The "Purchase Order" and the "Purchase Requisition": one document on the
// profile page, its header block as label and value rows, its item lines,
// its budget lines when the workstation asks for them, its totals and its
// notes. A plain function of the saved record, so the windows and the tests
// share it; sending it to the printer is the window's call. GUI thread
// (fonts).
namespace orvane::purchasing {

struct PurchasePrintOptions {
    bool showBudgets = false; // ShowOrderBudgets / ShowRequisBudgets
    QString userId;           // the footer's right part
    QDateTime printedAt;      // the footer's left part, "General Date"
};

// Lays the document into doc (started afresh and ended). The lines, the
// supplier's name and the budget codes' names are read through database when
// it is given; a failing read prints a table's caption row alone.
void LayOutPurchaseDocument(print::Document& doc, DocKind kind, const ProfileRecordReader& record,
                            db::Database* database, const PurchasePrintOptions& options);

} // namespace orvane::purchasing
