#pragma once

#include "statistics/ChartData.h"
#include "statistics/ChartSettings.h"
#include "ui/Form.h"

class QChart;
class QChartView;
class QLabel;
class QMenuBar;
class QPrinter;
class QScrollArea;

namespace stats {

// The chart window "Orvane 3.3 Chart": the hand-over table drawn with Qt
// Charts in a scrolling view, copied to the clipboard as a picture, printed
// on one A4 page, and styled through "Chart Properties". It keeps its
// settings until it unloads. GUI thread only.
class Graphics : public ui::Form {
    Q_OBJECT
public:
    explicit Graphics(QWidget* parent = nullptr);
    ~Graphics() override;

    const ChartSettings& Settings() const { return m_settings; }
    void ApplySettings(const ChartSettings& settings);
    int SeriesCount() const { return m_table.SeriesCount(); }
    QString SeriesName(int series) const { return m_table.SeriesName(series); }

    // The chart as a picture: the chart with its footnote below it.
    QImage Picture() const;
    void CopyToClipboard();
    void PrintChart();
    void PrinterSetup();
    void ShowOptions();
    void ArrangeChart();
    // The printer page in twips (width, height), for the size limits.
    static QSizeF PrinterPage();

    QChart* Chart() const { return m_chart; }

protected:
    void Load() override;
    void Activate() override;

private:
    void Redraw();

    QMenuBar* m_menu = nullptr;
    QScrollArea* m_viewPort = nullptr;
    QWidget* m_picture = nullptr;
    QChartView* m_view = nullptr;
    QChart* m_chart = nullptr;
    QLabel* m_footnote = nullptr;
    QLabel* m_statusLine = nullptr;
    ChartTable m_table;
    ChartSettings m_settings;
};

} // namespace stats
