/*
 * Reshapes the two kinds of statistics result into the table that the chart code reads. Both
 * builders write the series names as row 0 behind an empty corner cell, then one row per category
 * starting with its label.
 */
#include "statistics/ChartData.h"

#include "statistics/CrossReferenceCalc.h"
#include "statistics/RequestStatistics.h"

namespace stats {

double ChartTable::Number(int row, int column) const
{
    const QVariant v = At(row, column);
    if (v.typeId() == QMetaType::QString)
        return v.toString().toDouble();
    return v.toDouble();
}

ChartHandOver& chartHandOver()
{
    static ChartHandOver value;
    return value;
}

ChartTable StatisticsChart(const StatisticsResult& result, bool allColumns)
{
    ChartTable t;
    // The last row holds the totals, so five result rows give four groups.
    const int labelRows = result.rows.empty() ? 0 : int(result.rows.size()) - 1;
    if (allColumns) {
        t.cells.push_back({QString(), QStringLiteral("Logged"), QStringLiteral("Open"), QStringLiteral("Held"),
                           QStringLiteral("Escalated"), QStringLiteral("Past Scheduled"), QStringLiteral("Closed")});
        for (int r = 0; r < labelRows; ++r) {
            std::vector<QVariant> row;
            // Cells are copied in the row's own order, so the headings above must follow the
            // column order of the result.
            for (const QString& cell : result.rows[size_t(r)])
                row.push_back(cell);
            t.cells.push_back(std::move(row));
        }
        return t;
    }
    // Here the groups run across instead of down: three groups give two rows of four cells.
    std::vector<QVariant> names{QString()};
    std::vector<QVariant> logged{QStringLiteral("Logged")};
    for (int r = 0; r < labelRows; ++r) {
        names.push_back(result.rows[size_t(r)][Label]);
        logged.push_back(result.rows[size_t(r)][Logged]);
    }
    t.cells.push_back(std::move(names));
    t.cells.push_back(std::move(logged));
    return t;
}

ChartTable LoadChartData(const CrossReferenceResult& result)
{
    ChartTable t;
    const int nX = int(result.xValues.size());
    const int nY = int(result.yValues.size());
    // Without X or Y values the table stays empty and its series and category counts read 0.
    if (nX < 1 || nY < 1)
        return t;
    std::vector<QVariant> series{QString()};
    for (int y = 0; y + 1 < nY; ++y)
        series.push_back(result.yValues.at(y));
    t.cells.push_back(std::move(series));
    for (int x = 1; x + 1 < nX; ++x) {
        std::vector<QVariant> row{result.xValues.at(x)};
        for (int y = 0; y + 1 < nY; ++y)
            row.push_back(result.Value(x, y));
        t.cells.push_back(std::move(row));
    }
    return t;
}

} // namespace stats
