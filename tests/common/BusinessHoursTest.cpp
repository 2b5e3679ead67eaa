/*
 * Checks ElapsedBusinessHours() with tables of start, finish and expected hours. The expected
 * values rest on a default day of 09:00 to 17:00 from Monday to Friday, which a WorkingDay can
 * change. Later tests cover fractions of an hour, missing times and the days when the clocks
 * change. There the process is put into a real time zone first, since the result must not depend
 * on it.
 */
#include "common/BusinessHours.h"
#include "db/JetValue.h"
#include "support/ZoneScope.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvane;

namespace {

// 2024-06-03 is a Monday.
QDateTime at(int day, const char* time)
{
    // The month is fixed, so only the day varies; the time has to be two-digit hours and minutes
    // to be parsed.
    return QDateTime(QDate(2024, 6, day), QTime::fromString(QString::fromLatin1(time), "hh:mm"));
}

// A row that leaves out the day gets a default WorkingDay. The hours may be negative.
struct Case {
    const char* name;
    QDateTime start;
    QDateTime finish;
    double hours;
    WorkingDay day = {};
};

} // namespace

TEST(BusinessHours, DeskWorkingDayAndConfiguredDays)
{
    // The fields are day start, day end and whether weekends count. Empty or unreadable text falls
    // back to the default: with weekends on, Friday 16:00 to Monday 10:00 is 1 + 8 + 8 + 1 = 18,
    // against 2 without them.
    WorkingDay weekends{"", "", true};
    WorkingDay early{"07:30", "15:30", false};
    WorkingDay bad{"junk", "", false};
    WorkingDay inverted{"17:00", "09:00", false};
    // A finish before the start is treated in two ways: on the same day it gives the negative
    // difference, 12:00 to 11:00 being -1, but on an earlier date it gives 0. A day that ends
    // before it starts gives 0 as well.
    const Case cases[] = {
        {"same day inside", at(4, "10:00"), at(4, "12:30"), 2.5},
        {"both before start", at(4, "07:00"), at(4, "08:30"), 0},
        {"before start to inside", at(4, "08:00"), at(4, "10:00"), 1},
        {"before start to day end", at(4, "08:00"), at(4, "17:00"), 8},
        {"before start to after end", at(4, "08:00"), at(4, "18:00"), 8},
        {"inside to after end", at(4, "16:00"), at(4, "18:00"), 1},
        {"both after end", at(4, "18:00"), at(4, "19:00"), 0},
        {"finish earlier same day", at(4, "12:00"), at(4, "11:00"), -1},
        {"same moment", at(4, "12:00"), at(4, "12:00"), 0},
        {"friday to monday", at(7, "16:00"), at(10, "10:00"), 2},
        {"saturday only", at(8, "10:00"), at(8, "12:00"), 0},
        {"saturday to monday", at(8, "10:00"), at(10, "11:00"), 2},
        {"evening to next early morning", at(3, "18:00"), at(4, "08:00"), 0},
        {"monday to wednesday whole", at(3, "08:00"), at(5, "18:00"), 24},
        {"over a full week", at(3, "09:00"), at(10, "09:00"), 40},
        {"earlier date", at(5, "10:00"), at(4, "12:00"), 0},
        {"start after end of its day", at(3, "17:30"), at(4, "10:00"), 1},
        {"finish exactly at day start", at(3, "16:00"), at(4, "09:00"), 1},
        {"weekends counted", at(8, "10:00"), at(8, "12:00"), 2, weekends},
        {"weekends counted across", at(7, "16:00"), at(10, "10:00"), 18, weekends},
        {"own working day", at(4, "07:00"), at(4, "16:00"), 8, early},
        {"unreadable start falls back", at(4, "08:00"), at(4, "10:00"), 1, bad},
        {"day ending before it starts: finish between end and start", at(3, "18:00"), at(4, "10:00"), 0, inverted},
        {"day ending before it starts: finish before both", at(3, "18:00"), at(4, "08:00"), 0, inverted},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ElapsedBusinessHours(c.start, c.finish, c.day), c.hours, 1e-9) << c.name;
}

TEST(BusinessHours, MinutesGiveFractions)
{
    QDateTime s(QDate(2024, 6, 4), QTime(10, 0));
    EXPECT_NEAR(ElapsedBusinessHours(s, s.addSecs(30 * 60)), 0.5, 1e-9);
    // Seconds count too: 45 minutes 36 seconds is 45.6 / 60 = 0.76, where whole minutes would give
    // 0.75.
    EXPECT_NEAR(ElapsedBusinessHours(s, s.addSecs(45 * 60 + 36)), 0.76, 1e-9);
}

TEST(BusinessHours, MissingDateTimeCountsNoHours)
{
    // A request read with an empty Requested or Completed column.
    const QDateTime set(QDate(2024, 6, 4), QTime(10, 0));
    // One missing side is enough for zero, whichever it is, so callers need not test the times
    // first.
    EXPECT_EQ(ElapsedBusinessHours(QDateTime(), set), 0.0);
    EXPECT_EQ(ElapsedBusinessHours(set, QDateTime()), 0.0);
    EXPECT_EQ(ElapsedBusinessHours(QDateTime(), QDateTime()), 0.0);
}

TEST(BusinessHours, SummerTimeChangesAddOrLoseNoHour)
{
    // Readings as the windows take them (typed text, or a local QDateTime
    // in the hour the clocks skip): the hours between are clock hours.
    struct Case {
        const char* start;
        const char* finish;
        double hours;
        WorkingDay day;
    };
    // Runs from midnight to six with weekends on, because the clocks change early on a Sunday,
    // outside the default day. From Saturday 11 PM to Monday 1 AM it gives 0 + 6 + 1 = 7.
    const WorkingDay night{"00:00", "06:00", true};
    const struct {
        testzone::ZoneChanges zone;
        std::vector<Case> cases;
    } zones[] = {
        {testzone::kLondon,
         {{"3/29/2026 12:30 AM", "3/29/2026 2:30 AM", 2, night},
          {"3/29/2026 1:30 AM", "3/29/2026 4:00 AM", 2.5, night},
          {"3/28/2026 11:00 PM", "3/30/2026 1:00 AM", 7, night},
          {"10/25/2026 12:30 AM", "10/25/2026 2:30 AM", 2, night},
          {"10/25/2026 1:15 AM", "10/25/2026 1:45 AM", 0.5, night},
          {"3/27/2026 4:00 PM", "3/30/2026 10:00 AM", 2, {}},
          {"10/23/2026 4:00 PM", "10/26/2026 10:00 AM", 2, {}}}},
        {testzone::kNewYork,
         {{"3/8/2026 1:30 AM", "3/8/2026 3:30 AM", 2, night},
          {"3/8/2026 2:30 AM", "3/8/2026 5:00 AM", 2.5, night},
          {"3/7/2026 11:00 PM", "3/9/2026 1:00 AM", 7, night},
          {"11/1/2026 12:30 AM", "11/1/2026 2:30 AM", 2, night},
          {"11/1/2026 1:15 AM", "11/1/2026 1:45 AM", 0.5, night},
          {"3/6/2026 4:00 PM", "3/9/2026 10:00 AM", 2, {}},
          {"10/30/2026 4:00 PM", "11/2/2026 10:00 AM", 2, {}}}},
    };
    for (const auto& z : zones) {
        // Lives for one pass of the loop, so each group of cases runs in its own zone.
        testzone::ZoneScope scope(z.zone.zone);
        // Without the zone's changes in force the cases could pass without testing anything, so
        // the group stops here.
        ASSERT_TRUE(testzone::InForce(z.zone)) << z.zone.zone;
        for (const Case& c : z.cases) {
            SCOPED_TRACE(std::string(z.zone.zone) + ": " + c.start + " to " + c.finish);
            const auto start = db::jet::ParseDate(QString::fromLatin1(c.start));
            const auto finish = db::jet::ParseDate(QString::fromLatin1(c.finish));
            ASSERT_TRUE(start && finish);
            EXPECT_NEAR(ElapsedBusinessHours(*start, *finish, c.day), c.hours, 1e-9);
            // The same reading is rebuilt as a local time and must give the same hours. For 1:30
            // AM in London on 3/29/2026 that is a time the clocks skip, and 4:00 AM must still be
            // 2.5 hours later.
            const QDateTime localStart(start->date(), start->time());
            EXPECT_NEAR(ElapsedBusinessHours(localStart, QDateTime(finish->date(), finish->time()), c.day), c.hours, 1e-9);
        }
    }
}
