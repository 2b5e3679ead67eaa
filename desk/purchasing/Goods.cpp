/*
 * Books an order's delivered goods and lets the user complete the resulting units in a modal grid.
 * RunGoodsBooking stores the units first and opens the dialog on them afterwards, so Cancel has to
 * undo a booking that is already committed. The dialog reports its result through its tag, which
 * AcceptClicked sets and CancelClicked empties. SetTableFormat and CellButtonClicked share
 * m_findTables, which holds one lookup table name per grid column.
 */
#include "desk/purchasing/Goods.h"

#include "common/CentreForm.h"
#include "common/FindValue.h"
#include "common/Session.h"
#include "desk/listings/LookupColumns.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/Twips.h"
#include "ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane::purchasing {

namespace {

// The layout of one grid column. In kind, 1 means a yes/no cell and 2 a lookup; byFind then
// chooses the value finder over a drop-down list. Found stays false when the column has no row,
// and the caller skips it.
struct ColumnFormat {
    bool found = false;
    int width = 0;
    int kind = 0;
    QString lookupTable;
    bool byFind = false;
};

// The grid caption is the search key, so a column whose caption differs from its ColumnName gets
// no format.
ColumnFormat columnFormat(db::Database& database, const QString& caption)
{
    ColumnFormat f;
    try {
        auto rs = database.OpenRecordset(
            QStringLiteral("SELECT ColumnWidth, ColumnKind, LookupTable, LookupByFind FROM Table_Columns "
                           "WHERE OwnerTable = 'Items' AND ColumnName = ?"),
            db::RecordsetType::Snapshot, {caption});
        if (!rs->AtEOF()) {
            f.found = true;
            f.width = rs->Value(0).toInt();
            f.kind = rs->Value(1).toInt();
            f.lookupTable = rs->Text(2);
            f.byFind = !rs->Value(3).isNull() && rs->Value(3).toLongLong() != 0;
        }
        rs->Close();
    } catch (const db::Error&) {
    }
    return f;
}

} // namespace

Goods::Goods(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("goods"));
    SetCaption(QStringLiteral("Delivered Goods Listing"));
    // With CustomizeWindowHint only the hints named here apply, so the title bar has no close
    // button and the user leaves by Accept or Cancel.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont bold = font();
    bold.setBold(true);
    m_data = new ui::DataControl(this);
    m_data->setObjectName(QStringLiteral("Data1"));
    m_data->hide();
    m_grid = new ui::Grid(this);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid->setFont(bold);
    m_grid->SetDataSource(m_data);
    m_grid->SetAllowUpdate(true);
    m_accept = new QPushButton(QStringLiteral("&Accept"), this);
    m_accept->setObjectName(QStringLiteral("Acceptf"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancelf"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    SetCancelButton(m_cancel);
    connect(m_accept, &QPushButton::clicked, this, &Goods::AcceptClicked);
    connect(m_cancel, &QPushButton::clicked, this, &Goods::CancelClicked);
    connect(m_grid, &ui::Grid::ButtonClicked, this, &Goods::CellButtonClicked);
    // Twips are 1440 to the inch, so at 96 dots per inch this is 640 by 320 pixels.
    resize(ui::Twips::ToPixelsX(9600), ui::Twips::ToPixelsY(4800));
}

// Qt deletes the remaining children after this body has run. The grid goes first, so it never
// outlives the data control it is bound to.
Goods::~Goods()
{
    delete m_grid;
}

void Goods::Load()
{
    session().CurrentTableName = QStringLiteral("Items");
    CentreForm(*this);
    if (auto database = session().AppDatabase)
        m_data->SetDatabase(database);
}

// Needs the database that Load gives Data1, so the form must be loaded before this call.
void Goods::ShowUnitsOf(std::int32_t order)
{
    m_data->SetRecordSource(GoodsListStatement(order));
    try {
        m_data->Refresh();
    } catch (const db::Error&) {
    }
}

void Goods::FirstActivate()
{
    SetTableFormat();
}

void Goods::SetTableFormat()
{
    auto database = m_data->Database();
    if (!database)
        return;
    SetTextColumnWidths(*m_grid);
    // Rebuilt with a blank for every column, so that an index into the list is a grid column and a
    // second run keeps no old names.
    m_findTables = QStringList();
    for (int i = 0; i < m_grid->ColumnCount(); ++i)
        m_findTables << QString();
    for (int i = 0; i < m_grid->ColumnCount(); ++i) {
        const QString caption = m_grid->ColumnCaption(i);
        const QString field = m_grid->Column(i).dataField;
        const ColumnFormat f = columnFormat(*database, caption);
        if (!f.found)
            continue;
        // A width of zero or less keeps the one that SetTextColumnWidths gave.
        if (f.width > 0)
            m_grid->SetColumnWidth(i, f.width);
        if (f.kind == 1)
            SetYesNoColumn(*m_grid, field);
        else if (f.kind == 2 && !f.lookupTable.isEmpty()) {
            if (f.byFind)
                SetFindValueColumn(*m_grid, field, f.lookupTable, m_findTables);
            else
                LoadGridDropDown(*m_grid, f.lookupTable, field);
        }
    }
    // An error here is ignored, and the grid is shown either way.
    try {
        database->Idle();
        m_data->MoveFirst();
    } catch (const db::Error&) {
    }
    m_grid->show();
}

void Goods::CellButtonClicked(int column)
{
    if (column < 0 || column >= m_grid->ColumnCount())
        return;
    // A column with value items has its own drop-down list, so only the columns without one need a
    // finder or the message.
    if (!m_grid->Column(column).valueItems.empty())
        return;
    const QString table = column < m_findTables.size() ? m_findTables.at(column) : QString();
    if (table.isEmpty()) {
        ui::Msg::Warn(this, QStringLiteral("No items found in drop down list."), QStringLiteral("Show Record List"));
    } else {
        // CurrentRow may be negative when no row is current; the first row is used then.
        const int row = std::max(0, m_grid->CurrentRow());
        const QModelIndex index = m_grid->model()->index(row, column);
        const QPoint cell(m_grid->columnViewportPosition(column), m_grid->rowViewportPosition(row));
        // Cell positions are relative to the viewport, while the finder is given a screen
        // position.
        const QPoint topLeft = m_grid->viewport()->mapToGlobal(cell);
        const QString chosen =
            RunFindValue(this, table, m_grid->ColumnCaption(column), index.data(Qt::EditRole).toString(), topLeft);
        // An empty answer leaves the cell unchanged. A chosen value goes through the model, like
        // an edit made in the grid.
        if (!chosen.isEmpty())
            m_grid->model()->setData(index, chosen, Qt::EditRole);
    }
    if (auto database = m_data->Database())
        database->Idle();
}

// A failed Update returns before the tag is set and the form hidden, so the dialog stays open with
// the edit for the user to correct.
void Goods::AcceptClicked()
{
    try {
        if (db::Recordset* rs = m_data->Recordset(); rs && rs->EditMode() != db::EditMode::None)
            m_data->Update();
    } catch (const db::Error& e) {
        ui::Msg::Warn(this, e.message(), QStringLiteral("Delivered Goods Listing"));
        return;
    }
    SetTag(QStringLiteral("Selected"));
    hide();
}

// Unlike Accept, this closes even when dropping the edit fails. RunGoodsBooking takes the empty
// tag as a cancelled booking.
void Goods::CancelClicked()
{
    try {
        if (db::Recordset* rs = m_data->Recordset(); rs && rs->EditMode() != db::EditMode::None)
            m_data->CancelUpdate();
    } catch (const db::Error&) {
    }
    SetTag(QString());
    hide();
}

BookingOutcome RunGoodsBooking(QWidget* parent, db::Database& database, std::int32_t order)
{
    const QString title = QString::fromLatin1(kBookingTitle);
    if (IsBooked(database, order)
        && ui::Msg::Show(parent, QString::fromLatin1(kBookAgainText), ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question,
                         title)
               != ui::Msg::Answer::Yes)
        return BookingOutcome::NotRun;
    BookingRun run;
    {
        ui::WaitCursor wait;
        try {
            run = BookDeliveredGoods(database, order, db::jet::Now().date());
        } catch (const db::Error& e) {
            ui::Msg::Warn(parent, QStringLiteral("Unable to book the goods of order %1 into the inventory.\n\n").arg(order)
                                      + e.message(),
                          title);
            return BookingOutcome::Failed;
        }
    }
    auto* goods = new Goods(parent ? parent->window() : nullptr);
    goods->SetDeleteOnUnload(true);
    // The order matters: loading supplies the database, ShowUnitsOf then supplies the columns, and
    // the first activation under ShowModal formats them.
    goods->LoadForm();
    goods->ShowUnitsOf(order);
    goods->ShowModal();
    // The tag is read before UnloadForm because the form is set to be deleted on unload.
    const bool accepted = goods->Tag() == QLatin1String("Selected");
    goods->UnloadForm();
    if (!accepted) {
        try {
            CancelBooking(database, run);
        } catch (const db::Error& e) {
            ui::Msg::Warn(parent, QStringLiteral("Unable to take the booked goods of order %1 out of the inventory.\n\n")
                                      .arg(order)
                                      + e.message(),
                          title);
            // Failed here means the run was committed but could not be undone, unlike the earlier
            // Failed, where the booking itself did not complete.
            return BookingOutcome::Failed;
        }
        return BookingOutcome::Cancelled;
    }
    // Problems are told only after Accept, since a cancelled run has no units left to compare them
    // with.
    if (const QString problems = BookingProblemsText(run); !problems.isEmpty())
        ui::Msg::Warn(parent, problems, title);
    return BookingOutcome::Accepted;
}

} // namespace orvane::purchasing
