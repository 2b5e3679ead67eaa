#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class Database;
}

// The escalation scan: the priority rules, the working-day gate, the
// elapsed time of a request in working time, and one scan over the
// outstanding requests that escalates and alerts. Plain functions with the
// clock handed in, so a scan runs at any moment without a window. One
// thread; the scan calls back into its caller between requests.
namespace orvane::alarms {

class AlertSender;
class RecipientCache;

// One row of Priority, in key order.
struct PriorityRule {
    QString priority;      // the code
    QString newPriority;   // escalate-to code; "" keeps the priority
    double leadTime = 0;   // hours; 0 never escalates
};

// The rules from Priority in PrimaryKey order. A value that cannot be read
// is left empty or 0; a table that cannot be read gives no rules.
std::vector<PriorityRule> LoadPriorityRules(db::Database& database);

// What the window (or the headless monitor) gives every scan.
struct ScanOptions {
    QTime startOfDay{9, 0};
    QTime endOfDay{17, 0};
    bool weekends = false;        // checked: Saturdays and Sundays are not monitored time
    int refreshPeriod = 120;      // seconds to the next scan, for NextRefresh
};

using Clock = std::function<QDateTime()>;

// False when a scan at now does nothing: before the start or after the end
// of the working day, or on a Saturday or Sunday with weekends checked.
bool PassesWorkingDayGate(const QDateTime& now, const ScanOptions& options);

// End minus start of the working day as a fraction of a day; 0 when negative.
double WorkingDayLength(const ScanOptions& options);

// Whole elapsed days reduced to working time: each whole day counts one
// working day, and the part beyond the whole days counts as it stands but
// never more than one working day. Elapsed times of one day or less are
// given back unchanged.
double ReduceToWorkingDays(double elapsedDays, double dayLength);
// The same in whole milliseconds.
constexpr qint64 kDayMs = 86400000;
qint64 WorkingDayMs(const ScanOptions& options);
qint64 ReduceToWorkingMs(qint64 elapsedMs, qint64 dayLengthMs);

// The time in days from base to now that is compared with a lead time:
// with weekends checked, the Saturdays and Sundays among the whole days
// from the base date on are taken off; then whole days are reduced to
// working time. An invalid base gives nullopt-like NaN.
double ElapsedWorkingDays(const QDateTime& base, const QDateTime& now, const ScanOptions& options);
// The same in whole milliseconds of the wall clock; nullopt for an invalid base.
std::optional<qint64> ElapsedWorkingMs(const QDateTime& base, const QDateTime& now, const ScanOptions& options);

// The rule that escalates a request of priority whose clock started at base
// (LastEscalated, else Requested), or -1: the first rule of that priority
// with a lead time above 0 and below the elapsed hours.
int DueRule(const std::vector<PriorityRule>& rules, const QString& priority, const QDateTime& base,
            const QDateTime& now, const ScanOptions& options);

struct ScanCounts {
    int seen = 0;
    int escalated = 0;
    int pastScheduled = 0;
};

// How a scan talks to its caller. Every member may be empty.
struct ScanHooks {
    std::function<void(int total)> started;              // the gate passed; total rows to visit
    std::function<void(const ScanCounts&, int total)> progress;  // after each request
    // Between requests; false ends the scan at once (the program closes).
    std::function<bool()> yield;
    std::function<void(const QString& address, const QString& reason)> alertFailed;
    std::function<void(qint32 requestNo, const QString& reason)> escalationFailed;
};

enum class EscalationOutcome {
    Escalated,   // written, committed and alerted
    NotDue,      // the row as it is now is not due (changed, escalated or closed by someone else)
    Failed,      // the write failed and was rolled back; no alert
};

// Escalates one request inside a short write transaction: the row is read
// again under the write lock and judged again against the rules with a
// fresh now, so a row that another user or another monitor changed since
// the scan read it is never written from stale values. After the commit
// the escalation alert goes to its recipients.
EscalationOutcome EscalateRequest(db::Database& database, const std::vector<PriorityRule>& rules, qint32 requestNo,
                                  const ScanOptions& options, const Clock& clock, AlertSender& sender,
                                  const ScanHooks& hooks, RecipientCache* cache = nullptr);

struct ScanResult {
    bool ran = false;        // false: stopped at the gate, nothing changed
    bool completed = false;  // false: yield asked to stop part-way
    ScanCounts counts;
    QDateTime finished;      // the clock when the rows were done
};

// One scan over Current_Requests at clock(): escalates the requests past
// their priority's lead time and alerts those past their scheduled date that
// were not escalated in this scan. Goes on past any failure.
ScanResult ScanRequests(db::Database& database, const std::vector<PriorityRule>& rules, const ScanOptions& options,
                        const Clock& clock, AlertSender& sender, const ScanHooks& hooks = {});

// The number of outstanding requests (0 when the table cannot be read).
int CountOutstandingRequests(db::Database& database);

} // namespace orvane::alarms
