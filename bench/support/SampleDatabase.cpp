/*
 * Builds benchmark databases on disk and hands out open connections to them. Sample looks for an
 * open connection by folder, then for the built mark, and calls fill only when both are absent.
 * UseInSession puts the result into the session and the data controls, so it has to run before the
 * windows are opened.
 */
#include "bench/support/SampleDatabase.h"

#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "ui/DataControl.h"

#include <QDir>
#include <QFile>

#include <map>

namespace bench {

SampleDatabase Sample(const QString& name, int size, const std::function<void(db::Database&)>& fill)
{
    static std::map<QString, SampleDatabase> open;
    const QString folder = QDir::temp().filePath(QStringLiteral("orvane-bench-%1/%2").arg(name).arg(size));
    if (auto it = open.find(folder); it != open.end())
        return it->second;
    const QString file = orvane::DatabaseFile(folder);
    const QString done = folder + QStringLiteral("/built");
    if (!QFile::exists(done)) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        db::Database::Options o;
        o.create = true;
        auto database = db::Database::Open(file, o);
        orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
        database->BeginTrans();
        fill(*database);
        database->CommitTrans();
        database->Close();
        // Created last, after commit and close: a build that breaks off leaves no mark, so the
        // next run deletes the folder and starts over.
        QFile mark(done);
        mark.open(QIODevice::WriteOnly);
    }
    const SampleDatabase sample{db::Database::Open(file), folder};
    open[folder] = sample;
    return sample;
}

void UseInSession(const SampleDatabase& sample)
{
    orvane::session() = orvane::Session{};
    orvane::session().AppDatabase = sample.database;
    orvane::session().DatabasePath = sample.folder;
    orvane::session().LoginUserId = QStringLiteral("bench");
    ui::DataControl::ShareDatabase(sample.database);
}

} // namespace bench
