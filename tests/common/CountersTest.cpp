/*
 * Tests how record numbers are taken from the Counters table and given back. GetNextNumber()
 * raises a counter's LastNumber and returns it; ReturnNumber() lowers it again if the number is
 * still the last one and no record holds it. Zero means that no number was given. Calls without a
 * database argument use the session's AppDatabase, which the fixture sets; the others name a
 * connection of their own, so that two can compete for the lock. The last tests add an event loop
 * and then eight processes.
 */
#include "CommonFixture.h"

#include "common/Counters.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <filesystem>

using namespace orvane;

namespace {

class CountersTest : public CommonDbTest {
protected:
    // Reads the stored value as text, so a test can check the table as well as the number
    // returned.
    QString last(const QString& counter)
    {
        return scalar(QStringLiteral("SELECT LastNumber FROM Counters WHERE FileName = ?"), {counter});
    }
    // Deletes before inserting, so it works whether or not the row exists. An empty QVariant
    // stores Null.
    void setLast(const QString& counter, const QVariant& value)
    {
        m_db->Execute(QStringLiteral("DELETE FROM Counters WHERE FileName = ?"), {counter});
        m_db->Execute(QStringLiteral("INSERT INTO Counters (FileName, LastNumber) VALUES (?, ?)"),
                      {counter, value});
    }
};

} // namespace

TEST_F(CountersTest, FirstUseMakesTheRowThenCountsOn)
{
    for (const char* name :
         {"Current_Requests", "Requisitions", "Orders", "Items", "Users", "Solutions"}) {
        EXPECT_EQ(GetNextNumber(name), 1) << name;
        EXPECT_EQ(last(name), "1") << name;
        EXPECT_EQ(GetNextNumber(name), 2) << name;
        EXPECT_EQ(last(name), "2") << name;
    }
    // One row for each of the six names, so the counters do not share numbers.
    EXPECT_EQ(count("Counters"), 6);
}

TEST_F(CountersTest, UnservedNamesGiveZeroAndTouchNothing)
{
    // Names are matched to the letter: items and CURRENT_REQUESTS are refused although Items and
    // Current_Requests are served. A refused name must not create a row either.
    for (const char* name : {"Templates", "contracts", "Software_Licenses", "items",
                             "CURRENT_REQUESTS", ""}) {
        EXPECT_EQ(GetNextNumber(name), 0) << name;
        EXPECT_EQ(ReturnNumber(name, 1), 0) << name;
    }
    EXPECT_EQ(count("Counters"), 0);
}

TEST_F(CountersTest, EmptyLastNumberGivesZeroThenOne)
{
    // A Null is not counted on from directly: the first call turns it into 0 and returns 0, and
    // the next gives 1.
    setLast("Orders", QVariant());
    EXPECT_EQ(GetNextNumber("Orders"), 0);
    EXPECT_EQ(last("Orders"), "0");
    EXPECT_EQ(GetNextNumber("Orders"), 1);
}

TEST_F(CountersTest, CounterAtTheTopOfTheLongRangeGivesZeroAndStays)
{
    // One below the largest 32-bit value, so one more number can be handed out. After that the
    // call returns 0 and leaves the row as it is, with no wrap to a negative number.
    setLast("Orders", 2147483646);
    EXPECT_EQ(GetNextNumber("Orders"), 2147483647);
    EXPECT_EQ(GetNextNumber("Orders"), 0);
    EXPECT_EQ(last("Orders"), "2147483647");
}

TEST_F(CountersTest, MissingTableOrDatabaseGivesZero)
{
    m_db->DeleteTable("Counters");
    EXPECT_EQ(GetNextNumber("Orders"), 0);
    EXPECT_EQ(ReturnNumber("Orders", 1), 0);
    // The second half has no database at all, only an empty session pointer, and the answer is the
    // same 0 with no exception.
    session().AppDatabase.reset();
    EXPECT_EQ(GetNextNumber("Orders"), 0);
}

TEST_F(CountersTest, GiveBackRules)
{
    struct Case {
        const char* name;
        const char* counter;
        int taken;           // LastNumber before the give-back
        int given;           // number given back
        const char* record;  // statement that makes a record holding the number, or null
        // The LastNumber left after a successful give-back, or 0 when it is refused. Giving back
        // number 1 also yields 0, so lastAfter is needed to tell the two apart.
        int result;
        int lastAfter;
    };
    // A number goes back only if it is still the last: with 41 taken and 41 returned the counter
    // drops to 40, but once 42 is out, 41 is refused. A saved record blocks it too; items are
    // looked up under six digits, so 000005 holds number 5 and a plain 5 does not.
    const Case cases[] = {
        {"unsaved request", "Current_Requests", 41, 41, nullptr, 40, 40},
        {"later number taken meanwhile", "Current_Requests", 42, 41, nullptr, 0, 42},
        {"request saved with the number", "Current_Requests", 41, 41,
         "INSERT INTO Current_Requests (RequestNo, Requested) VALUES (41, #1/2/2024#)", 0, 41},
        {"request row with empty column 1 counts as unsaved", "Current_Requests", 41, 41,
         "INSERT INTO Current_Requests (RequestNo) VALUES (41)", 40, 40},
        {"solutions never", "Solutions", 7, 7, nullptr, 0, 7},
        {"item saved under six digits", "Items", 5, 5,
         "INSERT INTO Items (ItemId, ProductCode) VALUES ('000005', 'PC')", 0, 5},
        {"item saved under plain digits is not this one", "Items", 5, 5,
         "INSERT INTO Items (ItemId, ProductCode) VALUES ('5', 'PC')", 4, 4},
        {"order", "Orders", 3, 3, nullptr, 2, 2},
        {"first number back to zero", "Requisitions", 1, 1, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied for every case, as a record left by an earlier one could hold
        // the number under test.
        m_db->Execute("DELETE FROM Current_Requests");
        m_db->Execute("DELETE FROM Items");
        setLast(c.counter, c.taken);
        if (c.record)
            m_db->Execute(c.record);
        EXPECT_EQ(ReturnNumber(c.counter, c.given), c.result);
        EXPECT_EQ(last(c.counter), QString::number(c.lastAfter));
    }
}

TEST_F(CountersTest, GiveBackWithoutRowWritesNothing)
{
    // Unlike taking a number, giving one back does not create a missing row.
    EXPECT_EQ(ReturnNumber("Orders", 1), 0);
    EXPECT_EQ(count("Counters"), 0);
}

TEST_F(CountersTest, TakeAndGiveBackRoundTrip)
{
    const int n = GetNextNumber("Current_Requests");
    ASSERT_EQ(n, 1);
    EXPECT_EQ(GetNextNumber("Current_Requests"), 2);
    // Giving back 2 leaves LastNumber at 1, so the next call hands out 2 again and no gap remains.
    EXPECT_EQ(ReturnNumber("Current_Requests", 2), 1);
    EXPECT_EQ(GetNextNumber("Current_Requests"), 2);
}

TEST_F(CountersTest, BusyDatabaseGivesZeroAfterABoundedWait)
{
    setLast("Orders", 10);
    db::Database::Options options;
    // Kept short so that the database's own wait ends well within the limit of 200 set for the
    // counter call below.
    options.busyTimeoutMs = 50;
    auto other = db::Database::Open(dbFile(), options);
    // The open transaction with its uncommitted 20 holds the write lock, so both calls on the
    // other connection have to give up with 0.
    other->BeginTrans();
    other->Execute("UPDATE Counters SET LastNumber = 20 WHERE FileName = 'Orders'");

    auto mine = db::Database::Open(dbFile(), options);
    SetCounterWaitLimit(200);
    EXPECT_EQ(GetNextNumber(*mine, "Orders"), 0);
    EXPECT_EQ(ReturnNumber(*mine, "Orders", 10), 0);
    other->Rollback();
    // The rollback dropped the 20, so counting goes on from 10.
    EXPECT_EQ(GetNextNumber(*mine, "Orders"), 11);
    // The limit belongs to no connection and outlasts this test, so it is set back for the tests
    // that follow.
    SetCounterWaitLimit(15000);
    other->Close();
    mine->Close();
}

// An event loop for the waits below, as the desk program has one.
struct EventLoop {
    // The order of members matters: QCoreApplication keeps a reference to argc and uses argv for
    // as long as it lives, so both are declared before it and destroyed after it.
    int argc = 1;
    char name[8] = "test";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
};

TEST_F(CountersTest, EventsRunWhileAnotherProgramHoldsTheLockAndTheNumberFollows)
{
    EventLoop loop;
    setLast("Orders", 10);
    auto other = db::Database::Open(dbFile());
    other->BeginTrans();
    other->Execute("UPDATE Counters SET LastNumber = 20 WHERE FileName = 'Orders'");

    // The other program commits only when this program's events run: a
    // wait that blocks them gets no number.
    int timerRuns = 0;
    QTimer release;
    release.setSingleShot(true);
    QObject::connect(&release, &QTimer::timeout, [&] {
        ++timerRuns;
        other->CommitTrans();
    });
    // With a delay of 0 the timer fires as soon as events are processed, which first happens
    // inside the wait of GetNextNumber(). The commit makes 20 the stored value, hence 21.
    release.start(0);
    SetCounterWaitLimit(20000);
    EXPECT_EQ(GetNextNumber("Orders"), 21);
    SetCounterWaitLimit(15000);
    EXPECT_EQ(timerRuns, 1);
    EXPECT_EQ(last("Orders"), "21");
    other->Close();
}

TEST_F(CountersTest, ACounterAskedForDuringAnotherCountersWaitGivesZero)
{
    EventLoop loop;
    setLast("Orders", 10);
    auto other = db::Database::Open(dbFile());
    other->BeginTrans();
    other->Execute("UPDATE Counters SET LastNumber = 20 WHERE FileName = 'Orders'");
    // Starts at a value the call does not return here, so the 0 checked later proves that the
    // handler ran.
    std::int32_t inner = -1;
    QTimer during;
    during.setSingleShot(true);
    QObject::connect(&during, &QTimer::timeout, [&] {
        // Asks for a second counter from within the first one's wait. It must come back with 0 and
        // leave no row, while the outer call goes on to 11 after the rollback.
        inner = GetNextNumber("Requisitions");
        other->Rollback();
    });
    during.start(0);
    SetCounterWaitLimit(20000);
    EXPECT_EQ(GetNextNumber("Orders"), 11);
    SetCounterWaitLimit(15000);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(scalar("SELECT Count(*) FROM Counters WHERE FileName = 'Requisitions'"), "0");
    other->Close();
}

// One worker of the test below, run as a separate process of this binary.
TEST(CounterWorker, TakeNumbers)
{
    const QString file = qEnvironmentVariable("ORVANE_COUNTER_DB");
    const QString out = qEnvironmentVariable("ORVANE_COUNTER_OUT");
    const QString go = qEnvironmentVariable("ORVANE_COUNTER_GO");
    // The environment variables are set by the parent test; in an ordinary run they are absent and
    // the test skips itself.
    if (file.isEmpty())
        GTEST_SKIP() << "run by CountersTest.EightProcessesNeverShareANumber";
    const int n = qEnvironmentVariableIntValue("ORVANE_COUNTER_COUNT");
    auto database = db::Database::Open(file);
    // Holds the worker until the parent creates the file, so that the processes compete with each
    // other and do not run in turn.
    while (!QFileInfo::exists(go))
        QThread::msleep(1);
    // Numbers are gathered in memory and written at the end, which keeps file writing out of the
    // contested loop.
    QByteArray numbers;
    for (int i = 0; i < n; ++i)
        numbers += QByteArray::number(GetNextNumber(*database, "Current_Requests")) + '\n';
    database->Close();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(numbers);
}

TEST_F(CountersTest, EightProcessesNeverShareANumber)
{
    constexpr int kProcesses = 8;
    constexpr int kEach = 1000;
    m_db->Close(); // the counter row does not exist yet: the first take makes it
    // The path of the running test program, read through the Linux proc file system, so the
    // workers are the same build.
    const QString self = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string());
    const QString go = m_dir.filePath("go");

    std::vector<std::unique_ptr<QProcess>> workers;
    for (int p = 0; p < kProcesses; ++p) {
        auto proc = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVANE_COUNTER_DB", dbFile());
        env.insert("ORVANE_COUNTER_OUT", m_dir.filePath(QStringLiteral("out%1").arg(p)));
        env.insert("ORVANE_COUNTER_GO", go);
        env.insert("ORVANE_COUNTER_COUNT", QString::number(kEach));
        proc->setProcessEnvironment(env);
        proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc->start(self, {"--gtest_filter=CounterWorker.TakeNumbers"});
        ASSERT_TRUE(proc->waitForStarted());
        workers.push_back(std::move(proc));
    }
    // Creating the empty file releases the workers. It is done after the loop, when all eight have
    // been started.
    QFile(go).open(QIODevice::WriteOnly);

    QSet<qint64> seen;
    int zeros = 0;
    for (int p = 0; p < kProcesses; ++p) {
        ASSERT_TRUE(workers[size_t(p)]->waitForFinished(300000));
        EXPECT_EQ(workers[size_t(p)]->exitCode(), 0);
        QFile f(m_dir.filePath(QStringLiteral("out%1").arg(p)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        int taken = 0;
        for (const QByteArray& line : lines) {
            // Each number ends in a line break, so the split leaves an empty last piece that must
            // not count towards the 1000.
            if (line.isEmpty())
                continue;
            ++taken;
            const qint64 n = line.toLongLong();
            // Zeros are counted apart, because several failed takes are not one number handed out
            // twice.
            if (n == 0)
                ++zeros;
            else
                EXPECT_FALSE(seen.contains(n)) << "number " << n << " handed out twice";
            seen.insert(n);
        }
        EXPECT_EQ(taken, kEach);
    }
    EXPECT_EQ(zeros, 0);
    // 8 x 1000 different numbers together with a LastNumber of 8000 show that nothing was repeated
    // and nothing skipped.
    EXPECT_EQ(seen.size(), kProcesses * kEach);
    // The fixture's connection was closed before the workers started, so the final value is read
    // through a new one.
    auto check = db::Database::Open(dbFile());
    auto rs = check->OpenRecordset("SELECT LastNumber FROM Counters WHERE FileName = 'Current_Requests'",
                                   db::RecordsetType::Snapshot);
    EXPECT_EQ(rs->Value(0).toLongLong(), kProcesses * kEach);
    check->Close();
}
