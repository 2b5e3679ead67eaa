// One escalation scan of 100,000 outstanding requests of which 1,000 are
// past their lead time, with the resident memory after the scans; then
// 1,000 scans in a row to show the memory stays flat; and the same walk on
// raw SQLite as the baseline. Run by hand:
//   cmake -DORVANE_BENCH=ON ... && ninja bench_alarms && ./bench/alarms/bench_alarms
#include "alarms/Alerts.h"
#include "alarms/EscalationScan.h"
#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/JetSql.h"
#include "db/JetValue.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace orvane::alarms;

constexpr int kRequests = 100000;
constexpr int kEscalating = 1000;
const QDateTime kNow(QDate(2026, 12, 21), QTime(12, 0));

class CountingSender : public AlertSender {
public:
    mail::Status Send(const QString&, const QString&, const QString& text) override
    {
        ++sent;
        bytes += text.size();
        return mail::Status::success();
    }
    long sent = 0;
    long bytes = 0;
};

double ResidentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct World {
    QTemporaryDir dir;
    std::shared_ptr<db::Database> database;
    std::vector<PriorityRule> rules;

    World()
    {
        db::Database::Options options;
        options.create = true;
        database = db::Database::Open(orvane::DatabaseFile(dir.path()), options);
        orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
        database->Execute(QStringLiteral("INSERT INTO Priority (Priority, Description, LeadTime, NewPriority) VALUES ('1', 'High', 4, '2')"));
        database->Execute(QStringLiteral("INSERT INTO Priority (Priority, Description, LeadTime, NewPriority) VALUES ('2', 'Normal', 48, '3')"));
        database->Execute(QStringLiteral("INSERT INTO Users (UserId, UserName, MailAddress) VALUES ('u1', 'Pat', 'pat@example.org')"));
        database->Execute(QStringLiteral("INSERT INTO Personnel (Name, UserId) VALUES ('Pat', 'u1')"));
        db::Transaction tx(*database);
        // Every tenth request of the first 10,000 is past its lead time;
        // the rest were logged an hour ago or carry the slow priority.
        for (int no = 1; no <= kRequests; ++no) {
            const bool due = no <= kEscalating * 10 && no % 10 == 0;
            const QDateTime requested = due ? kNow.addSecs(-5 * 3600) : kNow.addSecs(-3600);
            database->Execute(QStringLiteral("INSERT INTO Current_Requests (RequestNo, Requested, Priority, Personnel, "
                                             "Description, Contact, Telephone) VALUES (?, ?, ?, 'Pat', 'Printer jams', 'Lee', '555-0100')"),
                              {no, db::jet::StorageDate(requested), due || no % 2 ? QStringLiteral("1") : QStringLiteral("2")});
        }
        tx.Commit();
        rules = LoadPriorityRules(*database);
    }

    // Puts the escalated requests back as they were.
    void Reset()
    {
        database->Execute(QStringLiteral("UPDATE Current_Requests SET Priority = '1', LastEscalated = Null WHERE LastEscalated Is Not Null"));
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

void BM_ScanRequests(benchmark::State& state)
{
    World& w = TheWorld();
    CountingSender sender;
    int escalated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.Reset();
        state.ResumeTiming();
        const ScanResult r = ScanRequests(*w.database, w.rules, {}, [] { return kNow; }, sender);
        escalated = r.counts.escalated;
    }
    state.counters["escalated"] = escalated;
    state.counters["mails"] = double(sender.sent) / double(state.iterations());
    state.counters["rss_MB"] = ResidentMb();
}
BENCHMARK(BM_ScanRequests)->Unit(benchmark::kMillisecond)->Iterations(10);

// The walk alone: the same scan with no rules, so nothing escalates.
void BM_ScanWalkOnly(benchmark::State& state)
{
    World& w = TheWorld();
    CountingSender sender;
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanRequests(*w.database, {}, {}, [] { return kNow; }, sender).counts.seen);
}
BENCHMARK(BM_ScanWalkOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

// The scan of the same 100,000 requests of which 16,640 are past their
// scheduled time (a schedule alert each), beside raw SQLite reading the
// same rows and, for each late one, its alert's columns by key.
void BM_ScanWithScheduleAlerts(benchmark::State& state)
{
    World& w = TheWorld();
    w.database->Execute(QStringLiteral("UPDATE Current_Requests SET Scheduled = ? WHERE RequestNo > ? AND RequestNo <= ?"),
                        {db::jet::StorageDate(kNow.addSecs(-600)), kRequests - 16640, kRequests});
    CountingSender sender;
    int late = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.Reset();
        state.ResumeTiming();
        late = ScanRequests(*w.database, {}, {}, [] { return kNow; }, sender).counts.pastScheduled;
    }
    state.counters["past_scheduled"] = late;
    state.counters["mails"] = double(sender.sent) / double(state.iterations());
    w.database->Execute(QStringLiteral("UPDATE Current_Requests SET Scheduled = Null"));
}
BENCHMARK(BM_ScanWithScheduleAlerts)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScanWithScheduleAlertsRaw(benchmark::State& state)
{
    World& w = TheWorld();
    w.database->Execute(QStringLiteral("UPDATE Current_Requests SET Scheduled = ? WHERE RequestNo > ? AND RequestNo <= ?"),
                        {db::jet::StorageDate(kNow.addSecs(-600)), kRequests - 16640, kRequests});
    sqlite3* h = nullptr;
    sqlite3_open_v2(orvane::DatabaseFile(w.dir.path()).toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    db::jet::RegisterFunctions(h);
    const QByteArray now = db::jet::StorageDate(kNow).toUtf8();
    int late = 0;
    for (auto _ : state) {
        late = 0;
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(h, "SELECT RequestNo, Requested, Priority, Scheduled, LastEscalated FROM Current_Requests", -1, &read, nullptr);
        sqlite3_stmt* alert = nullptr;
        sqlite3_prepare_v2(h, "SELECT Description, Contact, Telephone, Personnel, Allocated, Scheduled, WorkGroup, "
                              "EscalationId FROM Current_Requests WHERE RequestNo = ?", -1, &alert, nullptr);
        while (sqlite3_step(read) == SQLITE_ROW) {
            const char* scheduled = reinterpret_cast<const char*>(sqlite3_column_text(read, 3));
            if (!scheduled || std::strcmp(scheduled, now.constData()) >= 0)
                continue;
            sqlite3_bind_int(alert, 1, sqlite3_column_int(read, 0));
            if (sqlite3_step(alert) == SQLITE_ROW)
                for (int i = 0; i < 8; ++i)
                    benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(alert, i))));
            sqlite3_reset(alert);
            ++late;
        }
        sqlite3_finalize(read);
        sqlite3_finalize(alert);
    }
    sqlite3_close(h);
    state.counters["past_scheduled"] = late;
    w.database->Execute(QStringLiteral("UPDATE Current_Requests SET Scheduled = Null"));
}
BENCHMARK(BM_ScanWithScheduleAlertsRaw)->Unit(benchmark::kMillisecond)->Iterations(5);

// 1,000 scans in a row (none escalating after the first): resident memory
// after the 10th and after the 1,000th.
void BM_ThousandScans(benchmark::State& state)
{
    World& w = TheWorld();
    CountingSender sender;
    for (auto _ : state) {
        w.Reset();
        double after10 = 0;
        for (int i = 1; i <= 1000; ++i) {
            ScanRequests(*w.database, w.rules, {}, [] { return kNow; }, sender);
            if (i == 10)
                after10 = ResidentMb();
        }
        state.counters["rss_after_10_MB"] = after10;
        state.counters["rss_after_1000_MB"] = ResidentMb();
    }
}
BENCHMARK(BM_ThousandScans)->Unit(benchmark::kSecond)->Iterations(1);

// The same walk on raw SQLite: read the five columns of every row, judge
// the lead time and write the due rows, one short transaction each.
void BM_RawSqliteBaseline(benchmark::State& state)
{
    World& w = TheWorld();
    sqlite3* h = nullptr;
    sqlite3_open_v2(orvane::DatabaseFile(w.dir.path()).toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    db::jet::RegisterFunctions(h);   // the text columns' collation
    sqlite3_busy_timeout(h, 5000);
    sqlite3_exec(h, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);   // as the layer runs
    const QByteArray cutoff = db::jet::StorageDate(kNow.addSecs(-4 * 3600)).toUtf8();
    int escalated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.Reset();
        state.ResumeTiming();
        escalated = 0;
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(h, "SELECT RequestNo, Requested, Priority, Scheduled, LastEscalated FROM Current_Requests", -1, &read, nullptr);
        sqlite3_stmt* write = nullptr;
        sqlite3_prepare_v2(h, "UPDATE Current_Requests SET Priority = '2', LastEscalated = ? WHERE RequestNo = ?", -1, &write, nullptr);
        std::vector<int> due;
        while (sqlite3_step(read) == SQLITE_ROW) {
            const char* requested = reinterpret_cast<const char*>(sqlite3_column_text(read, 1));
            const char* priority = reinterpret_cast<const char*>(sqlite3_column_text(read, 2));
            if (!requested || !priority || std::strcmp(priority, "1") != 0)
                continue;
            // Stored dates sort as text: older than four hours is below the cut-off.
            if (std::strcmp(requested, cutoff.constData()) < 0)
                due.push_back(sqlite3_column_int(read, 0));
        }
        sqlite3_finalize(read);
        const QByteArray stamp = db::jet::StorageDate(kNow).toUtf8();
        for (int no : due) {
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_bind_text(write, 1, stamp.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_int(write, 2, no);
            sqlite3_step(write);
            sqlite3_reset(write);
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            ++escalated;
        }
        sqlite3_finalize(write);
    }
    sqlite3_close(h);
    state.counters["escalated"] = escalated;
}
BENCHMARK(BM_RawSqliteBaseline)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    // As ovalarms does: the local zone is read once (see alarms/main.cpp).
    if (!std::getenv("TZ"))
        setenv("TZ", ":/etc/localtime", 0);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
