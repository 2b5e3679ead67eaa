/*
 * Loads the charge rates, picks the rule that fits a request and prices its hours. The order
 * LoadRateRules delivers decides ties in MatchRateRule, and RequestAmount takes a null rule for a
 * request that matched none. Amounts stay whole ten-thousandths throughout, while hours are
 * doubles, so rounding happens where the two are multiplied.
 */
#include "chargeback/RateRules.h"

#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

#include <cmath>

namespace chargeback {

namespace {

QString Code(const db::Recordset& rs, const char* name)
{
    return rs.Value(QString::fromLatin1(name)).toString();
}

// Keeps only the clock part of a stored date and time. Null or an invalid value gives none, which
// leaves that side of the window open.
std::optional<QTime> TimeOfDay(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    const QDateTime moment = value.toDateTime();
    if (!moment.isValid())
        return std::nullopt;
    return moment.time();
}

double Number(const QVariant& value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

// An empty rule code admits without counting. The count may already have risen when a later code
// rejects the rule, so the caller starts it at 0 for each rule.
bool CodeAdmits(const QString& ruleCode, const QString& requestCode, int& matches)
{
    if (ruleCode.isEmpty())
        return true;
    if (ruleCode != requestCode)
        return false;
    ++matches;
    return true;
}

} // namespace

// 12.5 becomes 125000. Infinity and NaN give 0, because llround has no defined result for them.
Money ToMoney(double amount)
{
    return std::isfinite(amount) ? Money(std::llround(amount * double(kMoneyScale))) : 0;
}

double FromMoney(Money amount)
{
    return double(amount) / double(kMoneyScale);
}

// The rate is already scaled, so the product is too: 25.00 an hour is 250000, and 1.5 hours give
// 375000, or 37.50.
Money TimesHours(Money rate, double hours)
{
    const double product = double(rate) * hours;
    return std::isfinite(product) ? Money(std::llround(product)) : 0;
}

RequestFacts StoredRequestFacts(const QVariant& requested, const QVariant& department,
                                const QVariant& subDepartment, const QVariant& location, const QVariant& priority,
                                const QVariant& requestType)
{
    // A Null code becomes empty text, which is admitted only by rules that leave that code empty.
    auto text = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    RequestFacts facts;
    facts.requested = db::jet::FromStorage(requested, db::FieldType::Date).toDateTime();
    facts.department = text(department);
    facts.subDepartment = text(subDepartment);
    facts.location = text(location);
    facts.priority = text(priority);
    facts.requestType = text(requestType);
    return facts;
}

bool WindowAdmits(const RateRule& rule, const QTime& time)
{
    const bool afterStart = !rule.startTime || time > *rule.startTime;
    const bool beforeEnd = !rule.endTime || time < *rule.endTime;
    // Over midnight one side is enough, since no time is both after 22:00 and before 06:00. Noon
    // fails both sides and stays out.
    if (rule.startTime && rule.endTime && *rule.startTime > *rule.endTime)
        return afterStart || beforeEnd;  // over midnight
    return afterStart && beforeEnd;
}

int MatchRateRule(const std::vector<RateRule>& rules, const RequestFacts& request)
{
    const QTime time = request.requested.time();
    const int weekday = request.requested.date().dayOfWeek();
    const bool weekend = weekday == Qt::Saturday || weekday == Qt::Sunday;
    int best = -1;
    int bestCount = 0;
    for (size_t i = 0; i < rules.size(); ++i) {
        const RateRule& rule = rules[i];
        if (!WindowAdmits(rule, time))
            continue;
        if (weekend && !rule.includeWeekends)
            continue;
        int matches = 0;
        if (!CodeAdmits(rule.department, request.department, matches)
            || !CodeAdmits(rule.subDepartment, request.subDepartment, matches)
            || !CodeAdmits(rule.location, request.location, matches)
            || !CodeAdmits(rule.requestType, request.requestType, matches)
            || !CodeAdmits(rule.priority, request.priority, matches))
            continue;
        // Starting from 0 with >= lets a rule without matches win when nothing better comes.
        // Counts of 1, 2, 2, 0 select index 2.
        if (matches >= bestCount) {
            best = int(i);
            bestCount = matches;
        }
    }
    return best;
}

Money RequestAmount(const RateRule* rule, double hours)
{
    if (!rule)
        return 0;
    // Hours that are not finite count as 0 and skip the minimum period, yet the base and minimum
    // charges still apply. For 0.25 hours with a minimum period of 0.5, rate 40, base 10 and
    // minimum charge 35, the sum is 20 + 10 = 30, raised to 35.
    if (!std::isfinite(hours) || hours < rule->minimumPeriod)
        hours = std::isfinite(hours) ? rule->minimumPeriod : 0;
    const Money amount = TimesHours(rule->hourlyRate, hours) + rule->baseCharge;
    return std::max(amount, rule->minimumCharge);
}

std::vector<RateRule> LoadRateRules(db::Database& chargeDb)
{
    std::vector<RateRule> rules;
    auto rs = chargeDb.OpenRecordset(QStringLiteral("Request Charge Rates"), db::RecordsetType::Table);
    // The index makes the rows come in key order, on which the tie rule of MatchRateRule rests.
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    for (; !rs->AtEOF(); rs->MoveNext()) {
        RateRule r;
        r.department = Code(*rs, "Department");
        r.subDepartment = Code(*rs, "Sub-Department");
        r.location = Code(*rs, "Location");
        r.priority = Code(*rs, "Priority");
        r.requestType = Code(*rs, "Request Type");
        // Columns 5 to 13 by position, as the layout fixes them.
        r.startTime = TimeOfDay(rs->Value(5));
        r.endTime = TimeOfDay(rs->Value(6));
        // Any nonzero number counts as true, including the -1 that Jet stores for Yes; Null counts
        // as false.
        r.includeWeekends = !rs->Value(7).isNull() && rs->Value(7).toLongLong() != 0;
        r.responseTime = Number(rs->Value(8));
        r.resolutionTime = Number(rs->Value(9));
        r.baseCharge = ToMoney(Number(rs->Value(10)));
        r.hourlyRate = ToMoney(Number(rs->Value(11)));
        r.minimumCharge = ToMoney(Number(rs->Value(12)));
        r.minimumPeriod = Number(rs->Value(13));
        rules.push_back(std::move(r));
    }
    rs->Close();
    chargeDb.Idle();
    return rules;
}

} // namespace chargeback
