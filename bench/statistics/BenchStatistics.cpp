// Figures for the statistics program on a database of 1,000,000 completed
// and 100,000 current requests spread over three years. The database is
// built once in a temporary folder; every figure opens it read-only as the
// program does. The raw baselines run the same grouped queries straight on
// SQLite, without the Jet layer.

#include "common/Schema.h"
#include "db/Database.h"
#include "db/JetSql.h"
#include "db/JetValue.h"
#include "statistics/CrossReferenceCalc.h"
#include "statistics/RequestStatistics.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>

namespace {

// Fill deals these values out in turn by index, and the benchmarks pass the type and priority
// lists as the items to group by, so each row falls under a listed type and priority.
const QStringList kTypes{"HW", "SW", "NET", "PRINT", "ACCESS", "MAIL", "PHONE", "OTHER"};
const QStringList kPriorities{"P1", "P2", "P3", "P4", "P5"};
const QStringList kStatus{"OPEN", "HELD", "ALLOC", "SCHED"};

struct Data {
    // QTemporaryDir removes its folder when destroyed, so this member has to live as long as the
    // file is in use.
    QTemporaryDir dir;
    QString file;
};

// Adds requests numbered from first, in one transaction. The request time is random; the other
// values follow from the row index, so their shares are fixed: a third is scheduled two days on, a
// seventh escalated after an hour. Row i = 7 gets type OTHER, priority P3 (7 / 3 is 2), no
// schedule, an escalation and 3.5 hours worked.
void Fill(db::Database& d, const QString& table, int first, int rows, std::mt19937& rnd, bool completed)
{
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0));
    // 3 * 365 days are 1,576,800 minutes; as 2024 is a leap year, the latest possible request
    // falls on 31 December 2026 at 00:00.
    std::uniform_int_distribution<int> minutes(0, 3 * 365 * 24 * 60);
    db::Transaction t(d);
    const QString sql = QStringLiteral("INSERT INTO [%1] ([RequestNo], [Requested], [RequestType], [Priority], [Status], "
                                       "[Scheduled], [LastEscalated], [Completed], [HoursWorked]) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(table);
    for (int i = 0; i < rows; ++i) {
        const QDateTime requested = base.addSecs(qint64(minutes(rnd)) * 60);
        const QVariant scheduled = (i % 3 == 0) ? QVariant(requested.addDays(2)) : QVariant();
        const QVariant escalated = (i % 7 == 0) ? QVariant(requested.addSecs(3600)) : QVariant();
        // Completion comes 1 to 72 hours after the request: 1 hour for i = 0, 72 for i = 71, then
        // 1 again for i = 72. Current requests have none.
        const QVariant done = completed ? QVariant(requested.addSecs(3600 * (1 + i % 72))) : QVariant();
        d.Execute(sql, {first + i, requested, kTypes[i % kTypes.size()], kPriorities[(i / 3) % kPriorities.size()],
                        completed ? QStringLiteral("CLOSED") : kStatus[i % kStatus.size()], scheduled, escalated, done,
                        double(i % 9) / 2});
    }
    t.Commit();
}

// The static initialiser builds the file on the first call, and later calls get the same object.
// The benchmarks call this before their loop to keep the build out of the timing.
Data& Database()
{
    static Data* data = [] {
        auto* d = new Data;
        d->file = d->dir.filePath(QStringLiteral("orvane3.mdb"));
        db::Database::Options o;
        o.create = true;
        auto conn = db::Database::Open(d->file, o);
        orvane::schema::CreateMissingTables(*conn, orvane::schema::SharedTables());
        // A fixed seed gives repeated runs the same request times. Both fills draw from this one
        // generator, so swapping them changes the data.
        std::mt19937 rnd(21);
        Fill(*conn, QStringLiteral("Completed_Requests"), 1, 1000000, rnd, true);
        // Numbering goes on after the million completed requests, so no request number occurs in
        // both tables.
        Fill(*conn, QStringLiteral("Current_Requests"), 1000001, 100000, rnd, false);
        conn->Close();
        return d;
    }();
    return *data;
}

std::shared_ptr<db::Database> OpenReadOnly()
{
    db::Database::Options o;
    o.readOnly = true;
    return db::Database::Open(Database().file, o);
}

stats::StatisticsChoice YearByType()
{
    stats::StatisticsChoice c;
    // The dates are text in month/day/year order and cover the same year as the period in
    // BM_RawStatisticsByRequestType.
    c.startDate = QStringLiteral("1/1/2025");
    c.endDate = QStringLiteral("12/31/2025");
    c.grouping = stats::Grouping::RequestType;
    c.listItems = kTypes;
    return c;
}

void BM_StatisticsByRequestType(benchmark::State& state)
{
    Database();
    for (auto _ : state) {
        auto conn = OpenReadOnly();
        // The moment passed in is fixed at noon on 1 June 2025, so the result does not depend on
        // the day of the run; the raw query compares Scheduled with the same moment.
        const auto result = stats::GenerateStatistics(*conn, YearByType(), db::jet::WallClock(QDate(2025, 6, 1), QTime(12, 0)));
        benchmark::DoNotOptimize(result.rows.back()[stats::Logged]);
        if (!result.messages.isEmpty())
            state.SkipWithError(result.messages.front().text.toStdString().c_str());
    }
}
BENCHMARK(BM_StatisticsByRequestType)->Unit(benchmark::kMillisecond);

void BM_CrossReferencePriorityByMonth(benchmark::State& state)
{
    Database();
    stats::CrossReferenceChoice c;
    // The priorities come as a list of values, with -1 where the other axis names its date format;
    // the request dates are grouped by month of the year and need no list.
    c.x = {QStringLiteral("Priority"), stats::AxisMode::Values, -1, kPriorities};
    c.y = {QStringLiteral("Requested"), stats::AxisMode::Formats, int(stats::DateFormat::MonthOfYear), {}};
    c.calc = stats::CalcType::Count;
    c.calcField = QStringLiteral("RequestNo");
    for (auto _ : state) {
        auto conn = OpenReadOnly();
        const auto outcome = stats::CalculateCrossReference(*conn, c);
        if (outcome.status != stats::CrossReferenceOutcome::Status::Done)
            state.SkipWithError("calculation failed");
        benchmark::DoNotOptimize(outcome.result.values.back());
    }
}
BENCHMARK(BM_CrossReferencePriorityByMonth)->Unit(benchmark::kMillisecond);

// The same work as one hand-written SQLite statement per query.
double RawScalarSum(sqlite3* h, const char* sql, const std::vector<std::string>& params)
{
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &s, nullptr);
    // SQLite numbers parameters from 1, so params[0] is bound to ?1.
    for (size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(s, int(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
    double sum = 0;
    // Column 0 is the group's label, so column 1, the count, is what is added up. Further columns
    // are computed by SQLite but not read here. A query without rows gives 0.
    while (sqlite3_step(s) == SQLITE_ROW)
        sum += sqlite3_column_double(s, 1);
    sqlite3_finalize(s);
    return sum;
}

void BM_RawStatisticsByRequestType(benchmark::State& state)
{
    const QByteArray file = Database().file.toUtf8();
    const std::vector<std::string> period{"2025-01-01 00:00:01", "2025-12-31 23:59:59"};
    for (auto _ : state) {
        sqlite3* h = nullptr;
        // The connection is opened and closed inside the loop because BM_StatisticsByRequestType
        // does the same through OpenReadOnly.
        sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        db::jet::RegisterFunctions(h);   // the text columns' collation
        double n = RawScalarSum(h,
                                "SELECT RequestType, count(*), sum(Status = 'HELD' COLLATE NOCASE), "
                                "sum(LastEscalated IS NOT NULL), sum(Scheduled < '2025-06-01 12:00:00') "
                                "FROM Current_Requests WHERE Requested BETWEEN ?1 AND ?2 GROUP BY RequestType",
                                period);
        n += RawScalarSum(h, "SELECT RequestType, count(*) FROM Completed_Requests WHERE Requested BETWEEN ?1 AND ?2 "
                             "GROUP BY RequestType", period);
        // The completed table again, now by completion date: a request made on 31 December 2025 at
        // 22:00 and finished three hours later counts in the query above but not in this one.
        n += RawScalarSum(h, "SELECT RequestType, count(*) FROM Completed_Requests WHERE Completed BETWEEN ?1 AND ?2 "
                             "GROUP BY RequestType", period);
        benchmark::DoNotOptimize(n);
        sqlite3_close(h);
    }
}
BENCHMARK(BM_RawStatisticsByRequestType)->Unit(benchmark::kMillisecond);

void BM_RawPriorityByMonth(benchmark::State& state)
{
    const QByteArray file = Database().file.toUtf8();
    for (auto _ : state) {
        sqlite3* h = nullptr;
        sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        db::jet::RegisterFunctions(h);   // the text columns' collation
        double n = 0;
        // The month is taken without its year, so January of 2024, 2025 and 2026 share a group: at
        // most 5 priorities times 12 months, 60 groups a table. The counts of both tables add up
        // to 1,100,000.
        for (const char* sql : {"SELECT Priority || strftime('%m', Requested), count(*) FROM Completed_Requests "
                                "GROUP BY Priority, strftime('%m', Requested)",
                                "SELECT Priority || strftime('%m', Requested), count(*) FROM Current_Requests "
                                "GROUP BY Priority, strftime('%m', Requested)"})
            n += RawScalarSum(h, sql, {});
        benchmark::DoNotOptimize(n);
        sqlite3_close(h);
    }
}
BENCHMARK(BM_RawPriorityByMonth)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
