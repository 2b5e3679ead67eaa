/*
 * Gathers what a report run needs and sends it to the preview or the printer. The selection lives
 * in m_selection, set through SetSelection, and PrepareRun reads it together with the definition
 * file and the table's definition. RunClicked goes on to an output once PrepareRun has accepted
 * all of them; otherwise the error text ends up in a message box. Both outputs take the same
 * ReportRun, so screen and paper start from the same definition, selection and formulas.
 */
#include "reporting/RunReport.h"

#include "common/CentreForm.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "reporting/ReportDefinition.h"
#include "reporting/ReportEngine.h"
#include "reporting/ReportSelect.h"
#include "reporting/Selection.h"
#include "ui/CommonDialog.h"
#include "ui/Msg.h"
#include "ui/PPreview.h"
#include "ui/WaitCursor.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace orvane::reporting {

namespace {

const QString kTitle = QStringLiteral("Run Report");

template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Makes a sunken, coloured label for a read-only value. The line count decides the layout: one
// line is centred vertically without wrapping, while more lines wrap from the top. With 4 lines
// the minimum height is four line spacings plus 8 pixels.
QLabel* Value(QWidget* parent, const char* name, int lines = 1)
{
    auto* label = Named(new QLabel(parent), name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(255, 255, 192));
    p.setColor(QPalette::WindowText, QColor(128, 0, 0));
    label->setPalette(p);
    label->setWordWrap(lines > 1);
    label->setAlignment(Qt::AlignLeft | (lines > 1 ? Qt::AlignTop : Qt::AlignVCenter));
    // Plain text is forced because a selection may hold < and <>, which the label's automatic
    // format detection could take for markup.
    label->setTextFormat(Qt::PlainText);
    label->setMinimumHeight(label->fontMetrics().lineSpacing() * lines + 8);
    label->setMinimumWidth(360);
    return label;
}

} // namespace

RunReport::RunReport(const TableReport& report, QWidget* parent) : ui::Form(parent), m_report(report)
{
    setObjectName(QStringLiteral("RunReport"));
    SetCaption(kTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QGridLayout(this);
    const char* captions[3] = {"Report Name", "Report Definition", "Record Selection"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromLatin1(captions[i]), this);
        label->setObjectName(QStringLiteral("FieldLabel(%1)").arg(i));
        layout->addWidget(label, i, 0, Qt::AlignTop);
    }
    m_name = Value(this, "ReportName");
    m_definition = Value(this, "ReportDefinition");
    m_criteria = Value(this, "Criteria", 4);
    layout->addWidget(m_name, 0, 1);
    layout->addWidget(m_definition, 1, 1);
    layout->addWidget(m_criteria, 2, 1);
    m_select = Named(new QPushButton(QStringLiteral("&Select Records..."), this), "Selectf");
    layout->addWidget(m_select, 3, 1, Qt::AlignLeft);
    m_output[0] = new QRadioButton(QStringLiteral("Output to S&creen"), this);
    m_output[0]->setObjectName(QStringLiteral("OutputOption(0)"));
    m_output[1] = new QRadioButton(QStringLiteral("Output to &Printer"), this);
    m_output[1]->setObjectName(QStringLiteral("OutputOption(1)"));
    // The two radio buttons share a parent and so exclude each other. With one checked from the
    // start, RunClicked needs to test the first button alone.
    m_output[0]->setChecked(true);
    layout->addWidget(m_output[0], 4, 1);
    layout->addWidget(m_output[1], 5, 1);
    m_run = Named(new QPushButton(QStringLiteral("&Run Report"), this), "Runf");
    m_cancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), "Cancelf");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_run);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons, 6, 0, 1, 2);

    connect(m_select, &QPushButton::clicked, this, &RunReport::SelectClicked);
    connect(m_run, &QPushButton::clicked, this, &RunReport::RunClicked);
    connect(m_cancel, &QPushButton::clicked, this, &RunReport::CancelClicked);
    SetDefaultButton(m_run);
    SetCancelButton(m_cancel);

    // The criteria label stays empty until SetSelection is called, in step with the empty
    // m_selection.
    m_name->setText(report.name);
    m_definition->setText(report.definition);
}

void RunReport::Load()
{
    CentreForm(*this);
}

// Changes the stored selection and its label together. A run reads m_selection and not the label,
// so setting either one alone would show a selection other than the one used.
void RunReport::SetSelection(const QString& selection)
{
    m_selection = selection;
    m_criteria->setText(selection);
}

void RunReport::SelectClicked()
{
    ReportSelect select(m_report.table, m_selection, this);
    select.ShowModal();
    // The result has to be read between ShowModal and UnloadForm, while the form still holds it.
    // Nothing after Close keeps the old selection, whereas an empty string after Select clears it.
    if (const auto chosen = select.Result())
        SetSelection(*chosen);
    select.UnloadForm();
}

// Checks in turn the database, the definition's path and file, the table, the definition's content
// and the selection, and stops at the first failure. The run is filled after the last check, so a
// failed call leaves it as the caller passed it. The error pointer may be null when the caller
// wants just the answer.
bool RunReport::PrepareRun(ReportRun& run, QString* error) const
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const auto& database = session().AppDatabase;
    if (!database)
        return fail(QStringLiteral("No database is open."));
    const QString path = DefinitionPath(ReportFolder(), m_report.definition);
    if (path.isEmpty())
        return fail(QStringLiteral("The report definition \"%1\" is no file name.").arg(m_report.definition));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Unable to open the report definition %1.").arg(path));
    db::TableDef table;
    try {
        table = database->GetTableDef(m_report.table);
    } catch (const db::Error& e) {
        return fail(e.text());
    }
    // The table's definition must be at hand by now, since both the report definition and the
    // selection are read against it.
    const LoadedDefinition loaded = ParseDefinition(file.readAll(), m_report.definition, table, m_report.table);
    if (!loaded.definition)
        return fail(loaded.error);
    // Parsing serves as a check here: the conditions are dropped and the run carries the text. An
    // empty selection passes, with no conditions.
    const ParsedSelection selection = ParseSelection(m_selection, table);
    if (!selection.ok)
        return fail(selection.error);

    run.definition = *loaded.definition;
    run.selection = m_selection;
    // A definition without a title of its own takes the report's name, so a report named Stock
    // with an empty title is headed Stock.
    run.formulas.title = run.definition.title.isEmpty() ? m_report.name : run.definition.title;
    run.formulas.productversion = QStringLiteral("3.3.10");
    // This formula receives the selection in its own notation, such as {Orders.Qty} >= 5, and not
    // the SQL made from it.
    run.formulas.sqlstring = m_selection;
    run.formulas.userid = session().LoginUserId;
    run.printed = QDateTime::currentDateTime();
    return true;
}

void RunReport::RunClicked()
{
    ReportRun run;
    QString error;
    if (!PrepareRun(run, &error)) {
        ui::Msg::Show(this, QStringLiteral("Unable to run report.\n") + error, ui::Msg::Buttons::Ok,
                      ui::Msg::Icon::Exclamation, kTitle);
        return;
    }
    const QString title = QStringLiteral("Orvane 3.3 Report: ") + m_report.name;
    if (m_output[0]->isChecked()) {
        // The pages object is local, so it lives until showPreview has returned. Open has to
        // succeed first, and its failure is reported in the same form as one from PrepareRun.
        ReportPages pages(session().AppDatabase, run);
        if (!pages.Open(&error)) {
            ui::Msg::Show(this, QStringLiteral("Unable to run report.\n") + error, ui::Msg::Buttons::Ok,
                          ui::Msg::Icon::Exclamation, kTitle);
            return;
        }
        ui::showPreview(pages, this, title);
        return;
    }
    // A false answer from the dialog ends the run without a message.
    if (!ui::CommonDialog::ChoosePrintFile(this, title))
        return;
    bool printed = false;
    {
        // The inner block destroys the wait cursor object before a failure message can appear,
        // which is why printed is declared outside it.
        ui::WaitCursor wait;
        printed = PrintReport(session().AppDatabase, run, ui::CommonDialog::DefaultPrinter(), &error);
    }
    if (!printed)
        ui::Msg::Show(this, QStringLiteral("Unable to run report.\n") + error, ui::Msg::Buttons::Ok,
                      ui::Msg::Icon::Exclamation, kTitle);
}

void RunReport::CancelClicked()
{
    UnloadForm(ui::UnloadMode::Code);
}

} // namespace orvane::reporting
