#include "weblib/WebDatabase.h"

#include "db/Database.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace ovwlb {

namespace {

// Each thread of the host keeps its last few connections open: making one
// (the file, its metadata, the layer's functions) costs more than the
// request list itself. A connection is used by its own thread only and
// holds no statement or read transaction between steps, so it sees every
// other program's writes at its next step.
constexpr size_t kKeptPerThread = 4;

struct Kept {
    QString path;
    std::shared_ptr<db::Database> database;
};

} // namespace

std::shared_ptr<db::Database> OpenStep(const QString& dbPath)
{
    if (dbPath.isEmpty())
        throw db::Error(db::err::FileNotFound, QStringLiteral("No database file is named."));
    thread_local std::vector<Kept> kept;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->path == dbPath && it->database->IsOpen() && !it->database->InTransaction()) {
            auto database = it->database;
            // A file removed or replaced since is opened afresh.
            if (QFileInfo::exists(dbPath)) {
                std::rotate(kept.begin(), it, it + 1);
                return database;
            }
            kept.erase(it);
            break;
        }
    }
    db::Database::Options options;
    options.busyTimeoutMs = 5000;
    auto database = db::Database::Open(dbPath, options);
    kept.insert(kept.begin(), Kept{dbPath, database});
    if (kept.size() > kKeptPerThread)
        kept.pop_back();
    return database;
}

std::mutex& WriteMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString ErrorText(const db::Error& error)
{
    return QStringLiteral("%1 (%2)").arg(error.text()).arg(error.number());
}

void InsertRow(db::Database& database, const QString& table, const QString& keyColumns, QVariantList keyValues,
               const ColumnWrites& writes)
{
    QString columns = keyColumns;
    QStringList marks(keyValues.size(), QStringLiteral("?"));
    for (const auto& [column, value] : writes) {
        columns += QStringLiteral(", [") + column + QLatin1Char(']');
        marks << QStringLiteral("?");
        keyValues << value;
    }
    database.Execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns + QStringLiteral(") VALUES (")
                         + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                     keyValues);
}

void UpdateRow(db::Database& database, const QString& table, const ColumnWrites& writes, const QString& where,
               const QVariantList& whereValues)
{
    if (writes.empty())
        return;
    QString set;
    QVariantList values;
    for (const auto& [column, value] : writes) {
        set += (set.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + column + QStringLiteral("] = ?");
        values << value;
    }
    values << whereValues;
    database.Execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + set + QStringLiteral(" WHERE ") + where,
                     values);
}

} // namespace ovwlb
