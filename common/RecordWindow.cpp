#include "common/RecordWindow.h"

#include "common/Binding.h"
#include "common/FilterForm.h"
#include "common/FilterSql.h"
#include "common/FindRecord.h"
#include "common/GridLayout.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/Twips.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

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

bool IsConcurrencyError(int number)
{
    return number == db::err::RecordDeleted || number == db::err::ChangedByAnotherUser;
}

} // namespace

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
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setAccessibleName(m_setup.toolTips.at(i).trimmed());
        button->setIconSize(QSize(20, 20));
        connect(button, &QToolButton::toggled, this, [this, i](bool down) { OnToolButton(i, down); });
        m_buttons[size_t(i)] = button;
    }
    std::vector<int> order = m_setup.toolbarOrder;
    if (order.empty())
        for (int i = 0; i < count; ++i)
            order.push_back(i);
    for (int index : order)
        if (index >= 0 && index < count)
            m_toolbarLayout->addWidget(m_buttons[size_t(index)]);
        else if (index < 0)
            m_toolbarLayout->addSpacing(12);
    m_toolbarLayout->addStretch(1);

    m_data1 = new ui::DataControl(this);
    m_data1->setObjectName(QStringLiteral("Data1"));
    connect(m_data1, &ui::DataControl::Validate, this, &RecordWindow::OnValidate);
    connect(m_data1, &ui::DataControl::Reposition, this, &RecordWindow::OnReposition);
    connect(m_data1, &ui::DataControl::Error, this, &RecordWindow::OnDataError);
    connect(m_data1, &ui::DataControl::RecordStored, this,
            [this](const QByteArray& bookmark, bool wasNew) {
                if (!wasNew)
                    TakeSnapshot();
                RecordStored(bookmark, wasNew);
            });
}

RecordWindow::~RecordWindow() = default;

QToolButton* RecordWindow::toolbutton(int index) const
{
    if (index < 0 || index >= int(m_buttons.size()))
        return nullptr;
    return m_buttons[size_t(index)];
}

void RecordWindow::KeepGridLayout(ui::Grid* grid, const QString& section)
{
    m_grids.push_back({grid, section});
}

void RecordWindow::Load()
{
    session().CurrentTableName = m_setup.table;
    BindFormToTable(*this);
    resize(ui::Twips::ToPixels(m_setup.widthTwips, m_setup.heightTwips));
    SetFieldLengths(*this);
    m_activated = false;
    try {
        ShowAllRecords();
    } catch (const db::Error&) {
        // The window opens empty; refresh or filter can try again.
    }
}

void RecordWindow::ShowAllRecords()
{
    SetRecordSourceAndRefresh(m_setup.table);
}

void RecordWindow::SetRecordSourceAndRefresh(const QString& source)
{
    m_data1->SetRecordSource(source);
    m_data1->Refresh();
}

void RecordWindow::FirstActivate()
{
    for (const auto& entry : m_grids)
        if (entry.grid)
            LoadGridLayout(*entry.grid, entry.section);
    try {
        FirstActivation();
    } catch (const db::Error&) {
    }
    ReleaseLocks(m_data1);
    if (OpenerKey().isEmpty()) {
        try {
            m_data1->MoveLast();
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

void RecordWindow::QueryUnload(bool& cancel, ui::UnloadMode mode)
{
    for (const auto& entry : m_grids)
        if (entry.grid)
            SaveGridLayout(*entry.grid, entry.section);
    m_activated = false;
}

void RecordWindow::OnToolButton(int index, bool down)
{
    if (!down)
        return;
    QToolButton* button = toolbutton(index);
    Guarded([&] { ToolbarAction(index); });
    if (button) {
        const QSignalBlocker block(button);
        button->setChecked(false);
    }
}

void RecordWindow::OnValidate(int& action, bool& save)
{
    // Another user may have changed or deleted the record since it was
    // shown: storing the edits now would silently undo their work.
    if (!m_reporting)
        m_concurrencyRefused = false;
    if (save && !IsAdding() && action != ui::DataAction::Close && action != ui::DataAction::Unload) {
        if (const int changed = CheckRecordAsShown()) {
            action = ui::DataAction::Cancel;
            save = false;
            m_concurrencyRefused = true;
            ReportDataError(changed, QString());
            return;
        }
    }
    ValidateRecord(action, save);
}

bool RecordWindow::TakeConcurrencyRefusal()
{
    const bool refused = m_concurrencyRefused;
    m_concurrencyRefused = false;
    return refused;
}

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
            const int at = now->FieldIndex(rs->FieldName(i));
            if (at < 0)
                continue;
            const QVariant value = now->Value(at);
            const QVariant& shown = m_shownValues.at(i);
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
    TakeSnapshot();
    if (!KeepCaptionOnReposition())
        m_data1->SetCaption(QString());
    RecordShown();
}

void RecordWindow::OnDataError(int number, const QString& text, bool& showDefault)
{
    if (!IsConcurrencyError(number))
        return;
    showDefault = false;
    ReportDataError(number, text);
}

QString RecordWindow::ChangedByAnotherUserText() const
{
    return QStringLiteral("This record has been deleted by another process.");
}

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

void RecordWindow::ReportDataError(int number, const QString& text)
{
    if (!IsConcurrencyError(number)) {
        ui::Msg::Show(this, db::Error(number, text).message(), ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation);
        return;
    }
    if (m_reporting)
        return;
    m_reporting = true;
    ui::Msg::Warn(this, ChangedByAnotherUserText(), Caption());
    // Their change stands: drop what this window had pending and show the
    // list as it now is, on the same key when the record is still there.
    const QString key = CurrentKey();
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

QString RecordWindow::KeyCriteria(const QString& key) const
{
    const QString field = QLatin1Char('[') + m_setup.keyField + QLatin1Char(']');
    if (!m_setup.numericKey)
        return field + QLatin1Char('=') + SqlTextLiteral(key);
    bool ok = false;
    const qlonglong number = key.trimmed().toLongLong(&ok);
    if (!ok)
        return QString();
    return field + QLatin1Char('=') + QString::number(number);
}

bool RecordWindow::GoToKey(const QString& key)
{
    const QString criteria = KeyCriteria(key);
    if (criteria.isEmpty() || !m_data1->Recordset())
        return false;
    m_data1->FindFirst(criteria);
    return !m_data1->NoMatch();
}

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

void RecordWindow::FilterRecordList()
{
    FilterForm filter(this);
    filter.LoadForm();
    filter.SetTag(Tag());
    if (!m_lastFilter.isEmpty())
        filter.SetFiltersTag(m_lastFilter);
    // The record window shows its own fields: no choice of fields here.
    filter.lblShowFields()->hide();
    filter.lstShowFields()->hide();
    filter.showcommand(0)->hide();
    filter.showcommand(1)->hide();
    session().DialogValues[1].clear();
    filter.ShowModal();
    QString statement = filter.Tag();
    if (!statement.isEmpty()) {
        if (!filter.FiltersTag().isEmpty())
            m_lastFilter = filter.FiltersTag();
        if (SetCheckedRecordSource(*this, statement)) {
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
    m_data1->CancelUpdate();
    m_data1->MoveLast();
}

} // namespace orvane
