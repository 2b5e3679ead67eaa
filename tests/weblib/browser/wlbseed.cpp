// The browser test's helper: makes its database and OVWLB.INI, and reads
// back the Logins rows the pages write.
//
//   wlbseed create DIR        DIR/orvane3.mdb with the sample organisation, the
//                             technician account amorgan (password printed
//                             by nobody: the test knows it) and DIR/OVWLB.INI
//   wlbseed logins DIR USER   the number of Logins rows of USER
//   wlbseed exec DIR SQL      runs one statement (a step that changes the
//                             database behind the pages' back)
//   wlbseed query DIR SQL     the rows of a SELECT, one a line, columns
//                             separated by "|" (Jet's text forms, CR and
//                             LF written \r and \n)

#include "common/PasswordHash.h"
#include "common/SampleData.h"
#include "common/Schema.h"
#include "db/Database.h"
#include "db/Recordset.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace {

// Known to the browser script only; the database keeps its hash.
const char* const kPassword = "Field-Work-1";

int create(const QString& dir)
{
    QDir().mkpath(dir);
    QFile::remove(dir + QStringLiteral("/orvane3.mdb"));
    db::Database::Options options;
    options.create = true;
    auto database = db::Database::Open(dir + QStringLiteral("/orvane3.mdb"), options);
    orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
    orvane::AddSampleData(*database);
    database->Execute(QStringLiteral("INSERT INTO System_Users (UserId, UserPassword, UserName, TablesAccess) VALUES (?, ?, ?, 0)"),
                      {QStringLiteral("amorgan"), orvane::HashPassword(QString::fromLatin1(kPassword)),
                       QStringLiteral("Alex Morgan")});
    // Known solutions and an item with a blank in its id and sub-items,
    // for the searches and the item pages.
    const std::tuple<int, const char*, const char*> solutions[] = {
        {9001, "HW", "Printer jams on tray 2: clear the paper path"},
        {9002, "SW", "Printer driver missing after the update"},
        {9003, "NET", "No network after a desk move"},
        {9004, "SW", "O'Brien's mail profile will not open"},
    };
    for (const auto& [id, system, description] : solutions)
        database->Execute(QStringLiteral("INSERT INTO Solutions (SolutionId, System, Description) VALUES (?, ?, ?)"),
                          {id, QString::fromLatin1(system), QString::fromLatin1(description)});
    database->Execute(QStringLiteral("INSERT INTO Items (ItemId, Description, Department, Location) "
                                     "VALUES ('WEB PC 7', 'Field engineer''s PC', 'FIN', 'HQ')"));
    database->Execute(QStringLiteral("INSERT INTO Item_Configuration (ItemId, SubItemNo, SubItemId, ModelNo, Description) "
                                     "VALUES ('WEB PC 7', 1, 'MON-22', 'P2219', 'Monitor')"));
    database->Execute(QStringLiteral("INSERT INTO Item_Configuration (ItemId, SubItemNo, SubItemId, ModelNo, Description) "
                                     "VALUES ('WEB PC 7', 2, 'KB-01', 'K120', 'Keyboard')"));
    QFile ini(dir + QStringLiteral("/OVWLB.INI"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    ini.write(QStringLiteral("[Settings]\nDBPath=%1\nRequestList=RequestNo, Requested, Priority, Status, Description\n"
                             "AllocateRequest=RequestNo, Requested, Priority, Description, Allocated, WorkGroup, Personnel, "
                             "AllocateNotes\n"
                             "ScheduleRequest=RequestNo, Requested, Priority, Description, Scheduled, EscalationId, ScheduleNotes\n"
                             "CloseRequest=RequestNo, Requested, Description, Completed, ResolutionCode, Resolution\n"
                             "ActivityList=ActNo, [Date/Time], Personnel, Duration, ChargeRate, Description\n"
                             "DisplayActivity=RequestNo, ActNo, [Date/Time], WorkGroup, Personnel, Duration, ChargeRate, Description\n"
                             "SearchSolutions=Description,System,RequestType\n"
                             "SolutionsList=SolutionId, System, RequestType, Description\n"
                             "SearchInventory=ItemId,Department,Location,Description\n"
                             "InventoryList=ItemId, ProductCode, Department, Location, Description\n"
                             "DisplayItem=ItemId, Description, ProductCode, Department, Location, Personnel, Installed\n"
                             "ConfigList=SubItemNo, SubItemId, Product, ModelNo, Description\n")
                  .arg(database->Name())
                  .toUtf8());
    return 0;
}

int logins(const QString& dir, const QString& user)
{
    auto database = db::Database::Open(dir + QStringLiteral("/orvane3.mdb"));
    auto v = database->QueryValue(QStringLiteral("SELECT Count(*) FROM Logins WHERE UserName = ?"), {user});
    std::printf("%lld\n", v ? v->toLongLong() : 0LL);
    return 0;
}

int query(const QString& dir, const QString& sql)
{
    auto database = db::Database::Open(dir + QStringLiteral("/orvane3.mdb"));
    auto rs = database->OpenRecordset(sql, db::RecordsetType::Snapshot);
    for (; !rs->AtEOF(); rs->MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->FieldCount(); ++i)
            cells << rs->Text(i).replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        std::printf("%s\n", cells.join(QLatin1Char('|')).toUtf8().constData());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 3 && !std::strcmp(argv[1], "create"))
            return create(QString::fromLocal8Bit(argv[2]));
        if (argc == 4 && !std::strcmp(argv[1], "query"))
            return query(QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]));
        if (argc == 4 && !std::strcmp(argv[1], "exec")) {
            auto database = db::Database::Open(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/orvane3.mdb"));
            database->Execute(QString::fromUtf8(argv[3]));
            return 0;
        }
        if (argc == 4 && !std::strcmp(argv[1], "logins"))
            return logins(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    } catch (const db::Error& e) {
        std::fprintf(stderr, "wlbseed: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::fprintf(stderr, "usage: wlbseed create DIR | wlbseed logins DIR USER | wlbseed query DIR SQL | wlbseed exec DIR SQL\n");
    return 2;
}
