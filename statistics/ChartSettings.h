#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <array>

class QChart;

namespace stats {

struct ChartTable;

// One of the chart's four texts: 0 the title, 1 the footnote, 2 the X axis
// title, 3 the Y axis title.
struct ChartTextItem {
    QString text;
    int orientation = 0;     // 0 horizontal, 1 vertical, 2 up, 3 down
    int horzAlignment = 2;   // 0 left, 1 right, 2 centre, 3 fill, 4 flush
    int vertAlignment = 2;   // 0 top, 1 bottom, 2 centre
    QString fontName = QStringLiteral("Arial");
    int fontSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor colour = Qt::black;
};
enum ChartTextIndex { TitleText = 0, FootnoteText = 1, XAxisText = 2, YAxisText = 3 };

// An axis's scale as the properties dialog sets it; 0 major divisions means
// the chart scales the axis itself.
struct AxisScale {
    int majorDivisions = 0;
    int minorDivisions = 0;
    int divisionsPerLabel = 0;
    int divisionsPerTick = 0;
    bool manual = false;
};

// Everything the chart window draws besides its data, in the chart
// control's own terms (its type codes, text layout values), so the
// properties dialog reads and writes it unchanged.
struct ChartSettings {
    int chartType = 1;           // 1 2D bar; see IsThreeD and the type table
    bool showLegend = true;
    bool showMarkers = false;    // the first series' markers
    bool stacked = false;
    int pieLabels = 0;           // 0 none, 1 values, 2 percentages
    int widthTwips = 9000;
    int heightTwips = 6000;
    std::array<ChartTextItem, 4> texts;
    QList<QColor> seriesColours; // empty entries: the chart's own colours
    std::array<AxisScale, 2> scales;
};

bool IsThreeD(int chartType);
// The 2D kind a code draws ("Bar" .. "XY" as 0 .. 6).
int ChartKind(int chartType);
// The code of a kind in 2D or 3D; -1 where 3D does not offer the kind.
int ChartCode(int kind, bool threeD);

// The fixed colours the chart gives its series, in order.
QColor DefaultSeriesColour(int series);

// Replaces the chart's series and axes with the table's data drawn as the
// settings say, and sets its title, legend and axis titles. The footnote
// is the caller's (it lies below the chart).
void BuildChart(QChart& chart, const ChartTable& table, const ChartSettings& settings);

} // namespace stats
