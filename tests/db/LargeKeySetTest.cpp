/*
 * Drives record sets over a table of 200,000 rows: moving, positioning, finding, editing, and
 * reading while a second connection changes the table. The table is built once as a template file,
 * and each test opens a copy of its own, so a test may change rows without disturbing the next. In
 * key order the zero-based position p holds N = 2(p + 1), and most expected numbers follow from
 * that. What is checked throughout is that positions, bookmarks, finds and counts agree with each
 * other.
 */
#include "DbCoreFixture.h"

#include <QFile>

#include <set>

using namespace dbtest;
using db::RecordsetType;
namespace err = db::err;

namespace {

// Several expected values below are written out as numbers that follow from this size, such as
// 28572 and 399982. They have to be worked out again if it changes.
constexpr int Rows = 200000;

// A table of 200,000 rows, built once per run and copied for each test:
// N = 2, 4, ... 400000 (odd numbers are free for other users' rows),
// Name "row <i>" and Grp = i mod 7.
class LargeKeySetTest : public DbCoreTest {
protected:
    // Shared by the whole suite, and null outside the time between SetUpTestSuite and
    // TearDownTestSuite.
    static QTemporaryDir* s_template;

    static QString TemplatePath() { return s_template->filePath(QStringLiteral("big.mdb")); }

    // GoogleTest calls this once, before the first test's SetUp, which needs the finished file to
    // copy.
    static void SetUpTestSuite()
    {
        s_template = new QTemporaryDir;
        db::Database::Options o;
        o.create = true;
        auto d = db::Database::Open(TemplatePath(), o);
        db::TableDef t;
        t.name = QStringLiteral("Big");
        t.fields = {F("N", db::FieldType::Long), F("Name", db::FieldType::Text, 40), F("Grp", db::FieldType::Long)};
        t.indexes = {I("PrimaryKey", {"N"}, true), I("Name", {"Name"})};
        d->CreateTable(t);
        // One transaction holds all the inserts. Committed one by one, 200,000 of them would take
        // far longer.
        d->BeginTrans();
        // Counting from 1 makes 2 the first key. Grp is 0 for i = 7, 14 and so on, which is N =
        // 14, 28 and so on.
        for (int i = 1; i <= Rows; ++i)
            d->Execute("INSERT INTO Big (N, Name, Grp) VALUES (?, ?, ?)", {2 * i, QStringLiteral("row %1").arg(i), i % 7});
        d->CommitTrans();
    }

    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the directory with the template in it.
        delete s_template;
        s_template = nullptr;
    }

    // Takes the place of the base class's SetUp and does not call it, since the database comes
    // from the template. QFile::copy does not overwrite, so Path() must not exist yet. If an
    // assertion fails here, GoogleTest skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QFile::copy(TemplatePath(), Path()));
        m_db = db::Database::Open(Path());
    }

    std::unique_ptr<db::Recordset> ByN() { return m_db->OpenRecordset("SELECT * FROM Big ORDER BY N"); }
};

QTemporaryDir* LargeKeySetTest::s_template = nullptr;

// Throws where Value throws, so on a deleted current row it raises db::Error; the walk in
// AnotherUsersRowsWhileOpen relies on that.
qint64 N(db::Recordset& rs)
{
    return rs.Value("N").toLongLong();
}

TEST_F(LargeKeySetTest, CountsTheRowsVisitedUntilMoveLast)
{
    auto rs = ByN();
    // Opening stands on the first row and counts it as visited, so the count starts at 1 and not
    // at the size of the set.
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(N(*rs), 2);
    rs->Move(999);
    // From position 0 a move by 999 lands on position 999, where N is 2 * 1000. The rows passed
    // over count as visited, which makes 1000.
    EXPECT_EQ(N(*rs), 2000);
    EXPECT_EQ(rs->AbsolutePosition(), 999);
    EXPECT_EQ(rs->RecordCount(), 1000);
    rs->MovePrevious();
    EXPECT_EQ(rs->RecordCount(), 1000) << "moving back visits nothing new";
    rs->MoveLast();
    EXPECT_EQ(N(*rs), 2 * Rows);
    EXPECT_EQ(rs->RecordCount(), Rows);
    rs->MovePrevious();
    EXPECT_EQ(N(*rs), 2 * Rows - 2);
    EXPECT_EQ(rs->AbsolutePosition(), Rows - 2);
    rs->MoveFirst();
    EXPECT_EQ(rs->RecordCount(), Rows) << "MoveLast's count stays";
    EXPECT_EQ(rs->AbsolutePosition(), 0);
}

TEST_F(LargeKeySetTest, WalksBothWaysAcrossTheWholeSetInOrder)
{
    // A descending text order with Nulls: the walk from either end meets
    // every row once, in the same order.
    m_db->Execute("UPDATE Big SET Name = Null WHERE N <= 20");
    // Name repeats among the Nulls, so N is needed as a second key to fix their order. In Grp 3
    // the Nulls are N = 6 and N = 20, which makes 20 the last row.
    auto rs = m_db->OpenRecordset("SELECT N, Name FROM Big WHERE Grp = 3 ORDER BY Name DESC, N");
    std::vector<qint64> forward;
    while (!rs->AtEOF()) {
        forward.push_back(N(*rs));
        rs->MoveNext();
    }
    std::vector<qint64> backward;
    // The forward walk ended past the last row; MoveLast must lead back into the set from there.
    rs->MoveLast();
    while (!rs->AtBOF()) {
        backward.push_back(N(*rs));
        rs->MovePrevious();
    }
    std::reverse(backward.begin(), backward.end());
    // Also guards front and back below, which are undefined on an empty vector.
    ASSERT_EQ(forward.size(), size_t(28572));   // i = 3, 10, ... 199997
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(forward.front(), 199996) << "\"row 99998\" sorts first, descending";
    EXPECT_EQ(forward.back(), 20) << "Null sorts last, descending";
    // A set drops duplicates, so equal sizes mean that no row was met twice.
    EXPECT_EQ(std::set<qint64>(forward.begin(), forward.end()).size(), forward.size());
}

TEST_F(LargeKeySetTest, PositionsBookmarksAndClones)
{
    auto rs = ByN();
    rs->SetAbsolutePosition(150000);
    EXPECT_EQ(N(*rs), 300002);
    // The bookmark is taken from one record set and used in its clone, and further down the other
    // way round, so it must not depend on the object it came from.
    const QByteArray mark = rs->Bookmark();
    rs->MoveFirst();
    auto clone = rs->Clone();
    EXPECT_EQ(N(*clone), 2);
    clone->SetBookmark(mark);
    EXPECT_EQ(N(*clone), 300002);
    EXPECT_EQ(clone->AbsolutePosition(), 150000);
    clone->MoveNext();
    EXPECT_EQ(N(*clone), 300004);
    EXPECT_EQ(N(*rs), 2) << "the original did not move";
    rs->SetBookmark(clone->Bookmark());
    EXPECT_EQ(rs->AbsolutePosition(), 150001);
    rs->SetAbsolutePosition(Rows - 1);
    EXPECT_EQ(N(*rs), 2 * Rows);
    // Positions run from 0 to Rows - 1, so Rows itself is the first one refused.
    EXPECT_EQ(ErrorOf([&] { rs->SetAbsolutePosition(Rows); }), err::InvalidArgument);
    EXPECT_EQ(N(*rs), 2 * Rows) << "a refused position keeps the current row";
    rs->Move(-100000);
    EXPECT_EQ(rs->AbsolutePosition(), Rows - 1 - 100000);
    // From position 99999 a move back by 200000 runs past the start. That leaves the record set
    // before the first row and is no error.
    rs->Move(-200000);
    EXPECT_TRUE(rs->AtBOF());
}

TEST_F(LargeKeySetTest, FindsForwardsAndBackwards)
{
    auto rs = m_db->OpenRecordset("SELECT * FROM Big WHERE Grp <> 0 ORDER BY N");
    struct Case {
        const char* name;
        void (db::Recordset::*find)(const QString&);
        const char* criteria;
        std::optional<qint64> found;   // N; none: NoMatch, the current row kept
    };
    // The order matters, as each find starts from the row the one before left. From N = 250000 the
    // next name beginning with row 19999 would be row 199990, but its Grp is 0 and the query
    // leaves it out, so row 199991 is found. The text comparison ignores case: ROW 5 finds row 5.
    const Case cases[] = {
        {"first on the key", &db::Recordset::FindFirst, "N = 250000", 250000},
        {"next from there", &db::Recordset::FindNext, "Name Like 'row 19999*'", 399982},
        {"previous by text", &db::Recordset::FindPrevious, "Name = 'ROW 5'", 10},
        {"previous past the start", &db::Recordset::FindPrevious, "N > 300000", std::nullopt},
        {"a filtered-out row is not found", &db::Recordset::FindFirst, "N = 14", std::nullopt},
        {"last", &db::Recordset::FindLast, "Grp = 1", 399996},
        {"next past the end", &db::Recordset::FindNext, "Grp = 1", std::nullopt},
        {"first of many", &db::Recordset::FindFirst, "Grp = 6", 12},
    };
    // Holds the row expected to be current. A find without a match leaves it alone, so the next
    // check demands that the record set has not moved.
    qint64 current = N(*rs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (rs.get()->*c.find)(QString::fromLatin1(c.criteria));
        EXPECT_EQ(rs->NoMatch(), !c.found.has_value());
        if (c.found)
            current = *c.found;
        EXPECT_EQ(N(*rs), current);
    }
    rs->FindFirst("N = 200000");
    // N = 200000 is i = 100000. Before it 100000 / 7 = 14285 rows have Grp 0 and are missing, so
    // it is row 85715 of the set, at position 85714.
    EXPECT_EQ(rs->AbsolutePosition(), 100000 - 100000 / 7 - 1) << "rows with Grp = 0 are not in the set";
}

TEST_F(LargeKeySetTest, EditAndDeleteInTheMiddle)
{
    auto rs = ByN();
    rs->SetAbsolutePosition(100000);
    rs->Edit();
    rs->SetValue("Name", "edited");
    rs->Update();
    EXPECT_EQ(rs->Text("Name"), QStringLiteral("edited"));
    rs->MoveNext();
    EXPECT_EQ(N(*rs), 200004);
    rs->Delete();
    // After Delete the record set stays on the place of the deleted row, and reading it is an
    // error until a move leads away.
    EXPECT_EQ(ErrorOf([&] { rs->Value(0); }), err::RecordDeleted);
    rs->MoveNext();
    EXPECT_EQ(N(*rs), 200006);
    // Going back from 200006 passes over the deleted 200004 without stopping there.
    rs->MovePrevious();
    EXPECT_EQ(N(*rs), 200002);
    EXPECT_EQ(rs->Text("Name"), QStringLiteral("edited"));
    // Goes far enough away for the row to be read anew on return. The deleted row lies behind this
    // one, so the same distance leads back to it.
    rs->Move(-50000);
    rs->Move(50000);
    EXPECT_EQ(N(*rs), 200002) << "read again from the table, the row keeps its place";
    rs->FindNext("N > 200002");
    EXPECT_EQ(N(*rs), 200006);
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), Rows - 1);
    EXPECT_EQ(RowsIn(*m_db, "Big"), Rows - 1);
}

TEST_F(LargeKeySetTest, AnotherUsersRowsWhileOpen)
{
    auto other = Second();
    auto rs = ByN();
    rs->Move(10);
    const QByteArray mark = rs->Bookmark();
    EXPECT_EQ(N(*rs), 22);
    // Keys of the next page are read, its rows not yet.
    rs->SetAbsolutePosition(100000);
    other->Execute("DELETE FROM Big WHERE N = 200010");   // read as a key, not as a row
    other->Execute("INSERT INTO Big (N, Name, Grp) VALUES (23, 'between', 0)");   // in a page already read
    other->Execute("INSERT INTO Big (N, Name, Grp) VALUES (300001, 'later', 0)");   // in a page not yet read
    // From N = 200002 four rows on is 200010. Its key was read before the delete, so it keeps its
    // place in the set, but the row itself is gone.
    rs->Move(4);
    EXPECT_EQ(ErrorOf([&] { rs->Value(0); }), err::RecordDeleted);
    rs->MoveNext();
    EXPECT_EQ(N(*rs), 200012);
    rs->SetBookmark(mark);
    EXPECT_EQ(N(*rs), 22) << "bookmarks do not move";

    // A multiset, so that a row met twice is counted twice and shows in the checks below.
    std::multiset<qint64> seen;
    rs->MoveFirst();
    while (!rs->AtEOF()) {
        try {
            seen.insert(N(*rs));
        } catch (const db::Error& e) {
            EXPECT_EQ(e.number(), err::RecordDeleted);
        }
        // Stands outside the try block: after a deleted row the walk still has to go on, or the
        // loop would not end.
        rs->MoveNext();
    }
    EXPECT_EQ(seen.count(300001), 1u) << "a row added where the set was not yet read appears once";
    // The page where 23 belongs was already read, so the row may be seen or not, but not twice.
    EXPECT_LE(seen.count(23), 1u);
    EXPECT_EQ(seen.count(200010), 0u);
    EXPECT_EQ(seen.size(), std::set<qint64>(seen.begin(), seen.end()).size()) << "no row twice";
}

// Positions far from what was read are reached in one step from the nearer
// end; after another user's inserts and deletes every way of placing the
// set (a position, the last row, a bookmark, a find) agrees with the
// others on where a row stands.
TEST_F(LargeKeySetTest, PositionsFromEitherEndAgreeAfterAnotherUsersChanges)
{
    auto rs = ByN();
    // The order jumps between both ends and the middle, so that a position is reached from far
    // away as well as from its neighbour.
    const struct {
        int position;
        qint64 n;
    } before[] = {{0, 2}, {1, 4}, {99999, 200000}, {100000, 200002}, {150000, 300002}, {Rows - 64, 2 * (Rows - 63)},
                  {Rows - 1, 2 * Rows}, {70000, 140002}};
    for (const auto& c : before) {
        SCOPED_TRACE(c.position);
        rs->SetAbsolutePosition(c.position);
        EXPECT_EQ(N(*rs), c.n);
        EXPECT_EQ(rs->AbsolutePosition(), c.position);
        rs->MovePrevious();
        if (c.position == 0) {
            EXPECT_TRUE(rs->AtBOF());
        } else {
            EXPECT_EQ(N(*rs), c.n - 2);
            EXPECT_EQ(rs->AbsolutePosition(), c.position - 1);
        }
    }
    rs->SetAbsolutePosition(150000);
    const QByteArray kept = rs->Bookmark();   // N = 300002
    rs->MoveNext();
    const QByteArray goes = rs->Bookmark();   // N = 300004

    // As many rows come as go: the count the set holds stays true.
    auto other = Second();
    // Two rows go and two come, but places shift: N = 1 pushes the rows behind it one place on,
    // 300003 takes the place of 300004, and the last key is now 399998.
    other->Execute("DELETE FROM Big WHERE N = 300004 OR N = 400000");
    other->Execute("INSERT INTO Big (N, Name, Grp) VALUES (300003, 'theirs', 0)");
    other->Execute("INSERT INTO Big (N, Name, Grp) VALUES (1, 'first', 0)");

    rs->MoveLast();
    EXPECT_EQ(N(*rs), 399998);
    EXPECT_EQ(rs->AbsolutePosition(), Rows - 1);
    // Walks back one row at a time from the end, so that the position counted down from there is
    // checked at each step.
    for (int step = 1; step <= 200; ++step) {
        rs->MovePrevious();
        ASSERT_EQ(N(*rs), 399998 - 2 * step);
        ASSERT_EQ(rs->AbsolutePosition(), Rows - 1 - step);
    }
    // With N = 1 in front, position p now holds N = 2p: 150001 holds 300002. Then come 300003 and,
    // as 300004 is gone, 300006 at position 150003.
    const struct {
        int position;
        qint64 n;
    } after[] = {{0, 1}, {1, 2}, {150000, 300000}, {150001, 300002}, {150002, 300003}, {150003, 300006}, {Rows - 1, 399998}};
    for (const auto& c : after) {
        SCOPED_TRACE(c.position);
        rs->SetAbsolutePosition(c.position);
        EXPECT_EQ(N(*rs), c.n);
        EXPECT_EQ(rs->AbsolutePosition(), c.position);
    }
    rs->SetBookmark(kept);
    EXPECT_EQ(N(*rs), 300002);
    // The bookmark leads to the row and not to its old place: taken at position 150000, it now
    // stands at 150001.
    EXPECT_EQ(rs->AbsolutePosition(), 150001);
    rs->MoveNext();
    EXPECT_EQ(N(*rs), 300003) << "their row in its place";
    // A bookmark of a row that has since been deleted raises an error and does not settle on a
    // neighbour.
    EXPECT_EQ(ErrorOf([&] { rs->SetBookmark(goes); }), err::RecordDeleted);
    rs->FindLast("N < 300005");
    EXPECT_EQ(N(*rs), 300003);
    EXPECT_EQ(rs->AbsolutePosition(), 150002);
    rs->FindPrevious("Grp = 0 AND N > 1");
    EXPECT_EQ(N(*rs), 299992) << "the next row back with Grp 0 (N = 14k)";
}

TEST_F(LargeKeySetTest, RowsAddedHereComeAtTheEnd)
{
    auto rs = ByN();
    rs->AddNew();
    rs->SetValue("N", 1);
    rs->SetValue("Name", "added");
    rs->Update();
    // LastModified gives the bookmark of the row just added, which is how to reach it wherever it
    // stands.
    rs->SetBookmark(rs->LastModified());
    EXPECT_EQ(N(*rs), 1);
    rs->MoveFirst();
    EXPECT_EQ(N(*rs), 2) << "until Requery the added row stays at the end";
    rs->MoveLast();
    EXPECT_EQ(N(*rs), 1);
    rs->MovePrevious();
    // One step back from the added row is the last row of the original set, although by its key
    // the added row belongs before the first.
    EXPECT_EQ(N(*rs), 2 * Rows);
    EXPECT_EQ(rs->RecordCount(), Rows + 1);
    // Runs the query again, so the order by N applies to the added row too, and the record set
    // stands on the first row, now N = 1.
    rs->Requery();
    EXPECT_EQ(N(*rs), 1);
}

} // namespace
