#include "common/BusinessHours.h"

#include <QTime>

namespace orvane {

namespace {

// Time of day as a fraction of a day, as the day count stores it.
double dayFraction(const QTime& t)
{
    return t.msecsSinceStartOfDay() / 86400000.0;
}

double dayTime(const QString& text, const char* fallback)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        t = QString::fromLatin1(fallback);
    QTime time = QTime::fromString(t, QStringLiteral("H:mm"));
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(QString::fromLatin1(fallback), QStringLiteral("H:mm"));
    return dayFraction(time);
}

bool isWeekend(const QDate& d)
{
    return d.dayOfWeek() == Qt::Saturday || d.dayOfWeek() == Qt::Sunday;
}

} // namespace

double ElapsedBusinessHours(const QDateTime& start, const QDateTime& finish, const WorkingDay& day)
{
    // A missing date-time (a Null date read from a row) counts no hours; the
    // day-by-day walk below would never end on one. Only the clock readings
    // count: a local time in the hour skipped in spring still has one.
    if (!start.date().isValid() || !finish.date().isValid())
        return 0.0;
    const double d0 = dayTime(day.dayStart, "09:00");
    const double d1 = dayTime(day.dayEnd, "17:00");
    const QDate startDate = start.date();
    const QDate finishDate = finish.date();
    const double s = dayFraction(start.time());
    const double e = dayFraction(finish.time());

    double total = 0.0;
    if (startDate == finishDate) {
        if (isWeekend(startDate) && !day.countWeekends)
            total = 0.0;
        else if (s < d0 && e < d0)
            total = 0.0;
        else if (s < d0 && e <= d1)
            total = e - d0;
        else if (s < d0)
            total = d1 - d0;
        else if (s > d1 && e > d1)
            total = 0.0;
        else if (e > d1)
            total = d1 - s;
        else
            total = e - s;
        return total * 24.0;
    }
    if (finishDate < startDate)
        return 0.0;

    for (QDate d = startDate; d <= finishDate; d = d.addDays(1)) {
        if (isWeekend(d) && !day.countWeekends)
            continue;
        if (d == startDate) {
            if (s < d0)
                total += d1 - d0;
            else if (s <= d1)
                total += d1 - s;
        } else if (d == finishDate) {
            // The same order as the start date's rules: a working day that
            // ends before it starts (17:00 to 09:00) counts nothing for a
            // finish before its start.
            if (e < d0)
                ;
            else if (e > d1)
                total += d1 - d0;
            else
                total += e - d0;
        } else {
            total += d1 - d0;
        }
    }
    return total * 24.0;
}

} // namespace orvane
