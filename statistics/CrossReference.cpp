/*
 * Runs a dialog in which the user picks two fields, narrows the data and gets a cross table of
 * counts, sums or averages. The constructor builds the controls and Load fills the field lists
 * from the table definition. AxisChosen decides which options an axis offers, ChoiceOf reads them
 * back, and Calculate passes both axes and the criteria to CalculateCrossReference. A successful
 * run is kept in m_result, which ShowResult, SaveAs and DisplayGraph read, while PrintResult hands
 * over the filled grid. Resizing the window just sets a flag; a timer does the layout later.
 */
#include "statistics/CrossReference.h"

#include "common/CentreForm.h"
#include "common/IniManager.h"
#include "common/Lookups.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "statistics/AppDatabase.h"
#include "statistics/ChartData.h"
#include "statistics/Graphics.h"
#include "statistics/PrintGrid.h"
#include "statistics/StatisticsExport.h"
#include "ui/FileDialog.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/RowStoreModel.h"
#include "ui/Twips.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace stats {

namespace {

const QString kCalcTitle = QStringLiteral("Calculate Statistics");
const QString kSaveTitle = QStringLiteral("Save Statistics");

// The parent owns the button, so callers may keep or drop the plain pointer. An ampersand in the
// text marks the letter that works as the access key.
QPushButton* Button(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// Creates the controls and connections but reads no data; the field lists stay empty until Load
// runs. The order of the addTab calls matters, because Calculate switches to the result page by
// its index, 2.
CrossReference::CrossReference(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("CrossReference"));
    SetCaption(QStringLiteral("Orvane 3.3 Cross Reference Statistics"));
    // Setting the flags replaces the whole set, so each wanted title bar part has to be named. The
    // minimise button is left out of the list.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));

    // The page needs no parent here, since addTab makes the tab widget its owner.
    auto* fields = new QWidget;
    fields->setObjectName(QStringLiteral("DataPanel(0)"));
    // This layout must exist before the BuildAxis calls, which fetch it through the panel. Each
    // axis takes two grid rows: X has 0 and 1, Y has 2 and 3, and the calculation row follows at
    // 4.
    auto* fieldGrid = new QGridLayout(fields);
    BuildAxis(m_x, fields, "X", 0);
    BuildAxis(m_y, fields, "Y", 2);
    auto* calcBox = new QWidget(fields);
    auto* calcRow = new QHBoxLayout(calcBox);
    calcRow->setContentsMargins(0, 0, 0, 0);
    calcRow->addWidget(new QLabel(QStringLiteral("Calculation Type:"), calcBox));
    int i = 0;
    // The position in this list is the calculation's number: Calculate casts it to CalcType and
    // CalcName uses it to pick a prefix. A new or moved option has to be changed in all three
    // places.
    for (const char* text : {"&Count", "&Sum", "&Average"}) {
        auto* option = new QRadioButton(QString::fromLatin1(text), calcBox);
        option->setObjectName(QStringLiteral("CalcType(%1)").arg(i++));
        calcRow->addWidget(option);
        m_calcType << option;
    }
    // The three buttons share calcBox as parent, which makes them exclusive. Checking one here
    // means that exactly one is checked from then on.
    m_calcType[0]->setChecked(true);
    calcRow->addSpacing(16);
    calcRow->addWidget(new QLabel(QStringLiteral("Calculate on Field:"), calcBox));
    m_calcField = new QComboBox(calcBox);
    m_calcField->setObjectName(QStringLiteral("CalcField"));
    calcRow->addWidget(m_calcField, 1);
    fieldGrid->addWidget(calcBox, 4, 0, 1, 4);
    m_tabs->addTab(fields, QStringLiteral("Cross Reference Fields"));

    auto* selection = new QWidget;
    selection->setObjectName(QStringLiteral("DataPanel(1)"));
    auto* sel = new QGridLayout(selection);
    m_cboField = new QComboBox(selection);
    m_cboField->setObjectName(QStringLiteral("cboField"));
    m_cboOperator = new QComboBox(selection);
    m_cboOperator->setObjectName(QStringLiteral("cboOperator"));
    m_cboOperator->addItems({"=", "<>", ">", ">=", "<", "<=", "Like"});
    m_cboValue = new QComboBox(selection);
    m_cboValue->setObjectName(QStringLiteral("cboValue"));
    m_cboValue->setEditable(true);
    // Without this policy, pressing Enter in the edit field would add the typed text to the list
    // of values.
    m_cboValue->setInsertPolicy(QComboBox::NoInsert);
    sel->addWidget(new QLabel(QStringLiteral("Field Name:"), selection), 0, 0);
    sel->addWidget(m_cboField, 1, 0);
    sel->addWidget(new QLabel(QStringLiteral("Operator:"), selection), 0, 1);
    sel->addWidget(m_cboOperator, 1, 1);
    sel->addWidget(new QLabel(QStringLiteral("Value:"), selection), 0, 2);
    sel->addWidget(m_cboValue, 1, 2);
    auto* cmdAnd = Button(selection, "cmdAnd", "&And into Criteria");
    auto* cmdOr = Button(selection, "cmdOr", "&Or into Criteria");
    auto* cmdGetValues = Button(selection, "cmdGetValues", "List &Possible Values");
    auto* cmdClear = Button(selection, "cmdClear", "C&lear");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAnd, cmdOr, cmdGetValues})
        buttons->addWidget(b);
    buttons->addStretch(1);
    sel->addLayout(buttons, 2, 0, 1, 3);
    sel->addWidget(new QLabel(QStringLiteral("Criteria: "), selection), 3, 0);
    sel->addWidget(cmdClear, 3, 2, Qt::AlignRight);
    m_criteria = new QPlainTextEdit(selection);
    m_criteria->setObjectName(QStringLiteral("txtCriteria"));
    m_criteria->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sel->addWidget(m_criteria, 4, 0, 1, 3);
    sel->setColumnStretch(0, 2);
    sel->setColumnStretch(2, 2);
    m_tabs->addTab(selection, QStringLiteral("Data Selection Parameters"));

    auto* result = new QWidget;
    auto* resultBox = new QVBoxLayout(result);
    m_grid = new ui::Grid(result);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid->SetAllowUpdate(false);
    resultBox->addWidget(m_grid);
    m_tabs->addTab(result, QStringLiteral("Display Result"));

    m_calculatef = Button(this, "Calculatef", "Ca&lculate");
    m_savef = Button(this, "Savef", "&Save As...");
    m_printf = Button(this, "Printf", "&Print");
    m_graphf = Button(this, "Graphf", "Display Graph...");
    // Stays disabled until a calculation succeeds, because DisplayGraph reads m_result without
    // testing m_hasResult itself.
    m_graphf->setEnabled(false);
    m_cancelf = Button(this, "Cancelf", "&Close");
    SetCancelButton(m_cancelf);
    m_statusPanel = new QLabel(this);
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    m_statusPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // As a child of the status panel, the bar is placed in the panel's own coordinates.
    m_progress = new QProgressBar(m_statusPanel);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setRange(0, 100);
    m_progress->hide();
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(250);
    // Dragging the window border raises many resize events. They just set m_resizePending, so the
    // layout is redone at most once per 250 ms tick however many arrive.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_resizePending)
            return;
        m_resizePending = false;
        ArrangeCrossReferenceForm();
    });

    connect(m_calculatef, &QPushButton::clicked, this, &CrossReference::Calculate);
    connect(m_savef, &QPushButton::clicked, this, &CrossReference::SaveAs);
    connect(m_printf, &QPushButton::clicked, this, &CrossReference::PrintResult);
    connect(m_graphf, &QPushButton::clicked, this, &CrossReference::DisplayGraph);
    connect(m_cancelf, &QPushButton::clicked, this, [this] { UnloadForm(); });
    connect(cmdAnd, &QPushButton::clicked, this, [this] { AddCriteria(false); });
    connect(cmdOr, &QPushButton::clicked, this, [this] { AddCriteria(true); });
    connect(cmdGetValues, &QPushButton::clicked, this, &CrossReference::ListPossibleValues);
    connect(cmdClear, &QPushButton::clicked, m_criteria, &QPlainTextEdit::clear);

    // A twip is 1/1440 inch, so at 96 dots per inch 9600 by 6600 twips come to 640 by 440 pixels.
    resize(ui::Twips::ToPixels(9600, 6600));
}

// Places one axis's controls in two rows of the panel's grid, starting at the given row: captions
// above, lists below. The panel must already have a QGridLayout, as the cast is unchecked.
void CrossReference::BuildAxis(Axis& axis, QWidget* panel, const char* letter, int row)
{
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    const QString l = QString::fromLatin1(letter);
    // Just the pointer is stored, so the letter has to outlive the axis; the callers pass string
    // literals.
    axis.letter = letter;
    axis.field = new QComboBox(panel);
    axis.field->setObjectName(l + QStringLiteral("Axis"));
    axis.options = new QListWidget(panel);
    axis.options->setObjectName(l + QStringLiteral("OptionList"));
    // Lets a value list have several rows selected at once. A format list uses the same widget,
    // and OptionClicked cuts its selection back to one row.
    axis.options->setSelectionMode(QAbstractItemView::MultiSelection);
    axis.optionLabel = new QLabel(panel);
    axis.optionLabel->setObjectName(l + QStringLiteral("OptionLabel"));
    axis.selectOn = new QPushButton(QStringLiteral("Select All"), panel);
    axis.selectOn->setObjectName(l + QStringLiteral("SelectOn"));
    axis.selectOff = new QPushButton(QStringLiteral("Unselect All"), panel);
    axis.selectOff->setObjectName(l + QStringLiteral("SelectOff"));
    // Hidden is the starting state and has a meaning: ChoiceOf takes a hidden option list as an
    // axis without options.
    for (QWidget* w : std::initializer_list<QWidget*>{axis.options, axis.optionLabel, axis.selectOn, axis.selectOff})
        w->hide();
    axis.options->setMaximumHeight(ui::Twips::ToPixelsY(1500));
    grid->addWidget(new QLabel(l + QStringLiteral("-Axis Field"), panel), row, 0);
    grid->addWidget(axis.field, row + 1, 0, Qt::AlignTop);
    grid->addWidget(axis.optionLabel, row, 1);
    grid->addWidget(axis.options, row + 1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(axis.selectOn);
    buttons->addWidget(axis.selectOff);
    buttons->addStretch(1);
    grid->addLayout(buttons, row + 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // The lambdas keep this pointer, so the axis must live as long as the window. Both callers
    // pass members, m_x and m_y.
    Axis* a = &axis;
    connect(axis.field, &QComboBox::currentIndexChanged, this, [this, a] { AxisChosen(*a); });
    // This signal comes from mouse clicks, not from selections made in code, so Select All and the
    // filling in AxisChosen do not reach OptionClicked through it.
    connect(axis.options, &QListWidget::itemClicked, this,
            [this, a](QListWidgetItem* item) { OptionClicked(*a, a->options->row(item)); });
    connect(axis.selectOn, &QPushButton::clicked, axis.options, &QListWidget::selectAll);
    connect(axis.selectOff, &QPushButton::clicked, axis.options, &QListWidget::clearSelection);
}

// The table name has to be set before LoadFieldLists, which reads that table's fields. The layout
// is done directly at the end, so the form does not wait for the first timer tick.
void CrossReference::Load()
{
    m_active = false;
    orvane::CentreForm(*this);
    m_table = QStringLiteral("Completed_Requests");
    LoadFieldLists();
    m_timer->start();
    ArrangeCrossReferenceForm();
}

void CrossReference::Activate()
{
    m_active = true;
    m_filling = false;
}

// The cancel argument is left unnamed and untouched, so this window does not hold up its own
// closing. Stopping the timer ends the delayed layouts.
void CrossReference::Unload(bool&)
{
    m_active = false;
    m_timer->stop();
}

// Offers the same field names in all four field lists. With no database, or when the table
// definition cannot be read, the lists stay empty and Calculate then asks for the missing field.
void CrossReference::LoadFieldLists()
{
    m_cboField->clear();
    m_cboValue->clear();
    QStringList names;
    if (appDatabase()) {
        try {
            for (const db::FieldDef& f : appDatabase()->GetTableDef(m_table).fields)
                names << f.name;
        } catch (const db::Error&) {
        }
    }
    m_cboField->addItems(names);
    for (QComboBox* list : {m_x.field, m_y.field, m_calcField}) {
        // Clearing and filling a combo box changes its current index, which would run AxisChosen
        // for the axis lists in the middle of the fill.
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(names);
        // Adding items to an empty combo box selects the first one. Going back to -1 leaves both
        // axes blank, so the user has to choose them; the calculation field gets its first entry
        // again below.
        list->setCurrentIndex(-1);
    }
    if (!names.isEmpty() && !names.front().isEmpty())
        m_cboField->setCurrentIndex(0);
    if (!names.isEmpty())
        m_calcField->setCurrentIndex(0);
}

// Sets up the option list to suit the chosen column: date formats for a date, lookup values for a
// column with a lookup table, nothing for others. Hiding the controls first covers that last case,
// as well as an emptied field or a missing database.
void CrossReference::AxisChosen(Axis& axis)
{
    for (QWidget* w : std::initializer_list<QWidget*>{axis.options, axis.optionLabel, axis.selectOn, axis.selectOff})
        w->hide();
    const QString column = axis.field->currentText();
    if (column.isEmpty() || !appDatabase())
        return;
    m_filling = true;
    const QString l = QString::fromLatin1(axis.letter);
    // Stays empty when the definition cannot be read, and the axis is then treated as a plain
    // column.
    std::optional<db::TableDef> def;
    try {
        def = appDatabase()->GetTableDef(m_table);
    } catch (const db::Error&) {
    }
    const AxisMode mode = def ? ModeOfColumn(*def, column) : AxisMode::Plain;
    if (mode == AxisMode::Formats) {
        axis.optionLabel->setText(l + QStringLiteral("-Axis Format"));
        axis.optionLabel->show();
        axis.options->clear();
        axis.options->addItems(DateFormatNames());
        // Row 0 is the format "Date", so a date axis has a valid choice before the user clicks
        // anything.
        axis.options->item(0)->setSelected(true);
        axis.options->show();
    } else if (mode == AxisMode::Values) {
        axis.optionLabel->setText(l + QStringLiteral("-Axis Values"));
        axis.optionLabel->show();
        axis.options->clear();
        // The list shows the keys because ChoiceOf returns the row texts as axis values, and those
        // are compared with the labels made from the request data.
        const auto values = orvane::LoadDropDownValues(*appDatabase(), LookupTableOf(column));
        axis.options->addItems(values.keys);
        // Everything starts selected, so an axis covers its whole lookup table unless the user
        // takes values out.
        axis.options->selectAll();
        axis.options->show();
        axis.selectOn->show();
        axis.selectOff->show();
    }
    m_filling = false;
}

// The caption tells a format list from a value list, so the text tested here must be the one
// AxisChosen sets. Value lists return early and keep their multiple selection.
void CrossReference::OptionClicked(Axis& axis, int row)
{
    if (!m_active || m_filling || axis.optionLabel->text() != QString::fromLatin1(axis.letter) + QStringLiteral("-Axis Format"))
        return;
    // A format list keeps exactly the clicked format.
    for (int i = 0; i < axis.options->count(); ++i)
        if (i != row)
            axis.options->item(i)->setSelected(false);
}

// Turns the state of an axis's controls into the choice the calculation works with. Formats mode
// takes the first selected row as the format number; Values mode collects the selected texts in
// list order.
AxisChoice CrossReference::ChoiceOf(const Axis& axis) const
{
    AxisChoice choice;
    choice.column = axis.field->currentText();
    // isHidden reports an explicit hide, whichever tab is showing. isVisible would also be false
    // while another tab is in front, and the options would be lost.
    if (axis.options->isHidden())
        return choice;
    const bool formats = axis.optionLabel->text().endsWith(QStringLiteral("Format"));
    choice.mode = formats ? AxisMode::Formats : AxisMode::Values;
    for (int i = 0; i < axis.options->count(); ++i) {
        if (!axis.options->item(i)->isSelected())
            continue;
        if (formats) {
            // The row number is the DateFormat number, so row 2, "Day of Week", gives format 2.
            choice.format = i;
            break;
        }
        choice.selected << axis.options->item(i)->text();
    }
    return choice;
}

// Builds the phrase for the printed heading from the controls, for example "Sum of " plus the
// field name. The prefixes stand in the same order as the option buttons.
QString CrossReference::CalcName() const
{
    static const char* names[] = {"Count of ", "Sum of ", "Average of "};
    int type = 0;
    for (int i = 0; i < m_calcType.size(); ++i)
        if (m_calcType[i]->isChecked())
            type = i;
    return QString::fromLatin1(names[type]) + m_calcField->currentText();
}

// Checks that the three fields are filled, gathers the choices, runs the calculation and shows the
// table. Each failure gives one message and returns.
void CrossReference::Calculate()
{
    ui::WaitCursor wait;
    const char* missing = nullptr;
    if (m_x.field->currentText().isEmpty())
        missing = "Unable to calculate.  You must supply a field name for the X Axis.";
    else if (m_y.field->currentText().isEmpty())
        missing = "Unable to calculate.  You must supply a field name for the Y Axis.";
    else if (m_calcField->currentText().isEmpty())
        missing = "Unable to calculate.  You must supply a field name for the calculation.";
    if (missing) {
        ui::Msg::Warn(this, QString::fromLatin1(missing), kCalcTitle);
        return;
    }
    if (m_grid->Rows())
        m_grid->Rows()->Clear();

    CrossReferenceChoice choice;
    choice.x = ChoiceOf(m_x);
    choice.y = ChoiceOf(m_y);
    for (int i = 0; i < m_calcType.size(); ++i)
        if (m_calcType[i]->isChecked())
            choice.calc = CalcType(i);
    choice.calcField = m_calcField->currentText();
    // BuildCriteriaQuery turns a carriage return into a blank and removes line feeds. With a bare
    // line feed, "1\nAnd" would close up to "1And" and the connecting word would be lost.
    choice.criteria = m_criteria->toPlainText().replace(u'\n', QStringLiteral("\r\n"));

    m_progress->setValue(0);
    m_progress->show();
    CrossReferenceOutcome outcome;
    if (appDatabase())
        outcome = CalculateCrossReference(*appDatabase(), choice);
    else
        outcome.status = CrossReferenceOutcome::Status::NoXValues;
    m_progress->setValue(100);
    m_progress->hide();

    switch (outcome.status) {
    case CrossReferenceOutcome::Status::NoXValues:
        ui::Msg::Warn(this, QStringLiteral("Unable to process.  Cannot find any values for X Axis.  Check X Axis field name and try again."),
                      kCalcTitle);
        return;
    case CrossReferenceOutcome::Status::NoYValues:
        ui::Msg::Warn(this, QStringLiteral("Unable to process.  Cannot find any values for Y Axis.  Check Y Axis field name and try again."),
                      kCalcTitle);
        return;
    case CrossReferenceOutcome::Status::QueryFailed:
        ui::Msg::Warn(this, QStringLiteral("Unable to calculate.  The criteria cannot be used:\n\n") + outcome.errorText,
                      kCalcTitle);
        return;
    case CrossReferenceOutcome::Status::Done:
        break;
    }
    // Reached for Done alone; the other outcomes return above and leave the previous result as it
    // was.
    m_result = std::move(outcome.result);
    m_hasResult = true;
    ShowResult();
    m_graphf->setEnabled(true);
    m_tabs->setCurrentIndex(2);
}

// Takes the X values as column headings. The first is empty and heads the Y labels, the last is
// TOTAL. For X values "", "East", "West", "TOTAL", the first row holds its Y label followed by
// Value(1, 0), Value(2, 0) and Value(3, 0).
void CrossReference::ShowResult()
{
    m_grid->SetUnbound(m_result.xValues);
    // Column 0 holds the labels and keeps its own alignment and width. The fixed width must be set
    // before WidenToCaption runs below, or it would undo the widening.
    for (int c = 1; c < m_result.xValues.size(); ++c) {
        m_grid->Column(c).alignment = Qt::AlignRight | Qt::AlignVCenter;
        m_grid->SetColumnWidth(c, 850);
    }
    m_grid->ColumnsChanged();
    // A value wider than the column (a priority such as "3-NORMAL") widens
    // it rather than showing cut off.
    for (int c = 1; c < m_result.xValues.size(); ++c)
        m_grid->WidenToCaption(c);
    for (int y = 0; y < m_result.yValues.size(); ++y) {
        QVariantList cells{m_result.yValues.at(y)};
        for (int x = 1; x < m_result.xValues.size(); ++x)
            cells << NumberText(m_result.Value(x, y));
        m_grid->Rows()->AddRow(cells);
    }
}

// Appends one condition, written as the column's type requires: dates between number signs, text
// in single quotes, other types bare. Field Priority with "=" and 3-NORMAL as text gives
// [Priority] = '3-NORMAL'.
void CrossReference::AddCriteria(bool useOr)
{
    const QString column = m_cboField->currentText();
    if (column.isEmpty())
        return;
    // An unknown type counts as text, so the value is quoted when the definition or the field is
    // not found.
    db::FieldType type = db::FieldType::Text;
    if (appDatabase()) {
        try {
            if (const auto def = appDatabase()->FindTableDef(m_table))
                if (const db::FieldDef* f = def->field(column))
                    type = f->type;
        } catch (const db::Error&) {
        }
    }
    QString text = m_criteria->toPlainText();
    // The first condition gets no connecting word. BuildCriteriaQuery later opens a new bracket at
    // each And but not at Or, so A Or B And C is read as (A Or B) AND (C).
    if (!text.isEmpty())
        text += useOr ? QStringLiteral("\n Or ") : QStringLiteral("\nAnd ");
    const QString value = m_cboValue->currentText();
    text += u'[' + column + QStringLiteral("] ") + m_cboOperator->currentText();
    if (type == db::FieldType::Date) {
        // A readable date is rewritten in one fixed style; anything else goes between the number
        // signs as typed.
        const auto date = db::jet::ParseDate(value.trimmed());
        text += QStringLiteral(" #") + (date ? db::jet::Format(*date, QStringLiteral("Medium Date")) : value) + u'#';
    } else if (type == db::FieldType::Text || type == db::FieldType::Memo) {
        QString quoted = value;
        // Doubling the quote keeps it inside the text: can't becomes 'can''t'. A single one would
        // end the text early.
        quoted.replace(u'\'', QStringLiteral("''"));
        text += QStringLiteral(" '") + quoted + u'\'';
    } else {
        text += u' ' + value;
    }
    m_criteria->setPlainText(text);
    m_cboField->setFocus();
}

// Fills the value list with the distinct, non-blank contents of the chosen field. The old list is
// cleared first, so a failed read leaves it empty rather than showing another field's values.
void CrossReference::ListPossibleValues()
{
    ui::WaitCursor wait;
    m_cboValue->clear();
    const QString column = m_cboField->currentText();
    if (column.isEmpty() || !appDatabase())
        return;
    QStringList values;
    try {
        auto rs = appDatabase()->OpenRecordset(
            QStringLiteral("SELECT DISTINCT [%1] FROM [%2]").arg(column, m_table), db::RecordsetType::Snapshot);
        for (; !rs->AtEOF(); rs->MoveNext()) {
            const QString v = rs->Text(0);
            if (!v.trimmed().isEmpty())
                values << v;
        }
    } catch (const db::Error&) {
        m_cboValue->setEditText(QString());
        return;
    }
    // Ignores letter case, like the plain axis lists that BuildAxisValues makes.
    std::sort(values.begin(), values.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_cboValue->addItems(values);
    m_cboValue->setEditText(values.isEmpty() ? QString() : values.front());
    m_cboValue->setFocus();
}

// Writes m_result rather than the grid, so the display widths and texts play no part in the file.
void CrossReference::SaveAs()
{
    if (!m_hasResult) {
        ui::Msg::Warn(this, QStringLiteral("There are no statistics to save.  Please calculate them first."), kSaveTitle);
        return;
    }
    const QString folder = orvane::ReadIniValue(QStringLiteral("Orvane"), QStringLiteral("DBPath"), QString());
    QString file = ui::FileDialog::GetSaveFileName(this, QStringLiteral("Save As"), QDir(folder).filePath(QStringLiteral("stats.txt")),
                                                   QStringLiteral("Text (*.txt);;Comma separated (*.csv)"));
    if (file.isEmpty())
        return;
    // The ending is added before the test for an existing file, so the question is about the name
    // really written: "stats" is checked as "stats.txt".
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".txt");
    if (QFileInfo::exists(file)
        && ui::Msg::Show(this, QStringLiteral("The file ") + file + QStringLiteral(" already exists.\n\nDo you want to replace it?"),
                         ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, kSaveTitle)
               != ui::Msg::Answer::Yes)
        return;
    ui::WaitCursor wait;
    QString error;
    if (!WriteStatisticsFile(file, m_result, &error)) {
        ui::Msg::Warn(this, QStringLiteral("Unable to write statistics to: ") + file + QStringLiteral("\n\n") + error, kSaveTitle);
        return;
    }
    ui::Msg::Warn(this, QStringLiteral("Statistics successfully written to: ") + file, kSaveTitle);
}

void CrossReference::PrintResult()
{
    if (!m_hasResult) {
        ui::Msg::Warn(this, QStringLiteral("There are no statistics to print.  Please calculate them first."),
                      QStringLiteral("Print Statistics"));
        return;
    }
    PrintGrid dialog(this);
    // The form is loaded first and the setters then fill it in. It lives on the stack, so it is
    // gone once ShowModal returns.
    dialog.LoadForm();
    dialog.SetTableName(m_table);
    // There is one grid row per Y value, and TOTAL is among them.
    dialog.SetNumRecords(QString::number(m_result.yValues.size()));
    dialog.SetReportHeading(QStringLiteral("Orvane Statistics (") + CalcName() + u')');
    dialog.SetControls(m_grid);
    dialog.ShowModal();
}

void CrossReference::DisplayGraph()
{
    // The chart data travels through this shared object, so it has to be filled before the
    // Graphics window is created and shown.
    ChartHandOver& chart = chartHandOver();
    chart.values = LoadChartData(m_result);
    chart.title = QStringLiteral("Orvane Statistics - ") + m_x.field->currentText() + QStringLiteral(" vs ")
                  + m_y.field->currentText();
    chart.footnote = m_criteria->toPlainText();
    Graphics window(this);
    window.ShowModal();
}

// Works from the bottom up: status panel, button row, then the tabs in what is left. At 96 dots
// per inch and a size of 640 by 440, the panel starts at 418, the buttons at 389, and the tabs are
// 373 high.
void CrossReference::ArrangeCrossReferenceForm()
{
    if (isMinimized())
        return;
    const int statusHeight = ui::Twips::ToPixelsY(330);
    m_statusPanel->setGeometry(0, height() - statusHeight, width(), statusHeight);
    m_progress->setGeometry(2, 2, m_statusPanel->width() / 2, statusHeight - 4);
    const int buttonHeight = ui::Twips::ToPixelsY(375);
    const int top = m_statusPanel->y() - buttonHeight - ui::Twips::ToPixelsY(60);
    int left = ui::Twips::ToPixelsX(120);
    for (QPushButton* b : {m_calculatef, m_savef, m_printf, m_graphf, m_cancelf}) {
        b->setGeometry(left, top, ui::Twips::ToPixelsX(1500), buttonHeight);
        left += b->width() + ui::Twips::ToPixelsX(120);
    }
    // The lower limit of 2000 twips keeps the tabs usable in a very low window, where the height
    // left above the buttons could otherwise drop below zero.
    m_tabs->setGeometry(ui::Twips::ToPixelsX(120), ui::Twips::ToPixelsY(120), width() - ui::Twips::ToPixelsX(240),
                        std::max(ui::Twips::ToPixelsY(2000), top - ui::Twips::ToPixelsY(240)));
}

// Leaves the layout to the timer set up in the constructor.
void CrossReference::resizeEvent(QResizeEvent* event)
{
    ui::Form::resizeEvent(event);
    m_resizePending = true;
}

} // namespace stats
