/*
 * Edits the chart window's settings in a tabbed dialog. Loading copies them into m_work and fills
 * the tabs; edits then stay apart from the chart until ApplyChartOptions gathers what is still
 * only in the controls and passes m_work to Graphics::ApplySettings. The one exception is choosing
 * an axis, which changes the chart at once. The Text and Fonts tabs show one text item at a time:
 * what is shown is stored before another is chosen, by the indexes m_shownText and m_shownFont,
 * where -1 means none.
 */
#include "statistics/Options.h"

#include "common/CentreForm.h"
#include "statistics/Graphics.h"
#include "ui/CommonDialog.h"
#include "ui/Msg.h"

#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace stats {

namespace {

// The position in this list is the kind number that ChartCode takes and ChartKind returns.
// FillChartTypes offers the first five for 3D, so a kind has the same position in both lists; a
// new order must be matched there.
const QStringList kKinds{"Bar", "Line", "Area", "Step", "Combination", "Pie", "XY"};
// Positions are indexes into the texts of the settings, so the order must match TitleText and
// FootnoteText.
const QStringList kTextItems{"Title", "Footnote", "X Axis", "Y Axis"};

QLineEdit* Edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Starts with nothing selected. A combo box selects its first item when filled, and choosing that
// item later would then send no change signal.
QComboBox* List(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

QLabel* Bordered(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setAutoFillBackground(true);
    l->setMinimumWidth(160);
    return l;
}

// The whole part of a typed number (0 for none), as the boxes keep it.
int WholeNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? int(v) : 0;
}

} // namespace

// Keeps a reference to the chart, which must outlive the dialog; without another parent the chart
// window is also its parent. The tabs create their controls here, but the chart's values come only
// with Load.
Options::Options(Graphics& chart, QWidget* parent) : ui::Form(parent ? parent : &chart), m_chart(chart)
{
    setObjectName(QStringLiteral("Options"));
    SetCaption(QStringLiteral("Chart Properties"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(ChartTab(), QStringLiteral("Chart"));
    m_tabs->addTab(TextTab(), QStringLiteral("Text"));
    m_tabs->addTab(FontsTab(), QStringLiteral("Fonts"));
    m_tabs->addTab(SeriesTab(), QStringLiteral("Series Colour"));
    m_tabs->addTab(ScalingTab(), QStringLiteral("Scaling"));

    m_okf = new QPushButton(QStringLiteral("&OK"), this);
    m_okf->setObjectName(QStringLiteral("okf"));
    m_applyf = new QPushButton(QStringLiteral("&Apply"), this);
    m_applyf->setObjectName(QStringLiteral("applyf"));
    m_applyf->setEnabled(false);
    m_cancelf = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelf->setObjectName(QStringLiteral("cancelf"));
    SetCancelButton(m_cancelf);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {m_okf, m_applyf, m_cancelf})
        buttons->addWidget(b);
    auto* box = new QVBoxLayout(this);
    box->addWidget(m_tabs);
    box->addLayout(buttons);

    connect(m_okf, &QPushButton::clicked, this, [this] {
        ApplyChartOptions();
        UnloadForm();
    });
    connect(m_applyf, &QPushButton::clicked, this, &Options::ApplyChartOptions);
    connect(m_cancelf, &QPushButton::clicked, this, [this] { UnloadForm(); });
}

QWidget* Options::ChartTab()
{
    auto* tab = new QWidget;
    auto* typeFrame = new QGroupBox(QStringLiteral("Chart Type"), tab);
    auto* typeBox = new QVBoxLayout(typeFrame);
    m_type2d = new QRadioButton(QStringLiteral("2D"), typeFrame);
    m_type2d->setObjectName(QStringLiteral("TypeOption(0)"));
    m_type2d->setChecked(true);
    m_type3d = new QRadioButton(QStringLiteral("3D"), typeFrame);
    m_type3d->setObjectName(QStringLiteral("TypeOption(1)"));
    m_chartTypes = List(typeFrame, "ChartTypes", {});
    auto* dims = new QHBoxLayout;
    dims->addWidget(m_type2d);
    dims->addWidget(m_type3d);
    typeBox->addLayout(dims);
    typeBox->addWidget(m_chartTypes);
    typeBox->addStretch(1);

    auto* optionFrame = new QGroupBox(QStringLiteral("Chart Options"), tab);
    auto* optionBox = new QFormLayout(optionFrame);
    auto check = [optionFrame](const char* name, const char* text) {
        auto* c = new QCheckBox(QString::fromLatin1(text), optionFrame);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    m_showLegend = check("ShowLegend", "Show Legend");
    m_showMarkers = check("ShowMarkers", "Show Markers");
    m_stackSeries = check("StackSeries", "Stack Series");
    m_pageSize = check("PPageSize", "Size to Printer Page");
    m_height = Edit(optionFrame, "CHeight");
    m_width = Edit(optionFrame, "CWidth");
    for (QCheckBox* c : {m_showLegend, m_showMarkers, m_stackSeries, m_pageSize})
        optionBox->addRow(c);
    optionBox->addRow(QStringLiteral("Height:"), m_height);
    optionBox->addRow(QStringLiteral("Width:"), m_width);

    auto* row = new QHBoxLayout(tab);
    row->addWidget(typeFrame);
    row->addWidget(optionFrame);

    // clicked is sent for the user's clicks but not for setChecked, so ReadChartOptions can set
    // the buttons without enabling Apply. It fills the type list itself.
    connect(m_type2d, &QRadioButton::clicked, this, [this] {
        FillChartTypes(false);
        EnableApply();
    });
    connect(m_type3d, &QRadioButton::clicked, this, [this] {
        FillChartTypes(true);
        EnableApply();
    });
    for (QCheckBox* c : {m_showLegend, m_showMarkers, m_stackSeries})
        connect(c, &QCheckBox::clicked, this, &Options::EnableApply);
    // The limits are applied when typing ends; on each keystroke the lower limit would replace a
    // number after its first digit.
    connect(m_width, &QLineEdit::editingFinished, this, [this] { SizeEdited(m_width, false); });
    connect(m_height, &QLineEdit::editingFinished, this, [this] { SizeEdited(m_height, true); });
    return tab;
}

QWidget* Options::TextTab()
{
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    m_textProperty = List(tab, "TextProperty", kTextItems);
    m_graphText = new QPlainTextEdit(tab);
    m_graphText->setObjectName(QStringLiteral("GraphText"));
    m_graphText->setMaximumHeight(80);
    m_orientation = List(tab, "TextOrientation", {"Horizontal", "Vertical", "Up Oriented", "Down Oriented"});
    m_horz = List(tab, "HorzAlignment", {"Left", "Right", "Centre", "Fill", "Flush"});
    m_vert = List(tab, "VertAlignment", {"Top", "Bottom", "Centre"});
    form->addRow(QStringLiteral("Text Property:"), m_textProperty);
    form->addRow(QStringLiteral("Text:"), m_graphText);
    form->addRow(QStringLiteral("Text Orientation:"), m_orientation);
    form->addRow(QStringLiteral("Horizontal Alignment:"), m_horz);
    form->addRow(QStringLiteral("Vertical Alignment:"), m_vert);
    connect(m_textProperty, &QComboBox::currentIndexChanged, this, &Options::TextPropertyChosen);
    connect(m_graphText, &QPlainTextEdit::textChanged, this, [this] {
        // At most 255 characters, as the text box held.
        const QString t = m_graphText->toPlainText();
        // Setting the text sends textChanged again: 300 characters are cut to 255, and the second
        // call finds 255 and stops.
        if (t.size() > 255)
            m_graphText->setPlainText(t.left(255));
    });
    return tab;
}

QWidget* Options::FontsTab()
{
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    m_textProperty2 = List(tab, "TextProperty2", kTextItems);
    m_fontName = Bordered(tab, "TFontName");
    m_fontSize = Bordered(tab, "TFontSize");
    for (QLabel* l : {m_fontName, m_fontSize}) {
        QPalette p = l->palette();
        p.setColor(QPalette::Window, QColor(255, 255, 192));
        l->setPalette(p);
    }
    m_fontColourLabel = Bordered(tab, "TFontColour");
    m_bold = new QCheckBox(QStringLiteral("Bold"), tab);
    m_bold->setObjectName(QStringLiteral("tFontBold"));
    m_italic = new QCheckBox(QStringLiteral("Italic"), tab);
    m_italic->setObjectName(QStringLiteral("TFontItalic"));
    m_underline = new QCheckBox(QStringLiteral("Underline"), tab);
    m_underline->setObjectName(QStringLiteral("TFontUnderline"));
    auto* setFont = new QPushButton(QStringLiteral("Set Font Properties"), tab);
    setFont->setObjectName(QStringLiteral("SetFont"));
    form->addRow(QStringLiteral("Text Property:"), m_textProperty2);
    form->addRow(QStringLiteral("Font Name:"), m_fontName);
    form->addRow(QStringLiteral("Font Size:"), m_fontSize);
    form->addRow(QStringLiteral("Colour:"), m_fontColourLabel);
    auto* styles = new QHBoxLayout;
    for (QCheckBox* c : {m_bold, m_italic, m_underline})
        styles->addWidget(c);
    form->addRow(styles);
    form->addRow(setFont);
    connect(m_textProperty2, &QComboBox::currentIndexChanged, this, &Options::FontPropertyChosen);
    connect(setFont, &QPushButton::clicked, this, &Options::SetFont);
    return tab;
}

QWidget* Options::SeriesTab()
{
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    m_seriesName = List(tab, "SeriesName", {});
    m_seriesColour = Bordered(tab, "SeriesColour");
    auto* change = new QPushButton(QStringLiteral("Change Colour..."), tab);
    change->setObjectName(QStringLiteral("ChangeColour"));
    form->addRow(QStringLiteral("Series Name:"), m_seriesName);
    form->addRow(QStringLiteral("Series Colour:"), m_seriesColour);
    form->addRow(change);
    connect(m_seriesName, &QComboBox::currentIndexChanged, this, &Options::SeriesChosen);
    connect(change, &QPushButton::clicked, this, &Options::ChangeColour);
    return tab;
}

QWidget* Options::ScalingTab()
{
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    m_axisName = List(tab, "AxisName", {"X Axis", "Y Axis"});
    m_minor = Edit(tab, "AxisMinValue");
    m_major = Edit(tab, "AxisMaxValue");
    m_perLabel = Edit(tab, "AxisDivPerLabel");
    m_perTick = Edit(tab, "AxisDivPerTick");
    form->addRow(QStringLiteral("Axis Name"), m_axisName);
    form->addRow(QStringLiteral("Minor Divisions"), m_minor);
    form->addRow(QStringLiteral("Major Divisions"), m_major);
    form->addRow(QStringLiteral("Divisions Per Label"), m_perLabel);
    form->addRow(QStringLiteral("Divisions Per Tick"), m_perTick);
    connect(m_axisName, &QComboBox::currentIndexChanged, this, &Options::AxisChosen);
    connect(m_major, &QLineEdit::editingFinished, this, [this] { ScaleEdited(m_major, &AxisScale::majorDivisions); });
    connect(m_minor, &QLineEdit::editingFinished, this, [this] { ScaleEdited(m_minor, &AxisScale::minorDivisions); });
    connect(m_perTick, &QLineEdit::editingFinished, this, [this] { ScaleEdited(m_perTick, &AxisScale::divisionsPerTick); });
    // textEdited is sent for typing only, so the text that ScaleEdited writes back does not call
    // it again.
    connect(m_perLabel, &QLineEdit::textEdited, this, [this] { ScaleEdited(m_perLabel, &AxisScale::divisionsPerLabel); });
    return tab;
}

void Options::Load()
{
    adjustSize();
    orvane::CentreForm(*this);
    ReadChartOptions();
}

// With -1 the store functions do nothing, so what the controls still hold cannot be written over
// settings that are read later.
void Options::Unload(bool&)
{
    m_shownText = -1;
    m_shownFont = -1;
}

void Options::ReadChartOptions()
{
    // Must come first: setting the lists below sends signals whose handlers read and write m_work.
    m_work = m_chart.Settings();
    const bool threeD = IsThreeD(m_work.chartType);
    (threeD ? m_type3d : m_type2d)->setChecked(true);
    FillChartTypes(threeD);
    m_showLegend->setChecked(m_work.showLegend);
    m_showMarkers->setChecked(m_work.showMarkers);
    m_width->setText(QString::number(m_work.widthTwips));
    m_height->setText(QString::number(m_work.heightTwips));
    // A change of item runs TextPropertyChosen, or FontPropertyChosen for the next line, and so
    // fills the other controls of the tab.
    m_textProperty->setCurrentIndex(TitleText);
    m_textProperty2->setCurrentIndex(TitleText);
    {
        // Clearing and filling would call SeriesChosen for a half-filled list; it is called once
        // below, when the colours are complete.
        const QSignalBlocker block(m_seriesName);
        m_seriesName->clear();
        for (int s = 0; s < m_chart.SeriesCount(); ++s)
            m_seriesName->addItem(m_chart.SeriesName(s));
        m_seriesName->setCurrentIndex(-1);
    }
    // Gives every series an entry, which ChangeColour relies on when it indexes the list. With 2
    // colours kept and 4 series, defaults 2 and 3 are added.
    while (m_work.seriesColours.size() < m_chart.SeriesCount())
        m_work.seriesColours << DefaultSeriesColour(int(m_work.seriesColours.size()));
    for (int s = 0; s < m_work.seriesColours.size(); ++s)
        if (!m_work.seriesColours[s].isValid())
            m_work.seriesColours[s] = DefaultSeriesColour(s);
    SeriesChosen();
    m_stackSeries->setChecked(false);
    m_pageSize->setChecked(false);
}

// Refills the list for 2D or 3D and selects the current kind only if its code in that dimension is
// the chart type in m_work; otherwise the list goes to Bar. Switching the dimension and back
// without applying selects the old kind again, since m_work is unchanged.
void Options::FillChartTypes(bool threeD)
{
    m_chartTypes->clear();
    m_chartTypes->addItems(threeD ? kKinds.mid(0, 5) : kKinds);
    const int kind = ChartKind(m_work.chartType);
    const bool offered = ChartCode(kind, threeD) >= 0 && ChartCode(kind, threeD) == m_work.chartType;
    m_chartTypes->setCurrentIndex(offered ? kind : 0);
}

void Options::EnableApply()
{
    m_applyf->setEnabled(true);
}

// The order matters: the controls still belong to the item in m_shownText and are stored under it
// before the index moves on. Going from Title to Footnote saves the title, then loads the
// footnote.
void Options::TextPropertyChosen(int item)
{
    StoreTextItem();
    m_shownText = item;
    ShowTextItem();
}

void Options::StoreTextItem()
{
    if (m_shownText < 0)
        return;
    ChartTextItem& t = m_work.texts[size_t(m_shownText)];
    t.text = m_graphText->toPlainText();
    // A list with nothing selected reports -1; it is kept as 0, the first entry.
    t.orientation = std::max(0, m_orientation->currentIndex());
    t.horzAlignment = std::max(0, m_horz->currentIndex());
    t.vertAlignment = std::max(0, m_vert->currentIndex());
}

void Options::ShowTextItem()
{
    if (m_shownText < 0)
        return;
    const ChartTextItem& t = m_work.texts[size_t(m_shownText)];
    m_graphText->setPlainText(t.text);
    m_orientation->setCurrentIndex(t.orientation);
    m_horz->setCurrentIndex(t.horzAlignment);
    m_vert->setCurrentIndex(t.vertAlignment);
}

void Options::FontPropertyChosen(int item)
{
    StoreFontItem();
    m_shownFont = item;
    ShowFontItem();
}

// Writes only font fields, and StoreTextItem only text, orientation and alignment, so both tabs
// may hold the same item without undoing each other.
void Options::StoreFontItem()
{
    if (m_shownFont < 0)
        return;
    ChartTextItem& t = m_work.texts[size_t(m_shownFont)];
    t.fontName = m_fontName->text();
    t.fontSize = WholeNumber(m_fontSize->text());
    t.bold = m_bold->isChecked();
    t.italic = m_italic->isChecked();
    t.underline = m_underline->isChecked();
    t.colour = m_fontColour;
}

void Options::ShowFontItem()
{
    if (m_shownFont < 0)
        return;
    const ChartTextItem& t = m_work.texts[size_t(m_shownFont)];
    m_fontName->setText(t.fontName);
    m_fontSize->setText(QString::number(t.fontSize));
    m_bold->setChecked(t.bold);
    m_italic->setChecked(t.italic);
    m_underline->setChecked(t.underline);
    m_fontColour = t.colour;
    PaintColour(m_fontColourLabel, t.colour);
}

// Starts the font dialog from what the tab shows and puts the answer back into the tab. m_work
// gets it when another item is chosen or the options are applied. A cancelled dialog changes
// nothing.
void Options::SetFont()
{
    QFont font(m_fontName->text());
    // setPointSize refuses sizes below 1.
    font.setPointSize(std::max(1, WholeNumber(m_fontSize->text())));
    font.setBold(m_bold->isChecked());
    font.setItalic(m_italic->isChecked());
    font.setUnderline(m_underline->isChecked());
    if (!ui::CommonDialog::ChooseFont(this, font))
        return;
    m_fontName->setText(font.family());
    m_fontSize->setText(QString::number(font.pointSize()));
    m_bold->setChecked(font.bold());
    m_italic->setChecked(font.italic());
    m_underline->setChecked(font.underline());
}

void Options::PaintColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    // An invalid colour paints the dialog's own background, so the label looks empty; SeriesChosen
    // uses this when no series is selected.
    p.setColor(QPalette::Window, colour.isValid() ? colour : palette().color(QPalette::Window));
    label->setPalette(p);
}

void Options::SeriesChosen()
{
    const int s = m_seriesName->currentIndex();
    PaintColour(m_seriesColour, s >= 0 && s < m_work.seriesColours.size() ? m_work.seriesColours[s] : QColor());
}

void Options::ChangeColour()
{
    const int s = m_seriesName->currentIndex();
    if (m_seriesName->currentText().isEmpty() || s < 0) {
        ui::Msg::Warn(this, QStringLiteral("Unable to set colour.  Please select series name and then click on this button."),
                      QStringLiteral("Change Colour"));
        return;
    }
    // In range, as ReadChartOptions gave each listed series a colour. The chart shows the change
    // only after applying.
    QColor colour = m_work.seriesColours[s];
    if (!ui::CommonDialog::ChooseColour(this, colour))
        return;
    m_work.seriesColours[s] = colour;
    PaintColour(m_seriesColour, colour);
}

// Shows the scale of the chosen axis, 0 for X and 1 for Y, and makes it manual. A majorDivisions
// of 0 marks a scale not set yet, which is then read from the drawn chart.
void Options::AxisChosen(int axis)
{
    m_axis = axis;
    if (axis < 0)
        return;
    AxisScale& kept = m_work.scales[size_t(axis)];
    if (kept.majorDivisions == 0) {
        // The chart's present scale, kept from now on.
        kept = AxisScale{5, 0, 1, 1, true};
        const auto axes = m_chart.Chart()->axes(axis == 0 ? Qt::Horizontal : Qt::Vertical);
        for (QAbstractAxis* a : axes)
            if (auto* v = qobject_cast<QValueAxis*>(a)) {
                // Ticks include both ends, so 6 ticks make 5 divisions; a single tick still counts
                // as 1. An axis that is not a QValueAxis keeps the starting values above.
                kept.majorDivisions = std::max(1, v->tickCount() - 1);
                kept.minorDivisions = v->minorTickCount();
            }
    }
    kept.manual = true;
    // Automatic scaling is off from the moment the axis is chosen.
    ChartSettings now = m_chart.Settings();
    // Only this scale goes into a copy of the chart's own settings, so other edits waiting in
    // m_work do not reach the chart early.
    now.scales[size_t(axis)] = kept;
    m_chart.ApplySettings(now);
    m_major->setText(QString::number(kept.majorDivisions));
    m_minor->setText(QString::number(kept.minorDivisions));
    m_perLabel->setText(QString::number(kept.divisionsPerLabel));
    m_perTick->setText(QString::number(kept.divisionsPerTick));
}

// Stores the box as a whole number and shows what was stored: "3.7" becomes 3 and an empty box 0.
// Before an axis is chosen only the text is tidied. A major value of 0 reads as not set when the
// axis is chosen next.
void Options::ScaleEdited(QLineEdit* edit, int AxisScale::*field)
{
    const int value = WholeNumber(edit->text());
    if (edit->text() != QString::number(value))
        edit->setText(QString::number(value));
    if (m_axis >= 0)
        m_work.scales[size_t(m_axis)].*field = value;
}

void Options::SizeEdited(QLineEdit* edit, bool height)
{
    const QSizeF page = Graphics::PrinterPage();
    const int limit = int(height ? page.height() : page.width());
    // With a page 11000 twips wide, 20000 becomes 11000, and 500 or an empty box becomes 1000.
    // std::clamp needs an upper bound not below the lower, hence the inner max for a small page.
    // Only the box changes; ApplyChartOptions reads it.
    edit->setText(QString::number(std::clamp(WholeNumber(edit->text()), 1000, std::max(1000, limit))));
}

void Options::ApplyChartOptions()
{
    const int kind = m_chartTypes->currentIndex();
    if (kind >= 0)
        m_work.chartType = ChartCode(kind, m_type3d->isChecked());
    // A pie is asked about on each apply; Yes keeps 2 in pieLabels and No keeps 1.
    if (m_work.chartType == 14) {
        const auto answer = ui::Msg::Show(this, QStringLiteral("Show values as percentages?"), ui::Msg::Buttons::YesNo,
                                          ui::Msg::Icon::Question, QStringLiteral("Pie Chart Options"));
        m_work.pieLabels = answer == ui::Msg::Answer::Yes ? 2 : 1;
    }
    m_work.showLegend = m_showLegend->isChecked();
    m_work.stacked = m_stackSeries->isChecked();
    m_work.showMarkers = m_showMarkers->isChecked();
    // Written into the boxes before they are read below, so the page size wins over typed numbers.
    // A page height of 15000 twips gives 14250.
    if (m_pageSize->isChecked()) {
        const QSizeF page = Graphics::PrinterPage();
        m_height->setText(QString::number(int(0.95 * page.height())));
        m_width->setText(QString::number(int(0.95 * page.width())));
    }
    m_work.heightTwips = std::max(1, WholeNumber(m_height->text()));
    m_work.widthTwips = std::max(1, WholeNumber(m_width->text()));
    // The items now shown have not been stored by a change of item, so without these calls their
    // last edits would be lost.
    StoreTextItem();
    StoreFontItem();
    m_chart.ApplySettings(m_work);
}

} // namespace stats
