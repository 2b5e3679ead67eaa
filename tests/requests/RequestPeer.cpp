// Another desk program on the same database, for the tests: closes a
// request as the close does (its copy in Completed_Requests, then the row
// removed) or changes its description.
//   request_peer <database file> close|change <request number>
#include "db/Database.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    try {
        auto database = db::Database::Open(args[1]);
        const qlonglong number = args[3].toLongLong();
        if (args[2] == QLatin1String("close")) {
            db::Transaction move(*database);
            database->Execute(QStringLiteral("INSERT INTO Completed_Requests SELECT * FROM Current_Requests WHERE RequestNo = ?"),
                              {number});
            database->Execute(QStringLiteral("DELETE FROM Current_Requests WHERE RequestNo = ?"), {number});
            move.Commit();
        } else {
            database->Execute(QStringLiteral("UPDATE Current_Requests SET Description = 'Changed by peer' WHERE RequestNo = ?"),
                              {number});
        }
        database->Close();
    } catch (const db::Error& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
