#include "common/Counters.h"

#include "common/Lookups.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"

#include "db/LockWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScopedValueRollback>
#include <QThread>
#include <functional>
#include <limits>
#include <optional>

namespace orvane {

namespace {

// How long a counter waits in all for a database that another process keeps
// busy, on top of the connection's own lock wait for each statement.
int g_busyWaitMs = 15000;

bool isReturnable(const QString& counter)
{
    return counter == QLatin1String("Current_Requests") || counter == QLatin1String("Requisitions")
        || counter == QLatin1String("Orders") || counter == QLatin1String("Items")
        || counter == QLatin1String("Users");
}

bool isBusy(int number)
{
    return number == db::err::Locked;
}

// How long one try waits for another program's lock before the window's
// events run again.
constexpr int kStepMs = 50;

// Runs work in one transaction, again while the database stays busy, until
// the deadline; between tries the program's events run, so that a window
// keeps repainting while another program holds the lock. Any other failure,
// the deadline, or a counter asked for by an event handler during such a
// wait gives nullopt.
std::optional<std::int32_t> inTransaction(db::Database& database,
                                          const std::function<std::int32_t()>& work)
{
    // Per thread: the web host takes numbers on several threads at once,
    // each on a connection of its own.
    thread_local bool waiting = false;
    if (database.InTransaction() || waiting)
        return std::nullopt; // one transaction at a time: the caller's is open
    QScopedValueRollback<bool> busy(waiting, true);
    db::LockWait shortWait(database, kStepMs);
    QDeadlineTimer deadline(g_busyWaitMs);
    for (;;) {
        try {
            db::Transaction tx(database);
            std::int32_t result = work();
            tx.Commit();
            return result;
        } catch (const db::Error& e) {
            if (!isBusy(e.number()) || deadline.hasExpired())
                return std::nullopt;
        } catch (...) {
            return std::nullopt;
        }
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, kStepMs);
        else
            QThread::msleep(kStepMs);
    }
}

std::optional<qint64> lastNumber(db::Database& database, const QString& counter)
{
    auto v = database.QueryValue(QStringLiteral("SELECT LastNumber FROM Counters WHERE FileName = ?"), {counter});
    if (!v)
        return std::nullopt;
    return v->isNull() ? 0 : v->toLongLong();
}

void idle(db::Database& database)
{
    try {
        database.Idle();
    } catch (...) {
    }
}

} // namespace

void SetCounterWaitLimit(int milliseconds)
{
    g_busyWaitMs = milliseconds;
}

bool IsServedCounter(const QString& counter)
{
    return isReturnable(counter) || counter == QLatin1String("Solutions");
}

std::int32_t TakeNextNumber(db::Database& database, const QString& counter)
{
    if (!IsServedCounter(counter))
        return 0;
    // The first write takes the database's write lock, so the read and
    // the insert below happen with no other writer in between.
    // A counter at the top of the long range stays there: the insert
    // below then fails on the existing key.
    int changed = database.Execute(
        QStringLiteral("UPDATE Counters SET LastNumber = LastNumber + 1 "
                       "WHERE FileName = ? AND LastNumber Is Not Null AND LastNumber < ?"),
        {counter, qint64(std::numeric_limits<std::int32_t>::max())});
    if (changed == 0) {
        // Either no row yet, or a row whose LastNumber is empty.
        int emptied = database.Execute(
            QStringLiteral("UPDATE Counters SET LastNumber = 0 "
                           "WHERE FileName = ? AND LastNumber Is Null"),
            {counter});
        if (emptied > 0)
            return 0;
        database.Execute(
            QStringLiteral("INSERT INTO Counters (FileName, LastNumber) VALUES (?, 1)"),
            {counter});
        return 1;
    }
    auto value = lastNumber(database, counter);
    return value ? static_cast<std::int32_t>(*value) : 0;
}

std::int32_t GetNextNumber(db::Database& database, const QString& counter)
{
    if (!IsServedCounter(counter))
        return 0;
    auto result = inTransaction(database, [&]() -> std::int32_t { return TakeNextNumber(database, counter); });
    idle(database);
    return result.value_or(0);
}

std::int32_t ReturnNumber(db::Database& database, const QString& counter, std::int32_t number)
{
    if (!isReturnable(counter))
        return 0;
    // Items are keyed by the number as six digits.
    const QString key = counter == QLatin1String("Items")
        ? QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'))
        : QString::number(number);
    if (!LookupFieldValue(database, counter, key, 1).isEmpty())
        return 0;
    auto result = inTransaction(database, [&]() -> std::int32_t {
        int changed = database.Execute(
            QStringLiteral("UPDATE Counters SET LastNumber = ? WHERE FileName = ? AND LastNumber = ?"),
            {qint64(number) - 1, counter, qint64(number)});
        return changed > 0 ? number - 1 : 0;
    });
    idle(database);
    return result.value_or(0);
}

QString NoNumberText(const QString& counter)
{
    static const std::pair<const char*, const char*> nouns[] = {
        {"Current_Requests", "request "}, {"Requisitions", "requisition "}, {"Orders", "order "},
        {"Items", "item "},               {"Users", "user "},               {"Solutions", "solution "},
    };
    QString noun;
    for (const auto& [name, word] : nouns)
        if (counter == QLatin1String(name))
            noun = QString::fromLatin1(word);
    return QStringLiteral("No ") + noun + QStringLiteral("number could be drawn from the counter ") + counter
           + QStringLiteral(".");
}

std::int32_t GetNextNumber(const QString& counter)
{
    auto db = session().AppDatabase;
    return db ? GetNextNumber(*db, counter) : 0;
}

std::int32_t ReturnNumber(const QString& counter, std::int32_t number)
{
    auto db = session().AppDatabase;
    return db ? ReturnNumber(*db, counter, number) : 0;
}

} // namespace orvane
