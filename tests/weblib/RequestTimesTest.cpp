/*
 * Checks the business hours a session counts between two times against a table of worked cases. A
 * case may set the working day and the weekend switch; the keys it leaves out show the defaults,
 * 09:00 to 17:00 with the weekend skipped. The settings are written before the session is made on
 * them.
 */
#include "WebLibFixture.h"

#include <QSettings>

namespace {

struct HoursCase {
    const char* name;
    const char* start;        // "yyyy-MM-dd HH:mm"
    const char* end;
    // An end earlier on the same day gives a negative figure, 14:00 to 10:00 being -4, while an
    // end on an earlier day gives 0.
    double hours;
    // A start of 00:00, or text that holds no time, is expected to count as 09:00.
    const char* startOfDay;   // "" leaves the key out
    // A day from 08:00 to 18:30 is 10.5 hours, so three whole days give 31.5.
    const char* endOfDay;
    // Letter case counts: True, Yes, -1 and 1 bring Saturday in, while true, yes and 0 leave it
    // out.
    const char* weekends;
};

// 2026-03-06 is a Friday, 03-07 a Saturday, 03-09 a Monday.
const HoursCase kHours[] = {
    {"FridayAfternoonToMondayMorning", "2026-03-06 16:00", "2026-03-09 10:00", 2.0, "", "", ""},
    {"SameDayBeforeStartToNoon", "2026-03-09 08:00", "2026-03-09 12:00", 3.0, "", "", ""},
    {"SameDayBeforeStartToEnd", "2026-03-09 08:00", "2026-03-09 17:00", 8.0, "", "", ""},
    {"SameDayBeforeStartToAfterEnd", "2026-03-09 08:00", "2026-03-09 18:00", 8.0, "", "", ""},
    {"SameDayInsideToAfterEnd", "2026-03-09 10:00", "2026-03-09 20:00", 7.0, "", "", ""},
    {"SameDayBothBeforeStart", "2026-03-09 06:00", "2026-03-09 08:30", 0.0, "", "", ""},
    {"SameDayBothAfterEnd", "2026-03-09 18:00", "2026-03-09 19:00", 0.0, "", "", ""},
    {"SameDayEndBeforeStartIsNegative", "2026-03-09 14:00", "2026-03-09 10:00", -4.0, "", "", ""},
    {"EndDayBeforeStartDay", "2026-03-10 10:00", "2026-03-09 12:00", 0.0, "", "", ""},
    {"SaturdayNotCounted", "2026-03-07 10:00", "2026-03-07 12:00", 0.0, "", "", ""},
    {"SaturdayTrue", "2026-03-07 10:00", "2026-03-07 12:00", 2.0, "", "", "True"},
    {"SaturdayYes", "2026-03-07 10:00", "2026-03-07 12:00", 2.0, "", "", "Yes"},
    {"SaturdayMinusOne", "2026-03-07 10:00", "2026-03-07 12:00", 2.0, "", "", "-1"},
    {"SaturdayOne", "2026-03-07 10:00", "2026-03-07 12:00", 2.0, "", "", "1"},
    {"SaturdayLowerCaseYes", "2026-03-07 10:00", "2026-03-07 12:00", 0.0, "", "", "yes"},
    {"SaturdayLowerCaseTrue", "2026-03-07 10:00", "2026-03-07 12:00", 0.0, "", "", "true"},
    {"SaturdayZero", "2026-03-07 10:00", "2026-03-07 12:00", 0.0, "", "", "0"},
    {"WeekendDaysInsideCounted", "2026-03-06 16:00", "2026-03-09 10:00", 18.0, "", "", "True"},
    {"StartOfDayMidnightIsNine", "2026-03-09 08:00", "2026-03-09 12:00", 3.0, "00:00", "", ""},
    {"StartOfDayNoTimeIsNine", "2026-03-09 08:00", "2026-03-09 12:00", 3.0, "soon", "", ""},
    {"EndOfDayNoTimeIsFive", "2026-03-09 08:00", "2026-03-09 20:00", 8.0, "", "late", ""},
    {"LongDayEveryFullDay", "2026-03-09 07:00", "2026-03-11 19:00", 31.5, "08:00", "18:30", ""},
    {"WindowBackwardsGivesNegativeDays", "2026-03-09 12:00", "2026-03-11 12:00", -16.0, "17:00", "09:00", ""},
};

class RequestTimesTest : public WebLibTest, public ::testing::WithParamInterface<HoursCase> {};

// Gives local time; text in another form would give an invalid QDateTime.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

TEST_P(RequestTimesTest, BusinessHoursOfTheWebsWorkingDay)
{
    const HoursCase& c = GetParam();
    if (*c.startOfDay)
        setSetting("StartOfDay", QString::fromLatin1(c.startOfDay));
    if (*c.endOfDay)
        setSetting("EndofDay", QString::fromLatin1(c.endOfDay));
    if (*c.weekends)
        setSetting("IncludeWeekends", QString::fromLatin1(c.weekends));
    ovwlb::OVWLBSession session(settings());
    // Friday 16:00 to Monday 10:00 is 1 + 1 = 2 hours, and with weekends 1 + 8 + 8 + 1 = 18.
    EXPECT_NEAR(session.ElapsedBusinessHours(at(c.start), at(c.end)), c.hours, 1e-9) << c.start << " to " << c.end;
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Vectors, RequestTimesTest, ::testing::ValuesIn(kHours),
                         [](const ::testing::TestParamInfo<HoursCase>& info) { return std::string(info.param.name); });
