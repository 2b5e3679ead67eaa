/*
 * Works out a request's cost, hours worked, lead time and down time and sets them on the recordset
 * it is given. CalculateRequestTimes sums the request's activities and hands the same recordset to
 * SetRequestTimes, which measures the span from Requested to Completed through
 * ElapsedBusinessHours. The limits of the working day come from the settings, and the intermediate
 * values are written under "Debug" there. Database errors while summing the activities or setting
 * a column are caught, so the remaining columns are still filled.
 */
#include "weblib/OVWLBSession.h"

#include "common/BusinessHours.h"

#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

#include <QLocale>
#include <QTime>

namespace ovwlb {

namespace {

// A working-day end as the settings file gives it, in "hh:mm" for the
// suite's business-hours count; "" (its default) for an empty value, for
// one that is no time of day and for midnight.
QString dayEnd(const QString& setting)
{
    const QString text = setting.trimmed();
    static const char* formats[] = {"H:mm", "H:mm:ss", "h:mm AP", "h:mmAP", "h:mm:ss AP", "h:mm ap", "h:mmap"};
    // The first format that fits the whole text wins: "17:30" matches at once, while "5:30 PM"
    // falls through to "h:mm AP" and comes out as "17:30:00".
    for (const char* format : formats) {
        const QTime time = QTime::fromString(text, QString::fromLatin1(format));
        if (time.isValid())
            return time.msecsSinceStartOfDay() == 0 ? QString() : time.toString(QStringLiteral("HH:mm:ss"));
    }
    return QString();
}

// Null counts as zero, so an activity without a charge rate adds its hours but no cost.
double number(const QVariant& value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

} // namespace

double OVWLBSession::ElapsedBusinessHours(const QDateTime& start, const QDateTime& end) const
{
    orvane::WorkingDay day;
    day.dayStart = dayEnd(m_settings.ReadSetting(QStringLiteral("StartOfDay")));
    day.dayEnd = dayEnd(m_settings.ReadSetting(QStringLiteral("EndofDay")));
    const QString weekends = m_settings.ReadSetting(QStringLiteral("IncludeWeekends"));
    // The match is exact, letter case included; any other text, an empty one too, leaves weekends
    // out of the count.
    day.countWeekends = weekends == QLatin1String("True") || weekends == QLatin1String("Yes")
        || weekends == QLatin1String("-1") || weekends == QLatin1String("1");
    return orvane::ElapsedBusinessHours(start, end, day);
}

// The result is that of SetRequestTimes, which is true even when a column could not be set, so it
// does not tell the caller that the figures were stored.
bool OVWLBSession::CalculateRequestTimes(db::Database& database, db::Recordset& rs)
{
    auto debug = [this](const char* key, const QString& value) {
        m_settings.WriteIniValue(QStringLiteral("Debug"), QString::fromLatin1(key), value);
    };
    debug("CalculateRequestTimes", QStringLiteral("Started"));
    std::int32_t requestNo = 0;
    const QVariant stored = rs.Value(QStringLiteral("RequestNo"));
    if (!stored.isNull())
        requestNo = static_cast<std::int32_t>(stored.toLongLong());
    debug("RequestNo", QString::number(requestNo));
    // This text is only logged; the query that runs is the one below, with the number bound.
    const QString statement = QStringLiteral("SELECT * FROM Request_Activities WHERE RequestNo=") + QString::number(requestNo);
    debug("strQuery", statement);

    double cost = 0.0;
    double hours = 0.0;
    int count = 0;
    try {
        auto activities = database.OpenRecordset(QStringLiteral("SELECT Duration, ChargeRate FROM Request_Activities WHERE RequestNo = ?"),
                                                 db::RecordsetType::Snapshot, {requestNo});
        // Durations of 2 and 1.5 at rates of 40 and 20 give 3.5 hours and a cost of 80 + 30 = 110.
        for (; !activities->AtEOF(); activities->MoveNext()) {
            ++count;
            const double duration = number(activities->Value(0));
            cost += duration * number(activities->Value(1));
            hours += duration;
        }
    } catch (const db::Error&) {
        // No activity read: the request took no hours and cost nothing.
        cost = 0.0;
        hours = 0.0;
    }
    debug("RecordCount", QString::number(count));
    // Each column is set in its own try, so a failure on RequestCost does not keep HoursWorked
    // from being set.
    try {
        rs.SetValue(QStringLiteral("RequestCost"), cost);
    } catch (const db::Error&) {
    }
    try {
        rs.SetValue(QStringLiteral("HoursWorked"), hours);
    } catch (const db::Error&) {
    }
    debug("RequestCost", QLocale::c().toString(cost, 'f', 2));
    debug("HoursWorked", QLocale::c().toString(hours, 'f', 1));
    return SetRequestTimes(rs);
}

bool OVWLBSession::SetRequestTimes(db::Recordset& rs)
{
    auto debug = [this](const char* key, const QString& value) {
        m_settings.WriteIniValue(QStringLiteral("Debug"), QString::fromLatin1(key), value);
    };
    debug("SetRequestTimes", QStringLiteral("Started"));
    // A date that is Null, invalid or unreadable becomes the current time. A request not yet
    // completed therefore gets the lead time it has reached so far.
    auto dateOf = [&rs](const char* column) {
        try {
            const QVariant v = rs.Value(QString::fromLatin1(column));
            if (!v.isNull() && v.toDateTime().isValid())
                return v.toDateTime();
        } catch (const db::Error&) {
        }
        return db::jet::Now();
    };
    const QDateTime start = dateOf("Requested");
    const QDateTime end = dateOf("Completed");
    const QString format = QStringLiteral("General Date");
    debug("Start/End", db::jet::Format(start, format) + QStringLiteral(" to ") + db::jet::Format(end, format));
    const double hours = ElapsedBusinessHours(start, end);
    debug("NineToFive", QLocale::c().toString(hours, 'f', 2));
    try {
        rs.SetValue(QStringLiteral("LeadTime"), hours);
    } catch (const db::Error&) {
    }
    try {
        const QVariant down = rs.Value(QStringLiteral("DownFlag"));
        // Any nonzero value counts as set, including the -1 that a save stores for a ticked box.
        // The down time is then the whole lead time, otherwise zero.
        const bool isDown = !down.isNull() && down.toLongLong() != 0;
        rs.SetValue(QStringLiteral("DownTime"), isDown ? QVariant(hours) : QVariant(qint64(0)));
    } catch (const db::Error&) {
    }
    return true;
}

} // namespace ovwlb
