#include "desk/requests/RequestCost.h"
#include "desk/requests/RequestTimes.h"
#include "support/QStringPrint.h"

#include <gtest/gtest.h>

using namespace orvane::requests;

namespace {

// 2024-06-03 is a Monday; 2024-06-07 a Friday.
QDateTime at(int day, const char* time)
{
    return QDateTime(QDate(2024, 6, day), QTime::fromString(QString::fromLatin1(time), "hh:mm"));
}

} // namespace

// Figures worked by hand over the 09:00-17:00 working day, Monday to Friday.
TEST(RequestTimes, ResponseAcrossNightWeekendAndDayBoundary)
{
    struct Case {
        const char* name;
        QDateTime requested;
        QDateTime responded;
        const char* shown;
    };
    const Case cases[] = {
        // 16:30-17:00 Monday, 09:00-09:45 Tuesday.
        {"over a night", at(3, "16:30"), at(4, "09:45"), "1.25"},
        // Logged after the day ended, answered before the next one began.
        {"evening to early morning", at(3, "17:30"), at(4, "08:50"), "0.00"},
        // 15:15-17:00 Friday, nothing Saturday and Sunday, 09:00-09:30 Monday.
        {"over a weekend", at(7, "15:15"), at(10, "09:30"), "2.25"},
        {"inside a weekend", at(8, "11:00"), at(9, "14:00"), "0.00"},
        // Just before and just after midnight: both outside the day.
        {"over midnight", at(4, "23:59"), at(5, "00:01"), "0.00"},
        {"same morning", at(5, "09:10"), at(5, "11:40"), "2.50"},
        // A clock set back must not give a negative response time.
        {"answered before logged", at(4, "12:00"), at(4, "11:00"), "0.00"},
        {"no logging time", QDateTime(), at(4, "11:00"), "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatHours(ResponseHours(c.requested, c.responded)), QString::fromLatin1(c.shown)) << c.name;
}

TEST(RequestTimes, LeadAndDownTime)
{
    struct Case {
        const char* name;
        QDateTime requested;
        QDateTime completed;
        bool down;
        QDateTime now;
        const char* lead;
        const char* downTime;
    };
    const QDateTime tuesday10 = at(4, "10:00");
    const Case cases[] = {
        // 7 h Monday, 8 h Tuesday, 8 h Wednesday, 2.5 h Thursday.
        {"several days", at(3, "10:00"), at(6, "11:30"), false, tuesday10, "25.50", "0.00"},
        {"several days, service down", at(3, "10:00"), at(6, "11:30"), true, tuesday10, "25.50", "25.50"},
        // 1 h Friday, 1 h Monday.
        {"over a weekend, down", at(7, "16:00"), at(10, "10:00"), true, tuesday10, "2.00", "2.00"},
        // 0.25 h Monday evening, 1.5 h Tuesday morning.
        {"over a night", at(3, "16:45"), at(4, "10:30"), false, tuesday10, "1.75", "0.00"},
        {"over midnight outside hours", at(4, "22:00"), at(5, "06:00"), true, tuesday10, "0.00", "0.00"},
        // Without a logging time the lead time counts from now.
        {"no logging time", QDateTime(), at(4, "12:15"), false, tuesday10, "2.25", "0.00"},
    };
    for (const Case& c : cases) {
        const LeadTimes t = CalculateLeadTimes(c.requested, c.completed, c.down, c.now);
        EXPECT_EQ(t.leadTime, QString::fromLatin1(c.lead)) << c.name;
        EXPECT_EQ(t.downTime, QString::fromLatin1(c.downTime)) << c.name;
    }
}

TEST(RequestCost, HoursAndCostOfActivities)
{
    const RequestCostTotals two = SumActivities({{1.5, 10.0}, {2.0, 20.0}});
    EXPECT_EQ(two.hoursText, QStringLiteral("3.50"));
    EXPECT_EQ(two.costText, QStringLiteral("$55.00"));
    EXPECT_EQ(two.cost.tenThousandths, 550000);

    const RequestCostTotals none = SumActivities({});
    EXPECT_EQ(none.hoursText, QStringLiteral("0.00"));
    EXPECT_EQ(none.costText, QStringLiteral("$0.00"));

    // Missing and unreadable values count nothing; typed texts count.
    const RequestCostTotals mixed = SumActivities(
        {{QVariant(), 30.0}, {QStringLiteral("abc"), 5.0}, {QStringLiteral("2.25"), QStringLiteral("40")}, {1.0, QVariant()}});
    EXPECT_EQ(mixed.hoursText, QStringLiteral("3.25"));
    EXPECT_EQ(mixed.costText, QStringLiteral("$90.00"));
}

// Each part is below the smallest stored amount; only a total kept exact
// and rounded once shows what the work cost.
TEST(RequestCost, ExactTotalsRoundedOnce)
{
    std::vector<ActivityWork> tiny(10, ActivityWork{0.0001, 0.4});
    EXPECT_EQ(SumActivities(tiny).cost.tenThousandths, 4);

    // 0.1 h at 0.70 a thousand times: 70.00 exactly, where a binary running
    // sum of 0.07 drifts off it.
    std::vector<ActivityWork> many(1000, ActivityWork{0.1, 0.7});
    const RequestCostTotals t = SumActivities(many);
    EXPECT_EQ(t.cost.tenThousandths, 700000);
    EXPECT_EQ(t.hoursText, QStringLiteral("100.00"));

    // Large amounts keep every cent: 9,999.5 h at 12,345.6789.
    const RequestCostTotals big = SumActivities({{9999.5, 12345.6789}});
    // 123,450,616.16055 exactly; the last half goes to the even digit.
    EXPECT_EQ(big.cost.tenThousandths, 1234506161606LL);
    EXPECT_EQ(big.costText, QStringLiteral("$123,450,616.16"));
}
