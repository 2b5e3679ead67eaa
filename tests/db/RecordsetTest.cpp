/*
 * Pins down how db::Recordset behaves for the table, dynaset and snapshot types: positioning,
 * searching, editing and the error numbers for wrong use. SeekTest covers table-type sets, where
 * an index must be chosen before Seek and gives both the search and the walking order. DynasetTest
 * covers moves, Find, bookmarks, clones and changes, including those made by a second connection.
 * Edits follow one path throughout: AddNew or Edit opens a copy buffer, SetValue fills it, and
 * Update saves it or leaves it open when refused, until CancelUpdate drops it. Several tests build
 * on the position or buffer left by the step before, so their statements cannot be reordered
 * freely.
 */
#include "DbCoreFixture.h"
#include "db/JetValue.h"

using namespace dbtest;
using db::EditMode;
using db::FieldType;
using db::RecordsetType;
namespace err = db::err;

namespace {

// Starts at the current row, not at the first one, and leaves the set at EOF. A newly opened set
// already stands on its first row; one that has been moved needs MoveFirst or Requery before a
// full walk. An empty set gives an empty list.
QList<qint64> Walk(db::Recordset& rs, int field = 0)
{
    QList<qint64> seen;
    while (!rs.AtEOF()) {
        seen << rs.Value(field).toLongLong();
        rs.MoveNext();
    }
    return seen;
}

} // namespace

// ---- table type: Seek ----

class SeekTest : public DbCoreTest {
protected:
    void SetUp() override
    {
        DbCoreTest::SetUp();
        MakeRequests();
        MakeActivities();
        MakeUsers();
        // Added out of key order so index order differs from row order.
        for (int no : {30, 10, 50, 20, 40})
            AddRequest(no, "PC", "Open");
        // Pairs of RequestNo and ActNo, again out of key order. In key order they read (1,1),
        // (1,2), (2,1), (2,2), (2,3), (3,1), which is the list to keep in mind for the composite
        // cases.
        for (auto [r, a] : std::vector<std::pair<int, int>>{{2, 1}, {1, 2}, {1, 1}, {3, 1}, {2, 2}, {2, 3}})
            m_db->Execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description) VALUES (?, ?, 'x')", {r, a});
        // The ids differ in letter case on purpose, and UserName is the id in capitals, so a
        // search through the name index can be told from one through the key by the value read
        // back.
        for (const char* id : {"smith", "Jones", "ADAMS"})
            m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES (?, ?)", {QString(id), QString(id).toUpper()});
    }

    // The index is set here because Seek on a table-type set without one fails with 3019.
    std::unique_ptr<db::Recordset> Table(const QString& name, const QString& index = "PrimaryKey")
    {
        auto rs = m_db->OpenRecordset(name, RecordsetType::Table);
        rs->SetIndex(index);
        return rs;
    }
};

TEST_F(SeekTest, SingleKeyOperators)
{
    struct Case {
        const char* op;
        QVariant key;
        // Empty when the Seek must miss. The keys are 10 to 50 in tens, so ">=" 31 goes up to 40,
        // "<=" 29 goes down to 20, and ">" 50 has nowhere to go.
        std::optional<qint64> found;
    };
    const Case cases[] = {
        {"=", 30, 30},  {"=", 35, {}},  {"=", QStringLiteral("20"), 20},   // text converted to the key's type
        {">=", 30, 30}, {">=", 31, 40}, {">=", 51, {}},
        {">", 30, 40},  {">", 50, {}},  {"<=", 30, 30},
        {"<=", 29, 20}, {"<=", 9, {}},  {"<", 30, 20},
        {"<", 10, {}},
    };
    // One set serves the whole table of cases, so a Seek must also work right after a miss: "=" 35
    // leaves no current record, and the next case still finds 20.
    auto rs = Table("Current_Requests");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.key.toString().toStdString());
        rs->Seek(c.op, c.key);
        // A missed Seek gives up the current row, so reading a value fails. The Find methods
        // differ: they stay where they were, as the dynaset tests show.
        EXPECT_EQ(rs->NoMatch(), !c.found.has_value());
        if (c.found)
            EXPECT_EQ(rs->Value("RequestNo").toLongLong(), *c.found);
        else
            EXPECT_EQ(ErrorOf([&] { rs->Value(0); }), err::NoCurrentRecord);
    }
}

TEST_F(SeekTest, WalksInIndexOrderFromTheFoundRow)
{
    auto rs = Table("Current_Requests");
    EXPECT_EQ(Walk(*rs), (QList<qint64>{10, 20, 30, 40, 50}));
    // The walk above ended at EOF; Seek sets a position from there without a MoveFirst.
    rs->Seek("=", 30);
    rs->MoveNext();
    EXPECT_EQ(rs->Value(0).toLongLong(), 40);
    // "<" 30 lands on 20, the nearest key before it, so one step back gives 10 and another passes
    // the start.
    rs->Seek("<", 30);
    rs->MovePrevious();
    EXPECT_EQ(rs->Value(0).toLongLong(), 10);
    rs->MovePrevious();
    EXPECT_TRUE(rs->AtBOF());

    // Without an index: the order rows were added in.
    auto natural = m_db->OpenRecordset("Current_Requests", RecordsetType::Table);
    EXPECT_EQ(Walk(*natural), (QList<qint64>{30, 10, 50, 20, 40}));
    EXPECT_EQ(natural->RecordCount(), 5);
}

// With fewer keys than the index has columns, the whole group sharing the prefix counts as equal.
// For {2}, that is (2,1) to (2,3): "=" takes its first row, "<=" its last, ">" goes past it to
// (3,1) and "<" stops before it at (1,2).
TEST_F(SeekTest, CompositeAndPrefixKeys)
{
    struct Case {
        const char* op;
        QVariantList keys;
        std::optional<std::pair<int, int>> found;
    };
    const Case cases[] = {
        {"=", {2, 2}, std::pair{2, 2}},  {"=", {2, 4}, {}},
        {"=", {2}, std::pair{2, 1}},     // a prefix finds the first of its group
        {">=", {2, 4}, std::pair{3, 1}}, {">", {1, 2}, std::pair{2, 1}},
        {">", {2}, std::pair{3, 1}},     {"<", {2, 1}, std::pair{1, 2}},
        {"<=", {2}, std::pair{2, 3}},    {"<", {2}, std::pair{1, 2}},
        {"<", {1, 1}, {}},
    };
    auto rs = Table("Request_Activities");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + QVariant(c.keys).toStringList().join(",").toStdString());
        rs->Seek(c.op, c.keys);
        // An ASSERT, because the reads below need a current row and would throw after an
        // unexpected miss.
        ASSERT_EQ(rs->NoMatch(), !c.found.has_value());
        if (c.found) {
            EXPECT_EQ(rs->Value("RequestNo").toInt(), c.found->first);
            EXPECT_EQ(rs->Value("ActNo").toInt(), c.found->second);
        }
    }
    // The index has two columns, so a third key is refused outright and not ignored. An unknown
    // operator gives the same error.
    EXPECT_EQ(ErrorOf([&] { rs->Seek("=", QVariantList{1, 1, 1}); }), err::InvalidArgument);
    EXPECT_EQ(ErrorOf([&] { rs->Seek("~", QVariantList{1}); }), err::InvalidArgument);
}

TEST_F(SeekTest, TextKeysAreCaseBlind)
{
    auto rs = Table("Users");
    for (const char* key : {"SMITH", "smith", "Smith"}) {
        rs->Seek("=", QString(key));
        ASSERT_FALSE(rs->NoMatch()) << key;
        EXPECT_EQ(rs->Text("UserId"), QStringLiteral("smith"));
    }
    // "jones" equals the stored "Jones", so ">" steps over that row to the next one.
    rs->Seek(">", QStringLiteral("jones"));
    EXPECT_EQ(rs->Text("UserId"), QStringLiteral("smith"));
    // Seek left the set on "smith"; without this the list would begin there.
    rs->MoveFirst();
    QStringList order;
    while (!rs->AtEOF()) {
        order << rs->Text(0);
        rs->MoveNext();
    }
    EXPECT_EQ(order, (QStringList{"ADAMS", "Jones", "smith"}));

    // An index with a blank in its name, as the suite's "User Name".
    auto byName = Table("Users", "User Name");
    byName->Seek("=", QStringLiteral("jones"));
    EXPECT_EQ(byName->Text("UserId"), QStringLiteral("Jones"));
}

TEST_F(SeekTest, DescendingIndexSeeksInItsOwnOrder)
{
    // The minus sign makes the column descending, so the index runs from 50 down to 10.
    m_db->CreateIndex("Current_Requests", I("Newest", {"-RequestNo"}));
    auto rs = Table("Current_Requests", "Newest");
    EXPECT_EQ(Walk(*rs), (QList<qint64>{50, 40, 30, 20, 10}));
    rs->Seek(">=", 35);   // at or after, in index order
    EXPECT_EQ(rs->Value(0).toLongLong(), 30);
    // 35 would sit between 40 and 30 in this index. "<" means before that place, which gives the
    // larger number, 40.
    rs->Seek("<", 35);
    EXPECT_EQ(rs->Value(0).toLongLong(), 40);
}

TEST_F(SeekTest, EditsDuringAWalkKeepTheWalkAndKeyChangesReorder)
{
    auto rs = Table("Current_Requests");
    QList<qint64> seen;
    // Status is no part of the primary key, so saving it leaves the row's place in the index alone
    // and MoveNext goes on to the next key.
    for (rs->MoveFirst(); !rs->AtEOF(); rs->MoveNext()) {
        seen << rs->Value(0).toLongLong();
        rs->Edit();
        rs->SetValue("Status", QStringLiteral("Seen"));
        rs->Update();
    }
    EXPECT_EQ(seen, (QList<qint64>{10, 20, 30, 40, 50}));

    rs->Seek("=", 10);
    rs->Edit();
    // This changes the key itself: the row moves from first to last, and its new neighbours are
    // found by the new value, with 50 before it and 20 now at the front.
    rs->SetValue("RequestNo", 60);
    rs->Update();
    EXPECT_EQ(rs->Value(0).toLongLong(), 60);   // still on the edited row
    rs->MovePrevious();
    EXPECT_EQ(rs->Value(0).toLongLong(), 50);   // now last in key order
    rs->MoveFirst();
    EXPECT_EQ(rs->Value(0).toLongLong(), 20);

    rs->AddNew();
    rs->SetValue("RequestNo", 5);
    rs->Update();
    rs->MoveFirst();
    EXPECT_EQ(rs->Value(0).toLongLong(), 5);
    // Five rows plus the one added; the key change from 10 to 60 moved a row and did not add one.
    EXPECT_EQ(rs->RecordCount(), 6);
}

TEST_F(SeekTest, Misuse)
{
    auto rs = m_db->OpenRecordset("Current_Requests", RecordsetType::Table);
    EXPECT_EQ(ErrorOf([&] { rs->Seek("=", 10); }), 3019);   // no current index
    EXPECT_EQ(ErrorOf([&] { rs->SetIndex("Nope"); }), err::InvalidIndex);
    // Seek and SetIndex belong to table-type sets and Find to the others; either one used on the
    // wrong type is err::NotSupported. The set opened below without a type counts as one of the
    // others.
    EXPECT_EQ(ErrorOf([&] { rs->FindFirst("RequestNo = 10"); }), err::NotSupported);
    auto dyn = m_db->OpenRecordset("Current_Requests");
    EXPECT_EQ(ErrorOf([&] { dyn->SetIndex("PrimaryKey"); }), err::NotSupported);
    EXPECT_EQ(ErrorOf([&] { m_db->OpenRecordset("Nowhere", RecordsetType::Table); }), err::TableNotFound);
}

// ---- moving, bookmarks, clones ----

class DynasetTest : public DbCoreTest {
protected:
    void SetUp() override
    {
        DbCoreTest::SetUp();
        MakeRequests();
    }
    // Numbers rows from 1 to count: multiples of 3 are "Network", odd numbers "Open", even ones
    // "Hold", so row 6 is Network and Hold. The expected values in the tests below are worked out
    // from this pattern. One transaction saves a commit for every row.
    void Fill(int count)
    {
        m_db->BeginTrans();
        for (int i = 1; i <= count; ++i)
            AddRequest(i, i % 3 == 0 ? "Network" : "PC", i % 2 ? "Open" : "Hold");
        m_db->CommitTrans();
    }
};

TEST_F(DynasetTest, EmptySetHasNoCurrentRecord)
{
    for (RecordsetType type : {RecordsetType::Table, RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        auto rs = m_db->OpenRecordset("Current_Requests", type);
        EXPECT_TRUE(rs->AtBOF());
        EXPECT_TRUE(rs->AtEOF());
        EXPECT_EQ(rs->RecordCount(), 0);
        EXPECT_EQ(rs->AbsolutePosition(), -1);
        EXPECT_EQ(ErrorOf([&] { rs->MoveFirst(); }), err::NoCurrentRecord);
        EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }), err::NoCurrentRecord);
        EXPECT_EQ(ErrorOf([&] { rs->Value(0); }), err::NoCurrentRecord);
        EXPECT_EQ(ErrorOf([&] { rs->Bookmark(); }), err::NoCurrentRecord);
        // A snapshot reports that it cannot be changed before it looks for a current row, so its
        // error differs even when the set is empty.
        EXPECT_EQ(ErrorOf([&] { rs->Edit(); }), type == RecordsetType::Snapshot ? err::NotUpdatable : err::NoCurrentRecord);
    }
}

TEST_F(DynasetTest, MovesAcrossPagesAndEnds)
{
    Fill(300);
    // The parameter is "open" while the rows hold "Open": the comparison ignores letter case. Of
    // 300 rows the 150 odd ones match, from 299 down to 1.
    auto rs = m_db->OpenRecordset("SELECT * FROM Current_Requests WHERE Status = ? ORDER BY RequestNo DESC",
                                  RecordsetType::Dynaset, {QStringLiteral("open")});
    EXPECT_TRUE(rs->Updatable());
    EXPECT_EQ(rs->RecordCount(), 1);   // rows visited so far, as Jet counts
    // Going to the end visits every row, after which the count is the full 150 and stays there.
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 150);
    rs->MoveFirst();
    QList<qint64> expected;
    for (int i = 299; i >= 1; i -= 2)
        expected << i;
    EXPECT_EQ(Walk(*rs), expected);
    EXPECT_TRUE(rs->AtEOF());
    EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }), err::NoCurrentRecord);
    // From EOF one step back lands on the last row, here RequestNo 1, and does not skip it.
    rs->MovePrevious();
    EXPECT_EQ(rs->Value("RequestNo").toLongLong(), 1);
    // Positions count from 0 and each step lowers the number by 2, so position 64 holds 299 - 128
    // = 171.
    rs->SetAbsolutePosition(64);
    EXPECT_EQ(rs->Value(0).toLongLong(), 299 - 2 * 64);
    rs->Move(-1);
    EXPECT_EQ(rs->AbsolutePosition(), 63);
    // Moving back 100 from position 63 overshoots the start. That stops at BOF without an error; a
    // further move past an end that is already reached is what fails, as with MoveNext above.
    rs->Move(-100);
    EXPECT_TRUE(rs->AtBOF());
    rs->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 149);
    // The last valid position is 149, one less than the count.
    EXPECT_EQ(ErrorOf([&] { rs->SetAbsolutePosition(150); }), err::InvalidArgument);
    EXPECT_EQ(rs->FieldName(4), QStringLiteral("DownFlag"));
    EXPECT_EQ(rs->FieldTypeAt(1), FieldType::Date);
    EXPECT_EQ(rs->FieldSize(2), 30);
    EXPECT_EQ(rs->FieldIndex("status"), 3);
    // An unknown name gives -1 here, while Value with the same name throws err::FieldNotFound.
    EXPECT_EQ(rs->FieldIndex("Nope"), -1);
    EXPECT_EQ(ErrorOf([&] { rs->Value("Nope"); }), err::FieldNotFound);
    EXPECT_EQ(ErrorOf([&] { rs->Value(99); }), err::FieldNotFound);
}

TEST_F(DynasetTest, FindMovesToMatchesAndKeepsPlaceOnNoMatch)
{
    Fill(1000);
    auto rs = m_db->OpenRecordset("Current_Requests");
    rs->FindFirst("RequestNo = 900");   // far beyond the first pages
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->AbsolutePosition(), 899);
    // The search starts after the current row: 900 is itself a multiple of 3 and so "Network", yet
    // the result is 903.
    rs->FindNext("RequestType = 'network'");
    EXPECT_EQ(rs->Value(0).toLongLong(), 903);
    // Steps to 904 so that FindPrevious has a match behind it; 903 is found again from the other
    // side.
    rs->MoveNext();
    rs->FindPrevious("RequestType = 'Network'");
    EXPECT_EQ(rs->Value(0).toLongLong(), 903);
    rs->FindLast("RequestType = 'Network'");
    EXPECT_EQ(rs->Value(0).toLongLong(), 999);
    rs->FindNext("RequestType = 'Network'");
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(rs->Value(0).toLongLong(), 999);   // still where it was
    rs->FindFirst("RequestNo = 5000");
    EXPECT_TRUE(rs->NoMatch());
    rs->FindFirst("Status = 'Hold' AND RequestNo > 10");
    EXPECT_EQ(rs->Value(0).toLongLong(), 12);
    // A wrong field name in the criteria is an error, not a plain NoMatch.
    EXPECT_NE(ErrorOf([&] { rs->FindFirst("NoSuchField = 1"); }), 0);
}

TEST_F(DynasetTest, FindUsesTheRecordSetsOwnColumnNames)
{
    Fill(10);
    // Num exists only as an alias in this select. Criteria and Value must accept it, and renaming
    // a column must not make the set read-only.
    auto rs = m_db->OpenRecordset("SELECT RequestNo AS Num, Status FROM Current_Requests ORDER BY RequestNo");
    EXPECT_TRUE(rs->Updatable());
    rs->FindFirst("Num = 7");
    EXPECT_EQ(rs->Value("Num").toLongLong(), 7);
    rs->Edit();
    rs->SetValue("Status", QStringLiteral("Done"));
    rs->Update();
    // Read back through a separate table-type set, so the value comes from the table and not from
    // what rs holds.
    auto check = m_db->OpenRecordset("Current_Requests", RecordsetType::Table);
    check->SetIndex("PrimaryKey");
    check->Seek("=", 7);
    EXPECT_EQ(check->Text("Status"), QStringLiteral("Done"));
}

TEST_F(DynasetTest, AnOrderByColumnPositionSortsByThatColumn)
{
    // Added out of every order asked below, so table order shows.
    AddRequest(3, "PC", "Open");
    AddRequest(1, "Network", "Hold");
    AddRequest(4, "Network", "Open");
    AddRequest(2, "PC", "Hold");
    struct Case {
        const char* sql;
        QVariantList params;
        // The expected RequestNo order, joined by commas. The rows are 1 Network Hold, 2 PC Hold,
        // 3 PC Open and 4 Network Open. "ORDER BY 1, 2 DESC" on Status and RequestNo gives Hold
        // with 2,1 and then Open with 4,3, hence "2,1,4,3".
        const char* requestNos;
    };
    const Case cases[] = {
        {"SELECT RequestNo, Status FROM Current_Requests ORDER BY 1", {}, "1,2,3,4"},
        {"SELECT RequestNo, Status FROM Current_Requests ORDER BY 1 DESC", {}, "4,3,2,1"},
        {"SELECT Status, RequestNo FROM Current_Requests ORDER BY 1, 2 DESC", {}, "2,1,4,3"},
        {"SELECT * FROM Current_Requests ORDER BY 3, 1", {}, "1,4,2,3"},
        {"SELECT RequestType AS Kind, RequestNo FROM Current_Requests ORDER BY 1 DESC, RequestNo", {}, "2,3,1,4"},
        {"SELECT RequestNo FROM Current_Requests WHERE Status = ? ORDER BY 1 DESC", {"open"}, "4,3"},
        {"SELECT TOP 3 RequestNo FROM Current_Requests ORDER BY 1 DESC", {}, "4,3,2"},
        {"SELECT Status, RequestNo FROM Current_Requests ORDER BY 1 DESC, 2 ASC", {}, "3,4,1,2"},
        // Several tables: SQLite reads the statement as it stands.
        {"SELECT a.RequestNo, b.Status FROM Current_Requests a INNER JOIN Current_Requests b "
         "ON a.RequestNo = b.RequestNo ORDER BY 1 DESC", {}, "4,3,2,1"},
    };
    for (RecordsetType type : {RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.sql);
            auto rs = m_db->OpenRecordset(QString::fromLatin1(c.sql), type, c.params);
            QStringList forward;
            for (; !rs->AtEOF(); rs->MoveNext())
                forward << rs->Text("RequestNo");
            EXPECT_EQ(forward.join(QLatin1Char(',')), QLatin1String(c.requestNos));
            // Walks the same set from the end and puts each row in front, so the result must equal
            // the forward list. This catches an ordering that holds in one direction only.
            QStringList backward;
            for (rs->MoveLast(); !rs->AtBOF(); rs->MovePrevious())
                backward.prepend(rs->Text("RequestNo"));
            EXPECT_EQ(backward.join(QLatin1Char(',')), QLatin1String(c.requestNos));
        }
    }
    // Only one column is selected, so position 2 refers to nothing and opening fails.
    EXPECT_NE(ErrorOf([&] { m_db->OpenRecordset("SELECT RequestNo FROM Current_Requests ORDER BY 2"); }), 0);
}

TEST_F(DynasetTest, BookmarksAndClonesAreIndependent)
{
    Fill(200);
    auto rs = m_db->OpenRecordset("Current_Requests");
    // Position 150 is the row with RequestNo 151, since positions count from 0 and numbers from 1.
    rs->SetAbsolutePosition(150);
    const QByteArray mark = rs->Bookmark();
    rs->MoveFirst();
    auto clone = rs->Clone();
    // A bookmark taken from rs is valid in its clone, and further down one from the clone is valid
    // in rs. The two share bookmarks but not the current row.
    clone->SetBookmark(mark);
    EXPECT_EQ(clone->Value(0).toLongLong(), 151);
    EXPECT_EQ(rs->Value(0).toLongLong(), 1);   // the original did not move
    clone->MoveNext();
    rs->SetBookmark(clone->Bookmark());
    EXPECT_EQ(rs->Value(0).toLongLong(), 152);
    EXPECT_EQ(clone->RecordCount(), 152);   // the rows visited until MoveLast
    // Bytes that did not come from Bookmark are refused.
    EXPECT_NE(ErrorOf([&] { rs->SetBookmark(QByteArray("bad")); }), 0);

    // A clone edits the same rows; the record set it came from sees them.
    clone->Edit();
    clone->SetValue("Status", QStringLiteral("Clone"));
    clone->Update();
    EXPECT_EQ(rs->RecordCount(), 152);
    rs->Requery();
    rs->FindFirst("Status = 'Clone'");
    EXPECT_EQ(rs->Value(0).toLongLong(), 152);
}

TEST_F(DynasetTest, SeveralTablesReadLazilyAndSurviveIdle)
{
    Fill(200);
    MakeActivities();
    for (int i = 1; i <= 200; ++i)
        m_db->Execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description) VALUES (?, 1, ?)", {i, QString("act %1").arg(i)});
    auto rs = m_db->OpenRecordset(
        "SELECT r.RequestNo, a.Description, r.Status FROM Current_Requests AS r INNER JOIN Request_Activities AS a "
        "ON r.RequestNo = a.RequestNo ORDER BY r.RequestNo",
        RecordsetType::Dynaset);
    // A join can be read but not edited, so Edit further down fails with err::NotUpdatable.
    EXPECT_FALSE(rs->Updatable());
    EXPECT_EQ(rs->Text(1), QStringLiteral("act 1"));
    // From the first row this goes to RequestNo 11, with most of the 200 rows still unread.
    rs->Move(10);
    m_db->Idle();    // lets go of the half-read statement
    // Writes to a table the join is reading. After Idle the set must pick up its place again, so
    // the next row is 12, neither repeated nor skipped.
    m_db->Execute("UPDATE Current_Requests SET Notes = 'x'");
    rs->MoveNext();
    EXPECT_EQ(rs->Value(0).toLongLong(), 12);
    rs->FindFirst("Description = 'ACT 150'");
    EXPECT_EQ(rs->Value(0).toLongLong(), 150);
    // The match is at row 150, yet the count is already the full 200.
    EXPECT_EQ(rs->RecordCount(), 200);
    EXPECT_EQ(rs->FieldTypeAt(0), FieldType::Long);
    EXPECT_EQ(ErrorOf([&] { rs->Edit(); }), err::NotUpdatable);
    const QByteArray mark = rs->Bookmark();
    rs->MoveFirst();
    rs->SetBookmark(mark);
    EXPECT_EQ(rs->Value(0).toLongLong(), 150);

    auto groups = m_db->OpenRecordset("SELECT Status, count(*) AS N FROM Current_Requests GROUP BY Status ORDER BY Status");
    EXPECT_FALSE(groups->Updatable());
    EXPECT_EQ(groups->Text(0), QStringLiteral("Hold"));
    // Half of the 200 numbers are even, and Fill makes those "Hold".
    EXPECT_EQ(groups->Value("N").toLongLong(), 100);
}

// ---- changes through record sets ----

TEST_F(DynasetTest, AddNewEditDelete)
{
    Fill(3);
    auto rs = m_db->OpenRecordset("Current_Requests");
    rs->MoveLast();
    rs->AddNew();
    EXPECT_EQ(rs->EditMode(), EditMode::Add);
    EXPECT_EQ(rs->Value("DownFlag"), QVariant(qint64(0)));   // the default shows at once
    rs->SetValue("RequestNo", 10);
    // Text in month/day/year form with AM/PM is converted on assignment; 1:05 PM is read back as
    // 13:05.
    rs->SetValue("Requested", QStringLiteral("12/31/2026 1:05:00 PM"));
    // true is stored as -1, as Jet does, so comparing the field with 1 would miss it.
    rs->SetValue("DownFlag", true);
    // The cost keeps four decimals and is rounded, so 12.34567 comes back as 12.3457.
    rs->SetValue("RequestCost", QStringLiteral("12.34567"));
    rs->Update();
    EXPECT_EQ(rs->EditMode(), EditMode::None);
    EXPECT_EQ(rs->Value(0).toLongLong(), 3);   // the current row stays where it was
    EXPECT_EQ(rs->RecordCount(), 4);
    // Update left the set on row 3, so LastModified is the way to get to the row just added.
    rs->SetBookmark(rs->LastModified());
    EXPECT_EQ(rs->Value(0).toLongLong(), 10);
    EXPECT_EQ(rs->Value("Requested").toDateTime(), db::jet::WallClock(QDate(2026, 12, 31), QTime(13, 5)));
    EXPECT_EQ(rs->Value("DownFlag"), QVariant(qint64(-1)));
    EXPECT_DOUBLE_EQ(rs->Value("RequestCost").toDouble(), 12.3457);

    rs->MoveFirst();
    rs->Edit();
    rs->SetValue("Status", QStringLiteral("Closed"));
    EXPECT_EQ(rs->Value("Status").toString(), QStringLiteral("Closed"));   // the copy buffer
    rs->CancelUpdate();
    EXPECT_EQ(rs->Value("Status").toString(), QStringLiteral("Open"));
    rs->Edit();
    rs->SetValue("Status", QStringLiteral("Closed"));
    rs->Update();
    EXPECT_EQ(rs->Value("Status").toString(), QStringLiteral("Closed"));

    // The set stays on the deleted row, where reading fails, until it is moved. MoveNext then goes
    // to row 2, so nothing is skipped when deleting in a loop.
    rs->Delete();
    EXPECT_EQ(ErrorOf([&] { rs->Value(0); }), err::RecordDeleted);
    rs->MoveNext();
    EXPECT_EQ(rs->Value(0).toLongLong(), 2);
    EXPECT_EQ(rs->RecordCount(), 3);

    // The edits above are finished, so no buffer is open. Update, CancelUpdate and SetValue each
    // need AddNew or Edit first.
    EXPECT_EQ(ErrorOf([&] { rs->Update(); }), err::UpdateWithoutEdit);
    EXPECT_EQ(ErrorOf([&] { rs->CancelUpdate(); }), err::UpdateWithoutEdit);
    EXPECT_EQ(ErrorOf([&] { rs->SetValue(0, 1); }), err::UpdateWithoutEdit);
}

TEST_F(DynasetTest, RefusedUpdateStaysInEditModeAndSavesNothing)
{
    Fill(3);
    MakeUsers();
    m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES ('jb', 'Jo')");
    auto users = m_db->OpenRecordset("Users");
    auto rs = m_db->OpenRecordset("Current_Requests");
    struct Case {
        const char* name;
        // A borrowed pointer: rs and users own the sets and are declared before the cases, so they
        // outlive them.
        db::Recordset* set;
        std::function<void(db::Recordset&)> fill;
        int expected;
    };
    const std::vector<Case> cases = {
        {"duplicate key", rs.get(), [](db::Recordset& r) { r.SetValue("RequestNo", 2); }, err::DuplicateKey},
        {"key left Null", rs.get(), [](db::Recordset& r) { r.SetValue("Status", "x"); }, err::NullInIndex},
        {"required", users.get(), [](db::Recordset& r) { r.SetValue("UserId", "new"); }, err::FieldRequired},
        {"zero length", users.get(), [](db::Recordset& r) { r.SetValue("UserId", "new"); r.SetValue("UserName", ""); }, err::ZeroLengthNotAllowed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set->AddNew();
        c.fill(*c.set);
        EXPECT_EQ(ErrorOf([&] { c.set->Update(); }), c.expected);
        // A refused Update keeps the buffer, so a caller could correct the value and try again.
        // CancelUpdate must follow here, or the next case would begin with an edit still open.
        EXPECT_EQ(c.set->EditMode(), EditMode::Add);
        c.set->CancelUpdate();
    }
    // Refused at assignment.
    rs->AddNew();
    EXPECT_EQ(ErrorOf([&] { rs->SetValue("RequestNo", QStringLiteral("abc")); }), err::DataTypeMismatch);
    EXPECT_EQ(ErrorOf([&] { rs->SetValue("Status", QString(11, 's')); }), err::ValueTooBig);
    EXPECT_EQ(ErrorOf([&] { rs->SetValue("Requested", QStringLiteral("not a date")); }), err::DataTypeMismatch);
    // The three refused assignments did not end the AddNew: the same buffer now takes "42",
    // converted to a number, and is saved.
    rs->SetValue("RequestNo", QStringLiteral("42"));
    rs->Update();

    rs->MoveFirst();
    rs->Edit();
    // Row 1 takes a key that row 3 already has. The refusal leaves the edit open just as for a new
    // row, but with the mode InProgress instead of Add.
    rs->SetValue("RequestNo", 3);
    EXPECT_EQ(ErrorOf([&] { rs->Update(); }), err::DuplicateKey);
    EXPECT_EQ(rs->EditMode(), EditMode::InProgress);
    rs->CancelUpdate();
    rs->Requery();
    EXPECT_EQ(Walk(*rs), (QList<qint64>{1, 2, 3, 42}));
    users->Requery();
    EXPECT_EQ(users->RecordCount(), 1);
}

TEST_F(DynasetTest, SnapshotIsReadOnly)
{
    Fill(2);
    auto rs = m_db->OpenRecordset("SELECT * FROM Current_Requests", RecordsetType::Snapshot);
    EXPECT_FALSE(rs->Updatable());
    EXPECT_EQ(ErrorOf([&] { rs->Edit(); }), err::NotUpdatable);
    EXPECT_EQ(ErrorOf([&] { rs->AddNew(); }), err::NotUpdatable);
    EXPECT_EQ(ErrorOf([&] { rs->Delete(); }), err::NotUpdatable);
    // Read-only concerns changes alone; searching and moving work as in a dynaset.
    rs->FindFirst("RequestNo = 2");
    EXPECT_EQ(rs->Value(0).toLongLong(), 2);
}

TEST_F(DynasetTest, ClosedRecordSetAndDatabaseRefuseUse)
{
    Fill(2);
    auto rs = m_db->OpenRecordset("Current_Requests");
    auto other = m_db->OpenRecordset("Current_Requests");
    rs->Close();
    EXPECT_FALSE(rs->IsOpen());
    EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }), err::ObjectClosed);
    // Closing the database also closes the record sets still open on it, so other is refused
    // without having been closed itself.
    m_db->Close();
    EXPECT_FALSE(other->IsOpen());
    EXPECT_EQ(ErrorOf([&] { other->Value(0); }), err::ObjectClosed);
}

TEST_F(DynasetTest, RowsCopiedByPositionBetweenTablesTheArchiveWay)
{
    Fill(150);
    // The copy of the definition gives the archive the same fields in the same order, which is
    // what lets the loop below copy by position. It also brings the PrimaryKey index that target
    // selects.
    db::TableDef archive = m_db->GetTableDef("Current_Requests");
    archive.name = "Archived_Requests";
    m_db->CreateTable(archive);

    auto source = m_db->OpenRecordset("Current_Requests", RecordsetType::Table);
    source->SetIndex("PrimaryKey");
    auto target = m_db->OpenRecordset("Archived_Requests", RecordsetType::Table);
    target->SetIndex("PrimaryKey");
    int moved = 0;
    source->MoveFirst();
    while (!source->AtEOF()) {
        if (source->Value("Status").toString() == QLatin1String("Open")) {
            target->AddNew();
            for (int i = 0; i < source->FieldCount(); ++i)
                target->SetValue(i, source->Value(i));
            target->Update();
            // Deleted only after the copy has been saved, because source's values cannot be read
            // afterwards. The MoveNext below then leaves the deleted row for the one after it.
            source->Delete();
            ++moved;
        }
        source->MoveNext();
    }
    EXPECT_EQ(moved, 75);
    EXPECT_EQ(target->RecordCount(), 75);
    EXPECT_EQ(source->RecordCount(), 75);
    target->Seek("=", 149);
    ASSERT_FALSE(target->NoMatch());
    // Each request is an hour later than the one before, so number 149 falls 149 hours after 9:00
    // on 1 January, at 14:00 on 7 January. This shows that dates survive the copy.
    EXPECT_EQ(target->Value("Requested").toDateTime(), db::jet::WallClock(QDate(2026, 1, 1), QTime(9, 0)).addSecs(3600LL * 149));
    source->MoveFirst();
    EXPECT_EQ(source->Value(0).toLongLong(), 2);
}

// ---- other connections ----

TEST_F(DynasetTest, ChangedOrDeletedByAnotherConnection)
{
    Fill(5);
    auto other = Second();
    auto rs = m_db->OpenRecordset("Current_Requests");
    rs->Edit();
    rs->SetValue("Status", QStringLiteral("Mine"));
    // Comes between Edit and Update on purpose. Edit does not keep the other connection from
    // writing; the clash is noticed when Update finds the row changed since Edit.
    other->Execute("UPDATE Current_Requests SET Status = 'Theirs' WHERE RequestNo = 1");
    EXPECT_EQ(ErrorOf([&] { rs->Update(); }), err::ChangedByAnotherUser);
    EXPECT_EQ(rs->EditMode(), EditMode::InProgress);
    rs->CancelUpdate();
    EXPECT_EQ(rs->Value("Status").toString(), QStringLiteral("Theirs"));   // the record set shows the change
    // A fresh Edit starts from the row as it is now, so the same change goes through this time.
    rs->Edit();
    rs->SetValue("Status", QStringLiteral("Mine"));
    rs->Update();   // no change in between now

    // A row visited after another connection deleted it.
    other->Execute("DELETE FROM Current_Requests WHERE RequestNo IN (3, 4)");
    // Position 2 was RequestNo 3. Rows deleted elsewhere keep their places in the open set and
    // fail when used, so the next step reaches the deleted 4 and the one after that reaches 5.
    rs->SetAbsolutePosition(2);
    EXPECT_EQ(ErrorOf([&] { rs->Value(0); }), err::RecordDeleted);
    EXPECT_EQ(ErrorOf([&] { rs->Edit(); }), err::RecordDeleted);
    rs->MoveNext();
    EXPECT_EQ(ErrorOf([&] { rs->Delete(); }), err::RecordDeleted);
    rs->MoveNext();
    EXPECT_EQ(rs->Value(0).toLongLong(), 5);

    // Deleted between Edit and Update.
    rs->MoveFirst();
    rs->Edit();
    rs->SetValue("Status", QStringLiteral("Late"));
    other->Execute("DELETE FROM Current_Requests WHERE RequestNo = 1");
    EXPECT_EQ(ErrorOf([&] { rs->Update(); }), err::RecordDeleted);
    rs->CancelUpdate();
    // Requery builds the set anew, and the places of the deleted rows 1, 3 and 4 are gone.
    rs->Requery();
    EXPECT_EQ(Walk(*rs), (QList<qint64>{2, 5}));
}
