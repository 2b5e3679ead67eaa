#pragma once

#include <QString>
#include <optional>

namespace db {
class Database;
class Recordset;
}

namespace orvane::requests {

// The request's end user and inventory item as the request window reads
// them: a row of Users or Items found by its key (or an item by its serial
// number), the user's outstanding requests, the item list of the Inventory
// tab and the display rule of the custom-column boxes. Every id goes to the
// engine as a bound value. Plain functions; they throw db::Error as the
// database layer does, except where told.

// The Users columns that fill a request, read by position.
struct UserContact {
    bool found = false;     // the row exists
    QString userName;       // 1
    QString department;     // 2
    QString subDepartment;  // 3
    QString location;       // 4
    QString telephone;      // 5
    QString networkId;      // 6
    bool autoNotify = false; // 7
    QString priority;       // 8
    QString warning;        // 9
};
// The user's row; found false (every text empty) when there is none.
UserContact ReadUserContact(db::Database& database, const QString& userId);

// The outstanding requests of a user, in request-number order; one
// parameter, the user id.
QString OutstandingRequestsSql();
int CountOutstandingRequests(db::Database& database, const QString& userId);
QString OutstandingRequestsQuestion(int count);

// The Items columns that a request takes over.
struct InventoryItem {
    QString itemId;
    QString productCode;
    QString networkId;
    QString system;
    QString priority;
    QString userId;
    QString department;
    QString subDepartment;
    QString location;
    QString workGroup;
    QString personnel;
};
// The current row of a record set over Items (columns by name; a missing
// or Null column reads "").
InventoryItem ItemFromRecord(const db::Recordset& record);
// The item of that key, whatever its product code; nullopt when none.
std::optional<InventoryItem> ReadItem(db::Database& database, const QString& itemId);
// The first item (in item-id order) whose serial number equals serial.
std::optional<InventoryItem> FindItemBySerial(db::Database& database, const QString& serial);
QString ItemNotFoundQuestion(const QString& typed);
QString SerialNotFoundText(const QString& typed);
QString AllocateToItemSupportQuestion(const InventoryItem& item);

// The record source of the item list for option 0 to 3, and the request
// column whose saved value is its one parameter ("" for the whole table).
struct ItemListSource {
    QString statement;
    QString requestColumn;
};
ItemListSource ItemListFor(int option);

// The text a custom-column box shows once it is left, by the column's type
// code: numbers in their general form, currency and dates in their named
// formats, anything else as typed.
QString CustomFieldText(int typeCode, const QString& text);

} // namespace orvane::requests
