#pragma once

#include <QString>
#include <QStringList>
#include <set>
#include <vector>

namespace orvane {

// What each listed table means to a listing: its format, the record window
// that opens its rows, the child rows deleted with a row and the right a
// delete needs. Constant tables; any thread.

// The per-table format a listing applies at its first activation.
struct ListingFormat {
    std::set<int> hiddenButtons;   // toolbutton indexes
    QStringList wrappedColumns;
    bool priorityColours = false;
};
// Tables without a row of their own get no hidden buttons, no wrapping and
// no colours.
const ListingFormat& ListingFormatOf(const QString& table);

// A row of the open dispatch: the record window that shows the table's
// rows and the texts of its messages.
struct RecordDispatch {
    QString table;
    QString window;           // SRequest, CRequest, Iitems, ...
    QString findField;        // the key column the window's rows are found by
    bool numericKey = false;
    bool recordNoTag = false; // the window's record-number control takes the key
    QString leadText;         // "Unable to locate request number: "
    QString tableText;        // " in Current Requests table."
    QString goneText;
    QString title;            // "Open Service Request"
    QString windowNoun;       // how the not-built message names the window
};
// nullptr for tables that no record window shows (Solutions,
// Request_Activities, any other). Completed_Requests is the answer No of
// the re-open question.
const RecordDispatch* RecordDispatchOf(const QString& table);
// The record window that adds a record of the table ("" for none), as the
// listing's Add button dispatches.
QString AddWindowOf(const QString& table);

// The rows deleted together with a listed row, in this order.
struct ChildRows {
    QString table;
    QString keyColumn;
    // A table that databases made before it existed lack: skipped there.
    bool optional = false;
};
std::vector<ChildRows> ChildRowsOf(const QString& table);
// The table name a record's object links carry ("" when the table keeps none).
QString ObjectLinkKindOf(const QString& table);
// How a delete names a row of the table in its messages: "purchase order".
QString RecordNounOf(const QString& table);
// Deleting rows of these tables needs the administration right, as the
// menu items that list them do.
bool DeleteNeedsAdminRight(const QString& table);

} // namespace orvane
