// Figures for the closing note; prints one line per measurement (median of
// a few runs, milliseconds), the layer's beside raw SQLite's.
#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "desk/purchasing/GoodsBooking.h"
#include "desk/purchasing/PurchaseLines.h"
#include "desk/purchasing/PurchaseWindow.h"
#include "desk/shell/RecordWindowOpeners.h"
#include "ui/DataControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

using namespace orvane::purchasing;

namespace {

// Takes a copy because sorting reorders it. The list must not be empty. With an odd count, such as
// the 5 or 9 runs used here, index size / 2 is the true middle: 9 values give index 4.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs setUp untimed before every run and work timed, and returns the median in milliseconds. An
// empty setUp is skipped. Nothing is undone between runs, so work that changes data meets the
// result of the run before; runs must be at least 1.
double timeIt(int runs, const std::function<void()>& setUp, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (setUp)
            setUp();
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(ms);
}

// A failing statement is reported and the program goes on. SQLite allocates the message, so it is
// released with sqlite3_free.
void exec(sqlite3* h, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error);
        sqlite3_free(error);
    }
}

// The same rows in a plain SQLite table: read the lines, add one with its
// sums, delete one in the middle and close the gap.
void rawBaseline(const QString& folder)
{
    sqlite3* h = nullptr;
    sqlite3_open((folder + "/raw.db").toUtf8().constData(), &h);
    exec(h, "PRAGMA journal_mode = WAL");
    exec(h, "PRAGMA synchronous = NORMAL");
    exec(h, "CREATE TABLE lines (owner INTEGER, item INTEGER, product TEXT, description TEXT, quantity REAL, tax REAL, price REAL)");
    // This unique index decides the order of the renumbering further down and is why the unit rows
    // must be deleted between runs.
    exec(h, "CREATE UNIQUE INDEX k ON lines (owner, item)");
    exec(h, "CREATE TABLE docs (owner INTEGER PRIMARY KEY, tax REAL, total REAL)");
    exec(h, "INSERT INTO docs VALUES (1, 0, 0)");
    exec(h, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    // One prepared statement serves all 1,000 rows; it has to be reset after each step before the
    // next number can be bound.
    sqlite3_prepare_v2(h, "INSERT INTO lines VALUES (1, ?, 'P', 'Line', 2, 10, 9.99)", -1, &ins, nullptr);
    for (int i = 1; i <= 1000; ++i) {
        sqlite3_bind_int(ins, 1, i);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec(h, "COMMIT");
    const double read = timeIt(9, {}, [&] {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, "SELECT * FROM lines WHERE owner = 1 ORDER BY item", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_finalize(s);
    });
    // Each run appends for good: the nine runs take the table from 1,000 to 1,009 lines, numbered
    // without a gap.
    const double add = timeIt(9, {}, [&] {
        exec(h, "BEGIN IMMEDIATE");
        exec(h, "INSERT INTO lines SELECT 1, Max(item) + 1, 'P', 'Line', 2, 10, 9.99 FROM lines WHERE owner = 1");
        // Recomputes both sums over all lines of the owner. One line of 2 x 9.99 at 10 percent
        // adds 1.998 to the tax and 21.978 to the total.
        exec(h, "UPDATE docs SET (tax, total) = (SELECT Sum(price * quantity * tax / 100), "
                "Sum(price * quantity * (1 + tax / 100)) FROM lines WHERE owner = 1) WHERE owner = 1");
        exec(h, "COMMIT");
    });
    const double del = timeIt(9, {}, [&] {
        exec(h, "BEGIN IMMEDIATE");
        exec(h, "DELETE FROM lines WHERE owner = 1 AND item = 500");
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, "SELECT item FROM lines WHERE owner = 1 AND item > 500 ORDER BY item", -1, &s, nullptr);
        // The numbers are collected before any update, so the query is not walking rows whose key
        // is being changed.
        std::vector<int> items;
        while (sqlite3_step(s) == SQLITE_ROW)
            items.push_back(sqlite3_column_int(s, 0));
        sqlite3_finalize(s);
        sqlite3_stmt* u = nullptr;
        sqlite3_prepare_v2(h, "UPDATE lines SET item = ? WHERE owner = 1 AND item = ?", -1, &u, nullptr);
        // Must go upwards: 501 moves into the free 500, then 502 into the free 501. In the other
        // direction 1009 would meet the existing 1008 and break the unique index.
        for (int item : items) {
            sqlite3_bind_int(u, 1, item - 1);
            sqlite3_bind_int(u, 2, item);
            sqlite3_step(u);
            sqlite3_reset(u);
        }
        sqlite3_finalize(u);
        exec(h, "UPDATE docs SET (tax, total) = (SELECT Sum(price * quantity * tax / 100), "
                "Sum(price * quantity * (1 + tax / 100)) FROM lines WHERE owner = 1) WHERE owner = 1");
        exec(h, "COMMIT");
    });
    // The set-up removes the previous run's rows outside the measured time; without it the second
    // run would hit the unique index. Owner 2 keeps these rows apart from the lines of owner 1.
    const double units = timeIt(5, [&] { exec(h, "DELETE FROM lines WHERE owner = 2"); }, [&] {
        exec(h, "BEGIN IMMEDIATE");
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO lines VALUES (2, ?, 'P', 'Unit', 1, 0, 9.99)", -1, &s, nullptr);
        for (int i = 1; i <= 1000; ++i) {
            sqlite3_bind_int(s, 1, i);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        exec(h, "COMMIT");
    });
    std::printf("raw SQLite: read 1,000 lines %.2f ms, add a line with sums %.2f ms, delete line 500 and renumber %.2f ms, "
                "insert 1,000 rows in one transaction %.2f ms\n",
                read, add, del, units);
    // SQLite refuses to close a connection with open statements, so every statement above is
    // finalized first.
    sqlite3_close(h);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when the application object is built, so this has to come first. It
    // lets the windows be built without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    db::Database::Options options;
    options.create = true;
    auto database = db::Database::Open(dir.filePath("orvane3.mdb"), options);
    orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
    // The session and the shared database of the controls are set before the first window is made.
    orvane::session().AppDatabase = database;
    orvane::session().DatabasePath = dir.path();
    orvane::session().LoginUserId = "bench";
    ui::DataControl::ShareDatabase(database);

    QElapsedTimer fill;
    fill.start();
    // One transaction for the whole fill, so that more than 200,000 inserts do not each pay for a
    // commit.
    database->BeginTrans();
    for (int n = 1; n <= 100000; ++n)
        database->Execute("INSERT INTO Orders (OrderNo, Supplier, Status) VALUES (?, 'COMPU', 'OPEN')", {n});
    for (int i = 1; i <= 1000; ++i)
        database->Execute("INSERT INTO Order_Items VALUES (1, ?, 'P', 'Line', 2, 10, 9.99)", {i});
    for (int n = 1; n <= 100000; ++n)
        database->Execute("INSERT INTO Items (ItemId, ProductCode, OrderNo) VALUES (?, 'X', ?)",
                          {QString::asprintf("%06d", n), n});
    database->Execute("INSERT INTO Products (ProductCode, Description, Serialized, WarrantyDays) VALUES ('P', 'Unit', -1, 365)");
    database->Execute("INSERT INTO Orders (OrderNo, Supplier) VALUES (200000, 'COMPU')");
    // A single line with quantity 1000 of a serialized product: the booking below is expected to
    // make 1,000 units from it.
    database->Execute("INSERT INTO Order_Items VALUES (200000, 1, 'P', 'Units', 1000, 0, 9.99)");
    database->CommitTrans();
    std::printf("filled 100,000 orders, 1,000 lines and 100,000 items in %.0f ms\n", fill.nsecsElapsed() / 1e6);

    RegisterPurchasingWindows();
    double openWindow = 0;
    double openOrder = 0;
    {
        std::vector<double> windowMs, orderMs;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            auto* w = orvane::ShowRecordWindowAs<PurchaseWindow>("Order", nullptr);
            w->NotifyActivated();
            windowMs.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            // Order 1 is the one with 1,000 lines. Events are processed before the clock is read,
            // so work that the tab change has queued counts too.
            w->GoToKey("1");
            w->SSTab1()->setCurrentIndex(1);
            app.processEvents();
            orderMs.push_back(t.nsecsElapsed() / 1e6);
            w->UnloadForm();
            // Deferred deletes wait for an event loop that is not running here, so they are sent
            // by hand; a window queued for deletion is gone before the next run starts.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        openWindow = median(windowMs);
        std::vector<double> buildMs;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            // Only the constructor is timed, not the showing or the activation included in the
            // window figure above.
            auto* w = new PurchaseWindow(DocKind::Order);
            buildMs.push_back(t.nsecsElapsed() / 1e6);
            delete w;
        }
        std::printf("of which building the window's controls: %.1f ms\n", median(buildMs));
        openOrder = median(orderMs);
    }
    // Nine additions followed by nine deletions, the same sequence as in rawBaseline(), so both
    // sides work on 1,000 to 1,009 lines. They come after the window runs, which therefore show
    // the order at 1,000 lines.
    const double add = timeIt(9, {}, [&] { AddItemLine(*database, DocKind::Order, 1, {0, "P", "Line", 2, 10, 9.99}); });
    const double del = timeIt(9, {}, [&] { DeleteItemLine(*database, DocKind::Order, 1, 500); });
    std::printf("orders window over 100,000 orders: open %.1f ms; order of 1,000 lines shown with its Items tab %.1f ms; "
                "add a line with its totals %.1f ms; delete line 500 with the renumbering and totals %.1f ms\n",
                openWindow, openOrder, add, del);

    std::vector<double> book, cancel;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        // Each booking is cancelled in the same turn with the run it returned, so that the next
        // one does not pile up on it.
        const BookingRun r = BookDeliveredGoods(*database, 200000, QDate(2026, 6, 1));
        book.push_back(t.nsecsElapsed() / 1e6);
        // Speaks up only when the count is not the expected 1,000, as the time would then stand
        // for a different amount of work.
        if (r.unitKeys.size() != 1000)
            std::printf("booked %d units\n", int(r.unitKeys.size()));
        t.restart();
        CancelBooking(*database, r);
        cancel.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("booking 1,000 units into 100,000 items %.1f ms, its Cancel %.1f ms\n", median(book), median(cancel));
    rawBaseline(dir.path());
    // The session's reference is dropped before the database is closed, so the global does not go
    // on pointing to a closed one.
    orvane::session() = orvane::Session{};
    database->Close();
    return 0;
}
