/*
 * Checks the request statistics against figures counted by hand from twelve requests placed around
 * the edges of one period. Each test starts from Period, changes the choice and passes it to Run,
 * which calls GenerateStatistics with a fixed current time and joins each row into one line.
 * Logged requests are counted by their request date from both tables, closed ones by their
 * completion date. Failed queries come back as messages beside the rows. The summary text is
 * tested without a database.
 */
#include "StatisticsFixture.h"

#include "statistics/RequestStatistics.h"

#include <gtest/gtest.h>

using namespace statstest;
using stats::Grouping;
using stats::StatisticsChoice;

namespace {

// A period from 1 March 2026 09:00 to 3 March 17:00, judged on 5 March at
// noon, with requests logged before, at both edges, inside and after it.
class RequestStatisticsTest : public StatisticsDb<testsupport::DatabaseTest> {
protected:
    void SetUp() override
    {
        StatisticsDb::SetUp();
        // Logged exactly at the start, and scheduled for a time that has passed by 5 March noon,
        // so it counts as past. Request 5 is scheduled for 6 March and does not.
        current({.no = 1, .requested = "2026-03-01 09:00:00", .type = "HW", .scheduled = "2026-03-04 08:00:00"});
        current({.no = 2, .requested = "2026-03-03 17:00:00", .type = "HW", .status = "held",
                 .escalated = "2026-03-03 17:30:00"});
        current({.no = 3, .requested = "2026-03-01 08:59:59", .type = "HW"});
        current({.no = 4, .requested = "2026-03-03 17:00:01", .type = "SW"});
        current({.no = 5, .requested = "2026-03-02 12:00:00", .type = "SW", .status = "HELD",
                 .scheduled = "2026-03-06 09:00:00"});
        current({.no = 6, .requested = "2026-03-02 13:00:00", .type = "hw"});
        current({.no = 7, .requested = "2026-03-02 14:00:00", .type = "OLD"});
        current({.no = 8, .requested = "2026-03-02 15:00:00", .type = "NET", .escalated = "2026-03-02 16:00:00"});
        // Requests 9 to 11 separate logging from closing: 9 was logged before the period but
        // closed in it, 10 the other way round, and 11 has both dates inside.
        completed({.no = 9, .requested = "2026-02-27 10:00:00", .type = "HW", .status = "CLOSED",
                   .completed = "2026-03-02 11:00:00"});
        completed({.no = 10, .requested = "2026-03-02 10:00:00", .type = "SW", .status = "CLOSED",
                   .completed = "2026-03-04 10:00:00"});
        completed({.no = 11, .requested = "2026-03-01 10:00:00", .type = "SW", .status = "CLOSED",
                   .completed = "2026-03-03 16:00:00"});
        completed({.no = 12, .requested = "2026-03-04 10:00:00", .type = "NET", .status = "CLOSED",
                   .completed = "2026-03-05 10:00:00"});
    }

    static StatisticsChoice Period()
    {
        StatisticsChoice c;
        c.startDate = QStringLiteral("3/1/2026 09:00");
        c.endDate = QStringLiteral("3/3/2026 17:00");
        c.grouping = Grouping::RequestType;
        // These items are the rows, also when nothing is counted for them. Types outside the list
        // get no row and are missing from TOTAL too.
        c.listItems = {QStringLiteral("HW"), QStringLiteral("NET"), QStringLiteral("SW")};
        return c;
    }

    // Each row as "label|logged|open|held|escalated|past|closed".
    std::vector<QString> Run(const StatisticsChoice& choice, QList<stats::StatisticsMessage>* messages = nullptr)
    {
        const auto result = stats::GenerateStatistics(*m_db, choice, At("2026-03-05 12:00:00"));
        // A caller that passes no list expects no messages. The front() call is reached only on
        // failure, when the list has an entry, because gtest evaluates the streamed text only
        // then.
        if (messages)
            *messages = result.messages;
        else
            EXPECT_TRUE(result.messages.isEmpty()) << result.messages.front().text.toStdString();
        std::vector<QString> rows;
        for (const auto& row : result.rows)
            rows.push_back(QStringList(row.begin(), row.end()).join(u'|'));
        return rows;
    }
};

// change edits a fresh copy of Period, so no case sees the settings of another.
struct StatisticsCase {
    const char* name;
    std::function<void(StatisticsChoice&)> change;
    std::vector<QString> rows;
};

TEST_F(RequestStatisticsTest, CountsMatchHandCountedFigures)
{
    // SW logs 5, 10 and 11, but only 11 is closed in time. Zeros are blank in the rows and written
    // out in TOTAL. By date, "hw" and OLD count as well, so TOTAL rises from 6 to 8. Without a
    // start the end date is ignored and all listed types count in full: 4 + 2 + 4 = 10.
    const StatisticsCase cases[] = {
        {"ByRequestType", [](StatisticsChoice&) {},
         // HW: 1 and 2 (both edges), 9 logged before; 3 before, "hw" and OLD in no row.
         {"HW|2|1|1|1|1|1", "NET|1|1||1||", "SW|3||1|||1", "TOTAL|6|2|2|2|1|2"}},
        {"ByDate",
         [](StatisticsChoice& c) { c.grouping = Grouping::DateRequested; },
         {"Sunday, March 1, 2026|2|1|||1|",
          "Monday, March 2, 2026|5|3|1|1||1", "Tuesday, March 3, 2026|1||1|1||1", "TOTAL|8|4|2|2|1|2"}},
        {"HeldInAnyCase",
         [](StatisticsChoice& c) { c.currentStatus = QStringLiteral("HELD"); },
         {"HW|1||1|1||", "NET||||||", "SW|1||1|||", "TOTAL|2|0|2|1|0|0"}},
        {"OneRequestType",
         [](StatisticsChoice& c) { c.requestType = QStringLiteral("SW"); },
         {"HW||||||", "NET||||||", "SW|3||1|||1", "TOTAL|3|0|1|0|0|1"}},
        {"StartAloneIsOneMoment",
         [](StatisticsChoice& c) {
             c.startDate = QStringLiteral("3/1/2026 09:00");
             c.endDate.clear();
         },
         {"HW|1|1|||1|", "NET||||||", "SW||||||", "TOTAL|1|1|0|0|1|0"}},
        {"DaysWithoutTimeRunFromOneSecondPastMidnight",
         [](StatisticsChoice& c) {
             c.startDate = QStringLiteral("3/2/2026");
             c.endDate = QStringLiteral("3/2/2026");
         },
         {"HW||||||1", "NET|1|1||1||", "SW|2||1|||", "TOTAL|3|1|1|1|0|1"}},
        {"NoStartNoPeriod",
         [](StatisticsChoice& c) {
             c.startDate.clear();
             c.endDate = QStringLiteral("1/1/2000");
         },
         {"HW|4|2|1|1|1|1", "NET|2|1||1||1", "SW|4|1|1|||2", "TOTAL|10|4|2|2|1|4"}},
        {"EndOneDayBeforeStartGivesTotalOnly",
         [](StatisticsChoice& c) {
             c.grouping = Grouping::DateRequested;
             c.startDate = QStringLiteral("3/2/2026");
             c.endDate = QStringLiteral("3/1/2026");
         },
         {"TOTAL|0|0|0|0|0|0"}},
        {"EndTwoDaysBeforeStartGivesNoRows",
         [](StatisticsChoice& c) {
             c.grouping = Grouping::DateRequested;
             c.startDate = QStringLiteral("3/3/2026");
             c.endDate = QStringLiteral("3/1/2026");
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatisticsChoice choice = Period();
        c.change(choice);
        EXPECT_EQ(Run(choice), c.rows);
    }
}

TEST_F(RequestStatisticsTest, UserIdRowsArePrefixedWhileTheFilterIsExact)
{
    // XAB contains AB without starting with it, so it must get no row. A* is a real user id here,
    // which lets the second part tell a plain star from a wild card.
    for (const char* id : {"AB", "AB1", "ABC", "XAB", "A*"})
        m_db->Execute(QStringLiteral("INSERT INTO [Users] ([UserId]) VALUES (?)"), {QString::fromLatin1(id)});
    m_db->Execute(QStringLiteral("UPDATE [Current_Requests] SET [UserId] = 'AB' WHERE [RequestNo] IN (1, 5)"));
    m_db->Execute(QStringLiteral("UPDATE [Current_Requests] SET [UserId] = 'AB1' WHERE [RequestNo] = 8"));

    StatisticsChoice choice = Period();
    choice.grouping = Grouping::UserId;
    choice.userId = QStringLiteral("AB");
    // Request 8 belongs to AB1, whose row stays empty: the prefix chooses the rows, while the
    // counts take AB alone.
    EXPECT_EQ(Run(choice), (std::vector<QString>{"AB|2|1|1||1|", "AB1||||||", "ABC||||||", "TOTAL|2|1|1|0|1|0"}));

    // A typed wild card is a plain character of the prefix.
    choice.userId = QStringLiteral("A*");
    EXPECT_EQ(Run(choice), (std::vector<QString>{"A*||||||", "TOTAL|0|0|0|0|0|0"}));
}

TEST_F(RequestStatisticsTest, BadDatesFailEveryQueryWithItsOwnMessage)
{
    StatisticsChoice choice = Period();
    // There is no month 31. The open, closed and completed queries each fail for themselves, and
    // the listed rows still appear, without figures.
    choice.startDate = QStringLiteral("31/31/2026");
    QList<stats::StatisticsMessage> messages;
    EXPECT_EQ(Run(choice, &messages), (std::vector<QString>{"HW||||||", "NET||||||", "SW||||||", "TOTAL|0|0|0|0|0|0"}));
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].text, "An error occured while trying to build statistics from open requests database "
                                "(Data type mismatch in criteria expression.).");
    EXPECT_EQ(messages[1].text, "An error occured while trying to build statistics from closed requests database "
                                "(Data type mismatch in criteria expression.).");
    EXPECT_EQ(messages[2].text, "An error occured while trying to build statistics from completed requests database "
                                "(Data type mismatch in criteria expression.).");
    EXPECT_EQ(messages[0].title, "Generate Statistics");

    // Rows by date are built from the period itself, so an unusable start leaves not even TOTAL.
    choice.grouping = Grouping::DateRequested;
    EXPECT_TRUE(Run(choice, &messages).empty());
}

TEST_F(RequestStatisticsTest, AMissingTableStopsOnlyItsOwnCounts)
{
    // What remains comes from the completed requests: 10 and 11 logged for SW, 9 and 11 closed.
    // Losing one query doesn't stop the others.
    m_db->DeleteTable(QStringLiteral("Current_Requests"));
    QList<stats::StatisticsMessage> messages;
    EXPECT_EQ(Run(Period(), &messages),
              (std::vector<QString>{"HW||||||1", "NET||||||", "SW|2|||||1",
                                    "TOTAL|2|0|0|0|0|2"}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.startsWith("An error occured while trying to build statistics from open requests database ("))
        << messages[0].text.toStdString();
}

TEST(StatisticsSummaryTest, NamesOnlyTheChosenFiltersInOrder)
{
    // The expected text follows a fixed order and not the order of these assignments: status,
    // priority, user id, then the grouping. Filters left unset give no line, and neither does
    // subDept as set here. Each line ends in CR LF, the last one too.
    StatisticsChoice c;
    c.startDate = QStringLiteral("3/1/2026 09:00");
    c.endDate = QStringLiteral("3/3/2026 17:00");
    c.priority = QStringLiteral("P1");
    c.currentStatus = QStringLiteral("OPEN");
    c.userId = QStringLiteral("ab");
    c.subDept = QStringLiteral("S1");
    c.grouping = Grouping::Personnel;
    EXPECT_EQ(stats::StatisticsSummary(c), "Date Requested: 3/1/2026 09:00  to  3/3/2026 17:00\r\n"
                                           "Current Status: OPEN\r\n"
                                           "Priority: P1\r\n"
                                           "User Id:ab\r\n"
                                           "SORTED BY: Personnel\r\n");
}

} // namespace
