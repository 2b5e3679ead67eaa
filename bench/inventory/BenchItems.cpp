// Figures for the items window over Items with 1,000 or 100,000 rows and ten
// requests per item (half in Current_Requests, half in Completed_Requests;
// built once under the temporary folder orvane-bench-items and reused),
// each beside what the database layer alone does for the same step.
//
//   ./bench_inventory [--benchmark_filter=...]

#include "bench/support/SampleDatabase.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "desk/inventory/ItemProfile.h"
#include "desk/inventory/Iitems.h"
#include "print/Document.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/MessageScript.h"

#include <QApplication>
#include <QTabWidget>
#include <benchmark/benchmark.h>

namespace {

// Pads the number to six digits, so 500 becomes "000500" and 100000 stays "100000". With equal
// lengths, text order matches number order up to 999999.
QString ItemKey(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// The lambda fills a new database and takes items by value. As the built folder is reused, a
// change to these rows shows up only after the old folder is removed.
bench::SampleDatabase Sample(int items)
{
    return bench::Sample(QStringLiteral("items"), items, [items](db::Database& database) {
        // Runs on across items, so a RequestNo occurs once over both tables. Item n gets 10(n-1)+1
        // to 10n: item 500 has 4991 to 5000, the odd numbers in Completed_Requests and the even
        // ones in Current_Requests.
        int request = 0;
        const QDateTime start = db::jet::WallClock(QDate(2025, 1, 1), QTime(9, 0));
        for (int n = 1; n <= items; ++n) {
            database.Execute("INSERT INTO Items (ItemId, ProductCode, Description, UserId, Personnel, Notes) "
                             "VALUES (?, 'PC', ?, ?, 'Ann', 'Desk 4')",
                             {ItemKey(n), QStringLiteral("Desktop %1").arg(n), QStringLiteral("user%1").arg(n % 500)});
            for (int r = 0; r < 10; ++r) {
                ++request;
                // A table name can't be bound as a parameter, so it is put into the text while the
                // values are bound. Requests are a minute apart, the first at 09:01.
                database.Execute(QStringLiteral("INSERT INTO %1 (RequestNo, Requested, RequestType, Priority, "
                                                "Status, Description, ItemId) VALUES (?, ?, 'Hardware', 'MEDIUM', "
                                                "'Open', ?, ?)")
                                     .arg(r % 2 ? QStringLiteral("Current_Requests") : QStringLiteral("Completed_Requests")),
                                 {request, start.addSecs(60LL * request), QStringLiteral("Fault %1").arg(request),
                                  ItemKey(n)});
            }
        }
        // Leaves the counter at the highest number used in the keys above.
        database.Execute("INSERT INTO Counters (FileName, LastNumber) VALUES ('Items', ?)", {items});
    });
}

// For the benchmarks that need no window: it hands over the database and leaves the session alone.
std::shared_ptr<db::Database> Inventory(int items)
{
    return Sample(items).database;
}

// Must run before Open, which passes the window no database of its own.
void UseDatabase(int items)
{
    bench::UseInSession(Sample(items));
}

// The key is handed over twice, as the opener's key before activation and through GoToKey after
// it. The window has no parent, so the caller must pass it to Close.
orvane::Iitems* Open(const QString& key)
{
    auto* window = new orvane::Iitems;
    window->LoadForm();
    window->SetOpenerKey(key);
    window->NotifyActivated();
    window->GoToKey(key);
    return window;
}

// No event loop runs between iterations, so deferred deletions are delivered here by hand;
// otherwise closed windows would pile up in memory. The pointer must not be used afterwards.
void Close(orvane::Iitems* window)
{
    window->UnloadForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_OpenOnAnItem(benchmark::State& state)
{
    const int items = int(state.range(0));
    UseDatabase(items);
    for (auto _ : state) {
        orvane::Iitems* window = Open(ItemKey(items / 2));
        if (window->CurrentKey() != ItemKey(items / 2))
            state.SkipWithError("not on the item");
        // Closing is kept off the clock, so the figure covers opening and the key check.
        state.PauseTiming();
        Close(window);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenOnAnItem)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// 100 moves next with a request tab shown (each move reloads its grid).
void MoveNext100(benchmark::State& state, int tab)
{
    const int items = int(state.range(0));
    UseDatabase(items);
    orvane::Iitems* window = Open(ItemKey(items / 2));
    window->SSTab1()->setCurrentIndex(tab);
    for (auto _ : state) {
        state.PauseTiming();
        // Goes back to the middle item off the clock, so each iteration walks the same stretch. In
        // key order with 1,000 items that is 000500 to 000600; without the reset, five iterations
        // would use up the rows.
        window->GoToKey(ItemKey(items / 2));
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i)
            window->Data1()->MoveNext();
        benchmark::DoNotOptimize(window->Text("ItemId")->text());
    }
    Close(window);
}
// BENCHMARK registers functions that take just the state, so these two wrappers fix the tab.
void BM_MoveNext100History(benchmark::State& state) { MoveNext100(state, orvane::Iitems::History); }
void BM_MoveNext100Current(benchmark::State& state) { MoveNext100(state, orvane::Iitems::Current); }
BENCHMARK(BM_MoveNext100History)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveNext100Current)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ProfileAllSections(benchmark::State& state)
{
    const int items = int(state.range(0));
    auto database = Inventory(items);
    const QString key = ItemKey(items / 2);
    // Stands in for a window's fields: it answers ItemId and gives an empty QVariant for other
    // columns. It holds key by reference, so key must outlive the loop.
    const auto reader = [&key](const QString& column) { return column == "ItemId" ? QVariant(key) : QVariant(); };
    for (auto _ : state) {
        // A new document per iteration keeps pages from adding up across iterations.
        print::Document doc;
        orvane::inventory::LayOutItemProfile(doc, reader, database.get(), {true, true, true, true},
                                             {QStringLiteral("bench"), QDateTime::currentDateTime()});
        benchmark::DoNotOptimize(doc.pageCount());
    }
}
BENCHMARK(BM_ProfileAllSections)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The database layer alone: the item by key and its current requests, the
// step of one move with the Current tab shown.
void BM_RawItemAndRequests(benchmark::State& state)
{
    const int items = int(state.range(0));
    auto database = Inventory(items);
    for (auto _ : state) {
        auto item = database->OpenRecordset(QStringLiteral("SELECT * FROM Items WHERE ItemId = ?"),
                                            db::RecordsetType::Snapshot, {ItemKey(items / 2)});
        // Index 4 follows the column order of Items, since the query selects *.
        benchmark::DoNotOptimize(item->Text(4));
        auto rs = database->OpenRecordset(
            QStringLiteral("SELECT * FROM Current_Requests WHERE ItemId = ? ORDER BY RequestNo"),
            db::RecordsetType::Snapshot, {ItemKey(items / 2)});
        // Reads to the end, which is five rows for an item: 4992, 4994, 4996, 4998 and 5000 for
        // item 500.
        for (; !rs->AtEOF(); rs->MoveNext())
            benchmark::DoNotOptimize(rs->Text(0));
    }
}
BENCHMARK(BM_RawItemAndRequests)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application object is built, so it has to come first. It replaces a
    // platform set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::MessageScript script;   // any box the window raises is answered, not waited for
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
