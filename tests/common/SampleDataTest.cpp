/*
 * Builds the sample organisation in a new database and checks that it is consistent. The first
 * group of tests uses a fixture that loads the data and an administrator, then runs queries that
 * look for rows breaking a rule: codes without a matching row, and copied values that differ from
 * their source. The last test makes the sample afresh for several moments in time and checks the
 * order of the dates. Rules are kept as rows of a table, so a new rule is normally one more entry.
 */
#include "CommonFixture.h"

#include "common/BusinessHours.h"
#include "common/SampleData.h"

#include <QDateTime>

using namespace orvane;

namespace {

// The sample organisation in a new database, with its administrator.
class SampleDataTest : public CommonDbTest {
protected:
    void SetUp() override
    {
        CommonDbTest::SetUp();
        // The sample goes in before the administrator. An assertion stops SetUp here, because the
        // checks would mean little on half-loaded data.
        ASSERT_NO_THROW(AddSampleData(*m_db));
        ASSERT_TRUE(AddAdministrator(*m_db, "admin", "sample-password"));
    }

    // Rows of table whose column holds a value that no row of the target
    // table has as its key.
    QStringList dangling(const QString& table, const QString& column, const QString& target,
                         const QString& key)
    {
        QStringList out;
        // The brackets are needed for names such as Sub-Department. An empty code is allowed and
        // skipped. Nulls are also kept out of the inner list: in SQL a Null there makes Not In
        // unknown for values without a match, so dangling codes would go unreported.
        auto rs = m_db->OpenRecordset(
            QStringLiteral("SELECT [%1] FROM [%2] WHERE [%1] Is Not Null AND [%1] Not In "
                           "(SELECT [%3] FROM [%4] WHERE [%3] Is Not Null)")
                .arg(column, table, key, target),
            db::RecordsetType::Snapshot);
        // One entry per offending row, so a bad code used by three rows is listed three times.
        for (; !rs->AtEOF(); rs->MoveNext())
            out << rs->Text(0);
        return out;
    }
};

// One rule: a value in column of table must occur in the key column of target.
struct Reference {
    const char* table;
    const char* column;
    const char* target;
    const char* key;
};

} // namespace

TEST_F(SampleDataTest, EveryCodePointsAtAnExistingRow)
{
    // Escalation and Escalation_List are listed in both directions: an entry must belong to a
    // list, and a list must have at least one entry. Priority also refers to itself through
    // NewPriority. The vector is extended below with the rules that several tables share.
    std::vector<Reference> refs = {
        {"Users", "Department", "Departments", "Department"},
        {"Users", "Sub-Department", "Sub-Departments", "Sub-Department"},
        {"Users", "Location", "Locations", "Location"},
        {"Users", "Priority", "Priority", "Priority"},
        {"Personnel", "WorkGroup", "Work_Groups", "WorkGroup"},
        {"Personnel", "UserId", "Users", "UserId"},
        {"Work_Groups", "NotifyUser", "Users", "UserId"},
        {"Priority", "NewPriority", "Priority", "Priority"},
        {"Priority", "Escalation", "Escalation", "EscalationId"},
        {"Priority", "Colour", "Colours", "Colour"},
        {"Departments", "Location", "Locations", "Location"},
        {"Sub-Departments", "Department", "Departments", "Department"},
        {"Escalation_List", "EscalationId", "Escalation", "EscalationId"},
        {"Escalation", "EscalationId", "Escalation_List", "EscalationId"},
        {"Escalation_List", "UserId", "Users", "UserId"},
        {"Products", "ProductType", "Product_Types", "ProductType"},
        {"Products", "BudgetCode", "Budget_Codes", "BudgetCode"},
        {"Products", "Supplier", "Suppliers", "Supplier"},
        {"Products", "Manufacturer", "Manufacturers", "Manufacturer"},
        {"Items", "ProductCode", "Products", "ProductCode"},
        {"Items", "ProductType", "Product_Types", "ProductType"},
        {"Items", "OwnerId", "Owners", "OwnerId"},
        {"Items", "UserId", "Users", "UserId"},
        {"Items", "Department", "Departments", "Department"},
        {"Items", "Sub-Department", "Sub-Departments", "Sub-Department"},
        {"Items", "Location", "Locations", "Location"},
        {"Items", "System", "System_Codes", "System"},
        {"Items", "Priority", "Priority", "Priority"},
        {"Items", "WorkGroup", "Work_Groups", "WorkGroup"},
        {"Items", "Personnel", "Personnel", "Name"},
        {"Items", "ContractId", "Contracts", "ContractId"},
        {"Items", "OrderNo", "Orders", "OrderNo"},
        {"Items", "Supplier", "Suppliers", "Supplier"},
        {"Item_Connect", "ItemId", "Items", "ItemId"},
        {"Item_Connect", "ChildItem", "Items", "ItemId"},
        {"Item_Connect", "Product", "Products", "ProductCode"},
        {"Item_Configuration", "ItemId", "Items", "ItemId"},
        {"Item_Configuration", "Product", "Products", "ProductCode"},
        {"Contracts", "WorkGroup", "Work_Groups", "WorkGroup"},
        {"Software_Licenses", "ProductCode", "Products", "ProductCode"},
        {"Software_Licenses", "Supplier", "Suppliers", "Supplier"},
        {"Requisitions", "OrderNo", "Orders", "OrderNo"},
        {"Order_Items", "OrderNo", "Orders", "OrderNo"},
        {"Order_Items", "Product", "Products", "ProductCode"},
        {"Requisition_Items", "RequisitionNo", "Requisitions", "RequisitionNo"},
        {"Requisition_Items", "Product", "Products", "ProductCode"},
        {"Order_Budgetting", "OrderNo", "Orders", "OrderNo"},
        {"Order_Budgetting", "BudgetCode", "Budget_Codes", "BudgetCode"},
        {"Requisition_Budgetting", "RequisitionNo", "Requisitions", "RequisitionNo"},
        {"Requisition_Budgetting", "BudgetCode", "Budget_Codes", "BudgetCode"},
        {"Templates_Activity", "TemplateName", "Templates", "TemplateName"},
        {"Templates_Activity", "WorkGroup", "Work_Groups", "WorkGroup"},
        {"Templates_Activity", "Personnel", "Personnel", "Name"},
        {"Request_Activities", "WorkGroup", "Work_Groups", "WorkGroup"},
        {"Request_Activities", "Personnel", "Personnel", "Name"},
        {"Request_AuditTrail", "AuditUser", "System_Users", "UserId"},
        {"Survey", "RequestNo", "Completed_Requests", "RequestNo"},
        {"Survey", "Operator", "System_Users", "UserId"},
    };
    // The code columns of a request, in every table that carries them.
    const Reference requestCodes[] = {
        {"", "RequestType", "Request_Types", "RequestType"},
        {"", "System", "System_Codes", "System"},
        {"", "Product", "Products", "ProductCode"},
        {"", "Priority", "Priority", "Priority"},
        {"", "Status", "Status", "Status"},
        {"", "UserId", "Users", "UserId"},
        {"", "Department", "Departments", "Department"},
        {"", "Sub-Department", "Sub-Departments", "Sub-Department"},
        {"", "Location", "Locations", "Location"},
        {"", "ItemId", "Items", "ItemId"},
        {"", "WorkGroup", "Work_Groups", "WorkGroup"},
        {"", "Personnel", "Personnel", "Name"},
        {"", "EscalationId", "Escalation", "EscalationId"},
        {"", "ResolutionCode", "Resolution_Codes", "ResolutionCode"},
    };
    // The 14 shared codes are applied to four tables, which adds 56 rules.
    for (const char* table : {"Current_Requests", "Completed_Requests", "Templates", "Solutions"})
        for (Reference r : requestCodes) {
            // r is a copy, so filling in the table name leaves the shared list as it was for the
            // next table.
            r.table = table;
            refs.push_back(r);
        }
    // Orders and requisitions carry only some of the request's codes, so their columns are named
    // here and the target is looked up by column name.
    for (const char* table : {"Orders", "Requisitions"})
        for (const char* column : {"Department", "Sub-Department", "Location", "Priority", "Status",
                                   "Supplier", "WorkGroup", "Personnel", "UserId"}) {
            // QLatin1String compares the characters. Comparing the two const char pointers
            // directly would test addresses, not names.
            for (const Reference& r : requestCodes)
                if (QLatin1String(r.column) == QLatin1String(column))
                    refs.push_back({table, column, r.target, r.key});
            // Supplier is not among the request codes, so the search above finds nothing for it
            // and its target is given here.
            if (QLatin1String(column) == QLatin1String("Supplier"))
                refs.push_back({table, column, "Suppliers", "Supplier"});
        }

    // An expectation and not an assertion, so one run reports all broken references, with the
    // offending codes in the message.
    for (const Reference& r : refs)
        EXPECT_EQ(dangling(r.table, r.column, r.target, r.key).join(", ").toStdString(), "")
            << r.table << "." << r.column << " -> " << r.target;

    // Activities and audit rows belong to a request that exists somewhere.
    for (const char* table : {"Request_Activities", "Request_AuditTrail"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM [%1] WHERE RequestNo Not In "
                                        "(SELECT RequestNo FROM Current_Requests) AND RequestNo Not In "
                                        "(SELECT RequestNo FROM Completed_Requests)")
                             .arg(QLatin1String(table)))
                      .toStdString(),
                  "0")
            << table;
}

TEST_F(SampleDataTest, RowsAgreeWithTheRowsTheyCopy)
{
    // One rule about the data, as a query that gives 0 when the rule holds. A rule that asks for
    // rows to exist is turned round to fit: Iif gives 0 when the count is above zero and 1
    // otherwise, and 2 - Count(*) is 0 only for exactly two rows.
    struct Check {
        const char* what;
        const char* sql; // counts the rows that disagree
    };
    // Most queries compare a row with the row it was copied from, through a subquery tied to the
    // outer row. Nz turns Null into a plain value, because a comparison with Null is never true
    // and the row would slip through uncounted: a closed request without activities has a Null
    // sum, which has to count as 0 hours. Hours are compared within 0.001, as sums of fractions
    // need not match exactly. Count(*) - 1 over the distinct descriptions is 0 only when the
    // linked requests share a single text.
    const Check checks[] = {
        {"a request's person is of its work group",
         "SELECT Count(*) FROM Current_Requests WHERE Personnel Is Not Null AND Personnel Not In "
         "(SELECT Name FROM Personnel WHERE Personnel.WorkGroup = Current_Requests.WorkGroup)"},
        {"a closed request's person is of its work group",
         "SELECT Count(*) FROM Completed_Requests WHERE Personnel Is Not Null AND Personnel Not In "
         "(SELECT Name FROM Personnel WHERE Personnel.WorkGroup = Completed_Requests.WorkGroup)"},
        {"a request's sub-department is of its department",
         "SELECT Count(*) FROM Current_Requests WHERE [Sub-Department] Is Not Null AND "
         "[Sub-Department] Not In (SELECT [Sub-Department] FROM [Sub-Departments] "
         "WHERE [Sub-Departments].Department = Current_Requests.Department)"},
        {"a request's escalation list is its priority's",
         "SELECT Count(*) FROM Current_Requests WHERE Nz(EscalationId, '') <> "
         "Nz((SELECT Escalation FROM Priority WHERE Priority.Priority = Current_Requests.Priority), '')"},
        {"every closed request is Closed and completed",
         "SELECT Count(*) FROM Completed_Requests WHERE Status <> 'Closed' OR Completed Is Null"},
        {"no outstanding request is completed",
         "SELECT Count(*) FROM Current_Requests WHERE Completed Is Not Null"},
        {"hours worked are the activities' durations",
         "SELECT Count(*) FROM Completed_Requests WHERE Abs(HoursWorked - Nz((SELECT Sum(Duration) "
         "FROM Request_Activities WHERE Request_Activities.RequestNo = Completed_Requests.RequestNo), 0)) > 0.001"},
        {"down time is the lead time of a request that was down",
         "SELECT Count(*) FROM Completed_Requests WHERE DownFlag = True AND DownTime <> LeadTime"},
        {"an item's model is its product's",
         "SELECT Count(*) FROM Items WHERE ModelNo Not In "
         "(SELECT ModelNo FROM Products WHERE Products.ProductCode = Items.ProductCode)"},
        {"two requests share the one link id",
         "SELECT 2 - Count(*) FROM Current_Requests WHERE LinkId = '4217093385'"},
        // The statistics count status HELD as held and every other code as open.
        {"some requests are held, under the code the statistics count",
         "SELECT Iif((SELECT Count(*) FROM Current_Requests WHERE Status = 'HELD') > 0, 0, 1)"},
        {"no status code outside the status table's",
         "SELECT Count(*) FROM Current_Requests WHERE Status Not In (SELECT Status FROM Status)"},
        {"a request's item is of its product, and the request's user's where the item has a user",
         "SELECT Count(*) FROM Current_Requests WHERE ItemId Is Not Null AND ItemId Not In "
         "(SELECT ItemId FROM Items WHERE Items.ProductCode = Current_Requests.Product AND "
         "(Items.UserId Is Null OR Items.UserId = Current_Requests.UserId))"},
        {"a closed request's item is of its product, and the request's user's where the item has a user",
         "SELECT Count(*) FROM Completed_Requests WHERE ItemId Is Not Null AND ItemId Not In "
         "(SELECT ItemId FROM Items WHERE Items.ProductCode = Completed_Requests.Product AND "
         "(Items.UserId Is Null OR Items.UserId = Completed_Requests.UserId))"},
        {"an outstanding and a closed request name an item",
         "SELECT Iif((SELECT Count(*) FROM Current_Requests WHERE ItemId Is Not Null) > 0 AND "
         "(SELECT Count(*) FROM Completed_Requests WHERE ItemId Is Not Null) > 0, 0, 1)"},
        {"the linked requests report the same fault",
         "SELECT Count(*) - 1 FROM (SELECT DISTINCT Description FROM Current_Requests "
         "WHERE LinkId = '4217093385')"},
    };
    // The rule's own wording is printed on failure, since the number alone would not say what went
    // wrong.
    for (const Check& c : checks)
        EXPECT_EQ(scalar(QString::fromLatin1(c.sql)).toStdString(), "0") << c.what;
}

// Whatever the moment the sample is made at, its requests were logged,
// worked and completed before that moment, in that order.
TEST(SampleDataTimes, NothingHappensBeforeItIsLoggedOrAfterNow)
{
    // A time at which the sample is made, with a name for the failure messages.
    struct Moment {
        const char* name;
        QDateTime now;
    };
    // 2026-12-21 is a Monday.
    const Moment moments[] = {
        {"monday before the working day", QDateTime(QDate(2026, 12, 21), QTime(7, 0))},
        {"wednesday at the end of the day", QDateTime(QDate(2026, 12, 23), QTime(16, 59))},
        {"saturday noon", QDateTime(QDate(2026, 12, 26), QTime(12, 0))},
    };
    // This test does not use the fixture, so it needs a directory of its own. It is declared
    // outside the loop and so outlives the databases opened in it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        db::Database::Options options;
        options.create = true;
        // A new file for each moment, m1.mdb to m3.mdb, so rows made for one time never mix with
        // those of another.
        auto d = db::Database::Open(dir.filePath(QStringLiteral("m%1.mdb").arg(++n)), options);
        // The tables have to exist before the sample rows can be inserted.
        schema::CreateMissingTables(*d, schema::SharedTables());
        // The moment is passed in, so the result does not depend on the clock of the machine that
        // runs the test.
        ASSERT_NO_THROW(AddSampleData(*d, m.now));
        for (const char* table : {"Current_Requests", "Completed_Requests"}) {
            auto rs = d->OpenRecordset(
                QStringLiteral("SELECT RequestNo, Requested, Allocated, Completed, LeadTime FROM [%1]")
                    .arg(QLatin1String(table)),
                db::RecordsetType::Snapshot);
            for (; !rs->AtEOF(); rs->MoveNext()) {
                // Adds the table and the request number to the failures reported inside this loop.
                SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(table), rs->Text(0)).toStdString());
                // Value() counts in the order of the SELECT list: 1 is Requested, 2 Allocated, 3
                // Completed and 4 LeadTime.
                const QDateTime requested = rs->Value(1).toDateTime();
                // The comparisons below all rest on this date, so the test stops here if it is
                // missing.
                ASSERT_TRUE(requested.isValid());
                EXPECT_LE(requested, m.now);
                // A request that nobody has been given yet has no allocation time, and that is
                // allowed.
                if (!rs->Value(2).isNull()) {
                    EXPECT_GE(rs->Value(2).toDateTime(), requested);
                    EXPECT_LE(rs->Value(2).toDateTime(), m.now);
                }
                // Null for a request that is still outstanding. The lead time is checked only
                // where there is an end to measure to.
                if (!rs->Value(3).isNull()) {
                    const QDateTime completed = rs->Value(3).toDateTime();
                    EXPECT_GE(completed, requested);
                    EXPECT_LE(completed, m.now);
                    // The stored lead time must equal the business hours between the two dates,
                    // not the hours on the clock. The margin of 0.005 lets a value rounded to two
                    // decimals pass: 3.333 hours stored as 3.33 is 0.003 off.
                    EXPECT_NEAR(rs->Value(4).toDouble(), ElapsedBusinessHours(requested, completed),
                                0.005);
                }
            }
        }
        // Counts the activities checked over both tables. Without it, a join that returned no rows
        // would skip the loop and the test would pass with nothing compared.
        int seen = 0;
        for (const char* table : {"Current_Requests", "Completed_Requests"}) {
            // Activities of outstanding and closed requests share one table, so it is joined to
            // each request table in turn. The join brings in the request's own logging time as
            // column 2.
            auto acts = d->OpenRecordset(
                QStringLiteral("SELECT a.RequestNo, a.[Date/Time], r.Requested FROM Request_Activities AS a, "
                               "[%1] AS r WHERE a.RequestNo = r.RequestNo")
                    .arg(QLatin1String(table)),
                db::RecordsetType::Snapshot);
            for (; !acts->AtEOF(); acts->MoveNext(), ++seen) {
                SCOPED_TRACE(acts->Text(0).toStdString());
                EXPECT_LE(acts->Value(1).toDateTime(), m.now);
                // Work on a request cannot come before the request was logged.
                EXPECT_GE(acts->Value(1).toDateTime(), acts->Value(2).toDateTime());
            }
        }
        EXPECT_GT(seen, 0);
        // Closed before the next moment opens its own file, and before the directory is removed at
        // the end.
        d->Close();
    }
}
