#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace chargeback {

// Money is held as a count of ten-thousandths (the scale of a Currency
// column), so sums over many requests and activities never drift; it is
// turned into a number only to be stored or shown.
using Money = qint64;
constexpr Money kMoneyScale = 10000;
Money ToMoney(double amount);
double FromMoney(Money amount);
// hours x rate, rounded to the nearest ten-thousandth.
Money TimesHours(Money rate, double hours);

// One rule of Request Charge Rates, in the order of its key.
struct RateRule {
    QString department;      // empty: any
    QString subDepartment;
    QString location;
    QString priority;
    QString requestType;
    std::optional<QTime> startTime;  // empty: the window has no start
    std::optional<QTime> endTime;    // empty: the window has no end
    bool includeWeekends = false;
    double responseTime = 0;         // service targets, hours
    double resolutionTime = 0;
    Money baseCharge = 0;
    Money hourlyRate = 0;
    Money minimumCharge = 0;
    double minimumPeriod = 0;        // hours
};

// What a rule is matched against: the request's five codes and the moment
// it was logged.
struct RequestFacts {
    QString department;
    QString subDepartment;
    QString location;
    QString priority;
    QString requestType;
    QDateTime requested;
};

// The facts of a request from its columns as stored (Requested as the
// stored date text; codes as text or Null).
RequestFacts StoredRequestFacts(const QVariant& requested, const QVariant& department,
                                const QVariant& subDepartment, const QVariant& location, const QVariant& priority,
                                const QVariant& requestType);

// Whether the rule's time window admits a time of day. Both ends are
// outside the window. A window whose start is later than its end runs over
// midnight (22:00 to 06:00 admits 23:00 and 05:00); a missing start or end
// leaves that side open, so a rule without either admits the whole day;
// equal start and end admit nothing.
bool WindowAdmits(const RateRule& rule, const QTime& time);

// The best rule for a request: the index into rules (visited in key
// order), or -1 when none admits it. A rule is out when its window does
// not admit the request's time of day, when the request was logged on a
// Saturday or Sunday and the rule does not include weekends, or when one of
// its codes is set and differs from the request's (exact comparison). Each
// set code that equals the request's counts one match; among the rules that
// are not out the highest count wins and an equal count goes to the later
// rule, so a rule of five empty codes qualifies with 0.
int MatchRateRule(const std::vector<RateRule>& rules, const RequestFacts& request);

// The amount of a request priced by a rule: the hours, at least the rule's
// minimum period, times its hourly rate, plus its base charge, and never
// less than its minimum charge. No rule gives 0.
Money RequestAmount(const RateRule* rule, double hours);

// The rules of Request Charge Rates in key order. Throws db::Error.
std::vector<RateRule> LoadRateRules(db::Database& chargeDb);

} // namespace chargeback
