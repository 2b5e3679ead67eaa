/*
 * Runs the service contract window: boxes bound to Data1 show one contract, and a grid over the
 * separate control Data2 lists the items it covers. When the frame shows another record,
 * LoadContractItems rebuilds Data2's statement from the stored contract id. The two item buttons
 * meet in ItemClicked, which writes through the functions of ContractItems and then reads the grid
 * again. Choosing a work group copies its contact details into empty boxes. The item work goes by
 * StoredId, not by the text in the id box, so a contract must be saved before items can be put on
 * it.
 */
#include "desk/inventory/Contracts.h"

#include "common/Binding.h"
#include "common/Lookups.h"
#include "common/BoxRules.h"
#include "common/RecordToolTip.h"
#include "common/RecordWindowKinds.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/inventory/ContractItems.h"
#include "desk/inventory/ItemTabs.h"
#include "desk/inventory/ProfilePrints.h"
#include "desk/inventory/WindowParts.h"
#include "ui/BoundCombo.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

RecordWindowSetup ContractsSetup()
{
    RecordWindowSetup setup = StandardRecordWindow(QStringLiteral("Contracts"));
    // The covered items stay in the inventory, on no contract.
    setup.childRows.push_back({QStringLiteral("Items"), QStringLiteral("ContractId"), RecordChildRows::Action::Clear});
    return setup;
}



} // namespace

// BuildControls has to come before the connections and the date rules, which use the work group
// and date boxes it creates.
Contracts::Contracts(QWidget* parent) : RecordWindow(ContractsSetup(), parent)
{
    inventory::SetToolbarPictures(*this);
    BuildControls();
    // This signal also comes when a record is shown or a code is typed, so it refreshes the name
    // label and nothing else.
    connect(m_workGroup, &QComboBox::currentTextChanged, this, [this] {
        m_workGroupName->setText(LookupFieldValue(QStringLiteral("Work_Groups"), m_workGroup->Text(), 1));
    });
    // activated comes from a choice the user makes in the list, not from text set by the program.
    // Filling the contact boxes here keeps mere browsing from writing into a record's empty boxes.
    connect(m_workGroup, &QComboBox::activated, this, [this] { WorkGroupChosen(); });
    for (ui::BoundText* box : {m_startDate, m_expiryDate})
        InstallDateBoxRule(*box, *Data1(), {QStringLiteral("Short Date"), DateRule::Light, {}});
}

Contracts::~Contracts() = default;

// ToolTips() can be null, hence the test before the call.
void Contracts::HideTip()
{
    if (ToolTips())
        ToolTips()->HideTip();
}

void Contracts::BuildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 2, 4, 2);
    root->setSpacing(3);
    root->addWidget(Toolbar());

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(3);
    m_contractNo = NewBoundControl<ui::BoundText>(this, Data1(), "ContractNo", "ContractId");
    m_workGroup = NewBoundControl<ui::BoundCombo>(this, Data1(), "WorkGroup", "WorkGroup");
    m_workGroupName = inventory::NameLabel(this, "WorkGroupName");
    m_contactName = NewBoundControl<ui::BoundText>(this, Data1(), "ContactName", "ContactName");
    m_telephoneNo = NewBoundControl<ui::BoundText>(this, Data1(), "TelephoneNo", "Telephone");
    m_faxNo = NewBoundControl<ui::BoundText>(this, Data1(), "FaxNo", "FaxNo");
    m_supportHours = NewBoundControl<ui::BoundText>(this, Data1(), "SupportHours", "SupportHours");
    m_startDate = NewBoundControl<ui::BoundText>(this, Data1(), "StartDate", "StartDate");
    m_expiryDate = NewBoundControl<ui::BoundText>(this, Data1(), "ExpiryDate", "ExpiryDate");
    m_totalCost = NewBoundControl<ui::BoundText>(this, Data1(), "TotalCost", "ContractCost");
    m_description = NewBoundControl<ui::BoundMemo>(this, Data1(), "Description", "Description");
    m_description->setMaximumHeight(54);
    // Row and column give the caption's cell; the control goes one column to the right. Start Date
    // with {2, 2} has its caption in row 2, column 2 and its box in column 3.
    const struct {
        const char* caption;
        QWidget* control;
        int row, column;
    } cells[] = {
        {"Contract Id:", m_contractNo, 0, 0},     {"Work Group:", m_workGroup, 1, 0},
        {"Contact Name:", m_contactName, 2, 0},   {"Telephone No:", m_telephoneNo, 3, 0},
        {"Fax No:", m_faxNo, 4, 0},               {"Start Date:", m_startDate, 2, 2},
        {"Expiry Date:", m_expiryDate, 3, 2},     {"Support Hours:", m_supportHours, 4, 2},
        {"Total Cost:", m_totalCost, 0, 2},
    };
    for (const auto& cell : cells) {
        fields->addWidget(new QLabel(QString::fromLatin1(cell.caption), this), cell.row, cell.column);
        fields->addWidget(cell.control, cell.row, cell.column + 1);
    }
    // Spans columns 2 and 3 of row 1, a place the table above leaves free beside the work group.
    fields->addWidget(m_workGroupName, 1, 2, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Description:"), this), 5, 0, Qt::AlignTop);
    fields->addWidget(m_description, 5, 1, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    root->addLayout(fields);

    root->addWidget(new QLabel(QStringLiteral("Contract Items:"), this));
    auto* row = new QHBoxLayout;
    // A second, hidden data control gives the grid its own current row, so selecting an item does
    // not move the contract shown by Data1. It is read-only: items change through the UPDATE
    // statements, not through the grid.
    m_data2 = new ui::DataControl(this);
    m_data2->setObjectName(QStringLiteral("Data2"));
    m_data2->SetReadOnly(true);
    m_data2->hide();
    m_grid1 = new ui::Grid(this);
    m_grid1->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid1->SetDataSource(m_data2);
    m_grid1->SetAllowUpdate(false);
    row->addWidget(m_grid1, 1);
    auto* buttons = new QVBoxLayout;
    const QStyle::StandardPixmap pictures[2] = {QStyle::SP_FileDialogNewFolder, QStyle::SP_TrashIcon};
    const char* tips[2] = {" Add item to current contract", " Delete item from current contract"};
    // The index i is both the place in m_itemButton and the argument of ItemClicked, so the order
    // of pictures and tips must match its branches: 0 adds, 1 takes off.
    for (int i = 0; i < 2; ++i) {
        m_itemButton[size_t(i)] = inventory::TabButton(this, QStringLiteral("ItemButton(%1)").arg(i),
                                                       QString::fromLatin1(tips[i]), pictures[i],
                                                       [this, i] { ItemClicked(i); });
        buttons->addWidget(m_itemButton[size_t(i)]);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    root->addLayout(row, 1);
    root->addWidget(Data1());
}

void Contracts::FirstActivation()
{
    LoadContractItems();
    LoadContractLists();
}

void Contracts::RecordShown()
{
    LoadContractItems();
}

void Contracts::LoadContractLists()
{
    LoadDropDown(QStringLiteral("Work_Groups"), *m_workGroup);
}

// Gives an empty text while a record is being added, even if an id is already typed in the box.
// ItemClicked depends on this to refuse items for a contract that has no stored row yet.
QString Contracts::StoredId() const
{
    return IsAdding() ? QString() : CurrentKey();
}

void Contracts::LoadContractItems()
{
    auto database = Data1()->Connection();
    if (!database)
        return;
    try {
        // Data2 gets its database at the first load that finds a connection; later loads change
        // just the statement and refresh.
        if (!m_data2->Database())
            m_data2->SetDatabase(database);
        m_data2->SetRecordSource(inventory::ContractItemsStatement(StoredId()));
        m_data2->Refresh();
    } catch (const db::Error&) {
    }
}

void Contracts::WorkGroupChosen()
{
    const QString code = m_workGroup->Text();
    m_workGroupName->setText(LookupFieldValue(QStringLiteral("Work_Groups"), code, 1));
    // Pairs each box with its column in Work_Groups: 2 the contact, 3 the telephone, 7 the fax.
    // Only empty boxes are filled, so choosing a second group keeps the contact taken from the
    // first.
    const struct {
        ui::BoundText* box;
        int column;
    } defaults[] = {{m_contactName, 2}, {m_telephoneNo, 3}, {m_faxNo, 7}};
    for (const auto& d : defaults)
        if (d.box->text().isEmpty())
            d.box->setText(LookupFieldValue(QStringLiteral("Work_Groups"), code, d.column));
}

// Checks for a stored contract, does the write for the button pressed, then reloads the grid. Each
// message box and dialog here runs while the method waits, so the contract id is taken once at the
// top and used throughout.
void Contracts::ItemClicked(int index)
{
    const QString contractId = StoredId();
    if (contractId.isEmpty()) {
        ui::Msg::Show(this, QStringLiteral("Unable to add item to service contract.\n\nYou must first save the current contract."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Add Item to Contract"));
        HideTip();
        return;
    }
    auto database = Data1()->Connection();
    if (index == 0) {
        const QString itemId = inventory::PickRecord(inventory::ContractPickListStatement(contractId),
                                                     QStringLiteral("Select item to add to: ") + contractId,
                                                     QStringLiteral("Items"));
        // An empty id means there is no item to add, and the contract is left as it was.
        if (!itemId.isEmpty() && database)
            inventory::AddItemToContract(*database, contractId, itemId);
    } else {
        QString itemId;
        try {
            // The tests run left to right, so a row is read only from an open recordset that
            // stands on one. Column 0 of the grid's current row is taken as the item id; with no
            // row or a db::Error it stays empty and the message below appears.
            if (db::Recordset* rs = m_data2->Recordset(); rs && rs->IsOpen() && !rs->AtBOF() && !rs->AtEOF())
                itemId = rs->Text(0);
        } catch (const db::Error&) {
        }
        if (itemId.isEmpty()) {
            // Nothing to take off: no question that would change nothing.
            ui::Msg::Show(this,
                          QStringLiteral("Unable to remove item.  There are no contract items currently selected.\n\n"
                                         "Click Add button to add an item to this contract."),
                          ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Delete Contract Item"));
        } else if (ui::Msg::Show(this, QStringLiteral("Deleting selected item from service contract.\n\nAre you sure?"),
                                 ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question,
                                 QStringLiteral("Delete Contract Item"))
                       == ui::Msg::Answer::Yes
                   && database) {
            inventory::RemoveItemFromContract(*database, itemId);
        }
    }
    // Reads the grid again after either button, also when the user answered No or picked nothing,
    // so it shows the rows as stored.
    LoadContractItems();
    // Pending events, repaints among them, are handled here before the method ends, so other
    // handlers of the window can run inside this click.
    QApplication::processEvents();
    if (database) {
        try {
            database->Idle();
        } catch (const db::Error&) {
        }
    }
    HideTip();
}

// The shared printing routine does the work; this window supplies the word for the record and the
// function that lays out the page.
void Contracts::PrintContractProfile()
{
    inventory::PrintRecordProfile(*this, QStringLiteral("Contract"), inventory::LayOutContractProfile);
}

void Contracts::SendContractMessage()
{
    SendRecordAsMessage(QStringLiteral("Service Contract No: ") + CurrentKey(), QString());
}

} // namespace orvane
