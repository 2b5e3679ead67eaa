#include "desk/requests/RequestCost.h"

#include "db/JetValue.h"
#include "db/Recordset.h"

#include <cmath>

namespace orvane::requests {

namespace {

// Rounds an exact count of 1e-8 units to 1e-4, half to even as the
// engine's Currency conversion does.
std::int64_t roundToTenThousandths(__int128 hundredMillionths)
{
    const __int128 unit = 10000;
    __int128 q = hundredMillionths / unit;
    __int128 r = hundredMillionths % unit;
    if (r < 0) {
        r += unit;
        q -= 1;
    }
    if (r * 2 > unit || (r * 2 == unit && (q % 2) != 0))
        q += 1;
    return std::int64_t(q);
}

} // namespace

std::int64_t ToTenThousandths(const QVariant& value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    double x = 0;
    if (value.typeId() == QMetaType::QString) {
        x = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return 0;
    } else {
        x = value.toDouble(&ok);
        if (!ok || !std::isfinite(x))
            return 0;
    }
    // The stored values carry at most four decimals; reading them back to
    // that grid undoes the binary representation, it rounds no money.
    return std::int64_t(std::llround(x * 10000.0));
}

RequestCostTotals SumActivities(const std::vector<ActivityWork>& activities)
{
    __int128 cost = 0;   // 1e-8 units: ten-thousandths of an hour times ten-thousandths of the rate
    std::int64_t hours = 0;
    for (const ActivityWork& a : activities) {
        const std::int64_t d = ToTenThousandths(a.duration);
        const std::int64_t r = ToTenThousandths(a.chargeRate);
        cost += __int128(d) * r;
        hours += d;
    }
    RequestCostTotals t;
    t.cost.tenThousandths = roundToTenThousandths(cost);
    t.hoursTenThousandths = hours;
    t.hoursText = db::jet::Format(double(hours) / 10000.0, QStringLiteral("0.00"));
    t.costText = FormatCurrency(t.cost);
    return t;
}

RequestCostTotals CalculateRequestCost(const db::Recordset& activityList)
{
    std::vector<ActivityWork> rows;
    try {
        auto copy = activityList.Clone();
        if (copy->RecordCount() > 0 || !copy->AtEOF()) {
            copy->MoveFirst();
            for (; !copy->AtEOF(); copy->MoveNext())
                rows.push_back({copy->Value(QStringLiteral("Duration")), copy->Value(QStringLiteral("ChargeRate"))});
        }
        copy->Close();
    } catch (const std::exception&) {
        // An unreadable list counts what was read.
    }
    return SumActivities(rows);
}

QString FormatCurrency(const Money& amount)
{
    return db::jet::Format(amount.toDouble(), QStringLiteral("Currency"));
}

} // namespace orvane::requests
