/*
 * Checks the pricing rules in memory, without a database: which rule of a list applies to a
 * request, what amount a rule gives for a number of hours, and that money adds up exactly. The
 * matching cases form a table run through one parameterised test; Make() turns each short literal
 * into a RateRule, and the expected result is a position in the case's list. The amount cases take
 * their rules from Priced() and compare in Money.
 */
#include "chargeback/RateRules.h"

#include <gtest/gtest.h>

using namespace chargeback;

namespace {

// A rule in a case: codes empty are wildcards; times "HH:mm" or nullptr.
struct R {
    // The cases fill these fields by position, as in R{"FIN", "HQ"}, so a new field belongs at the
    // end. The defaults give a weekday rule from 08:00 to 18:00 for any department, and a case
    // names only what differs.
    const char* department = "";
    const char* location = "";
    const char* start = "08:00";
    const char* end = "18:00";
    bool weekends = false;
    const char* priority = "";
};

RateRule Make(const R& r)
{
    RateRule rule;
    rule.department = QString::fromLatin1(r.department);
    rule.location = QString::fromLatin1(r.location);
    rule.priority = QString::fromLatin1(r.priority);
    // A null time isn't parsed: the rule keeps the startTime it was constructed with, which the
    // cases use as "no start". The end works the same way.
    if (r.start)
        rule.startTime = QTime::fromString(QString::fromLatin1(r.start), "HH:mm");
    if (r.end)
        rule.endTime = QTime::fromString(QString::fromLatin1(r.end), "HH:mm");
    rule.includeWeekends = r.weekends;
    return rule;
}

struct MatchCase {
    // Serves both as the failure message and, with its punctuation replaced, as the test's name,
    // so two cases mustn't differ in punctuation alone.
    const char* name;
    std::vector<R> rules;
    const char* logged;        // "yyyy-MM-dd HH:mm:ss"; 2026-03-04 is a Wednesday
    const char* department;
    int expected;              // index of the chosen rule, -1 for none
};

class RuleMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RuleMatching, ChoosesTheRule)
{
    const MatchCase& c = GetParam();
    std::vector<RateRule> rules;
    // The order is kept because the expected value is an index, and because position decides
    // between equal matches.
    for (const R& r : c.rules)
        rules.push_back(Make(r));
    RequestFacts request;
    request.department = QString::fromLatin1(c.department);
    // These codes are the same for each case; only the department and the time vary. A rule for
    // "1-URGENT" is therefore ruled out by the priority below.
    request.subDepartment = QStringLiteral("FIN-AP");
    request.location = QStringLiteral("HQ");
    request.priority = QStringLiteral("2-HIGH");
    request.requestType = QStringLiteral("FAULT");
    request.requested = QDateTime::fromString(QString::fromLatin1(c.logged), "yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(MatchRateRule(rules, request), c.expected) << c.name;
}

// Three rules with the same window: one for any department, one for FIN, one for HR.
const R kDay{};
const R kFin{"FIN"};
const R kHr{"HR"};

// The cases fix these rules. Both ends of the window are outside: 08:00:00 fails and 08:00:01
// passes. One code that differs rules a rule out, however many others match. Among those left,
// more matching codes win: FIN with HQ at index 0 beats FIN alone at index 1. On a tie the higher
// index wins. A start later than the end spans midnight: 22:00 to 06:00 admits 23:30 and 05:59 but
// neither 10:00 nor 06:00.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleMatching,
    ::testing::Values(
        MatchCase{"inside the window", {kDay}, "2026-03-04 10:00:00", "FIN", 0},
        MatchCase{"at the start time is outside", {kDay}, "2026-03-04 08:00:00", "FIN", -1},
        MatchCase{"at the end time is outside", {kDay}, "2026-03-04 18:00:00", "FIN", -1},
        MatchCase{"a second after the start is inside", {kDay}, "2026-03-04 08:00:01", "FIN", 0},
        MatchCase{"Saturday without weekends", {kDay}, "2026-03-07 10:00:00", "FIN", -1},
        MatchCase{"Sunday without weekends", {kDay}, "2026-03-08 10:00:00", "FIN", -1},
        MatchCase{"Saturday with weekends", {R{"", "", "08:00", "18:00", true}}, "2026-03-07 10:00:00", "FIN", 0},
        MatchCase{"Saturday goes to the weekend rule",
                  {R{"FIN"}, R{"", "", "08:00", "18:00", true}}, "2026-03-07 10:00:00", "FIN", 1},
        MatchCase{"equal matches: the later rule wins", {kFin, kFin}, "2026-03-04 10:00:00", "FIN", 1},
        MatchCase{"equal wildcards: the later rule wins", {kDay, kDay}, "2026-03-04 10:00:00", "FIN", 1},
        MatchCase{"department beats a later wildcard", {kFin, kDay}, "2026-03-04 10:00:00", "FIN", 0},
        MatchCase{"department beats an earlier wildcard", {kDay, kFin}, "2026-03-04 10:00:00", "FIN", 1},
        MatchCase{"two codes beat one", {R{"FIN", "HQ"}, kFin}, "2026-03-04 10:00:00", "FIN", 0},
        MatchCase{"another department never applies", {kHr}, "2026-03-04 10:00:00", "FIN", -1},
        MatchCase{"another department loses to a wildcard", {kDay, kHr}, "2026-03-04 10:00:00", "FIN", 0},
        MatchCase{"codes compare exactly", {R{"fin"}}, "2026-03-04 10:00:00", "FIN", -1},
        MatchCase{"a rule's other code that differs puts it out",
                  {kDay, R{"FIN", "", "08:00", "18:00", false, "1-URGENT"}}, "2026-03-04 10:00:00", "FIN", 0},
        MatchCase{"no rules", {}, "2026-03-04 10:00:00", "FIN", -1},
        MatchCase{"over midnight: late evening", {R{"", "", "22:00", "06:00"}}, "2026-03-04 23:30:00", "FIN", 0},
        MatchCase{"over midnight: early morning", {R{"", "", "22:00", "06:00"}}, "2026-03-04 05:59:00", "FIN", 0},
        MatchCase{"over midnight: the day is outside", {R{"", "", "22:00", "06:00"}}, "2026-03-04 10:00:00", "FIN",
                  -1},
        MatchCase{"over midnight: its end is outside", {R{"", "", "22:00", "06:00"}}, "2026-03-04 06:00:00", "FIN",
                  -1},
        MatchCase{"no start and no end: the whole day", {R{"", "", nullptr, nullptr}}, "2026-03-04 00:00:00", "FIN",
                  0},
        MatchCase{"no start: open before the end", {R{"", "", nullptr, "09:00"}}, "2026-03-04 08:59:00", "FIN", 0},
        MatchCase{"no start: the end still closes", {R{"", "", nullptr, "09:00"}}, "2026-03-04 09:00:00", "FIN", -1},
        MatchCase{"no end: the start still opens", {R{"", "", "17:00", nullptr}}, "2026-03-04 17:00:00", "FIN", -1},
        MatchCase{"no end: open after the start", {R{"", "", "17:00", nullptr}}, "2026-03-04 23:59:59", "FIN", 0},
        MatchCase{"equal start and end admit nothing", {R{"", "", "09:00", "09:00"}}, "2026-03-04 10:00:00", "FIN",
                  -1}),
    [](const ::testing::TestParamInfo<MatchCase>& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores here, so "no start: open before
        // the end" becomes "no_start__open_before_the_end". The cast is needed because isalnum is
        // undefined for negative char values.
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

RateRule Priced(double base, double rate, double minimumCharge, double minimumPeriod)
{
    RateRule rule;
    rule.baseCharge = ToMoney(base);
    rule.hourlyRate = ToMoney(rate);
    rule.minimumCharge = ToMoney(minimumCharge);
    // Stays a plain number of hours, while the three amounts above become Money.
    rule.minimumPeriod = minimumPeriod;
    return rule;
}

TEST(RequestAmount, HoursMinimumPeriodBaseAndMinimumCharge)
{
    struct Case {
        const char* name;
        RateRule rule;
        double hours;
        double expected;
    };
    // The hours are first raised to the minimum period, then multiplied by the rate, and the base
    // is added: 0.5 h becomes 1 h, and 1 x 40 + 10 = 50. The minimum charge then acts as a floor:
    // 0.25 x 40 = 10 is lifted to 25, while 1 x 40 = 40 stands. In the last case 33.33 x 0.1 +
    // 0.01 = 3.343.
    const Case cases[] = {
        {"0.5 h under a minimum period of 1 h at 40 plus 10", Priced(10, 40, 0, 1), 0.5, 50.0},
        {"2 h over the minimum period", Priced(10, 40, 0, 1), 2.0, 90.0},
        {"no hours bill the minimum period", Priced(10, 40, 0, 1), 0.0, 50.0},
        {"the minimum charge is a floor", Priced(0, 40, 25, 0), 0.25, 25.0},
        {"above the minimum charge it plays no part", Priced(0, 40, 25, 0), 1.0, 40.0},
        {"cents survive the product", Priced(0.01, 33.33, 0, 0), 0.1, 3.3430},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RequestAmount(&c.rule, c.hours), ToMoney(c.expected)) << c.name;
    EXPECT_EQ(RequestAmount(nullptr, 3.0), 0) << "no rule gives 0";
}

TEST(Money, SumsWithoutDrift)
{
    // A tenth of an hour at 33.33 a thousand times is 3,333.00 exactly,
    // where summing doubles drifts.
    Money sum = 0;
    // Each step adds 3.333. Money has to keep more than cents, or 3.33 a thousand times would give
    // 3330.
    for (int i = 0; i < 1000; ++i)
        sum += TimesHours(ToMoney(33.33), 0.1);
    EXPECT_EQ(sum, ToMoney(3333.0));
    EXPECT_EQ(FromMoney(sum), 3333.0);
}

} // namespace
