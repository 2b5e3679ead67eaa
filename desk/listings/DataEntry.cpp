/*
 * Runs the grid editor for whichever table the session names when the window loads; that name is
 * kept in Tag and steers every later step. Load binds the data, and FirstActivate then sets up the
 * columns, which must exist by then. Edits reach the table through the data control, whose
 * Validate signal passes through OnValidate for the rights check and password hashing, whether the
 * save began at the toolbar or in the grid. m_count holds the last record count for the toolbar
 * and the printed listing, and m_saving tells RecordStored that SaveCurrentRecord will show an
 * added row itself.
 */
#include "desk/listings/DataEntry.h"

#include "common/Binding.h"
#include "common/FindValue.h"
#include "common/GridLayout.h"
#include "common/LoginSession.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/listings/AdminTables.h"
#include "desk/listings/ListDelete.h"
#include "desk/listings/ListFrame.h"
#include "desk/listings/ListFind.h"
#include "desk/listings/ListToolbar.h"
#include "desk/listings/LookupColumns.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/RecordsetModel.h"
#include "ui/Twips.h"
#include "ui/WaitCursor.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvane {

namespace {

// In twips, 1440 to the inch: at 96 dots per inch, 15 twips make a pixel and the bar is 21 pixels
// high.
constexpr double kDataHeight = 315;

QString SaveErrorText(const db::Error& error)
{
    return QStringLiteral("An error occurred while trying to save current record.\n\n") + error.text()
        + QStringLiteral(" (") + QString::number(error.number()) + QStringLiteral(").");
}

} // namespace

DataEntry::DataEntry(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("DataEntry"));
    SetCaption(QStringLiteral("Data Entry"));
    SetKeyPreview(true);
    SetDeleteOnUnload(true);

    m_toolbar = new ListToolbar(ListToolbar::Use::Editor, this);
    m_data = new ui::DataControl(this);
    m_data->setObjectName(QStringLiteral("Data1"));
    m_data->SetBackColor(EditorNoFilterColour());
    m_data->setFixedHeight(ui::Twips::ToPixelsY(kDataHeight));

    m_grid = new ui::Grid(this);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid->SetDataSource(m_data);
    m_grid->SetAllowUpdate(true);
    m_grid->SetAllowAddNew(true);
    m_toolbar->HideTipOver(m_grid->viewport());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_data);

    connect(m_toolbar, &ListToolbar::Pressed, this, &DataEntry::ButtonPressed);
    // A double click on a row acts as toolbar button 1, which saves the current record.
    connect(m_grid, &ui::Grid::RowDoubleClicked, this, [this](int) { m_toolbar->PressButton(1); });
    connect(m_grid, &ui::Grid::ButtonClicked, this, &DataEntry::CellButtonClicked);
    connect(m_data, &ui::DataControl::Validate, this, &DataEntry::OnValidate);
    connect(m_data, &ui::DataControl::Reposition, this, &DataEntry::OnReposition);
    // A row added through the grid is read again with the others (the
    // grid's copies of the record set were taken before it existed), and
    // counts as it is stored.
    connect(m_data, &ui::DataControl::RecordStored, this, [this](const QByteArray&, bool wasNew) {
        // Queued, so the refresh runs after the data control has finished storing and not in the
        // middle of its own signal. Saves made by SaveCurrentRecord are left out, or the list
        // would be read twice.
        if (wasNew && !m_saving)
            QMetaObject::invokeMethod(this, &DataEntry::ShowAddedRow, Qt::QueuedConnection);
    });

    resize(ui::Twips::ToPixelsX(6690), ui::Twips::ToPixelsY(4140));
}

// Qt would otherwise delete the children in the base class destructor, after this class's members
// are destroyed. Deleting a child by hand also removes it from its parent, so it is not deleted
// twice.
DataEntry::~DataEntry()
{
    // The grid and its model go first: the data control's end must not
    // reach this window once its members are gone.
    delete m_grid;
}

void DataEntry::Load()
{
    BindFormToTable(*this);
    // The session's table name is copied because it belongs to the whole session, while this
    // window must keep to its own table for as long as it is open.
    SetTag(session().CurrentTableName);
}

void DataEntry::FirstActivate()
{
    const QString table = Tag();
    LoadGridLayout(*m_grid, table);
    // One entry for each grid column, empty where the column has no list to choose from;
    // CellButtonClicked looks tables up here by column index.
    m_findTables = QStringList();
    for (int i = 0; i < m_grid->ColumnCount(); ++i)
        m_findTables << QString();
    SetLookupColumns(*m_grid, table, m_findTables);
    SetTextColumnWidths(*m_grid);
    if (table.compare(QLatin1String("System_Users"), Qt::CaseInsensitive) == 0)
        HidePasswordColumn(*m_grid);
    // The set-up stays through refreshes and filters.
    if (ui::RecordsetModel* model = m_grid->BoundModel())
        model->SetHoldFields(true);
    ShowRecordCount();
    // The Priority table starts in its second column; the count is checked first because column 1
    // may not exist.
    if (table.compare(QLatin1String("Priority"), Qt::CaseInsensitive) == 0 && m_grid->ColumnCount() > 1)
        m_grid->SetCurrentColumn(1);
}

void DataEntry::Unload(bool& cancel)
{
    SaveGridLayout(*m_grid, Tag());
    RebuildEscalationAfter(Tag());
}

void DataEntry::KeyDown(int key, Qt::KeyboardModifiers, bool& consumed)
{
    if (ShowListHelp(*this, key))
        consumed = true;
}

void DataEntry::ButtonPressed(int index)
{
    switch (index) {
    case 0: MoveToNewRow(); break;
    case 1: SaveCurrentRecord(); break;
    case 2: DeleteCurrentRecord(); break;
    case 3: SearchRecords(); break;
    case 4:
        FilterRecordList();
        // A filter changes how many rows are listed, and OnReposition only repeats the stored
        // count, so it is counted anew here.
        ShowRecordCount();
        break;
    case 5: PrintListing(); break;
    case 6: RefreshList(); break;
    default: break;
    }
}

// True for tables outside the administration set, whoever the user is. A refusal shows its own
// message, so callers just stop.
bool DataEntry::MayChange()
{
    if (!NeedsAdminRight(Tag()) || HasAdminRight())
        return true;
    ui::Msg::Warn(this, AdminRightText(Tag()), Caption());
    return false;
}

void DataEntry::OnValidate(int& action, bool& save)
{
    // Nothing is about to be written, so no rights message appears when a user merely moves
    // through a protected table.
    if (!save || action == ui::DataAction::Cancel)
        return;
    if (!MayChange()) {
        // Nothing is written: the edit is dropped and the row shows again.
        save = false;
        return;
    }
    // Hashing must happen here, while the typed text is still in the edit buffer and before it is
    // stored. With EditMode None there is no buffer to change. A failed hash cancels the action,
    // so the plain password does not reach the table.
    db::Recordset* record = m_data->Recordset();
    if (record && Tag().compare(QLatin1String("System_Users"), Qt::CaseInsensitive) == 0
        && record->EditMode() != db::EditMode::None && !HashTypedPassword(*record)) {
        ui::Msg::Warn(this, QStringLiteral("Unable to store the password: it could not be hashed."),
                      QStringLiteral("Save Error"));
        action = ui::DataAction::Cancel;
    }
}

void DataEntry::OnReposition()
{
    // Uses the stored count, because counting again at every move would cost a pass over the
    // records each time.
    m_toolbar->SetRecordCount(m_count);
}

void DataEntry::MoveToNewRow()
{
    // A cell still being typed into goes into its row before the move.
    m_grid->CommitEdit();
    // Failing to reach the last row is ignored, so the grid still goes to its new row.
    try {
        m_data->MoveLast();
    } catch (const db::Error&) {
    }
    m_grid->MoveToNewRow();
    m_grid->setFocus();
}

void DataEntry::ShowSaveError(const QString& message)
{
    ui::Msg::Show(this, message, ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Save Error"));
}

bool DataEntry::SaveCurrentRecord()
{
    // A cell still open in its editor goes into the record first.
    m_grid->CommitEdit();
    db::Recordset* record = m_data->Recordset();
    if (!record)
        return false;
    // Read before Update, because a successful save ends the add and the mode no longer tells a
    // new row from an edited one.
    const bool adding = record->EditMode() == db::EditMode::Add;
    // Has to be cleared on both ways out below; left set, rows added later through the grid would
    // not be read in.
    m_saving = true;
    try {
        m_data->Update();
    } catch (const db::Error& error) {
        m_saving = false;
        // What was typed stays in the row for the user to correct.
        ShowSaveError(SaveErrorText(error));
        return false;
    }
    m_saving = false;
    // Update can also return without an exception when OnValidate cancels it. The mode is then
    // still Add, and refreshing would throw away what was typed, so the list is read again only
    // once the edit has ended.
    if (adding && m_data->Recordset()->EditMode() == db::EditMode::None)
        ShowAddedRow();
    return false;
}

void DataEntry::ShowAddedRow()
{
    try {
        m_data->Refresh();
        m_data->MoveLast();
    } catch (const db::Error&) {
    }
    ShowRecordCount();
}

bool DataEntry::DeleteCurrentRecord()
{
    // Asked before anything else, since a delete does not depend on OnValidate for this check.
    if (!MayChange())
        return false;
    DeleteContext context;
    context.window = this;
    context.data = m_data;
    context.grid = m_grid;
    context.table = Tag();
    context.withChildRows = false;
    context.refresh = [this] { m_data->Refresh(); };
    orvane::DeleteCurrentRecord(context);
    // An emptied table begins a new row; otherwise the last row is current.
    db::Recordset* rows = m_data->Recordset();
    try {
        // Being before the first and after the last record at once means that the record set is
        // empty.
        if (rows && rows->AtBOF() && rows->AtEOF())
            m_grid->MoveToNewRow();
        else
            m_data->MoveLast();
    } catch (const db::Error&) {
    }
    m_grid->setFocus();
    return false;
}

void DataEntry::SearchRecords()
{
    // The orvane:: prefix is needed: inside the class the plain name finds this member, which
    // hides the free function.
    orvane::SearchRecords(*this, *m_data, GridFindTarget(*m_grid));
}

bool DataEntry::FilterRecordList()
{
    return orvane::FilterRecordList(*this, *m_data, m_grid, m_lastFilter, EditorNoFilterColour());
}

bool DataEntry::PrintListing()
{
    return orvane::PrintListing(*this, *m_data, m_grid, m_count);
}

void DataEntry::RefreshList()
{
    try {
        m_data->Refresh();
    } catch (const db::Error&) {
    }
}

bool DataEntry::ShowRecordCount()
{
    m_count = CountRecords(*m_data);
    m_toolbar->SetRecordCount(m_count);
    return false;
}

void DataEntry::CellButtonClicked(int column)
{
    if (column < 0 || column >= m_grid->ColumnCount())
        return;
    const ui::GridColumn& c = m_grid->Column(column);
    // Such a column has its own list of values in the grid, so no search window is opened for it.
    if (!c.valueItems.empty())
        return;
    const QString table = column < m_findTables.size() ? m_findTables.at(column) : QString();
    if (table.isEmpty()) {
        ui::Msg::Warn(this, QStringLiteral("No items found in drop down list."), QStringLiteral("Show Record List"));
    } else {
        // CurrentRow can be negative when no row is current; the first row is used then.
        const int row = std::max(0, m_grid->CurrentRow());
        const QModelIndex index = m_grid->model()->index(row, column);
        const QPoint cell(m_grid->columnViewportPosition(column), m_grid->rowViewportPosition(row));
        // Screen position of the cell's top left corner, moved down by the toolbar's height, for
        // placing the search window.
        const QPoint topLeft = m_grid->viewport()->mapToGlobal(cell) + QPoint(0, m_toolbar->height());
        const QString caption = m_grid->ColumnCaption(column);
        const QString chosen = RunFindValue(this, table, caption, index.data(Qt::EditRole).toString(), topLeft);
        // An empty result means nothing was chosen and the cell keeps its value. A choice goes in
        // through the model like a typed edit.
        if (!chosen.isEmpty())
            m_grid->model()->setData(index, chosen, Qt::EditRole);
    }
    if (auto database = m_data->Database())
        database->Idle();
}

} // namespace orvane
