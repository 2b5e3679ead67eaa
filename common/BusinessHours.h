#pragma once

#include <QDateTime>
#include <QString>

namespace orvane {

// The working day that business hours are counted in. Empty times mean the
// desk program's day, 09:00 to 17:00; weekends count no hours unless set.
struct WorkingDay {
    QString dayStart;      // "hh:mm", "" for "09:00"
    QString dayEnd;        // "hh:mm", "" for "17:00"
    bool countWeekends = false;
};

// Business hours between start and finish inside the working day, Saturdays
// and Sundays skipped unless they count. Negative when the finish is earlier
// on the same day; 0 when it is on an earlier date or either date-time is
// missing (no date). Only the wall-clock readings count, so a change of
// summer time adds or loses no hour. A pure computation.
double ElapsedBusinessHours(const QDateTime& start, const QDateTime& finish,
                            const WorkingDay& day = {});

} // namespace orvane
