// The end-user access program on a database of 100,000 outstanding
// requests of 1,000 users (100 each), built once under the temporary folder
// orvane-bench-useraccess: the main window's list of one user's requests
// opened and walked as the grid reads it, and the same statement on raw
// SQLite; then one registration's counter number and insert through a
// record set, beside the raw counter update and insert.
//
//   cmake -DORVANE_BENCH=ON ... && ninja bench_useraccess && ./bench/useraccess/bench_useraccess

#include "common/Counters.h"
#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/JetSql.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// RawSqliteRegister writes this number out in its closing statements, so both places have to
// change together. The built mark does not record it, so an existing folder keeps its old size
// until deleted.
constexpr int kRows = 100000;
constexpr int kUsers = 1000;

QString Folder()
{
    return QDir::temp().filePath(QStringLiteral("orvane-bench-useraccess"));
}

// Numbers wrap at 1,000, so requests 42, 1042 and so on up to 99042 belong to user42, and request
// 1000 belongs to user0.
QString User(int n)
{
    return QStringLiteral("user%1").arg(n % kUsers);
}

// Builds the file if its mark is missing and keeps one connection open for the rest of the
// program. The mark is made after commit and close, so an interrupted build is thrown away and
// repeated instead of reused.
std::shared_ptr<db::Database> Requests()
{
    static std::shared_ptr<db::Database> open;
    if (open)
        return open;
    const QString done = Folder() + QStringLiteral("/built");
    if (!QFile::exists(done)) {
        QDir(Folder()).removeRecursively();
        QDir().mkpath(Folder());
        db::Database::Options o;
        o.create = true;
        auto database = db::Database::Open(orvane::DatabaseFile(Folder()), o);
        orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
        database->BeginTrans();
        for (int n = 1; n <= kRows; ++n)
            database->Execute("INSERT INTO Current_Requests (RequestNo, Requested, UserId, Status, Description, "
                              "Department) VALUES (?, ?, ?, 'Open', ?, 'FIN')",
                              {n, db::jet::WallClock(QDate(2026, 1, 1), QTime(9, 0)).addSecs(60LL * n), User(n),
                               QStringLiteral("Screen flickers on desk %1").arg(n)});
        // Starts the counter at the last number filled in, so the first registration gets 100001
        // and does not collide with a row.
        database->Execute("INSERT INTO Counters (FileName, LastNumber) VALUES ('Current_Requests', ?)", {kRows});
        database->CommitTrans();
        database->Close();
        QFile mark(done);
        mark.open(QIODevice::WriteOnly);
    }
    open = db::Database::Open(orvane::DatabaseFile(Folder()));
    return open;
}

const QString kList = QStringLiteral("SELECT * FROM Current_Requests WHERE USERID = ? ORDER BY REQUESTNO");

void UserListOpenAndWalk(benchmark::State& state)
{
    auto database = Requests();
    int rows = 0;
    for (auto _ : state) {
        auto rs = database->OpenRecordset(kList, db::RecordsetType::Dynaset, {User(42)});
        rows = 0;
        for (; !rs->AtEOF(); rs->MoveNext(), ++rows)
            benchmark::DoNotOptimize(rs->Text(7));
        rs->Close();
        database->Idle();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(UserListOpenAndWalk)->Unit(benchmark::kMillisecond);

void RawSqliteUserList(benchmark::State& state)
{
    // Makes sure the file exists and is filled before it is opened read-only.
    Requests();
    sqlite3* raw = nullptr;
    sqlite3_open_v2(orvane::DatabaseFile(Folder()).toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    db::jet::RegisterFunctions(raw); // the text columns' collation
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "SELECT * FROM Current_Requests WHERE UserId = ? ORDER BY RequestNo", -1, &st, nullptr);
    const QByteArray user = User(42).toUtf8();
    int rows = 0;
    for (auto _ : state) {
        // The array named user lives until the statement is finalized, so SQLITE_STATIC can spare
        // SQLite a copy.
        sqlite3_bind_text(st, 1, user.constData(), int(user.size()), SQLITE_STATIC);
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Reads the same column position as the record set walk, so that both sides fetch a
            // text from each row.
            benchmark::DoNotOptimize(sqlite3_column_text(st, 7));
            ++rows;
        }
        sqlite3_reset(st);
    }
    state.counters["rows"] = rows;
    sqlite3_finalize(st);
    sqlite3_close(raw);
}
BENCHMARK(RawSqliteUserList)->Unit(benchmark::kMillisecond);

// A registration as the window stores it: a counter number, then the row
// added through the table's record set.
void RegisterRequest(benchmark::State& state)
{
    auto database = Requests();
    // The record set stays open over the rounds, so opening the table is not part of a
    // registration's figure.
    auto table = database->OpenRecordset(QStringLiteral("Current_Requests"), db::RecordsetType::Dynaset);
    for (auto _ : state) {
        const std::int32_t number = orvane::GetNextNumber(*database, QStringLiteral("Current_Requests"));
        table->AddNew();
        table->SetValue(QStringLiteral("RequestNo"), number);
        table->SetValue(QStringLiteral("UserId"), User(42));
        table->SetValue(QStringLiteral("Status"), QStringLiteral("new"));
        table->SetValue(QStringLiteral("Description"), QStringLiteral("Registered"));
        table->Update();
    }
    table->Close();
    // The new rows belong to user42, whose list UserListOpenAndWalk measures, and later runs reuse
    // the file. Deleting them and setting the counter back restores 100 requests a user and makes
    // the next registration 100001 again.
    database->Execute("DELETE FROM Current_Requests WHERE RequestNo > ?", {kRows});
    database->Execute("UPDATE Counters SET LastNumber = ? WHERE FileName = 'Current_Requests'", {kRows});
}
BENCHMARK(RegisterRequest)->Unit(benchmark::kMicrosecond);

void RawSqliteRegister(benchmark::State& state)
{
    Requests();
    sqlite3* raw = nullptr;
    sqlite3_open_v2(orvane::DatabaseFile(Folder()).toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    db::jet::RegisterFunctions(raw);
    // In WAL mode with synchronous=NORMAL SQLite does not flush to disk at each commit, so the
    // figure is not ruled by the disk's sync time.
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* bump = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(raw, "UPDATE Counters SET LastNumber = LastNumber + 1 WHERE FileName = 'Current_Requests' "
                            "RETURNING LastNumber", -1, &bump, nullptr);
    sqlite3_prepare_v2(raw, "INSERT INTO Current_Requests (RequestNo, UserId, Status, Description) "
                            "VALUES (?, 'user42', 'new', 'Registered')", -1, &insert, nullptr);
    for (auto _ : state) {
        // Takes the write lock at once instead of at the first write inside the transaction.
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_step(bump);
        // The column is valid until the reset, so it is read first; the reset then ends the
        // UPDATE, which would otherwise still be open at the COMMIT.
        const int number = sqlite3_column_int(bump, 0);
        sqlite3_reset(bump);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        // The insert runs outside the explicit transaction and commits by itself, so a
        // registration here costs two commits.
        sqlite3_bind_int(insert, 1, number);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(bump);
    sqlite3_finalize(insert);
    // Takes back the added rows and the counter as RegisterRequest does, once both statements are
    // finalized.
    sqlite3_exec(raw, "DELETE FROM Current_Requests WHERE RequestNo > 100000; "
                      "UPDATE Counters SET LastNumber = 100000 WHERE FileName = 'Current_Requests'",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}
BENCHMARK(RawSqliteRegister)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
