#pragma once

// Runs part of a test in another time zone (TZ), as a desk in that zone
// would; the zone before is put back at the end of the scope.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdlib>
#include <ctime>

namespace testzone {

class ZoneScope {
public:
    explicit ZoneScope(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            setenv("TZ", m_old.constData(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

// A zone's summer-time changes in 2026: the hour the clocks skip in spring
// (gapDay, from gapStart for an hour) and the hour they run twice in autumn
// (foldDay, from foldStart).
struct ZoneChanges {
    const char* zone;
    QDate gapDay;
    QTime gapStart;
    QDate foldDay;
    QTime foldStart;
};

inline const ZoneChanges kLondon{"Europe/London", QDate(2026, 3, 29), QTime(1, 0), QDate(2026, 10, 25), QTime(1, 0)};
inline const ZoneChanges kNewYork{"America/New_York", QDate(2026, 3, 8), QTime(2, 0), QDate(2026, 11, 1), QTime(1, 0)};

// True when the zone is in force: a local time in its skipped hour is no time.
inline bool InForce(const ZoneChanges& z)
{
    return !QDateTime(z.gapDay, z.gapStart.addSecs(30 * 60)).isValid();
}

} // namespace testzone
