/*
 * Runs billing against real database files and checks the "calculated/charged" pair it leaves for
 * a request. A test fills rates, requests and activities through the fixture, calls bill(), which
 * parses the period and hands both connections to RunBilling, and reads the result back with
 * charge(). Corrections are stored between two runs, so the order of the calls is part of what is
 * tested. The later tests cover writing billed hours back to the request tables and parsing the
 * period texts.
 */
#include "ChargeBackFixture.h"

#include "chargeback/BillingRun.h"
#include "chargeback/ChargeStore.h"
#include "db/Recordset.h"

#include <gtest/gtest.h>

using namespace chargeback;
using cbtest::Request;
using cbtest::Rule;

namespace {

class BillingRunTest : public cbtest::ChargeBack<::testing::Test> {
protected:
    void SetUp() override
    {
        // The base creates the charge file and writes the settings; openRun() needs both, so it
        // comes second.
        cbtest::ChargeBack<::testing::Test>::SetUp();
        openRun();
    }
    // Returns the run's own count: the requests billed under RequestRates, but the activities
    // billed under PersonnelRates.
    int bill(Method method, const char* from = "3/1/2026", const char* to = "3/31/2026")
    {
        const auto period = ParsePeriod(QString::fromLatin1(from), QString::fromLatin1(to));
        EXPECT_TRUE(period);
        return RunBilling(shared(), cb(), method, *period);
    }
};

TEST_F(BillingRunTest, RequestRatesPriceByTheBestRuleAndTheActivityHours)
{
    rule({.base = 5, .rate = 20});
    rule({.department = "FIN", .base = 10, .rate = 40, .minimumPeriod = 1});
    request({.no = 1});                              // FIN: 0.5 h -> the minimum hour
    request({.no = 2, .department = "HR"});          // the wildcard: 2 h at 20 + 5
    request({.no = 3, .requested = "2026-03-07 10:00:00"});  // Saturday, but weekends are on
    activity(1, 1, "2026-03-04 11:00:00", "Tom Becker", 0.25);
    activity(1, 2, "2026-03-04 12:00:00", "Tom Becker", 0.25);
    activity(2, 1, "2026-03-04 11:00:00", "Tom Becker", 2.0);
    EXPECT_EQ(bill(Method::RequestRates), 3);
    // Request 1 has 0.25 + 0.25 = 0.5 h, raised to the FIN rule's 1 h: 1 x 40 + 10 = 50. The
    // wildcard rule would fit too, but the department match wins.
    EXPECT_EQ(charge(1), "50/50");
    EXPECT_EQ(charge(2), "45/45");
    EXPECT_EQ(charge(3), "50/50");  // no hours: the minimum period
}

TEST_F(BillingRunTest, NoRuleGivesZero)
{
    rule({.department = "HR", .base = 10, .rate = 40});
    request({.no = 1});
    bill(Method::RequestRates);
    EXPECT_EQ(charge(1), "0/0");
}

TEST_F(BillingRunTest, TheWholeLastDayBelongsToThePeriod)
{
    // Null times leave the rule open all day. The fixture's default window of 00:00 to 23:59
    // excludes its own ends, so requests 1 and 3 would find no rule.
    rule({.start = nullptr, .end = nullptr, .base = 10});
    request({.no = 1, .requested = "2026-03-31 23:59:30"});
    request({.no = 2, .requested = "2026-04-01 00:00:00"});
    request({.no = 3, .requested = "2026-03-01 00:00:00"});
    EXPECT_EQ(CountSelection(shared(), Method::RequestRates, *ParsePeriod("3/1/2026", "3/31/2026")), 2);
    bill(Method::RequestRates);
    EXPECT_EQ(charge(1), "10/10");
    // A request outside the period gets no row at all, unlike one inside it without a rule, which
    // gets a row of zeros.
    EXPECT_EQ(charge(2), "<none>");
    EXPECT_EQ(charge(3), "10/10");
}

TEST_F(BillingRunTest, ACorrectedChargeSurvivesReRunsAndAnUncorrectedOneFollowsTheRates)
{
    rule({.base = 10});
    request({.no = 1});
    request({.no = 2});
    bill(Method::RequestRates);
    StoreChargedAmount(cb(), 1, ToMoney(7.5));     // the charges review's correction
    // Raising the base from 10 to 12 tells the two amounts apart: the calculated one moves for
    // both requests, the charged one only where nobody had corrected it.
    cb().Execute("UPDATE [Request Charge Rates] SET [Base Charge] = 12");
    bill(Method::RequestRates);
    EXPECT_EQ(charge(1), "12/7.5");
    EXPECT_EQ(charge(2), "12/12");
    bill(Method::PersonnelRates);                  // no activities: nothing changes
    EXPECT_EQ(charge(1), "12/7.5");
}

TEST_F(BillingRunTest, PersonnelRatesSumTheActivitiesOfThePeriodAndRepeatTheSame)
{
    personRate("Tom Becker", 40);
    personRate("Lena Fischer", 60);
    request({.no = 1});
    request({.no = 2});
    activity(1, 1, "2026-02-27 10:00:00", "Tom Becker", 5.0);   // activity 1 before the period
    activity(1, 2, "2026-03-04 10:00:00", "Tom Becker", 1.0);
    activity(1, 3, "2026-03-05 10:00:00", "Lena Fischer", 0.5);
    activity(2, 1, "2026-03-04 10:00:00", "Nobody Rated", 3.0);  // no rate: 0
    activity(2, 2, "2026-03-04 11:00:00", "Lena Fischer", 2.0);
    // Replaces the 2.0 h recorded, so request 2 comes to 1.5 x 60 + 3 x 0 = 90 and not 120.
    StoreChargedHours(cb(), 2, 2, 1.5);                           // corrected hours count
    // Four activities fall in March; the unrated one is counted although it adds nothing.
    EXPECT_EQ(bill(Method::PersonnelRates), 4);
    // 1.0 x 40 + 0.5 x 60 = 70; the five hours of February stay out.
    EXPECT_EQ(charge(1), "70/70");
    EXPECT_EQ(charge(2), "90/90");
    // The same period again adds nothing to what the first run stored.
    bill(Method::PersonnelRates);
    EXPECT_EQ(charge(1), "70/70");
    EXPECT_EQ(charge(2), "90/90");
    // February alone: activity 1 of request 1 restarts its amount.
    bill(Method::PersonnelRates, "2/1/2026", "2/28/2026");
    // 5 x 40 = 200 replaces the 70 stored by the March runs; it isn't added to it.
    EXPECT_EQ(charge(1), "200/200");
}

TEST_F(BillingRunTest, PersonnelRatesKeepACorrectionAndBillZeroCorrectedHoursAsZero)
{
    personRate("Tom Becker", 40);
    request({.no = 1});
    request({.no = 2});
    activity(1, 1, "2026-03-04 10:00:00", "Tom Becker", 1.0);
    activity(2, 1, "2026-03-04 10:00:00", "Tom Becker", 2.0);
    bill(Method::PersonnelRates);
    StoreChargedAmount(cb(), 1, ToMoney(35));
    // Zero is a correction in its own right. Taken as "not corrected", it would bring back the
    // recorded 2 h and bill 80.
    StoreChargedHours(cb(), 2, 1, 0.0);
    bill(Method::PersonnelRates);
    EXPECT_EQ(charge(1), "40/35");
    EXPECT_EQ(charge(2), "0/0");
}

TEST_F(BillingRunTest, ManySmallAmountsSumExactly)
{
    personRate("Tom Becker", 33.33);
    request({.no = 1});
    // Each activity comes to 3.333. Rounded to cents before adding, 300 of them would give 999 and
    // not 999.9.
    for (int act = 1; act <= 300; ++act)
        activity(1, act, "2026-03-04 10:00:00", "Tom Becker", 0.1);
    bill(Method::PersonnelRates);
    EXPECT_EQ(charge(1), "999.9/999.9");
}

TEST_F(BillingRunTest, ChargedAmountCorrectionWithoutARowMakesOne)
{
    EXPECT_FALSE(FindRequestCharge(cb(), 9));
    StoreChargedAmount(cb(), 9, ToMoney(12.34));
    // The new row has a calculated amount of 0 because no run has priced the request yet.
    EXPECT_EQ(charge(9), "0/12.34");
    // A later run keeps the correction.
    rule({.base = 10});
    request({.no = 9});
    bill(Method::RequestRates);
    EXPECT_EQ(charge(9), "10/12.34");
}

TEST_F(BillingRunTest, SaveRequestHoursWritesTheBilledHoursOfAllTheRequestsActivities)
{
    // The 9 hours match no sum below, so a value left untouched can be told from one written.
    request({.no = 1, .hours = 9});
    request({.no = 2, .hours = 9}, "Current_Requests");
    request({.no = 3, .hours = 9});
    activity(1, 1, "2026-02-20 10:00:00", "Tom Becker", 2.0);   // outside the reviewed period
    activity(1, 2, "2026-03-04 10:00:00", "Tom Becker", 1.0);
    activity(2, 1, "2026-03-04 10:00:00", "Tom Becker", 4.0);
    activity(3, 1, "2026-03-04 10:00:00", "Tom Becker", 4.0);
    StoreChargedHours(cb(), 1, 2, 0.5);
    StoreChargedHours(cb(), 2, 1, 3.0);
    // Only two are counted: 77 exists in neither table, and request 3 isn't in the list.
    EXPECT_EQ(SaveRequestHours(shared(), cb(), {1, 2, 77}), 2);
    // 2.0 from February plus the corrected 0.5 in place of 1.0. The sum takes the request's
    // activities whatever their date.
    EXPECT_EQ(scalar("SELECT HoursWorked FROM Completed_Requests WHERE RequestNo = 1"), "2.5");
    EXPECT_EQ(scalar("SELECT HoursWorked FROM Current_Requests WHERE RequestNo = 2"), "3");
    EXPECT_EQ(scalar("SELECT HoursWorked FROM Completed_Requests WHERE RequestNo = 3"), "9") << "not edited";
}

TEST_F(BillingRunTest, SaveRequestHoursSkipsARequestLockedByAnotherProgram)
{
    request({.no = 1, .hours = 9});
    request({.no = 2, .hours = 9});
    activity(1, 1, "2026-03-04 10:00:00", "Tom Becker", 1.0);
    activity(2, 1, "2026-03-04 10:00:00", "Tom Becker", 1.0);
    db::Database::Options quick;
    // A short wait lets the blocked save give up quickly instead of holding up the test.
    quick.busyTimeoutMs = 50;
    auto writer = db::Database::Open(dbFile(), quick);
    auto own = db::Database::Open(dbFile(), quick);
    writer->BeginTrans();
    writer->Execute("UPDATE Completed_Requests SET Description = 'held' WHERE RequestNo = 1");
    // The open transaction touches request 1 only, yet request 2 isn't saved either, hence 0 and
    // not 1.
    EXPECT_EQ(SaveRequestHours(*own, cb(), {1, 2}), 0);
    writer->Rollback();
    // The same connection works again once the lock is gone, so a failed save leaves it usable.
    EXPECT_EQ(SaveRequestHours(*own, cb(), {1, 2}), 2);
    EXPECT_EQ(scalar("SELECT HoursWorked FROM Completed_Requests WHERE RequestNo = 2"), "1");
}

TEST(PeriodTest, TakesDateTextsAndRefusesOthers)
{
    const auto period = ParsePeriod("3/1/2026", "2026-03-31");
    // ASSERT and not EXPECT, because the next lines dereference the period.
    ASSERT_TRUE(period);
    EXPECT_EQ(period->start, QDate(2026, 3, 1));
    EXPECT_EQ(period->end, QDate(2026, 3, 31));
    EXPECT_FALSE(ParsePeriod("no date", "3/31/2026"));
    EXPECT_FALSE(ParsePeriod("3/1/2026", ""));
}

} // namespace
