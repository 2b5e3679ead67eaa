/*
 * Runs a window over the records of one table through a single data control: loading, moving,
 * validating, saving, deleting, filtering and building tab pages on demand. Toolbar presses go
 * through OnToolButton to ToolbarAction, while the data control's signals lead to OnValidate,
 * OnReposition and OnDataError, where stores are checked and refused. A snapshot of the shown
 * record serves to notice other users' changes, and m_drawnNumber holds a counter number until its
 * record is stored or dropped. Load and FirstActivate must have run before keys are drawn, since
 * m_activated guards that step.
 */
#include "common/RecordWindow.h"

#include "common/Binding.h"
#include "common/Counters.h"
#include "common/FindValue.h"
#include "common/Lookups.h"
#include "common/RecordToolTip.h"
#include "common/SendForm.h"
#include "common/DeskSettings.h"
#include "common/frmOLE.h"
#include "common/FilterForm.h"
#include "common/FilterSql.h"
#include "common/FindRecord.h"
#include "common/GridLayout.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/JetValue.h"
#include "ui/BoundCombo.h"
#include "ui/BoundControl.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/Twips.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace orvane {

namespace {

// Falls back to the session's database when the data control has none. A failure is swallowed,
// because the callers go on in either case.
void ReleaseLocks(ui::DataControl* data)
{
    try {
        if (data && data->Database())
            data->Database()->Idle();
        else if (session().AppDatabase)
            session().AppDatabase->Idle();
    } catch (const db::Error&) {
    }
}

// These two errors mean that the row on screen is out of date; ReportDataError answers them with a
// refresh instead of a plain message.
bool IsConcurrencyError(int number)
{
    return number == db::err::RecordDeleted || number == db::err::ChangedByAnotherUser;
}

} // namespace

// Builds the toolbar, the data control and, when the setup has tips, the tip helper. No record is
// read here; that waits for Load, once the window's controls exist and can be bound.
RecordWindow::RecordWindow(RecordWindowSetup setup, QWidget* parent) : ui::Form(parent), m_setup(std::move(setup))
{
    setObjectName(m_setup.name);
    SetCaption(m_setup.caption);
    SetTag(m_setup.table);
    SetKeyPreview(true);
    SetDeleteOnUnload(true);

    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_toolbarLayout = new QHBoxLayout(m_toolbar);
    m_toolbarLayout->setContentsMargins(2, 2, 2, 2);
    m_toolbarLayout->setSpacing(1);
    const int count = int(m_setup.toolTips.size());
    m_buttons.resize(size_t(count), nullptr);
    for (int i = 0; i < count; ++i) {
        auto* button = new QToolButton(m_toolbar);
        button->setObjectName(QStringLiteral("toolbutton(%1)").arg(i));
        // A press shows as a toggle: OnToolButton acts when the button goes down and raises it
        // again when the action is over.
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setAccessibleName(m_setup.toolTips.at(i).trimmed());
        button->setIconSize(QSize(20, 20));
        connect(button, &QToolButton::toggled, this, [this, i](bool down) { OnToolButton(i, down); });
        m_buttons[size_t(i)] = button;
    }
    // The order lists button indexes, and a negative entry makes a gap: {0, 1, -1, 2} gives
    // buttons 0 and 1, 12 pixels of space, then button 2. An index beyond the last button is
    // passed over, and an empty list means the order of the tips.
    std::vector<int> order = m_setup.toolbarOrder;
    if (order.empty())
        for (int i = 0; i < count; ++i)
            order.push_back(i);
    QToolButton* previous = nullptr;
    for (int index : order)
        if (index >= 0 && index < count) {
            QToolButton* button = m_buttons[size_t(index)];
            m_toolbarLayout->addWidget(button);
            // Tab walks the buttons as they stand on screen.
            if (previous)
                setTabOrder(previous, button);
            previous = button;
        } else if (index < 0) {
            m_toolbarLayout->addSpacing(12);
        }
    m_toolbarLayout->addStretch(1);
    // Save and Search have the keys every desktop program gives them; the
    // other buttons are reached with Tab and pressed with Space.
    for (const auto& [index, key] : {std::pair{1, QKeySequence::Save}, std::pair{2, QKeySequence::Find}})
        if (index < count)
            connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, m_buttons[size_t(index)],
                    &QToolButton::click);

    m_data1 = new ui::DataControl(this);
    m_data1->setObjectName(QStringLiteral("Data1"));
    connect(m_data1, &ui::DataControl::Validate, this, &RecordWindow::OnValidate);
    connect(m_data1, &ui::DataControl::Reposition, this, &RecordWindow::OnReposition);
    connect(m_data1, &ui::DataControl::Error, this, &RecordWindow::OnDataError);
    // After an edit is stored the snapshot is taken again; otherwise the next check would compare
    // the row with its old values and take this window's own save for another user's change. For a
    // new record the drawn number is forgotten, so that a later reposition does not give it back.
    connect(m_data1, &ui::DataControl::RecordStored, this,
            [this](const QByteArray& bookmark, bool wasNew) {
                if (!wasNew)
                    TakeSnapshot();
                RecordStored(bookmark, wasNew);
                if (wasNew)
                    m_drawnNumber = 0;   // the number is the record's now
            });
    if (!m_setup.tips.empty()) {
        m_tips = new RecordToolTip(this);
        // The widths are the old system's, measured for a smaller font: a
        // tip is never narrower than its text.
        m_tips->SetWidenToText(true);
    }
}

RecordWindow::~RecordWindow() = default;

QToolButton* RecordWindow::toolbutton(int index) const
{
    if (index < 0 || index >= int(m_buttons.size()))
        return nullptr;
    return m_buttons[size_t(index)];
}

// Registers a grid whose layout FirstActivate loads and QueryUnload saves. It must be called
// before the first activation for the stored layout to be applied.
void RecordWindow::KeepGridLayout(ui::Grid* grid, const QString& section)
{
    m_grids.push_back({grid, section});
}

// Controls are bound and given their lengths before any record is fetched, so the first record
// finds them ready. Pages built before this point are covered by these passes over the whole
// window; m_controlsSetUp tells BuildWaitingPage to do the same work itself for later pages.
void RecordWindow::Load()
{
    session().CurrentTableName = m_setup.table;
    BindFormToTable(*this);
    resize(ui::Twips::ToPixels(m_setup.widthTwips, m_setup.heightTwips));
    SetFieldLengths(*this);
    m_activated = false;
    m_layoutsLoaded = false;
    InstallStandardControls();
    m_controlsSetUp = true;
    try {
        // With a special statement that is not wanted at load, the plain table is opened instead.
        if (m_setup.showAllAtLoad || m_setup.showAllStatement.isEmpty())
            ShowAllRecords();
        else
            SetRecordSourceAndRefresh(m_setup.table);
    } catch (const db::Error&) {
        // The window opens empty; refresh or filter can try again.
    }
}

// With within null the whole window is set up, including the parts done once: the window's own
// hiders and the start of the timer. Otherwise only controls inside that page are touched, so a
// button on a page built later is connected once and earlier ones are not connected again.
void RecordWindow::InstallStandardControls(const QWidget* within)
{
    // Only controls already built; a page built later is set up then.
    const auto built = [this, within](const QString& name) -> QWidget* {
        // BuiltControl is used and not Control, which would build the waiting pages merely to look
        // for a name.
        QWidget* control = BuiltControl(name);
        return control && (!within || within->isAncestorOf(control)) ? control : nullptr;
    };
    if (m_tips) {
        for (const RecordTipSpec& tip : m_setup.tips)
            if (QWidget* button = built(tip.button))
                m_tips->AddTip(button, tip.kind, tip.text, tip.width, tip.place);
        if (!within) {
            m_tips->AddHider(this);
            if (QWidget* tabs = BuiltControl(QStringLiteral("SSTab1")))
                m_tips->AddHider(tabs);
            if (m_setup.tipHiddenByToolbarClick)
                m_tips->AddClickHider(m_toolbar);
            else
                m_tips->AddHider(m_toolbar);
            m_tips->Timer()->start();
        }
        for (const QString& name : m_setup.tipHiders)
            if (QWidget* surface = built(name))
                m_tips->AddHider(surface);
    }
    if (!m_setup.objectLinkTable.isEmpty())
        if (auto* ole = qobject_cast<QAbstractButton*>(built(QStringLiteral("olebutton"))))
            connect(ole, &QAbstractButton::clicked, this, [this, ole] {
                LinkObject();
                if (ole->isCheckable()) {
                    // The button is raised with its signals blocked, so the reset does not look
                    // like another toggle.
                    const QSignalBlocker block(ole);
                    ole->setChecked(false);
                }
                if (m_tips && m_setup.tipHiddenByToolbarClick)
                    m_tips->HideTip();
            });
    if (m_setup.userLookup)
        for (int i = 0; i < 2; ++i)
            if (auto* button = qobject_cast<QAbstractButton*>(built(QStringLiteral("ExtButton(%1)").arg(i))))
                connect(button, &QAbstractButton::clicked, this, [this, i] {
                    // Button 0 searches by user id and button 1 by name. The details are filled in
                    // only after a choice, so a cancelled search leaves the boxes alone.
                    if (FindUser(i == 1))
                        FillUserDetails(BoxText(QStringLiteral("UserId")));
                });
}

// Returns the source of the full list and, through values, what its parameters need. An empty
// values list means the text can be used as it stands; with a login filter there is one
// placeholder and one value, and ShowAllRecords has to open the record set itself.
QString RecordWindow::ShowAllStatement(QVariantList* values) const
{
    if (values)
        values->clear();
    if (m_setup.showAllStatement.isEmpty())
        return m_setup.table;
    const Session& s = session();
    if (!m_setup.showAllLoginFilter || s.LoginFilterField.isEmpty())
        return m_setup.showAllStatement;
    // The user-support login's rows: the column must be one of the table's,
    // and the value goes in bound.
    bool known = false;
    if (auto database = m_data1->Database() ? m_data1->Database() : s.AppDatabase)
        if (auto def = database->FindTableDef(m_setup.table))
            for (const db::FieldDef& field : def->fields)
                known = known || field.name.compare(s.LoginFilterField, Qt::CaseInsensitive) == 0;
    if (values)
        *values << s.LoginFilterValue;
    // For a column the table does not have, the condition becomes Null = ?, which is true for no
    // row: the list comes up empty instead of showing all records.
    return QStringLiteral("SELECT * FROM [%1] WHERE %2 = ? ORDER BY [%3]")
        .arg(m_setup.table, known ? JetName(s.LoginFilterField) : QStringLiteral("Null"), m_setup.keyField);
}

void RecordWindow::ShowAllRecords()
{
    QVariantList values;
    const QString statement = ShowAllStatement(&values);
    if (values.isEmpty()) {
        SetRecordSourceAndRefresh(statement);
        return;
    }
    // SetRecordSourceAndRefresh passes only text, so a statement with a value is opened here and
    // the finished record set is handed to the data control.
    auto database = m_data1->Database() ? m_data1->Database() : session().AppDatabase;
    if (!database)
        return;
    m_data1->SetRecordSource(statement);
    m_data1->SetRecordset(database->OpenRecordset(statement, db::RecordsetType::Dynaset, values));
}

void RecordWindow::SetRecordSourceAndRefresh(const QString& source)
{
    m_data1->SetRecordSource(source);
    m_data1->Refresh();
}

// Loads the layouts of grids registered in code and of grids named in the setup. With within
// given, only grids on that page are loaded, so a page built late does not reset the columns of
// grids already in use.
void RecordWindow::LoadGridLayouts(const QWidget* within)
{
    const auto inside = [within](const QWidget* grid) { return grid && (!within || within->isAncestorOf(grid)); };
    for (const auto& entry : m_grids)
        if (inside(entry.grid))
            LoadGridLayout(*entry.grid, entry.section);
    for (const NamedGridLayout& entry : m_setup.gridLayouts)
        if (auto* grid = findChild<ui::Grid*>(entry.grid); inside(grid))
            LoadGridLayout(*grid, entry.section);
}

// The order matters: layouts first, then the window's own step, then the choice of a starting
// record, and m_activated last. While that flag is off StandardKeyRule draws no number, so none of
// the moves made here can use one up. AfterFirstActivation runs with the flag on and the opener's
// key already cleared.
void RecordWindow::FirstActivate()
{
    LoadGridLayouts(nullptr);
    m_layoutsLoaded = true;
    try {
        FirstActivation();
    } catch (const db::Error&) {
    }
    ReleaseLocks(m_data1);
    // An opener's key means that the window was opened for a certain record, so the move to the
    // last one is left out.
    if (OpenerKey().isEmpty() && m_setup.moveLastAtFirstActivation) {
        try {
            m_data1->MoveLast();
        } catch (const db::Error&) {
        }
    }
    if (m_setup.newRecordWhenEmpty && RecordCountHint() == 0 && !IsAdding()) {
        try {
            // A count of 0 may also stand for a failed read, so a new record is started only when
            // the open record set is at both ends, which means it is truly empty.
            if (db::Recordset* rs = m_data1->Recordset(); rs && rs->IsOpen() && rs->AtBOF() && rs->AtEOF())
                AddNewRecord();
        } catch (const db::Error&) {
        }
    }
    m_activated = true;
    SetOpenerKey(QString());
    try {
        AfterFirstActivation();
    } catch (const db::Error&) {
    }
}

// Saves the grid layouts, for grids named in the setup only where the entry asks for it. Clearing
// m_activated keeps the moves made while closing from drawing a key.
void RecordWindow::QueryUnload(bool& cancel, ui::UnloadMode mode)
{
    for (const auto& entry : m_grids)
        if (entry.grid)
            SaveGridLayout(*entry.grid, entry.section);
    for (const NamedGridLayout& entry : m_setup.gridLayouts)
        if (auto* grid = findChild<ui::Grid*>(entry.grid); grid && entry.saved)
            SaveGridLayout(*grid, entry.section);
    m_activated = false;
}

void RecordWindow::OnToolButton(int index, bool down)
{
    if (!down)
        return;
    QToolButton* button = toolbutton(index);
    // Guarded reports a database error instead of letting it out, so the button is raised again
    // after a failed action too.
    Guarded([&] { ToolbarAction(index); });
    if (button) {
        const QSignalBlocker block(button);
        button->setChecked(false);
    }
}

// Answers the data control through its two arguments: action set to Cancel stops the step, while
// save set to false lets it go on without storing. The checks run from the general to the
// particular: another user's change, adding, the right to change, the window's own rule, and last
// the drawn number and a renamed key.
void RecordWindow::OnValidate(int& action, bool& save)
{
    // Another user may have changed or deleted the record since it was
    // shown: storing the edits now would silently undo their work.
    if (!m_reporting)
        m_concurrencyRefused = false;
    // A record being added has no stored row to compare with, so it is left out of this check.
    if (save && !IsAdding() && action != ui::DataAction::Close && action != ui::DataAction::Unload) {
        if (const int changed = CheckRecordAsShown()) {
            action = ui::DataAction::Cancel;
            save = false;
            // Set before the report, whose refresh may bring this method in again. While
            // m_reporting is on the flag is not cleared, so SaveRecord still finds it when the
            // update returns.
            m_concurrencyRefused = true;
            ReportDataError(changed, QString());
            return;
        }
    }
    if (!m_setup.addsRecords && action == ui::DataAction::AddNew) {
        action = ui::DataAction::Cancel;
        save = false;
        return;
    }
    if (!MayChangeRecords()) {
        // Nothing typed reaches the row, and the row is not deleted.
        save = false;
        if (action == ui::DataAction::Delete)
            action = ui::DataAction::Cancel;
        return;
    }
    ValidateRecord(action, save);
    // A new record dropped after its number was drawn gives the number back.
    if (action != ui::DataAction::Cancel && !save && m_drawnNumber != 0 && IsAdding())
        GiveBackDrawnNumber();
    // A stored record whose key was changed on screen takes the rows that
    // follow its key along, in the same transaction, on every road that
    // stores it (the save, a move, the close). Another user's change has
    // been told above, before any transaction begins.
    if (save && action != ui::DataAction::Cancel && StoreRenamedWithChildRows())
        save = false;
}

// Reading the flag also clears it, so one refusal is answered once. SaveRecord asks right after
// its update, which may return without an error although nothing was stored.
bool RecordWindow::TakeConcurrencyRefusal()
{
    const bool refused = m_concurrencyRefused;
    m_concurrencyRefused = false;
    return refused;
}

// Keeps the shown record's values by field position, together with its key. With no current row,
// during adding or after a failed read the key stays Null, and CheckRecordAsShown then has nothing
// to compare and lets the store go on.
void RecordWindow::TakeSnapshot()
{
    m_shownKey = QVariant();
    m_shownValues.clear();
    db::Recordset* rs = m_data1->Recordset();
    if (!rs || !rs->IsOpen())
        return;
    try {
        if (rs->EditMode() == db::EditMode::Add || rs->AtBOF() || rs->AtEOF())
            return;
        const int count = rs->FieldCount();
        for (int i = 0; i < count; ++i)
            m_shownValues << rs->Value(i);
        m_shownKey = rs->Value(m_setup.keyField);
    } catch (const db::Error&) {
        m_shownKey = QVariant();
        m_shownValues.clear();
    }
}

// Reads the row again by the key it was shown with, not the one typed since, so a renamed record
// is still found. The result is 0 when nothing differs or no comparison is possible, otherwise the
// error number to report.
int RecordWindow::CheckRecordAsShown() const
{
    db::Recordset* rs = m_data1->Recordset();
    if (m_shownKey.isNull() || !rs || !rs->IsOpen() || !m_data1->Database())
        return 0;
    try {
        const QString sql = QStringLiteral("SELECT * FROM [%1] WHERE [%2] = ?").arg(m_setup.table, m_setup.keyField);
        auto now = m_data1->Database()->OpenRecordset(sql, db::RecordsetType::Snapshot, {m_shownKey});
        if (now->AtEOF())
            return db::err::RecordDeleted;
        for (int i = 0; i < m_shownValues.size(); ++i) {
            // Fields are matched by name, because the record source may order its columns
            // differently from the table. A field the table lacks is skipped.
            const int at = now->FieldIndex(rs->FieldName(i));
            if (at < 0)
                continue;
            const QVariant value = now->Value(at);
            const QVariant& shown = m_shownValues.at(i);
            // Null against a value counts as a change, while two Nulls are equal. The values
            // themselves are compared only when neither is Null.
            if (value.isNull() != shown.isNull() || (!value.isNull() && value != shown))
                return db::err::ChangedByAnotherUser;
        }
    } catch (const db::Error&) {
        // A statement over another source (a filter) or a failing read:
        // the store itself reports what is wrong.
    }
    return 0;
}

void RecordWindow::OnReposition()
{
    // The new record a number was drawn for is gone (undone, dropped, or
    // lost to a refresh): the number goes back.
    if (m_drawnNumber != 0 && !IsAdding())
        GiveBackDrawnNumber();
    // The values now on screen become the basis for the next CheckRecordAsShown, before
    // RecordShown lets the window react to the record.
    TakeSnapshot();
    if (!KeepCaptionOnReposition() && !m_setup.keepCaptionOnReposition)
        m_data1->SetCaption(QString());
    RecordShown();
}

// Setting showDefault to false marks the error as told. Errors that are neither a missing required
// field nor another user's change keep the data control's own message.
void RecordWindow::OnDataError(int number, const QString& text, bool& showDefault)
{
    // A store refused for an empty required column on a move or at the
    // window's close says so as the toolbar's save does.
    if (!db::Error(number, text).RequiredField().isEmpty()) {
        showDefault = false;
        ui::Msg::Show(this, SaveFailedText(number, text), ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation,
                      m_setup.saveTitle);
        return;
    }
    if (!IsConcurrencyError(number))
        return;
    showDefault = false;
    ReportDataError(number, text);
}

QString RecordWindow::ChangedByAnotherUserText() const
{
    return QStringLiteral("This record has been deleted by another process.");
}

// Runs a step and turns a database error into a message. The result is true only when the step ran
// to its end; other kinds of exception pass through.
bool RecordWindow::Guarded(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const db::Error& error) {
        ReportDataError(error.number(), error.text());
    }
    return false;
}

// An ordinary error gets a message and changes nothing. For another user's change the window's
// pending edits are dropped after the warning and the list is read again.
void RecordWindow::ReportDataError(int number, const QString& text)
{
    if (!IsConcurrencyError(number)) {
        ui::Msg::Show(this, db::Error(number, text).message(), ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation);
        return;
    }
    // The refresh below can raise the same error again; the flag keeps that from opening a second
    // message and starting another refresh.
    if (m_reporting)
        return;
    m_reporting = true;
    ui::Msg::Warn(this, ChangedByAnotherUserText(), m_setup.dataErrorTitle.isEmpty() ? Caption() : m_setup.dataErrorTitle);
    // Their change stands: drop what this window had pending and show the
    // list as it now is, on the same key when the record is still there.
    const QString key = CurrentKey();
    // The pending edit is cancelled before the refresh, and the two steps have separate handlers,
    // so a failed cancel does not keep the list from being read again.
    try {
        if (db::Recordset* rs = m_data1->Recordset(); rs && rs->IsOpen() && rs->EditMode() != db::EditMode::None)
            rs->CancelUpdate();
    } catch (const db::Error&) {
    }
    try {
        m_data1->Refresh();
        if (!key.isEmpty())
            GoToKey(key);
    } catch (const db::Error&) {
    }
    m_reporting = false;
}

// Builds a search condition on the key field. For a numeric key named Id, the text " 42 " with >=
// gives [Id]>=42, while "4a" gives an empty string, which the callers must take as no search
// possible. A text key is written as a quoted literal by SqlTextLiteral.
QString RecordWindow::KeyCriteria(const QString& key, const QString& op) const
{
    const QString field = QLatin1Char('[') + m_setup.keyField + QLatin1Char(']');
    if (!m_setup.numericKey)
        return field + op + SqlTextLiteral(key);
    bool ok = false;
    const qlonglong number = key.trimmed().toLongLong(&ok);
    if (!ok)
        return QString();
    return field + op + QString::number(number);
}

// False means that the key cannot be searched for, that there is no record set, or that no record
// matched.
bool RecordWindow::GoToKey(const QString& key)
{
    const QString criteria = KeyCriteria(key);
    if (criteria.isEmpty() || !m_data1->Recordset())
        return false;
    m_data1->FindFirst(criteria);
    return !m_data1->NoMatch();
}

// Reads the first column, so every source given to this window must have the key in that place. A
// record being added is read even when the set stands at either end, since it is not yet one of
// its rows.
QString RecordWindow::CurrentKey() const
{
    db::Recordset* rs = m_data1->Recordset();
    if (!rs || !rs->IsOpen())
        return QString();
    try {
        if (rs->EditMode() != db::EditMode::Add && (rs->AtBOF() || rs->AtEOF()))
            return QString();
        return rs->Text(0);
    } catch (const db::Error&) {
        return QString();
    }
}

bool RecordWindow::IsAdding() const
{
    db::Recordset* rs = m_data1->Recordset();
    return rs && rs->IsOpen() && rs->EditMode() == db::EditMode::Add;
}

// An empty set, a closed one and a failed read all give 0, so a caller that must know the set is
// empty has to test both ends as well.
int RecordWindow::RecordCountHint() const
{
    db::Recordset* rs = m_data1->Recordset();
    if (!rs || !rs->IsOpen())
        return 0;
    try {
        return rs->RecordCount();
    } catch (const db::Error&) {
        return 0;
    }
}

void RecordWindow::SearchRecords()
{
    FindInWindow(*this, *m_data1);
    QApplication::restoreOverrideCursor();
}

// The dialog's Tag carries the table name in and the chosen statement out, and an empty one leaves
// the list as it is. The last filter is remembered, so the next call opens with it.
void RecordWindow::FilterRecordList()
{
    FilterForm filter(this);
    filter.LoadForm();
    filter.SetTag(Tag());
    filter.SetLoginRestricted(m_setup.loginRestricted);
    if (!m_lastFilter.isEmpty())
        filter.SetFiltersTag(m_lastFilter);
    // The record window shows its own fields: no choice of fields here.
    filter.lblShowFields()->hide();
    filter.lstShowFields()->hide();
    filter.showcommand(0)->hide();
    filter.showcommand(1)->hide();
    // Cleared before the dialog is shown, so that a "Cleared" found afterwards comes from this run
    // and not from an earlier one.
    session().DialogValues[1].clear();
    filter.ShowModal();
    QString statement = filter.Tag();
    if (!statement.isEmpty()) {
        if (!filter.FiltersTag().isEmpty())
            m_lastFilter = filter.FiltersTag();
        // Caption and colour change only when the statement was accepted, so they go on describing
        // the list in use.
        if (SetCheckedRecordSource(*this, statement, m_setup.loginRestricted)) {
            if (m_setup.clearedFilterIsPale && session().DialogValues[1] == QLatin1String("Cleared")) {
                m_data1->SetCaption(QString());
                m_data1->SetBackColor(PaleFilterColour());
            } else {
                m_data1->SetCaption(statement);
                m_data1->SetBackColor(FilterColour());
            }
        }
    }
    filter.UnloadForm();
}

// The key is noted before the refresh because the current position may be lost with the old rows.
// If the record is no longer in the list, the window stays where the search left it.
void RecordWindow::RefreshRecordList()
{
    const QString key = CurrentKey();
    try {
        m_data1->Refresh();
        if (!key.isEmpty())
            GoToKey(key);
    } catch (const db::Error&) {
        // The list stays as the refresh left it.
    }
}

void RecordWindow::UndoChanges()
{
    if (IsAdding()) {
        UndoNewRecord();
        return;
    }
    m_data1->UpdateControls();
}

void RecordWindow::UndoNewRecord()
{
    // The add must be cancelled first: by the time the move causes a reposition the window is no
    // longer adding, and OnReposition then gives back a number drawn for the dropped record.
    m_data1->CancelUpdate();
    m_data1->MoveLast();
}

// ---- The standard record operations ----

QWidget* RecordWindow::BuiltControl(const QString& objectName) const
{
    if (objectName.isEmpty())
        return nullptr;
    // Cuts the index out of the name: "toolbutton(12)" is 14 long, so mid(11, 2) gives "12". A
    // number outside the toolbar yields nullptr.
    if (objectName.startsWith(QLatin1String("toolbutton(")))
        return toolbutton(objectName.mid(11, objectName.size() - 12).toInt());
    return findChild<QWidget*>(objectName);
}

// A name that is not found makes all waiting pages be built before the second search. Code that
// must leave them waiting calls BuiltControl.
QWidget* RecordWindow::Control(const QString& objectName) const
{
    QWidget* control = BuiltControl(objectName);
    // The window looks the same to its callers whether or not its waiting
    // pages were built yet: building them is not a change they can see.
    if (!control && !objectName.isEmpty() && const_cast<RecordWindow*>(this)->BuildDeferredPages())
        control = BuiltControl(objectName);
    return control;
}

// Puts off the building of a tab page until it is shown or one of its controls is asked for. A
// page already in front is built at once, since no change of tab would follow to start it.
void RecordWindow::DeferTabPage(QTabWidget* tabs, int index, std::function<void(QWidget& page)> build)
{
    QWidget* page = tabs ? tabs->widget(index) : nullptr;
    if (!page || !build)
        return;
    m_deferredPages.push_back({tabs, page, std::move(build)});
    // The page itself is compared, not its index, so it is still recognised after other tabs were
    // inserted or moved.
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs, page](int current) {
        if (tabs->widget(current) == page)
            BuildTabPage(tabs, current);
    });
    if (tabs->currentWidget() == page)
        BuildTabPage(tabs, index);
}

bool RecordWindow::TabPageWaiting(const QTabWidget* tabs, int index) const
{
    const QWidget* page = tabs ? tabs->widget(index) : nullptr;
    for (const DeferredPage& waiting : m_deferredPages)
        if (waiting.page == page)
            return true;
    return false;
}

// True says that the tab has a page, not that it was built by this call; a page built earlier
// gives true as well.
bool RecordWindow::BuildTabPage(const QTabWidget* tabs, int index)
{
    const QWidget* page = tabs ? tabs->widget(index) : nullptr;
    if (!page)
        return false;
    BuildWaitingPage(page);
    return true;
}

void RecordWindow::BuildWaitingPage(const QWidget* page)
{
    auto it = std::find_if(m_deferredPages.begin(), m_deferredPages.end(),
                           [page](const DeferredPage& waiting) { return waiting.page == page; });
    if (it == m_deferredPages.end())
        return;
    // Out of the list first: what the page's building asks for may build
    // the other pages, never this one twice.
    DeferredPage waiting = std::move(*it);
    m_deferredPages.erase(it);
    if (!waiting.page)
        return;
    // A late page catches up with what the window has been through. Field lengths and standard
    // controls follow if Load has set them up, then the current record's values, then the grid
    // layouts if those were loaded. TabPageBuilt comes last and finds the page complete.
    waiting.build(*waiting.page);
    if (m_controlsSetUp) {
        SetFieldLengths(*this, waiting.page);
        InstallStandardControls(waiting.page);
    }
    if (m_data1->Recordset())
        m_data1->UpdateControls(waiting.page);
    if (m_layoutsLoaded)
        LoadGridLayouts(waiting.page);
    TabPageBuilt(waiting.tabs, waiting.tabs ? waiting.tabs->indexOf(waiting.page) : -1, *waiting.page);
}

bool RecordWindow::BuildDeferredPages()
{
    bool built = false;
    // The front entry is taken anew each time, since building one page may build and remove others
    // and an iterator would not survive that. The result tells Control whether a second search is
    // worthwhile.
    while (!m_deferredPages.empty()) {
        BuildWaitingPage(m_deferredPages.front().page);
        built = true;
    }
    return built;
}

// Looks the control up through Control, so it may build waiting pages. False means that no such
// control exists or that it is of another kind, and nothing was written.
bool RecordWindow::SetBoxText(const QString& objectName, const QString& text)
{
    QWidget* control = Control(objectName);
    if (auto* combo = qobject_cast<ui::BoundCombo*>(control)) {
        combo->SetText(text);
        return true;
    }
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        box->setText(text);
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
        return true;
    }
    return false;
}

// A missing control gives the same empty text as an empty box, so callers that must tell them
// apart have to ask Control first, as KeyBoxEmpty does.
QString RecordWindow::BoxText(const QString& objectName) const
{
    QWidget* control = Control(objectName);
    if (auto* combo = qobject_cast<ui::BoundCombo*>(control))
        return combo->Text();
    if (auto* box = qobject_cast<QLineEdit*>(control))
        return box->text();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    return QString();
}

// The key box decides when there is one, because it holds what was typed but not yet stored.
// Otherwise the first column is read, and no current record or a failed read counts as empty.
bool RecordWindow::KeyBoxEmpty() const
{
    if (!m_setup.keyBox.isEmpty() && Control(m_setup.keyBox))
        return BoxText(m_setup.keyBox).trimmed().isEmpty();
    try {
        db::Recordset* rs = m_data1->Recordset();
        if (!rs || !rs->IsOpen())
            return true;
        if (rs->EditMode() != db::EditMode::Add && (rs->AtBOF() || rs->AtEOF()))
            return true;
        return rs->Value(0).isNull() || rs->Text(0).trimmed().isEmpty();
    } catch (const db::Error&) {
        return true;
    }
}

void RecordWindow::ValidateRecord(int& action, bool& save)
{
    if (!m_setup.keyBox.isEmpty() || !m_setup.counter.isEmpty())
        StandardKeyRule(action, save);
}

// Decides by the action what happens to a record without a key. Most branches only clear save, so
// the move goes on and the record is not written; only a real store in an activated window reaches
// the drawing of a number or the refusal.
void RecordWindow::StandardKeyRule(int& action, bool& save)
{
    namespace A = ui::DataAction;
    const bool empty = KeyBoxEmpty();
    if (action == A::Find && empty) {
        save = false;
        return;
    }
    if (action == A::AddNew) {
        // Pending changes of the record left give way to the new one.
        save = false;
        return;
    }
    // Closing drops a new record without a key, also once the window has
    // begun to unload (its activated flag is cleared by then).
    if (empty && (action == A::Close || action == A::Unload)) {
        save = false;
        return;
    }
    // No key is drawn while the window loads or unloads: its own moves
    // never use a number.
    if (!m_activated)
        return;
    if (empty && action == A::MoveFirst) {
        save = false;
        return;
    }
    // What gets past this test is a wanted store with an empty key, such as the toolbar's save of
    // a new record.
    if (!empty || !save || action == A::Cancel)
        return;
    if (m_setup.counter.isEmpty()) {
        // The user types this window's keys: a record without one is not
        // stored.
        RefuseStore(action, save, m_setup.keyRequiredText);
        return;
    }
    DrawRecordKey(action, save);
}

// Cancels the store and notes why. During SaveRecord the message is kept and shown there after the
// update has returned; on any other road it is shown here. An empty message refuses silently.
void RecordWindow::RefuseStore(int& action, bool& save, const QString& message)
{
    action = ui::DataAction::Cancel;
    save = false;
    m_refused = true;
    m_refusalMessage = message;
    if (!m_saving && !message.isEmpty())
        ui::Msg::Show(this, message, ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, m_setup.saveTitle);
}

bool RecordWindow::DrawRecordKey(int& action, bool& save)
{
    // One number per record: a store that failed keeps the number it drew
    // for the next attempt.
    const std::int32_t number = m_drawnNumber != 0 ? m_drawnNumber : DrawNumber();
    if (number == 0) {
        // A counter that cannot serve gives no number: the record is not
        // stored under a made-up key.
        RefuseStore(action, save, SaveFailedText(db::err::Other, NoNumberText(m_setup.counter)));
        return false;
    }
    // The save argument is left set, so the data control goes on and stores the record with its
    // new key.
    WriteDrawnKey(number);
    return true;
}

// Asks the counter until a number is free in the table: with 7 and 8 already taken and 7 next, the
// third try returns 9. The result is 0 when the counter has none to give or 1000 numbers in a row
// were taken.
std::int32_t RecordWindow::DrawNumber()
{
    auto database = m_data1->Database();
    // A counter behind the table would hand out numbers that are taken;
    // those are passed over (a bounded number of times).
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::int32_t number = GetNextNumber(m_setup.counter);
        if (number == 0 || !m_setup.takenNumbersPassedOver || !database)
            return number;
        // The key must be formed as in WriteDrawnKey, or the test would look for a different key
        // from the one stored. With the format 00000 the number 42 becomes 00042.
        const QString key = m_setup.keyFormat.isEmpty() ? QString::number(number)
                                                        : db::jet::Format(QVariant(number), m_setup.keyFormat);
        try {
            auto taken = database->OpenRecordset(
                QStringLiteral("SELECT %2 FROM %1 WHERE %2 = ?").arg(JetName(m_setup.table), JetName(m_setup.keyField)),
                db::RecordsetType::Snapshot, {m_setup.numericKey ? QVariant(number) : QVariant(key)});
            if (taken->AtEOF())
                return number;
        } catch (const db::Error&) {
            // When the table cannot be read the number is used untested; a duplicate then shows at
            // the store, where SaveRecord draws again.
            return number;
        }
    }
    return 0;
}

// Notes the number before anything is written, so it can be given back even when the field refuses
// the value. m_savedKey is replaced as well, because SaveRecord uses it to find the record again
// and to name it in the caption.
void RecordWindow::WriteDrawnKey(std::int32_t number)
{
    m_drawnNumber = number;
    const QString key = m_setup.keyFormat.isEmpty() ? QString::number(number)
                                                    : db::jet::Format(QVariant(number), m_setup.keyFormat);
    m_savedKey = key;
    try {
        if (db::Recordset* rs = m_data1->Recordset()) {
            if (m_setup.numericKey)
                rs->SetValue(m_setup.keyField, number);
            else
                rs->SetValue(m_setup.keyField, key);
        }
    } catch (const db::Error&) {
    }
    // The key box shows (and writes) the same key.
    if (!m_setup.keyBox.isEmpty() && m_setup.drawnKeyShownAtOnce)
        SetBoxText(m_setup.keyBox, key);
}

// Without a return counter the number is simply forgotten. Setting it to 0 keeps the same number
// from being returned twice.
void RecordWindow::GiveBackDrawnNumber()
{
    if (!m_setup.returnCounter.isEmpty())
        ReturnNumber(m_setup.returnCounter, m_drawnNumber);
    m_drawnNumber = 0;
}

// An error about a required field names that field by its label; any other gives its own text and
// number, as in "The text (17)."
QString RecordWindow::SaveFailedText(int number, const QString& text) const
{
    const QString head = QStringLiteral("An error occurred while trying to save the current ") + m_setup.saveFailedNoun
                         + QStringLiteral(".\n\n");
    if (const QString field = db::Error(number, text).RequiredField(); !field.isEmpty())
        return head + FilledInText(field, QStringLiteral("saved"));
    return head + text + QStringLiteral(" (") + QString::number(number) + QStringLiteral(").");
}

// Finds the bound control of the field and then the label whose buddy it is: "&Name:" becomes
// "Name". Without such a label the field's own name is returned, so the message still says which
// one is meant.
QString RecordWindow::FieldLabelText(const QString& field) const
{
    for (QWidget* box : findChildren<QWidget*>()) {
        const ui::BoundControl* bound = ui::BoundControl::From(box);
        if (!bound || bound->DataField().compare(field, Qt::CaseInsensitive) != 0)
            continue;
        for (const QLabel* label : findChildren<QLabel*>()) {
            if (label->buddy() != box)
                continue;
            QString text = label->text().remove(u'&').trimmed();
            if (text.endsWith(u':'))
                text.chop(1);
            return text;
        }
    }
    return field;
}

// With the label "Name", the noun "Item" and the deed "saved" this gives "Name must be filled in
// before the item is saved."
QString RecordWindow::FilledInText(const QString& field, const QString& deed) const
{
    return FieldLabelText(field) + QStringLiteral(" must be filled in before the ") + m_setup.noun.toLower()
           + QStringLiteral(" is ") + deed + QLatin1Char('.');
}

void RecordWindow::AddNewRecord()
{
    m_data1->AddNew();
    // OnValidate may have refused the add, so the hook runs only when a new record was really
    // begun.
    if (IsAdding())
        NewRecordStarted();
}

// Stores a renamed record together with the rows that carry its key. True tells OnValidate that
// the store is done, and it then clears save so the row is not written a second time; false leaves
// the store to the data control.
bool RecordWindow::StoreRenamedWithChildRows()
{
    if (IsAdding() || m_setup.keyBox.isEmpty() || m_data1->ReadOnly())
        return false;
    bool follow = false;
    for (const RecordChildRows& child : m_setup.childRows)
        follow = follow || child.followsRename;
    // The record set still gives the stored key while the box holds the typed one. Both are
    // needed, the old one to find the child rows and the new one to write into them.
    const QString stored = CurrentKey();
    const QString renamed = BoxText(m_setup.keyBox);
    auto database = m_data1->Connection();
    if (!follow || stored.isEmpty() || renamed == stored || !database)
        return false;
    db::Transaction trans(*database);
    // The record goes first, then its children: after A1 is changed to A2 in the box, the record
    // is stored as A2 and child rows holding A1 are set to A2. Nothing is committed until all the
    // updates have succeeded.
    m_data1->UpdateRecord();
    for (const RecordChildRows& child : m_setup.childRows)
        if (child.followsRename)
            database->Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                                  .arg(JetName(child.table), JetName(child.keyColumn)),
                              {renamed, stored});
    trans.Commit();
    return true;
}

// Stores the current record and returns whether it is in the table. After the update it deals in
// turn with a refusal, a duplicate number, a failure and success; SaveFinished is called once on
// every return.
bool RecordWindow::SaveRecord()
{
    if (!MayChangeRecords()) {
        // Reached only by a direct call: the screen goes back to the row.
        try {
            m_data1->CancelUpdate();
        } catch (const db::Error&) {
        }
        SaveFinished(false);
        return false;
    }
    ui::WaitCursor wait;
    // Both states are read before the update, because drawing a key fills the box and a stored
    // record is no longer being added.
    const bool keyWasEmpty = KeyBoxEmpty();
    const bool adding = IsAdding();
    m_savedKey = m_setup.keyBox.isEmpty() ? CurrentKey() : BoxText(m_setup.keyBox).trimmed();
    m_refused = false;
    m_refusalMessage.clear();
    // While this is set RefuseStore holds its message back, so the user reads it once, after the
    // update has ended.
    m_saving = true;
    std::optional<db::Error> failure;
    try {
        db::Recordset* rs = m_data1->Recordset();
        // Thrown inside the try, so having no record is reported like any failed store. A new
        // record is exempt, since it does not stand on a row.
        if (!rs || !rs->IsOpen() || (!adding && (rs->AtBOF() || rs->AtEOF())))
            throw db::Error(db::err::NoCurrentRecord, QStringLiteral("No current record."));
        m_data1->Update();
    } catch (const db::Error& error) {
        // Kept instead of reported at once, because the duplicate loop below may still turn it
        // into a success.
        failure = error;
    }
    m_saving = false;
    if (TakeConcurrencyRefusal() || (m_refused && !failure)) {
        // Another user's change has been reported and the list refreshed,
        // or the validate step refused the store: said once, the record
        // stays as it is on screen.
        if (m_refused && !m_refusalMessage.isEmpty())
            ui::Msg::Show(this, m_refusalMessage, ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, m_setup.saveTitle);
        SaveFinished(false);
        return false;
    }
    // Waiting events are handled, but not clicks or keys, so the user cannot start another action
    // between the store and what follows.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The counter was behind the table after all (another desk stored the
    // number meanwhile): the following numbers are taken until one is free
    // or the counter has none to give.
    while (failure && failure->number() == db::err::DuplicateKey && m_setup.takenNumbersPassedOver && adding
           && IsAdding() && m_drawnNumber != 0) {
        // If 7 proved to be a duplicate, 8 is drawn, written and stored. Success clears the
        // failure and ends the loop; another duplicate goes round again, and any other error ends
        // it as a failure. The refused 7 is not given back, since another record has it.
        const std::int32_t next = GetNextNumber(m_setup.counter);
        if (next == 0)
            break;
        try {
            WriteDrawnKey(next);
            m_data1->UpdateRecord();
            failure.reset();
        } catch (const db::Error& error) {
            failure = error;
        }
    }
    // An update that ended without an error but left the record in add mode has stored nothing, so
    // it is turned into a failure here.
    if (!failure && adding && IsAdding())
        failure = db::Error(db::err::Other, QStringLiteral("The record was not stored."));
    if (failure) {
        if (m_drawnNumber != 0) {
            // The number goes back; the record keeps its edits and gets a
            // fresh one at its next write.
            GiveBackDrawnNumber();
            try {
                if (db::Recordset* rs = m_data1->Recordset(); rs && rs->EditMode() == db::EditMode::Add)
                    rs->SetValue(m_setup.keyField, QVariant());
            } catch (const db::Error&) {
            }
            // Only a box that was empty before the save is emptied again; a key that stood there
            // earlier stays.
            if (!m_setup.keyBox.isEmpty() && keyWasEmpty && m_setup.drawnKeyShownAtOnce)
                SetBoxText(m_setup.keyBox, QString());
        }
        if (IsConcurrencyError(failure->number()))
            ReportDataError(failure->number(), failure->text());
        else
            ui::Msg::Show(this, SaveFailedText(failure->number(), failure->text()), ui::Msg::Buttons::Ok,
                          ui::Msg::Icon::Exclamation, m_setup.saveTitle);
        SaveFinished(false);
        return false;
    }
    // Must come before the refresh: that ends in a reposition, and OnReposition would give a
    // number still held here back to the counter although a stored record uses it.
    m_drawnNumber = 0;
    try {
        if (keyWasEmpty || adding) {
            // Others' new records come in; this one is found again.
            m_data1->Refresh();
        }
        // With >= the search also lands somewhere useful when the saved key is missing from the
        // list, for instance because a filter leaves it out.
        if (m_setup.findAtOrAfterEverySave) {
            const QString criteria = KeyCriteria(m_savedKey, QStringLiteral(">="));
            if (!criteria.isEmpty())
                m_data1->FindFirst(criteria);
        } else if (keyWasEmpty || adding) {
            GoToKey(m_savedKey);
        }
        // Set after the moves, since OnReposition can empty the caption. An error in this block is
        // ignored and the result stays true, because the record is already stored.
        m_data1->SetCaption(m_setup.noun + QLatin1Char(' ') + m_savedKey + QStringLiteral(" saved."));
    } catch (const db::Error&) {
    }
    SaveFinished(true);
    return true;
}

// Drops a new record outright, or deletes a stored one after a save and a question. Afterwards the
// window stands on a neighbouring record or, where the setup asks for it, on a new one.
void RecordWindow::DeleteRecord()
{
    if (IsAdding()) {
        // A record never stored is only dropped: nothing is written and no
        // number drawn.
        m_data1->CancelUpdate();
        m_data1->MoveLast();
        if (m_setup.newRecordWhenEmptyAfterDelete && RecordCountHint() == 0)
            AddNewRecord();
        return;
    }
    if (CurrentKey().isEmpty())
        return;
    // Pending edits are stored first, so a record that another user has changed, or one that
    // cannot be stored, is reported there and not deleted.
    if (!SaveRecord())
        return;
    // Read again, because the save may have given the record another key or moved the window.
    const QString key = CurrentKey();
    if (key.isEmpty())
        return;
    if (ui::Msg::Show(this,
                      QStringLiteral("Deleting ") + m_setup.deleteNoun + QStringLiteral(": ") + key
                          + QStringLiteral(" from database.\n\nAre you sure?"),
                      ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, m_setup.deleteTitle)
        != ui::Msg::Answer::Yes)
        return;
    auto database = m_data1->Connection();
    if (!database)
        return;
    // A numeric key is bound as a number, so it is compared in the type of its column.
    const QVariant value = m_setup.numericKey ? QVariant(key.toLongLong()) : QVariant(key);
    try {
        // The record, its child rows and its object links go together or
        // not at all.
        db::Transaction trans(*database);
        // Child rows are handled before their record. Clear keeps a row and sets its key column to
        // Null; otherwise the row is deleted.
        for (const RecordChildRows& child : m_setup.childRows)
            database->Execute((child.action == RecordChildRows::Action::Clear
                                   ? QStringLiteral("UPDATE %1 SET %2 = Null WHERE %2 = ?")
                                   : QStringLiteral("DELETE FROM %1 WHERE %2 = ?"))
                                  .arg(JetName(child.table), JetName(child.keyColumn)),
                              {value});
        // The links are found by table name and by the key as text, even where the table's own key
        // is numeric.
        if (!m_setup.objectLinkTable.isEmpty())
            database->Execute(QStringLiteral("DELETE FROM [Object_Links] WHERE [TableName] = ? AND [RecordKey] = ?"),
                              {m_setup.objectLinkTable, key});
        database->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(JetName(m_setup.table), JetName(m_setup.keyField)),
                          {value});
        trans.Commit();
    } catch (const db::Error& error) {
        const bool locked = error.number() == db::err::Locked;
        ui::Msg::Show(this,
                      locked ? QStringLiteral("Unable to delete ") + m_setup.deleteNoun + QStringLiteral(": ") + key
                                   + QStringLiteral(".\nIt is locked by another user.")
                             : QStringLiteral("An error occurred while trying to delete the current ") + m_setup.deleteNoun
                                   + QStringLiteral(".\n\n") + error.text() + QStringLiteral(" (")
                                   + QString::number(error.number()) + QStringLiteral(")."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, m_setup.deleteTitle);
        // Leaves without a commit; list and position stay as they were.
        return;
    }
    m_data1->Refresh();
    // The record that followed it in key order, else the last one.
    if (db::Recordset* rs = m_data1->Recordset(); rs && rs->IsOpen() && !(rs->AtBOF() && rs->AtEOF())) {
        // With keys 10, 20 and 30, deleting 20 finds 30. After deleting 30 nothing matches, so the
        // move to the last record shows 20. A key that gives no condition also ends at the last
        // record.
        const QString criteria = KeyCriteria(key, QStringLiteral(">="));
        if (!criteria.isEmpty())
            m_data1->FindFirst(criteria);
        if (criteria.isEmpty() || m_data1->NoMatch())
            m_data1->MoveLast();
    }
    m_data1->SetCaption(m_setup.noun + QLatin1Char(' ') + key + QStringLiteral(" deleted."));
    RecordDeleted(key);
    if (m_setup.newRecordWhenEmptyAfterDelete && RecordCountHint() == 0) {
        // Starting the new record may reposition and empty the caption, so the note about the
        // deletion is kept and put back.
        const QString caption = m_data1->Caption();
        AddNewRecord();
        m_data1->SetCaption(caption);
    }
}

// Fills a send form from a user's row and the given subject. With no user id the address fields
// are left for the user to fill in.
void RecordWindow::SendRecordAsMessage(const QString& subject, const QString& userId)
{
    QPointer<SendForm> form = new SendForm(window());
    form->setWindowFlag(Qt::Window);
    form->LoadForm();
    if (!userId.isEmpty()) {
        const QString address = LookupFieldValue(QStringLiteral("Users"), userId, 11);
        form->SendName()->setText(userId);
        form->CustomerName()->setText(LookupFieldValue(QStringLiteral("Users"), userId, 1));
        form->SetDeliveryTag(0, address);
        // One address serves the first two delivery ways, and the third is left empty. This is
        // done before the delivery option is chosen below.
        form->SetDeliveryTag(1, address);
        form->SetDeliveryTag(2, QString());
        form->AddressText()->setText(address);
    }
    form->SubjectText()->setText(subject);
    form->ChooseDeliveryOption(0);
    // With preview off the message goes out without the form being shown.
    if (deskSettings().ApplicationPreview != 0)
        form->ShowModal();
    else
        form->SendCurrentMessage();
}

// The key stays empty for a new record, at either end of the list or after a failed read, and the
// link dialog is called with it all the same.
void RecordWindow::LinkObject()
{
    QString key;
    db::Recordset* rs = m_data1->Recordset();
    try {
        if (rs && rs->IsOpen() && !rs->AtBOF() && !rs->AtEOF() && !IsAdding())
            key = rs->Text(0);
    } catch (const db::Error&) {
    }
    frmOLE::ManageObjectLink(this, m_setup.objectLinkTable, key);
}

// Lets the user pick a row of Users, starting from the id on screen or, by name, from the box the
// setup names. False means nothing was chosen and the UserId box is unchanged; on true the caller
// still has to fill in the other details.
bool RecordWindow::FindUser(bool byName)
{
    const QString caption = byName ? QStringLiteral("User Name") : QStringLiteral("User Id");
    QString start;
    if (!byName)
        start = BoxText(QStringLiteral("UserId"));
    else if (!m_setup.userNameStart.isEmpty())
        start = BoxText(m_setup.userNameStart);
    QWidget* userBox = Control(QStringLiteral("UserId"));
    QWidget* button = Control(QStringLiteral("ExtButton(0)"));
    // The search window takes its left edge from the id box and its top from the first search
    // button; a missing control counts as 0.
    const QPoint topLeft(userBox ? userBox->mapToGlobal(QPoint(0, 0)).x() : 0,
                         button ? button->mapToGlobal(QPoint(0, 0)).y() : 0);
    const QString chosen = RunFindValue(this, QStringLiteral("Users"), caption, start, topLeft,
                                        byName ? QStringLiteral("User Name") : QStringLiteral("PrimaryKey"));
    QCoreApplication::processEvents();
    ReleaseLocks(m_data1);
    if (chosen.isEmpty())
        return false;
    SetBoxText(QStringLiteral("UserId"), chosen);
    return true;
}

void RecordWindow::FillUserDetails(const QString& userId)
{
    for (const UserDetailBox& detail : m_setup.userDetails) {
        const QString value = LookupFieldValue(QStringLiteral("Users"), userId, detail.column);
        // A box marked this way keeps its text when the user's row has nothing for it; other boxes
        // are emptied, so no details of an earlier user remain in them.
        if (detail.onlyWhenNotEmpty && value.isEmpty())
            continue;
        SetBoxText(detail.box, value);
    }
    // A text in this column is shown as a warning, after the boxes have been filled.
    const QString warning = LookupFieldValue(QStringLiteral("Users"), userId, 9);
    if (!warning.isEmpty()) {
        QApplication::beep();
        ui::Msg::Show(this, warning, ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("User Warning"));
    }
}

// The numbers are positions in the setup's list of tips, not places on screen, so toolbarOrder can
// move buttons without changing what they do. The shortcuts set up in the constructor rely on 1
// and 2 here. Other indexes do nothing.
void RecordWindow::ToolbarAction(int index)
{
    switch (index) {
    case 0: AddNewRecord(); break;
    case 1: SaveRecord(); break;
    case 2: SearchRecords(); break;
    case 3: FilterRecordList(); break;
    case 4: PrintRecord(); break;
    case 5: SendRecordMessage(); break;
    case 6: UndoChanges(); break;
    case 7: DeleteRecord(); break;
    case 8: RefreshRecordList(); break;
    default: break;
    }
}

} // namespace orvane
