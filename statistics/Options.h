/*
 * Gives the chart properties dialog its state: a ChartSettings held by value, a reference to the
 * chart window it belongs to, and the widgets of its tabs. The text, font and axis pages each pair
 * a combo box with an index that starts at -1, and each has a handler that takes the newly chosen
 * index.
 */
#pragma once

#include "statistics/ChartSettings.h"
#include "ui/Form.h"

// Only pointers to these classes appear below, so forward declarations are enough; a source file
// that calls their methods has to include the Qt headers.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace stats {

class Graphics;

// "Chart Properties": reads the chart window's settings, lets the user
// change the type, legend, markers, stacking, size, the four texts with
// their layout and fonts, the series colours and the axis scales, and
// applies them on Apply or OK. Nothing outlives the chart window. GUI
// thread only.
class Options : public ui::Form {
    Q_OBJECT
public:
    explicit Options(Graphics& chart, QWidget* parent = nullptr);

    void ApplyChartOptions();

protected:
    void Load() override;
    void Unload(bool& cancel) override;

private:
    QWidget* ChartTab();
    QWidget* TextTab();
    QWidget* FontsTab();
    QWidget* SeriesTab();
    QWidget* ScalingTab();
    void ReadChartOptions();
    void FillChartTypes(bool threeD);
    void TextPropertyChosen(int item);
    void FontPropertyChosen(int item);
    void StoreTextItem();
    void ShowTextItem();
    void StoreFontItem();
    void ShowFontItem();
    void SetFont();
    void SeriesChosen();
    void ChangeColour();
    void AxisChosen(int axis);
    // The caller names the target by a pointer to an int member of AxisScale, so one method can
    // serve several edits; a member of another type does not compile.
    void ScaleEdited(QLineEdit* edit, int AxisScale::*field);
    void SizeEdited(QLineEdit* edit, bool height);
    void PaintColour(QLabel* label, const QColor& colour);
    void EnableApply();

    // Bound once in the constructor and never reseated, so the Graphics has to outlive this form.
    Graphics& m_chart;
    ChartSettings m_work;
    // Combo box rows count from 0, so -1 matches no item.
    int m_shownText = -1;
    int m_shownFont = -1;
    int m_axis = -1;
    QColor m_fontColour;

    // Null until a widget is assigned; a widget given a parent is deleted by Qt with that parent.
    QTabWidget* m_tabs = nullptr;
    QRadioButton* m_type2d = nullptr;
    QRadioButton* m_type3d = nullptr;
    QComboBox* m_chartTypes = nullptr;
    QCheckBox* m_showLegend = nullptr;
    QCheckBox* m_showMarkers = nullptr;
    QCheckBox* m_stackSeries = nullptr;
    QCheckBox* m_pageSize = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_width = nullptr;
    QComboBox* m_textProperty = nullptr;
    QPlainTextEdit* m_graphText = nullptr;
    QComboBox* m_orientation = nullptr;
    QComboBox* m_horz = nullptr;
    QComboBox* m_vert = nullptr;
    QComboBox* m_textProperty2 = nullptr;
    QLabel* m_fontName = nullptr;
    QLabel* m_fontSize = nullptr;
    QLabel* m_fontColourLabel = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    QComboBox* m_seriesName = nullptr;
    QLabel* m_seriesColour = nullptr;
    QComboBox* m_axisName = nullptr;
    QLineEdit* m_minor = nullptr;
    QLineEdit* m_major = nullptr;
    QLineEdit* m_perLabel = nullptr;
    QLineEdit* m_perTick = nullptr;
    QPushButton* m_okf = nullptr;
    QPushButton* m_applyf = nullptr;
    QPushButton* m_cancelf = nullptr;
};

} // namespace stats
