/*
 * Prints one inventory item as a page of label and value rows, followed by the chosen detail
 * tables and the notes. LayOutItemProfile drives it all: for each section that is switched on it
 * prints a heading, puts a caption row in front of what DetailRows reads, and hands both to
 * DetailTable. The steps share the document's state (italic, bold, table border and cell hook), so
 * their order shapes the page: the weight a heading leaves is the weight its table prints in.
 * Database errors caught while reading a section cost only that section's rows.
 */
#include "desk/inventory/ItemProfile.h"

#include "common/DeskSettings.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "print/Document.h"

namespace orvane::inventory {

namespace {

// In each of these four layouts the widths add up to 9200, here 2200 + 2200 + 4800, so the detail
// tables come out equally wide. A layout has one entry per caption cell; adding a column means
// changing the widths, the captions and the field names together.
const QList<print::Column> kConnections{{2200}, {2200}, {4800}};
const QList<print::Column> kSubItems{{2000}, {2000}, {1600}, {3600}};
const QList<print::Column> kHistory{{800}, {1200}, {1000}, {2600}, {1000}, {2600}};
const QList<print::Column> kCurrent{{800}, {1200}, {1000}, {1000}, {1000}, {4200}};

// One detail section's rows: the columns read by name, a date column in
// "Short Date".
QList<QStringList> DetailRows(db::Database* database, const QString& statement, const QString& itemId,
                              const QStringList& columns, const QString& dateColumn = QString())
{
    QList<QStringList> rows;
    // Without a database or an item id there is nothing to bind to the query, so the section
    // prints its captions and no rows.
    if (!database || itemId.isEmpty())
        return rows;
    try {
        // The statement must hold exactly one placeholder, which takes itemId.
        auto rs = database->OpenRecordset(statement, db::RecordsetType::Snapshot, {itemId});
        for (; !rs->AtEOF(); rs->MoveNext()) {
            QStringList row;
            // Cells follow the order of the names in columns, not the order of the table's fields,
            // so the caller can line them up with its captions.
            for (const QString& column : columns)
                row << (column == dateColumn ? db::jet::Format(rs->Value(column), QStringLiteral("Short Date"))
                                             : ProfileText(rs->Value(column)));
            rows << row;
        }
        rs->Close();
    } catch (const db::Error&) {
        // Rows read before the error are dropped too: if the third row fails, the first two are
        // not printed, and a partial list cannot pass for a complete one.
        rows.clear();   // the caption row alone
    }
    // Idle has its own try block so that an error here leaves the rows already read untouched.
    try {
        database->Idle();
    } catch (const db::Error&) {
    }
    return rows;
}

// The section's heading, in italics for that one row, regular.
void Heading(print::Document& doc, const QList<print::Column>& layout, const QStringList& cells)
{
    // Italic goes off again straight after the heading row, while bold is left as the row's cells
    // set it, because the detail table that follows takes over that weight.
    doc.setFontItalic(true);
    doc.addTable(layout, {cells});
    doc.setFontItalic(false);
}

// A detail table with all cell borders, in the weight the heading left
// (the label and value rule is off while it prints).
void DetailTable(print::Document& doc, const QList<print::Column>& columns, const QList<QStringList>& rows)
{
    // The hook has to come off before the table is added, or the label and value styling would be
    // applied to the detail cells. Border and hook are then put back, since the next heading and
    // the notes depend on the hook.
    doc.setCellHook({});
    doc.setTableBorder(print::TableBorder::All);
    doc.addTable(columns, rows);
    doc.setTableBorder(print::TableBorder::None);
    doc.setCellHook(ProfileLabelsAndValues);
}

} // namespace

// Entries 1 to 4 of the print options fill the struct by position, and a value other than zero
// switches the section on. Reordering the members of ItemProfileSections would therefore silently
// swap sections.
ItemProfileSections ItemProfileSectionsFromSettings()
{
    const auto& on = deskSettings().InventoryPrintOptions;
    return {on[1] != 0, on[2] != 0, on[3] != 0, on[4] != 0};
}

void LayOutItemProfile(print::Document& doc, const ProfileRecordReader& record, db::Database* database,
                       const ItemProfileSections& sections, const ProfileFooter& footer)
{
    ProfileSheet s(doc, record);
    StartProfilePage(doc, QStringLiteral("Inventory Item Profile"), ProfilePrintedAt(footer.printedAt),
                     footer.userId);
    // Read once and used both for the printed Item Id row and as the bound value of each section's
    // query.
    const QString itemId = s.text("ItemId");
    for (int i = 0; i < 3; ++i)
        s.emptyFour();
    s.four(QStringLiteral("Item Id:"), itemId);
    s.emptyFour();
    s.four(QStringLiteral("Product Code:"), s.text("ProductCode"), QStringLiteral("Asset No:"), s.text("AssetNo"));
    s.four(QStringLiteral("Product Type:"), s.text("ProductType"), QStringLiteral("Serial No:"), s.text("SerialNo"));
    s.four(QStringLiteral("Model/Version:"), s.text("ModelNo"), QStringLiteral("Owner:"), s.text("OwnerId"));
    s.four(QStringLiteral("System:"), s.text("System"), QStringLiteral("Network Id:"), s.text("NetworkId"));
    s.emptyTwo();
    s.two(QStringLiteral("Description:"), s.text("Description"));
    s.emptyTwo();
    s.four(QStringLiteral("User Id:"), s.text("UserId"));
    s.four(QStringLiteral("Department:"), s.text("Department"), QStringLiteral("Location:"), s.text("Location"));
    s.four(QStringLiteral("Sub-Department:"), s.text("Sub-Department"));
    s.emptyFour();
    s.four(QStringLiteral("Work Group:"), s.text("WorkGroup"), QStringLiteral("Personnel:"), s.text("Personnel"));
    s.four(QStringLiteral("Contract Id:"), s.text("ContractId"), QStringLiteral("Priority:"), s.text("Priority"));
    s.emptyFour();
    s.four(QStringLiteral("Order No:"), s.text("OrderNo"), QStringLiteral("Supplier:"), s.text("Supplier"));
    s.four(QStringLiteral("Delivered:"), s.formatted("Delivered", "Short Date"), QStringLiteral("Installed:"),
           s.formatted("Installed", "Short Date"));
    s.four(QStringLiteral("Warranty Expiry:"), s.formatted("WarrantyExpiry", "Short Date"),
           QStringLiteral("Purchase Cost:"), s.formatted("PurchaseCost", "Currency"));
    s.four(QStringLiteral("Rental Fee:"), s.formatted("Rental", "Currency"), QStringLiteral("Service Fee:"),
           s.formatted("ServiceFee", "Currency"));
    s.emptyFour();

    // A heading holds its title alone, in the layout the page used last
    // (the pairs); the weight it leaves is the detail table's.
    if (sections.connections) {
        Heading(doc, ProfilePairColumns(), {QStringLiteral("Item Connections:")});
        // The captions are the first row of the table itself, so an item without connections still
        // gets a table, one row high.
        QList<QStringList> rows{{QStringLiteral("Item Id"), QStringLiteral("Product Code"), QStringLiteral("Description")}};
        rows += DetailRows(database, QStringLiteral("SELECT * FROM Item_Connect WHERE ItemId = ?"), itemId,
                           {QStringLiteral("ChildItem"), QStringLiteral("Product"), QStringLiteral("Description")});
        DetailTable(doc, kConnections, rows);
    }
    if (sections.subItems) {
        Heading(doc, ProfilePairColumns(), {QStringLiteral("Sub-Items:")});
        QList<QStringList> rows{{QStringLiteral("Sub Item"), QStringLiteral("Product Code"),
                                 QStringLiteral("Model/Version"), QStringLiteral("Description")}};
        // The three texts of SELECT * sections must agree in order: SubItemId goes under "Sub
        // Item", Product under "Product Code", and so on. The fields are picked by name, so their
        // order in Item_Configuration does not matter.
        rows += DetailRows(database, QStringLiteral("SELECT * FROM Item_Configuration WHERE ItemId = ?"), itemId,
                           {QStringLiteral("SubItemId"), QStringLiteral("Product"), QStringLiteral("ModelNo"),
                            QStringLiteral("Description")});
        DetailTable(doc, kSubItems, rows);
    }
    if (sections.history) {
        Heading(doc, ProfilePairColumns(), {QStringLiteral("Service History:")});
        QList<QStringList> rows{{QStringLiteral("No"), QStringLiteral("Requested"), QStringLiteral("Type"),
                                 QStringLiteral("Description"), QStringLiteral("Res Type"), QStringLiteral("Resolution")}};
        // "Requested" is passed twice, once as a column to show and once as the date column. The
        // two are compared as exact text, so a difference in case would print the date
        // unformatted.
        rows += DetailRows(database, QStringLiteral("SELECT * FROM Completed_Requests WHERE ItemId = ?"), itemId,
                           {QStringLiteral("RequestNo"), QStringLiteral("Requested"), QStringLiteral("RequestType"),
                            QStringLiteral("Description"), QStringLiteral("ResolutionCode"), QStringLiteral("Resolution")},
                           QStringLiteral("Requested"));
        DetailTable(doc, kHistory, rows);
    }
    if (sections.current) {
        // In the single layout with an empty value cell, which sets bold:
        // the current issues print bold.
        Heading(doc, ProfileSingleColumns(), {QStringLiteral("Current Issues:"), QString()});
        // Six captions for the six widths of kCurrent. Status and Priority take the place of the
        // resolution columns of the history, which leaves 4200 for the description.
        QList<QStringList> rows{{QStringLiteral("No"), QStringLiteral("Requested"), QStringLiteral("Type"),
                                 QStringLiteral("Status"), QStringLiteral("Priority"), QStringLiteral("Description")}};
        rows += DetailRows(database, QStringLiteral("SELECT * FROM Current_Requests WHERE ItemId = ?"), itemId,
                           {QStringLiteral("RequestNo"), QStringLiteral("Requested"), QStringLiteral("RequestType"),
                            QStringLiteral("Status"), QStringLiteral("Priority"), QStringLiteral("Description")},
                           QStringLiteral("Requested"));
        DetailTable(doc, kCurrent, rows);
    }
    // The notes come after the last section and rely on DetailTable having put the label and value
    // hook back.
    s.emptyTwo();
    s.two(QStringLiteral("Notes:"), s.text("Notes"));
    // The cells printed before may have left bold on, so weight and hook are both reset before the
    // document is ended.
    doc.setFontBold(false);
    doc.setCellHook({});
    doc.endDoc();
}

} // namespace orvane::inventory
