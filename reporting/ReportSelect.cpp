/*
 * Builds a record selection for one table in the criteria box and keeps it as a result that the
 * caller reads once the window is hidden. The constructor places the starting criteria, and Load
 * then fills the lists of fields and saved filters around it. The criteria text is the working
 * state: And and Or append a condition, a saved filter replaces the text, and Clear empties it.
 * Select rewrites and parses that text before storing it, while Close drops the result. The
 * table's definition is looked up anew in each step that needs it, so no copy is kept between
 * clicks.
 */
#include "reporting/ReportSelect.h"

#include "common/CentreForm.h"
#include "common/FilterSql.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "reporting/Selection.h"
#include "ui/Msg.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvane::reporting {

namespace {

const QString kTitle = QStringLiteral("Report Selection Criteria");

template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void White(QWidget* widget)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Base, Qt::white);
    widget->setPalette(p);
}

// Gives the table's definition, or nothing both when no database is open and when the lookup
// throws a db::Error. Callers therefore test one optional and need no handler of their own for
// this lookup.
std::optional<db::TableDef> TableDefOf(const QString& table)
{
    try {
        if (const auto& database = session().AppDatabase)
            return database->GetTableDef(table);
    } catch (const db::Error&) {
    }
    return std::nullopt;
}

} // namespace

ReportSelect::ReportSelect(const QString& table, const QString& criteria, QWidget* parent)
    : ui::Form(parent), m_table(table)
{
    setObjectName(QStringLiteral("ReportSelect"));
    SetCaption(kTitle);
    // CustomizeWindowHint with the title hint alone leaves the title bar without a system menu or
    // close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QGridLayout(this);
    auto* fieldLabel = Named(new QLabel(QStringLiteral("Field Name:"), this), "lblFieldName");
    m_field = Named(new QComboBox(this), "cboField");
    auto* operatorLabel = Named(new QLabel(QStringLiteral("Operator:"), this), "lblOperator");
    m_operator = Named(new QComboBox(this), "cboOperator");
    m_operator->addItems({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral(">="),
                          QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("Like")});
    auto* valueLabel = Named(new QLabel(QStringLiteral("Value:"), this), "lblValue");
    m_value = Named(new QComboBox(this), "cboValue");
    m_value->setEditable(true);
    m_value->setInsertPolicy(QComboBox::InsertAlphabetically);
    m_value->setMinimumWidth(220);
    m_and = Named(new QPushButton(QStringLiteral("&And into Criteria"), this), "cmdAnd");
    m_or = Named(new QPushButton(QStringLiteral("&Or into Criteria"), this), "cmdOr");
    m_getValues = Named(new QPushButton(QStringLiteral("List &Possible Values"), this), "cmdGetValues");
    auto* criteriaLabel = Named(new QLabel(QStringLiteral("Criteria: "), this), "lblCriteria");
    m_criteria = Named(new QPlainTextEdit(this), "txtCriteria");
    m_criteria->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_criteria->setMinimumSize(440, 110);
    auto* filterLabel = Named(new QLabel(QStringLiteral("Pre-defined Filter Name:"), this), "Label1");
    m_filterName = Named(new QComboBox(this), "FilterName");
    m_filterName->setEditable(true);
    // NoInsert keeps a typed name out of the list, which holds just the saved filters read by
    // Load.
    m_filterName->setInsertPolicy(QComboBox::NoInsert);
    m_select = Named(new QPushButton(QStringLiteral("&Select"), this), "cmdRunQuery");
    m_clear = Named(new QPushButton(QStringLiteral("C&lear"), this), "cmdClear");
    m_close = Named(new QPushButton(QStringLiteral("&Close"), this), "cmdClose");
    for (QWidget* w : std::initializer_list<QWidget*>{m_field, m_operator, m_value, m_criteria})
        White(w);
    fieldLabel->setBuddy(m_field);
    operatorLabel->setBuddy(m_operator);
    valueLabel->setBuddy(m_value);
    criteriaLabel->setBuddy(m_criteria);
    filterLabel->setBuddy(m_filterName);

    layout->addWidget(fieldLabel, 0, 0);
    layout->addWidget(m_field, 1, 0);
    layout->addWidget(operatorLabel, 0, 1);
    layout->addWidget(m_operator, 1, 1);
    layout->addWidget(valueLabel, 0, 2);
    layout->addWidget(m_value, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_and);
    buttons->addWidget(m_or);
    buttons->addWidget(m_getValues);
    layout->addLayout(buttons, 2, 0, 1, 3);
    layout->addWidget(criteriaLabel, 3, 0, 1, 3);
    layout->addWidget(m_criteria, 4, 0, 1, 3);
    layout->addWidget(filterLabel, 5, 0);
    layout->addWidget(m_filterName, 5, 1, 1, 2);
    auto* end = new QHBoxLayout;
    end->addStretch(1);
    end->addWidget(m_select);
    end->addWidget(m_clear);
    end->addWidget(m_close);
    layout->addLayout(end, 6, 0, 1, 3);

    setTabOrder(m_field, m_operator);
    setTabOrder(m_operator, m_value);
    setTabOrder(m_value, m_and);
    setTabOrder(m_and, m_or);
    setTabOrder(m_or, m_getValues);
    setTabOrder(m_getValues, m_criteria);
    setTabOrder(m_criteria, m_filterName);
    setTabOrder(m_filterName, m_select);
    setTabOrder(m_select, m_clear);
    setTabOrder(m_clear, m_close);

    connect(m_and, &QPushButton::clicked, this, &ReportSelect::AndClicked);
    connect(m_or, &QPushButton::clicked, this, &ReportSelect::OrClicked);
    connect(m_getValues, &QPushButton::clicked, this, &ReportSelect::GetValuesClicked);
    connect(m_select, &QPushButton::clicked, this, &ReportSelect::SelectClicked);
    connect(m_clear, &QPushButton::clicked, this, &ReportSelect::ClearClicked);
    connect(m_close, &QPushButton::clicked, this, &ReportSelect::CloseClicked);
    // activated fires on a choice by the user and not on changes made in code, so Load can fill
    // and reset this box without pulling a filter into the criteria.
    connect(m_filterName, &QComboBox::activated, this, &ReportSelect::FilterChosen);
    // Listed values belong to the field they were read for, so choosing a field empties the value
    // box.
    connect(m_field, &QComboBox::activated, this, [this] {
        m_value->clear();
        m_value->setEditText(QString());
    });
    m_filterName->installEventFilter(this);
    SetDefaultButton(m_select);
    SetCancelButton(m_close);

    m_criteria->setPlainText(criteria);
}

// Fills the lists from the database and resets the entry boxes, but leaves the criteria text from
// the constructor alone. Binary and LongBinary fields are not offered because the selection parser
// refuses them. If the definition or the filters cannot be read, the window still opens with those
// lists empty.
void ReportSelect::Load()
{
    CentreForm(*this);
    m_field->clear();
    if (const auto def = TableDefOf(m_table)) {
        for (const db::FieldDef& field : def->fields)
            if (field.type != db::FieldType::Binary && field.type != db::FieldType::LongBinary)
                m_field->addItem(field.name);
    }
    m_operator->setCurrentIndex(0);
    m_value->clear();
    m_value->setEditText(QString());
    m_filterName->clear();
    try {
        if (const auto& database = session().AppDatabase)
            m_filterName->addItems(SavedFilterNames(*database, m_table));
    } catch (const db::Error&) {
        // No saved filters to offer.
    }
    // Adding items to an empty combo box makes the first one current. Without this reset its name
    // would stand in the box, and leaving the box would replace the criteria with that filter.
    m_filterName->setCurrentIndex(-1);
    m_filterName->setEditText(QString());
}

bool ReportSelect::eventFilter(QObject* watched, QEvent* event)
{
    // Typing a filter's name and leaving the box takes that filter too.
    if (watched == m_filterName && event->type() == QEvent::FocusOut && !m_filterName->currentText().isEmpty())
        FilterChosen();
    // The event still goes on to the base class after the filter is taken, so the combo box gets
    // its own focus handling.
    return ui::Form::eventFilter(watched, event);
}

void ReportSelect::AndClicked()
{
    AddCondition(false);
}

void ReportSelect::OrClicked()
{
    AddCondition(true);
}

// Turns the three entry boxes into one condition and appends it to the criteria. With Qty, >= and
// 5 on a table Orders, the text gains a new line reading And {Orders.Qty} >= 5. An unknown field
// or a missing definition ends the call with nothing changed. The existing text is not parsed
// here; that waits for Select.
void ReportSelect::AddCondition(bool orJoin)
{
    const auto def = TableDefOf(m_table);
    const db::FieldDef* field = def ? def->field(m_field->currentText()) : nullptr;
    if (!field)
        return;
    const ConditionText condition = WriteCondition(def->name, *field, m_operator->currentText(), m_value->currentText());
    if (!condition.ok) {
        ui::Msg::Warn(this, condition.error, kTitle);
        m_value->setFocus();
        return;
    }
    m_criteria->setPlainText(AppendCondition(m_criteria->toPlainText(), condition.text,
                                             orJoin ? Condition::Joiner::Or : Condition::Joiner::And));
    // Focus returns to the field box, ready for the next condition.
    m_field->setFocus();
}

void ReportSelect::GetValuesClicked()
{
    ui::WaitCursor wait;
    try {
        const auto& database = session().AppDatabase;
        // A closed database is raised as a db::Error so that it ends in the same handler as a
        // failed query, which empties the list.
        if (!database)
            throw db::Error(db::err::ObjectClosed, QString());
        const QStringList values = DistinctValues(*database, m_table, m_field->currentText());
        m_value->clear();
        m_value->addItems(values);
        // value(0) yields an empty string when the query returned no values, where at(0) would
        // need a first item.
        m_value->setEditText(values.value(0));
        m_value->setFocus();
    } catch (const db::Error&) {
        m_value->clear();
        m_value->setEditText(QString());
    }
}

// Replaces the criteria with those of the named filter; nothing is appended. A name without a
// saved filter leaves the text as it is, which matters because this also runs when the user leaves
// the box after typing a partial name.
void ReportSelect::FilterChosen()
{
    const auto def = TableDefOf(m_table);
    if (!def)
        return;
    try {
        const auto& database = session().AppDatabase;
        if (!database)
            return;
        if (const auto criteria = SavedFilterCriteria(*database, m_table, m_filterName->currentText())) {
            QString text = *criteria;
            // Dropping carriage returns leaves a bare line feed at each CR LF, the same break that
            // AppendCondition writes.
            text.remove(QLatin1Char('\r'));
            m_criteria->setPlainText(ToEngineNotation(text, *def));
        }
    } catch (const db::Error&) {
        // A filter that cannot be read leaves the criteria as they are.
    }
}

void ReportSelect::SelectClicked()
{
    QString text = m_criteria->toPlainText();
    if (const auto def = TableDefOf(m_table)) {
        // The text is rewritten before parsing, so what is checked is exactly what is handed back.
        // The rewriting is done on a local copy, and a refused selection stays in the box as
        // typed. Without a table definition neither step runs.
        text = ToEngineNotation(text, *def);
        const ParsedSelection parsed = ParseSelection(text, *def);
        if (!parsed.ok) {
            ui::Msg::Warn(this, parsed.error, kTitle);
            m_criteria->setFocus();
            return;
        }
    }
    // Blank criteria become an empty string inside the optional. That is a real result meaning no
    // conditions, distinct from the empty optional that Close leaves.
    m_result = text.trimmed().isEmpty() ? QString() : text;
    // Hiding keeps the object alive, so the caller can still read Result() before unloading the
    // form.
    hide();
}

void ReportSelect::ClearClicked()
{
    m_criteria->clear();
}

void ReportSelect::CloseClicked()
{
    m_result.reset();
    hide();
}

} // namespace orvane::reporting
