// Figures for the database layer on a table shaped like Current_Requests
// (37 columns, realistic values), each beside raw SQLite on the same file in
// the same run, with the ratio printed at the end.
//
// The databases (10,000, 100,000 and 1,000,000 requests) are built once in
// $ORVANE_BENCH_DIR (default: <temp>/orvane-bench) and kept for later runs;
// building is never part of a timed figure. Run by hand: ./bench_db
// (--benchmark_filter=... picks figures as usual).

#include "common/Counters.h"
#include "common/Lookups.h"
#include "db/Database.h"
#include "db/JetSql.h"
#include "db/Recordset.h"
#include "db/JetValue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

// Times the same work through the database layer and through plain SQLite, on one kept file per
// size. Layer and Raw each hold one open connection per size, and DatabaseFile builds the file
// behind them when it is missing. Register names the runs figure/layer/rows and figure/raw/rows;
// those names are what RatioReporter later uses to pair them. Runs share the files, so the row
// inserts are rolled back, while the counter and the UserId index do change the kept file.
constexpr int kSizes[] = {10000, 100000, 1000000};

// A size of 0 stands for the types declared here without a length, such as dates and numbers.
db::FieldDef F(const char* name, db::FieldType type, int size = 0)
{
    db::FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    return f;
}

// An index on one field; a primary one is also unique, any other allows duplicates.
db::IndexDef Index(const char* name, const char* field, bool primary)
{
    db::IndexDef i;
    i.name = QString::fromLatin1(name);
    i.primary = primary;
    i.unique = primary;
    i.fields = {QString::fromLatin1(field)};
    return i;
}

// The column order is a contract: RequestValues lists its values in this order, InsertText has one
// mark per column and names no columns, and the benchmarks read column 7, counted from 0, as the
// Description.
db::TableDef RequestTable()
{
    using T = db::FieldType;
    db::TableDef t;
    t.name = QStringLiteral("Current_Requests");
    t.fields = {F("RequestNo", T::Long),          F("Requested", T::Date),        F("RequestType", T::Text, 30),
                F("System", T::Text, 30),         F("Product", T::Text, 30),      F("Priority", T::Text, 10),
                F("Status", T::Text, 10),         F("Description", T::Text, 255), F("UserId", T::Text, 20),
                F("Department", T::Text, 30),     F("Sub-Department", T::Text, 30), F("Location", T::Text, 30),
                F("ItemId", T::Text, 20),         F("NetworkId", T::Text, 20),    F("Contact", T::Text, 30),
                F("Telephone", T::Text, 20),      F("NotifyUser", T::Boolean),    F("DownFlag", T::Boolean),
                F("Allocated", T::Date),          F("WorkGroup", T::Text, 30),    F("Personnel", T::Text, 50),
                F("RefNo", T::Text, 20),          F("AllocateNotes", T::Text, 255), F("Scheduled", T::Date),
                F("ScheduleNotes", T::Text, 255), F("EscalationId", T::Text, 10), F("Completed", T::Date),
                F("ResolutionCode", T::Text, 10), F("Resolution", T::Text, 255),  F("LeadTime", T::Double),
                F("DownTime", T::Double),         F("ResponseTime", T::Double),   F("HoursWorked", T::Double),
                F("RequestCost", T::Currency),    F("LastEscalated", T::Date),    F("LinkId", T::Text, 10),
                F("Notes", T::Memo)};
    t.indexes = {Index("PrimaryKey", "RequestNo", true), Index("Status", "Status", false)};
    return t;
}

db::TableDef CounterTable()
{
    db::TableDef t;
    t.name = QStringLiteral("Counters");
    t.fields = {F("FileName", db::FieldType::Text, 50), F("LastNumber", db::FieldType::Long)};
    t.indexes = {Index("PrimaryKey", "FileName", true)};
    return t;
}

// Indexed with n % 6 here and n % 7 below, so the lengths of these arrays must stay in step with
// the divisors in RequestValues.
const char* const kSystems[] = {"Desktop", "Laptop", "Printer", "Network", "Telephone", "Server"};
// Entries 2 and 6 contain the word printer, once with a capital, so a search that ignores case
// finds the requests with n % 7 equal to 2 or 6.
const char* const kProblems[] = {"Screen flickers", "Will not start", "Printer jams on every page", "No network",
                                 "Slow to log in", "Keyboard missing keys", "Cannot print to the printer on floor 2"};

// The values of request n: one in seven descriptions names a printer.
QVariantList RequestValues(int n)
{
    // One request every ten minutes: request 7 is logged at 10:10 on 1 January 2025, has System
    // Laptop, Product PC-207, Status Hold, Description "Screen flickers (request 7)", UserId user7
    // and ItemId 000007. The LL keeps the product out of int, which would overflow above n =
    // 3,579,139.
    const QDateTime at = db::jet::WallClock(QDate(2025, 1, 1), QTime(9, 0)).addSecs(600LL * n);
    return {n, at, "Hardware", kSystems[n % 6], QStringLiteral("PC-%1").arg(200 + n % 40), "2-MEDIUM",
            n % 7 ? "Open" : "Hold", QStringLiteral("%1 (request %2)").arg(QLatin1String(kProblems[n % 7])).arg(n),
            QStringLiteral("user%1").arg(n % 500), "Finance", "Payroll", "Head Office",
            QStringLiteral("%1").arg(n % 9000, 6, 10, QLatin1Char('0')), "NET01", "Jo Bloggs", "555-0100", true, false,
            at.addSecs(1800), "Desktop Support", "Sam Support", "", "", QVariant(), "", "E1", QVariant(), "", "", 0.0,
            0.0, 0.5, 1.25, 45.0, QVariant(), "", "Notes of the request"};
}

QString InsertText()
{
    // The 37 marks must equal the number of columns in RequestTable, since an INSERT without a
    // column list needs a value for each of them.
    QStringList marks;
    for (int i = 0; i < 37; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO Current_Requests VALUES (%1)").arg(marks.join(','));
}

QString BenchDir()
{
    const QString dir = qEnvironmentVariableIsSet("ORVANE_BENCH_DIR") ? qEnvironmentVariable("ORVANE_BENCH_DIR")
                                                                      : QDir::temp().filePath(QStringLiteral("orvane-bench"));
    // Creates missing parent folders as well, and does nothing when the folder is already there.
    QDir().mkpath(dir);
    return dir;
}

// The database of n requests, built (under another name, then renamed) only
// when it is not there yet.
QString DatabaseFile(int rows)
{
    const QString path = QDir(BenchDir()).filePath(QStringLiteral("requests-%1.mdb").arg(rows));
    // Only the presence of the file is checked. After a change to RequestTable or RequestValues
    // the kept files still hold the old layout and data until they are deleted.
    if (QFileInfo::exists(path))
        return path;
    // The final name appears only after the build has run through, so an interrupted build leaves
    // a .building file that the next run removes, not a half-filled database that would be taken
    // as ready.
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    std::fprintf(stderr, "building %s once ...\n", qPrintable(path));
    {
        // The block ends the life of this handle before the file is renamed.
        db::Database::Options o;
        o.create = true;
        auto d = db::Database::Open(building, o);
        d->CreateTable(RequestTable());
        d->CreateTable(CounterTable());
        // The counter starts at the highest request number, so the next one drawn from a fresh
        // file of 10,000 rows is 10,001.
        d->Execute(QStringLiteral("INSERT INTO Counters (FileName, LastNumber) VALUES ('Current_Requests', ?)"), {rows});
        const QString insert = InsertText();
        // One transaction for all rows; otherwise SQLite would commit up to a million times, once
        // per insert.
        d->BeginTrans();
        for (int n = 1; n <= rows; ++n)
            d->Execute(insert, RequestValues(n));
        d->CommitTrans();
    }
    QFile::rename(building, path);
    return path;
}

// Opens the database of a size on first use and keeps it for the rest of the program, so
// benchmarks of the same size share one connection and what it has cached. The first lookup in the
// map creates an empty pointer, which is what the test below finds.
std::shared_ptr<db::Database> Layer(int rows)
{
    static std::map<int, std::shared_ptr<db::Database>> open;
    auto& d = open[rows];
    if (!d)
        d = db::Database::Open(DatabaseFile(rows));
    return d;
}

// A raw connection on the same file, as a program written straight on
// SQLite would hold it.
sqlite3* Raw(int rows)
{
    static std::map<int, sqlite3*> open;
    // A reference into the map: a new slot starts as null, and the open call below writes the
    // handle straight into it.
    auto& h = open[rows];
    if (!h) {
        sqlite3_open_v2(DatabaseFile(rows).toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        // The layer holds its own connection to the same file, so a lock can be met here; wait up
        // to five seconds for it instead of failing at once.
        sqlite3_busy_timeout(h, 5000);
        db::jet::RegisterFunctions(h);   // the text columns' collation
        sqlite3_exec(h, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);   // as the layer's connections
    }
    return h;
}

// Stops the program on bad SQL, so that a statement that never ran cannot show up as a fast
// figure. The caller finalizes the statement.
sqlite3_stmt* Prepare(sqlite3* h, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(h));
        std::abort();
    }
    return s;
}

// Reads every column of the row a raw statement stands on.
void ReadRawRow(sqlite3_stmt* s)
{
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
        // Reads by the type stored in the row. Text is turned into a QString, so the raw side also
        // pays for a conversion to a Qt value, and the copy outlives the next step, which
        // invalidates SQLite's own pointer.
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(s, i)); break;
        case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(s, i)); break;
        case SQLITE_NULL: break;
        default: benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)))); break;
        }
    }
}

// Fetches every column, as ReadRawRow does, so that both sides read whole rows.
void ReadLayerRow(db::Recordset& rs)
{
    for (int i = 0; i < rs.FieldCount(); ++i)
        benchmark::DoNotOptimize(rs.Value(i));
}

// For statements without results; like Prepare, it stops the program on failure, so a BEGIN or
// ROLLBACK that fails cannot go unnoticed.
void Exec(sqlite3* h, const char* sql)
{
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(h));
        std::abort();
    }
}

// ---- the figures: each a layer run and a raw run ----

void Open50(benchmark::State& state, int rows, const char* where, const char* rawSql)
{
    auto d = Layer(rows);
    for (auto _ : state) {
        // The layer gets no row limit: it opens the whole set and the loop below stops after 50
        // rows, or earlier at the end. The raw statement says LIMIT 50 itself.
        auto rs = d->OpenRecordset(QStringLiteral("Select * From Current_Requests%1 Order By RequestNo").arg(QLatin1String(where)));
        for (int row = 0; row < 50 && !rs->AtEOF(); ++row) {
            ReadLayerRow(*rs);
            rs->MoveNext();
        }
        // Close and Idle stand inside the timed loop, so the figure covers the full life of the
        // set, as the raw figure covers prepare to finalize.
        rs->Close();
        d->Idle();
    }
    // Open50 and Open50Raw share one parameter list, and each ignores the text meant for the
    // other.
    Q_UNUSED(rawSql);
}

void Open50Raw(benchmark::State& state, int rows, const char* where, const char* rawSql)
{
    sqlite3* h = Raw(rows);
    Q_UNUSED(where);
    for (auto _ : state) {
        // Prepared anew in each iteration, as the counterpart of opening the recordset; the LIMIT
        // in the SQL ends the loop.
        sqlite3_stmt* s = Prepare(h, rawSql);
        while (sqlite3_step(s) == SQLITE_ROW)
            ReadRawRow(s);
        sqlite3_finalize(s);
    }
}

// A listing scrolled to the middle: an open set placed at the row half way
// down and that row read, beside raw SQLite's OFFSET on the same order.
void ReachMiddle(benchmark::State& state, int rows)
{
    auto d = Layer(rows);
    // Opened once before the loop, so the figure is the move and the read without the opening.
    auto rs = d->OpenRecordset(QStringLiteral("Select * From Current_Requests Order By RequestNo"));
    int step = 0;
    for (auto _ : state) {
        // Around the middle, never twice the same page.
        rs->SetAbsolutePosition(rows / 2 + (step++ % 20) * 97);
        ReadLayerRow(*rs);
    }
}

void ReachMiddleRaw(benchmark::State& state, int rows)
{
    sqlite3* h = Raw(rows);
    // Kept for the whole run like the open recordset on the layer side.
    sqlite3_stmt* s = Prepare(h, "SELECT * FROM Current_Requests ORDER BY RequestNo LIMIT 1 OFFSET ?");
    int step = 0;
    for (auto _ : state) {
        // Walks the same 20 positions as ReachMiddle: with 10,000 rows 5000, 5097 and so on to
        // 6843, then 5000 again. SQLite steps over the skipped rows one by one, so the cost grows
        // with the offset.
        sqlite3_bind_int(s, 1, rows / 2 + (step++ % 20) * 97);
        if (sqlite3_step(s) == SQLITE_ROW)
            ReadRawRow(s);
        // A statement that has returned a row must be reset before it takes a new binding; without
        // this the next bind would be refused and the old offset kept.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// Ctrl+End in a listing: a fresh set moved to its last row and asked for
// its position; beside it the count SQLite makes of the set.
void LastAndPosition(benchmark::State& state, int rows)
{
    auto d = Layer(rows);
    for (auto _ : state) {
        // A new set in each iteration, so a position worked out in the iteration before is not at
        // hand in this one.
        auto rs = d->OpenRecordset(QStringLiteral("Select * From Current_Requests Order By RequestNo"));
        rs->MoveLast();
        benchmark::DoNotOptimize(rs->AbsolutePosition());
        rs->Close();
    }
}

// Stands in as the raw partner of LastAndPosition, because the position of the last row follows
// from the number of rows. SQLite stores no row count and walks a whole b-tree to answer.
void CountRaw(benchmark::State& state, int rows)
{
    sqlite3* h = Raw(rows);
    sqlite3_stmt* s = Prepare(h, "SELECT count(*) FROM Current_Requests");
    for (auto _ : state) {
        sqlite3_step(s);
        benchmark::DoNotOptimize(sqlite3_column_int(s, 0));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

void OpenAndFind(benchmark::State& state, int rows)
{
    auto d = Layer(rows);
    // PointReadRaw uses the same seed and range, so both sides ask for the same sequence of keys.
    // The range is 1 to rows, the numbers the build stored, so each search has a row to find.
    std::mt19937 random(9);
    std::uniform_int_distribution<int> key(1, rows);
    for (auto _ : state) {
        // Opening is part of this figure; FindOnOpen times the same search on a set that stays
        // open.
        auto rs = d->OpenRecordset(QStringLiteral("Select * From Current_Requests Order By RequestNo"));
        rs->FindFirst(QStringLiteral("RequestNo=%1").arg(key(random)));
        ReadLayerRow(*rs);
        rs->Close();
        d->Idle();
    }
}

// Serves as raw partner for three figures. With prepareEach the statement is prepared and
// finalized in each iteration, to set beside opening a set and searching it; without it one
// statement is reused, to set beside a search on an open set or table.
void PointReadRaw(benchmark::State& state, int rows, bool prepareEach)
{
    sqlite3* h = Raw(rows);
    std::mt19937 random(9);
    std::uniform_int_distribution<int> key(1, rows);
    const char* sql = "SELECT * FROM Current_Requests WHERE RequestNo = ?";
    sqlite3_stmt* kept = prepareEach ? nullptr : Prepare(h, sql);
    for (auto _ : state) {
        // kept is null exactly when prepareEach is set, and that decides here between a new
        // statement and the reused one, and below between finalize and reset.
        sqlite3_stmt* s = kept ? kept : Prepare(h, sql);
        sqlite3_bind_int(s, 1, key(random));
        if (sqlite3_step(s) == SQLITE_ROW)
            ReadRawRow(s);
        if (kept)
            sqlite3_reset(s);
        else
            sqlite3_finalize(s);
    }
    // Finalizing a null pointer does nothing, so this line also holds when each iteration prepared
    // its own.
    sqlite3_finalize(kept);
}

void FindOnOpen(benchmark::State& state, int rows)
{
    auto d = Layer(rows);
    auto rs = d->OpenRecordset(QStringLiteral("Select * From Current_Requests Order By RequestNo"));
    std::mt19937 random(9);
    std::uniform_int_distribution<int> key(1, rows);
    for (auto _ : state) {
        // The criterion is text built in each iteration, so the layer's handling of it is part of
        // the figure; the raw side binds an integer.
        rs->FindFirst(QStringLiteral("RequestNo=%1").arg(key(random)));
        ReadLayerRow(*rs);
    }
}

void SeekOnOpen(benchmark::State& state, int rows)
{
    auto d = Layer(rows);
    auto rs = d->OpenRecordset(QStringLiteral("Current_Requests"), db::RecordsetType::Table);
    // Seek looks in the current index, so the index has to be set before the first search.
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    std::mt19937 random(9);
    std::uniform_int_distribution<int> key(1, rows);
    for (auto _ : state) {
        rs->Seek(QStringLiteral("="), key(random));
        ReadLayerRow(*rs);
    }
}

// The key goes in as text, and the 7 picks the Description, the one column that LookupRaw reads.
void Lookup(benchmark::State& state, int rows)
{
    auto d = Layer(rows);
    std::mt19937 random(9);
    std::uniform_int_distribution<int> key(1, rows);
    for (auto _ : state)
        benchmark::DoNotOptimize(orvane::LookupFieldValue(*d, QStringLiteral("Current_Requests"), QString::number(key(random)), 7));
}

void LookupRaw(benchmark::State& state, int rows)
{
    sqlite3* h = Raw(rows);
    sqlite3_stmt* s = Prepare(h, "SELECT Description FROM Current_Requests WHERE RequestNo = ?");
    std::mt19937 random(9);
    std::uniform_int_distribution<int> key(1, rows);
    for (auto _ : state) {
        sqlite3_bind_int(s, 1, key(random));
        if (sqlite3_step(s) == SQLITE_ROW)
            benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// Draws real numbers from the kept file, so the counter need not equal the row count after a run.
// The row inserts do not depend on it: they number from the row count.
void NextNumber(benchmark::State& state, int rows)
{
    auto d = Layer(rows);
    for (auto _ : state)
        benchmark::DoNotOptimize(orvane::GetNextNumber(*d, QStringLiteral("Current_Requests")));
}

void NextNumberRaw(benchmark::State& state, int rows)
{
    sqlite3* h = Raw(rows);
    // IMMEDIATE takes the write lock at the start, so no other connection can change the counter
    // between the update and the read. From 10,000 the update makes 10,001, and the select, which
    // must come after it, returns that.
    sqlite3_stmt* begin = Prepare(h, "BEGIN IMMEDIATE");
    sqlite3_stmt* update = Prepare(h, "UPDATE Counters SET LastNumber = LastNumber + 1 WHERE FileName = 'Current_Requests'");
    sqlite3_stmt* select = Prepare(h, "SELECT LastNumber FROM Counters WHERE FileName = 'Current_Requests'");
    sqlite3_stmt* commit = Prepare(h, "COMMIT");
    for (auto _ : state) {
        sqlite3_step(begin);
        sqlite3_reset(begin);
        sqlite3_step(update);
        sqlite3_reset(update);
        if (sqlite3_step(select) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(select, 0));
        // The select has been stepped to its row but not to its end, so without the reset it would
        // still be an active read when COMMIT runs.
        sqlite3_reset(select);
        sqlite3_step(commit);
        sqlite3_reset(commit);
    }
    for (sqlite3_stmt* s : {begin, update, select, commit})
        sqlite3_finalize(s);
}

// 100,000 new rows in one transaction, rolled back so the file stays as built.
constexpr int kAdds = 100000;

void AddRows(benchmark::State& state, int rows)
{
    auto d = Layer(rows);
    // Made before the loop, so that building 100,000 lists of values is not timed. The keys start
    // at rows + 1, so they cannot collide with the stored requests as long as earlier inserts were
    // rolled back.
    std::vector<QVariantList> values;
    for (int i = 0; i < kAdds; ++i)
        values.push_back(RequestValues(rows + 1 + i));
    for (auto _ : state) {
        d->BeginTrans();
        auto rs = d->OpenRecordset(QStringLiteral("Current_Requests"));
        for (const QVariantList& row : values) {
            rs->AddNew();
            // Null values are skipped, so those columns are left as AddNew set them up.
            for (int c = 0; c < row.size(); ++c)
                if (!row.at(c).isNull())
                    rs->SetValue(c, row.at(c));
            rs->Update();
        }
        // The set is closed while the transaction is still open. The rollback that follows is not
        // timed, so the figure is the cost of adding rows without a commit.
        rs->Close();
        state.PauseTiming();
        d->Rollback();
        state.ResumeTiming();
    }
}

void AddRowsRaw(benchmark::State& state, int rows)
{
    sqlite3* h = Raw(rows);
    // The values as the layer stores them (dates as text, yes/no as -1/0),
    // made before the loop: the timed part binds typed values and steps.
    struct Bound {
        // Says which of the three members below holds the value; Null is the default and uses none
        // of them.
        enum { Null, Int, Real, Text } kind = Null;
        qint64 i = 0;
        double r = 0;
        QByteArray t;
    };
    std::vector<std::vector<Bound>> values;
    values.reserve(kAdds);
    for (int i = 0; i < kAdds; ++i) {
        std::vector<Bound> row;
        for (const QVariant& v : RequestValues(rows + 1 + i)) {
            Bound b;
            // Sorts the values by the type RequestValues gave them. Strings fall to the default
            // branch, and so does an empty QVariant, which stays Null.
            switch (v.typeId()) {
            case QMetaType::Int: b.kind = Bound::Int; b.i = v.toInt(); break;
            case QMetaType::Bool: b.kind = Bound::Int; b.i = v.toBool() ? -1 : 0; break;
            case QMetaType::Double: b.kind = Bound::Real; b.r = v.toDouble(); break;
            case QMetaType::QDateTime:
                b.kind = Bound::Text;
                b.t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
                break;
            default:
                if (!v.isNull()) {
                    b.kind = Bound::Text;
                    b.t = v.toString().toUtf8();
                }
            }
            row.push_back(std::move(b));
        }
        values.push_back(std::move(row));
    }
    // The temporary byte array lives until the end of this statement, which is long enough, since
    // Prepare has compiled the text by then.
    sqlite3_stmt* s = Prepare(h, InsertText().toUtf8().constData());
    for (auto _ : state) {
        Exec(h, "BEGIN");
        for (const std::vector<Bound>& row : values) {
            // Lists count from 0 but SQLite parameters from 1, hence c + 1.
            for (int c = 0; c < int(row.size()); ++c) {
                const Bound& b = row[size_t(c)];
                switch (b.kind) {
                // Null has to be bound explicitly: a reset keeps the bindings, so a skipped column
                // would repeat the value of the row before.
                case Bound::Null: sqlite3_bind_null(s, c + 1); break;
                case Bound::Int: sqlite3_bind_int64(s, c + 1, b.i); break;
                case Bound::Real: sqlite3_bind_double(s, c + 1, b.r); break;
                // SQLITE_STATIC makes SQLite use the bytes without copying them. They belong to
                // values, which is not changed until the statement is finalized.
                case Bound::Text: sqlite3_bind_text(s, c + 1, b.t.constData(), int(b.t.size()), SQLITE_STATIC); break;
                }
            }
            // An insert returns no rows, so anything but SQLITE_DONE is a failure, such as a
            // duplicate key; it ends the program rather than timing fewer rows.
            if (sqlite3_step(s) != SQLITE_DONE) {
                std::fprintf(stderr, "raw insert: %s\n", sqlite3_errmsg(h));
                std::abort();
            }
            sqlite3_reset(s);
        }
        // Untimed as on the layer side, so neither figure holds the end of the transaction.
        state.PauseTiming();
        Exec(h, "ROLLBACK");
        state.ResumeTiming();
    }
    sqlite3_finalize(s);
}

// Finds the line of /proc/self/status that begins with the field, which has to include its colon.
// For "VmRSS:   20480 kB" the rest is "   20480 kB"; stol skips the blanks, stops at the unit and
// gives 20480. Returns -1 when there is no such line, as on a system without /proc.
long ResidentKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// A dynaset walked from its first row to its last, one value read per row;
// the resident memory before and after shows what the walk holds.
void WalkAll(benchmark::State& state, int rows)
{
    auto d = Layer(rows);
    for (auto _ : state) {
        const long before = ResidentKb("VmRSS:");
        auto rs = d->OpenRecordset(QStringLiteral("Select * From Current_Requests Order By RequestNo"));
        long peakDuring = before;
        int n = 0;
        while (!rs->AtEOF()) {
            benchmark::DoNotOptimize(rs->Value(7));
            rs->MoveNext();
            // Memory is sampled once per 100,000 rows, ten times in a walk over a million, so
            // reading the status file hardly adds to the timed walk.
            if (++n % 100000 == 0)
                peakDuring = std::max(peakDuring, ResidentKb("VmRSS:"));
        }
        state.counters["rss_before_MB"] = double(before) / 1024;
        // Takes one more sample while the set is still open, so that what it holds at the end of
        // the walk is counted.
        state.counters["rss_walk_max_MB"] = double(std::max(peakDuring, ResidentKb("VmRSS:"))) / 1024;
        rs->Close();
        d->Idle();
    }
}

// A prefix Like on an indexed text column: the layer's range on the index,
// the same count with the left side computed (so scanned), and SQLite's own
// range on the index. The index is made once, outside the timed part.
void EnsureUserIdIndex(int rows)
{
    auto d = Layer(rows);
    // The index stays in the kept file, so later runs find it here and create nothing. From then
    // on the row inserts, layer and raw alike, have to maintain it too.
    if (!d->GetTableDef(QStringLiteral("Current_Requests")).index(QStringLiteral("UserId")))
        d->CreateIndex(QStringLiteral("Current_Requests"), Index("UserId", "UserId", false));
}

void LikePrefix(benchmark::State& state, int rows, const char* left)
{
    // Called before the loop in both the layer and the raw version, so that either can be run
    // alone with a filter and still have the index.
    EnsureUserIdIndex(rows);
    auto d = Layer(rows);
    // The left side decides the plan: the bare column can use the index, a computed expression
    // cannot. The prefix matches user42 and user420 to user429, 11 of the 500 users, which makes
    // 220 of 10,000 requests.
    const QString sql = QStringLiteral("Select Count(*) From Current_Requests Where %1 Like 'user42*'").arg(QLatin1String(left));
    for (auto _ : state) {
        auto rs = d->OpenRecordset(sql, db::RecordsetType::Snapshot);
        benchmark::DoNotOptimize(rs->Value(0));
        rs->Close();
        d->Idle();
    }
}

void LikePrefixRaw(benchmark::State& state, int rows)
{
    EnsureUserIdIndex(rows);
    sqlite3* h = Raw(rows);
    for (auto _ : state) {
        // The prefix written as a range: its last character is raised by one for the upper bound,
        // so user42 and user429 are inside and user43 is not.
        sqlite3_stmt* s = Prepare(h, "SELECT count(*) FROM Current_Requests WHERE UserId >= 'user42' AND UserId < 'user43'");
        sqlite3_step(s);
        benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
    }
}

// Like over every row (no index can help '*printer*'): Jet's Like per row
// beside SQLite's own LIKE.
void LikeScan(benchmark::State& state, int rows)
{
    auto d = Layer(rows);
    for (auto _ : state) {
        // The pattern begins with a wildcard, so there is no fixed start to look up and each
        // Description has to be tested.
        auto rs = d->OpenRecordset(QStringLiteral("Select Count(*) From Current_Requests Where Description Like '*printer*'"),
                                   db::RecordsetType::Snapshot);
        benchmark::DoNotOptimize(rs->Value(0));
        rs->Close();
        d->Idle();
    }
}

void LikeScanRaw(benchmark::State& state, int rows)
{
    sqlite3* h = Raw(rows);
    for (auto _ : state) {
        // SQLite's LIKE ignores the case of ASCII letters, so it also finds "Printer jams": 2,857
        // of 10,000 requests.
        sqlite3_stmt* s = Prepare(h, "SELECT count(*) FROM Current_Requests WHERE Description LIKE '%printer%'");
        sqlite3_step(s);
        benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
    }
}

// Collects the runs and prints each layer figure beside its raw one.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The library calls this as results come in. The times are noted for the closing table and the
    // runs are then passed on, so the normal console output still appears.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Times are per iteration in the unit of their registration; turned into nanoseconds, they
        // can be compared even if two partners use different units. A name that is reported again
        // overwrites its earlier time.
        for (const Run& r : runs)
            m_times[r.benchmark_name()] = r.GetAdjustedRealTime() * ToNs(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    // Runs after the last benchmark, when both partners of a figure have been noted, whichever
    // came first.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-34s %10s %14s %14s %8s\n", "figure", "rows", "layer", "raw", "ratio");
        for (const auto& [name, ns] : m_times) {
            // "open+50 rows/layer/10000" splits into the figure "open+50 rows" and the rows
            // "10000", and its partner is then "open+50 rows/raw/10000". The 7 below is the length
            // of "/layer/". Raw entries are skipped here, as they are printed with their partner.
            const auto slash = name.find("/layer/");
            if (slash == std::string::npos)
                continue;
            const std::string figure = name.substr(0, slash);
            // Takes the whole rest of the name. For a fixed iteration count the library appends
            // "/iterations:1", so partners match only when both are registered with the same
            // count.
            const std::string rows = name.substr(slash + 7);
            auto raw = m_times.find(figure + "/raw/" + rows);
            // A figure without a raw partner, or whose partner was filtered out, is printed with
            // its layer time alone.
            if (raw == m_times.end())
                std::printf("%-34s %10s %14s\n", figure.c_str(), rows.c_str(), Text(ns).c_str());
            else
                std::printf("%-34s %10s %14s %14s %7.1fx\n", figure.c_str(), rows.c_str(), Text(ns).c_str(),
                            Text(raw->second).c_str(), ns / raw->second);
        }
    }

private:
    // Nanoseconds are the default, with factor 1.
    static double ToNs(benchmark::TimeUnit u)
    {
        switch (u) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1;
        }
    }
    // Picks the unit by size: 1,500,000 ns becomes "1.50 ms" and 500 ns "0.5 us", since nothing
    // smaller than microseconds is used.
    static std::string Text(double ns)
    {
        char b[32];
        if (ns >= 1e9)
            std::snprintf(b, sizeof b, "%.2f s", ns / 1e9);
        else if (ns >= 1e6)
            std::snprintf(b, sizeof b, "%.2f ms", ns / 1e6);
        else
            std::snprintf(b, sizeof b, "%.1f us", ns / 1e3);
        return b;
    }
    // Nanoseconds per iteration by full benchmark name. The map is sorted, so the table comes out
    // by figure name, with the sizes of a figure in rising order.
    std::map<std::string, double> m_times;
};

// The text before "/layer/" and "/raw/" has to be identical in a pair; a difference of one
// character loses the ratio without any message. The arguments after the function are handed on to
// it after the state.
void Register()
{
    using benchmark::RegisterBenchmark;
    for (int rows : kSizes) {
        const std::string n = std::to_string(rows);
        RegisterBenchmark(("open+50 rows/layer/" + n).c_str(), Open50, rows, "",
                          "SELECT * FROM Current_Requests ORDER BY RequestNo LIMIT 50")->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("open+50 rows/raw/" + n).c_str(), Open50Raw, rows, "",
                          "SELECT * FROM Current_Requests ORDER BY RequestNo LIMIT 50")->Unit(benchmark::kMillisecond);
        // Here the two sides need different text, since Jet's wildcard is * and SQLite's is %.
        // Each gets an empty string for the parameter it ignores.
        RegisterBenchmark(("open+50 Like *printer*/layer/" + n).c_str(), Open50, rows, " Where Description Like '*printer*'",
                          "")->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("open+50 Like *printer*/raw/" + n).c_str(), Open50Raw, rows, "",
                          "SELECT * FROM Current_Requests WHERE Description LIKE '%printer%' ORDER BY RequestNo LIMIT 50")
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("count Like 'user42*' on index/layer/" + n).c_str(), LikePrefix, rows, "UserId")
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("count Like 'user42*' on index/raw/" + n).c_str(), LikePrefixRaw, rows)
            ->Unit(benchmark::kMillisecond);
        // Has no raw partner; it is meant to be read beside the indexed count above, which gives
        // the same number of rows.
        RegisterBenchmark(("count Like 'user42*' scanned/layer/" + n).c_str(), LikePrefix, rows, "(UserId & '')")
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("count Like *printer* scan/layer/" + n).c_str(), LikeScan, rows)->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("count Like *printer* scan/raw/" + n).c_str(), LikeScanRaw, rows)->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("reach the middle row/layer/" + n).c_str(), ReachMiddle, rows)->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("reach the middle row/raw/" + n).c_str(), ReachMiddleRaw, rows)->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("MoveLast+AbsolutePosition/layer/" + n).c_str(), LastAndPosition, rows)->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("MoveLast+AbsolutePosition/raw/" + n).c_str(), CountRaw, rows)->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("open+FindFirst key/layer/" + n).c_str(), OpenAndFind, rows)->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("open+FindFirst key/raw/" + n).c_str(), PointReadRaw, rows, true)->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("FindFirst on open/layer/" + n).c_str(), FindOnOpen, rows)->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("FindFirst on open/raw/" + n).c_str(), PointReadRaw, rows, false)->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("Seek on open/layer/" + n).c_str(), SeekOnOpen, rows)->Unit(benchmark::kMicrosecond);
        // The same raw measurement as for FindFirst on an open set, registered again under this
        // name because the table looks partners up by name.
        RegisterBenchmark(("Seek on open/raw/" + n).c_str(), PointReadRaw, rows, false)->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("LookupFieldValue/layer/" + n).c_str(), Lookup, rows)->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("LookupFieldValue/raw/" + n).c_str(), LookupRaw, rows)->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("GetNextNumber/layer/" + n).c_str(), NextNumber, rows)->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("GetNextNumber/raw/" + n).c_str(), NextNumberRaw, rows)->Unit(benchmark::kMicrosecond);
        // One iteration already adds 100,000 rows, so the count is fixed at 1 instead of letting
        // the library choose, and one database size is enough.
        if (rows == 100000) {
            RegisterBenchmark(("100k AddNew+Update in one trans/layer/" + n).c_str(), AddRows, rows)
                ->Unit(benchmark::kSecond)->Iterations(1);
            RegisterBenchmark(("100k AddNew+Update in one trans/raw/" + n).c_str(), AddRowsRaw, rows)
                ->Unit(benchmark::kSecond)->Iterations(1);
        }
        // The long walk runs on the largest database alone and has no raw partner; its memory
        // counters are the figures to look at.
        if (rows == 1000000)
            RegisterBenchmark(("walk first to last/layer/" + n).c_str(), WalkAll, rows)->Unit(benchmark::kSecond)->Iterations(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (int rows : kSizes)   // built (or found) before anything is timed
        Layer(rows);
    // Has to come before the run, since the library runs only what is registered by then.
    Register();
    // Passed to the run in place of the default console reporter; without it the times would
    // appear but not the closing table.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
