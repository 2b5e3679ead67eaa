/*
 * Runs the dialog that turns field, operator and value choices into criteria text and that text
 * into a statement for the caller. Showing it takes the table name from the tag, reads the table's
 * fields, then its saved filters; the buttons edit the form, and RunQuery leaves the statement in
 * the same tag. The field list, the order box and m_def share one field order, on which the saved
 * flags and order position depend. Saved filters are found by table prefix and name, and database
 * errors are caught in the handlers.
 */
#include "common/FilterForm.h"

#include "common/CentreForm.h"
#include "common/FilterSql.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "ui/Forms.h"
#include "ui/Grid.h"
#include "ui/MdiForm.h"
#include "ui/Msg.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// First entry of the order box, so position 0 means no field and the field at index i of m_def
// stands at i + 1.
const QString kNone = QStringLiteral("(none)");
const QString kTitle = QStringLiteral("Filter Record List");

// Hands the widget back with its own type, so it can be created, named and stored in one
// expression.
template <typename T>
T* Named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

std::unique_ptr<db::Recordset> OpenFilters()
{
    auto& database = session().AppDatabase;
    // A missing database is thrown as db::Error, so the callers' catch blocks treat it like a
    // failed open.
    if (!database)
        throw db::Error(db::err::ObjectClosed, QStringLiteral("Object variable not set"));
    auto filters = database->OpenRecordset(QStringLiteral("Filters"), db::RecordsetType::Table);
    // The Seek calls below pass their keys in this index's order, table prefix first and filter
    // name second.
    filters->SetIndex(QStringLiteral("PrimaryKey"));
    return filters;
}

} // namespace

FilterForm::FilterForm(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("FilterForm"));
    SetCaption(kTitle);
    // With the customised hints the title bar has no close button, so the dialog offers Run, Close
    // and Escape as ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    SetKeyPreview(true);

    m_filters = Named(new QComboBox(this), QStringLiteral("filters"));
    m_filters->setEditable(true);
    // Pressing Enter on a typed name adds nothing to the list; SaveFilter enters new names itself.
    m_filters->setInsertPolicy(QComboBox::NoInsert);
    m_filterButton[0] = Named(new QPushButton(QStringLiteral("Sa&ve Filter"), this), QStringLiteral("filterbutton(0)"));
    m_filterButton[1] = Named(new QPushButton(QStringLiteral("&Delete Filter"), this), QStringLiteral("filterbutton(1)"));

    m_lblShowFields = Named(new QLabel(QStringLiteral("Fields to Show: "), this), QStringLiteral("lblShowFields"));
    m_showFields = Named(new QListWidget(this), QStringLiteral("lstShowFields"));
    // Each click toggles one row without touching the others; a selected row means a field to
    // show.
    m_showFields->setSelectionMode(QAbstractItemView::MultiSelection);
    m_showCommand[0] = Named(new QPushButton(QStringLiteral("Clear All"), this), QStringLiteral("showcommand(0)"));
    m_showCommand[1] = Named(new QPushButton(QStringLiteral("Show All"), this), QStringLiteral("showcommand(1)"));

    m_orderBy = Named(new QComboBox(this), QStringLiteral("cboOrderByField"));
    m_order[0] = Named(new QRadioButton(QStringLiteral("Asc"), this), QStringLiteral("optOrder(0)"));
    m_order[1] = Named(new QRadioButton(QStringLiteral("Desc"), this), QStringLiteral("optOrder(1)"));
    // The two buttons are siblings and so exclude each other, which is why RunQuery needs to look
    // at Desc alone.
    m_order[0]->setChecked(true);

    m_field = Named(new QComboBox(this), QStringLiteral("cboField"));
    m_operator = Named(new QComboBox(this), QStringLiteral("cboOperator"));
    m_operator->addItems({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral(">="),
                          QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("Like")});
    m_value = Named(new QComboBox(this), QStringLiteral("cboValue"));
    m_value->setEditable(true);
    m_value->setInsertPolicy(QComboBox::NoInsert);
    m_and = Named(new QPushButton(QStringLiteral("&And into Criteria"), this), QStringLiteral("cmdAnd"));
    m_or = Named(new QPushButton(QStringLiteral("&Or into Criteria"), this), QStringLiteral("cmdOr"));
    m_getValues = Named(new QPushButton(QStringLiteral("List &Possible Values"), this), QStringLiteral("cmdGetValues"));
    m_criteria = Named(new QPlainTextEdit(this), QStringLiteral("txtCriteria"));
    m_criteria->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_run = Named(new QPushButton(QStringLiteral("&Run"), this), QStringLiteral("cmdRunQuery"));
    m_clear = Named(new QPushButton(QStringLiteral("C&lear"), this), QStringLiteral("cmdClear"));
    m_close = Named(new QPushButton(QStringLiteral("&Close"), this), QStringLiteral("cmdClose"));

    auto* layout = new QGridLayout(this);
    int row = 0;
    layout->addWidget(new QLabel(QStringLiteral("Filter Name:"), this), row, 0);
    layout->addWidget(m_filters, row, 1, 1, 2);
    layout->addWidget(m_filterButton[0], row, 3);
    layout->addWidget(m_filterButton[1], row++, 4);
    layout->addWidget(m_lblShowFields, row, 0);
    layout->addWidget(m_showFields, row, 1, 3, 2);
    layout->addWidget(m_showCommand[0], row, 3);
    layout->addWidget(m_showCommand[1], row, 4);
    // The field list spans three grid rows, so the next widgets start below all of them.
    row += 3;
    layout->addWidget(new QLabel(QStringLiteral("Order By: "), this), row, 0);
    layout->addWidget(m_orderBy, row, 1, 1, 2);
    layout->addWidget(m_order[0], row, 3);
    layout->addWidget(m_order[1], row++, 4);
    layout->addWidget(new QLabel(QStringLiteral("Field Name for Selection:"), this), row, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Operator:"), this), row, 2);
    layout->addWidget(new QLabel(QStringLiteral("Value:"), this), row++, 3, 1, 2);
    layout->addWidget(m_field, row, 0, 1, 2);
    layout->addWidget(m_operator, row, 2);
    layout->addWidget(m_value, row++, 3, 1, 2);
    layout->addWidget(m_and, row, 0, 1, 2);
    layout->addWidget(m_or, row, 2);
    layout->addWidget(m_getValues, row++, 3, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Criteria: "), this), row++, 0);
    layout->addWidget(m_criteria, row++, 0, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_run);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_close);
    layout->addLayout(buttons, row, 0, 1, 5);
    resize(620, 520);

    connect(m_filterButton[0], &QPushButton::clicked, this, &FilterForm::SaveFilter);
    connect(m_filterButton[1], &QPushButton::clicked, this, &FilterForm::DeleteFilter);
    connect(m_showCommand[0], &QPushButton::clicked, this, [this] { SetAllShown(false); });
    connect(m_showCommand[1], &QPushButton::clicked, this, [this] { SetAllShown(true); });
    // The activated signal comes from the user's choice, not from setEditText, so code that fills
    // the box has to call LoadFilterDetails itself.
    connect(m_filters, &QComboBox::activated, this, [this] {
        if (!m_filters->currentText().isEmpty())
            LoadFilterDetails();
    });
    // A typed name raises no activated signal when the focus just moves on, so the edit line is
    // watched as well. It exists only once the box has been made editable.
    m_filters->lineEdit()->installEventFilter(this);
    connect(m_field, &QComboBox::activated, this, [this] {
        // Values listed for the previous field would not belong to the new one.
        m_value->clear();
        m_value->setEditText(QString());
    });
    connect(m_and, &QPushButton::clicked, this, [this] { AddCondition(false); });
    connect(m_or, &QPushButton::clicked, this, [this] { AddCondition(true); });
    connect(m_getValues, &QPushButton::clicked, this, &FilterForm::ListPossibleValues);
    connect(m_run, &QPushButton::clicked, this, &FilterForm::RunQuery);
    connect(m_clear, &QPushButton::clicked, this, &FilterForm::ClearFilter);
    connect(m_close, &QPushButton::clicked, this, &FilterForm::CloseFilter);
}

// The field and filter lists are left to showEvent, because the caller sets the table name only
// after loading the dialog.
void FilterForm::Load()
{
    CentreForm(*this);
    m_criteria->clear();
    m_operator->setCurrentIndex(0);
}

void FilterForm::Unload(bool&)
{
    // With the name emptied, a late loss of focus makes LoadFilterDetails return at once. The last
    // used name is kept in m_filtersTag.
    m_filters->setEditText(QString());
}

void FilterForm::KeyDown(int key, Qt::KeyboardModifiers, bool& consumed)
{
    if (key == Qt::Key_Escape) {
        consumed = true;
        // Going through the button gives Escape the same result as Close: an empty tag and a
        // hidden dialog.
        m_close->click();
    }
}

void FilterForm::showEvent(QShowEvent* event)
{
    ui::Form::showEvent(event);
    // Tag carries the table in and the statement out.
    m_table = Tag();
    SetTag(QString());   // nothing to run until Run succeeds
    // Fields come before filters: restoring the last used filter selects rows and an order
    // position that must already exist.
    LoadFilterFields();
    LoadFilters();
}

bool FilterForm::eventFilter(QObject* watched, QEvent* event)
{
    if (m_filters && watched == m_filters->lineEdit() && event->type() == QEvent::FocusOut)
        LoadFilterDetails();
    // The event is passed on, so the edit line still handles its own loss of focus.
    return ui::Form::eventFilter(watched, event);
}

bool FilterForm::FieldShownByCaller(const QString& field) const
{
    // The caller is the main window's active child; a field whose column
    // its grid hides starts deselected. Any failed look-up shows the field.
    for (ui::Form* form : ui::Forms::all()) {
        auto* main = qobject_cast<ui::MdiForm*>(form);
        if (!main || main->objectName() != QLatin1String("MainForm"))
            continue;
        QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
        if (!sub || !sub->widget())
            return true;
        auto* grid = sub->widget()->findChild<ui::Grid*>(QStringLiteral("TDBGrid1"));
        if (!grid)
            return true;
        const int column = grid->ColumnIndex(field);
        if (column < 0)
            return true;
        // A column squeezed to width 0 counts as hidden even if its visible flag is set.
        return grid->ColumnVisible(column) && grid->ColumnWidth(column) > 0;
    }
    return true;
}

void FilterForm::LoadFilterFields()
{
    m_field->clear();
    m_showFields->clear();
    m_orderBy->clear();
    m_value->clear();
    m_orderBy->addItem(kNone);
    // Emptied first, so a failed look-up cannot leave the previous table's fields behind. The
    // lists then stay empty as well and RunQuery refuses to run.
    m_def = db::TableDef{};
    try {
        if (session().AppDatabase)
            m_def = session().AppDatabase->GetTableDef(m_table);
    } catch (const db::Error&) {
        return;
    }
    for (const db::FieldDef& field : m_def.fields) {
        m_field->addItem(field.name);
        m_orderBy->addItem(field.name);
        // The constructor puts the item into the list, which owns it from then on. It has to be
        // there before setSelected, as an item outside a list cannot be selected.
        auto* item = new QListWidgetItem(field.name, m_showFields);
        item->setSelected(FieldShownByCaller(field.name));
    }
    if (!m_def.fields.empty()) {
        m_field->setCurrentIndex(0);
        m_orderBy->setCurrentIndex(0);
    }
}

void FilterForm::LoadFilters()
{
    m_filters->clear();
    try {
        auto saved = OpenFilters();
        // Lands on the table's first filter; the rows follow in index order, so the loop can stop
        // at the first one with another prefix. The prefix is cut to ten characters:
        // PurchaseOrders is looked up as PurchaseOr.
        saved->Seek(QStringLiteral(">="), QVariantList{TablePrefix(), QString()});
        while (!saved->NoMatch() && !saved->AtEOF()
               && saved->Text(0).compare(TablePrefix(), Qt::CaseInsensitive) == 0) {
            m_filters->addItem(saved->Text(1));
            saved->MoveNext();
        }
    } catch (const db::Error&) {
    }
    // Adding to an empty box selects its first entry; this undoes it, so no filter appears chosen
    // unless the tag names one.
    m_filters->setCurrentIndex(-1);
    m_filters->setEditText(QString());
    if (!m_filtersTag.isEmpty()) {
        m_filters->setEditText(m_filtersTag);
        LoadFilterDetails();
    }
}

// Resets what a saved filter stores and leaves the name alone, unlike ClearFilter.
// LoadFilterDetails and DeleteFilter both need the name to survive.
void FilterForm::ResetFilter()
{
    SetAllShown(true);
    m_orderBy->setCurrentIndex(-1);
    m_criteria->clear();
}

void FilterForm::SetAllShown(bool shown)
{
    for (int i = 0; i < m_showFields->count(); ++i)
        m_showFields->item(i)->setSelected(shown);
}

void FilterForm::LoadFilterDetails()
{
    const QString name = m_filters->currentText();
    if (name.isEmpty())
        return;
    try {
        auto saved = OpenFilters();
        saved->Seek(QStringLiteral("="), QVariantList{TablePrefix(), name});
        if (saved->NoMatch())
            return;
        // All three values are read before the form is touched, so an unknown name or a failed
        // read leaves the user's present settings in place.
        const QString criteria = saved->Text(2);
        const QString shown = saved->Text(3);
        const QVariant order = saved->Value(4);
        ResetFilter();
        SetCriteriaText(criteria);
        for (int i = 0; i < m_showFields->count(); ++i) {
            // Each character is read as a number; anything but a digit reads 0.
            const bool on = i < shown.size() && shown.at(i).isDigit() && shown.at(i) != u'0';
            m_showFields->item(i)->setSelected(on);
        }
        if (!order.isNull()) {
            // Position 0 is "(none)" and 2 the second field. A null, the -1 saved when nothing was
            // chosen, or a position past the end keeps the empty choice made by ResetFilter.
            const int position = order.toInt();
            if (position >= 0 && position < m_orderBy->count())
                m_orderBy->setCurrentIndex(position);
        }
    } catch (const db::Error&) {
    }
}

QString FilterForm::CriteriaText() const
{
    // The box keeps its lines with LF alone; saved and run text has CR LF.
    QString text = m_criteria->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// The reverse of CriteriaText, so text can go in and out of the box repeatedly without gaining
// lines.
void FilterForm::SetCriteriaText(const QString& criteria)
{
    QString text = criteria;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_criteria->setPlainText(text);
}

// One character per row in list order: three fields with the second deselected give "101".
// LoadFilterDetails reads it back by the same positions.
QString FilterForm::FieldsToShowText() const
{
    QString text;
    for (int i = 0; i < m_showFields->count(); ++i)
        text += m_showFields->item(i)->isSelected() ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

void FilterForm::SaveFilter()
{
    const QString name = m_filters->currentText();
    if (name.isEmpty()) {
        ui::Msg::Warn(this, QStringLiteral("Unable to save filter details.  You must specify a name for the current filter."),
                      QStringLiteral("Save Filter"));
        m_filters->setFocus();
        return;
    }
    QString lastError;
    try {
        auto saved = OpenFilters();
        saved->Seek(QStringLiteral("="), QVariantList{TablePrefix(), name});
        if (saved->NoMatch()) {
            // Only a new record gets its key fields; an existing one keeps them and has just the
            // three values after them replaced.
            saved->AddNew();
            saved->SetValue(0, TablePrefix());
            saved->SetValue(1, name);
        } else {
            saved->Edit();
        }
        // The order matters: entry i goes to field 2 + i, giving criteria, flags and order
        // position as LoadFilterDetails expects them.
        const QVariantList values{CriteriaText(), FieldsToShowText(), m_orderBy->currentIndex()};
        for (int i = 0; i < values.size(); ++i) {
            // Each value has its own catch, so one that is refused does not keep the others from
            // being stored. The last message is shown once at the end.
            try {
                saved->SetValue(2 + i, values.at(i));
            } catch (const db::Error& e) {
                lastError = e.message();
            }
        }
        try {
            saved->Update();
        } catch (const db::Error& e) {
            lastError = e.message();
            // Drops the pending edit or new record that the failed update left open.
            saved->CancelUpdate();
        }
    } catch (const db::Error& e) {
        lastError = e.message();
    }
    if (!lastError.isEmpty())
        ui::Msg::Warn(this, QStringLiteral("An error occurred while trying to save filter details.\n\n") + lastError,
                      QStringLiteral("Save Filter"));
    // The comparison ignores case, so saving "open" while "Open" is listed adds no second entry.
    if (m_filters->findText(name, Qt::MatchFixedString) < 0) {
        const QSignalBlocker block(m_filters);
        m_filters->addItem(name);
        m_filters->setCurrentIndex(-1);
        // Changing the current index can empty the edit line, so the name is put back last.
        m_filters->setEditText(name);
    }
}

void FilterForm::DeleteFilter()
{
    const QString name = m_filters->currentText();
    if (name.isEmpty())
        return;
    bool found = false;
    // A database error leaves found false, so it ends in the same message as a name that does not
    // exist.
    try {
        auto saved = OpenFilters();
        saved->Seek(QStringLiteral("="), QVariantList{TablePrefix(), name});
        if (!saved->NoMatch()) {
            saved->Delete();
            found = true;
        }
    } catch (const db::Error&) {
    }
    if (found) {
        const QSignalBlocker block(m_filters);
        const int entry = m_filters->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (entry >= 0)
            m_filters->removeItem(entry);
        m_filters->setCurrentIndex(-1);
        m_filters->setEditText(name);
    } else {
        ui::Msg::Warn(this,
                      QStringLiteral("Could not find filter: ") + name + QStringLiteral(" for table: ") + m_table
                          + QStringLiteral(" in current database.\n\nDelete process cancelled."),
                      QStringLiteral("Delete Filter"));
    }
    // Runs in both cases: the criteria are emptied and all fields selected even when no filter was
    // found.
    ResetFilter();
}

// Leaves the condition boxes and the sort direction as they are, and does not touch m_filtersTag.
void FilterForm::ClearFilter()
{
    m_filters->setCurrentIndex(-1);
    m_filters->setEditText(QString());
    m_criteria->clear();
    m_orderBy->setCurrentIndex(-1);
    SetAllShown(true);
}

void FilterForm::CloseFilter()
{
    SetTag(QString());
    hide();
}

bool FilterForm::AddCondition(bool orConnective)
{
    const QString field = m_field->currentText();
    // Without a field there is nothing to add, which is no refusal; false is kept for a value that
    // was rejected.
    if (m_field->currentIndex() < 0 || field.isEmpty())
        return true;
    const db::FieldDef* def = m_def.field(field);
    // The field's type decides how the value is written; a field not found in m_def is treated as
    // text.
    const ConditionValue value = ConditionValueText(def ? def->type : db::FieldType::Text, m_value->currentText());
    if (!value.ok) {
        ui::Msg::Warn(this, value.error, kTitle);
        m_value->setFocus();
        return false;
    }
    QString criteria = CriteriaText();
    // The first condition gets no connective. Later ones start a new line, and since
    // BuildCriteriaWhere turns the CR into a blank, the connective remains a word of its own.
    if (!criteria.isEmpty())
        criteria += orConnective ? QStringLiteral("\r\n Or ") : QStringLiteral("\r\nAnd ");
    criteria += JetName(field) + QLatin1Char(' ') + m_operator->currentText() + QLatin1Char(' ') + value.text;
    SetCriteriaText(criteria);
    m_field->setFocus();
    return true;
}

void FilterForm::ListPossibleValues()
{
    ui::WaitCursor wait;
    try {
        auto& database = session().AppDatabase;
        // Thrown only to reach the catch below, so a missing database or field ends like a failed
        // query.
        if (!database || m_field->currentText().isEmpty())
            throw db::Error(db::err::Other, QString());
        auto values = database->OpenRecordset(QStringLiteral("select Distinct ") + JetName(m_field->currentText())
                                                  + QStringLiteral(" from ") + JetName(m_table),
                                              db::RecordsetType::Snapshot);
        QStringList list;
        for (; !values->AtEOF(); values->MoveNext()) {
            const QString text = values->Text(0);
            // Nulls and blank texts are left out, but a value that is kept goes in untrimmed.
            if (!values->Value(0).isNull() && !text.trimmed().isEmpty())
                list << text;
        }
        // Sorted as text, so 10 comes before 9. The old list is cleared only after all rows were
        // read, so a failure on the way leaves it in place.
        list.sort();
        m_value->clear();
        m_value->addItems(list);
        if (!list.isEmpty())
            m_value->setCurrentIndex(0);
        m_value->setFocus();
    } catch (const db::Error&) {
        m_value->setEditText(QString());
    }
}

void FilterForm::RunQuery()
{
    // Counts the rows, not the selected ones: it stops a run when no field definitions could be
    // read, while a list with every row deselected passes.
    if (m_showFields->count() == 0) {
        ui::Msg::Warn(this, QStringLiteral("Unable to process query. No fields selected for display."),
                      QStringLiteral("Run Filter"));
        return;
    }
    // A condition still waiting in the boxes counts when nothing else does.
    if (m_criteria->toPlainText().isEmpty() && m_field->currentIndex() >= 0 && !m_operator->currentText().isEmpty()
        && !m_value->currentText().isEmpty()) {
        // The box is empty here, so the choice between And and Or has no effect. A rejected value
        // keeps the dialog open for correction.
        if (!AddCondition(false))
            return;
    }
    // Read only now, so that a condition just added is included.
    const QString criteria = CriteriaText();

    FilterQuery query;
    query.table = m_table;
    query.keyField = m_def.fields.empty() ? QString() : m_def.fields.front().name;
    query.criteria = criteria;
    // Can be "(none)" or, after a reset, empty; both mean that no field was chosen.
    query.orderField = m_orderBy->currentText();
    query.descending = m_order[1]->isChecked();
    query.loginField = session().LoginFilterField;
    query.loginValue = session().LoginFilterValue;
    query.restrictTable = m_loginRestricted;
    const FilterStatement built = BuildFilterStatement(query);
    if (!built.ok) {
        ui::Msg::Warn(this, built.error, QStringLiteral("Run Filter"));
        return;
    }
    // A run without a name keeps the earlier tag.
    if (!m_filters->currentText().isEmpty())
        m_filtersTag = m_filters->currentText();
    // Set before hiding, because the caller reads the tag once the modal dialog has gone. The
    // error returns above leave it empty and the dialog open.
    SetTag(built.statement);
    session().DialogValues[1] = criteria.isEmpty() ? QStringLiteral("Cleared") : QString();
    hide();
}

} // namespace orvane
