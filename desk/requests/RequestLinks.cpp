// Link keys of outstanding requests: made, given and cleared.
#include "desk/requests/RequestLinks.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

#include <QRandomGenerator>

namespace orvane::requests {

namespace {

// Tries before giving up on finding a key nobody holds; with ten digits a
// second try is already rare.
constexpr int kKeyTries = 50;

bool KeyInUse(db::Database& database, const QString& linkId)
{
    for (const char* table : {"Current_Requests", "Completed_Requests"}) {
        auto rs = database.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LinkId = ?")
                                             .arg(QLatin1String(table)),
                                         db::RecordsetType::Snapshot, {linkId});
        const bool used = !rs->AtEOF() && rs->Value(0).toInt() > 0;
        rs->Close();
        if (used)
            return true;
    }
    return false;
}

} // namespace

QString MakeLinkId(const std::function<double()>& random)
{
    QString key;
    for (int i = 0; i < 5; ++i)
        key += db::jet::Format(random() * 100.0, QStringLiteral("00"));
    return key.left(10);
}

LinkOutcome LinkRequests(db::Database& database, const std::vector<qint32>& numbers, std::function<double()> random)
{
    LinkOutcome outcome;
    if (numbers.empty())
        return outcome;
    // Each program draws from its own generator seeded by the system, not
    // from the clock, and the key is checked and written under the write
    // lock: no other program can take the same key in between.
    if (!random)
        random = [] { return QRandomGenerator::global()->generateDouble(); };
    try {
        db::Transaction transaction(database);
        QString key;
        for (int i = 0; i < kKeyTries && key.isEmpty(); ++i) {
            const QString drawn = MakeLinkId(random);
            if (!KeyInUse(database, drawn))
                key = drawn;
        }
        if (key.isEmpty())
            throw db::Error(db::err::Locked, QStringLiteral("No free link key could be found."));
        int linked = 0;
        for (const qint32 number : numbers)
            linked += database.Execute(QStringLiteral("UPDATE Current_Requests SET LinkId = ? WHERE RequestNo = ?"),
                                       {key, number});
        transaction.Commit();
        outcome.linkId = linked > 0 ? key : QString();
        outcome.linked = linked;
    } catch (const db::Error& e) {
        outcome = LinkOutcome{};
        outcome.error = e.text();
    }
    try {
        database.Idle();
    } catch (const db::Error&) {
    }
    return outcome;
}

int ClearRequestLinks(db::Database& database, const std::vector<qint32>& numbers)
{
    int cleared = 0;
    for (const qint32 number : numbers) {
        try {
            cleared += database.Execute(QStringLiteral("UPDATE Current_Requests SET LinkId = '' WHERE RequestNo = ?"),
                                        {number});
        } catch (const db::Error&) {
        }
    }
    try {
        database.Idle();
    } catch (const db::Error&) {
    }
    return cleared;
}

} // namespace orvane::requests
