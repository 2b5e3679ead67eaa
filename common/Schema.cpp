/*
 * Builds in memory the definitions of the tables of two databases, the shared one and the
 * charge-back one, and creates in a database those it lacks. Small helpers make fields, indexes
 * and tables; two builder functions put these together into lists, which the accessors build at
 * first use and then keep for the life of the process. One list of request columns is shared by
 * the request tables, the templates and the solutions, so that a column keeps its position in all
 * of them. Column order is part of the contract, as some columns are read by position.
 * CreateMissingTables takes either list and goes by table name alone.
 */
#include "common/Schema.h"

#include "db/Database.h"

#include <algorithm>

namespace orvane::schema {

namespace {

using db::FieldDef;
using db::FieldType;
using db::IndexDef;
using db::TableDef;

// The base of the typed helpers below. Size is a byte count for the fixed types and a length in
// characters for Text; Memo and Binary leave it at 0 because they have no declared length.
FieldDef field(const char* name, FieldType type, int size = 0)
{
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.size = size;
    return f;
}

FieldDef Text(const char* name, int size) { return field(name, FieldType::Text, size); }
// Takes its width from one constant, so a key such as Priority in the Priority table and the
// columns that refer to it, in Users or Items for example, keep the same width. A width typed in
// by hand for one of them could cut a code short or fail to match.
FieldDef Code(const char* name) { return Text(name, kCodeSize); }
FieldDef Memo(const char* name) { return field(name, FieldType::Memo); }
FieldDef Long(const char* name) { return field(name, FieldType::Long, 4); }
FieldDef Integer(const char* name) { return field(name, FieldType::Integer, 2); }
FieldDef YesNo(const char* name) { return field(name, FieldType::Boolean, 1); }
FieldDef Date(const char* name) { return field(name, FieldType::Date, 8); }
FieldDef Double(const char* name) { return field(name, FieldType::Double, 8); }
FieldDef Currency(const char* name) { return field(name, FieldType::Currency, 8); }
FieldDef Binary(const char* name) { return field(name, FieldType::LongBinary); }
// Wraps another helper, as in Required(Long("RequestNo")). It works on its own copy and hands that
// back, so the calls nest inside a field list. The column then refuses null and, if it is text,
// the empty string too.
FieldDef Required(FieldDef f)
{
    f.required = true;
    f.allowZeroLength = false;
    return f;
}
// A Long that the database numbers itself, so an insert leaves it out. RateId is the one column
// made this way; RequestNo, OrderNo and SolutionId are plain Longs and need their number from the
// program.
FieldDef AutoNumber(const char* name)
{
    FieldDef f = Long(name);
    f.autoIncrement = true;
    return f;
}

// The two flags are primary and unique, in the order in which IndexDef declares its members. With
// several fields, only the combination has to be unique, not each field.
IndexDef PrimaryKey(QStringList fields)
{
    return IndexDef{QStringLiteral("PrimaryKey"), true, true, std::move(fields)};
}
// Never primary, whatever its name: the audit trail has an index called PrimaryKey that is made
// here and accepts duplicates. Pass unique as true to have the database refuse them.
IndexDef Index(const char* name, QStringList fields, bool unique = false)
{
    return IndexDef{QString::fromUtf8(name), false, unique, std::move(fields)};
}

// The order of fields becomes the column order of the table, so add a column at the end unless
// every reader by position is changed with it. No relations between tables are set here; the
// programs have to keep references such as UserId valid themselves.
TableDef table(const char* name, std::vector<FieldDef> fields, std::vector<IndexDef> indexes)
{
    TableDef t;
    t.name = QString::fromUtf8(name);
    t.fields = std::move(fields);
    t.indexes = std::move(indexes);
    return t;
}

// Positions 2 .. 36 of a request, after the two columns of the table's own.
std::vector<FieldDef> requestTail(FieldDef first, FieldDef second)
{
    // The two given columns stand in for RequestNo and Requested. Exactly two are needed: 2 plus
    // the 35 copied below makes 37, so Description stays at position 7 and Notes at 36, as in a
    // request.
    std::vector<FieldDef> f{std::move(first), std::move(second)};
    const auto& r = RequestColumns();
    f.insert(f.end(), r.begin() + 2, r.end());
    return f;
}

// A code table whose further columns no program reads.
TableDef codeTable(const char* name, const char* key)
{
    // The key name serves both as the first column and as the index field, so the two cannot drift
    // apart. codeTable("Owners", "OwnerId") gives OwnerId and Description, with OwnerId as the
    // primary key.
    return table(name, {Code(key), Text("Description", 50)}, {PrimaryKey({key})});
}

// The tables are grouped here by subject for the reader; the sort at the end decides the order of
// the result, so a new table can be added in whichever group suits it.
std::vector<TableDef> makeSharedTables()
{
    const auto& request = RequestColumns();
    std::vector<TableDef> t;

    // Desk shell: sessions, accounts, counters, options.
    t.push_back(table("Counters", {Text("FileName", 50), Long("LastNumber")},
                      {PrimaryKey({"FileName"})}));
    // With UserName alone as the key, a user has at most one login row. A second login must
    // replace or update the row, as an insert would be refused.
    t.push_back(table("Logins",
                      {Text("UserName", 20), Date("LoginTime"), Text("SessionId", 12),
                       Date("LastActivity")},
                      {PrimaryKey({"UserName"})}));
    // UserPassword holds a crypto_pwhash_str() hash, never a password.
    t.push_back(table("System_Users",
                      {Text("UserId", 20), Text("UserPassword", 128), Text("UserName", 30),
                       YesNo("TablesAccess")},
                      {PrimaryKey({"UserId"})}));
    t.push_back(table("Options", {Text("Option", 30), YesNo("Setting")}, {PrimaryKey({"Option"})}));
    // The key is table and title together, so two tables may each have a filter of the same title.
    // FilterOrder is not part of it, and two filters may share a number.
    t.push_back(table("Filters",
                      {Text("FilterTable", 10), Text("FilterTitle", 50), Memo("FilterCriteria"),
                       Text("FilterFields", 255), Integer("FilterOrder")},
                      {PrimaryKey({"FilterTable", "FilterTitle"})}));
    // Has no index at all, so several objects may be linked to the same record, and the database
    // does not refuse a repeated row.
    t.push_back(table("Object_Links",
                      {Text("TableName", 20), Text("RecordKey", 20), Binary("Object")}, {}));

    // People.
    t.push_back(table("Users",
                      {Text("UserId", 20), Text("UserName", 30), Code("Department"),
                       Code("Sub-Department"), Code("Location"), Text("Telephone", 20),
                       Text("NetworkId", 20), YesNo("AutoNotify"), Code("Priority"),
                       Text("UserWarning", 100), Text("Comments", 255), Text("MailAddress", 100)},
                      {PrimaryKey({"UserId"}), Index("User Name", {"UserName"})}));
    // Keyed by the person's name, 30 wide like the Personnel columns that refer to it. A change of
    // name therefore has to be carried into those columns as well. UserId is an ordinary column
    // here and may be empty or repeated.
    t.push_back(table("Personnel",
                      {Text("Name", 30), Code("WorkGroup"), Text("Telephone", 20),
                       YesNo("AutoNotify"), Text("UserId", 20), Text("Skills", 255),
                       Text("Comments", 255), YesNo("Available")},
                      {PrimaryKey({"Name"})}));

    // Requests and what hangs off them.
    // The outstanding requests are also read by the person they are
    // allocated to (the technician's request list of the web pages); an
    // item's requests are listed by its id (the items window's History and
    // Current tabs, the item profile).
    t.push_back(table("Current_Requests", request,
                      {PrimaryKey({"RequestNo"}), Index("Personnel", {"Personnel"}), Index("ItemId", {"ItemId"})}));
    // Both have the very columns of Current_Requests, so a request can move between the three
    // tables position by position. Each primary key covers its own table only: the database does
    // not stop one RequestNo from standing in two of them.
    for (const char* name : {"Completed_Requests", "Archived_Requests"})
        t.push_back(table(name, request, {PrimaryKey({"RequestNo"}), Index("ItemId", {"ItemId"})}));
    // TemplateName and EntryDate take positions 0 and 1; the rest lines up with a request.
    t.push_back(table("Templates", requestTail(Text("TemplateName", 50), Date("EntryDate")),
                      {PrimaryKey({"TemplateName"})}));
    t.push_back(table("Solutions", requestTail(Long("SolutionId"), Date("DateAdded")),
                      {PrimaryKey({"SolutionId"})}));
    // ActNo counts within a request: request 100 and request 101 can both have an activity 1. As a
    // two-byte Integer it ends at 32767. Names like Date/Time and Sub-Department need square
    // brackets in SQL, or they are read as expressions.
    t.push_back(table("Request_Activities",
                      {Long("RequestNo"), Integer("ActNo"), Date("Date/Time"), Code("WorkGroup"),
                       Text("Personnel", 30), Text("Description", 255), Double("Duration"),
                       Currency("ChargeRate"), Date("Scheduled"), Date("Completed")},
                      {PrimaryKey({"RequestNo", "ActNo"})}));
    // The activity columns without the three dates. The rows hang on the template's name, so
    // renaming or deleting a template must deal with them too.
    t.push_back(table("Templates_Activity",
                      {Text("TemplateName", 50), Integer("ActNo"), Code("WorkGroup"),
                       Text("Personnel", 30), Text("Description", 255), Double("Duration"),
                       Currency("ChargeRate")},
                      {PrimaryKey({"TemplateName", "ActNo"})}));
    // Not unique: closing writes two rows for one request in the same second.
    t.push_back(table("Request_AuditTrail",
                      {Long("RequestNo"), Date("AuditTime"), Text("AuditUser", 20),
                       Text("AuditAction", 20), Text("AuditDetails", 255)},
                      {Index("PrimaryKey", {"RequestNo", "AuditTime"})}));
    // One row per request, so a repeated survey has to update the first one.
    t.push_back(table("Survey",
                      {Long("RequestNo"), Date("Surveyed"), Text("Operator", 20),
                       Integer("Satisfaction"), Text("Comments", 255), Double("FollowupTime")},
                      {PrimaryKey({"RequestNo"})}));

    // Lookup tables: column 0 is the key.
    t.push_back(table("Priority",
                      {Code("Priority"), Text("Description", 50), Double("LeadTime"),
                       Code("NewPriority"), Code("Escalation"), Integer("Colour")},
                      {PrimaryKey({"Priority"})}));
    t.push_back(table("Work_Groups",
                      {Code("WorkGroup"), Text("GroupName", 50), Text("ContactName", 30),
                       Text("Telephone", 20), YesNo("AutoNotify"), Text("NotifyUser", 20),
                       Text("Comments", 255), Text("FaxNo", 20)},
                      {PrimaryKey({"WorkGroup"})}));
    t.push_back(table("Departments",
                      {Code("Department"), Text("DepartmentName", 50), Code("Location")},
                      {PrimaryKey({"Department"})}));
    // The code alone is the key, so a sub-department belongs to one department, and two
    // departments cannot use the same sub-department code.
    t.push_back(table("Sub-Departments",
                      {Code("Sub-Department"), Code("Department"), Text("SubDepartmentName", 50)},
                      {PrimaryKey({"Sub-Department"})}));
    t.push_back(table("Locations",
                      {Code("Location"), Text("LocationName", 50), Text("Address", 255)},
                      {PrimaryKey({"Location"})}));
    t.push_back(table("Suppliers",
                      {Code("Supplier"), Text("SupplierName", 50), Text("Address", 255),
                       Text("Telephone", 20), Text("FaxNo", 20)},
                      {PrimaryKey({"Supplier"})}));
    t.push_back(table("Budget_Codes", {Code("BudgetCode"), Text("Description", 50)},
                      {PrimaryKey({"BudgetCode"})}));
    // SalesTax is a Double here and in the order and requisition lines, but a Currency in Orders
    // and Requisitions. Code that copies by column name has to allow for the change of type.
    t.push_back(table("Products",
                      {Code("ProductCode"), Code("ProductType"), Text("Description", 50),
                       YesNo("Serialized"), Code("BudgetCode"), Code("Supplier"),
                       Currency("UnitPrice"), Double("SalesTax"), Code("Manufacturer"),
                       Integer("WarrantyDays"), Text("Comments", 255), Text("ModelNo", 20)},
                      {PrimaryKey({"ProductCode"})}));
    // The key column is often not named after its table: System_Codes has System, Owners has
    // OwnerId. Code that looks up a code should take column 0 or the name given here.
    t.push_back(codeTable("Request_Types", "RequestType"));
    t.push_back(codeTable("Status", "Status"));
    t.push_back(codeTable("System_Codes", "System"));
    t.push_back(codeTable("Resolution_Codes", "ResolutionCode"));
    t.push_back(codeTable("Product_Types", "ProductType"));
    t.push_back(codeTable("Manufacturers", "Manufacturer"));
    t.push_back(codeTable("Owners", "OwnerId"));
    t.push_back(table("Escalation", {Code("EscalationId")}, {PrimaryKey({"EscalationId"})}));
    // The pair is the key, so a user can be on several escalation lists but only once on each.
    t.push_back(table("Escalation_List", {Code("EscalationId"), Text("UserId", 20)},
                      {PrimaryKey({"EscalationId", "UserId"})}));
    // The key is an Integer, the type of the Colour column in Priority, and not a code.
    t.push_back(table("Colours", {Integer("Colour"), Text("ColourName", 20)},
                      {PrimaryKey({"Colour"})}));
    // Tables and columns are named here as plain text. Renaming a column in this schema leaves its
    // row behind under the old name unless that is changed too.
    t.push_back(table("Table_Columns",
                      {Text("OwnerTable", 50), Text("ColumnName", 50), Long("ColumnWidth"),
                       Integer("ColumnKind"), Text("LookupTable", 50), Integer("LookupColumn"),
                       YesNo("LookupByFind")},
                      {PrimaryKey({"OwnerTable", "ColumnName"})}));
    t.push_back(table("Table_Reports",
                      {Text("TableName", 50), Text("ReportName", 50),
                       Text("ReportDefinition", 255)},
                      {PrimaryKey({"TableName", "ReportName"})}));

    // Inventory.
    t.push_back(table("Items",
                      {Text("ItemId", 20), Code("ProductCode"), Code("ProductType"),
                       Text("ModelNo", 15), Text("Description", 50), Text("SerialNo", 20),
                       Text("AssetNo", 20), Code("OwnerId"), Text("UserId", 20),
                       Code("Department"), Code("Sub-Department"), Code("Location"),
                       Text("NetworkId", 20), Code("System"), Code("Priority"), Code("WorkGroup"),
                       Text("Personnel", 30), Text("ContractId", 10), Long("OrderNo"),
                       Code("Supplier"), Date("Delivered"), Currency("PurchaseCost"),
                       Date("WarrantyExpiry"), Date("Installed"), Currency("Rental"),
                       Currency("ServiceFee"), Text("Notes", 255)},
                      {PrimaryKey({"ItemId"})}));
    // The pair has a direction: A with child B and B with child A are two different keys, and the
    // database accepts both. Code that walks the connections must be ready for a loop.
    t.push_back(table("Item_Connect",
                      {Text("ItemId", 20), Text("ChildItem", 20), Code("Product"),
                       Text("Description", 50)},
                      {PrimaryKey({"ItemId", "ChildItem"})}));
    // Numbered within the item, so the same SubItemId may appear twice under one item with
    // different numbers, which Item_Connect would refuse for its children.
    t.push_back(table("Item_Configuration",
                      {Text("ItemId", 20), Integer("SubItemNo"), Text("SubItemId", 20),
                       Code("Product"), Text("ModelNo", 20), Text("Description", 50)},
                      {PrimaryKey({"ItemId", "SubItemNo"})}));
    // ExpiryDate is read at position 8.
    t.push_back(table("Contracts",
                      {Text("ContractId", 10), Text("Description", 255), Code("WorkGroup"),
                       Text("ContactName", 30), Text("Telephone", 20), Text("FaxNo", 20),
                       Text("SupportHours", 50), Date("StartDate"), Date("ExpiryDate"),
                       Currency("ContractCost")},
                      {PrimaryKey({"ContractId"})}));
    t.push_back(table("Software_Licenses",
                      {Text("LicenseNo", 20), Date("LicenseDate"), Code("ProductCode"),
                       Code("Supplier"), Long("LicensedCopies"), Text("Comments", 255)},
                      {PrimaryKey({"LicenseNo"})}));

    // Purchasing. Supplier is read at position 7 and Delivered at 19.
    t.push_back(table("Orders",
                      {Long("OrderNo"), Date("Raised"), Text("UserId", 20), Code("Department"),
                       Code("Sub-Department"), Code("Location"), Code("Priority"),
                       Code("Supplier"), Code("Status"), Text("OurReference", 20),
                       Currency("SalesTax"), Currency("TotalCost"), Text("DeliveryAddress", 255),
                       Text("SupplierAddress", 255), Text("SupplierRef", 20),
                       Text("Comments", 255), Code("WorkGroup"), Text("Personnel", 30),
                       Date("Allocated"), Date("Delivered"), Text("AllocateNotes", 255),
                       Text("ApprovedBy", 30), Date("Approved"), Text("ApprovalRef", 20),
                       Text("ApprovalNotes", 255), Text("DocketNo", 20), Text("InvoiceNo", 20),
                       YesNo("Booked"), Memo("Notes")},
                      {PrimaryKey({"OrderNo"})}));
    // Matches Orders up to Allocated at position 18, apart from the name of the first column.
    // There is no Delivered here, so AllocateNotes is at 19 where Orders has it at 20, and later
    // positions differ as well. Do not share position constants past 18.
    t.push_back(table("Requisitions",
                      {Long("RequisitionNo"), Date("Raised"), Text("UserId", 20),
                       Code("Department"), Code("Sub-Department"), Code("Location"),
                       Code("Priority"), Code("Supplier"), Code("Status"),
                       Text("OurReference", 20), Currency("SalesTax"), Currency("TotalCost"),
                       Text("DeliveryAddress", 255), Text("SupplierAddress", 255),
                       Text("SupplierRef", 20), Text("Comments", 255), Code("WorkGroup"),
                       Text("Personnel", 30), Date("Allocated"), Text("AllocateNotes", 255),
                       Text("ApprovedBy", 30), Date("Approved"), Text("ApprovalRef", 20),
                       Text("ApprovalNotes", 255), Long("OrderNo"), Memo("Notes")},
                      {PrimaryKey({"RequisitionNo"})}));
    // One layout for both kinds of line; only the owner's number column differs. std::pair turns
    // the literals into const char*, which gives both pairs the same type although the names
    // differ in length, as the list in the loop requires. Each owner numbers its lines separately.
    for (const auto& [name, owner] : {std::pair{"Order_Items", "OrderNo"},
                                      std::pair{"Requisition_Items", "RequisitionNo"}})
        t.push_back(table(name,
                          {Long(owner), Integer("ItemNo"), Code("Product"),
                           Text("Description", 50), Double("Quantity"), Double("SalesTax"),
                           Currency("UnitPrice")},
                          {PrimaryKey({owner, "ItemNo"})}));
    // Allocated is an amount of money here, while in Orders and Requisitions the column of that
    // name is a date.
    for (const auto& [name, owner] : {std::pair{"Order_Budgetting", "OrderNo"},
                                      std::pair{"Requisition_Budgetting", "RequisitionNo"}})
        t.push_back(table(name,
                          {Long(owner), Integer("ItemNo"), Code("BudgetCode"),
                           Currency("Allocated")},
                          {PrimaryKey({owner, "ItemNo"})}));
    // Which requisitions' lines an order has taken over, so that a second
    // import of one can be asked about first.
    t.push_back(table("Order_Imports", {Long("OrderNo"), Long("RequisitionNo"), Date("Imported")},
                      {PrimaryKey({"OrderNo", "RequisitionNo"})}));

    // Ignores case, as the search by name does. No two names are equal under this comparison, so
    // the unstable std::sort still gives one fixed order.
    std::sort(t.begin(), t.end(), [](const TableDef& a, const TableDef& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return t;
}

// Unlike the shared list this one is not sorted and keeps the order below. Most of its names
// contain spaces and need square brackets in SQL.
std::vector<TableDef> makeChargeBackTables()
{
    std::vector<TableDef> t;
    // The rules are visited in key order and the later of two equal rules
    // wins: RateId numbers them in the order they were entered.
    t.push_back(table("Request Charge Rates",
                      {Code("Department"), Code("Sub-Department"), Code("Location"),
                       Code("Priority"), Code("Request Type"), Date("Start Time"),
                       Date("End Time"), YesNo("Include Weekends"), Double("Response Time"),
                       Double("Resolution Time"), Currency("Base Charge"),
                       Currency("Hourly Rate"), Currency("Minimum Charge"),
                       Double("Minimum Period"), AutoNumber("RateId")},
                      {PrimaryKey({"RateId"})}));
    t.push_back(table("Personnel Charge Rates", {Text("Personnel", 30), Currency("Charge Rate")},
                      {PrimaryKey({"Personnel"})}));
    // One row per request, holding the calculated and the charged amount side by side, so the one
    // can differ from the other without being lost.
    t.push_back(table("Request Charges",
                      {Long("RequestNo"), Currency("Calculated Amount"),
                       Currency("Charged Amount")},
                      {PrimaryKey({"RequestNo"})}));
    // Has the same key as Request_Activities, so an activity has at most one row of charged hours.
    t.push_back(table("Activity Charges",
                      {Long("RequestNo"), Integer("ActNo"), Double("Charged Hours")},
                      {PrimaryKey({"RequestNo", "ActNo"})}));
    // The only table whose columns are all marked required: a row without a Category, or with an
    // empty one, is refused.
    t.push_back(table("WorkFile",
                      {Required(Long("RequestNo")), Required(Integer("ActNo")),
                       Required(Text("Category", 50))},
                      {PrimaryKey({"RequestNo", "ActNo"})}));
    return t;
}

// Returns a copy of the first match, so a caller may change it without touching the kept list.
// Walks the whole list when the name is unknown, which is cheap at this size.
std::optional<TableDef> find(const std::vector<TableDef>& list, const QString& name)
{
    for (const TableDef& t : list)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    // An unknown name is an ordinary result, not an error; callers must test for it before using
    // the value.
    return std::nullopt;
}

} // namespace

// The numbers beside the columns are their positions. A column put in the middle shifts all those
// after it in the request tables, Templates and Solutions at once. The first two must stay the
// ones a template or solution replaces, since requestTail skips them by count.
const std::vector<FieldDef>& RequestColumns()
{
    static const std::vector<FieldDef> columns{
        Long("RequestNo"),          // 0
        Date("Requested"),          // 1
        Code("RequestType"),        // 2
        Code("System"),             // 3
        Code("Product"),            // 4
        Code("Priority"),           // 5
        Code("Status"),             // 6
        Text("Description", 255),   // 7
        Text("UserId", 20),         // 8
        Code("Department"),         // 9
        Code("Sub-Department"),     // 10
        Code("Location"),           // 11
        Text("ItemId", 20),         // 12
        Text("NetworkId", 20),      // 13
        Text("Contact", 30),        // 14
        Text("Telephone", 20),      // 15
        YesNo("NotifyUser"),        // 16
        YesNo("DownFlag"),          // 17
        Date("Allocated"),          // 18
        Code("WorkGroup"),          // 19
        Text("Personnel", 30),      // 20
        Text("RefNo", 20),          // 21
        Text("AllocateNotes", 255), // 22
        Date("Scheduled"),          // 23
        Text("ScheduleNotes", 255), // 24
        Code("EscalationId"),       // 25
        Date("Completed"),          // 26
        Code("ResolutionCode"),     // 27
        Text("Resolution", 255),    // 28
        Double("LeadTime"),         // 29
        Double("DownTime"),         // 30
        Double("ResponseTime"),     // 31
        Double("HoursWorked"),      // 32
        Currency("RequestCost"),    // 33
        Date("LastEscalated"),      // 34
        Text("LinkId", 10),         // 35
        Memo("Notes"),              // 36
    };
    return columns;
}

// Built by the first call and never changed afterwards; C++ guarantees that the static is
// initialised once even if threads race for it. The reference stays valid until the program ends.
const std::vector<TableDef>& SharedTables()
{
    static const std::vector<TableDef> tables = makeSharedTables();
    return tables;
}

const std::vector<TableDef>& ChargeBackTables()
{
    static const std::vector<TableDef> tables = makeChargeBackTables();
    return tables;
}

// Case does not matter: "users" finds Users. Charge-back tables such as WorkFile are not found
// here but through ChargeBackTable.
std::optional<TableDef> SharedTable(const QString& name)
{
    return find(SharedTables(), name);
}

std::optional<TableDef> ChargeBackTable(const QString& name)
{
    return find(ChargeBackTables(), name);
}

// Returns how many tables were made. If two of the five charge-back tables exist, the result is 3,
// and a second run gives 0. There is no transaction here: when CreateTable throws, the tables made
// before it stay, and a later run carries on with the rest.
int CreateMissingTables(db::Database& database, const std::vector<TableDef>& tables)
{
    int created = 0;
    for (const TableDef& t : tables) {
        // Only the name is compared. An existing table is left as it is, even if its columns or
        // indexes differ from the definition, so a column added to the schema does not reach older
        // databases this way.
        if (database.TableExists(t.name))
            continue;
        database.CreateTable(t);
        ++created;
    }
    return created;
}

} // namespace orvane::schema
