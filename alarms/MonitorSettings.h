#pragma once

#include <QString>
#include <QTime>
#include <optional>

// The monitor's settings in ORVANE3.INI (section Orvane): read when the
// monitor window loads (or the headless monitor starts) and written back
// when it unloads. Plain functions, no window; single-threaded like the
// programs.
namespace orvane::alarms {

inline constexpr const char* kDefaultStart = "09:00";
inline constexpr const char* kDefaultEnd = "17:00";
inline constexpr int kDefaultAutoCheck = 30;      // seconds, when AutoCheck reads as 0
inline constexpr int kStoredFallbackPeriod = 120; // stored when the box holds no valid period
inline constexpr int kMinRefreshPeriod = 15;
inline constexpr int kMaxRefreshPeriod = 600;

struct MonitorSettings {
    int refreshPeriod = kDefaultAutoCheck;   // seconds, taken as stored (only 0 becomes 30)
    QString startOfDay = QString::fromLatin1(kDefaultStart);
    QString endOfDay = QString::fromLatin1(kDefaultEnd);
    bool includeWeekends = false;
};

// A time of day as the monitor's boxes and settings hold it ("09:00",
// "9:30 AM", "17:00:30"); nullopt when the text is no time of day, or is
// midnight unless midnight is allowed (a working day may start at
// midnight; it cannot end there).
std::optional<QTime> ParseTimeOfDay(const QString& text, bool midnightAllowed = false);

// The text itself when it is a valid time of day, else the fallback.
QString ValidTimeText(const QString& text, const char* fallback, bool midnightAllowed = false);

// The period typed into Refresh Period: its numeric value rounded to a
// whole number when that lies in 15..600, else nullopt (a text that is not
// a number counts as 0).
std::optional<int> RefreshPeriodValue(const QString& text);

// AutoCheck, StartofDay, EndofDay and IncludeWeekends of section Orvane.
MonitorSettings ReadMonitorSettings();

// Writes the four keys from what the window's boxes hold: each time
// replaced by its default when invalid; the period text unchanged, or
// "120" when it is no valid period; the check box as "0" or "1".
void WriteMonitorSettings(const QString& startText, const QString& endText, const QString& periodText,
                          bool includeWeekends);

// The login window's settings readers of this program: the database folder
// (DBPath), then the user id of the run (NetUser, or user when that is
// empty) and the mail transport MailType.
void ReadDatabasePathSetting();
void ReadUserSettings();

// True when MailType selects the one-recipient road: exactly "VIM".
bool UsesVimRoad();

} // namespace orvane::alarms
