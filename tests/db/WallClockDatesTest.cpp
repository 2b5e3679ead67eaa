// Dates are wall-clock readings with no time zone: a desk in a zone with
// summer time stores, reads, finds and works out every reading, the hour the
// clocks skip in spring and the hour they run twice in autumn alike.

#include "DbCoreFixture.h"
#include "support/QStringPrint.h"
#include "support/ZoneScope.h"

#include "db/JetValue.h"

#include <optional>
#include <vector>

using dbtest::F;
using dbtest::I;

// Readable date-times in failure messages, with their spec.
static void PrintTo(const QDateTime& dt, std::ostream* os)
{
    *os << dt.date().toString(Qt::ISODate).toStdString() << ' ' << dt.time().toString(Qt::ISODate).toStdString()
        << (dt.timeSpec() == Qt::UTC ? " (wall clock)" : " (local)") << (dt.isValid() ? "" : " (invalid)");
}

namespace {

// One expression and its expected result, compared as text so that dates, numbers and plain
// strings can share a list.
struct Expected {
    const char* expr;
    const char* text; // the value's text as a record set gives it
};

// The texts are written by hand while Gap() and Fold() work out the same moments from zone. The
// two must agree, or the tests compare different readings.
struct ZoneCase {
    testzone::ZoneChanges zone;
    const char* gapText;  // half past the start of the skipped hour
    const char* foldText; // half past the start of the doubled hour
    std::vector<Expected> sums;
};

// In London the clocks go from 1:00 to 2:00 on 3/29/2026. An hour after 12:30 is 1:30 on the wall
// clock, a reading that never shows there; counted in elapsed time it would be 2:30. As a serial
// the reading is 46110.0625, the fraction being 1.5 hours out of 24. New York skips 2:00 to 3:00,
// so its fraction is 2.5 out of 24, or .1041666667 once rounded. DateDiff from midnight to 4:00 is
// 4 on both change days, though 3 or 5 hours go by.
const ZoneCase kZones[] = {
    {testzone::kLondon, "3/29/2026 1:30:00 AM", "10/25/2026 1:30:00 AM",
     {
         {"DateAdd('h', 1, #3/29/2026 12:30:00 AM#)", "3/29/2026 1:30:00 AM"},
         {"DateAdd('n', 90, #3/29/2026 12:30:00 AM#)", "3/29/2026 2:00:00 AM"},
         {"DateAdd('h', -1, #3/29/2026 2:30:00 AM#)", "3/29/2026 1:30:00 AM"},
         {"DateAdd('d', 1, #3/29/2026 1:30:00 AM#)", "3/30/2026 1:30:00 AM"},
         {"DateAdd('d', -1, #3/29/2026 1:30:00 AM#)", "3/28/2026 1:30:00 AM"},
         {"DateAdd('m', 7, #3/29/2026 1:30:00 AM#)", "10/29/2026 1:30:00 AM"},
         {"DateAdd('h', 1, #10/25/2026 1:30:00 AM#)", "10/25/2026 2:30:00 AM"},
         {"DateAdd('n', 30, #10/25/2026 1:30:00 AM#)", "10/25/2026 2:00:00 AM"},
         {"DateAdd('d', -1, #10/25/2026 1:30:00 AM#)", "10/24/2026 1:30:00 AM"},
         {"DateDiff('h', #3/29/2026#, #3/29/2026 4:00:00 AM#)", "4"},
         {"DateDiff('h', #10/25/2026#, #10/25/2026 4:00:00 AM#)", "4"},
         {"DateDiff('n', #3/29/2026 12:30:00 AM#, #3/29/2026 1:30:00 AM#)", "60"},
         {"DateDiff('s', #10/25/2026 12:59:59 AM#, #10/25/2026 2:00:00 AM#)", "3601"},
         {"DatePart('h', #3/29/2026 1:30:00 AM#)", "1"},
         {"Hour(#3/29/2026 1:30:00 AM#) & ':' & Minute(#3/29/2026 1:30:00 AM#)", "1:30"},
         {"Format(#3/29/2026 1:30:00 AM#, 'yyyy-mm-dd hh:nn')", "2026-03-29 01:30"},
         {"CDbl(#3/29/2026 1:30:00 AM#)", "46110.0625"},
         {"CDate(46110.0625)", "3/29/2026 1:30:00 AM"},
         {"CDate(CDbl(#3/29/2026 1:30:00 AM#))", "3/29/2026 1:30:00 AM"},
         {"#3/29/2026 12:30:00 AM# + 1/24", "3/29/2026 1:30:00 AM"},
         {"Format(#3/29/2026 2:30:00 AM# - #3/29/2026 12:30:00 AM#, '0.0000')", "0.0833"},
         {"DateSerial(2026, 3, 29) + TimeSerial(1, 30, 0)", "3/29/2026 1:30:00 AM"},
         {"DateValue('3/29/2026 1:30 AM')", "3/29/2026"},
         {"TimeValue('3/29/2026 1:30 AM')", "1:30:00 AM"},
     }},
    {testzone::kNewYork, "3/8/2026 2:30:00 AM", "11/1/2026 1:30:00 AM",
     {
         {"DateAdd('h', 1, #3/8/2026 1:30:00 AM#)", "3/8/2026 2:30:00 AM"},
         {"DateAdd('n', 90, #3/8/2026 1:30:00 AM#)", "3/8/2026 3:00:00 AM"},
         {"DateAdd('h', -1, #3/8/2026 3:30:00 AM#)", "3/8/2026 2:30:00 AM"},
         {"DateAdd('d', 1, #3/8/2026 2:30:00 AM#)", "3/9/2026 2:30:00 AM"},
         {"DateAdd('d', -1, #3/8/2026 2:30:00 AM#)", "3/7/2026 2:30:00 AM"},
         {"DateAdd('m', 8, #3/8/2026 2:30:00 AM#)", "11/8/2026 2:30:00 AM"},
         {"DateAdd('h', 1, #11/1/2026 1:30:00 AM#)", "11/1/2026 2:30:00 AM"},
         {"DateAdd('n', 30, #11/1/2026 1:30:00 AM#)", "11/1/2026 2:00:00 AM"},
         {"DateAdd('d', -1, #11/1/2026 1:30:00 AM#)", "10/31/2026 1:30:00 AM"},
         {"DateDiff('h', #3/8/2026#, #3/8/2026 4:00:00 AM#)", "4"},
         {"DateDiff('h', #11/1/2026#, #11/1/2026 4:00:00 AM#)", "4"},
         {"DateDiff('n', #3/8/2026 1:30:00 AM#, #3/8/2026 2:30:00 AM#)", "60"},
         {"DateDiff('s', #11/1/2026 12:59:59 AM#, #11/1/2026 2:00:00 AM#)", "3601"},
         {"DatePart('h', #3/8/2026 2:30:00 AM#)", "2"},
         {"Hour(#3/8/2026 2:30:00 AM#) & ':' & Minute(#3/8/2026 2:30:00 AM#)", "2:30"},
         {"Format(#3/8/2026 2:30:00 AM#, 'yyyy-mm-dd hh:nn')", "2026-03-08 02:30"},
         {"CDbl(#3/8/2026 2:30:00 AM#)", "46089.1041666667"},
         {"CDate(46089.1041666667)", "3/8/2026 2:30:00 AM"},
         {"CDate(CDbl(#3/8/2026 2:30:00 AM#))", "3/8/2026 2:30:00 AM"},
         {"#3/8/2026 1:30:00 AM# + 1/24", "3/8/2026 2:30:00 AM"},
         {"Format(#3/8/2026 3:30:00 AM# - #3/8/2026 1:30:00 AM#, '0.0000')", "0.0833"},
         {"DateSerial(2026, 3, 8) + TimeSerial(2, 30, 0)", "3/8/2026 2:30:00 AM"},
         {"DateValue('3/8/2026 2:30 AM')", "3/8/2026"},
         {"TimeValue('3/8/2026 2:30 AM')", "2:30:00 AM"},
     }},
};

// GoogleTest finds this by the type of the parameter and names the zone in failures; without it
// the message would show the raw bytes of the struct.
void PrintTo(const ZoneCase& z, std::ostream* os)
{
    *os << z.zone.zone;
}

// Runs each test once per zone. The zone is set before the database is opened and outlasts it, so
// the layer works under that zone throughout.
class WallClockDates : public dbtest::DbCoreTest, public ::testing::WithParamInterface<ZoneCase> {
protected:
    void SetUp() override
    {
        m_zone.emplace(GetParam().zone.zone);
        // On a machine without the zone's rules no hour would be skipped or doubled and the tests
        // would pass without testing anything. A failed assertion here keeps the test body from
        // running.
        ASSERT_TRUE(testzone::InForce(GetParam().zone)) << "the zone " << GetParam().zone.zone << " is not in force";
        // Creates m_db, so it has to come before the table is made, and after the zone is set.
        DbCoreTest::SetUp();
        db::TableDef t;
        t.name = QStringLiteral("Stamps");
        t.fields = {F("Id", db::FieldType::Long), F("At", db::FieldType::Date), F("Way", db::FieldType::Text, 20)};
        // The index on At is the one the seek below uses. It is not unique, since three rows store
        // the same reading.
        t.indexes = {I("PrimaryKey", {"Id"}, true), I("At", {"At"})};
        m_db->CreateTable(t);
    }
    // The database goes first, while the zone is still in force. Both resets are harmless if SetUp
    // stopped early and left one of them empty.
    void TearDown() override
    {
        m_db.reset();
        m_zone.reset();
    }

    // Adds half an hour to a bare QTime, which knows no zone: London's 1:00 gives 1:30 even though
    // the local clock skips it.
    QDateTime Gap() const
    {
        const auto& z = GetParam().zone;
        return db::jet::WallClock(z.gapDay, z.gapStart.addSecs(30 * 60));
    }
    // On the local clock this reading comes twice. As a wall-clock value it is a single one, with
    // no mark of which pass was meant.
    QDateTime Fold() const
    {
        const auto& z = GetParam().zone;
        return db::jet::WallClock(z.foldDay, z.foldStart.addSecs(30 * 60));
    }

    // Stores one reading the ways the suite gives one: a local QDateTime (as
    // a window's sum gives it), the text typed in a box, and a bound
    // parameter of an INSERT.
    void StoreThreeWays(int firstId, const QDateTime& reading, const QString& text)
    {
        // Uses the ids firstId to firstId + 2, so callers must leave room between calls.
        auto rs = m_db->OpenRecordset(QStringLiteral("Stamps"), db::RecordsetType::Table);
        rs->AddNew();
        rs->SetValue(QStringLiteral("Id"), firstId);
        // Built without a time spec, so Qt takes it as local time. For the skipped hour that is a
        // time the zone does not have, and the layer has to keep the date and time as given.
        rs->SetValue(QStringLiteral("At"), QDateTime(reading.date(), reading.time()));
        rs->SetValue(QStringLiteral("Way"), QStringLiteral("local"));
        rs->Update();
        rs->AddNew();
        rs->SetValue(QStringLiteral("Id"), firstId + 1);
        rs->SetValue(QStringLiteral("At"), text);
        rs->SetValue(QStringLiteral("Way"), QStringLiteral("typed"));
        rs->Update();
        // The wall-clock value is bound as it is, without the recordset's handling of field
        // values.
        m_db->Execute(QStringLiteral("INSERT INTO Stamps (Id, At, Way) VALUES (?, ?, 'bound')"), {firstId + 2, reading});
    }

    // An optional, because the scope can start only once the parameter is known and has to end
    // after m_db is closed.
    std::optional<testzone::ZoneScope> m_zone;
};

TEST_P(WallClockDates, SkippedAndDoubledHoursStoreReadBackAndAreFound)
{
    const ZoneCase& z = GetParam();
    const struct {
        QDateTime reading;
        QString text;
        // The readings take ids 1 to 3 and 4 to 6, so the second pass does not collide with the
        // first on the primary key.
        int firstId;
    } readings[] = {{Gap(), QString::fromLatin1(z.gapText), 1}, {Fold(), QString::fromLatin1(z.foldText), 4}};

    for (const auto& r : readings) {
        SCOPED_TRACE(r.text.toStdString());
        // Stops at the first error, as the reads below need all three rows.
        ASSERT_EQ(dbtest::ErrorOf([&] { StoreThreeWays(r.firstId, r.reading, r.text); }), 0);

        auto rows = m_db->OpenRecordset(
            QStringLiteral("SELECT Id, At, Way FROM Stamps WHERE Id >= %1 AND Id < %2 ORDER BY Id").arg(r.firstId).arg(r.firstId + 3));
        for (int n = 0; n < 3; ++n, rows->MoveNext()) {
            ASSERT_FALSE(rows->AtEOF());
            SCOPED_TRACE(rows->Text(2).toStdString());
            const QDateTime back = rows->Value(1).toDateTime();
            EXPECT_TRUE(back.isValid());
            // Date and time are checked apart before the whole value, so a failure shows which of
            // them moved.
            EXPECT_EQ(back.date(), r.reading.date());
            EXPECT_EQ(back.time(), r.reading.time());
            EXPECT_EQ(rows->Text(1), r.text);
            EXPECT_EQ(back, r.reading);
        }

        // Found by the literal, by a bound date and by a find on a dynaset.
        auto count = m_db->OpenRecordset(QStringLiteral("SELECT Count(*) FROM Stamps WHERE At = #%1#").arg(r.text));
        // Three, because the local, typed and bound forms must all be stored as the same value.
        // The other reading falls on another day and is not counted.
        EXPECT_EQ(count->Value(0).toInt(), 3);
        auto bound = m_db->OpenRecordset(QStringLiteral("SELECT Count(*) FROM Stamps WHERE At = ?"),
                                         db::RecordsetType::Snapshot, {r.reading});
        EXPECT_EQ(bound->Value(0).toInt(), 3);
        auto dynaset = m_db->OpenRecordset(QStringLiteral("SELECT * FROM Stamps ORDER BY Id"));
        dynaset->FindFirst(QStringLiteral("At = #%1#").arg(r.text));
        ASSERT_FALSE(dynaset->NoMatch());
        // All three rows fit, and in Id order the first of them is the one stored from a local
        // QDateTime.
        EXPECT_EQ(dynaset->Value(QStringLiteral("Id")).toInt(), r.firstId);
        auto seek = m_db->OpenRecordset(QStringLiteral("Stamps"), db::RecordsetType::Table);
        seek->SetIndex(QStringLiteral("At"));
        seek->Seek(QStringLiteral("="), r.reading);
        ASSERT_FALSE(seek->NoMatch());
        // Three index entries are equal to the key, so the reading is checked and not which of the
        // rows the seek landed on.
        EXPECT_EQ(seek->Value(QStringLiteral("At")).toDateTime().time(), r.reading.time());
    }

    // An hour's span over the skipped hour holds its hour of readings.
    const QDateTime before = Gap().addSecs(-30 * 60);
    auto span = m_db->OpenRecordset(QStringLiteral("SELECT Count(*) FROM Stamps WHERE At >= ? AND At < ?"),
                                    db::RecordsetType::Snapshot, {before, before.addSecs(3600)});
    EXPECT_EQ(span->Value(0).toInt(), 3);
}

TEST_P(WallClockDates, SumsOverAndAcrossTheChangesCountClockHours)
{
    for (const Expected& c : GetParam().sums) {
        // An error in one expression is recorded with its text and the loop goes on, so one run
        // shows every sum that fails.
        try {
            auto rs = m_db->OpenRecordset(QStringLiteral("SELECT %1 AS X").arg(QString::fromLatin1(c.expr)),
                                          db::RecordsetType::Snapshot);
            EXPECT_EQ(rs->Text(0), QString::fromLatin1(c.text)) << c.expr;
        } catch (const db::Error& e) {
            ADD_FAILURE() << c.expr << ": " << e.message().toStdString();
        }
    }
}

// Calls the conversions directly, without a database in between, so a failure here points to the
// function and not to storage or SQL.
TEST_P(WallClockDates, ValueFunctionsKeepTheReading)
{
    const ZoneCase& z = GetParam();
    const QDateTime gap = Gap();
    EXPECT_EQ(db::jet::ParseDate(QString::fromLatin1(z.gapText)), gap);
    // There and back through a number of days: the fraction cannot be held exactly for a time such
    // as 2:30, yet the result must equal the reading.
    EXPECT_EQ(db::jet::FromSerial(db::jet::ToSerial(gap)), gap);
    // The local value and the wall-clock one show the same date and time, so they must be stored
    // alike; otherwise a lookup by one would miss rows written with the other.
    EXPECT_EQ(db::jet::StorageDate(QDateTime(gap.date(), gap.time())), db::jet::StorageDate(gap));
    EXPECT_EQ(db::jet::Format(QDateTime(gap.date(), gap.time()), QStringLiteral("General Date")),
              QString::fromLatin1(z.gapText));
    EXPECT_EQ(db::jet::ToStorage(QString::fromLatin1(z.gapText), db::FieldType::Date),
              db::jet::StorageDate(gap));
    // A reading given in any zone's terms is the reading it shows.
    EXPECT_EQ(db::jet::WallClock(QDateTime(gap.date(), gap.time())), gap);
    // An invalid date stays invalid and does not turn into some default reading.
    EXPECT_FALSE(db::jet::WallClock(QDateTime()).isValid());
}

TEST_P(WallClockDates, NowIsTheClockAsItReadsHere)
{
    // The layer's Now and the SQL Now() read the local clock, not UTC's.
    const QDateTime here = db::jet::WallClock(QDateTime::currentDateTime());
    // Five seconds allow for the time between the two readings of the clock, while an offset of
    // hours fails. London's winter time equals UTC, so at that time of year New York is the case
    // that tells the two apart.
    EXPECT_LE(std::abs(db::jet::Now().secsTo(here)), 5);
    auto rs = m_db->OpenRecordset(QStringLiteral("SELECT Now() AS N, Date() AS D, Time() AS T"),
                                  db::RecordsetType::Snapshot);
    const QDateTime now = rs->Value(0).toDateTime();
    EXPECT_LE(std::abs(now.secsTo(here)), 5);
    // Date() carries midnight as its time.
    EXPECT_EQ(rs->Value(1).toDateTime().time(), QTime(0, 0));
    // A time on its own sits on day zero of the serial count, 12/30/1899.
    EXPECT_EQ(rs->Value(2).toDateTime().date(), QDate(1899, 12, 30));
}

INSTANTIATE_TEST_SUITE_P(Zones, WallClockDates, ::testing::ValuesIn(kZones),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) {
                             // The names follow the order of kZones. GoogleTest wants them unique,
                             // made of letters, digits and underscores, so a zone added to the
                             // list needs its own name here.
                             return info.index == 0 ? std::string("London") : std::string("NewYork");
                         });

} // namespace
