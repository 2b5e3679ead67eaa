// Statements and definitions the connection keeps between calls: what a
// later call reads after a change of structure (here or by another
// connection), after another connection's writes, and under a read
// restriction begun after they were kept.

#include "DbCoreFixture.h"

#include "db/ReadRestriction.h"

using namespace dbtest;

namespace {

// Each test first runs a statement so that the connection keeps it, then changes something
// underneath and runs the same statement again. The second answer has to match the database as it
// is by then.
class KeptStatementsTest : public DbCoreTest {
protected:
    void SetUp() override
    {
        // Has to come first: the tables and rows below go into the database that the base class
        // prepares.
        DbCoreTest::SetUp();
        MakeRequests();
        MakeUsers();
        // The tests count on these values: requests 1 and 3 are Open, 2 is on Hold, so a count of
        // Open gives 2 and the highest open number is 3.
        AddRequest(1, "Hardware", "Open");
        AddRequest(2, "Software", "Hold");
        AddRequest(3, "Network", "Open");
    }

    // The row a table-type record set seeks by its primary key.
    static std::unique_ptr<db::Recordset> Seek(db::Database& db, int requestNo)
    {
        // Opens a new record set on each call, so what is reused between two calls is what the
        // connection kept, not the state of an earlier record set.
        auto rs = db.OpenRecordset("Current_Requests", db::RecordsetType::Table);
        // The index must be chosen before Seek, as it decides which column the value is compared
        // with.
        rs->SetIndex("PrimaryKey");
        rs->Seek("=", requestNo);
        return rs;
    }
};

} // namespace

TEST_F(KeptStatementsTest, AnotherConnectionsWritesAreReadByTheNextSeekAndFind)
{
    auto table = m_db->OpenRecordset("Current_Requests", db::RecordsetType::Table);
    table->SetIndex("PrimaryKey");
    table->Seek("=", 2);
    // Without a match there is no row whose Status could be read, so the test ends here in that
    // case.
    ASSERT_FALSE(table->NoMatch());
    EXPECT_EQ(table->Value("Status").toString(), "Hold");
    auto dynaset = m_db->OpenRecordset("Select * From Current_Requests Order By RequestNo");
    dynaset->FindFirst("RequestNo=2");
    EXPECT_EQ(dynaset->Value("Status").toString(), "Hold");
    m_db->Idle();

    // Both record sets stay open while the second connection writes, and neither is requeried
    // afterwards.
    auto other = Second();
    other->Execute("UPDATE Current_Requests SET Status = 'Closed' WHERE RequestNo = 2");
    other->Execute("DELETE FROM Current_Requests WHERE RequestNo = 3");

    // Seek and FindFirst have to go back to the table by themselves. A row remembered from the
    // first read would still say Hold.
    table->Seek("=", 2);
    EXPECT_EQ(table->Value("Status").toString(), "Closed");
    table->Seek("=", 3);
    // For a row deleted elsewhere the kept statement runs and finds nothing, which must show as
    // NoMatch and not as the old row.
    EXPECT_TRUE(table->NoMatch());
    dynaset->FindFirst("RequestNo=2");
    EXPECT_EQ(dynaset->Value("Status").toString(), "Closed");
    // A record set opened afresh finds the kept statements and reads now too.
    EXPECT_EQ(Seek(*m_db, 2)->Value("Status").toString(), "Closed");
    EXPECT_TRUE(Seek(*m_db, 3)->NoMatch());
}

TEST_F(KeptStatementsTest, ChangesOfStructureAreSeenByTheNextOpen)
{
    // Statements for the table are kept by the first reads.
    EXPECT_EQ(Seek(*m_db, 1)->Value("RequestType").toString(), "Hardware");
    EXPECT_EQ(m_db->QueryValue("SELECT RequestType FROM Current_Requests WHERE RequestNo = ?", {1})->toString(),
              "Hardware");

    // Another program takes a column out before the one read and adds one.
    auto other = Second();
    // Taking out Requested moves the columns behind it one place forward, so a kept statement that
    // reads by position would hand out the wrong column.
    other->DeleteField("Current_Requests", "Requested");
    other->AppendField("Current_Requests", F("Category", db::FieldType::Text, 20));
    other->Execute("UPDATE Current_Requests SET Category = 'Desk' WHERE RequestNo = 1");

    auto rs = Seek(*m_db, 1);
    ASSERT_FALSE(rs->NoMatch());
    // One column went and one came, so the count is the same as before and cannot reveal an
    // outdated definition. The checks by name and position below can.
    EXPECT_EQ(rs->FieldCount(), 7);
    EXPECT_EQ(rs->FieldIndex("Requested"), -1);
    EXPECT_EQ(rs->FieldName(1), "RequestType");
    // Name and value are read at the same position, to show that the definition and the statement
    // moved together.
    EXPECT_EQ(rs->Value(1).toString(), "Hardware");
    EXPECT_EQ(rs->Value("Category").toString(), "Desk");
    EXPECT_EQ(m_db->GetTableDef("Current_Requests").fields.size(), 7u);

    // This connection's own change, with a record set of the old shape open.
    auto before = m_db->OpenRecordset("Current_Requests", db::RecordsetType::Dynaset);
    m_db->AppendField("Current_Requests", F("Site", db::FieldType::Text, 20));
    m_db->Execute("UPDATE Current_Requests SET Site = 'North' WHERE RequestNo = 3");
    auto after = m_db->OpenRecordset("Select * From Current_Requests Order By RequestNo");
    // The criteria name the new column, so the find works only if the new record set was built
    // from the new definition.
    after->FindFirst("Site='North'");
    ASSERT_FALSE(after->NoMatch());
    EXPECT_EQ(after->Value("RequestNo").toInt(), 3);
    EXPECT_EQ(after->FieldCount(), 8);
    // The older record set keeps the seven columns it was opened with, and its current row can
    // still be read.
    EXPECT_EQ(before->FieldCount(), 7);
    EXPECT_EQ(before->Value("RequestNo").toInt(), 1);
}

TEST_F(KeptStatementsTest, ARestrictionChecksStatementsKeptBeforeIt)
{
    // The three ways into Users are each used once without a restriction: an insert, a query and a
    // seek. The block below repeats them with the same SQL text, so that kept statements are there
    // to be found.
    m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES (?, ?)", {"amy", "Amy"});
    ASSERT_TRUE(m_db->QueryValue("SELECT UserName FROM Users WHERE UserId = ?", {"amy"}).has_value());
    auto users = m_db->OpenRecordset("Users", db::RecordsetType::Table);
    users->SetIndex("PrimaryKey");
    users->Seek("=", "amy");
    ASSERT_FALSE(users->NoMatch());
    users->Close();
    m_db->Idle();
    {
        // The block sets the restriction's lifetime: it ends with the object at the closing brace,
        // and the insert after it must work again.
        db::ReadRestriction::Rules rules;
        rules.tables = {"Current_Requests"};
        db::ReadRestriction restriction(*m_db, rules);
        // The insert is refused although it reads no row, and with the same error number as the
        // two reads.
        EXPECT_EQ(ErrorOf([&] { m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES (?, ?)", {"bob", "Bob"}); }),
                  db::err::NoReadPermission);
        EXPECT_EQ(ErrorOf([&] { m_db->QueryValue("SELECT UserName FROM Users WHERE UserId = ?", {"amy"}); }),
                  db::err::NoReadPermission);
        // Open, SetIndex and Seek share one lambda because the test leaves open which of them
        // raises the error.
        EXPECT_EQ(ErrorOf([&] {
                      auto rs = m_db->OpenRecordset("Users", db::RecordsetType::Table);
                      rs->SetIndex("PrimaryKey");
                      rs->Seek("=", "amy");
                  }),
                  db::err::NoReadPermission);
        // What the rules allow still runs.
        EXPECT_EQ(Seek(*m_db, 2)->Value("Status").toString(), "Hold");
    }
    // Still Amy alone: the refused insert left no row behind. The same statement then adds Bob, so
    // the refusal did not spoil it.
    EXPECT_EQ(RowsIn(*m_db, "Users"), 1);
    EXPECT_EQ(m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES (?, ?)", {"bob", "Bob"}), 1);
}

TEST_F(KeptStatementsTest, QueryValueGivesTheFirstColumnOfTheFirstRowAsStored)
{
    m_db->Execute("UPDATE Current_Requests SET RequestCost = 12.5, DownFlag = True WHERE RequestNo = 1");
    struct Case {
        const char* name;
        const char* sql;
        QVariantList params;
        // Two kinds of nothing are kept apart: an empty optional means that no row was found, a
        // null variant inside it means that the row's column is empty.
        std::optional<QVariant> expected;
    };
    // Values come in stored form, not as FromStorage would give them: yes is -1 and a date is
    // text. Two requests are Open, and the descending order makes 3 the first row.
    const Case cases[] = {
        {"text", "SELECT RequestType FROM Current_Requests WHERE RequestNo = ?", {3}, QVariant(QStringLiteral("Network"))},
        {"whole number", "SELECT RequestNo FROM Current_Requests WHERE Status = ? ORDER BY RequestNo DESC", {"Open"},
         QVariant(qint64(3))},
        {"currency", "SELECT RequestCost FROM Current_Requests WHERE RequestNo = 1", {}, QVariant(12.5)},
        {"yes/no as stored", "SELECT DownFlag FROM Current_Requests WHERE RequestNo = 1", {}, QVariant(qint64(-1))},
        {"date as stored", "SELECT Requested FROM Current_Requests WHERE RequestNo = 1", {},
         QVariant(QStringLiteral("2026-01-01 10:00:00"))},
        {"empty column", "SELECT Notes FROM Current_Requests WHERE RequestNo = 2", {}, QVariant()},
        {"no row", "SELECT RequestType FROM Current_Requests WHERE RequestNo = ?", {99}, std::nullopt},
        {"an aggregate", "SELECT Count(*) FROM Current_Requests WHERE Status = ?", {"Open"}, QVariant(qint64(2))},
    };
    for (int round = 0; round < 2; ++round) {   // prepared, then kept
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const auto got = m_db->QueryValue(QString::fromLatin1(c.sql), c.params);
            // Must hold before both optionals are dereferenced. For the case without a row both
            // are empty and the inner checks are skipped.
            ASSERT_EQ(got.has_value(), c.expected.has_value());
            if (got) {
                EXPECT_EQ(got->isNull(), c.expected->isNull());
                EXPECT_EQ(*got, *c.expected);
            }
        }
    }
}

TEST_F(KeptStatementsTest, ForEachRowHandsOverEveryRowAsStoredAndCanStop)
{
    QStringList seen;
    // The result is the number of rows handed to the callback. The value the callback returns
    // decides whether the next row is fetched.
    const int rows = m_db->ForEachRow("SELECT RequestNo, Requested FROM Current_Requests WHERE RequestNo >= ? "
                                      "ORDER BY RequestNo",
                                      {2}, [&](const QVariantList& row) {
                                          seen << row[0].toString() + " " + row[1].toString();
                                          return true;
                                      });
    EXPECT_EQ(rows, 2);
    ASSERT_EQ(seen.size(), 2);
    // The text starts with the year because dates arrive in stored form; the display form would
    // start with the month.
    EXPECT_TRUE(seen[0].startsWith("2 2026-")) << seen[0].toStdString();
    int visited = m_db->ForEachRow("SELECT RequestNo FROM Current_Requests", {}, [](const QVariantList&) {
        return false;
    });
    // The row on which the callback said stop is counted too, so the result is 1 and not 0.
    EXPECT_EQ(visited, 1) << "stopped after the first row";
    // Nothing stays open: another connection writes at once.
    db::Database::Options quick;
    // With a short wait a read left open by the stopped loop shows as an error after about 100 ms,
    // and not as a long pause.
    quick.busyTimeoutMs = 100;
    auto other = db::Database::Open(m_db->Name(), quick);
    EXPECT_NO_THROW(other->Execute("UPDATE Current_Requests SET Status = 'Held' WHERE RequestNo = 1"));
    other->Close();
    // A statement that is no SELECT is refused with the same number that QueryValue uses.
    EXPECT_EQ(ErrorOf([&] { m_db->ForEachRow("DELETE FROM Current_Requests", {}, [](const QVariantList&) {
                  return true;
              }); }),
              3065);
}

TEST_F(KeptStatementsTest, QueryValueRefusesWhatIsNoSelect)
{
    try {
        m_db->QueryValue("UPDATE Current_Requests SET Status = 'X'");
        // FAIL leaves the function, so reaching this line ends the test; the expected way is
        // through the catch.
        FAIL() << "an action query ran";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.text(), "Cannot open an action query.");
        EXPECT_EQ(e.number(), 3065);
    }
    // An unknown column and a parameter without a value are both reported as syntax errors.
    EXPECT_EQ(ErrorOf([&] { m_db->QueryValue("SELECT Nothing FROM Current_Requests"); }), db::err::SyntaxError);
    EXPECT_EQ(ErrorOf([&] { m_db->QueryValue("SELECT RequestNo FROM Current_Requests WHERE RequestNo = ?"); }),
              db::err::SyntaxError);   // a parameter without its value
    // No row has the status X, so the update at the top was refused before it ran and not merely
    // reported afterwards.
    EXPECT_EQ(m_db->QueryValue("SELECT Count(*) FROM Current_Requests WHERE Status = 'X'")->toInt(), 0);
}

TEST_F(KeptStatementsTest, RowWritesKeptByExecuteStillSeeAChangeOfStructure)
{
    // One text for all the inserts: the later calls can then find the statement kept by the first.
    const QString insert = "INSERT INTO Current_Requests (RequestNo, RequestType) VALUES (?, ?)";
    EXPECT_EQ(m_db->Execute(insert, {10, "Kept"}), 1);
    // Structure changed by SQL text, here and by another program.
    m_db->Execute("CREATE INDEX RequestType ON Current_Requests (RequestType)");
    EXPECT_EQ(m_db->Execute(insert, {11, "Kept"}), 1);
    auto other = Second();
    other->Execute("ALTER TABLE Current_Requests ADD COLUMN Region TEXT(10)");
    EXPECT_EQ(m_db->Execute(insert, {12, "Kept"}), 1);
    // Counts the rows 10, 11 and 12, so the inserts after each change of structure arrived, and
    // this connection knows the column added by the other one.
    EXPECT_EQ(m_db->Execute("UPDATE Current_Requests SET Region = 'East' WHERE RequestType = 'Kept'"), 3);
    EXPECT_EQ(m_db->GetTableDef("Current_Requests").fields.back().name, "Region");
    // After both changes the kept insert still runs into the primary key: 10 is taken, and a
    // second one is refused.
    EXPECT_EQ(ErrorOf([&] { m_db->Execute(insert, {10, "Twice"}); }), db::err::DuplicateKey);
}
