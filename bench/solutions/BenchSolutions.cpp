// The solution search over Completed_Requests with 1,000,000 rows (built
// once under the temporary folder orvane-bench-solutions and reused): the
// search of two key words opened and its first screen of 50 rows read, the
// whole result walked, and the same statement on raw SQLite.
//
//   ./bench_solutions [--benchmark_filter=...]

#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/JetSql.h"
#include "db/Recordset.h"
#include "db/JetValue.h"
#include "desk/requests/SolutionSearch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The built mark does not record this number: after a change, the old folder has to be deleted
// before the new size takes effect.
constexpr int kRows = 1000000;

QString File()
{
    return orvane::DatabaseFile(QDir::temp().filePath(QStringLiteral("orvane-bench-solutions")));
}

// Hands out one connection for the whole run. The file is built when the mark is missing, and the
// mark is created last, after commit and close, so a build that breaks off is removed and started
// again next time.
std::shared_ptr<db::Database> Solutions()
{
    static std::shared_ptr<db::Database> open;
    if (open)
        return open;
    const QString folder = QDir::temp().filePath(QStringLiteral("orvane-bench-solutions"));
    const QString done = folder + QStringLiteral("/built");
    if (!QFile::exists(done)) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        db::Database::Options o;
        o.create = true;
        auto database = db::Database::Open(File(), o);
        orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
        // One transaction around the inserts spares SQLite a commit for each of the million rows.
        database->BeginTrans();
        for (int n = 1; n <= kRows; ++n) {
            // One request in a hundred is about toner for a printer.
            const QString description = n % 100 == 0 ? QStringLiteral("Printer %1 streaks, toner low").arg(n)
                                                      : QStringLiteral("Screen flickers on desk %1").arg(n);
            // Every hundredth row matches both key words, 10,000 in total. The department is OPS
            // where n divides by 3, else FIN, so row 300 is a toner request of OPS.
            database->Execute("INSERT INTO Completed_Requests (RequestNo, Requested, Department, Status, Description, "
                              "ResolutionCode, Resolution) VALUES (?, ?, ?, 'Closed', ?, 'FIXED', 'Done')",
                              {n, db::jet::WallClock(QDate(2024, 1, 1), QTime(9, 0)).addSecs(60LL * n),
                               n % 3 ? QStringLiteral("FIN") : QStringLiteral("OPS"), description});
        }
        database->CommitTrans();
        database->Close();
        QFile mark(done);
        mark.open(QIODevice::WriteOnly);
    }
    open = db::Database::Open(File());
    return open;
}

orvane::SolutionQuery TwoWords()
{
    orvane::SolutionCriteria c;
    // A line break separates the two key words. RawSqliteWholeResult spells the same words out, so
    // both places have to change together.
    c.keyWords = QStringLiteral("printer\ntoner");
    return orvane::BuildSolutionQuery(c);
}

void SearchFirstScreen(benchmark::State& state)
{
    auto database = Solutions();
    const orvane::SolutionQuery q = TwoWords();
    for (auto _ : state) {
        auto rs = database->OpenRecordset(q.statement, db::RecordsetType::Snapshot, q.parameters);
        int n = 0;
        // Stops after 50 of the 10,000 matches, or at the end of a shorter result, so walking the
        // remaining rows is not in the figure.
        for (; n < 50 && !rs->AtEOF(); rs->MoveNext(), ++n)
            benchmark::DoNotOptimize(rs->Text(0));
        rs->Close();
        database->Idle();
    }
}
BENCHMARK(SearchFirstScreen)->Unit(benchmark::kMillisecond);

void SearchWholeResult(benchmark::State& state)
{
    auto database = Solutions();
    const orvane::SolutionQuery q = TwoWords();
    int found = 0;
    for (auto _ : state) {
        auto rs = database->OpenRecordset(q.statement, db::RecordsetType::Snapshot, q.parameters);
        // Reset in each round, so the rows counter reports the matches of one search, 10,000 here,
        // and not a sum over the rounds.
        found = 0;
        for (; !rs->AtEOF(); rs->MoveNext())
            ++found;
        rs->Close();
        database->Idle();
    }
    state.counters["rows"] = found;
}
BENCHMARK(SearchWholeResult)->Unit(benchmark::kMillisecond);

// The same search as SQLite's own LIKE (ASCII case folding) on the same file.
void RawSqliteWholeResult(benchmark::State& state)
{
    // Called for its side effect: the read-only open below does not create a file, so it must have
    // been built.
    Solutions();
    sqlite3* raw = nullptr;
    sqlite3_open_v2(File().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Has to precede the prepare, since SQLite refuses a statement that needs a collation it does
    // not know.
    db::jet::RegisterFunctions(raw);   // the text columns' collation
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT * FROM Completed_Requests WHERE Description LIKE '%printer%' AND "
                       "Description LIKE '%toner%' ORDER BY RequestNo",
                       -1, &st, nullptr);
    int found = 0;
    for (auto _ : state) {
        found = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++found;
        // Rewinds the statement, which is prepared once outside the timing, so the next round runs
        // it from the start.
        sqlite3_reset(st);
    }
    state.counters["rows"] = found;
    // The statement goes first: sqlite3_close refuses to close a connection that still has one
    // open.
    sqlite3_finalize(st);
    sqlite3_close(raw);
}
BENCHMARK(RawSqliteWholeResult)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
