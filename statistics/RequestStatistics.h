#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <vector>

namespace db {
class Database;
}

namespace stats {

// The request statistics table: counts of requests logged, open, held,
// escalated, past their schedule and closed over a period, one row per value
// of a grouping column. Every count comes from grouped queries with bound
// values; C++ only places the few group totals into their rows. Plain
// functions without state; the statistics window and the tests call them.

// The groupings, in the order of the window's option buttons.
enum class Grouping {
    DateRequested = 0,
    RequestType,
    Department,
    Location,
    UserId,
    WorkGroup,
    Personnel,
    System,
    Priority,
    Product,
    SubDept,
};
constexpr int kGroupingCount = 11;

struct GroupingInfo {
    QString option;       // the option button's caption
    QString column;       // the grouping column
    QString labelCaption; // the caption of the grid's label column
    QString printName;    // the name after "SORTED BY: "
};
const GroupingInfo& InfoOf(Grouping grouping);

// What a run is asked for: the window's filters as typed and chosen ("" for
// a list without a selection) and the grouping.
struct StatisticsChoice {
    QString startDate;
    QString endDate;
    QString currentStatus;
    QString requestType;
    QString priority;
    QString department;
    QString subDept;
    QString location;
    QString systemCode;
    QString userId;
    QString supportGroup;
    QString personnel;
    Grouping grouping = Grouping::RequestType;
    // The row labels of a list grouping: every item of its list, in order.
    QStringList listItems;
};

// A message a run asks the window to show (no icon).
struct StatisticsMessage {
    QString text;
    QString title;
};

enum StatisticsColumn { Label = 0, Logged, Open, Held, Escalated, PastScheduled, Closed };
constexpr int kStatisticsColumns = 7;
using StatisticsRow = std::array<QString, kStatisticsColumns>;

struct StatisticsResult {
    // Label rows, then TOTAL. A count is the text of a whole number; "" means
    // none (the TOTAL row always holds numbers).
    std::vector<StatisticsRow> rows;
    QList<StatisticsMessage> messages;
};

// One filtered query: the condition (Jet SQL, "" for none) and its values.
struct StatisticsCondition {
    QString where;
    QVariantList params;
    bool valid = true;        // false: a period date is not a date
};
// The filter conditions on the column that dates the period ("Requested" or
// "Completed").
StatisticsCondition BuildStatisticsCondition(const StatisticsChoice& choice, const QString& periodColumn);

// The row labels of the chosen grouping (without TOTAL). The User Id
// grouping reads Users: the ids that begin with the typed user id, or all.
QStringList BuildStatisticsLabels(db::Database& database, const StatisticsChoice& choice);

// A whole run: the rows with their TOTAL row and the messages of the steps
// that failed. `now` decides which schedules have passed.
StatisticsResult GenerateStatistics(db::Database& database, const StatisticsChoice& choice, const QDateTime& now);

// The text of the statistics print's summary lines, each ended by CR LF.
QString StatisticsSummary(const StatisticsChoice& choice);

} // namespace stats
