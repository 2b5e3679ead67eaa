#include "weblib/WebDatabase.h"

#include "db/Database.h"

namespace ovwlb {

std::shared_ptr<db::Database> OpenStep(const QString& dbPath)
{
    if (dbPath.isEmpty())
        throw db::Error(db::err::FileNotFound, QStringLiteral("No database file is named."));
    db::Database::Options options;
    options.busyTimeoutMs = 5000;
    return db::Database::Open(dbPath, options);
}

QString ErrorText(const db::Error& error)
{
    return QStringLiteral("%1 (%2)").arg(error.text()).arg(error.number());
}

} // namespace ovwlb
