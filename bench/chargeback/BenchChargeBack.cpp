// Figures for the charge-back billing run on 100,000 completed requests of
// one year with five activities each (500,000), priced by 40 rate rules or
// by the hourly rates of 30 people. The databases are built once in a
// temporary folder. The raw baselines read the same rows and sums straight
// from SQLite without the Jet layer or any writes: for the request method
// the requests of the period with their summed hours, for the personnel
// method the activities' hours times their person's rate grouped by
// request.

#include "chargeback/BillingRun.h"
#include "common/Schema.h"
#include "db/Database.h"
#include "db/JetValue.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>

namespace {

// Builds a shared and a charge database once in Files, then times RunBilling on them with either
// pricing method, and plain SQLite queries against the same files. The billing benchmarks go
// through Run, which opens its own handles; the raw ones go through RawOpen and RawSum. The
// charges table is the state that runs change, so Run empties it before timing starts.
constexpr int kRequests = 100000;
constexpr int kActivitiesEach = 5;
const QStringList kDepartments{"FIN", "HR", "IT", "OPS", "SALES", "LEGAL"};
const QStringList kLocations{"HQ", "BR-N", "WH1", "O'Brien"};
const QStringList kPriorities{"1-URGENT", "2-HIGH", "3-NORMAL", "4-LOW"};
const QStringList kTypes{"FAULT", "REQUEST", "INSTALL", "QUERY"};

struct Data {
    QTemporaryDir dir;
    QString shared;
    QString charge;
};

// A time of day is a full date-time on 30 December 1899, day zero of Jet dates, so At(8) is
// 1899-12-30 08:00.
QVariant At(int hour, int minute = 0)
{
    return db::jet::WallClock(QDate(1899, 12, 30), QTime(hour, minute));
}

Data& Files()
{
    // The lambda runs on the first call and the static keeps its result, so later calls hand back
    // the same two files.
    static Data* data = [] {
        auto* d = new Data;
        d->shared = d->dir.filePath(QStringLiteral("orvane3.mdb"));
        d->charge = d->dir.filePath(QStringLiteral("ov3cb.mdb"));
        db::Database::Options o;
        o.create = true;
        auto s = db::Database::Open(d->shared, o);
        orvane::schema::CreateMissingTables(*s, orvane::schema::SharedTables());
        auto c = db::Database::Open(d->charge, o);
        orvane::schema::CreateMissingTables(*c, orvane::schema::ChargeBackTables());
        // The fixed seed repeats the same request times from run to run. The largest draw, 525,599
        // minutes, is 31 December 2025 23:59, so requests stay inside the year.
        std::mt19937 rnd(33);
        std::uniform_int_distribution<int> minutes(0, 365 * 24 * 60 - 1);
        const QDateTime base = db::jet::WallClock(QDate(2025, 1, 1));
        {
            db::Transaction t(*s);
            for (int i = 1; i <= kRequests; ++i) {
                const QDateTime requested = base.addSecs(qint64(minutes(rnd)) * 60);
                s->Execute(QStringLiteral("INSERT INTO Completed_Requests (RequestNo, Requested, Department, "
                                          "Location, Priority, RequestType, Description) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {i, requested, kDepartments[i % 6], kLocations[i % 4], kPriorities[(i / 5) % 4],
                            kTypes[(i / 7) % 4], QStringLiteral("Request %1").arg(i)});
                // Request 1 gets Person 2 to Person 6 with 0.75, 1, 1.25, 1.5 and 1.75 hours, 6.25
                // in sum. Activities lie up to five hours after their request, so one logged late
                // on 31 December can have some in the next year.
                for (int a = 1; a <= kActivitiesEach; ++a)
                    s->Execute(QStringLiteral("INSERT INTO Request_Activities (RequestNo, ActNo, [Date/Time], "
                                              "Personnel, Duration) VALUES (?, ?, ?, ?, ?)"),
                               {i, a, requested.addSecs(3600 * a), QStringLiteral("Person %1").arg((i + a) % 30),
                                0.25 * ((i + a) % 8 + 1)});
            }
            t.Commit();
        }
        {
            db::Transaction t(*c);
            // Blank fields and opposite time windows vary the rules. Rule 7 has no department,
            // location O'Brien, priority 4-LOW, 08:00 to 18:00, no weekends, base charge 17 and
            // hourly rate 37; even rules run from 18:00 to 08:00, across midnight.
            for (int r = 0; r < 40; ++r)
                c->Execute(QStringLiteral("INSERT INTO [Request Charge Rates] (Department, Location, Priority, "
                                          "[Start Time], [End Time], [Include Weekends], [Base Charge], "
                                          "[Hourly Rate], [Minimum Charge], [Minimum Period]) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {r % 7 == 0 ? QString() : kDepartments[r % 6], r % 3 == 0 ? QString() : kLocations[r % 4],
                            r % 2 == 0 ? QString() : kPriorities[r % 4], At(r % 2 ? 8 : 18), At(r % 2 ? 18 : 8),
                            r % 5 == 0 ? -1 : 0, 10.0 + r, 30.0 + r, 0.0, 0.5});
            for (int p = 0; p < 30; ++p)
                c->Execute(QStringLiteral("INSERT INTO [Personnel Charge Rates] VALUES (?, ?)"),
                           {QStringLiteral("Person %1").arg(p), 25.0 + p * 1.5});
            t.Commit();
        }
        s->Close();
        c->Close();
        return d;
    }();
    return *data;
}

const chargeback::Period kYear{QDate(2025, 1, 1), QDate(2025, 12, 31)};

// Both methods store into the same charges table, so it is emptied on entry; otherwise a benchmark
// would start on the amounts left by the one before.
void Run(benchmark::State& state, chargeback::Method method)
{
    Data& d = Files();
    auto s = db::Database::Open(d.shared);
    auto c = db::Database::Open(d.charge);
    // The first run writes every row; later ones find the same amounts.
    c->Execute(QStringLiteral("DELETE * FROM [Request Charges]"));
    bool first = true;
    for (auto _ : state) {
        // range(0) is the Arg of the registration. With 0 the charges are deleted again, untimed,
        // before the second and third iteration; with 1 they stay, so the first iteration writes
        // and the next two re-run.
        if (!first && state.range(0) == 0) {
            state.PauseTiming();
            c->Execute(QStringLiteral("DELETE * FROM [Request Charges]"));
            state.ResumeTiming();
        }
        first = false;
        benchmark::DoNotOptimize(chargeback::RunBilling(*s, *c, method, kYear));
    }
}

void BM_RequestRates(benchmark::State& state) { Run(state, chargeback::Method::RequestRates); }
void BM_PersonnelRates(benchmark::State& state) { Run(state, chargeback::Method::PersonnelRates); }

// The charge file is attached as cb so that one statement can join both databases. The caller
// closes the handle.
sqlite3* RawOpen()
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(Files().shared.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray attach = "ATTACH '" + Files().charge.toUtf8() + "' AS cb";
    sqlite3_exec(h, attach.constData(), nullptr, nullptr, nullptr);
    return h;
}

double RawSum(sqlite3* h, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(h));
        return 0;
    }
    double total = 0;
    // Adds up the last column, which is the hours or the amount; a NULL sum, as for a request
    // without activities, reads as 0.
    while (sqlite3_step(st) == SQLITE_ROW)
        total += sqlite3_column_double(st, sqlite3_column_count(st) - 1);
    sqlite3_finalize(st);
    return total;
}

void BM_RawRequestHours(benchmark::State& state)
{
    sqlite3* h = RawOpen();
    // Stored dates are text ordered from year to second, so comparing strings compares times. The
    // upper bound is the first second after the year.
    for (auto _ : state)
        benchmark::DoNotOptimize(RawSum(
            h, "SELECT c.RequestNo, c.Requested, c.Priority, c.RequestType, c.Department, c.[Sub-Department], "
               "c.Location, (SELECT sum(a.Duration) FROM Request_Activities a WHERE a.RequestNo = c.RequestNo) "
               "FROM Completed_Requests c WHERE c.Requested >= '2025-01-01 00:00:00' "
               "AND c.Requested < '2026-01-01 00:00:00' ORDER BY c.RequestNo"));
    sqlite3_close(h);
}

void BM_RawPersonnelAmounts(benchmark::State& state)
{
    sqlite3* h = RawOpen();
    // COLLATE BINARY names the comparison itself, because this handle does not register the
    // layer's functions that bring the text columns' collation. The left join with coalesce keeps
    // activities of people without a rate, at 0.
    for (auto _ : state)
        benchmark::DoNotOptimize(RawSum(
            h, "SELECT a.RequestNo, sum(a.Duration * coalesce(p.[Charge Rate], 0)) FROM Request_Activities a "
               "LEFT JOIN cb.[Personnel Charge Rates] p ON p.Personnel = a.Personnel COLLATE BINARY "
               "WHERE a.[Date/Time] >= '2025-01-01 00:00:00' AND a.[Date/Time] < '2026-01-01 00:00:00' "
               "GROUP BY a.RequestNo ORDER BY a.RequestNo"));
    sqlite3_close(h);
}

} // namespace

// Arg 0: every row written afresh; arg 1: a re-run that finds the amounts stored.
BENCHMARK(BM_RequestRates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PersonnelRates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawRequestHours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawPersonnelAmounts)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Files();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
