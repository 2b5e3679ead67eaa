/*
 * Runs the database layer against a real file: opening it, defining tables through objects and
 * through SQL, converting and checking written values, transactions, and several connections at
 * once. The fixture supplies m_db; a test makes its tables first, acts through m_db, then reads
 * the outcome back through Scalar, a record set or a further connection from Second(). Refusals
 * are compared as error numbers through ErrorOf, where 0 means nothing was thrown. OldTriggersTest
 * also goes beneath the layer with raw SQLite calls, to put the file into an earlier state before
 * the layer meets it again.
 */
#include "DbCoreFixture.h"
#include "db/JetValue.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace dbtest;
using db::FieldType;
namespace err = db::err;

namespace {

// Gives the first column of the first row, read through a snapshot. An empty result gives an
// invalid QVariant, which toLongLong() turns into 0 and toString() into an empty text, so after
// conversion a missing row looks the same as a stored 0 or "".
QVariant Scalar(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    auto rs = d.OpenRecordset(sql, db::RecordsetType::Snapshot, params);
    return rs->AtEOF() ? QVariant() : rs->Value(0);
}

} // namespace

// ---- opening ----

TEST(DatabaseOpen, ErrorsCarryJetNumbers)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath("junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The content matters: SQLite takes a file of zero length as a new, empty database, so the
    // junk has to have bytes in it to be refused as a format.
    junk.write(QByteArray(4096, 'x'));
    // Closing flushes QFile's buffer, so that the bytes are on disk when Open looks at them.
    junk.close();

    struct Case {
        const char* name;
        QString file;
        bool create;
        int expected;
    };
    // The first case asks for creation and still fails, because creating makes the file but not
    // the folder above it. The second has its folder but no leave to create, so the file itself is
    // what is missing.
    const Case cases[] = {
        {"missing folder", dir.filePath("nowhere/orvane3.mdb"), true, err::PathNotFound},
        {"missing file", dir.filePath("orvane3.mdb"), false, err::FileNotFound},
        {"not a database", dir.filePath("junk.mdb"), false, err::UnrecognizedFormat},
    };
    for (const Case& c : cases) {
        db::Database::Options o;
        o.create = c.create;
        EXPECT_EQ(ErrorOf([&] { db::Database::Open(c.file, o); }), c.expected) << c.name;
    }
    // The same missing folder without the create option. Here the text is checked too: it carries
    // the number in brackets, after the wording.
    try {
        db::Database::Open(dir.filePath("nowhere/orvane3.mdb"));
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Path not found (76)."));
    }
}

TEST_F(DbCoreTest, CreatedFileIsSharedInWalModeAndReopens)
{
    EXPECT_TRUE(QFile::exists(Path()));
    MakeUsers();
    // The -wal file stands beside the database while a WAL connection with writes is open, so its
    // presence shows the journal mode without asking SQLite for it.
    EXPECT_TRUE(QFile::exists(Path() + "-wal"));
    // Close ends the connection but leaves the object usable for calls: IsOpen answers false and
    // Execute throws ObjectClosed.
    m_db->Close();
    EXPECT_FALSE(m_db->IsOpen());
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("DELETE FROM Users"); }), err::ObjectClosed);

    auto again = db::Database::Open(Path());
    EXPECT_TRUE(again->TableExists("users"));
}

TEST_F(DbCoreTest, ReadOnlyConnectionRefusesWrites)
{
    // The table is made through the writable connection first, since the read-only one opened
    // below could not make it.
    MakeUsers();
    db::Database::Options o;
    o.readOnly = true;
    auto ro = db::Database::Open(Path(), o);
    EXPECT_EQ(ErrorOf([&] { ro->Execute("INSERT INTO Users (UserId, UserName) VALUES ('a', 'b')"); }), err::NotUpdatable);
    // Opening an updatable kind of record set on a read-only connection is not an error in itself;
    // the restriction shows in Updatable().
    auto rs = ro->OpenRecordset("Users", db::RecordsetType::Dynaset);
    EXPECT_FALSE(rs->Updatable());
}

// ---- table definitions ----

TEST_F(DbCoreTest, TableDefRoundTripKeepsColumnOrderTypesAndIndexNames)
{
    db::TableDef t;
    t.name = "Mixed";
    // The names run from Zeta to Alpha, so a definition read back in name order would fail the
    // comparison. Counting from 0, No is field 4 and Sub-Department is field 10, the positions
    // checked by number further down.
    t.fields = {F("Zeta", FieldType::Text, 20, true, false), F("Flag", FieldType::Boolean), F("Small", FieldType::Byte),
                F("Count", FieldType::Integer),         F("No", FieldType::Long),      F("Cost", FieldType::Currency),
                F("Ratio", FieldType::Single),          F("Big", FieldType::Double),   F("When", FieldType::Date),
                F("Raw", FieldType::Binary, 16),        F("Sub-Department", FieldType::Text), F("Blob", FieldType::LongBinary),
                F("Alpha", FieldType::Memo)};
    // A leading minus on a field name means descending order. The two flags after the field list
    // are primary and then unique, so By Zeta is unique without being the primary key.
    t.indexes = {I("PrimaryKey", {"No"}, true), I("By Zeta", {"Zeta", "-When"}, false, true)};
    m_db->CreateTable(t);

    const db::TableDef back = m_db->GetTableDef("MIXED");
    EXPECT_EQ(back.name, QStringLiteral("Mixed"));
    // This has to stop the test on a mismatch, because the loop indexes both lists with the one
    // counter.
    ASSERT_EQ(back.fields.size(), t.fields.size());
    for (size_t i = 0; i < t.fields.size(); ++i) {
        SCOPED_TRACE(t.fields[i].name.toStdString());
        EXPECT_EQ(back.fields[i].name, t.fields[i].name);
        EXPECT_EQ(back.fields[i].type, t.fields[i].type);
        EXPECT_EQ(back.fields[i].required, t.fields[i].required);
        EXPECT_EQ(back.fields[i].allowZeroLength, t.fields[i].allowZeroLength);
    }
    EXPECT_EQ(back.fields[0].size, 20);
    EXPECT_EQ(back.fields[10].size, 50);   // Jet's default text size
    EXPECT_EQ(back.fields[4].size, 4);
    ASSERT_EQ(back.indexes.size(), 2u);
    ASSERT_NE(back.primaryKey(), nullptr);
    EXPECT_EQ(back.primaryKey()->name, QStringLiteral("PrimaryKey"));
    EXPECT_EQ(back.primaryKey()->fields, QStringList{"No"});
    // Indexes, like tables, are found whatever the case of the name asked for.
    const db::IndexDef* byZeta = back.index("by zeta");
    ASSERT_NE(byZeta, nullptr);
    EXPECT_TRUE(byZeta->unique);
    EXPECT_FALSE(byZeta->primary);
    EXPECT_EQ(byZeta->fields, (QStringList{"Zeta", "-When"}));
}

TEST_F(DbCoreTest, EveryTableHasItsOwnPrimaryKeyAndListingIsCaseBlindAndHidesMetadata)
{
    MakeUsers();
    MakeRequests();
    MakeActivities();
    db::TableDef lower;
    lower.name = "audit";
    lower.fields = {F("RequestNo", FieldType::Long)};
    lower.indexes = {I("PrimaryKey", {"RequestNo"})};   // not unique: two rows may share it
    m_db->CreateTable(lower);

    QStringList names;
    // The list has to match exactly, so a table the layer or SQLite keeps for itself would show up
    // as an extra name. "audit" comes first because the order ignores case; by character code 'a'
    // (97) would sort after 'U' (85).
    for (const db::TableDef& d : m_db->TableDefs()) {
        names << d.name;
        ASSERT_NE(d.index("PrimaryKey"), nullptr) << d.name.toStdString();
    }
    EXPECT_EQ(names, (QStringList{"audit", "Current_Requests", "Request_Activities", "Users"}));

    m_db->Execute("INSERT INTO audit (RequestNo) VALUES (1)");
    m_db->Execute("INSERT INTO audit (RequestNo) VALUES (1)");
    // A Jet index name belongs to its table, so four tables can each have a PrimaryKey while a
    // second one on Users is refused. SQLite wants index names unique across the file, so the
    // layer has to keep the Jet name apart from the stored one.
    EXPECT_EQ(ErrorOf([&] { m_db->CreateIndex("Users", I("PrimaryKey", {"UserName"})); }), err::IndexExists);
}

TEST_F(DbCoreTest, DefinitionErrors)
{
    MakeUsers();
    struct Case {
        const char* name;
        std::function<void()> call;
        int expected;
    };
    // The calls are held as lambdas and run one by one in the loop below, on the same tables.
    // USERS, a and userid differ from the existing names just in case, which is enough to clash. A
    // missing index is reported with the same number as a missing field.
    const std::vector<Case> cases = {
        {"table exists", [&] { db::TableDef t; t.name = "USERS"; t.fields = {F("A", FieldType::Long)}; m_db->CreateTable(t); }, err::TableExists},
        {"field twice", [&] { db::TableDef t; t.name = "T2"; t.fields = {F("A", FieldType::Long), F("a", FieldType::Text)}; m_db->CreateTable(t); }, err::FieldExists},
        {"index on missing field", [&] { m_db->CreateIndex("Users", I("X", {"Nope"})); }, err::FieldNotFound},
        {"no such table", [&] { m_db->GetTableDef("Nope"); }, err::TableNotFound},
        {"append existing field", [&] { m_db->AppendField("Users", F("userid", FieldType::Long)); }, err::FieldExists},
        {"delete missing field", [&] { m_db->DeleteField("Users", "Nope"); }, err::FieldNotFound},
        {"delete missing index", [&] { m_db->DeleteIndex("Users", "Nope"); }, err::FieldNotFound},
        {"delete missing table", [&] { m_db->DeleteTable("Nope"); }, err::TableNotFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.call), c.expected) << c.name;
    EXPECT_FALSE(m_db->TableExists("T2"));   // the failed create left nothing behind
    // FindTableDef is the lookup that does not throw: an unknown name gives an empty optional,
    // where GetTableDef raises TableNotFound.
    EXPECT_FALSE(m_db->FindTableDef("Nope").has_value());
}

TEST_F(DbCoreTest, AppendAndDeleteFieldKeepOtherPositions)
{
    MakeRequests();
    AddRequest(1, "PC", "Open");
    m_db->AppendField("Current_Requests", F("Custom1", FieldType::Text, 10));
    // The index covers the new field and an old one, so deleting Custom1 must take it away
    // although Status remains. The separate index on Status alone has to survive.
    m_db->CreateIndex("Current_Requests", I("Custom", {"Custom1", "Status"}));
    m_db->AppendField("Current_Requests", F("Custom2", FieldType::Long));

    // Reads the definition afresh on each call, so it shows the table as it stands after the
    // latest change.
    auto names = [&] {
        QStringList n;
        for (const auto& f : m_db->GetTableDef("Current_Requests").fields)
            n << f.name;
        return n;
    };
    EXPECT_EQ(names(), (QStringList{"RequestNo", "Requested", "RequestType", "Status", "DownFlag", "RequestCost", "Notes", "Custom1", "Custom2"}));

    m_db->DeleteField("Current_Requests", "custom1");   // its index goes with it
    EXPECT_EQ(names(), (QStringList{"RequestNo", "Requested", "RequestType", "Status", "DownFlag", "RequestCost", "Notes", "Custom2"}));
    const auto def = m_db->GetTableDef("Current_Requests");
    EXPECT_EQ(def.index("Custom"), nullptr);
    EXPECT_NE(def.index("Status"), nullptr);

    // Request 1 was stored before the fields were appended. With Custom1 gone, Custom2 moves from
    // position 8 to 7 and reads as Null in that row, while RequestType keeps position 2 and its
    // value.
    auto rs = m_db->OpenRecordset("Current_Requests");
    EXPECT_EQ(rs->FieldCount(), 8);
    EXPECT_EQ(rs->Value(7), QVariant());
    EXPECT_EQ(rs->Text(2), QStringLiteral("PC"));
    m_db->DeleteIndex("Current_Requests", "Status");
    EXPECT_EQ(m_db->GetTableDef("Current_Requests").indexes.size(), 1u);
}

TEST_F(DbCoreTest, JetDdlMakesTablesLikeCreateTable)
{
    // The key is declared on its column here and as a separate constraint in the next statement;
    // both must end up as a primary index under the given name. INTEGER makes a Long, as LONG
    // does, while SHORT makes FieldType::Integer.
    m_db->Execute("CREATE TABLE [Survey] (RequestNo LONG CONSTRAINT PrimaryKey PRIMARY KEY, Operator TEXT(20) NOT NULL, "
                  "Surveyed DATETIME, Satisfaction SHORT, Comments MEMO, Done YESNO, Amount CURRENCY, Ratio INTEGER)");
    m_db->Execute("CREATE TABLE Options ([Option] TEXT(50), Setting BIT, CONSTRAINT PrimaryKey PRIMARY KEY ([Option]))");
    m_db->Execute("CREATE UNIQUE INDEX [By Operator] ON Survey (Operator DESC, Surveyed)");

    const auto survey = m_db->GetTableDef("Survey");
    const QList<FieldType> types = {FieldType::Long, FieldType::Text, FieldType::Date, FieldType::Integer,
                                    FieldType::Memo, FieldType::Boolean, FieldType::Currency, FieldType::Long};
    ASSERT_EQ(survey.fields.size(), size_t(types.size()));
    for (int i = 0; i < types.size(); ++i)
        EXPECT_EQ(survey.fields[size_t(i)].type, types[i]) << survey.fields[size_t(i)].name.toStdString();
    EXPECT_EQ(survey.fields[1].size, 20);
    EXPECT_TRUE(survey.fields[1].required);
    ASSERT_NE(survey.primaryKey(), nullptr);
    EXPECT_EQ(survey.primaryKey()->name, QStringLiteral("PrimaryKey"));
    ASSERT_NE(survey.index("By Operator"), nullptr);
    EXPECT_EQ(survey.index("By Operator")->fields, (QStringList{"-Operator", "Surveyed"}));
    ASSERT_NE(m_db->GetTableDef("Options").primaryKey(), nullptr);   // the same Jet name in two tables

    // True is stored as -1, the Jet value for yes, and not as SQLite's 1. The lookup after it also
    // finds the text key in lower case.
    m_db->Execute("INSERT INTO Options ([Option], Setting) VALUES ('UserSurveyRequired', True)");
    EXPECT_EQ(Scalar(*m_db, "SELECT Setting FROM Options WHERE [Option] = 'usersurveyrequired'").toLongLong(), -1);
    // Operator was declared NOT NULL, and leaving it out is reported by the Jet number for a
    // required field, not as a general SQLite constraint failure.
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("INSERT INTO Survey (RequestNo) VALUES (1)"); }), err::FieldRequired);

    m_db->Execute("ALTER TABLE Survey ADD COLUMN FollowupTime DATETIME");
    EXPECT_EQ(m_db->GetTableDef("Survey").fields.back().name, QStringLiteral("FollowupTime"));
    m_db->Execute("ALTER TABLE Survey DROP COLUMN Ratio");
    // The table has to be named because index names repeat from table to table. The same statement
    // without ON is among the refused ones below.
    m_db->Execute("DROP INDEX [By Operator] ON Survey");
    EXPECT_EQ(m_db->GetTableDef("Survey").index("By Operator"), nullptr);
    m_db->Execute("DROP TABLE Options");
    EXPECT_FALSE(m_db->TableExists("Options"));

    struct Case {
        const char* sql;
        int expected;
    };
    // A statement that cannot be read is refused with a number for its kind: 3290 for making a
    // table, 3291 for making an index, 3293 for altering, 3295 for dropping. The last case reads
    // well, so it gets as far as finding the table already there.
    const Case bad[] = {
        {"CREATE TABLE T (A WIBBLE)", 3290},
        {"CREATE TABLE T (A TEXT(10)", 3290},
        {"CREATE INDEX X ON Survey", 3291},
        {"ALTER TABLE Survey FROB A", 3293},
        {"DROP INDEX X", 3295},
        {"CREATE TABLE Survey (A LONG)", err::TableExists},
    };
    for (const Case& c : bad)
        EXPECT_EQ(ErrorOf([&] { m_db->Execute(c.sql); }), c.expected) << c.sql;
}

TEST_F(DbCoreTest, TablesMadeBySelectIntoGetDefinitionsAndChecks)
{
    MakeRequests();
    AddRequest(1, "PC", "Open");
    // The new table gets a definition of its own from the stored columns. RequestNo is still a
    // Long, but Status comes back as Memo, so its length limit does not carry over. The type check
    // applies to later inserts: 'lots' is refused for RequestNo.
    m_db->Execute("SELECT RequestNo, Requested, Status INTO Backup FROM Current_Requests");
    const auto def = m_db->GetTableDef("Backup");
    ASSERT_EQ(def.fields.size(), 3u);
    EXPECT_EQ(def.fields[0].type, FieldType::Long);
    EXPECT_EQ(def.fields[2].type, FieldType::Memo);
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("INSERT INTO Backup (RequestNo) VALUES ('lots')"); }), err::DataTypeMismatch);
    auto rs = m_db->OpenRecordset("Backup");
    EXPECT_EQ(rs->Text("Status"), QStringLiteral("Open"));
    m_db->Execute("DROP TABLE Backup");
    EXPECT_FALSE(m_db->TableExists("Backup"));
}

// ---- storage and checks on every write ----

TEST_F(DbCoreTest, StorageKeepsJetTypes)
{
    db::TableDef t;
    t.name = "Items";
    t.fields = {F("ItemId", FieldType::Text, 6), F("InService", FieldType::Boolean), F("Bought", FieldType::Date),
                F("Price", FieldType::Currency)};
    t.indexes = {I("PrimaryKey", {"ItemId"}, true)};
    m_db->CreateTable(t);
    // The values are bound, not written into the SQL: a bool, a QDateTime and a double go in, and
    // the record set below has to give them back as -1, a date and time, and a number.
    m_db->Execute("INSERT INTO Items (ItemId, InService, Bought, Price) VALUES (?, ?, ?, ?)",
                  {QStringLiteral("000042"), true, QDateTime(QDate(2026, 12, 31), QTime(13, 5)), 12.5});
    m_db->Execute("INSERT INTO Items (ItemId) VALUES ('000043')");

    EXPECT_EQ(Scalar(*m_db, "SELECT typeof(ItemId) FROM Items WHERE ItemId = '000042'").toString(), QStringLiteral("text"));
    // The number 42 does not match the text '000042', so the leading zeros of a text key are part
    // of its value.
    EXPECT_EQ(Scalar(*m_db, "SELECT count(*) FROM Items WHERE ItemId = 42").toLongLong(), 0);

    auto rs = m_db->OpenRecordset("Items", db::RecordsetType::Table);
    // Seek works on a Table record set through the current index, so the index is set first.
    // NoMatch is then checked before values are read, because a failed Seek leaves no row to read.
    rs->SetIndex("PrimaryKey");
    rs->Seek("=", QStringLiteral("000042"));
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Value("ItemId"), QVariant(QStringLiteral("000042")));
    EXPECT_EQ(rs->Value("InService"), QVariant(qint64(-1)));
    EXPECT_EQ(rs->Text("InService"), QStringLiteral("True"));
    EXPECT_EQ(rs->Value("Bought").toDateTime(), db::jet::WallClock(QDate(2026, 12, 31), QTime(13, 5)));
    EXPECT_DOUBLE_EQ(rs->Value("Price").toDouble(), 12.5);
    rs->Seek("=", QStringLiteral("000043"));
    EXPECT_EQ(rs->Value("InService"), QVariant(qint64(0)));   // yes/no is never Null
    EXPECT_EQ(rs->Text("InService"), QStringLiteral("False"));
}

TEST_F(DbCoreTest, RulesHoldForSqlWrites)
{
    MakeUsers();
    MakeRequests();
    // The UPDATE cases need this row: the rules are checked for each row changed, so an update
    // that matched no row would raise nothing.
    m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES ('jb', 'Jo Bloggs')");
    struct Case {
        const char* name;
        const char* sql;
        QVariantList params;
        int expected;
    };
    // Each case breaks one rule. A key left out gives NullInIndex, while another required field
    // left out gives FieldRequired. 'JB' is a duplicate of 'jb' because keys ignore case. Two
    // placeholders with a single value count as a syntax error.
    const Case cases[] = {
        {"required left out", "INSERT INTO Users (UserId) VALUES ('x1')", {}, err::FieldRequired},
        {"required set Null", "UPDATE Users SET UserName = Null WHERE UserId = 'jb'", {}, err::FieldRequired},
        {"zero length", "INSERT INTO Users (UserId, UserName) VALUES ('x2', '')", {}, err::ZeroLengthNotAllowed},
        {"too long", "UPDATE Users SET Department = ? WHERE UserId = 'jb'", {QString(31, 'd')}, err::ValueTooBig},
        {"text in a Long", "INSERT INTO Current_Requests (RequestNo) VALUES ('abc')", {}, err::DataTypeMismatch},
        {"not a date", "INSERT INTO Current_Requests (RequestNo, Requested) VALUES (5, 'soon')", {}, err::DataTypeMismatch},
        {"null key", "INSERT INTO Current_Requests (Status) VALUES ('Open')", {}, err::NullInIndex},
        {"duplicate key", "INSERT INTO Users (UserId, UserName) VALUES ('JB', 'Other')", {}, err::DuplicateKey},
        {"missing table", "DELETE FROM Nowhere", {}, err::TableNotFound},
        {"too few parameters", "UPDATE Users SET UserName = ? WHERE UserId = ?", {QStringLiteral("only one")}, err::SyntaxError},
    };
    // The error is caught here and not through ErrorOf, so that its text can be printed when the
    // number is not the expected one.
    for (const Case& c : cases) {
        try {
            m_db->Execute(c.sql, c.params);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.number(), c.expected) << c.name << ": " << e.text().toStdString();
        }
    }
    // Nothing of the refused writes is stored.
    EXPECT_EQ(Scalar(*m_db, "SELECT count(*) FROM Users").toLongLong(), 1);
    // The count alone would not show a change made by one of the refused UPDATE cases, so the name
    // is checked as well.
    EXPECT_EQ(Scalar(*m_db, "SELECT UserName FROM Users").toString(), QStringLiteral("Jo Bloggs"));
    EXPECT_EQ(Scalar(*m_db, "SELECT count(*) FROM Current_Requests").toLongLong(), 0);

    try {
        m_db->Execute("INSERT INTO Users (UserId) VALUES ('x1')");
    } catch (const db::Error& e) {
        // The error text names the table and the column, not just the rule that was broken.
        EXPECT_TRUE(e.text().contains("Users.UserName")) << e.text().toStdString();
    }
    try {
        m_db->Execute("SELECT * FROM Missing_Table");
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.text().contains("'Missing_Table'")) << e.text().toStdString();
    }
}

TEST_F(DbCoreTest, ChangedRulesHoldForEveryLaterSaveOfARow)
{
    MakeRequests();
    AddRequest(1, "PC", "Open");
    // Setting the rule succeeds although request 1 has no Notes: stored rows are not checked at
    // this point, but when they are next saved.
    m_db->SetFieldRequired("Current_Requests", "Notes", true);
    EXPECT_TRUE(m_db->GetTableDef("Current_Requests").field("Notes")->required);
    // The row stored before the rule came in is kept, but it cannot be saved
    // again, whichever column the save changes, until Notes has a value.
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("UPDATE Current_Requests SET Status = 'Closed'"); }), err::FieldRequired);
    // Assigning the column to itself leaves it Null, so naming it in the SET list does not satisfy
    // the rule.
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("UPDATE Current_Requests SET Notes = Notes"); }), err::FieldRequired);
    EXPECT_EQ(m_db->QueryValue("SELECT Status FROM Current_Requests WHERE RequestNo = 1")->toString(), "Open");
    // Both columns change in one statement and it passes, because the rule looks at the row as it
    // will be after the save.
    m_db->Execute("UPDATE Current_Requests SET Status = 'Closed', Notes = 'seen'");
    EXPECT_EQ(ErrorOf([&] { AddRequest(2, "PC", "Open"); }), err::FieldRequired);
    m_db->SetFieldRequired("Current_Requests", "Notes", false);
    AddRequest(2, "PC", "Open");

    // Stores an empty text while that is still allowed, to leave a row that breaks the rule set
    // next.
    m_db->Execute("UPDATE Current_Requests SET Status = '' WHERE RequestNo = 2");
    m_db->SetFieldAllowZeroLength("Current_Requests", "Status", false);
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("UPDATE Current_Requests SET Status = ''"); }), err::ZeroLengthNotAllowed);
    // The same for a text left empty before the rule came in.
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("UPDATE Current_Requests SET Notes = 'x' WHERE RequestNo = 2"); }),
              err::ZeroLengthNotAllowed);
    // Zero length has a meaning for text fields; asking for it on a Long is refused as an invalid
    // argument.
    EXPECT_EQ(ErrorOf([&] { m_db->SetFieldAllowZeroLength("Current_Requests", "RequestNo", false); }), err::InvalidArgument);
}

// A file whose rules were written before they held for every save: the
// update trigger of Current_Requests checks Notes only when a save changes
// it, and the file carries no trigger mark.
class OldTriggersTest : public DbCoreTest {
protected:
    // The order matters. The row goes in before Notes is required, so it holds Null there.
    // SetFieldRequired then writes today's triggers, and just the update trigger is replaced,
    // which leaves the insert rule as it is.
    void SetUp() override
    {
        DbCoreTest::SetUp();
        MakeRequests();
        MakeUsers();
        AddRequest(1, "PC", "Open");
        m_db->SetFieldRequired("Current_Requests", "Notes", true);
        Raw(*m_db, "DROP TRIGGER \"Current_Requests:update\"");
        // IS NOT compares Nulls as equal in SQLite. Saving Status as 'Held' with Notes Null before
        // and after makes the first condition false, so the save passes; setting a filled Notes to
        // Null makes both true and aborts. The message carries the error number and the column.
        Raw(*m_db, "CREATE TRIGGER \"Current_Requests:update\" AFTER UPDATE ON \"Current_Requests\" FOR EACH ROW "
                   "BEGIN SELECT CASE WHEN NEW.\"Notes\" IS NOT OLD.\"Notes\" AND (NEW.\"Notes\" IS NULL) "
                   "THEN RAISE(ABORT, 'orvane:3314:Current_Requests.Notes') END; END");
        // 0 is what SQLite reports for a file where user_version was not set, so this is how a
        // file without a mark looks.
        Raw(*m_db, "PRAGMA user_version = 0");
    }
    // Runs SQL straight on the connection's SQLite handle, past the layer's own Execute. It
    // returns void because the fatal ASSERT needs that, and a failed ASSERT leaves this function
    // but not its caller.
    static void Raw(db::Database& d, const char* sql)
    {
        char* message = nullptr;
        ASSERT_EQ(sqlite3_exec(d.handle(), sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    }
    // The form of the triggers the file says it holds.
    static int Mark(db::Database& d)
    {
        // Stays null if the statement cannot be prepared; the mark is then given as -1, and
        // sqlite3_finalize accepts the null.
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(d.handle(), "PRAGMA user_version", -1, &s, nullptr), SQLITE_OK);
        const int mark = s && sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        return mark;
    }
    // Changes Status and leaves Notes alone, so the answer tells which update trigger is in force
    // for a row with Notes empty: 0 for the old one, FieldRequired for today's.
    static int SaveStatus(db::Database& d, const char* status)
    {
        return ErrorOf([&] { d.Execute("UPDATE Current_Requests SET Status = ? WHERE RequestNo = 1", {status}); });
    }
};

TEST_F(OldTriggersTest, TheNextOpenWritesTodaysTriggersAndABusyFileWaitsForTheOpenAfter)
{
    // As the file stands, the old row saves with Notes empty.
    ASSERT_EQ(SaveStatus(*m_db, "Held"), 0);

    // Another program holds the write lock: the open goes on, and the
    // triggers stay as they were for now.
    m_db->BeginTrans();
    std::shared_ptr<db::Database> busy;
    // Second(50) gives up on the lock quickly. The failure to write the triggers must not come out
    // of the open as an error, since the connection can still read.
    EXPECT_EQ(ErrorOf([&] { busy = Second(50); }), 0);
    ASSERT_TRUE(busy && busy->IsOpen());
    EXPECT_EQ(busy->QueryValue("SELECT Status FROM Current_Requests")->toString(), "Held");
    m_db->Rollback();
    // The lock is free again, yet the save still passes: a connection does not go back to the
    // triggers after its open.
    EXPECT_EQ(SaveStatus(*busy, "Open"), 0);

    // The next open writes them: the old row is refused until Notes has a
    // value, on every connection.
    auto next = Second();
    EXPECT_EQ(SaveStatus(*next, "Closed"), err::FieldRequired);
    // These two connections were opened before the triggers were rewritten. They are refused as
    // well because triggers live in the file, and SQLite reads the schema again once it has
    // changed.
    EXPECT_EQ(SaveStatus(*m_db, "Closed"), err::FieldRequired);
    EXPECT_EQ(SaveStatus(*busy, "Closed"), err::FieldRequired);
    EXPECT_EQ(m_db->QueryValue("SELECT Status FROM Current_Requests")->toString(), "Open");
    // Giving Notes a value lets the old row be saved, and also leaves the length of Status as the
    // one rule broken by the last update in this test.
    next->Execute("UPDATE Current_Requests SET Status = 'Closed', Notes = 'seen' WHERE RequestNo = 1");
    EXPECT_EQ(ErrorOf([&] { AddRequest(2, "PC", "Open"); }), err::FieldRequired);
    // The other rules of the table came back with them.
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("UPDATE Current_Requests SET Status = 'far too long a status'"); }),
              err::ValueTooBig);
}

TEST_F(OldTriggersTest, OnlyTablesWithOldTriggersAreWrittenAndTheFileIsMarked)
{
    // RefreshOldTriggers works on the bare handle and answers with the number of tables it
    // rewrote, or -1 when it did not do the work.
    sqlite3* handle = m_db->handle();
    // Current_Requests' are old; Users' are today's and are left alone.
    EXPECT_EQ(db::detail::RefreshOldTriggers(handle), 1);
    EXPECT_EQ(SaveStatus(*m_db, "Held"), err::FieldRequired);
    EXPECT_EQ(Mark(*m_db), 2);
    // With the mark now at 2 and the triggers rewritten, a second run finds nothing to do.
    EXPECT_EQ(db::detail::RefreshOldTriggers(handle), 0);
    // A mark lost on a file whose triggers are all today's rewrites none.
    Raw(*m_db, "PRAGMA user_version = 0");
    EXPECT_EQ(db::detail::RefreshOldTriggers(handle), 0);
    // The mark is put back even though no table needed rewriting.
    EXPECT_EQ(Mark(*m_db), 2);
    // Inside a caller's transaction it is left for the next open.
    Raw(*m_db, "PRAGMA user_version = 0");
    m_db->BeginTrans();
    // The -1 keeps "put off" apart from 0, "nothing needed". The mark stays at 0 after the
    // rollback, which leaves the work to be found again.
    EXPECT_EQ(db::detail::RefreshOldTriggers(handle), -1);
    m_db->Rollback();
    EXPECT_EQ(Mark(*m_db), 0);

    // A file the layer starts is marked from the first.
    QTemporaryDir other;
    db::Database::Options create;
    create.create = true;
    auto fresh = db::Database::Open(other.filePath("new.mdb"), create);
    EXPECT_EQ(Mark(*fresh), 2);
}

TEST_F(DbCoreTest, DatesGivenInAnotherReadableFormAreStoredInTheOneForm)
{
    MakeRequests();
    m_db->Execute("INSERT INTO Current_Requests (RequestNo, Requested) VALUES (1, '2026-03-04')");
    // A date given without a time is stored as midnight of that day. The count after it compares
    // against the stored text itself, so it would be 0 if '2026-03-04' had been kept as written.
    EXPECT_EQ(Scalar(*m_db, "SELECT Requested FROM Current_Requests").toDateTime(), db::jet::WallClock(QDate(2026, 3, 4), QTime(0, 0)));
    EXPECT_EQ(Scalar(*m_db, "SELECT count(*) FROM Current_Requests WHERE Requested = '2026-03-04 00:00:00'").toLongLong(), 1);
}

TEST_F(DbCoreTest, TextComparesWithoutRegardToCase)
{
    MakeUsers();
    m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES ('abc', 'Able')");
    m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES ('Bcd', 'baker')");
    // The lookup ignores case, but the value comes back in the case it was stored with.
    EXPECT_EQ(Scalar(*m_db, "SELECT UserId FROM Users WHERE UserId = 'ABC'").toString(), QStringLiteral("abc"));
    auto rs = m_db->OpenRecordset("SELECT UserName FROM Users ORDER BY UserName");
    EXPECT_EQ(rs->Text(0), QStringLiteral("Able"));
    rs->MoveNext();
    EXPECT_EQ(rs->Text(0), QStringLiteral("baker"));
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES ('ABC', 'x')"); }), err::DuplicateKey);
}

TEST_F(DbCoreTest, ExecuteCountsRowsAffected)
{
    MakeRequests();
    // Odd numbers are Open and even ones Hold: 1, 3 and 5 make the 3 rows of the update, which
    // asks for 'open' in lower case. The delete then takes 4 and 5.
    for (int i = 1; i <= 5; ++i)
        AddRequest(i, "PC", i % 2 ? "Open" : "Hold");
    EXPECT_EQ(m_db->Execute("UPDATE Current_Requests SET Status = 'Done' WHERE Status = 'open'"), 3);
    EXPECT_EQ(m_db->RecordsAffected(), 3);
    EXPECT_EQ(m_db->Execute("DELETE FROM Current_Requests WHERE RequestNo > ?", {3}), 2);
    // SQLite's own change count is left alone by a CREATE, so it would still say 2 from the
    // delete; the layer has to answer 0 itself.
    EXPECT_EQ(m_db->Execute("CREATE INDEX ByType ON Current_Requests (RequestType)"), 0);
}

// ---- transactions ----

TEST_F(DbCoreTest, TransactionsCommitAndRollBack)
{
    MakeRequests();
    m_db->BeginTrans();
    EXPECT_TRUE(m_db->InTransaction());
    AddRequest(1, "PC", "Open");
    m_db->CommitTrans();
    EXPECT_FALSE(m_db->InTransaction());

    m_db->BeginTrans();
    AddRequest(2, "PC", "Open");
    m_db->Execute("DELETE FROM Current_Requests WHERE RequestNo = 1");
    // The refused insert undoes itself but does not end the transaction, so the Rollback below
    // still has one to end.
    EXPECT_EQ(ErrorOf([&] { AddRequest(2, "PC", "Open"); }), err::DuplicateKey);   // the transaction goes on
    m_db->Rollback();
    EXPECT_EQ(Scalar(*m_db, "SELECT count(*) FROM Current_Requests").toLongLong(), 1);
    // Needed beside the count: had the second transaction been kept, the table would hold request
    // 2 alone, and the count would be 1 as well. The number shows that both the delete and the
    // insert were undone.
    EXPECT_EQ(Scalar(*m_db, "SELECT RequestNo FROM Current_Requests").toLongLong(), 1);

    EXPECT_EQ(ErrorOf([&] { m_db->Rollback(); }), err::NoTransaction);
    EXPECT_EQ(ErrorOf([&] { m_db->CommitTrans(); }), err::NoTransaction);
}

TEST_F(DbCoreTest, TransactionObjectRollsBackUnlessCommitted)
{
    MakeRequests();
    try {
        // The object begins the transaction. When the duplicate insert throws, the object is
        // destroyed on the way to the catch block, before Commit is reached, and that rolls back
        // the first insert too.
        db::Transaction t(*m_db);
        AddRequest(1, "PC", "Open");
        AddRequest(1, "PC", "Open");   // throws: the whole unit goes
        t.Commit();
    } catch (const db::Error&) {
    }
    EXPECT_FALSE(m_db->InTransaction());
    EXPECT_EQ(Scalar(*m_db, "SELECT count(*) FROM Current_Requests").toLongLong(), 0);
    {
        db::Transaction t(*m_db);
        AddRequest(2, "PC", "Open");
        t.Commit();
    }
    EXPECT_EQ(Scalar(*m_db, "SELECT count(*) FROM Current_Requests").toLongLong(), 1);
}

// ---- several connections on one file ----

TEST_F(DbCoreTest, WriterWaitsForAnotherProcesssTransaction)
{
    // The table has to be in the file before the fork, so that both processes find it.
    MakeRequests();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another program on the same file: holds the write lock a while.
        int status = 1;
        try {
            // The child opens its own connection, because a SQLite connection must not be carried
            // across a fork.
            auto other = Second();
            other->BeginTrans();
            other->Execute("INSERT INTO Current_Requests (RequestNo) VALUES (100)");
            const char go = 'x';
            // The byte is sent after the insert, when the write lock is surely held. The parent
            // waits for it, so its own insert starts while the child sleeps and has to wait for
            // the commit.
            if (write(ready[1], &go, 1) == 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                other->CommitTrans();
                status = 0;
            }
        } catch (...) {
        }
        // Leaves at once without running destructors or exit handlers, so the child does not go on
        // into the rest of the test or take down the parent's fixture and files.
        _exit(status);
    }
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    // Blocked until the other process commits, then goes through.
    EXPECT_NO_THROW(AddRequest(1, "PC", "Open"));
    int status = -1;
    // Collects the child. Its status is 0 just when it got past the commit, so a failure on that
    // side fails the test here as well.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(Scalar(*m_db, "SELECT count(*) FROM Current_Requests").toLongLong(), 2);
}

TEST_F(DbCoreTest, ConnectionsInOneProcessWaitForEachOtherToo)
{
    MakeRequests();
    auto other = Second();
    // Set by the holder once its insert is done, and atomic because the main thread polls it.
    // Without the wait the main thread could take the lock first, and nothing would be tested.
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        other->BeginTrans();
        other->Execute("INSERT INTO Current_Requests (RequestNo) VALUES (100)");
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other->CommitTrans();
    });
    while (!holding)
        std::this_thread::yield();
    // BeginTrans itself waits here, until the other connection commits after its 200 milliseconds.
    EXPECT_NO_THROW(m_db->BeginTrans());
    AddRequest(1, "PC", "Open");
    m_db->CommitTrans();
    // The thread must be joined before it and the connection it uses go out of scope; destroying a
    // thread that is still joinable ends the program.
    holder.join();
    EXPECT_EQ(Scalar(*m_db, "SELECT count(*) FROM Current_Requests").toLongLong(), 2);
}

TEST_F(DbCoreTest, ClosingEndsAnOpenTransaction)
{
    MakeRequests();
    auto rs = m_db->OpenRecordset("Current_Requests");   // still holds its statements
    m_db->BeginTrans();
    AddRequest(1, "PC", "Open");
    // SQLite does not fully close a connection that still has unfinished statements, so Close has
    // to release those of the open record set and undo the transaction for the lock to go.
    m_db->Close();
    // The short timeout turns a lock left behind into a quick failure. The final count of 1 is
    // request 2 alone: request 1 went with the transaction that was not committed.
    auto other = Second(100);
    EXPECT_NO_THROW(other->Execute("INSERT INTO Current_Requests (RequestNo) VALUES (2)"));
    EXPECT_EQ(Scalar(*other, "SELECT count(*) FROM Current_Requests").toLongLong(), 1);
}

TEST_F(DbCoreTest, AutoNumberFillsInNewRows)
{
    db::TableDef t;
    t.name = "Notes";
    db::FieldDef id = F("NoteId", FieldType::Long);
    // With this set, an insert may leave the key out and it is filled in. Two SQL inserts get 1
    // and 2, and the row added through the record set goes on with 3, so both ways share one
    // numbering.
    id.autoIncrement = true;
    t.fields = {id, F("Body", FieldType::Memo)};
    t.indexes = {I("PrimaryKey", {"NoteId"}, true)};
    m_db->CreateTable(t);
    EXPECT_TRUE(m_db->GetTableDef("Notes").fields[0].autoIncrement);
    m_db->Execute("INSERT INTO Notes (Body) VALUES ('a')");
    m_db->Execute("INSERT INTO Notes (Body) VALUES ('b')");
    auto rs = m_db->OpenRecordset("Notes");
    rs->AddNew();
    rs->SetValue("Body", QStringLiteral("c"));
    rs->Update();
    // The new row is reached through the bookmark of the last save, which does not depend on where
    // Update leaves the current position.
    rs->SetBookmark(rs->LastModified());
    EXPECT_EQ(rs->Value("NoteId").toLongLong(), 3);
    rs->MoveFirst();
    EXPECT_EQ(rs->Value("NoteId").toLongLong(), 1);
}

TEST_F(DbCoreTest, WriterGivesUpWithLockedAfterItsTimeout)
{
    MakeRequests();
    // Opened before the transaction starts, so that the waiting measured below is that of the
    // write and not of the open.
    auto impatient = Second(50);
    m_db->BeginTrans();
    AddRequest(1, "PC", "Open");
    EXPECT_EQ(ErrorOf([&] { impatient->Execute("INSERT INTO Current_Requests (RequestNo) VALUES (2)"); }), err::Locked);
    // BeginTrans is refused too, which shows that it takes the write lock at the start and not at
    // the first write.
    EXPECT_EQ(ErrorOf([&] { impatient->BeginTrans(); }), err::Locked);
    // Readers are not held up by the writer.
    EXPECT_EQ(Scalar(*impatient, "SELECT count(*) FROM Current_Requests").toLongLong(), 0);
    // Until this commit the other connection counts 0 requests, the last committed state; after it
    // the same query gives 1.
    m_db->CommitTrans();
    EXPECT_EQ(Scalar(*impatient, "SELECT count(*) FROM Current_Requests").toLongLong(), 1);
}
