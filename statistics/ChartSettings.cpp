/*
 * Translates the chart control's type codes and settings into Qt Charts objects. BuildChart
 * reduces the code to a kind from 0 to 6, which decides the series classes and axes used. A pie
 * chart is finished early because it has no axes; the other kinds share one value axis, whose
 * range is set once the series are in place. Colours come from the settings first and from a fixed
 * palette otherwise.
 */
#include "statistics/ChartSettings.h"

#include "statistics/ChartData.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

namespace stats {

namespace {

QFont FontOf(const ChartTextItem& item)
{
    QFont f(item.fontName);
    // QFont accepts only point sizes above zero, so smaller settings become 1.
    f.setPointSize(std::max(1, item.fontSize));
    f.setBold(item.bold);
    f.setItalic(item.italic);
    f.setUnderline(item.underline);
    return f;
}

QColor SeriesColour(const ChartSettings& s, int series)
{
    // Both a list that is too short and an invalid entry lead to the default colour.
    if (series < s.seriesColours.size() && s.seriesColours[series].isValid())
        return s.seriesColours[series];
    return DefaultSeriesColour(series);
}

// The values of one series, stacked on the ones before it when asked.
std::vector<std::vector<double>> SeriesValues(const ChartTable& t, bool stacked)
{
    std::vector<std::vector<double>> out(size_t(t.SeriesCount()), std::vector<double>(size_t(t.CategoryCount()), 0.0));
    // Series must be handled in ascending order, since each adds the finished sums of the one
    // before. Values 2, 3 and 4 in one category become 2, 5 and 9 when stacked.
    for (int s = 0; s < t.SeriesCount(); ++s)
        for (int c = 0; c < t.CategoryCount(); ++c)
            out[size_t(s)][size_t(c)] = t.Number(c + 1, s + 1) + (stacked && s > 0 ? out[size_t(s - 1)][size_t(c)] : 0.0);
    return out;
}

void ApplyScale(QValueAxis* axis, const AxisScale& scale)
{
    if (!axis || scale.majorDivisions <= 0)
        return;
    // The tick count includes both ends of the axis, so 5 divisions need 6 ticks.
    axis->setTickCount(scale.majorDivisions + 1);
    axis->setMinorTickCount(std::max(0, scale.minorDivisions));
}

} // namespace

bool IsThreeD(int chartType)
{
    // The upper limit matters: 14 and 16 are even too, but are 2D codes.
    return chartType >= 0 && chartType <= 8 && chartType % 2 == 0;
}

// BuildChart draws the kinds as 0 bars, 1 lines, 2 areas, 3 steps, 4 bars with a line, 5 pies and
// 6 scattered points. Codes 0 to 9 come in pairs, so 6 and 7 both give 3. A code outside the table
// falls back to bars.
int ChartKind(int chartType)
{
    if (chartType == 14)
        return 5;
    if (chartType == 16)
        return 6;
    if (chartType >= 0 && chartType <= 9)
        return chartType / 2;
    return 0;
}

// Reverses ChartKind: kind 3 gives 7 in 2D and 6 in 3D. The order of both arrays must therefore
// match the kind numbers.
int ChartCode(int kind, bool threeD)
{
    static const int codes2d[] = {1, 3, 5, 7, 9, 14, 16};
    static const int codes3d[] = {0, 2, 4, 6, 8};
    if (kind < 0 || kind > 6)
        return -1;
    if (threeD)
        return kind < 5 ? codes3d[kind] : -1;
    return codes2d[kind];
}

QColor DefaultSeriesColour(int series)
{
    static const QColor colours[] = {QColor(0, 0, 255),   QColor(255, 0, 0),   QColor(0, 160, 0),
                                     QColor(255, 192, 0), QColor(160, 0, 160), QColor(0, 160, 160),
                                     QColor(128, 128, 128), QColor(128, 64, 0)};
    // The palette repeats after eight entries, so series 8 has the colour of series 0.
    return colours[size_t(series) % std::size(colours)];
}

void BuildChart(QChart& chart, const ChartTable& t, const ChartSettings& s)
{
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes())
        chart.removeAxis(axis);

    const ChartTextItem& title = s.texts[TitleText];
    chart.setTitle(title.text);
    chart.setTitleFont(FontOf(title));
    chart.setTitleBrush(title.colour);
    chart.legend()->setVisible(s.showLegend);
    chart.legend()->setFont(QFont(QStringLiteral("Arial"), 8));
    chart.legend()->setAlignment(Qt::AlignRight);

    const int kind = ChartKind(s.chartType);
    QStringList categories;
    for (int c = 0; c < t.CategoryCount(); ++c)
        categories << t.Category(c);

    if (kind == 5) {
        // A pie per category, its slices the series.
        const int pies = std::max(1, t.CategoryCount());
        for (int c = 0; c < t.CategoryCount(); ++c) {
            auto* pie = new QPieSeries;
            pie->setName(t.Category(c));
            for (int sr = 0; sr < t.SeriesCount(); ++sr) {
                QPieSlice* slice = pie->append(t.SeriesName(sr), t.Number(c + 1, sr + 1));
                slice->setBrush(SeriesColour(s, sr));
            }
            // The pies share the width evenly. With four categories each has size 0.2, and the
            // centres lie at 0.125, 0.375, 0.625 and 0.875.
            pie->setPieSize(0.8 / pies * 1.0);
            pie->setHorizontalPosition((c + 0.5) / pies);
            if (s.pieLabels) {
                // Labels wait until all slices are appended, because a slice's percentage depends
                // on the sum of the whole pie.
                for (QPieSlice* slice : pie->slices()) {
                    slice->setLabel(s.pieLabels == 2 ? QString::number(slice->percentage() * 100, 'f', 1) + u'%'
                                                     : QString::number(slice->value()));
                    slice->setLabelPosition(QPieSlice::LabelOutside);
                    slice->setLabelVisible(true);
                }
            }
            chart.addSeries(pie);
        }
        return;
    }

    auto* valueAxis = new QValueAxis;
    valueAxis->setTitleText(s.texts[YAxisText].text);
    valueAxis->setTitleFont(FontOf(s.texts[YAxisText]));
    valueAxis->setTitleBrush(s.texts[YAxisText].colour);
    QAbstractAxis* categoryAxis = nullptr;
    QValueAxis* xValueAxis = nullptr;
    // Scattered points need a numeric X axis. For the other kinds xValueAxis stays null, which
    // makes the range and scale steps at the end pass over it.
    if (kind == 6) {
        xValueAxis = new QValueAxis;
        categoryAxis = xValueAxis;
    } else {
        auto* axis = new QBarCategoryAxis;
        axis->append(categories);
        categoryAxis = axis;
    }
    categoryAxis->setTitleText(s.texts[XAxisText].text);
    categoryAxis->setTitleFont(FontOf(s.texts[XAxisText]));
    categoryAxis->setTitleBrush(s.texts[XAxisText].colour);
    chart.addAxis(categoryAxis, Qt::AlignBottom);
    chart.addAxis(valueAxis, Qt::AlignLeft);

    const auto values = SeriesValues(t, s.stacked && kind != 6);
    double low = 0;
    double high = 0;
    for (const auto& series : values)
        for (double v : series) {
            low = std::min(low, v);
            high = std::max(high, v);
        }

    // The series has to be in the chart before an axis can be attached to it, and both axes were
    // added above.
    auto attach = [&](QAbstractSeries* series) {
        chart.addSeries(series);
        series->attachAxis(categoryAxis);
        series->attachAxis(valueAxis);
    };

    // First series drawn as something other than a bar. With three series, kind 4 draws 0 and 1 as
    // bars and 2 as a line, kind 0 gives 3 so that no line follows, and the remaining kinds start
    // at 0.
    const int lineFrom = kind == 4 ? t.SeriesCount() - 1 : (kind == 0 ? t.SeriesCount() : 0);
    if (kind == 0 || kind == 4) {
        QAbstractBarSeries* bars = s.stacked ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                             : static_cast<QAbstractBarSeries*>(new QBarSeries);
        for (int sr = 0; sr < lineFrom; ++sr) {
            auto* set = new QBarSet(t.SeriesName(sr));
            // Bars take the plain table values, not the summed ones, because QStackedBarSeries
            // does the stacking itself.
            for (int c = 0; c < t.CategoryCount(); ++c)
                *set << t.Number(c + 1, sr + 1);
            set->setColor(SeriesColour(s, sr));
            bars->append(set);
        }
        if (!s.stacked) {
            high = 0;
            for (int sr = 0; sr < t.SeriesCount(); ++sr)
                for (int c = 0; c < t.CategoryCount(); ++c)
                    high = std::max(high, t.Number(c + 1, sr + 1));
        }
        attach(bars);
    }
    for (int sr = lineFrom; sr < t.SeriesCount(); ++sr) {
        const auto& v = values[size_t(sr)];
        if (kind == 2) {
            auto* upper = new QLineSeries;
            QLineSeries* lower = nullptr;
            // The previous series' summed curve becomes the lower edge, so the filled band shows
            // only this series' own share.
            if (s.stacked && sr > 0) {
                lower = new QLineSeries;
                for (int c = 0; c < t.CategoryCount(); ++c)
                    lower->append(c, values[size_t(sr - 1)][size_t(c)]);
            }
            for (int c = 0; c < t.CategoryCount(); ++c)
                upper->append(c, v[size_t(c)]);
            auto* area = new QAreaSeries(upper, lower);
            area->setName(t.SeriesName(sr));
            area->setColor(SeriesColour(s, sr));
            // Unstacked areas overlap, so they are drawn partly transparent to let the ones behind
            // show through.
            area->setOpacity(s.stacked ? 1.0 : 0.6);
            attach(area);
            continue;
        }
        QXYSeries* line = kind == 6 ? static_cast<QXYSeries*>(new QScatterSeries) : new QLineSeries;
        line->setName(t.SeriesName(sr));
        for (int c = 0; c < t.CategoryCount(); ++c) {
            const double x = kind == 6 ? t.Category(c).toDouble() : double(c);
            // Two points at the same height make a flat step as wide as the category: category 2
            // runs from 1.5 to 2.5.
            if (kind == 3) {
                line->append(c - 0.5, v[size_t(c)]);
                line->append(c + 0.5, v[size_t(c)]);
            } else {
                line->append(x, v[size_t(c)]);
            }
        }
        line->setColor(SeriesColour(s, sr));
        if (sr == 0 && s.showMarkers)
            line->setPointsVisible(true);
        attach(line);
    }
    if (xValueAxis) {
        // The range includes at least 0 to 1, so labels 3 and 7 give 0 to 7. A label that is not a
        // number counts as 0.
        double lowX = 0, highX = 1;
        for (int c = 0; c < t.CategoryCount(); ++c) {
            lowX = std::min(lowX, t.Category(c).toDouble());
            highX = std::max(highX, t.Category(c).toDouble());
        }
        xValueAxis->setRange(lowX, highX);
    }
    // Leaves a tenth of headroom, so a highest value of 50 gives 55 before rounding. If all values
    // are 0 the range becomes 0 to 1 instead of having no height.
    valueAxis->setRange(low, high > low ? high * 1.1 : low + 1);
    valueAxis->applyNiceNumbers();
    // Scales come last because applyNiceNumbers chooses its own tick count, which would overwrite
    // the divisions set here.
    ApplyScale(xValueAxis, s.scales[0]);
    ApplyScale(valueAxis, s.scales[1]);
}

} // namespace stats
