// Figures for the counters and look-ups that every record window calls,
// on a shared database with every table and 100,000 outstanding requests.

#include "common/Counters.h"
#include "common/Lookups.h"
#include "common/Schema.h"
#include "db/Database.h"
#include "db/Recordset.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Fills a temporary shared database through a recordset, then times GetNextNumber and
// LookupFieldValue on one database handle. Both benchmarks take that handle from Shared, and the
// first to ask for it triggers the build before its timed loop begins.
constexpr int kRequests = 100000;

struct SharedDatabase {
    QTemporaryDir dir;
    std::shared_ptr<db::Database> db;

    SharedDatabase()
    {
        db::Database::Options options;
        options.create = true;
        db = db::Database::Open(dir.filePath(QStringLiteral("orvane3.mdb")), options);
        orvane::schema::CreateMissingTables(*db, orvane::schema::SharedTables());
        const QDateTime logged(QDate(2026, 1, 5), QTime(9, 0));
        // One transaction spans all the rows, and the recordset is closed before it commits.
        db->BeginTrans();
        auto rs = db->OpenRecordset(QStringLiteral("Current_Requests"), db::RecordsetType::Table);
        // AddNew starts a row, SetValue fills it and Update stores it, in that order. Row 1 is
        // logged at 09:01 for user1; row 500 wraps round to user0.
        for (int n = 1; n <= kRequests; ++n) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("RequestNo"), n);
            rs->SetValue(QStringLiteral("Requested"), logged.addSecs(n * 60));
            rs->SetValue(QStringLiteral("Priority"), QStringLiteral("2-MEDIUM"));
            rs->SetValue(QStringLiteral("Status"), QStringLiteral("Open"));
            rs->SetValue(QStringLiteral("Description"), QStringLiteral("Printer on floor %1 is offline").arg(n % 7));
            rs->SetValue(QStringLiteral("UserId"), QStringLiteral("user%1").arg(n % 500));
            rs->Update();
        }
        rs->Close();
        db->CommitTrans();
    }
};

SharedDatabase& Shared()
{
    static SharedDatabase shared;
    return shared;
}

void BM_GetNextNumber(benchmark::State& state)
{
    auto& db = *Shared().db;
    for (auto _ : state)
        benchmark::DoNotOptimize(orvane::GetNextNumber(db, QStringLiteral("Current_Requests")));
}
BENCHMARK(BM_GetNextNumber)->Unit(benchmark::kMicrosecond);

void BM_LookupFieldValue(benchmark::State& state)
{
    auto& db = *Shared().db;
    int n = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 100,000, so n takes each value from 0 to 99,999 before one
        // repeats. The keys are n + 1, first 7920, then 15839, and stay within the stored request
        // numbers.
        n = (n + 7919) % kRequests;
        benchmark::DoNotOptimize(
            orvane::LookupFieldValue(db, QStringLiteral("Current_Requests"), QString::number(n + 1), 7));
    }
}
BENCHMARK(BM_LookupFieldValue)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
