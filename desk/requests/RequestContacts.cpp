/*
 * Reads the end user and the inventory item of a request into plain structs and supplies the
 * questions that go with them. ReadItem and FindItemBySerial both run their statement through
 * firstItem, which passes the row to ItemFromRecord, so an item is filled the same way however it
 * was found. Users columns are taken by position and Items columns by name. No state is kept
 * between calls, and the statements returned as text are run by the caller, who binds the
 * parameter.
 */
#include "desk/requests/RequestContacts.h"

#include "common/UserFields.h"

#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

namespace orvane::requests {

namespace {

// A position past the last column reads as an empty text, so a table with fewer columns still
// fills the rest of the struct.
QString textAt(const db::Recordset& record, int position)
{
    return position < record.FieldCount() ? record.Text(position) : QString();
}

// A negative index means that the record set has no column of that name.
QString textOf(const db::Recordset& record, const char* column)
{
    const int position = record.FieldIndex(QString::fromLatin1(column));
    return position < 0 ? QString() : record.Text(position);
}

// Only the first row is used, so when several rows match, the ORDER BY of the statement decides
// which item is returned.
std::optional<InventoryItem> firstItem(db::Database& database, const QString& statement, const QString& value)
{
    auto record = database.OpenRecordset(statement, db::RecordsetType::Snapshot, {value});
    if (record->AtEOF())
        return std::nullopt;
    return ItemFromRecord(*record);
}

} // namespace

UserContact ReadUserContact(db::Database& database, const QString& userId)
{
    UserContact user;
    auto record = database.OpenRecordset(QStringLiteral("SELECT * FROM [Users] WHERE [UserId] = ?"),
                                         db::RecordsetType::Snapshot, {userId});
    if (record->AtEOF())
        return user;
    // Set apart from the texts, because a user whose columns are all empty must still differ from
    // a user who does not exist.
    user.found = true;
    user.userName = textAt(*record, 1);
    user.department = textAt(*record, 2);
    user.subDepartment = textAt(*record, 3);
    user.location = textAt(*record, 4);
    user.telephone = textAt(*record, 5);
    user.networkId = textAt(*record, 6);
    // The column count is tested first because Value, unlike textAt, is called here without a
    // range check of its own. Yes is stored as -1, hence the comparison with 0; Null converts to 0
    // and reads as false.
    user.autoNotify = record->FieldCount() > 7 && record->Value(7).toLongLong() != 0;
    user.priority = textAt(*record, 8);
    user.warning = textAt(*record, 9);
    return user;
}

QString OutstandingRequestsSql()
{
    return QStringLiteral("SELECT * FROM [Current_Requests] WHERE [UserId] = ? ORDER BY [RequestNo]");
}

int CountOutstandingRequests(db::Database& database, const QString& userId)
{
    auto record = database.OpenRecordset(QStringLiteral("SELECT Count(*) FROM [Current_Requests] WHERE [UserId] = ?"),
                                         db::RecordsetType::Snapshot, {userId});
    return record->AtEOF() ? 0 : int(record->Value(0).toLongLong());
}

QString OutstandingRequestsQuestion(int count)
{
    return QStringLiteral("There are ") + QString::number(count)
        + QStringLiteral(" outstanding requests for the selected user.\n\nWould you like to view them now?");
}

// Going by name lets columns be added to Items or change places without harm here. A renamed
// column, however, raises no error and just reads as empty.
InventoryItem ItemFromRecord(const db::Recordset& record)
{
    InventoryItem item;
    item.itemId = textOf(record, "ItemId");
    item.productCode = textOf(record, "ProductCode");
    item.networkId = textOf(record, "NetworkId");
    item.system = textOf(record, "System");
    item.priority = textOf(record, "Priority");
    item.userId = textOf(record, "UserId");
    item.department = textOf(record, "Department");
    item.subDepartment = textOf(record, "Sub-Department");
    item.location = textOf(record, "Location");
    item.workGroup = textOf(record, "WorkGroup");
    item.personnel = textOf(record, "Personnel");
    return item;
}

std::optional<InventoryItem> ReadItem(db::Database& database, const QString& itemId)
{
    return firstItem(database, QStringLiteral("SELECT * FROM [Items] WHERE [ItemId] = ?"), itemId);
}

std::optional<InventoryItem> FindItemBySerial(db::Database& database, const QString& serial)
{
    // Several items can share a serial number; the order makes the choice the same each time, the
    // lowest item id.
    return firstItem(database, QStringLiteral("SELECT * FROM [Items] WHERE [SerialNo] = ? ORDER BY [ItemId]"), serial);
}

QString ItemNotFoundQuestion(const QString& typed)
{
    return QStringLiteral("Item Id: ") + typed
        + QStringLiteral(" not found in database.\n\nSearch serial number field for match?");
}

QString SerialNotFoundText(const QString& typed)
{
    return typed + QStringLiteral(" was not found as a valid serial number in the inventory database.");
}

QString AllocateToItemSupportQuestion(const InventoryItem& item)
{
    return QStringLiteral("Allocate this request to:\n\nWork group: ") + item.workGroup
        + QStringLiteral("\nPersonnel: ") + item.personnel;
}

ItemListSource ItemListFor(int option)
{
    switch (option) {
    case 1: return {QStringLiteral("SELECT * FROM [Items] WHERE [Location] = ?"), QStringLiteral("Location")};
    case 2: return {QStringLiteral("SELECT * FROM [Items] WHERE [Department] = ?"), QStringLiteral("Department")};
    case 3: return {QStringLiteral("SELECT * FROM [Items] WHERE [UserId] = ?"), QStringLiteral("UserId")};
    // Option 0 and any number outside 1 to 3 list the whole table. This statement has no
    // placeholder, so the caller must bind nothing when the request column is empty, and exactly
    // one value otherwise.
    default: return {QStringLiteral("SELECT * FROM ITEMS"), QString()};
    }
}

QString CustomFieldText(int typeCode, const QString& text)
{
    return UserFieldText(typeCode, text);
}

} // namespace orvane::requests
