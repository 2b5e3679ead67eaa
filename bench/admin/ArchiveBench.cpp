// Moving 100,000 completed requests into the archive and back, each run as
// the archive tool does it: one transaction, every row visited in key
// order and copied by position. A fresh database per repetition.

#include "common/Schema.h"
#include "db/Database.h"
#include "desk/shell/ArchiveRequests.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QtGlobal>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// ORVANE_BENCH_ROWS gives a smaller run (for a profiler).
const int kRequests = qEnvironmentVariableIsSet("ORVANE_BENCH_ROWS") ? qEnvironmentVariableIntValue("ORVANE_BENCH_ROWS") : 100000;
// Request n is dated n quarter hours after this, so the first falls at 09:15.
const QDateTime kStart(QDate(2020, 1, 1), QTime(9, 0));

// Overrides nothing, so the observer's own defaults apply.
struct Quiet : orvane::ArchiveObserver {};

std::shared_ptr<db::Database> MakeDatabase(const QTemporaryDir& dir)
{
    db::Database::Options o;
    o.create = true;
    auto database = db::Database::Open(dir.filePath(QStringLiteral("orvane3.mdb")), o);
    orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
    QStringList marks;
    // The INSERT names no columns, so the 37 marks must match both the table's columns and the
    // values listed below, in order.
    for (int i = 0; i < 37; ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO Completed_Requests VALUES (%1)").arg(marks.join(','));
    // One transaction around all the inserts, so the rows are committed together and not one by
    // one.
    db::Transaction trans(*database);
    for (int n = 1; n <= kRequests; ++n) {
        const QDateTime at = kStart.addSecs(900LL * n);
        database->Execute(insert, {n, at, "HW", "DESK", "PC200", "P2", "Closed",
                                   QStringLiteral("Screen flickers on request %1").arg(n), QStringLiteral("user%1").arg(n % 500),
                                   "FIN", "AP", "HQ-3", QStringLiteral("%1").arg(n % 9000, 6, 10, QLatin1Char('0')), "NET1",
                                   "Pat Doe", "555-0100", true, false, at.addSecs(600), "DESKTOP", "Sam Tech", "",
                                   "Sent to desktop team", at.addDays(1), "", "ESC1", at.addSecs(7200), "FIXED",
                                   "Replaced the cable", 2.0, 0.0, 0.25, 1.5, 75.0, QVariant(), "", "Notes of the request"});
    }
    trans.Commit();
    return database;
}

void BM_ArchiveAndRestore(benchmark::State& state)
{
    // Runs from the start date to the date of the last request. With 100,000 rows that is
    // 90,000,000 seconds, or 1041 days and 16 hours, later: 8 November 2022.
    const orvane::ArchiveDates all{kStart.date(), kStart.addSecs(900LL * kRequests).date()};
    for (auto _ : state) {
        // Building the database stays out of the measured time. dir is declared before database,
        // so the folder is removed after the database object is gone.
        state.PauseTiming();
        QTemporaryDir dir;
        auto database = MakeDatabase(dir);
        Quiet quiet;
        state.ResumeTiming();

        // The benchmark's own time covers both moves together; these two timers give each its
        // share, reported as counters.
        QElapsedTimer archive;
        archive.start();
        const int archived = orvane::ArchiveRange(*database, all, quiet);
        const double archiveSeconds = archive.elapsed() / 1000.0;
        QElapsedTimer restore;
        restore.start();
        const auto restored = orvane::RestoreRange(*database, all, quiet);
        const double restoreSeconds = restore.elapsed() / 1000.0;

        state.PauseTiming();
        // An empty result from RestoreRange counts as 0, so it fails the run like a short count
        // does.
        if (archived != kRequests || restored.value_or(0) != kRequests)
            state.SkipWithError("not every request moved");
        state.counters["archive_s"] = archiveSeconds;
        state.counters["restore_s"] = restoreSeconds;
        database->Close();
        state.ResumeTiming();
    }
}
// One iteration per repetition, since each needs a newly filled database; the two repetitions show
// how far the times vary.
BENCHMARK(BM_ArchiveAndRestore)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(2);

} // namespace

BENCHMARK_MAIN();
