/*
 * Lays out two printed profiles, one for a service contract and one for a software license, each
 * from a single saved record. Both follow the same path: start the page, print label and value
 * pairs, take the cell hook off and end the document. The contract adds a table of the items that
 * carry its id, read by CoveredItems; the license adds two names looked up from its codes. The
 * database is optional in both, and without it the record's own fields still print.
 */
#include "desk/inventory/ProfilePrints.h"

#include "common/Lookups.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "print/Document.h"

#include <QList>
#include <QStringList>

namespace orvane::inventory {

namespace {

// Five widths for the five captions and the five selected fields, 9400 in total. All three lists
// must change together.
const QList<print::Column> kItemColumns{{1800}, {1800}, {3000}, {1800}, {1000}};

QList<QStringList> CoveredItems(db::Database& database, const QString& contractId)
{
    QList<QStringList> rows;
    try {
        // The fields are named in the statement because the loop below reads them by position: 0
        // is ItemId and 4 is Location, in the order of the captions.
        auto rs = database.OpenRecordset(
            QStringLiteral("SELECT ItemId, ProductCode, Description, Department, Location FROM Items "
                           "WHERE ContractId = ?"),
            db::RecordsetType::Snapshot, {contractId});
        for (; !rs->AtEOF(); rs->MoveNext())
            rows.append({rs->Text(0), rs->Text(1), rs->Text(2), rs->Text(3), rs->Text(4)});
        rs->Close();
    } catch (const db::Error&) {
        // Also discards rows read before the error, so the print never shows part of the items as
        // if they were all.
        rows.clear(); // the caption row alone
    }
    // Kept apart from the read, so an error here does not cost the rows.
    try {
        database.Idle();
    } catch (const db::Error&) {
    }
    return rows;
}

} // namespace

void LayOutContractProfile(print::Document& doc, const ProfileRecordReader& record, db::Database* database,
                           const ProfileFooter& footer)
{
    ProfileSheet s(doc, record);
    StartProfilePage(doc, QStringLiteral("Service Contract Profile"), ProfilePrintedAt(footer.printedAt), footer.userId);
    // The same text is printed and used to find the covered items, so the table always belongs to
    // the id shown above it.
    const QString contractId = s.text("ContractId");
    for (int i = 0; i < 3; ++i)
        s.emptyFour();
    s.four(QStringLiteral("Contract Id:"), contractId);
    s.emptyFour();
    s.four(QStringLiteral("Work Group:"), s.text("WorkGroup"), QStringLiteral("Start Date:"),
           s.formatted("StartDate", "Long Date"));
    s.four(QStringLiteral("Contact Name:"), s.text("ContactName"), QStringLiteral("Expiry Date:"),
           s.formatted("ExpiryDate", "Long Date"));
    s.four(QStringLiteral("Telephone No:"), s.text("Telephone"), QStringLiteral("Support Hours:"),
           s.text("SupportHours"));
    s.four(QStringLiteral("Facsimile No:"), s.text("FaxNo"), QStringLiteral("Total Cost:"),
           s.formatted("ContractCost", "Currency"));
    s.emptyTwo();
    s.two(QStringLiteral("Description:"), s.text("Description"));
    s.emptyTwo();

    QList<QStringList> rows{{QStringLiteral("Item Id"), QStringLiteral("Product"), QStringLiteral("Description"),
                             QStringLiteral("Department"), QStringLiteral("Location")}};
    // A contract with no id is not looked up, since the query would then match items whose
    // ContractId is an empty text. The table still prints with its captions.
    if (database && !contractId.isEmpty())
        rows += CoveredItems(*database, contractId);
    s.framedTable(kItemColumns, rows);
    doc.setCellHook({});
    doc.endDoc();
}

void LayOutLicenseProfile(print::Document& doc, const ProfileRecordReader& record, db::Database* database,
                          const ProfileFooter& footer)
{
    ProfileSheet s(doc, record);
    StartProfilePage(doc, QStringLiteral("Software License Profile"), ProfilePrintedAt(footer.printedAt), footer.userId);
    const QString productCode = s.text("ProductCode");
    const QString supplier = s.text("Supplier");
    // Both names stay empty when there is no database or the code is blank, and their labels then
    // print without a value.
    QString productName;
    QString supplierName;
    if (database) {
        // Field 2 of Products and field 1 of Suppliers are the ones the license window shows
        // beside its boxes; keep the numbers the same in both places so that screen and print
        // agree.
        if (!productCode.isEmpty())
            productName = LookupFieldValue(*database, QStringLiteral("Products"), productCode, 2);
        if (!supplier.isEmpty())
            supplierName = LookupFieldValue(*database, QStringLiteral("Suppliers"), supplier, 1);
    }
    for (int i = 0; i < 3; ++i)
        s.emptyFour();
    s.four(QStringLiteral("License No:"), s.text("LicenseNo"));
    s.emptyFour();
    s.four(QStringLiteral("License Date:"), s.formatted("LicenseDate", "Long Date"));
    s.four(QStringLiteral("Product Code:"), productCode, QStringLiteral("Product Name:"), productName);
    s.four(QStringLiteral("Supplier Id:"), supplier, QStringLiteral("Supplier Name:"), supplierName);
    s.emptyFour();
    s.four(QStringLiteral("Licensed Copies:"), s.text("LicensedCopies"));
    s.emptyTwo();
    s.two(QStringLiteral("Comments:"), s.text("Comments"));
    s.emptyTwo();
    // The hook comes off only now because the pairs above still needed it.
    doc.setCellHook({});
    doc.endDoc();
}

} // namespace orvane::inventory
