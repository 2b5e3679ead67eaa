/*
 * Reads, checks and writes the monitor's settings, and passes the login and mail values on to the
 * shared session and desk settings. Reading and writing use the same time check, so an invalid
 * time becomes its default in both directions. ReadUserSettings has to run before UsesVimRoad,
 * which looks only at the MailType it stored.
 */
#include "alarms/MonitorSettings.h"

#include "common/DeskSettings.h"
#include "common/IniManager.h"
#include "common/Session.h"
#include "db/JetValue.h"

#include <cmath>

namespace orvane::alarms {

namespace {

const QString kSection = QStringLiteral("Orvane");

QString Text(const QString& section, const char* key)
{
    return ReadIniValue(section, QString::fromLatin1(key), QStringLiteral("A"));
}

} // namespace

std::optional<QTime> ParseTimeOfDay(const QString& text, bool midnightAllowed)
{
    const auto parsed = db::jet::ParseDate(text.trimmed());
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    // A date (with or without a time) is no time of day; Jet puts a time
    // alone on its day zero.
    if (parsed->date() != QDate(1899, 12, 30))
        return std::nullopt;
    const QTime time = parsed->time();
    // "00:00" gives nullopt unless midnightAllowed is set, as it is for the start of the day.
    if (!time.isValid() || (time.msecsSinceStartOfDay() == 0 && !midnightAllowed))
        return std::nullopt;
    return time;
}

// Returns the text as typed, not a normalised form, so "9:30 AM" is kept that way.
QString ValidTimeText(const QString& text, const char* fallback, bool midnightAllowed)
{
    return ParseTimeOfDay(text, midnightAllowed) ? text : QString::fromLatin1(fallback);
}

std::optional<int> RefreshPeriodValue(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Rounding comes before the range check: "600.5" becomes 600 and is taken, "14.5" becomes 14
    // and is refused, "15.5" becomes 16.
    const double rounded = std::nearbyint(value);   // to even, as VB rounds
    if (rounded < kMinRefreshPeriod || rounded > kMaxRefreshPeriod)
        return std::nullopt;
    return int(rounded);
}

MonitorSettings ReadMonitorSettings()
{
    MonitorSettings s;
    const int autoCheck = IniLeadingNumber(ReadIniValue(kSection, QStringLiteral("AutoCheck"), QStringLiteral("N")));
    s.refreshPeriod = autoCheck == 0 ? kDefaultAutoCheck : autoCheck;
    s.startOfDay = ValidTimeText(Text(kSection, "StartofDay"), kDefaultStart, true);
    s.endOfDay = ValidTimeText(Text(kSection, "EndofDay"), kDefaultEnd);
    bool ok = false;
    const double weekends = Text(kSection, "IncludeWeekends").trimmed().toDouble(&ok);
    // "1" or "2.5" means true; "0" or text that is no number means false.
    s.includeWeekends = ok && weekends != 0;
    return s;
}

void WriteMonitorSettings(const QString& startText, const QString& endText, const QString& periodText,
                          bool includeWeekends)
{
    WriteIniValue(kSection, QStringLiteral("StartofDay"), ValidTimeText(startText, kDefaultStart, true));
    WriteIniValue(kSection, QStringLiteral("EndofDay"), ValidTimeText(endText, kDefaultEnd));
    WriteIniValue(kSection, QStringLiteral("AutoCheck"),
                  RefreshPeriodValue(periodText) ? periodText : QString::number(kStoredFallbackPeriod));
    WriteIniValue(kSection, QStringLiteral("IncludeWeekends"), includeWeekends ? QStringLiteral("1") : QStringLiteral("0"));
}

void ReadDatabasePathSetting()
{
    session().DatabasePath = Text(kSection, "DBPath");
}

void ReadUserSettings()
{
    const QString fallback = Text(kSection, "user");
    const QString netUser = Text(kSection, "NetUser");
    deskSettings().NetUser = netUser;
    // Once the session has a database, the user id is left alone; only NetUser and MailType are
    // refreshed.
    if (!session().AppDatabase)
        session().LoginUserId = netUser.isEmpty() ? fallback : netUser;
    deskSettings().MailType = Text(QStringLiteral("mail"), "MailType");
}

bool UsesVimRoad()
{
    return deskSettings().MailType == QLatin1String("VIM");
}

} // namespace orvane::alarms
