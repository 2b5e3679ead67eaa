#pragma once

#include <QString>
#include <QVariant>
#include <vector>

namespace stats {

struct CrossReferenceResult;
struct StatisticsResult;

// What the chart window shows, in the chart control's table convention:
// row 0 holds the series names from column 1 on, column 0 the category
// labels from row 1 on, every other cell a value (a number, or a count held
// as text). Indexed from 0 here (the first row and column are "1" on screen).
struct ChartTable {
    std::vector<std::vector<QVariant>> cells;

    int Rows() const { return int(cells.size()); }
    int Columns() const { return cells.empty() ? 0 : int(cells.front().size()); }
    QVariant At(int row, int column) const { return cells[size_t(row)][size_t(column)]; }
    double Number(int row, int column) const;   // a value cell; "" reads as 0
    QString SeriesName(int series) const { return At(0, series + 1).toString(); }
    QString Category(int category) const { return At(category + 1, 0).toString(); }
    int SeriesCount() const { return Columns() > 0 ? Columns() - 1 : 0; }
    int CategoryCount() const { return Rows() > 0 ? Rows() - 1 : 0; }
};

// The chart hand-over of the program: the window that opens the chart sets
// all three, the chart window reads them. GUI thread only.
struct ChartHandOver {
    ChartTable values;
    QString title;
    QString footnote;
};
ChartHandOver& chartHandOver();

// The statistics table as a chart: all six count columns as series over the
// groups, or (allColumns false) one Logged category with a series per group.
// The TOTAL row is left out.
ChartTable StatisticsChart(const StatisticsResult& result, bool allColumns);

// A cross-reference result without its totals: X values the categories, Y
// values the series.
ChartTable LoadChartData(const CrossReferenceResult& result);

} // namespace stats
