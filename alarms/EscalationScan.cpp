#include "alarms/EscalationScan.h"

#include "alarms/Alerts.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

#include <cmath>
#include <limits>

namespace orvane::alarms {

namespace {

bool IsWeekend(const QDate& date)
{
    return date.dayOfWeek() >= Qt::Saturday;
}

// Saturdays and Sundays among the n dates from first on (first included).
qint64 WeekendDays(const QDate& first, qint64 n)
{
    if (n <= 0)
        return 0;
    qint64 count = (n / 7) * 2;
    const qint64 rest = n % 7;
    for (qint64 i = 0; i < rest; ++i)
        count += IsWeekend(first.addDays(i)) ? 1 : 0;
    return count;
}

// A date as stored, or none when it is empty or cannot be read.
QDateTime StoredDate(const QVariant& stored)
{
    try {
        const QVariant v = db::jet::FromStorage(stored, db::FieldType::Date);
        return v.isNull() ? QDateTime() : v.toDateTime();
    } catch (const db::Error&) {
        return QDateTime();
    }
}

// The clock of a request: LastEscalated once escalated, else Requested.
QDateTime BaseTime(const QDateTime& requested, const QDateTime& lastEscalated)
{
    return lastEscalated.isValid() ? lastEscalated : requested;
}

// The alert's columns by the connection's kept statement: no record set of
// its own per request, and the scan reads only the columns it judges by.
void SendScheduleAlert(db::Database& database, qint32 requestNo, AlertSender& sender, const ScanHooks& hooks,
                       RecipientCache& cache)
{
    AlertRequest request;
    try {
        if (!ReadAlertRequest(database, requestNo, request))
            return;
    } catch (const db::Error& e) {
        if (hooks.alertFailed)
            hooks.alertFailed(QString(), e.message());
        return;
    }
    SendAlert(database, sender, request, ScheduleSubject(requestNo),
              AlertText(ScheduleOpening(request.scheduled), request), hooks.alertFailed, &cache);
}

} // namespace

std::vector<PriorityRule> LoadPriorityRules(db::Database& database)
{
    std::vector<PriorityRule> rules;
    try {
        auto rs = database.OpenRecordset(QStringLiteral("Priority"), db::RecordsetType::Table);
        rs->SetIndex(QStringLiteral("PrimaryKey"));
        for (; !rs->AtEOF(); rs->MoveNext()) {
            PriorityRule rule;
            try {
                rule.priority = rs->Text(0);
                rule.newPriority = rs->Text(3);
                bool ok = false;
                const double lead = rs->Text(2).toDouble(&ok);
                rule.leadTime = ok && std::isfinite(lead) ? lead : 0;
            } catch (const db::Error&) {
            }
            rules.push_back(rule);
        }
    } catch (const db::Error&) {
    }
    return rules;
}

bool PassesWorkingDayGate(const QDateTime& now, const ScanOptions& options)
{
    const QTime time = now.time();
    if (time < options.startOfDay || time > options.endOfDay)
        return false;
    return !(options.weekends && IsWeekend(now.date()));
}

double WorkingDayLength(const ScanOptions& options)
{
    return double(WorkingDayMs(options)) / kDayMs;
}

qint64 WorkingDayMs(const ScanOptions& options)
{
    const qint64 length = options.endOfDay.msecsSinceStartOfDay() - options.startOfDay.msecsSinceStartOfDay();
    return length < 0 ? 0 : length;
}

qint64 ReduceToWorkingMs(qint64 elapsedMs, qint64 dayLengthMs)
{
    if (elapsedMs <= kDayMs)
        return elapsedMs;
    const qint64 whole = elapsedMs / kDayMs;
    const qint64 rest = elapsedMs % kDayMs;
    return whole * dayLengthMs + std::min(rest, dayLengthMs);
}

double ReduceToWorkingDays(double elapsedDays, double dayLength)
{
    if (!(elapsedDays > 1))
        return elapsedDays;
    return double(ReduceToWorkingMs(std::llround(elapsedDays * kDayMs), std::llround(dayLength * kDayMs))) / kDayMs;
}

std::optional<qint64> ElapsedWorkingMs(const QDateTime& base, const QDateTime& now, const ScanOptions& options)
{
    if (!base.isValid() || !now.isValid())
        return std::nullopt;
    // In whole milliseconds of the wall clock, as the dates are stored: a
    // difference of day numbers in floating point is off by a fraction at
    // exactly the lead time.
    auto wallMs = [](const QDateTime& t) {
        return QDate(1899, 12, 30).daysTo(t.date()) * kDayMs + t.time().msecsSinceStartOfDay();
    };
    qint64 elapsed = wallMs(now) - wallMs(base);
    if (options.weekends && elapsed >= kDayMs)
        elapsed -= WeekendDays(base.date(), elapsed / kDayMs) * kDayMs;
    return ReduceToWorkingMs(elapsed, WorkingDayMs(options));
}

double ElapsedWorkingDays(const QDateTime& base, const QDateTime& now, const ScanOptions& options)
{
    const auto ms = ElapsedWorkingMs(base, now, options);
    return ms ? double(*ms) / kDayMs : std::numeric_limits<double>::quiet_NaN();
}

int DueRule(const std::vector<PriorityRule>& rules, const QString& priority, const QDateTime& base,
            const QDateTime& now, const ScanOptions& options)
{
    if (priority.isEmpty() || !base.isValid())
        return -1;
    const auto elapsed = ElapsedWorkingMs(base, now, options);
    if (!elapsed)
        return -1;
    for (size_t i = 0; i < rules.size(); ++i) {
        const PriorityRule& rule = rules[i];
        // Due once the elapsed time is past the lead time, not at it.
        if (rule.priority == priority && rule.leadTime > 0
            && *elapsed > std::llround(rule.leadTime * 3600000.0))
            return int(i);
    }
    return -1;
}

EscalationOutcome EscalateRequest(db::Database& database, const std::vector<PriorityRule>& rules, qint32 requestNo,
                                  const ScanOptions& options, const Clock& clock, AlertSender& sender,
                                  const ScanHooks& hooks, RecipientCache* cache)
{
    QString opening;
    AlertRequest request;
    try {
        // BEGIN IMMEDIATE: the row read below cannot change until the commit.
        db::Transaction transaction(database);
        QString priority;
        QDateTime base;
        {
            // The alert's columns are read with the row: the escalation
            // changes none of them.
            const std::optional<QVariantList> row = database.QueryRow(
                QStringLiteral("SELECT Priority, Requested, LastEscalated FROM Current_Requests WHERE RequestNo = ?"),
                {requestNo});
            if (!row || !ReadAlertRequest(database, requestNo, request))
                return EscalationOutcome::NotDue;
            priority = db::jet::ToJetText(row->at(0));
            base = BaseTime(StoredDate(row->at(1)), StoredDate(row->at(2)));
        }
        const QDateTime now = db::jet::WallClock(clock());
        const int index = DueRule(rules, priority, base, now, options);
        if (index < 0)
            return EscalationOutcome::NotDue;
        const PriorityRule& rule = rules[size_t(index)];
        const QString stamp = db::jet::StorageDate(now);
        if (!rule.newPriority.isEmpty()) {
            database.Execute(QStringLiteral("UPDATE Current_Requests SET Priority = ?, LastEscalated = ? WHERE RequestNo = ?"),
                             {rule.newPriority, stamp, requestNo});
            opening = EscalatedOpening(rule.newPriority, rule.priority);
        } else {
            database.Execute(QStringLiteral("UPDATE Current_Requests SET LastEscalated = ? WHERE RequestNo = ?"),
                             {stamp, requestNo});
            opening = ExceededOpening(rule.priority);
        }
        transaction.Commit();
    } catch (const db::Error& e) {
        if (hooks.escalationFailed)
            hooks.escalationFailed(requestNo, e.message());
        return EscalationOutcome::Failed;
    }

    SendAlert(database, sender, request, EscalationSubject(requestNo), AlertText(opening, request),
              hooks.alertFailed, cache);
    return EscalationOutcome::Escalated;
}

ScanResult ScanRequests(db::Database& database, const std::vector<PriorityRule>& rules, const ScanOptions& options,
                        const Clock& clock, AlertSender& sender, const ScanHooks& hooks)
{
    ScanResult result;
    // Compared with stored dates, which are clock readings: so is now.
    const QDateTime now = db::jet::WallClock(clock());
    if (!PassesWorkingDayGate(now, options))
        return result;
    result.ran = true;

    // The table is walked by its key in chunks of rows read in one go, so
    // no record set is held while a row is escalated and memory stays
    // bounded whatever the size.
    constexpr int kChunk = 2000;
    const QString chunkSql = QStringLiteral("SELECT TOP %1 RequestNo, Requested, Priority, Scheduled, LastEscalated "
                                            "FROM Current_Requests WHERE RequestNo > ? ORDER BY RequestNo")
                                 .arg(kChunk);
    int total = 0;
    bool readable = true;
    try {
        total = database.QueryValue(QStringLiteral("SELECT Count(*) FROM Current_Requests")).value_or(0).toInt();
    } catch (const db::Error&) {
        readable = false;   // a table that cannot be read gives a scan of no rows
    }
    if (hooks.started)
        hooks.started(total);

    RecipientCache cache;
    ScanCounts& counts = result.counts;
    qint64 after = std::numeric_limits<qint32>::min();
    while (readable) {
        std::vector<QVariantList> chunk;
        try {
            chunk = database.QueryRows(chunkSql, {after});
        } catch (const db::Error&) {
            break;
        }
        for (const QVariantList& row : chunk) {
            const qint32 requestNo = qint32(row.at(0).toLongLong());
            after = requestNo;
            // A column that cannot be read counts as empty.
            const QString priority = db::jet::ToJetText(row.at(2));
            const QDateTime base = BaseTime(StoredDate(row.at(1)), StoredDate(row.at(4)));
            const QDateTime scheduled = StoredDate(row.at(3));
            if (hooks.yield && !hooks.yield())
                return result;

            bool escalated = false;
            if (DueRule(rules, priority, base, now, options) >= 0) {
                // Counted also when the write failed, so the row gets no schedule
                // alert in the same scan; not when the row is no longer due.
                if (EscalateRequest(database, rules, requestNo, options, clock, sender, hooks, &cache)
                    != EscalationOutcome::NotDue) {
                    escalated = true;
                    ++counts.escalated;
                }
            }
            if (!escalated && scheduled.isValid() && scheduled < now) {
                SendScheduleAlert(database, requestNo, sender, hooks, cache);
                ++counts.pastScheduled;
            }
            ++counts.seen;
            if (hooks.progress)
                hooks.progress(counts, total);
        }
        if (int(chunk.size()) < kChunk)
            break;
    }
    result.completed = true;
    result.finished = clock();
    return result;
}

int CountOutstandingRequests(db::Database& database)
{
    try {
        auto rs = database.OpenRecordset(QStringLiteral("SELECT Count(*) FROM Current_Requests"),
                                         db::RecordsetType::Snapshot);
        return rs->AtEOF() ? 0 : int(rs->Value(0).toLongLong());
    } catch (const db::Error&) {
        return 0;
    }
}

} // namespace orvane::alarms
