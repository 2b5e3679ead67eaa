#pragma once

#include "statistics/RequestStatistics.h"
#include "ui/Form.h"

#include <QTimer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QLabel;
class QGroupBox;

namespace ui {
class Grid;
}

namespace stats {

// The statistics program's main window "Orvane 3.3 Statistics": the filters
// of a statistics run, the grouping, the table of counts, its print and
// chart, and the way to the cross-reference. It holds the last run's rows;
// the counting itself is GenerateStatistics. GUI thread only.
class Statistics : public ui::Form {
    Q_OBJECT
public:
    explicit Statistics(QWidget* parent = nullptr);

    void GenerateStatistics();
    void PrintStatistics();
    void GraphStatistics();
    void ShowCrossReference();
    void ArrangeStatisticsForm();

    const StatisticsResult& Result() const { return m_result; }
    StatisticsChoice Choice() const;

protected:
    void Load() override;
    void Unload(bool& cancel) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* AddList(QWidget* frame, const char* name);
    void SetUpGrid();
    void FillGrid();
    Grouping ChosenGrouping() const;

    QGroupBox* m_filters = nullptr;
    QGroupBox* m_order = nullptr;
    QLineEdit* m_startDate = nullptr;
    QLineEdit* m_endDate = nullptr;
    QLineEdit* m_userId = nullptr;
    QComboBox* m_currentStatus = nullptr;
    QComboBox* m_requestType = nullptr;
    QComboBox* m_priority = nullptr;
    QComboBox* m_department = nullptr;
    QComboBox* m_subDept = nullptr;
    QComboBox* m_location = nullptr;
    QComboBox* m_systemCode = nullptr;
    QComboBox* m_supportGroup = nullptr;
    QComboBox* m_personnel = nullptr;
    QComboBox* m_productCode = nullptr;
    QList<QRadioButton*> m_sortOption;
    ui::Grid* m_grid = nullptr;
    QPushButton* m_graph = nullptr;
    QPushButton* m_okf = nullptr;
    QPushButton* m_printf = nullptr;
    QPushButton* m_xref = nullptr;
    QCheckBox* m_showZeros = nullptr;
    QLabel* m_statusBar = nullptr;
    QTimer* m_timer = nullptr;
    bool m_resizePending = false;
    StatisticsResult m_result;
};

} // namespace stats
