#pragma once

#include <QString>
#include <QVariantMap>
#include <cstdint>

namespace db {
class Database;
}

// Purchase orders and requisitions are one kind of document with two sets of
// tables: the record, its item lines, its budget lines and its object links.
// Everything in purchasing that differs between the two is named here once.
namespace orvane::purchasing {

enum class DocKind { Order, Requisition };

struct DocumentTables {
    QString table;    // Orders / Requisitions (also the window's tag)
    QString key;      // OrderNo / RequisitionNo: column 0 of the record and of its lines
    QString items;    // Order_Items / Requisition_Items
    QString budgets;  // Order_Budgetting / Requisition_Budgetting
    QString counter;  // the counter that numbers new records
    QString linkKind; // TableName of the record's rows in Object_Links
    QString noun;     // "order" / "requisition", as the messages name it
};

const DocumentTables& Tables(DocKind kind);

// The one numbering rule of new documents: the next number of the
// document's counter ("Orders" / "Requisitions"), taken in a transaction of
// its own, so no two programs ever get one number. 0 when no number could
// be taken. The caller that fails to store its record gives the number back.
std::int32_t DrawDocumentNumber(db::Database& database, DocKind kind);
void GiveBackDocumentNumber(db::Database& database, DocKind kind, std::int32_t number);

// Adds one requisition (the end-user program's and any other caller's way):
// draws the number, stores the row with the columns given (by name; the key
// is set here) and returns the number. A number that a row already holds
// (one added by hand) is skipped for the next one; on any other failure the
// number is given back, 0 is returned and error says why. Runs no
// transaction of the caller's.
std::int32_t AddRequisition(db::Database& database, const QVariantMap& columns, QString* error = nullptr);

} // namespace orvane::purchasing
