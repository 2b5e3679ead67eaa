#pragma once

#include "common/BusinessHours.h"

#include <QDateTime>
#include <QString>

// The service-level times of a request in business hours: the response time
// when support answers, the lead time from logging to completion and the
// down time while the user's service was down. Plain functions without a
// window or a database; the request windows, the alarms monitor and the web
// library compute the same figures through them. Any thread.
namespace orvane::requests {

// Hours as the request window shows and stores them: "0.00", two decimals,
// no thousands separator.
QString FormatHours(double hours);

// Business hours from the request's logging to the moment of the response;
// never negative. A request without a logging time has responded in 0.
double ResponseHours(const QDateTime& requested, const QDateTime& respondedAt,
                     const WorkingDay& day = {});

struct LeadTimes {
    QString leadTime;   // "0.00"
    QString downTime;   // the lead time when the service was down, else "0.00"
};

// Lead and down time from the logging time to the completion time. A request
// without a logging time counts from `now`.
LeadTimes CalculateLeadTimes(const QDateTime& requested, const QDateTime& completed, bool serviceDown,
                             const QDateTime& now, const WorkingDay& day = {});

} // namespace orvane::requests
