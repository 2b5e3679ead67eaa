/*
 * Turns the business hours between two moments, as ElapsedBusinessHours counts them for a working
 * day, into a response time as a number and into lead and down times as text.
 */
#include "desk/requests/RequestTimes.h"

#include "db/JetValue.h"

namespace orvane::requests {

QString FormatHours(double hours)
{
    return db::jet::Format(hours, QStringLiteral("0.00"));
}

double ResponseHours(const QDateTime& requested, const QDateTime& respondedAt, const WorkingDay& day)
{
    if (!requested.isValid())
        return 0.0;
    const double h = ElapsedBusinessHours(requested, respondedAt, day);
    // A response dated before the logging time counts as 0 rather than as negative hours.
    return h < 0 ? 0.0 : h;
}

LeadTimes CalculateLeadTimes(const QDateTime& requested, const QDateTime& completed, bool serviceDown,
                             const QDateTime& now, const WorkingDay& day)
{
    const QDateTime start = requested.isValid() ? requested : now;
    LeadTimes t;
    // Unlike the response time, the elapsed hours are formatted as they come, with no lower limit.
    // 2.5 hours reads "2.50", and with the service down both fields hold that same text.
    t.leadTime = FormatHours(ElapsedBusinessHours(start, completed, day));
    t.downTime = serviceDown ? t.leadTime : QStringLiteral("0.00");
    return t;
}

} // namespace orvane::requests
