/*
 * Builds the toolbar shared by the grid windows, and two windows that each edit one table of the
 * charge-back database through a grid. A toolbar click is emitted as a button index; Press turns
 * it into an action on the data control the grid is bound to and then takes the record count
 * again. Load binds the table, and the first activation formats the columns, which must exist by
 * then to be found. Adding, saving, deleting and refreshing swallow database errors and leave the
 * window open, while SyncPersonnelRates lets them through to its caller.
 */
#include "chargeback/RateWindows.h"

#include "chargeback/ChargeBackRun.h"
#include "common/CentreForm.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "desk/listings/ListFrame.h"
#include "desk/listings/LookupColumns.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/RecordsetModel.h"
#include "ui/Twips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace chargeback {

namespace {

// Pictures, tips and the cases of RateTableWindow::Press share one index, so a change of order in
// one must be made in all three.
constexpr QStyle::StandardPixmap kPictures[] = {QStyle::SP_FileDialogNewFolder, QStyle::SP_DialogSaveButton,
                                                QStyle::SP_TrashIcon, QStyle::SP_FileIcon,
                                                QStyle::SP_BrowserReload};
const char* const kTips[] = {"Add a new record", "Save current record", "Delete current record",
                             "Print the list", "Refresh the list"};

} // namespace

GridToolbar::GridToolbar(int buttons, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Toolbar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    // Five is the size of the picture table, the tip table and m_buttons. With buttons at 0 the
    // loop is skipped, the toolbar shows the count alone and toolbutton(i) returns null.
    for (int i = 0; i < buttons && i < 5; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("toolbutton(%1)").arg(i));
        button->setProperty("index", i);
        button->setIcon(style()->standardIcon(kPictures[i]));
        button->setToolTip(QString::fromLatin1(kTips[i]));
        // Only a checkable button passes its new state to clicked. Raising it again in the handler
        // emits toggled, not clicked, so the handler does not call itself, and the next click
        // starts from the raised state and counts as a press.
        button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, [this, button, i](bool down) {
            // Acts only when the click presses it down; it pops up again.
            button->setChecked(false);
            if (down)
                emit Pressed(i);
        });
        layout->addWidget(button);
        m_buttons[size_t(i)] = button;
    }
    layout->addStretch(1);
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("RecordCnt"));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_count);
    auto* caption = new QLabel(QStringLiteral("records found"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(caption);
}

void GridToolbar::SetRecordCount(int count)
{
    m_count->setText(QString::number(count));
}

// Stores the table name and builds the controls; no data is read until Load. The data control is
// created before the grid because the grid is bound to it here, though the layout puts it at the
// bottom.
RateTableWindow::RateTableWindow(const char* name, const char* caption, const char* table, QWidget* parent)
    : ui::Form(parent), m_table(QString::fromUtf8(table))
{
    setObjectName(QString::fromLatin1(name));
    SetCaption(QString::fromUtf8(caption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);

    m_toolbar = new GridToolbar(5, this);
    m_data = new ui::DataControl(this);
    m_data->setObjectName(QStringLiteral("Data1"));
    // Sizes are in twips, 1440 to the inch: at 96 dots per inch 315 twips are 21 pixels.
    m_data->setFixedHeight(ui::Twips::ToPixelsY(315));
    m_grid = new ui::Grid(this);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid->SetDataSource(m_data);
    m_grid->SetAllowUpdate(true);
    m_grid->SetAllowAddNew(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_data);
    connect(m_toolbar, &GridToolbar::Pressed, this, &RateTableWindow::Press);
    resize(ui::Twips::ToPixelsX(9600), ui::Twips::ToPixelsY(4800));
}

// Deleting a child widget takes it off its parent's list of children, so the base destructor does
// not delete the grid a second time.
RateTableWindow::~RateTableWindow()
{
    // The grid and its model go first: the data control's end must not
    // reach a grid whose window is half gone.
    delete m_grid;
}

void RateTableWindow::Load()
{
    // The database and the record source are set before Refresh, which reads through both. If it
    // throws, the window still opens.
    orvane::CentreForm(*this);
    m_data->SetDatabase(run().chargeDb);
    m_data->SetRecordSource(m_table);
    try {
        m_data->Refresh();
    } catch (const db::Error&) {
    }
}

// The count is redone whatever happened, even after a declined deletion or an index outside 0 to
// 4.
void RateTableWindow::Press(int index)
{
    switch (index) {
    case 0: AddRecord(); break;
    case 1: SaveRecord(); break;
    case 2: DeleteRecord(); break;
    case 3: PrintRecords(); break;
    case 4: RefreshRecords(); break;
    default: break;
    }
    ShowRecordCount();
}

void RateTableWindow::AddRecord()
{
    try {
        // A failed move is ignored, so the new row is still offered.
        m_data->MoveLast();
    } catch (const db::Error&) {
    }
    m_grid->MoveToNewRow();
    m_grid->setFocus();
}

void RateTableWindow::SaveRecord()
{
    // The cell being typed in is committed first, so that Update writes its text too.
    m_grid->CommitEdit();
    db::Recordset* records = m_data->Recordset();
    if (!records)
        return;
    // Must be read before Update, which ends the adding state; afterwards a new row could not be
    // told from an edited one.
    const bool adding = records->EditMode() == db::EditMode::Add;
    try {
        m_data->Update();
        // Only an added row needs the records read again, with the position then put on the last
        // one. After an edit no refresh or move is made.
        if (adding) {
            m_data->Refresh();
            m_data->MoveLast();
        }
    } catch (const db::Error&) {
        // A row the database refuses stays in the grid for correction.
    }
}

void RateTableWindow::DeleteRecord()
{
    const auto answer = ui::Msg::Show(this, QStringLiteral("Deleting current record.\n\nAre you sure?"),
                                      ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question,
                                      QStringLiteral("Delete Current Record"));
    // Any answer but Yes keeps the row. Further down, Refresh shares the try block with Delete, so
    // a refused deletion skips it.
    if (answer != ui::Msg::Answer::Yes)
        return;
    try {
        m_data->Delete();
        m_data->Refresh();
    } catch (const db::Error&) {
    }
}

void RateTableWindow::PrintRecords()
{
    // m_count is the figure from the last ShowRecordCount, because Press counts again only after
    // the action.
    orvane::PrintListing(*this, *m_data, m_grid, m_count);
}

void RateTableWindow::RefreshRecords()
{
    try {
        m_data->Refresh();
    } catch (const db::Error&) {
    }
}

int RateTableWindow::ShowRecordCount()
{
    m_count = orvane::CountRecords(*m_data);
    m_toolbar->SetRecordCount(m_count);
    return m_count;
}

ChargeRates::ChargeRates(QWidget* parent)
    : RateTableWindow("ChargeRates", "Manage Charge Rates", "Request Charge Rates", parent)
{
    // Wide enough for the fourteen columns at their widths.
    resize(ui::Twips::ToPixelsX(16200), ui::Twips::ToPixelsY(5200));
}

// The columns are set up on first activation, not in the constructor, because they come from the
// table that Load binds.
void ChargeRates::FirstActivate()
{
    SetupChargeRateGrid();
    ShowRecordCount();
}

void ChargeRates::SetupChargeRateGrid()
{
    struct DropDown {
        const char* column;
        const char* table;
    };
    // Each pair is a column of the rate table and the lookup table that fills its list. The table
    // name cannot be derived from the column: Priority has the same name, Request Type becomes
    // Request_Types.
    static constexpr DropDown kDropDowns[] = {{"Department", "Departments"},
                                              {"Sub-Department", "Sub-Departments"},
                                              {"Location", "Locations"},
                                              {"Priority", "Priority"},
                                              {"Request Type", "Request_Types"}};
    for (const DropDown& d : kDropDowns)
        orvane::LoadGridDropDown(*m_grid, QString::fromUtf8(d.table), QString::fromUtf8(d.column),
                                 QStringLiteral("Function: LoadGridDropDown"));
    orvane::SetYesNoColumn(*m_grid, QStringLiteral("Include Weekends"));
    // Columns are found by name, so their order in the table does not matter here, and a missing
    // one is skipped.
    auto format = [this](const char* column, const char* text) {
        const int index = m_grid->ColumnIndex(QString::fromUtf8(column));
        if (index >= 0)
            m_grid->SetColumnNumberFormat(index, QString::fromUtf8(text));
    };
    for (const char* column : {"Response Time", "Resolution Time", "Base Charge", "Minimum Period"})
        format(column, "0.00");
    for (const char* column : {"Hourly Rate", "Minimum Charge"})
        format(column, "Currency");
    // The window's ends as times of day ("08:00"), which fit their columns.
    for (const char* column : {"Start Time", "End Time"})
        format(column, "Short Time");
    // These widths go by position, unlike the formats above, so reordering the table's fields
    // shifts them. They add up to 14100 twips, which fits the 16200 of the window.
    static constexpr double kWidths[] = {1200, 1300, 1100, 1100, 1200, 800, 800, 1200,
                                         900, 900, 900, 900, 900, 900};
    // Stops at the shorter of the two, so a table with fewer columns is not overrun and extra
    // columns keep their width.
    for (int i = 0; i < int(std::size(kWidths)) && i < m_grid->ColumnCount(); ++i)
        m_grid->SetColumnWidth(i, kWidths[i]);
    // The rule's number: the key that orders the rules (the later of two
    // equally good rules wins); the database gives it.
    const int key = m_grid->ColumnIndex(QStringLiteral("RateId"));
    // Comes after the width loop so that 700 replaces whatever width the column's position gave
    // it. Locking keeps the user from typing a key.
    if (key >= 0) {
        m_grid->Column(key).locked = true;
        m_grid->SetColumnWidth(key, 700);
        m_grid->ColumnsChanged();
    }
    if (ui::RecordsetModel* model = m_grid->BoundModel())
        model->SetHoldFields(true);
}

PersonnelCharges::PersonnelCharges(QWidget* parent)
    : RateTableWindow("PersonnelCharges", "Manage Personnel Charge Rates", "Personnel Charge Rates", parent)
{
}

void PersonnelCharges::FirstActivate()
{
    // The count is the one before the missing rows are added; the next
    // toolbar action shows the new one.
    ShowRecordCount();
    try {
        // Without both databases the sync is skipped and the table is only read again. The refresh
        // follows the sync so that the added rows appear in the grid.
        if (run().chargeDb && run().sharedDb)
            SyncPersonnelRates(*run().chargeDb, *run().sharedDb);
        m_data->Refresh();
    } catch (const db::Error&) {
    }
    // Column 1 is the rate, the same position SyncPersonnelRates fills with 0.0. This is outside
    // the try block, so the format is set even when the sync fails.
    if (m_grid->ColumnCount() > 1)
        m_grid->SetColumnNumberFormat(1, QStringLiteral("Currency"));
    if (ui::RecordsetModel* model = m_grid->BoundModel())
        model->SetHoldFields(true);
}

// Walks the people and seeks each name among the rates, adding only those not found. With people
// A, B and C and a rate for A alone, it adds B and C and returns 2; a second run returns 0. Rows
// are written one by one, so those added before an error stay and the next run goes on from there.
int SyncPersonnelRates(db::Database& chargeDb, db::Database& sharedDb)
{
    auto rates = chargeDb.OpenRecordset(QStringLiteral("Personnel Charge Rates"), db::RecordsetType::Table);
    // Seek searches the current index, so one must be set before the loop.
    rates->SetIndex(QStringLiteral("PrimaryKey"));
    auto people = sharedDb.OpenRecordset(QStringLiteral("Personnel"), db::RecordsetType::Table);
    people->SetIndex(QStringLiteral("PrimaryKey"));
    int added = 0;
    for (; !people->AtEOF(); people->MoveNext()) {
        const QVariant name = people->Value(0);
        // A null or empty name cannot serve as a key, so such a person gets no rate row and is not
        // counted.
        if (name.isNull() || name.toString().isEmpty())
            continue;
        rates->Seek(QStringLiteral("="), name);
        if (!rates->NoMatch())
            continue;
        rates->AddNew();
        rates->SetValue(0, name);
        rates->SetValue(1, 0.0);
        rates->Update();
        ++added;
    }
    people->Close();
    rates->Close();
    sharedDb.Idle();
    chargeDb.Idle();
    return added;
}

} // namespace chargeback
