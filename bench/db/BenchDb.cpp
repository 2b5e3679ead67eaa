// Figures for the database layer on a table shaped like Current_Requests.
// The databases are built once in a temporary folder (10,000 and 100,000
// outstanding requests) so that the open cost can be seen against size.

#include "db/Database.h"
#include "db/Recordset.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <random>

namespace {

db::FieldDef F(const char* name, db::FieldType type, int size = 0)
{
    db::FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    return f;
}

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
    db::IndexDef pk;
    pk.name = QStringLiteral("PrimaryKey");
    pk.primary = true;
    pk.fields = {QStringLiteral("RequestNo")};
    db::IndexDef status;
    status.name = QStringLiteral("Status");
    status.fields = {QStringLiteral("Status")};
    t.indexes = {pk, status};
    return t;
}

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<db::Database> db;
};

std::shared_ptr<db::Database> Requests(int rows)
{
    static std::map<int, std::unique_ptr<Fixture>> built;
    auto& f = built[rows];
    if (f)
        return f->db;
    f = std::make_unique<Fixture>();
    db::Database::Options o;
    o.create = true;
    f->db = db::Database::Open(f->dir.filePath(QStringLiteral("orvane3.mdb")), o);
    f->db->CreateTable(RequestTable());
    QStringList marks;
    for (int i = 0; i < 37; ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO Current_Requests VALUES (%1)").arg(marks.join(','));
    const QDateTime start(QDate(2025, 1, 1), QTime(9, 0));
    f->db->BeginTrans();
    for (int n = 1; n <= rows; ++n) {
        const QDateTime at = start.addSecs(600LL * n);
        f->db->Execute(insert, {n, at, "Hardware", "Desktop", "PC-200", "P2", n % 7 ? "Open" : "Hold",
                                QStringLiteral("Screen flickers on request %1").arg(n), QStringLiteral("user%1").arg(n % 500),
                                "Finance", "Payroll", "Head Office", QStringLiteral("%1").arg(n % 9000, 6, 10, QLatin1Char('0')),
                                "NET01", "Jo Bloggs", "555-0100", true, false, at.addSecs(1800), "Desktop Support",
                                "Sam Support", "", "", QVariant(), "", "E1", QVariant(), "", "", 0.0, 0.0, 0.5, 1.25, 45.0,
                                QVariant(), "", "Notes of the request"});
    }
    f->db->CommitTrans();
    f->db->Idle();
    return f->db;
}

void BM_DynasetFirst50Rows(benchmark::State& state)
{
    auto db = Requests(int(state.range(0)));
    for (auto _ : state) {
        auto rs = db->OpenRecordset(QStringLiteral("Select * From Current_Requests Order By RequestNo"));
        for (int row = 0; row < 50 && !rs->AtEOF(); ++row) {
            for (int i = 0; i < rs->FieldCount(); ++i)
                benchmark::DoNotOptimize(rs->Value(i));
            rs->MoveNext();
        }
        rs->Close();
        db->Idle();
    }
}
BENCHMARK(BM_DynasetFirst50Rows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// As LookupFieldValue does: open, Seek on "PrimaryKey", read, close, idle.
void BM_SeekPrimaryKeyLookup(benchmark::State& state)
{
    auto db = Requests(100000);
    std::mt19937 random(42);
    std::uniform_int_distribution<int> key(1, 100000);
    for (auto _ : state) {
        auto rs = db->OpenRecordset(QStringLiteral("Current_Requests"), db::RecordsetType::Table);
        rs->SetIndex(QStringLiteral("PrimaryKey"));
        rs->Seek(QStringLiteral("="), QString::number(key(random)));
        benchmark::DoNotOptimize(rs->Text(7));
        rs->Close();
        db->Idle();
    }
}
BENCHMARK(BM_SeekPrimaryKeyLookup)->Unit(benchmark::kMicrosecond);

void BM_SeekOnOpenTable(benchmark::State& state)
{
    auto db = Requests(100000);
    auto rs = db->OpenRecordset(QStringLiteral("Current_Requests"), db::RecordsetType::Table);
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> key(1, 100000);
    for (auto _ : state) {
        rs->Seek(QStringLiteral("="), key(random));
        benchmark::DoNotOptimize(rs->Value(0));
    }
}
BENCHMARK(BM_SeekOnOpenTable)->Unit(benchmark::kMicrosecond);

void BM_FindFirstRequestNo(benchmark::State& state)
{
    auto db = Requests(100000);
    auto rs = db->OpenRecordset(QStringLiteral("Select * From Current_Requests Order By RequestNo"));
    std::mt19937 random(9);
    std::uniform_int_distribution<int> key(1, 100000);
    for (auto _ : state) {
        rs->FindFirst(QStringLiteral("RequestNo=%1").arg(key(random)));
        benchmark::DoNotOptimize(rs->Value(0));
    }
}
BENCHMARK(BM_FindFirstRequestNo)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
