#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace db {
class Recordset;
}

// Hours worked and cost of a request from its activities. Money is counted
// in exact ten-thousandths (the Currency column's four decimals): each
// activity's duration times its rate is kept exact and the total is rounded
// once, so many small activities never drift as binary fractions would.
// Plain functions; the request windows and the charge-back and web programs
// call them alike. Any thread.
namespace orvane::requests {

// An amount in ten-thousandths of the currency unit.
struct Money {
    std::int64_t tenThousandths = 0;
    double toDouble() const { return double(tenThousandths) / 10000.0; }
    friend bool operator==(const Money&, const Money&) = default;
};

// A number read from a stored or typed value, to four decimals (half away
// from zero); Null, "" and text that is no number count 0.
std::int64_t ToTenThousandths(const QVariant& value);

struct ActivityWork {
    QVariant duration;    // hours
    QVariant chargeRate;  // per hour
};

struct RequestCostTotals {
    Money cost;
    std::int64_t hoursTenThousandths = 0;
    QString hoursText;   // "0.00"
    QString costText;    // the Currency format, "$55.00"
};

RequestCostTotals SumActivities(const std::vector<ActivityWork>& activities);

// The totals of every row of an activity list (its Duration and ChargeRate
// columns), read through a clone so the list's own position stays put.
RequestCostTotals CalculateRequestCost(const db::Recordset& activityList);

// Text of an amount in the Currency format.
QString FormatCurrency(const Money& amount);

} // namespace orvane::requests
