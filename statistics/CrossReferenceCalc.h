#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace db {
class Database;
struct TableDef;
}

namespace stats {

// The cross-reference of two request columns: the criteria text made into
// one condition, the value sets of both axes, and the table of counts, sums
// or averages over Completed_Requests and Current_Requests. The tally is one
// grouped query per table; C++ only places the group totals into cells.
// Plain functions without state; the cross-reference window and the tests
// call them.

// The criteria text as one condition: the conditions between two And words
// form a parenthesised group, the groups joined by AND. "" when the text is
// empty (every row is read).
QString BuildCriteriaQuery(const QString& criteria);

// The names of the date formats of an axis, in list order.
enum class DateFormat { Date = 0, HourOfDay, DayOfWeek, DayOfMonth, DayOfYear, WeekOfMonth, WeekOfYear, MonthOfYear };
const QStringList& DateFormatNames();

// The lookup table whose codes an axis of this column offers ("" for none).
QString LookupTableOf(const QString& column);

enum class AxisMode { Plain, Formats, Values };
struct AxisChoice {
    QString column;
    AxisMode mode = AxisMode::Plain;
    int format = -1;            // Formats: the chosen entry, -1 for none
    QStringList selected;       // Values: the selected codes, in list order
};

// The mode a column's axis takes: formats for a date column, values for a
// column with a lookup table, else plain.
AxisMode ModeOfColumn(const db::TableDef& table, const QString& column);

// The months of a Month of Year axis, by the bounds that the criteria put on
// the axis column (abbreviated names).
QStringList BuildMonthValues(const QString& criteria, const QString& column);

// The value set of one axis (without the heading entry and TOTAL). Plain and
// "Date" axes read the distinct values of Completed_Requests; throws
// db::Error when they cannot be read.
QStringList BuildAxisValues(db::Database& database, const AxisChoice& axis, const QString& criteria);

enum class CalcType { Count = 0, Sum = 1, Average = 2 };

struct CrossReferenceChoice {
    AxisChoice x;
    AxisChoice y;
    CalcType calc = CalcType::Count;
    QString calcField;
    QString criteria;
};

struct CrossReferenceResult {
    QStringList xValues;        // "", the X values, "TOTAL"
    QStringList yValues;        // the Y values, "TOTAL"
    // value(x, y) and count(x, y), both indexed from 0.
    std::vector<double> values;
    std::vector<long long> counts;
    double& Value(int x, int y) { return values[size_t(x) * size_t(yValues.size()) + size_t(y)]; }
    double Value(int x, int y) const { return values[size_t(x) * size_t(yValues.size()) + size_t(y)]; }
    long long& Count(int x, int y) { return counts[size_t(x) * size_t(yValues.size()) + size_t(y)]; }
};

struct CrossReferenceOutcome {
    enum class Status { Done, NoXValues, NoYValues, QueryFailed };
    Status status = Status::Done;
    QString errorText;          // QueryFailed: the engine's words
    CrossReferenceResult result;
};

// The whole calculation: axis values, the tally of both tables and the
// totals. `connection` must be a read-only connection that refuses anything
// but reading the two request tables.
CrossReferenceOutcome CalculateCrossReference(db::Database& connection, const CrossReferenceChoice& choice);

// Fills the TOTAL column, the TOTAL row and the corner.
void SumCrossReferenceTotals(CrossReferenceResult& result);

// A value in general number format with a dot as decimal separator.
QString NumberText(double value);

} // namespace stats
