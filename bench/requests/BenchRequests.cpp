// Figures for the request window over Current_Requests with 1,000, 100,000
// and 1,000,000 rows (built once under the temporary folder
// orvane-bench-requests and reused by later runs), each beside what the
// database layer alone does for the same step.
//
//   ./bench_requests [--benchmark_filter=...]

#include "bench/support/SampleDatabase.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "db/JetValue.h"
#include "desk/requests/RequestRules.h"
#include "desk/requests/SRequest.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/DataControl.h"
#include "ui/MessageScript.h"

#include <QApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

// Request n is logged n minutes after 9:00 on 1 January 2025, so request 1 has 09:01 and request
// 60 has 10:00. User numbers wrap at 500; odd requests go to Ann, even ones to Bob. The numbers
// run from 1 to rows without a gap, which BM_OpenToLastRequest relies on.
bench::SampleDatabase Sample(int rows)
{
    return bench::Sample(QStringLiteral("requests"), rows, [rows](db::Database& database) {
        for (int n = 1; n <= rows; ++n)
            database.Execute(
                "INSERT INTO Current_Requests (RequestNo, Requested, RequestType, Priority, Status, Description, "
                "UserId, WorkGroup, Personnel) VALUES (?, ?, 'Hardware', 'MEDIUM', 'Open', ?, ?, 'DESKTOP', ?)",
                {n, db::jet::WallClock(QDate(2025, 1, 1), QTime(9, 0)).addSecs(60LL * n),
                 QStringLiteral("Screen flickers on request %1").arg(n), QStringLiteral("user%1").arg(n % 500),
                 n % 2 ? "Ann" : "Bob"});
        // The counter starts at the highest number used, so it agrees with the filled rows.
        database.Execute("INSERT INTO Counters (FileName, LastNumber) VALUES ('Current_Requests', ?)", {rows});
    });
}

std::shared_ptr<db::Database> Requests(int rows)
{
    return Sample(rows).database;
}

void UseDatabase(int rows)
{
    bench::UseInSession(Sample(rows));
}

// Loaded and activated; with an opener key it stays on the first request.
orvane::SRequest* Open(const QString& openerKey)
{
    // The caller must hand the pointer to Close. BM_OpenToLastRequest passes an empty key and
    // checks that the window then stands on the last request.
    auto* window = new orvane::SRequest;
    window->LoadForm();
    window->SetOpenerKey(openerKey);
    window->NotifyActivated();
    return window;
}

void Close(orvane::SRequest* window)
{
    window->UnloadForm();
    // No event loop runs between iterations, so deletions posted with deleteLater are delivered
    // here; otherwise closed windows would pile up while the benchmark runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_OpenToFirstRequest(benchmark::State& state)
{
    // Preparing the sample happens before the loop, so the long build of a first run stays out of
    // the figure.
    UseDatabase(int(state.range(0)));
    for (auto _ : state) {
        orvane::SRequest* window = Open(QStringLiteral("1"));
        benchmark::DoNotOptimize(window->RequestNo()->text());
        state.PauseTiming();
        Close(window);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstRequest)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_OpenToLastRequest(benchmark::State& state)
{
    UseDatabase(int(state.range(0)));
    for (auto _ : state) {
        orvane::SRequest* window = Open(QString());
        // The rows are numbered from 1, so the last request's number equals the argument: 100000
        // in the 100,000-row run.
        if (window->RequestNo()->text() != QString::number(state.range(0)))
            state.SkipWithError("not on the last request");
        state.PauseTiming();
        Close(window);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToLastRequest)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MoveNext1000(benchmark::State& state)
{
    UseDatabase(int(state.range(0)));
    orvane::SRequest* window = Open(QStringLiteral("1"));
    for (auto _ : state) {
        state.PauseTiming();
        // Going back to the first request is untimed and gives each round the same start; on the
        // million-row sample 1,000 moves lead from request 1 to request 1001.
        window->Data1()->MoveFirst();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            window->Data1()->MoveNext();
        benchmark::DoNotOptimize(window->RequestNo()->text());
    }
    Close(window);
}
BENCHMARK(BM_MoveNext1000)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SaveWithAudit(benchmark::State& state)
{
    UseDatabase(int(state.range(0)));
    orvane::SRequest* window = Open(QString());
    int n = 0;
    for (auto _ : state) {
        // The number grows with each round (Note 1, Note 2), so the text differs from the one
        // saved before and there is a change to store.
        window->Notes()->SetText(QStringLiteral("Note %1").arg(++n));
        if (!window->SaveRequest())
            state.SkipWithError("save failed");
    }
    Close(window);
}
BENCHMARK(BM_SaveWithAudit)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The database layer alone: the first row of the ordered list, the last row,
// 1,000 rows walked (999 moves), and one row written with its audit row.
void BM_RawFirstAndLast(benchmark::State& state)
{
    auto database = Requests(int(state.range(0)));
    for (auto _ : state) {
        // Opening belongs to the measured work here, whereas BM_RawWalk1000 opens its record set
        // once before the loop.
        auto rs = database->OpenRecordset(QStringLiteral("SELECT * FROM CURRENT_REQUESTS ORDER BY REQUESTNO"));
        benchmark::DoNotOptimize(rs->Text(0));
        rs->MoveLast();
        benchmark::DoNotOptimize(rs->Text(0));
    }
}
BENCHMARK(BM_RawFirstAndLast)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_RawWalk1000(benchmark::State& state)
{
    auto database = Requests(int(state.range(0)));
    auto rs = database->OpenRecordset(QStringLiteral("SELECT * FROM CURRENT_REQUESTS ORDER BY REQUESTNO"));
    for (auto _ : state) {
        rs->MoveFirst();
        // 999 moves from the first row end on row 1,000, which even the smallest sample has, so
        // the walk stays inside the result.
        for (int i = 0; i < 999; ++i)
            rs->MoveNext();
        benchmark::DoNotOptimize(rs->Text(7));
    }
}
BENCHMARK(BM_RawWalk1000)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_RawSaveWithAudit(benchmark::State& state)
{
    auto database = Requests(int(state.range(0)));
    const int last = int(state.range(0));
    int n = 0;
    for (auto _ : state) {
        database->Execute(QStringLiteral("UPDATE Current_Requests SET Notes = ? WHERE RequestNo = ?"),
                          {QStringLiteral("Raw %1").arg(++n), last});
        // The increment of n in the previous statement is finished by now, so the audit text
        // carries the number just written to Notes.
        orvane::WriteAuditRow(*database, last, QStringLiteral("bench"), QStringLiteral("Updated"),
                              QStringLiteral("Notes: Raw %1; ").arg(n));
    }
}
BENCHMARK(BM_RawSaveWithAudit)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so the variable has
    // to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::MessageScript script;   // any box the window raises is answered, not waited for
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
