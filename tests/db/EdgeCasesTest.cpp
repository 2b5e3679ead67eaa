// Record sets and connections at their edges: rows deleted or changed under
// them, handles that outlive their owners, transactions cut short, and
// malformed Jet text on a real database.

#include "DbCoreFixture.h"

#include "db/Database.h"
#include "db/Recordset.h"
#include "db/JetValue.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <sqlite3.h>

using db::EditMode;
using db::FieldType;
using db::RecordsetType;
namespace err = db::err;
using dbtest::ErrorOf;
using dbtest::F;
using dbtest::I;

namespace {

// Adds one seeded table to the shared fixture. Each test gets its own folder and a newly created
// database from SetUp, so the expected counts and keys follow from the rows that test writes.
class EdgeTest : public dbtest::DbCoreTest {
protected:
    // Makes rows 1 to n with contents worked out from the number: odd rows are Open and even ones
    // Hold, the type is Type0 to Type2 by remainder, and Requested is 9:00 on 1 January 2026 plus
    // that many hours. Row 5 is Open, Type2, 14:00. It creates the table too, so the table must
    // not exist yet.
    void Fill(int n)
    {
        MakeRequests();
        // One transaction around all the inserts spares a commit per row, which matters for the
        // tests that fill a thousand.
        m_db->BeginTrans();
        for (int i = 1; i <= n; ++i)
            AddRequest(i, QStringLiteral("Type%1").arg(i % 3), i % 2 ? QStringLiteral("Open") : QStringLiteral("Hold"));
        m_db->CommitTrans();
    }
};

// A text key holding digits must keep its leading zeros and its text type whichever way it is
// written or sought: as a literal, a bound string, a bound number or a value set through a record
// set.
TEST_F(EdgeTest, TextKeyOfDigitsStaysText)
{
    db::TableDef t;
    t.name = QStringLiteral("Items");
    t.fields = {F("ItemId", FieldType::Text, 6, true, false), F("Descr", FieldType::Text, 30)};
    t.indexes = {I("PrimaryKey", {"ItemId"}, true)};
    m_db->CreateTable(t);
    m_db->Execute("INSERT INTO Items (ItemId, Descr) VALUES ('000042', 'a')");
    m_db->Execute("INSERT INTO Items (ItemId, Descr) VALUES (?, 'b')", {QStringLiteral("000043")});
    // The number 44 is bound to a text column, so it must be stored as the text '44'; the later
    // Seek for "44" and the check of the value's type rely on this.
    m_db->Execute("INSERT INTO Items (ItemId, Descr) VALUES (?, 'c')", {44});
    auto rs = m_db->OpenRecordset("Items", RecordsetType::Table);
    rs->SetIndex("PrimaryKey");
    rs->Seek("=", QStringLiteral("000042"));
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Value(0), QVariant(QStringLiteral("000042")));
    rs->Seek("=", QStringLiteral("000043"));
    ASSERT_FALSE(rs->NoMatch());
    // The number 42 must not find '000042'. Comparing the two as numbers would make them equal, so
    // a match here would mean the key had lost its text nature.
    rs->Seek("=", 42);
    EXPECT_TRUE(rs->NoMatch());
    rs->Seek("=", QStringLiteral("44"));
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Value(0).typeId(), QMetaType::QString);
    auto dyn = m_db->OpenRecordset("SELECT * FROM Items WHERE ItemId = '000042'");
    EXPECT_EQ(dyn->RecordCount(), 1);
    dyn = m_db->OpenRecordset("Items");
    dyn->FindFirst("ItemId = '000043'");
    EXPECT_FALSE(dyn->NoMatch());
    EXPECT_EQ(dyn->Text("Descr"), QStringLiteral("b"));
    // The same conversion through a dynaset: 7 is set as a number and then found as "7" by the
    // table-type set opened earlier, which also shows that the open set sees the new row.
    dyn->AddNew();
    dyn->SetValue("ItemId", 7);
    dyn->Update();
    rs->Seek("=", QStringLiteral("7"));
    EXPECT_FALSE(rs->NoMatch());
}

// Walks finds back and forth over a thousand rows, so that a match can lie hundreds of rows from
// the current one. Each search starts next to the current row, not on it, which is why repeating
// the same criteria goes from 900 to 600.
TEST_F(EdgeTest, FindPreviousAndNextAcrossManyPages)
{
    Fill(1000);
    auto rs = m_db->OpenRecordset("SELECT * FROM Current_Requests ORDER BY RequestNo");
    rs->MoveLast();
    rs->FindPrevious("RequestNo Mod 300 = 0");
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Value(0).toLongLong(), 900);
    rs->FindPrevious("RequestNo Mod 300 = 0");
    EXPECT_EQ(rs->Value(0).toLongLong(), 600);
    rs->FindPrevious("RequestNo = 1");
    EXPECT_EQ(rs->Value(0).toLongLong(), 1);
    // Row 1 is current and nothing precedes it, so the find fails and must leave the position
    // where it was.
    rs->FindPrevious("RequestNo = 1");
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(rs->Value(0).toLongLong(), 1);
    rs->FindNext("RequestNo > 990");
    EXPECT_EQ(rs->Value(0).toLongLong(), 991);
    // The criteria say 'open' while the rows hold 'Open', so this also needs a comparison without
    // regard to case. 499 is the last odd number below 500.
    rs->FindLast("RequestNo < 500 AND Status = 'open'");
    EXPECT_EQ(rs->Value(0).toLongLong(), 499);
    rs->FindPrevious("Status = 'Open'");
    EXPECT_EQ(rs->Value(0).toLongLong(), 497);
    rs->FindNext("Status = 'Hold'");
    EXPECT_EQ(rs->Value(0).toLongLong(), 498);
}

// A bookmark names a row, not a place in the list, so it must lead back to the same record after
// rows ahead of it have gone.
TEST_F(EdgeTest, BookmarkSurvivesRequery)
{
    Fill(300);
    auto rs = m_db->OpenRecordset("SELECT * FROM Current_Requests ORDER BY RequestNo DESC");
    // Positions count from 0 and the order is descending, so position 100 is request 200. Deleting
    // 291 to 300 takes away ten rows before it, hence position 90 at the end.
    rs->SetAbsolutePosition(100);
    const QByteArray mark = rs->Bookmark();
    const qint64 no = rs->Value(0).toLongLong();
    m_db->Execute("DELETE FROM Current_Requests WHERE RequestNo > 290");
    rs->Requery();
    rs->SetBookmark(mark);
    EXPECT_EQ(rs->Value(0).toLongLong(), no);
    EXPECT_EQ(rs->AbsolutePosition(), 90);
}

// After Delete the record set stays on the deleted row: reading it or deleting it again gives
// RecordDeleted, while moves still work from that place to its neighbours. Both kinds of set must
// agree on this.
TEST_F(EdgeTest, DeleteThenMoveInEveryKind)
{
    Fill(5);
    for (RecordsetType type : {RecordsetType::Table, RecordsetType::Dynaset}) {
        SCOPED_TRACE(int(type));
        // Emptied and refilled for each kind, since the round before leaves only rows 3 and 4.
        m_db->Execute("DELETE FROM Current_Requests");
        for (int i = 1; i <= 5; ++i)
            AddRequest(i, "T", "Open");
        auto rs = m_db->OpenRecordset("Current_Requests", type);
        if (type == RecordsetType::Table)
            rs->SetIndex("PrimaryKey");
        rs->MoveLast();
        rs->Delete();
        EXPECT_EQ(ErrorOf([&] { rs->Value(0); }), err::RecordDeleted);
        rs->MoveNext();
        EXPECT_TRUE(rs->AtEOF());
        rs->MoveFirst();
        rs->Delete();
        // Row 1 was just deleted, so nothing lies before it and the move ends at BOF. MoveNext
        // from there must land on 2, the first row still present.
        rs->MovePrevious();
        EXPECT_TRUE(rs->AtBOF());
        rs->MoveNext();
        EXPECT_EQ(rs->Value(0).toLongLong(), 2);
        rs->Delete();
        EXPECT_EQ(ErrorOf([&] { rs->Delete(); }), err::RecordDeleted);
        rs->MoveNext();
        EXPECT_EQ(rs->Value(0).toLongLong(), 3);
        EXPECT_EQ(rs->RecordCount(), 2);
    }
}

// The row vanishes through a second connection while this one stands on it. Delete and Update must
// both report RecordDeleted instead of passing as a change of no rows.
TEST_F(EdgeTest, TableTypeDeleteOfARowAnotherConnectionDeleted)
{
    Fill(5);
    auto other = Second();
    auto rs = m_db->OpenRecordset("Current_Requests", RecordsetType::Table);
    rs->SetIndex("PrimaryKey");
    rs->Seek("=", 3);
    ASSERT_FALSE(rs->NoMatch());
    other->Execute("DELETE FROM Current_Requests WHERE RequestNo = 3");
    EXPECT_EQ(ErrorOf([&] { rs->Delete(); }), err::RecordDeleted);
    EXPECT_EQ(dbtest::RowsIn(*m_db, "Current_Requests"), 4);
    rs->Seek("=", 4);
    // The other connection's delete goes through while this edit is open, so the loss comes to
    // light only at Update.
    rs->Edit();
    other->Execute("DELETE FROM Current_Requests WHERE RequestNo = 4");
    rs->SetValue("Status", "x");
    EXPECT_EQ(ErrorOf([&] { rs->Update(); }), err::RecordDeleted);
}

// A clone has its own position and its own lifetime: moving, deleting or closing on one side must
// not disturb the other.
TEST_F(EdgeTest, ClonesAreIndependentAndOutliveTheirSource)
{
    Fill(200);
    auto rs = m_db->OpenRecordset("Current_Requests");
    rs->SetAbsolutePosition(70);
    // The source stands on request 71, yet the clone begins at the first row; it does not take
    // over the position.
    auto clone = rs->Clone();
    EXPECT_EQ(clone->Value(0).toLongLong(), 1);
    clone->MoveLast();
    EXPECT_EQ(rs->Value(0).toLongLong(), 71);
    clone->Delete();
    EXPECT_EQ(rs->Value(0).toLongLong(), 71);
    rs->Close();
    clone->MoveFirst();
    EXPECT_EQ(clone->Value(0).toLongLong(), 1);
    clone->FindFirst("RequestNo = 150");
    EXPECT_EQ(clone->Value(0).toLongLong(), 150);

    // The same for a grouped query, which has no single table row behind each result. Its source
    // is destroyed before the clone has read to the end, and the clone must still read on and
    // requery.
    auto lazy = m_db->OpenRecordset("SELECT Status, count(*) AS N FROM Current_Requests GROUP BY Status");
    auto lclone = lazy->Clone();
    lazy.reset();
    lclone->MoveLast();
    EXPECT_EQ(lclone->RecordCount(), 2);
    lclone->Requery();
    EXPECT_EQ(lclone->RecordCount(), 2);
}

// Closing the database is final for the record sets opened from it, even with an edit pending and
// a transaction open. The objects remain valid to call, but each data call gives ObjectClosed.
TEST_F(EdgeTest, RecordSetsOutliveTheirDatabaseWithoutCrashing)
{
    Fill(100);
    auto keyed = m_db->OpenRecordset("Current_Requests");
    auto table = m_db->OpenRecordset("Current_Requests", RecordsetType::Table);
    table->SetIndex("PrimaryKey");
    auto lazy = m_db->OpenRecordset("SELECT Status, count(*) AS N FROM Current_Requests GROUP BY Status");
    keyed->Move(10);
    keyed->Edit();
    m_db->BeginTrans();
    m_db->Close();
    // ObjectClosed has to win over other complaints: Seek is also called on sets that are not
    // table-type, and Update on sets with no edit begun. The closing call itself must not throw.
    for (db::Recordset* r : {keyed.get(), table.get(), lazy.get()}) {
        EXPECT_EQ(ErrorOf([&] { r->MoveNext(); }), err::ObjectClosed);
        EXPECT_EQ(ErrorOf([&] { r->Requery(); }), err::ObjectClosed);
        EXPECT_EQ(ErrorOf([&] { r->Clone(); }), err::ObjectClosed);
        EXPECT_EQ(ErrorOf([&] { r->Update(); }), err::ObjectClosed);
        EXPECT_EQ(ErrorOf([&] { r->Seek("=", 1); }), err::ObjectClosed);
        EXPECT_EQ(ErrorOf([&] { r->FindFirst("RequestNo = 1"); }), err::ObjectClosed);
        r->Close();
    }
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("DELETE FROM Current_Requests"); }), err::ObjectClosed);
    EXPECT_EQ(ErrorOf([&] { m_db->OpenRecordset("Current_Requests"); }), err::ObjectClosed);
    // A transaction was open when the database closed, but the answer is ObjectClosed, not
    // NoTransaction.
    EXPECT_EQ(ErrorOf([&] { m_db->CommitTrans(); }), err::ObjectClosed);
    auto again = db::Database::Open(Path());
    EXPECT_EQ(dbtest::RowsIn(*again, "Current_Requests"), 100);
}

// Covers a second BeginTrans, a rollback under open record sets, ending a transaction that is not
// there, and a failed statement in the middle of one.
TEST_F(EdgeTest, TransactionEdges)
{
    Fill(10);
    auto rs = m_db->OpenRecordset("Current_Requests");
    // A join read row by row. It stands on its second row when the transaction begins and must
    // carry on at the third after the rollback, neither starting over nor skipping.
    auto lazy = m_db->OpenRecordset("SELECT a.Status, a.RequestNo FROM Current_Requests AS a, Current_Requests AS b WHERE b.RequestNo = 1");
    lazy->MoveNext();
    m_db->BeginTrans();
    EXPECT_NE(ErrorOf([&] { m_db->BeginTrans(); }), 0);
    rs->AddNew();
    rs->SetValue("RequestNo", 99);
    rs->Update();
    m_db->Execute("DELETE FROM Current_Requests WHERE RequestNo = 1");
    m_db->Rollback();
    EXPECT_FALSE(m_db->InTransaction());
    EXPECT_EQ(ErrorOf([&] { m_db->Rollback(); }), err::NoTransaction);
    EXPECT_EQ(ErrorOf([&] { m_db->CommitTrans(); }), err::NoTransaction);
    // The bookmark of row 99 outlives the rollback that removed the row. Going to it is allowed;
    // reading there gives RecordDeleted.
    rs->SetBookmark(rs->LastModified());
    EXPECT_EQ(ErrorOf([&] { rs->Value(0); }), err::RecordDeleted);
    rs->MoveFirst();
    EXPECT_EQ(rs->Value(0).toLongLong(), 1);
    lazy->MoveNext();
    EXPECT_EQ(lazy->Value(1).toLongLong(), 3);
    // A failed statement inside a transaction leaves it open and the rest kept.
    m_db->BeginTrans();
    m_db->Execute("DELETE FROM Current_Requests WHERE RequestNo = 10");
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("INSERT INTO Current_Requests (RequestNo) VALUES (2)"); }), err::DuplicateKey);
    EXPECT_TRUE(m_db->InTransaction());
    m_db->CommitTrans();
    EXPECT_EQ(dbtest::RowsIn(*m_db, "Current_Requests"), 9);
}

// Required and zero-length rules must hold for plain SQL as well as for record sets. Null or a
// left-out column gives FieldRequired, while an empty string gives ZeroLengthNotAllowed.
TEST_F(EdgeTest, RequiredHoldsOnSqlUpdates)
{
    MakeUsers();
    m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES ('a', 'Ann')");
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("UPDATE Users SET UserName = Null"); }), err::FieldRequired);
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("UPDATE Users SET UserName = ''"); }), err::ZeroLengthNotAllowed);
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("INSERT INTO Users (UserId) VALUES ('b')"); }), err::FieldRequired);
    // Values that come from a SELECT are checked as well, not just those in a VALUES list.
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("INSERT INTO Users SELECT 'c', '', 'x'"); }), err::ZeroLengthNotAllowed);
    EXPECT_EQ(m_db->OpenRecordset("Users")->Text("UserName"), QStringLiteral("Ann"));
}

// Feeds cut and scrambled statements and criteria through Execute, OpenRecordset and the finds.
// Text may succeed or fail, but a failure must be a db::Error with a positive number and a
// message; another kind of exception fails the test.
TEST_F(EdgeTest, MalformedJetTextOnARealDatabaseGivesNumberedErrors)
{
    Fill(50);
    MakeUsers();
    const QStringList samples = {
        QStringLiteral("SELECT TOP 3 [RequestNo], Status & '*#&' AS z FROM Current_Requests WHERE Requested Between #1/1/2026# "
                       "And #12/31/2026 1:05 PM# AND Status Not Like '[!a-c]*' ORDER BY IIf(Notes Is Null, 1, Nz(RequestCost, 2)) DESC"),
        QStringLiteral("UPDATE [Current_Requests] SET Status = \"Closed\" WHERE RequestNo In (1, 2, 3) Or Not DownFlag"),
        QStringLiteral("INSERT INTO Users (UserId, UserName) SELECT 'u' & RequestNo, Format(Requested, 'dd/mm/yyyy') FROM Current_Requests WHERE RequestNo < 3"),
        QStringLiteral("DELETE * FROM Users WHERE Left(UserName, 2) = 'ab' AND Len(Trim(UserId)) > Val('3x')"),
        QStringLiteral("SELECT DISTINCTROW Status, Count(*) AS N FROM Current_Requests GROUP BY Status HAVING Count(*) > 1"),
    };
    const QStringList criteria = {
        QStringLiteral("[RequestNo] = 5 AND Status Like 'O*' OR Year(Requested) = 2026"),
        QStringLiteral("InStr(1, Status, 'e') > 0 AND Mid(RequestType, 2, 3) <> '' AND DateDiff('d', Requested, #1/5/2026#) < 3"),
    };
    const QString alphabet = QStringLiteral("abAB01 ,.;()[]'\"#&*?!<>=+-/\\^_%@");
    // The fixed seed gives the same inputs on every run, so a failure can be repeated.
    QRandomGenerator rng(4217);
    auto mutate = [&](QString s) {
        const int edits = 1 + int(rng.bounded(4));
        for (int e = 0; e < edits; ++e) {
            // The position may equal the length, which means the very end: nothing can be removed
            // there, so that case goes to the insert and appends a character.
            const int at = int(rng.bounded(s.size() + 1));
            if (rng.bounded(2) == 0 && at < s.size())
                s.remove(at, 1 + int(rng.bounded(3)));
            else
                s.insert(at, alphabet[int(rng.bounded(alphabet.size()))]);
        }
        return s;
    };
    auto numbered = [](const std::function<void()>& call, const QString& text) {
        try {
            call();
        } catch (const db::Error& e) {
            EXPECT_GT(e.number(), 0) << text.toStdString();
            EXPECT_FALSE(e.text().isEmpty()) << text.toStdString();
        }
    };
    auto rs = m_db->OpenRecordset("Current_Requests");
    auto lazy = m_db->OpenRecordset("SELECT Status, count(*) AS N FROM Current_Requests GROUP BY Status");
    // Some mutated texts are still valid and really delete or update rows. The surrounding
    // transaction lets the rollback bring back all 50, and the final count checks it.
    m_db->BeginTrans();
    std::vector<QString> inputs;
    for (const QString& s : samples) {
        // Cuts each sample at every third character and keeps both halves, so text breaks off
        // inside strings, dates and brackets and also starts inside them. The first cut, at 0,
        // gives an empty text and the whole sample.
        for (int n = 0; n < s.size(); n += 3) {
            inputs.push_back(s.left(n));
            inputs.push_back(s.mid(n));
        }
        for (int i = 0; i < 300; ++i)
            inputs.push_back(mutate(s));
    }
    for (const QString& text : inputs) {
        numbered([&] { m_db->Execute(text); }, text);
        numbered([&] {
            auto r = m_db->OpenRecordset(text);
            r->MoveLast();
            r->FindFirst("1 = 1");
        }, text);
    }
    for (const QString& c : criteria) {
        for (int n = 0; n < c.size(); ++n) {
            numbered([&] { rs->FindFirst(c.left(n)); }, c.left(n));
            // The grouped set has only Status and N, so criteria that name other fields also try
            // the unknown-name path here.
            numbered([&] { lazy->FindNext(c.mid(n)); }, c.mid(n));
        }
        for (int i = 0; i < 300; ++i) {
            const QString t = mutate(c);
            numbered([&] { rs->FindPrevious(t); }, t);
            numbered([&] { lazy->FindLast(t); }, t);
        }
    }
    m_db->Rollback();
    EXPECT_EQ(dbtest::RowsIn(*m_db, "Current_Requests"), 50);
}

// A half-read listing holds SQLite's read mark in the log; after Idle no
// other process waits on it to fold the log back into the file.
TEST_F(EdgeTest, IdleLetsGoOfReadLocks)
{
    Fill(300);
    auto lazy = m_db->OpenRecordset("SELECT a.RequestNo FROM Current_Requests AS a, Current_Requests AS b WHERE b.RequestNo = 1");
    lazy->MoveNext();
    // A zero timeout makes a blocked checkpoint answer at once instead of waiting out the default
    // five seconds.
    auto other = Second(0);
    // This write goes into the log after the snapshot the half-read listing holds, so the
    // checkpoint cannot complete while that reader remains.
    other->Execute("UPDATE Current_Requests SET Status = 'x'");
    auto checkpointBusy = [&] {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(other->handle(), "PRAGMA wal_checkpoint(TRUNCATE)", -1, &s, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(s), SQLITE_ROW);
        const int busy = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        return busy;
    };
    EXPECT_EQ(checkpointBusy(), 1);
    m_db->Idle();
    EXPECT_EQ(checkpointBusy(), 0);
    // Idle must not lose the place: the listing stood on its second row and goes on to the third.
    lazy->MoveNext();
    EXPECT_EQ(lazy->Value(0).toLongLong(), 3);
}

// Dropping the last handle differs from Close: the record sets keep the connection usable and can
// still read, edit and requery nothing away until they are gone themselves.
TEST_F(EdgeTest, RecordSetsOutliveTheLastHandleOnTheirDatabase)
{
    Fill(100);
    auto keyed = m_db->OpenRecordset("SELECT * FROM Current_Requests WHERE Status = 'Open'");
    auto lazy = m_db->OpenRecordset("SELECT Status, count(*) AS N FROM Current_Requests GROUP BY Status");
    auto clone = keyed->Clone();
    keyed->MoveLast();
    lazy->MoveNext();
    m_db.reset();
    EXPECT_EQ(keyed->Value(0).toLongLong(), 99);
    keyed->Edit();
    keyed->SetValue("Status", "Done");
    keyed->Update();
    // Row 99 no longer meets Status = 'Open', but the clone's set of keys was fixed earlier. It
    // still finds the row, shows the new value and counts 50.
    clone->FindFirst("RequestNo = 99");
    EXPECT_EQ(clone->Text("Status"), QStringLiteral("Done"));
    EXPECT_EQ(lazy->RecordCount(), 2);
    keyed.reset();
    lazy.reset();
    clone->MoveLast();
    EXPECT_EQ(clone->RecordCount(), 50);
}

// An unknown field or table must give a number of its own, not the catch-all Other, and the failed
// find must leave the current row alone.
TEST_F(EdgeTest, UnknownNamesInCriteriaAreNumberedErrors)
{
    Fill(5);
    auto rs = m_db->OpenRecordset("Current_Requests");
    rs->MoveLast();
    const int n = ErrorOf([&] { rs->FindFirst("NoSuchField = 1"); });
    EXPECT_NE(n, 0);
    EXPECT_NE(n, err::Other);
    EXPECT_EQ(rs->Value(0).toLongLong(), 5);
    EXPECT_EQ(ErrorOf([&] { m_db->OpenRecordset("No_Such_Table"); }), err::TableNotFound);
    EXPECT_EQ(ErrorOf([&] { m_db->OpenRecordset("SELECT * FROM No_Such_Table"); }), err::TableNotFound);
}

// A keyed set takes in a row added through it even when the row fails its WHERE clause; only
// Requery applies the clause again. The set starts as 9, 7, 5, 3, 1.
TEST_F(EdgeTest, KeyedSqlSetTakesNewRowsAndRequeryDropsThoseOutsideIt)
{
    Fill(10);
    auto rs = m_db->OpenRecordset("SELECT RequestNo, Status FROM Current_Requests WHERE Status = 'Open' ORDER BY RequestNo DESC");
    ASSERT_TRUE(rs->Updatable());
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 5);
    rs->AddNew();
    rs->SetValue("RequestNo", 11);
    rs->SetValue("Status", "Hold");
    rs->Update();
    EXPECT_EQ(rs->RecordCount(), 6);
    // Update after AddNew does not by itself make the new row current, so the test goes to it by
    // bookmark.
    rs->SetBookmark(rs->LastModified());
    EXPECT_EQ(rs->Value(0).toLongLong(), 11);
    rs->Requery();
    EXPECT_EQ(rs->Value(0).toLongLong(), 9);
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 5);
    auto table = m_db->OpenRecordset("Current_Requests", RecordsetType::Table);
    table->SetIndex("PrimaryKey");
    table->MoveLast();
    // Key 0 sorts before the others, so after Requery it must be the first row by the index. The
    // count is ten filled rows plus 11 and 0.
    m_db->Execute("INSERT INTO Current_Requests (RequestNo) VALUES (0)");
    table->Requery();
    EXPECT_EQ(table->Value(0).toLongLong(), 0);
    EXPECT_EQ(table->RecordCount(), 12);
}

// Computed columns have no declared field type, so the layer must work out that Max of a date
// field and DateValue are dates, while leaving text results as text.
TEST_F(EdgeTest, DatesWorkedOutByExpressionsReadAsDates)
{
    Fill(3);
    auto rs = m_db->OpenRecordset("SELECT Max(Requested) AS Last, DateValue('12/31/2026') AS Due, Min(Status) AS S, "
                                  "Max(RequestType) & '' AS T FROM Current_Requests");
    // Row 3 has the latest time, 9:00 plus three hours. Due has no time of day, so its text shows
    // the date alone.
    EXPECT_EQ(rs->Value("Last"), QVariant(db::jet::WallClock(QDate(2026, 1, 1), QTime(12, 0))));
    EXPECT_EQ(rs->Text("Last"), QStringLiteral("1/1/2026 12:00:00 PM"));
    EXPECT_EQ(rs->Text("Due"), QStringLiteral("12/31/2026"));
    EXPECT_EQ(rs->FieldTypeAt(1), FieldType::Date);
    EXPECT_EQ(rs->Value("S"), QVariant(QStringLiteral("Hold")));
    EXPECT_EQ(rs->Value("T"), QVariant(QStringLiteral("Type2")));
}

// Another connection changes or drops the table under open record sets:
// each later call either works or gives a numbered error.
TEST_F(EdgeTest, TableChangedUnderOpenRecordSets)
{
    Fill(100);
    for (int change = 0; change < 3; ++change) {
        SCOPED_TRACE(change);
        // True only on the first round; the later rounds go on with the table as the round before
        // left it, and the last one drops it.
        if (!m_db->TableExists("Current_Requests"))
            Fill(100);
        auto keyed = m_db->OpenRecordset("Current_Requests");
        auto table = m_db->OpenRecordset("Current_Requests", RecordsetType::Table);
        table->SetIndex("PrimaryKey");
        auto lazy = m_db->OpenRecordset("SELECT Status, count(*) AS N FROM Current_Requests GROUP BY Status");
        keyed->Move(70);
        auto other = Second();
        if (change == 0)
            other->DeleteField("Current_Requests", "Notes");
        else if (change == 1)
            other->AppendField("Current_Requests", F("Extra", FieldType::Text, 10));
        else
            other->DeleteTable("Current_Requests");
        for (db::Recordset* r : {keyed.get(), table.get(), lazy.get()}) {
            for (const auto& call : std::vector<std::function<void()>>{
                     [&] { r->MoveFirst(); }, [&] { r->MoveLast(); }, [&] { r->Value(0); },
                     [&] { r->Text(r->FieldCount() - 1); }, [&] { r->Requery(); }, [&] { r->Clone()->MoveLast(); },
                     [&] { r->FindFirst("Status = 'Open'"); }, [&] { r->Seek("=", 5); },
                     [&] { r->Edit(); r->SetValue(0, 500); r->Update(); }, [&] { r->Delete(); }}) {
                ErrorOf(call);   // anything but a db::Error fails the test
            }
        }
        // Once the half-read listing lets go of its snapshot, the change shows:
        // a column gone from under the record set is an error, never a
        // column of its own name as text.
        m_db->Idle();
        // Indexed by change: Notes dropped, Extra added, table dropped. An added column must not
        // upset a record set that is already open.
        const int expected[] = {err::SyntaxError, 0, err::TableNotFound};
        EXPECT_EQ(ErrorOf([&] { keyed->Requery(); keyed->Value(0); }), expected[change]);
    }
}

} // namespace

namespace {

// A misspelt field name must fail, not be read as a text of its own name.
TEST_F(EdgeTest, AnUnknownBracketedFieldIsAnErrorNotAText)
{
    Fill(10);
    // MoveLast is inside the call so that an error raised only when rows are read counts as well
    // as one raised on opening.
    EXPECT_NE(ErrorOf([&] {
                  m_db->OpenRecordset("SELECT * FROM Current_Requests WHERE [Nothing] = 'Open'")->MoveLast();
              }),
              0);
    EXPECT_NE(ErrorOf([&] { m_db->Execute("UPDATE Current_Requests SET Status = [Nothing]"); }), 0);
    auto rs = m_db->OpenRecordset("Current_Requests");
    EXPECT_EQ(ErrorOf([&] { rs->FindFirst("[Nothing] = 'Open'"); }), err::UnknownName);
    // Caught by hand because the message matters too: it must name the unknown field. The name
    // stands without brackets and after a valid condition, so the whole text has to be checked.
    try {
        rs->FindNext("Status = 'Open' And Nothing > 1");
        ADD_FAILURE() << "an unknown field was searched";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), err::UnknownName);
        EXPECT_TRUE(e.text().contains("'Nothing'")) << e.text().toStdString();
    }
}

// Execute keeps the statements it ran: the same text with new values
// stores each row, and a change of structure is seen at the next run.
TEST_F(EdgeTest, ARepeatedStatementTakesNewValuesAndSeesAChangedTable)
{
    db::TableDef t;
    t.name = QStringLiteral("Notes");
    t.fields = {F("NoteId", FieldType::Long, 0, true), F("Body", FieldType::Text, 30)};
    t.indexes = {I("PrimaryKey", {"NoteId"}, true)};
    m_db->CreateTable(t);
    const QString insert = QStringLiteral("INSERT INTO Notes (NoteId, Body) VALUES (?, ?)");
    for (int i = 1; i <= 50; ++i)
        EXPECT_EQ(m_db->Execute(insert, {i, QStringLiteral("note %1").arg(i)}), 1);
    auto rs = m_db->OpenRecordset(QStringLiteral("SELECT Count(*), Max(Body) FROM Notes"), RecordsetType::Snapshot);
    EXPECT_EQ(rs->Text(0), QStringLiteral("50"));
    // Body is compared as text, so "note 9" comes after "note 50".
    EXPECT_EQ(rs->Text(1), QStringLiteral("note 9"));
    // Lets go of the reading set before the table's structure is changed.
    rs.reset();
    EXPECT_EQ(ErrorOf([&] { m_db->Execute(insert, {1, QStringLiteral("again")}); }), err::DuplicateKey);

    // The insert text stays the same from here on, so a kept statement or kept field rules from
    // before the change would wrongly accept the Null.
    m_db->SetFieldRequired(QStringLiteral("Notes"), QStringLiteral("Body"), true);
    EXPECT_EQ(ErrorOf([&] { m_db->Execute(insert, {51, QVariant()}); }), err::FieldRequired);
    m_db->DeleteField(QStringLiteral("Notes"), QStringLiteral("Body"));
    EXPECT_NE(ErrorOf([&] { m_db->Execute(insert, {52, QStringLiteral("gone")}); }), 0);
}

} // namespace

namespace {

// Finds whose criteria differ only in their literals share one prepared
// statement; each must still find its own row.
TEST_F(EdgeTest, FindsWithLiteralsOfTheSameShapeFindTheirOwnRows)
{
    Fill(20);
    m_db->Execute("UPDATE Current_Requests SET Notes = 'it''s 7', RequestCost = 7.25 WHERE RequestNo = 7");
    auto rs = m_db->OpenRecordset("SELECT * FROM Current_Requests ORDER BY RequestNo");
    struct Case {
        const char* criteria;
        std::optional<qint64> found;
    };
    // Neighbouring cases share a shape and differ in value, so a literal left over from the case
    // before shows as a wrong row: 'RequestNo = 17' would find 3. Numbers, dates, doubled quotes,
    // lists and sums are each covered. Only row 7 has a cost, and the Null costs elsewhere never
    // match.
    const Case cases[] = {
        {"RequestNo = 3", 3},
        {"RequestNo = 17", 17},
        {"RequestNo = 21", std::nullopt},
        {"RequestType = 'Type2' And RequestNo > 10", 11},
        {"RequestType = 'Type2' And RequestNo > 15", 17},
        {"Notes = 'it''s 7'", 7},
        {"Notes = 'it''s 8'", std::nullopt},
        {"RequestCost > 7.2", 7},
        {"RequestCost > 7.3", std::nullopt},
        {"Requested = #1/1/2026 14:00#", 5},
        {"Requested = #1/1/2026 15:00#", 6},
        {"RequestNo In (4, 6) And Status = 'HOLD'", 4},
        {"RequestNo = 2 + 3 * 2", 8},
        {"RequestType Like 'type1*' And RequestNo > 12", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        // Puts row 1 back as the current row, so a find without a match can be checked for leaving
        // the position at 1.
        rs->MoveFirst();
        rs->FindFirst(QString::fromLatin1(c.criteria));
        EXPECT_EQ(rs->NoMatch(), !c.found.has_value());
        EXPECT_EQ(rs->Value("RequestNo").toLongLong(), c.found.value_or(1));
    }
}

} // namespace
