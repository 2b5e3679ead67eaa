/*
 * Pins the column names, order, types, text sizes and indexes of the shared tables and the
 * charge-back tables. The shared tables are read back from the database in m_db and compared with
 * lists written out here or with the definitions from schema::SharedTables(). A written list
 * catches a change made to the definitions themselves, which a comparison with SharedTables()
 * would let through. The charge-back test opens a database file of its own in the fixture's
 * directory.
 */
#include "CommonFixture.h"

#include <QSet>

using namespace orvane;

namespace {

// Lists the column names in table order, beginning at index from. A from at or past the end gives
// an empty list.
QStringList names(const std::vector<db::FieldDef>& fields, size_t from = 0)
{
    QStringList out;
    for (size_t i = from; i < fields.size(); ++i)
        out << fields[i].name;
    return out;
}

// Name, type, size and Required of every column, for comparing layouts.
QStringList layout(const std::vector<db::FieldDef>& fields, size_t from = 0)
{
    QStringList out;
    for (size_t i = from; i < fields.size(); ++i) {
        const db::FieldDef& f = fields[i];
        // Size counts for Text columns only. Other types put 0 in its place, so whatever size the
        // engine reports for a Long or a Memo cannot make two equal layouts differ.
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(f.name)
                   .arg(int(f.type))
                   .arg(f.type == db::FieldType::Text ? f.size : 0)
                   .arg(f.required);
    }
    return out;
}

using SchemaTest = CommonDbTest;

} // namespace

// Current_Requests is held against the literal list first and then serves as the reference for the
// other four tables with the request layout. A column added, moved or renamed there has to be
// repeated in all of them.
TEST_F(SchemaTest, RequestColumnsInTheirBindingOrder)
{
    const QStringList expected = {
        "RequestNo", "Requested", "RequestType", "System", "Product", "Priority", "Status",
        "Description", "UserId", "Department", "Sub-Department", "Location", "ItemId",
        "NetworkId", "Contact", "Telephone", "NotifyUser", "DownFlag", "Allocated", "WorkGroup",
        "Personnel", "RefNo", "AllocateNotes", "Scheduled", "ScheduleNotes", "EscalationId",
        "Completed", "ResolutionCode", "Resolution", "LeadTime", "DownTime", "ResponseTime",
        "HoursWorked", "RequestCost", "LastEscalated", "LinkId", "Notes"};
    // Checks the list itself for a dropped or doubled entry before it is used: 37 names stand for
    // the indexes 0 to 36.
    ASSERT_EQ(expected.size(), 37);
    const auto current = m_db->GetTableDef("Current_Requests");
    EXPECT_EQ(names(current.fields), expected);
    // The indexes count from 0 in the list above: 0 is RequestNo, 7 Description, 33 RequestCost,
    // 35 LinkId and 36 Notes.
    EXPECT_EQ(current.fields[0].type, db::FieldType::Long);
    EXPECT_EQ(current.fields[33].type, db::FieldType::Currency);
    EXPECT_EQ(current.fields[36].type, db::FieldType::Memo);
    EXPECT_EQ(current.fields[7].size, 255);
    EXPECT_EQ(current.fields[35].size, 10);
    // Has to be fatal, as the next line dereferences the pointer.
    ASSERT_NE(current.index("PrimaryKey"), nullptr);
    EXPECT_EQ(current.index("PrimaryKey")->fields, QStringList({"RequestNo"}));

    // These two must match in every column, because whole rows are copied into them with SELECT *.
    for (const char* other : {"Completed_Requests", "Archived_Requests"})
        EXPECT_EQ(layout(m_db->GetTableDef(other).fields), layout(current.fields)) << other;
    for (const char* other : {"Templates", "Solutions"}) {
        const auto def = m_db->GetTableDef(other);
        ASSERT_EQ(def.fields.size(), 37u) << other;
        // Only the first two columns may differ here. From index 2, RequestType, to the end both
        // tables follow the request layout.
        EXPECT_EQ(layout(def.fields, 2), layout(current.fields, 2)) << other;
    }
    EXPECT_EQ(m_db->GetTableDef("Templates").fields[0].name, "TemplateName");
    EXPECT_EQ(m_db->GetTableDef("Solutions").fields[0].name, "SolutionId");
}

TEST_F(SchemaTest, DatabaseHoldsEveryDescribedTableAsDescribed)
{
    QSet<QString> seen;
    for (const db::TableDef& want : schema::SharedTables()) {
        SCOPED_TRACE(want.name.toStdString());
        // Names are compared in lower case, so two descriptions that differ only in letter case
        // count as the same table.
        EXPECT_FALSE(seen.contains(want.name.toLower()));
        seen.insert(want.name.toLower());
        const auto got = m_db->FindTableDef(want.name);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(layout(got->fields), layout(want.fields));
        for (const db::IndexDef& index : want.indexes) {
            // The lookup goes by name and starts from the description, so an index that the
            // database holds beyond the described ones does not fail the test.
            const db::IndexDef* g = got->index(index.name);
            ASSERT_NE(g, nullptr) << index.name.toStdString();
            EXPECT_EQ(g->fields, index.fields);
            EXPECT_EQ(g->unique, index.unique);
        }
        // Every lookup reader seeks "PrimaryKey".
        if (want.name != QLatin1String("Object_Links"))
            EXPECT_NE(got->index("PrimaryKey"), nullptr);
    }
    // The loop above visits only what SharedTables() lists and would not notice a table dropped
    // from it. This written list does.
    for (const char* name :
         {"Counters", "Logins", "System_Users", "Options", "Users", "Filters", "Object_Links",
          "Request_Activities", "Templates_Activity", "Request_AuditTrail", "Survey", "Personnel",
          "Priority", "Work_Groups", "Escalation", "Escalation_List", "Departments",
          "Sub-Departments", "Locations", "Request_Types", "System_Codes", "Products",
          "Product_Types", "Resolution_Codes", "Budget_Codes", "Suppliers", "Manufacturers",
          "Owners", "Status", "Table_Columns", "Colours", "Table_Reports", "Items", "Item_Connect",
          "Item_Configuration", "Contracts", "Software_Licenses", "Orders", "Requisitions",
          "Order_Items", "Requisition_Items", "Order_Budgetting", "Requisition_Budgetting"})
        EXPECT_TRUE(m_db->TableExists(name)) << name;
}

// Guards columns whose index matters and not just their name. A column inserted ahead of a listed
// one shifts it and fails here, while columns added behind the listed ones pass unless the table's
// total is checked too.
TEST_F(SchemaTest, PositionsThatOtherProgramsReadByNumber)
{
    struct Pos { const char* table; int position; const char* column; };
    const Pos positions[] = {
        {"System_Users", 0, "UserId"},     {"System_Users", 1, "UserPassword"},
        {"System_Users", 3, "TablesAccess"}, {"Users", 11, "MailAddress"},
        {"Personnel", 4, "UserId"},        {"Personnel", 7, "Available"},
        {"Priority", 3, "NewPriority"},    {"Priority", 4, "Escalation"},
        {"Priority", 5, "Colour"},         {"Work_Groups", 5, "NotifyUser"},
        {"Items", 17, "ContractId"},       {"Items", 18, "OrderNo"},
        {"Items", 26, "Notes"},            {"Contracts", 8, "ExpiryDate"},
        {"Orders", 7, "Supplier"},         {"Orders", 19, "Delivered"},
        {"Orders", 28, "Notes"},           {"Requisitions", 25, "Notes"},
        {"Request_Activities", 2, "Date/Time"}, {"Templates_Activity", 6, "ChargeRate"},
        {"Request_AuditTrail", 4, "AuditDetails"}, {"Survey", 5, "FollowupTime"},
        {"Table_Columns", 6, "LookupByFind"}, {"Products", 3, "Serialized"},
        {"Products", 11, "ModelNo"},
    };
    for (const Pos& p : positions) {
        const auto def = m_db->GetTableDef(p.table);
        // Fatal, because the next line indexes the vector with this position.
        ASSERT_LT(size_t(p.position), def.fields.size()) << p.table;
        EXPECT_EQ(def.fields[size_t(p.position)].name, p.column) << p.table << " " << p.position;
    }
    // The totals fix the end of each table. Items has 27 columns, so its last index is 26, the
    // Notes entry listed above; in the same way Notes closes Orders at 28 and Requisitions at 25.
    EXPECT_EQ(m_db->GetTableDef("Items").fields.size(), 27u);
    EXPECT_EQ(m_db->GetTableDef("Orders").fields.size(), 29u);
    EXPECT_EQ(m_db->GetTableDef("Requisitions").fields.size(), 26u);
    EXPECT_NE(m_db->GetTableDef("Users").index("User Name"), nullptr);
}

TEST_F(SchemaTest, RowsMoveBetweenRequestTablesByPosition)
{
    m_db->Execute("INSERT INTO Current_Requests (RequestNo, Requested, Description, LinkId, Notes) "
                  "VALUES (7, #3/4/2024 10:30:00#, 'Printer jams', '0102030405', 'Long notes')");
    // SELECT * without a column list assigns by position, so it depends on both tables having the
    // same columns in the same order. The second copy reads what the first one wrote, so a value
    // found in Archived_Requests has come through both moves.
    m_db->Execute("INSERT INTO Completed_Requests SELECT * FROM Current_Requests");
    m_db->Execute("INSERT INTO Archived_Requests SELECT * FROM Completed_Requests");
    // Description sits near the front at index 7, LinkId and Notes at the very end at 35 and 36,
    // so a shift in the columns between them would show up here.
    EXPECT_EQ(scalar("SELECT Description FROM Archived_Requests WHERE RequestNo = 7"), "Printer jams");
    EXPECT_EQ(scalar("SELECT LinkId FROM Archived_Requests WHERE RequestNo = 7"), "0102030405");
    EXPECT_EQ(scalar("SELECT Notes FROM Archived_Requests WHERE RequestNo = 7"), "Long notes");
}

TEST_F(SchemaTest, CreatingAgainKeepsWhatIsThere)
{
    m_db->Execute("INSERT INTO Status (Status, Description) VALUES ('OPEN', 'Open')");
    m_db->DeleteTable("Survey");
    // The result is the number of tables made: 1 for the Survey table just deleted, and 0 on the
    // second call, when nothing is missing. The Status row inserted earlier must still be there,
    // which shows that existing tables are not made anew.
    EXPECT_EQ(schema::CreateMissingTables(*m_db, schema::SharedTables()), 1);
    EXPECT_TRUE(m_db->TableExists("Survey"));
    EXPECT_EQ(count("Status"), 1);
    EXPECT_EQ(schema::CreateMissingTables(*m_db, schema::SharedTables()), 0);
}

TEST_F(SchemaTest, ChargeBackTables)
{
    const QString file = m_dir.filePath("ov3cb.mdb");
    db::Database::Options options;
    options.create = true;
    auto cb = db::Database::Open(file, options);
    EXPECT_EQ(schema::CreateMissingTables(*cb, schema::ChargeBackTables()), 5);
    const auto rates = cb->GetTableDef("Request Charge Rates");
    // Only the first 14 columns are pinned; what follows them is not checked here.
    QStringList first14 = names(rates.fields).mid(0, 14);
    EXPECT_EQ(first14,
              QStringList({"Department", "Sub-Department", "Location", "Priority", "Request Type",
                           "Start Time", "End Time", "Include Weekends", "Response Time",
                           "Resolution Time", "Base Charge", "Hourly Rate", "Minimum Charge",
                           "Minimum Period"}));
    EXPECT_EQ(names(cb->GetTableDef("WorkFile").fields), QStringList({"RequestNo", "ActNo", "Category"}));
    // Index 2 is Category, the last of the three names checked above.
    EXPECT_TRUE(cb->GetTableDef("WorkFile").fields[2].required);
    EXPECT_EQ(cb->GetTableDef("Activity Charges").index("PrimaryKey")->fields,
              QStringList({"RequestNo", "ActNo"}));
    // Two rules alike in every column are both kept, in the order entered.
    cb->Execute("INSERT INTO [Request Charge Rates] ([Department], [Base Charge]) VALUES ('FIN', 10)");
    cb->Execute("INSERT INTO [Request Charge Rates] ([Department], [Base Charge]) VALUES ('FIN', 20)");
    auto rs = cb->OpenRecordset("Request Charge Rates", db::RecordsetType::Table);
    // With the index set, MoveLast goes to the last row in key order. Both rows have the same
    // Department, so finding 20 there shows that the rule entered second sorts behind the first
    // and did not replace it.
    rs->SetIndex("PrimaryKey");
    rs->MoveLast();
    EXPECT_EQ(rs->Value("Base Charge").toDouble(), 20.0);
    rs->Close();
    cb->Close();
}
