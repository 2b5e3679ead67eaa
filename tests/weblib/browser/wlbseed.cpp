// The browser test's helper: makes its database and OVWLB.INI, and reads
// back the Logins rows the pages write.
//
//   wlbseed create DIR        DIR/orvane3.mdb with the sample organisation, the
//                             technician account amorgan (password printed
//                             by nobody: the test knows it) and DIR/OVWLB.INI
//   wlbseed logins DIR USER   the number of Logins rows of USER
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
    QFile ini(dir + QStringLiteral("/OVWLB.INI"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    ini.write(QStringLiteral("[Settings]\nDBPath=%1\nRequestList=RequestNo, Requested, Priority, Status, Description\n"
                             "AllocateRequest=RequestNo, Requested, Priority, Description, Allocated, WorkGroup, Personnel, "
                             "AllocateNotes\n"
                             "ScheduleRequest=RequestNo, Requested, Priority, Description, Scheduled, EscalationId, ScheduleNotes\n"
                             "CloseRequest=RequestNo, Requested, Description, Completed, ResolutionCode, Resolution\n")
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
        if (argc == 4 && !std::strcmp(argv[1], "logins"))
            return logins(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    } catch (const db::Error& e) {
        std::fprintf(stderr, "wlbseed: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::fprintf(stderr, "usage: wlbseed create DIR | wlbseed logins DIR USER | wlbseed query DIR SQL\n");
    return 2;
}
