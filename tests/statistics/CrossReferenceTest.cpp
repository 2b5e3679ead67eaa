/*
 * Checks the cross-reference calculation against tables worked out by hand, together with its
 * criteria text, month labels, totals, file export and chart data. Most database tests go through
 * Grid, which runs the calculation on seven fixed requests and turns the result into lines of
 * text. In a result the first x value is the empty corner and TOTAL ends both axes, a layout the
 * export and the chart rely on. The tests of criteria, months, totals and charts call their
 * functions directly and need no database.
 */
#include "StatisticsFixture.h"

#include "statistics/ChartData.h"
#include "statistics/CrossReferenceCalc.h"
#include "statistics/StatisticsExport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace statstest;
using stats::AxisChoice;
using stats::AxisMode;
using stats::CalcType;
using stats::CrossReferenceChoice;
using stats::DateFormat;

namespace {

class CrossReferenceTest : public StatisticsDb<testsupport::DatabaseTest> {
protected:
    void SetUp() override
    {
        StatisticsDb::SetUp();
        for (const char* p : {"P1", "P2", "P3"})
            code("Priority", "Priority", p);
        // 2 March and 9 March 2026 are Mondays; 1 January a Thursday;
        // 31 December falls in week 53.
        completed({.no = 1, .requested = "2026-03-02 10:00:00", .status = "CLOSED", .priority = "P1", .hours = 2});
        // Half past eleven at night checks that a late request stays in its own day, 9 March, and
        // in hour 23.
        completed({.no = 2, .requested = "2026-03-09 23:30:00", .status = "CLOSED", .priority = "P1", .hours = 4});
        completed({.no = 3, .requested = "2026-01-01 08:15:00", .status = "CLOSED", .priority = "P2", .hours = 1});
        completed({.no = 4, .requested = "2026-12-31 16:00:00", .status = "HELD", .priority = "P3", .hours = 3});
        current({.no = 5, .requested = "2026-03-01 09:00:00", .status = "OPEN", .priority = "P2", .hours = 5});
        current({.no = 6, .requested = "2026-03-01 09:30:00", .status = "OPEN", .priority = "P9", .hours = 7});
        current({.no = 7, .requested = "2026-03-01 10:00:00", .status = "held", .priority = "P1", .hours = 6});
    }

    // The -1 stands where a date axis has its format, which an axis with chosen values does not
    // have.
    static AxisChoice Values(const char* column, QStringList values)
    {
        return {QString::fromLatin1(column), AxisMode::Values, -1, std::move(values)};
    }
    // The value list stays empty, because the labels follow from the format or from the dates
    // found.
    static AxisChoice Dates(const char* column, DateFormat format)
    {
        return {QString::fromLatin1(column), AxisMode::Formats, int(format), {}};
    }
    static AxisChoice Priorities() { return Values("Priority", {"P1", "P2", "P3"}); }
    static AxisChoice Statuses() { return Values("Status", {"CLOSED", "HELD", "OPEN"}); }

    // The grid as the window shows it: a header line, then "Y|v1|v2|..".
    std::vector<QString> Grid(const CrossReferenceChoice& choice)
    {
        const auto outcome = stats::CalculateCrossReference(*m_db, choice);
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this
        // function has to return its lines.
        EXPECT_EQ(outcome.status, stats::CrossReferenceOutcome::Status::Done) << outcome.errorText.toStdString();
        const auto& r = outcome.result;
        std::vector<QString> lines{r.xValues.join(u'|')};
        for (int y = 0; y < r.yValues.size(); ++y) {
            QStringList cells{r.yValues.at(y)};
            // Columns start at 1 because xValues[0] is the corner above the row labels; rows have
            // no such entry and start at 0. The empty corner is also why the header line begins
            // with a bar.
            for (int x = 1; x < r.xValues.size(); ++x)
                cells << stats::NumberText(r.Value(x, y));
            lines.push_back(cells.join(u'|'));
        }
        return lines;
    }
};

// An empty grid marks a table too wide to write out; the test picks such cases by name and checks
// single cells.
struct GridCase {
    const char* name;
    CrossReferenceChoice choice;
    std::vector<QString> grid;
};

TEST_F(CrossReferenceTest, GridsMatchHandWorkedTables)
{
    // CLOSED under P1 holds requests 1 and 2: count 2, sum 2 + 4 = 6, average 3. In the averages
    // the P2 total is 1 + 5 = 6. By month, request 7 does count, as its status is no axis there.
    // The last case shows why conditions are grouped at each And: ungrouped, And would bind to
    // [Status] = 'OPEN' alone, and request 3 from January would count as CLOSED.
    const GridCase cases[] = {
        // P9 is in no value list and "held" is not HELD: both counted nowhere.
        {"PriorityByStatusCount",
         {Priorities(), Statuses(), CalcType::Count, "HoursWorked", ""},
         {"|P1|P2|P3|TOTAL", "CLOSED|2|1|0|3", "HELD|0|0|1|1", "OPEN|0|1|0|1", "TOTAL|2|2|1|5"}},
        {"PriorityByStatusSum",
         {Priorities(), Statuses(), CalcType::Sum, "HoursWorked", ""},
         {"|P1|P2|P3|TOTAL", "CLOSED|6|1|0|7", "HELD|0|0|3|3", "OPEN|0|5|0|5", "TOTAL|6|6|3|15"}},
        // Totals of averages are sums of averages.
        {"PriorityByStatusAverage",
         {Priorities(), Statuses(), CalcType::Average, "HoursWorked", ""},
         {"|P1|P2|P3|TOTAL", "CLOSED|3|1|0|4", "HELD|0|0|3|3", "OPEN|0|5|0|5", "TOTAL|3|6|3|12"}},
        {"UnselectedXValuesLeaveOnlyTotals",
         {Values("Priority", {}), Statuses(), CalcType::Count, "HoursWorked", ""},
         {"|TOTAL", "CLOSED|0", "HELD|0", "OPEN|0", "TOTAL|0"}},
        {"MonthOfYearByPriority",
         {Dates("Requested", DateFormat::MonthOfYear), Priorities(), CalcType::Count, "HoursWorked", ""},
         {"|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|TOTAL", "P1|0|0|3|0|0|0|0|0|0|0|0|0|3",
          "P2|1|0|1|0|0|0|0|0|0|0|0|0|2", "P3|0|0|0|0|0|0|0|0|0|0|0|1|1", "TOTAL|1|0|4|0|0|0|0|0|0|0|0|1|6"}},
        // Jet's weeks start on Sunday, week 1 holding 1 January: 1 and 2 March
        // share week 10; 31 December is in week 53, which is not offered.
        {"WeekOfYearByPriority",
         {Dates("Requested", DateFormat::WeekOfYear), Priorities(), CalcType::Sum, "HoursWorked", ""},
         {}},
        {"DayOfMonthAndHour",
         {Dates("Requested", DateFormat::DayOfMonth), Dates("Requested", DateFormat::HourOfDay), CalcType::Count,
          "HoursWorked", "[Priority] = 'P1'"},
         {}},
        {"CriteriaLikeDateAndOr",
         {Priorities(), Statuses(), CalcType::Count, "HoursWorked",
          "[Status] Like 'C*' Or [Status] = 'OPEN'\r\nAnd [Requested] >= #3/1/2026# And [Requested] < #3/31/2026#"},
         {"|P1|P2|P3|TOTAL", "CLOSED|2|0|0|2", "HELD|0|0|0|0", "OPEN|0|1|0|1", "TOTAL|2|1|0|3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto grid = Grid(c.choice);
        if (std::string(c.name) == "WeekOfYearByPriority") {
            // Week 1: request 3 (P2, 1 hour); week 10 (1 to 7 March): 1 (P1, 2),
            // 5 (P2, 5) and 7 (P1, 6); week 11: 2 (P1, 4).
            ASSERT_EQ(grid.size(), 5u);
            QStringList head = grid[0].split(u'|');
            ASSERT_EQ(head.size(), 54); // "", 1..52, TOTAL
            EXPECT_EQ(head[1], "1");
            EXPECT_EQ(head[52], "52");
            // Row 0 is the header and field 0 the row label, so week n is found at index n and the
            // total at 53.
            auto cell = [&](int row, int week) { return grid[size_t(row)].split(u'|').at(week); };
            EXPECT_EQ(cell(1, 10), "8");   // P1: 2 + 6
            EXPECT_EQ(cell(1, 11), "4");
            EXPECT_EQ(cell(2, 1), "1");
            EXPECT_EQ(cell(2, 10), "5");
            EXPECT_EQ(cell(3, 53), "0");   // P3 only in week 53
            // 8 + 4 for P1 and 1 + 5 for P2 make 18. The 3 hours of request 4 are missing, because
            // week 53 has no column.
            EXPECT_EQ(cell(4, 53), "18");
            continue;
        }
        if (std::string(c.name) == "DayOfMonthAndHour") {
            // P1: 2 March 10h, 9 March 23h, 1 March 10h.
            ASSERT_EQ(grid.size(), 26u);
            // Hours count from 0 below the header line, so hour h is in line h + 1, while day d is
            // simply field d.
            auto cell = [&](int hour, int day) { return grid[size_t(hour + 1)].split(u'|').at(day); };
            EXPECT_EQ(grid[1].split(u'|').at(0), "00");
            EXPECT_EQ(cell(10, 1), "1");
            EXPECT_EQ(cell(10, 2), "1");
            EXPECT_EQ(cell(23, 9), "1");
            EXPECT_EQ(grid[25], "TOTAL|1|1|0|0|0|0|0|0|1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|3");
            continue;
        }
        EXPECT_EQ(grid, c.grid);
    }
}

TEST_F(CrossReferenceTest, PlainAxesTakeTheirValuesFromCompletedRequestsOnly)
{
    // OPEN and "held" occur only among current requests: no row for them.
    const auto grid = Grid({Priorities(), {QStringLiteral("Status"), AxisMode::Plain, -1, {}}, CalcType::Count,
                            QStringLiteral("HoursWorked"), QString()});
    EXPECT_EQ(grid, (std::vector<QString>{"|P1|P2|P3|TOTAL", "CLOSED|2|1|0|3", "HELD|0|0|1|1", "TOTAL|2|1|1|4"}));
}

TEST_F(CrossReferenceTest, DateAxisListsTheDaysInDateOrder)
{
    // The days come from all completed requests, whatever their priority, so 1/1 and 12/31 get
    // columns of zeros. Request 7 is P1 too, but its day, 1 March, occurs only among current
    // requests and has no column; hence a total of 2. Sorted as text, 12/31/2026 would come before
    // 3/2/2026.
    const auto grid = Grid({Dates("Requested", DateFormat::Date), Values("Priority", {"P1"}), CalcType::Count,
                            QStringLiteral("HoursWorked"), QString()});
    EXPECT_EQ(grid, (std::vector<QString>{"|1/1/2026|3/2/2026|3/9/2026|12/31/2026|TOTAL", "P1|0|1|1|0|2",
                                          "TOTAL|0|1|1|0|2"}));
}

TEST_F(CrossReferenceTest, BadCriteriaFailWithoutAResult)
{
    // Four ways to fail: blank text, which becomes the empty condition (), a text that closes the
    // parenthesis early to append a union, an unknown column, and a subquery on another table.
    // Each has to end as QueryFailed with an error text.
    for (const char* criteria : {"  \r\n  ", "1 = 0) UNION SELECT [UserId], [UserPassword], 1 FROM [System_Users] WHERE (1 = 1",
                                 "[Nothing] = 1", "[UserId] In (SELECT [UserId] FROM [System_Users])"}) {
        SCOPED_TRACE(criteria);
        const auto outcome = stats::CalculateCrossReference(
            *m_db, {Priorities(), Statuses(), CalcType::Count, QStringLiteral("HoursWorked"), QString::fromLatin1(criteria)});
        EXPECT_EQ(outcome.status, stats::CrossReferenceOutcome::Status::QueryFailed);
        EXPECT_FALSE(outcome.errorText.isEmpty());
    }
    // The engine itself refuses a read of any other table inside the condition.
    const auto outcome = stats::CalculateCrossReference(
        *m_db, {Priorities(), Statuses(), CalcType::Count, QStringLiteral("HoursWorked"),
                QStringLiteral("[UserId] In (SELECT [UserId] FROM [System_Users])")});
    EXPECT_EQ(outcome.errorText, "Record(s) can't be read; no read permission on 'System_Users'.");
}

// Each part between Ands gets its own parentheses, so an Or stays inside its part. And is
// recognised in small letters too and comes out as AND. Line breaks and runs of spaces shrink to
// one space, also within quotes. Empty text gives no condition at all, but blank text gives ().
TEST(CriteriaQueryTest, GroupsAtEveryAnd)
{
    struct {
        const char* criteria;
        const char* condition;
    } cases[] = {
        {"", ""},
        {"[Priority] = 'P1'", "([Priority] = 'P1' )"},
        {"[Priority] = 'P1'\r\n Or [Priority] = 'P2'\r\nAnd [Status] = 'CLOSED'",
         "([Priority] = 'P1' Or [Priority] = 'P2' ) AND ([Status] = 'CLOSED' )"},
        {"  [Description] Like '*disk   full*' and [Requested] > #1-Mar-26#",
         "([Description] Like '*disk full*' ) AND ([Requested] > #1-Mar-26# )"},
        {"  \r\n ", "()"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stats::BuildCriteriaQuery(QString::fromLatin1(c.criteria)), QString::fromLatin1(c.condition)) << c.criteria;
}

// Bounds on another column are ignored, hence the full year for Requested. With both bounds the
// months run from the lower to the upper, across the new year if need be: Nov to Feb. A lower
// bound alone starts twelve months at its own month, an upper bound alone ends them there, so 4/30
// gives May to Apr.
TEST(MonthValuesTest, FollowTheBoundsOnTheAxisColumn)
{
    struct {
        const char* criteria;
        const char* months;
    } cases[] = {
        {"", "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec"},
        {"[Requested] > #11/1/2025#", "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec"},
        {"[Completed] > #11/1/2025# And [Completed] < #2/28/2026#", "Nov Dec Jan Feb"},
        {"[Completed] > #4/1/2026#", "Apr May Jun Jul Aug Sep Oct Nov Dec Jan Feb Mar"},
        {"[Completed] < #4/30/2026#", "May Jun Jul Aug Sep Oct Nov Dec Jan Feb Mar Apr"},
        {"[Completed] >= #6/1/2026# And [Completed] <= #6/30/2026#", "Jun"},
        // Between sets no mark: both dates are upper bounds, the later one holds.
        {"[Completed] Between #3/1/2026# And #5/31/2026#", "Jun Jul Aug Sep Oct Nov Dec Jan Feb Mar Apr May"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stats::BuildMonthValues(QString::fromLatin1(c.criteria), QStringLiteral("Completed")).join(u' '),
                  QString::fromLatin1(c.months))
            << c.criteria;
}

TEST(CrossReferenceTotalsTest, ALabelReadingTotalIsLostInTheTotals)
{
    stats::CrossReferenceResult r;
    r.xValues = {"", "A", "TOTAL"};
    r.yValues = {"P", "TOTAL"};
    // The values are stored column by column, two rows each: the corner column 0, 0, then A with
    // 2, 0, then TOTAL with 9, 0. Summing overwrites the last column and the last row instead of
    // adding to them.
    r.values = {0, 0, 2, 0, 9, 0};
    stats::SumCrossReferenceTotals(r);
    EXPECT_EQ(r.Value(1, 1), 2);
    EXPECT_EQ(r.Value(2, 0), 2);   // the 9 tallied under TOTAL is gone
    EXPECT_EQ(r.Value(2, 1), 2);
}

TEST_F(CrossReferenceTest, ExportReadsBackThroughPythonsCsvModule)
{
    // A comma, double quotes and a line break are what a CSV field has to be quoted for. The
    // numbers from 20 up let the criteria pick out just these two requests.
    completed({.no = 20, .requested = "2026-03-02 10:00:00", .priority = "P1", .hours = 2.5,
               .description = "Disk, full"});
    completed({.no = 21, .requested = "2026-03-02 10:00:00", .priority = "P2", .hours = 2,
               .description = "Say \"hi\"\nthen go"});
    const auto outcome = stats::CalculateCrossReference(
        *m_db, {Priorities(), {QStringLiteral("Description"), AxisMode::Plain, -1, {}}, CalcType::Average,
                QStringLiteral("HoursWorked"), QStringLiteral("[RequestNo] >= 20")});
    ASSERT_EQ(outcome.status, stats::CrossReferenceOutcome::Status::Done);
    const QString file = m_dir.filePath(QStringLiteral("stats.csv"));
    QString error;
    ASSERT_TRUE(stats::WriteStatisticsFile(file, outcome.result, &error)) << error.toStdString();

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Checked on the raw bytes, because the CSV reader would hide the quotes and the CR LF line
    // ends.
    EXPECT_TRUE(bytes.startsWith("\"\",\"P1\",\"P2\",\"P3\",\"TOTAL\"\r\n")) << bytes.constData();

    // Reads the file with a separate CSV implementation, so python3 has to be on the path; if it
    // can't start, waitForFinished returns false and the test fails. Opening with newline='' keeps
    // Python from changing the line break inside the quoted description.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, sys\n"
                                 "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
                                 "    print(repr(row))\n"),
                  file});
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    // The fixture's other rows, outside the criteria, give the empty label.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()),
              "['', 'P1', 'P2', 'P3', 'TOTAL']\n"
              "['', '0', '0', '0', '0']\n"
              "['Disk, full', '2.5', '0', '0', '2.5']\n"
              "['Say \"hi\"\\nthen go', '0', '2', '0', '2']\n"
              "['TOTAL', '2.5', '2', '0', '4.5']\n");
}

TEST(ChartDataTest, CrossReferenceChartLeavesTheTotalsOut)
{
    stats::CrossReferenceResult r;
    r.xValues = {"", "A", "B", "TOTAL"};
    r.yValues = {"P", "Q", "TOTAL"};
    // Four x values times three y values. The space has to exist before Value can write into it.
    r.values.assign(12, 0);
    r.Value(1, 0) = 1;
    r.Value(2, 1) = 2.5;
    const stats::ChartTable t = stats::LoadChartData(r);
    // Two categories and two series, each with one more for the labels; TOTAL is dropped from both
    // axes.
    ASSERT_EQ(t.Rows(), 3);
    ASSERT_EQ(t.Columns(), 3);
    EXPECT_EQ(t.SeriesName(0), "P");
    EXPECT_EQ(t.SeriesName(1), "Q");
    EXPECT_EQ(t.Category(0), "A");
    EXPECT_EQ(t.Category(1), "B");
    // The x values become the rows and the y values the columns, so B under Q, Value(2, 1), is
    // found at Number(2, 2). Number counts from 1 past the labels, while Category and SeriesName
    // count from 0.
    EXPECT_EQ(t.Number(1, 1), 1);
    EXPECT_EQ(t.Number(2, 2), 2.5);
    EXPECT_EQ(t.Number(1, 2), 0);
}

} // namespace
