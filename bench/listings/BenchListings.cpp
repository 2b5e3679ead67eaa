// Figures for the listing window over Current_Requests with 10,000, 100,000
// and 1,000,000 rows (the databases are built once under the temporary
// folder, orvane-bench-listings, and reused by later runs). Beside each
// window figure the database layer alone does the same: count(*) and the
// first screen of rows, the last screen, and a walk to the last row.
//
//   ./bench_listings [--benchmark_filter=...]
//
// The last benchmark opens the 1,000,000-row listing, scrolls it to the end
// and finds in its last row, then reports the process's resident memory.

#include "bench/support/SampleDatabase.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "db/JetValue.h"
#include "desk/listings/ListFind.h"
#include "desk/listings/ListToolbar.h"
#include "desk/listings/ListingModel.h"
#include "desk/listings/TableListing.h"
#include "ui/DataControl.h"
#include "ui/Forms.h"
#include "ui/Grid.h"
#include "ui/MessageScript.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <sqlite3.h>


namespace {

// Used by the two layer benchmarks. The window doesn't use it: what it shows follows from its own
// 1000 by 700 size.
const int kScreenRows = 40;

// Only the last row gets "Last of the list" in Notes, and no other text written here contains
// "last of". Both the window's find and the raw LIKE depend on this to pass over the whole table
// before they match. Changing the text means changing both search strings too.
bench::SampleDatabase Sample(int rows)
{
    return bench::Sample(QStringLiteral("listings"), rows, [rows](db::Database& database) {
        for (int n = 1; n <= rows; ++n)
            database.Execute(
                "INSERT INTO Current_Requests (RequestNo, Requested, RequestType, Priority, Status, Description, "
                "UserId, Department, WorkGroup, Personnel, Notes) VALUES (?, ?, 'Hardware', 'MEDIUM', 'Open', ?, ?, "
                "'FINANCE', 'DESKTOP', ?, ?)",
                {n, db::jet::WallClock(QDate(2025, 1, 1), QTime(9, 0)).addSecs(60LL * n),
                 QStringLiteral("Screen flickers on request %1").arg(n), QStringLiteral("user%1").arg(n % 500),
                 n % 2 ? "Ann" : "Bob", n == rows ? QStringLiteral("Last of the list") : QString()});
    });
}

// For the benchmarks that work without a window; session and shared data control stay as they are.
std::shared_ptr<db::Database> Requests(int rows)
{
    return Sample(rows).database;
}

// Sets the session and the data controls to the same database. This must come before OpenListing,
// which names neither a database nor a table itself.
void UseDatabase(int rows)
{
    const bench::SampleDatabase sample = Sample(rows);
    orvane::session().AppDatabase = sample.database;
    orvane::session().DatabasePath = sample.folder;
    orvane::session().CurrentTableName = QStringLiteral("Current_Requests");
    ui::DataControl::ShareDatabase(sample.database);
}

orvane::TableListing* OpenListing()
{
    auto* listing = new orvane::TableListing;
    listing->LoadForm();
    listing->SetCaption(QStringLiteral("Outstanding Service Requests"));
    listing->resize(1000, 700);
    listing->ShowModeless();
    // Showing the window may already have activated it, depending on the platform, so activation
    // is sent by hand only if it hasn't happened yet.
    if (!listing->FirstActivationDone())
        listing->NotifyActivated();
    // repaint() draws at once, whereas update() would just post an event that no loop here picks
    // up. The first screen is therefore drawn before the caller's clock stops.
    listing->TDBGrid1()->viewport()->repaint();
    return listing;
}

// Deferred deletions are delivered by hand because no event loop runs here. Without this, the
// listings closed by BM_ListingOpen would stay in memory while later ones are timed.
void Close(orvane::TableListing* listing)
{
    listing->UnloadForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Takes the last row from the model's count, so 10,000 reported rows give index 9999. The closing
// repaint brings the drawing of those rows into the measured time.
void JumpToLast(orvane::TableListing* listing)
{
    ui::Grid* grid = listing->TDBGrid1();
    const int last = grid->model()->rowCount() - 1;
    grid->setCurrentIndex(grid->model()->index(last, 0));
    grid->scrollToBottom();
    grid->viewport()->repaint();
}

// The script has to be in place before the search starts, so that a FindRecord2 dialog is hidden
// rather than waited for. It lives just for this call. The search text is in capitals while the
// row holds "Last of the list", so a hit relies on case being ignored.
void FindInLastRow(orvane::TableListing* listing)
{
    ui::MessageScript script;
    script.Dialog(QStringLiteral("FindRecord2"), [](QWidget* dialog) { dialog->hide(); });
    orvane::FindMatchingRecord(*listing, *listing->Data1(), QStringLiteral("Notes"), QStringLiteral("LAST OF"), 0,
                               false, false, false, orvane::GridFindTarget(*listing->TDBGrid1()));
}

void BM_ListingOpen(benchmark::State& state)
{
    UseDatabase(int(state.range(0)));
    for (auto _ : state) {
        orvane::TableListing* listing = OpenListing();
        benchmark::DoNotOptimize(listing->Toolbar()->RecordCnt()->text());
        // Closing is left out of the figure; opening, the first paint and reading the record count
        // are in it.
        state.PauseTiming();
        Close(listing);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListingOpen)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ListingJumpToLastRow(benchmark::State& state)
{
    UseDatabase(int(state.range(0)));
    orvane::TableListing* listing = OpenListing();
    for (auto _ : state) {
        JumpToLast(listing);
        // The way back to the top is off the clock. Without it the next iteration would start on
        // the last row and have nothing to jump over.
        state.PauseTiming();
        listing->TDBGrid1()->setCurrentIndex(listing->TDBGrid1()->model()->index(0, 0));
        listing->TDBGrid1()->scrollToTop();
        // Reloads the model so that the next jump doesn't profit from rows the previous one
        // fetched.
        listing->Model()->Reload();
        state.ResumeTiming();
    }
    Close(listing);
}
BENCHMARK(BM_ListingJumpToLastRow)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ListingFindInLastRow(benchmark::State& state)
{
    UseDatabase(int(state.range(0)));
    orvane::TableListing* listing = OpenListing();
    for (auto _ : state)
        FindInLastRow(listing);
    Close(listing);
}
// A fixed count replaces the library's own choice, which repeats a benchmark until enough time has
// passed; a full pass over a million rows is slow.
BENCHMARK(BM_ListingFindInLastRow)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The raw side of the find: SQLite's own LIKE over the same text columns of
// the same file, in the same order, to the first match.
void BM_RawLikeScanOfTheTextColumns(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto database = Requests(rows);
    QStringList tests;
    // Builds one test per text or memo column, such as "Description" LIKE ?1 OR "Notes" LIKE ?1.
    // They share parameter 1, so a single bind serves them all.
    for (const db::FieldDef& f : database->GetTableDef(QStringLiteral("Current_Requests")).fields)
        if (f.type == db::FieldType::Text || f.type == db::FieldType::Memo)
            tests << QStringLiteral("\"%1\" LIKE ?1").arg(f.name);
    const QByteArray sql = QStringLiteral("SELECT RequestNo FROM Current_Requests WHERE %1 ORDER BY RequestNo LIMIT 1")
                               .arg(tests.join(QStringLiteral(" OR ")))
                               .toUtf8();
    sqlite3* h = nullptr;
    // A separate read-only connection to the sample's file, so that the database layer takes no
    // part in the timed steps.
    sqlite3_open_v2(orvane::DatabaseFile(Sample(rows).folder).toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is read before the close. No statement was
        // made, so there is none to finalize.
        state.SkipWithError(sqlite3_errmsg(h));
        sqlite3_close(h);
        return;
    }
    for (auto _ : state) {
        // LIKE ignores the case of ASCII letters by default, so this finds "Last of the list".
        // SQLITE_STATIC fits because a literal outlives the statement.
        sqlite3_bind_text(s, 1, "%LAST OF%", -1, SQLITE_STATIC);
        if (sqlite3_step(s) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int(s, 0));
        // Lets the next iteration bind again and scan from the start; a statement still in
        // mid-step refuses a new binding.
        sqlite3_reset(s);
    }
    // The statement goes first, since sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(s);
    sqlite3_close(h);
}
BENCHMARK(BM_RawLikeScanOfTheTextColumns)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The database layer alone: the count and the first and last screens of rows.
void BM_LayerCountAndFirstScreen(benchmark::State& state)
{
    auto database = Requests(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(orvane::CountRows(*database, QStringLiteral("Current_Requests")));
        auto rs = database->OpenRecordset(QStringLiteral("Current_Requests"), db::RecordsetType::Dynaset);
        // Stops after 40 rows or at the end of a shorter table. Every field is read, so the cost
        // of converting values is counted too.
        for (int i = 0; i < kScreenRows && !rs->AtEOF(); ++i, rs->MoveNext())
            for (int f = 0; f < rs->FieldCount(); ++f)
                benchmark::DoNotOptimize(rs->Value(f));
    }
}
BENCHMARK(BM_LayerCountAndFirstScreen)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LayerLastScreen(benchmark::State& state)
{
    auto database = Requests(int(state.range(0)));
    for (auto _ : state) {
        auto rs = database->OpenRecordset(QStringLiteral("Current_Requests"), db::RecordsetType::Dynaset);
        // Starts at the end and steps back up to 40 rows, so in RequestNo order 10,000 rows give
        // 10000 down to 9961.
        rs->MoveLast();
        for (int i = 0; i < kScreenRows && !rs->AtBOF(); ++i, rs->MovePrevious())
            for (int f = 0; f < rs->FieldCount(); ++f)
                benchmark::DoNotOptimize(rs->Value(f));
    }
}
BENCHMARK(BM_LayerLastScreen)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Works from Linux's /proc, where the line looks like "VmRSS: 204800 kB". Cutting six characters,
// trimming and taking the part before the space gives 204800. Returns -1 if the file can't be
// opened or has no such line.
long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

void BM_ResidentMemoryMillionRows(benchmark::State& state)
{
    UseDatabase(1000000);
    for (auto _ : state) {
        orvane::TableListing* listing = OpenListing();
        JumpToLast(listing);
        FindInLastRow(listing);
        // Read before Close, so the count includes what the listing holds after the jump and the
        // find. It covers the whole process, with whatever earlier benchmarks left behind; 204800
        // kB shows as 200.
        state.counters["listing_rss_MB"] = double(ResidentKb()) / 1024.0;
        Close(listing);
    }
}
// One pass, because a second would start with memory kept from the first.
BENCHMARK(BM_ResidentMemoryMillionRows)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Keeps a platform the caller has set, so the window can be watched on a real screen. It must
    // be settled before QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
