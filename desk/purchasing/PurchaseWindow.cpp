/*
 * Runs the record window of a purchase order or a requisition, one class steered by its DocKind.
 * The constructor builds the bound controls and tabs and then connects their reactions; showing a
 * record refreshes the totals and, when its tab is in front, the item or budget grid. The main
 * data control holds the document, and two hidden read-only ones feed the grids. A line button
 * first has the header stored, then changes the lines through a dialog or a line function, and
 * finally reads the grid again. Item changes also reload the document, because they alter its
 * stored totals.
 */
#include "desk/purchasing/PurchaseWindow.h"

#include "common/Binding.h"
#include "common/BoxRules.h"
#include "common/DeskSettings.h"
#include "common/Lookups.h"
#include "common/RecordToolTip.h"
#include "common/RecordWindowKinds.h"
#include "common/Session.h"
#include "common/UserFields.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "desk/inventory/ItemTabs.h"
#include "desk/inventory/ProfilePrints.h"
#include "desk/inventory/WindowParts.h"
#include "desk/purchasing/BudgetItem.h"
#include "desk/purchasing/Goods.h"
#include "desk/purchasing/OrderItem.h"
#include "desk/purchasing/PurchaseLines.h"
#include "desk/purchasing/PurchasePrint.h"
#include "desk/purchasing/RequisitionImport.h"
#include "desk/shell/RecordWindowOpeners.h"
#include "ui/BoundCheck.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/StandardIcon.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <span>

namespace orvane::purchasing {

namespace {

// Shared by now() and the rule of the date boxes, so that stamped dates and the boxes use one
// format.
const QString kGeneralDate = QStringLiteral("General Date");

QString now()
{
    return db::jet::Format(db::jet::Now(), kGeneralDate);
}

QLabel* caption(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

ui::Grid* linesGrid(QWidget* parent, const char* name, ui::DataControl* data)
{
    auto* grid = new ui::Grid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->SetDataSource(data);
    // Rows cannot be edited in place: a change has to go through the dialogs and line functions,
    // which keep numbers and totals in step.
    grid->SetAllowUpdate(false);
    return grid;
}

ui::DataControl* linesData(QWidget* parent, const char* name)
{
    auto* data = new ui::DataControl(parent);
    data->setObjectName(QString::fromLatin1(name));
    // The control just feeds its grid, so it is read-only and stays hidden.
    data->SetReadOnly(true);
    data->hide();
    return data;
}

// A tab of lines: the grid and, beside it, its column of picture buttons
// (add, edit, delete, then import where there is one); a double-click on a
// line presses the edit button.
QWidget* linesTab(ui::Grid*& grid, const char* gridName, ui::DataControl* data, std::span<QToolButton*> buttons,
                  const char* buttonName, const std::function<void(int)>& clicked)
{
    // Has no parent yet; adding it to the tab widget gives it one.
    auto* tab = new QWidget;
    auto* row = new QHBoxLayout(tab);
    // The grid goes back through the reference parameter into the window's member.
    grid = linesGrid(tab, gridName, data);
    row->addWidget(grid, 1);
    auto* column = new QVBoxLayout;
    // One picture for each possible button. The span must hold two to four entries: a fifth would
    // have no picture, and the edit button is taken from index 1 below.
    const QStyle::StandardPixmap pictures[4] = {QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogDetailedView,
                                                QStyle::SP_TrashIcon, QStyle::SP_ArrowDown};
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The handler and the index are copied into the lambda, because the clicked parameter
        // refers to an object that may be gone once the tab is built.
        buttons[i] = inventory::TabButton(tab, QStringLiteral("%1(%2)").arg(QLatin1String(buttonName)).arg(i),
                                          QString(), pictures[i], [clicked, i] { clicked(int(i)); });
        column->addWidget(buttons[i]);
    }
    column->addStretch(1);
    row->addLayout(column);
    QToolButton* edit = buttons[1];
    // The row number of the signal is not needed: the click handlers ask the data control for the
    // current line.
    QObject::connect(grid, &ui::Grid::RowDoubleClicked, grid, [edit](int) { edit->setChecked(true); });
    return tab;
}

// Runs the details dialog of one line of a document: a new line numbered
// after those stored when adding, else the line lineNo.
template <class Dialog>
void runLineDialog(QWidget* parent, DocKind kind, std::int32_t owner, bool adding, int lineNo,
                   const std::function<int()>& storedLines)
{
    // Deletion is left to the unload, so the pointer must not be used after UnloadForm. The form
    // is loaded before BeginAdd or BeginEdit gives it its document.
    auto* dialog = new Dialog(parent);
    dialog->SetDeleteOnUnload(true);
    dialog->LoadForm();
    if (adding) {
        // With three lines stored the dialog starts at number 4; when they cannot be counted it
        // starts at 1. This is a proposal, since the number that counts is assigned when the line
        // is stored.
        int next = 1;
        try {
            next = storedLines() + 1;
        } catch (const db::Error&) {
        }
        dialog->BeginAdd(kind, owner, next);
    } else {
        dialog->BeginEdit(kind, owner, lineNo);
    }
    dialog->ShowModal();
    dialog->UnloadForm();
}

// Passes over a data control that has no database and drops errors, so it can follow a failed read
// as well.
void idle(ui::DataControl* data)
{
    if (auto database = data->Database()) {
        try {
            database->Idle();
        } catch (const db::Error&) {
        }
    }
}

} // namespace

PurchaseWindow::PurchaseWindow(DocKind kind, QWidget* parent)
    : RecordWindow(StandardRecordWindow(kind == DocKind::Order ? QStringLiteral("Order") : QStringLiteral("Requis")),
                   parent),
      m_kind(kind)
{
    inventory::SetToolbarPictures(*this);
    BuildControls();
    // Has to follow BuildControls, because it connects to the controls made there.
    ConnectReactions();
    // The delivery box is created for an order alone, so the null test lets one list serve both
    // kinds.
    for (ui::BoundText* box : {m_raised, m_allocated, m_approved, m_delivered})
        if (box)
            InstallDateBoxRule(*box, *Data1(), {kGeneralDate, DateRule::Full, {}});
}

PurchaseWindow::~PurchaseWindow()
{
    // The grids go before the data controls they read.
    delete m_grid1;
    delete m_grid2;
}

void PurchaseWindow::BuildControls()
{
    const bool order = m_kind == DocKind::Order;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 2, 4, 2);
    root->setSpacing(3);
    root->addWidget(Toolbar());

    // Held in a variable because both pointers passed below refer to its bytes. The key column
    // depends on the kind and gives the box its object name as well as its field.
    const QByteArray keyName = Tables(m_kind).key.toLatin1();
    m_key = NewBoundControl<ui::BoundText>(this, Data1(), keyName.constData(), keyName.constData());
    m_raised = NewBoundControl<ui::BoundText>(this, Data1(), "Raised", "Raised");
    m_userId = NewBoundControl<ui::BoundText>(this, Data1(), "UserId", "UserId");
    auto* byId = new QPushButton(QStringLiteral("..."), this);
    byId->setObjectName(QStringLiteral("ExtButton(0)"));
    byId->setToolTip(QStringLiteral("Find user by user id"));
    byId->setFixedWidth(28);
    auto* byName = new QPushButton(QStringLiteral("Name"), this);
    byName->setObjectName(QStringLiteral("ExtButton(1)"));
    byName->setToolTip(QStringLiteral("Find user by user name"));
    // The width follows the caption in the current font, with 20 pixels to spare.
    byName->setFixedWidth(byName->fontMetrics().horizontalAdvance(byName->text()) + 20);
    m_userId->setMinimumWidth(m_userId->fontMetrics().averageCharWidth() * 14);
    m_priority = NewBoundControl<ui::BoundCombo>(this, Data1(), "Priority", "Priority");
    m_status = NewBoundControl<ui::BoundCombo>(this, Data1(), "CurrentStatus", "Status");
    m_department = NewBoundControl<ui::BoundCombo>(this, Data1(), "Department", "Department");
    m_departmentName = inventory::NameLabel(this, "DepartmentName");
    m_subDept = NewBoundControl<ui::BoundCombo>(this, Data1(), "SubDept", "Sub-Department");
    m_subDeptName = inventory::NameLabel(this, "SubDeptName");
    auto* ourRef = NewBoundControl<ui::BoundText>(this, Data1(), "OurRef", "OurReference");
    // Plain labels instead of bound boxes: ShowTotals fills them, and the user cannot type over
    // amounts that are computed from the lines.
    m_salesTax = inventory::NameLabel(this, "SalesTax");
    m_totalValue = inventory::NameLabel(this, "TotalValue");
    for (QLabel* total : {m_salesTax, m_totalValue}) {
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        total->setMinimumWidth(100);
        total->setText(QStringLiteral("0.00"));
    }
    // Editable, so that a stored code can be shown before its list is loaded, which happens when
    // the box is dropped down.
    for (ui::BoundCombo* combo : {m_priority, m_status, m_department, m_subDept})
        combo->setEditable(true);

    auto* header = new QGridLayout;
    header->setHorizontalSpacing(6);
    header->setVerticalSpacing(3);
    header->addWidget(caption(this, order ? "Order No:" : "Requisition No:"), 0, 0);
    header->addWidget(m_key, 0, 1);
    header->addWidget(caption(this, "Raised:"), 0, 2);
    header->addWidget(m_raised, 0, 3);
    header->addWidget(caption(this, "User Id:"), 1, 0);
    auto* user = new QHBoxLayout;
    user->addWidget(m_userId, 1);
    user->addWidget(byId);
    user->addWidget(byName);
    header->addLayout(user, 1, 1);
    header->addWidget(caption(this, "Priority:"), 1, 2);
    header->addWidget(m_priority, 1, 3);
    header->addWidget(caption(this, "Department:"), 2, 0);
    header->addWidget(m_department, 2, 1);
    header->addWidget(m_departmentName, 2, 2, 1, 2);
    header->addWidget(caption(this, "Sub-Dept:"), 3, 0);
    header->addWidget(m_subDept, 3, 1);
    header->addWidget(m_subDeptName, 3, 2, 1, 2);
    header->addWidget(caption(this, "Status:"), 4, 0);
    header->addWidget(m_status, 4, 1);
    header->addWidget(caption(this, "Internal Reference:"), 4, 2);
    header->addWidget(ourRef, 4, 3);
    auto* totals = new QHBoxLayout;
    totals->addStretch(1);
    totals->addWidget(caption(this, "S/Tax:"));
    totals->addWidget(m_salesTax);
    totals->addSpacing(12);
    totals->addWidget(caption(this, "Total Cost:"));
    totals->addWidget(m_totalValue);
    header->addLayout(totals, 5, 0, 1, 4);
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);
    root->addLayout(header);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    // Needed before the tabs, since the item and budget tabs tie their grids to these controls as
    // they are built.
    m_data2 = linesData(this, "Data2");
    m_data3 = linesData(this, "Data3");
    // The order of the tabs matters: RecordShown and TabClicked know Items as index 1 and Budgets
    // as index 2. Delivery comes last, so these positions are the same for both kinds.
    m_tabs->addTab(BuildAddressTab(), QStringLiteral("Address"));
    m_tabs->addTab(BuildItemsTab(), QStringLiteral("Items"));
    m_tabs->addTab(BuildBudgetsTab(), QStringLiteral("Budgets"));
    m_tabs->addTab(BuildApprovalTab(), QStringLiteral("Approval"));
    m_tabs->addTab(BuildNotesTab(), QStringLiteral("Notes"));
    m_tabs->addTab(BuildAllocateTab(), QStringLiteral("Allocate"));
    if (order)
        m_tabs->addTab(BuildDeliveryTab(), QStringLiteral("Delivery"));
    // The stretch gives spare height to the tabs, while the header and the data control keep
    // theirs.
    root->addWidget(m_tabs, 1);
    root->addWidget(Data1());
}

QWidget* PurchaseWindow::BuildAddressTab()
{
    auto* tab = new QWidget;
    auto* g = new QGridLayout(tab);
    m_location = NewBoundControl<ui::BoundCombo>(tab, Data1(), "Location", "Location");
    m_locationName = inventory::NameLabel(tab, "LocationName");
    m_deliveryAddress = NewBoundControl<ui::BoundMemo>(tab, Data1(), "DeliveryAddress", "DeliveryAddress");
    m_supplier = NewBoundControl<ui::BoundCombo>(tab, Data1(), "SupplierId", "Supplier");
    m_supplierName = inventory::NameLabel(tab, "SupplierName");
    m_supplierAddress = NewBoundControl<ui::BoundMemo>(tab, Data1(), "SupplierAddress", "SupplierAddress");
    auto* supplierRef = NewBoundControl<ui::BoundText>(tab, Data1(), "SupplierRef", "SupplierRef");
    auto* comments = NewBoundControl<ui::BoundText>(tab, Data1(), "Comments", "Comments");
    for (ui::BoundCombo* combo : {m_location, m_supplier})
        combo->setEditable(true);
    for (ui::BoundMemo* memo : {m_deliveryAddress, m_supplierAddress}) {
        memo->SetMaxLength(255);
        // Four text lines high in the current font, plus 10 pixels for the frame.
        memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 4 + 10);
    }
    // The two left columns hold the delivery side and the two right ones the supplier. The empty
    // row 5 takes the spare height and so keeps the rows together at the top.
    g->addWidget(caption(tab, "Deliver to:"), 0, 0);
    g->addWidget(m_location, 0, 1);
    g->addWidget(m_locationName, 1, 1);
    g->addWidget(m_deliveryAddress, 2, 0, 1, 2);
    g->addWidget(caption(tab, "Supplier Id:"), 0, 2);
    g->addWidget(m_supplier, 0, 3);
    g->addWidget(m_supplierName, 1, 3);
    g->addWidget(m_supplierAddress, 2, 2, 1, 2);
    g->addWidget(caption(tab, "Supplier Ref:"), 3, 2);
    g->addWidget(supplierRef, 3, 3);
    g->addWidget(caption(tab, "Comments:"), 4, 0);
    g->addWidget(comments, 4, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(5, 1);
    return tab;
}

QWidget* PurchaseWindow::BuildItemsTab()
{
    // An order's items also take a requisition's items in.
    const size_t count = m_kind == DocKind::Order ? 4 : 3;
    // The span covers the first count entries of the array. A requisition's window gets no fourth
    // button, so code that uses it must check the kind first.
    return linesTab(m_grid1, "TDBGrid1", m_data2, std::span(m_subItemButtons.data(), count), "SubItemButton",
                    [this](int i) { SubItemClicked(i); });
}

QWidget* PurchaseWindow::BuildBudgetsTab()
{
    // BudgetClicked takes index 0 as add, 1 as edit and 2 as delete; there is no import for
    // budgets.
    return linesTab(m_grid2, "TDBGrid2", m_data3, m_budgetButtons, "BudgetButton", [this](int i) { BudgetClicked(i); });
}

QWidget* PurchaseWindow::BuildApprovalTab()
{
    auto* tab = new QWidget;
    auto* g = new QGridLayout(tab);
    m_approvedBy = NewBoundControl<ui::BoundText>(tab, Data1(), "ApprovedBy", "ApprovedBy");
    m_approved = NewBoundControl<ui::BoundText>(tab, Data1(), "Approved", "Approved");
    auto* reference = NewBoundControl<ui::BoundText>(tab, Data1(), "ApprovalRef", "ApprovalRef");
    auto* notes = NewBoundControl<ui::BoundMemo>(tab, Data1(), "ApprovalNotes", "ApprovalNotes");
    notes->SetMaxLength(255);
    g->addWidget(caption(tab, "Approved By:"), 0, 0);
    g->addWidget(m_approvedBy, 0, 1);
    g->addWidget(caption(tab, "Date/Time Approved:"), 0, 2);
    g->addWidget(m_approved, 0, 3);
    g->addWidget(caption(tab, "Approval Reference:"), 1, 0);
    g->addWidget(reference, 1, 1);
    // A requisition also shows its OrderNo, in a label so that it can be read but not typed over.
    if (m_kind == DocKind::Requisition) {
        auto* orderNo = NewBoundControl<ui::BoundLabel>(tab, Data1(), "OrderNo", "OrderNo");
        // Without this the label would not paint its own background, and the window colour set
        // below would not show.
        orderNo->setAutoFillBackground(true);
        QPalette palette = orderNo->palette();
        palette.setColor(QPalette::Window, QColor(255, 255, 192));
        palette.setColor(QPalette::WindowText, QColor(128, 0, 0));
        orderNo->setPalette(palette);
        g->addWidget(caption(tab, "Order No:"), 1, 2);
        g->addWidget(orderNo, 1, 3);
    }
    g->addWidget(caption(tab, "Approval Notes:"), 2, 0, Qt::AlignTop);
    g->addWidget(notes, 2, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return tab;
}

QWidget* PurchaseWindow::BuildNotesTab()
{
    // The notes box above the custom columns, which SetUserFields shows.
    auto* tab = new QWidget;
    m_notesGrid = new QGridLayout(tab);
    m_notes = NewBoundControl<ui::BoundMemo>(tab, Data1(), "Notes", "Notes");
    m_notesGrid->addWidget(m_notes, 0, 0, 1, 4);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QStringLiteral("User Field #%1").arg(i + 1), tab);
        label->setObjectName(QStringLiteral("UserFieldLabel(%1)").arg(i));
        label->hide();
        // Created without a field, unlike the boxes made by NewBoundControl. FirstActivation hands
        // these boxes and their labels to SetUserFields together with the data control.
        auto* box = new ui::BoundText(tab);
        box->setObjectName(QStringLiteral("UserField(%1)").arg(i));
        box->hide();
        m_userLabel[size_t(i)] = label;
        m_userField[size_t(i)] = box;
        // Two pairs to a row below the notes: for i = 3 the row is 1 + 1 = 2, with the label in
        // column 2 and the box in column 3.
        m_notesGrid->addWidget(label, 1 + i / 2, (i % 2) * 2);
        m_notesGrid->addWidget(box, 1 + i / 2, (i % 2) * 2 + 1);
        // Box i belongs to the table column customColumnStart + i, the same start that
        // SetUserFields is given, so the two must stay in step. The index is captured by value
        // because the loop variable is gone when the box is left.
        OnLeavingBox(box, [this, i] {
            ReformatUserField(*m_userField[size_t(i)], Data1()->Connection().get(), Setup().table,
                              Setup().customColumnStart + i);
        });
    }
    auto* ole = new QToolButton(tab);
    ole->setObjectName(QStringLiteral("olebutton"));
    ole->setIcon(ui::StandardIcon(QStyle::SP_FileLinkIcon, this));
    // The button has a picture and no text, so this name is what a screen reader can announce.
    ole->setAccessibleName(QStringLiteral("Link object"));
    ole->setFixedSize(30, 28);
    m_notesGrid->addWidget(ole, 3, 3, Qt::AlignRight);
    m_notesGrid->setColumnStretch(1, 1);
    m_notesGrid->setColumnStretch(3, 1);
    return tab;
}

QWidget* PurchaseWindow::BuildAllocateTab()
{
    auto* tab = new QWidget;
    auto* g = new QGridLayout(tab);
    m_workGroup = NewBoundControl<ui::BoundCombo>(tab, Data1(), "WorkGroup", "WorkGroup");
    m_personnel = NewBoundControl<ui::BoundCombo>(tab, Data1(), "Personnel", "Personnel");
    for (ui::BoundCombo* combo : {m_workGroup, m_personnel})
        combo->setEditable(true);
    // Not bound: PersonnelChanged looks its text up from the chosen person.
    m_personnelNo = inventory::NameLabel(tab, "PersonnelNo");
    // Typed by the user or stamped: WorkGroupChanged fills it when it is empty, and
    // PersonnelChanged sets it anew for another person.
    m_allocated = NewBoundControl<ui::BoundText>(tab, Data1(), "Allocated", "Allocated");
    auto* notes = NewBoundControl<ui::BoundMemo>(tab, Data1(), "AllocateNotes", "AllocateNotes");
    notes->SetMaxLength(255);
    g->addWidget(caption(tab, "Work Group:"), 0, 0);
    g->addWidget(m_workGroup, 0, 1);
    g->addWidget(caption(tab, "Allocated:"), 0, 2);
    g->addWidget(m_allocated, 0, 3);
    g->addWidget(caption(tab, "Personnel:"), 1, 0);
    g->addWidget(m_personnel, 1, 1);
    g->addWidget(m_personnelNo, 1, 2, 1, 2);
    g->addWidget(caption(tab, "Notes:"), 2, 0, Qt::AlignTop);
    g->addWidget(notes, 2, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return tab;
}

QWidget* PurchaseWindow::BuildDeliveryTab()
{
    auto* tab = new QWidget;
    auto* g = new QGridLayout(tab);
    m_delivered = NewBoundControl<ui::BoundText>(tab, Data1(), "Delivered", "Delivered");
    m_delivered->setMaxLength(20);
    auto* docket = NewBoundControl<ui::BoundText>(tab, Data1(), "DocketNo", "DocketNo");
    auto* invoice = NewBoundControl<ui::BoundText>(tab, Data1(), "InvoiceNo", "InvoiceNo");
    m_bookf = new QPushButton(QStringLiteral("&Book Items into Inventory"), tab);
    m_bookf->setObjectName(QStringLiteral("Bookf"));
    m_booked = NewBoundControl<ui::BoundCheck>(tab, Data1(), "Booked", "Booked");
    m_booked->setText(QStringLiteral("Items Booked"));
    // Shows the stored flag and cannot be ticked by hand. BookClicked reloads the order after a
    // booking, so the tick follows the database.
    m_booked->setEnabled(false);
    g->addWidget(caption(tab, "Delivery Date:"), 0, 0);
    g->addWidget(m_delivered, 0, 1);
    g->addWidget(caption(tab, "Docket No:"), 1, 0);
    g->addWidget(docket, 1, 1);
    g->addWidget(caption(tab, "Invoice No:"), 2, 0);
    g->addWidget(invoice, 2, 1);
    g->addWidget(m_bookf, 0, 2);
    g->addWidget(m_booked, 1, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(3, 1);
    connect(m_bookf, &QPushButton::clicked, this, &PurchaseWindow::BookClicked);
    return tab;
}

void PurchaseWindow::ConnectReactions()
{
    const std::pair<ui::BoundCombo*, const char*> lists[] = {
        {m_priority, "Priority"},       {m_status, "Status"},     {m_department, "Departments"},
        {m_subDept, "Sub-Departments"}, {m_location, "Locations"}, {m_supplier, "Suppliers"},
        {m_workGroup, "Work_Groups"},   {m_personnel, "Personnel"},
    };
    // Pairs each box with the lookup table that fills its list. Loading waits until the list is
    // dropped down, so opening the window does not read eight tables. The table name is copied
    // into the lambda, which outlives this loop.
    for (const auto& [box, table] : lists) {
        const QString name = QString::fromLatin1(table);
        connect(box, &ui::BoundCombo::DroppingDown, this, [box, name] { LoadDropDown(name, *box); });
    }
    // The names beside the codes follow every change, a shown record's too.
    connect(m_department, &QComboBox::currentTextChanged, this, [this] {
        m_departmentName->setText(LookupFieldValue(QStringLiteral("Departments"), m_department->Text(), 1));
    });
    connect(m_subDept, &QComboBox::currentTextChanged, this, &PurchaseWindow::SubDeptChanged);
    connect(m_location, &QComboBox::currentTextChanged, this, [this] {
        const QString code = m_location->Text();
        m_locationName->setText(LookupFieldValue(QStringLiteral("Locations"), code, 1));
        // The address is filled in for a code the user changed, not for a record being shown, and
        // just while the box is empty, so an address already typed stays.
        if (WindowActivated() && m_deliveryAddress->toPlainText().isEmpty() && !code.isEmpty() && m_location->DataChanged())
            m_deliveryAddress->setPlainText(LookupFieldValue(QStringLiteral("Locations"), code, 2));
    });
    connect(m_supplier, &QComboBox::currentTextChanged, this, [this] {
        const QString code = m_supplier->Text();
        m_supplierName->setText(LookupFieldValue(QStringLiteral("Suppliers"), code, 1));
        // The same conditions as for the delivery address: a supplier's address does not replace
        // text that is already there.
        if (WindowActivated() && m_supplierAddress->toPlainText().isEmpty() && !code.isEmpty() && m_supplier->DataChanged())
            m_supplierAddress->setPlainText(LookupFieldValue(QStringLiteral("Suppliers"), code, 2));
    });
    connect(m_personnel, &QComboBox::currentTextChanged, this, &PurchaseWindow::PersonnelChanged);
    connect(m_workGroup, &QComboBox::currentTextChanged, this, [this] {
        // Showing a record changes the text as well; without this test, leafing through records
        // would stamp dates into them.
        if (m_workGroup->DataChanged())
            WorkGroupChanged();
    });
    // textEdited is sent for typing but not for setText, so a record being shown does not stamp
    // the approval date. A date already there is kept.
    connect(m_approvedBy, &QLineEdit::textEdited, this, [this] {
        if (m_approved->text().isEmpty())
            m_approved->setText(now());
    });
    // The tabs were added before this connection, so the switch to the first tab while building
    // does not start a read.
    connect(m_tabs, &QTabWidget::currentChanged, this, &PurchaseWindow::TabClicked);
}

void PurchaseWindow::SubDeptChanged()
{
    const QString code = m_subDept->Text();
    // A sub-department's row gives its own name in field 2 and the code of its department in field
    // 1, which is used below.
    m_subDeptName->setText(LookupFieldValue(QStringLiteral("Sub-Departments"), code, 2));
    // A department already entered wins; it is derived from the sub-department only when it is
    // blank.
    if (!m_department->Text().isEmpty() || code.isEmpty())
        return;
    // Only an entry of the department list can be chosen; a list not yet
    // dropped down has none, and the department stays empty.
    const QString department = LookupFieldValue(QStringLiteral("Sub-Departments"), code, 1);
    // The match covers the whole text and ignores case. A blank department is not searched for, so
    // it cannot select a blank entry.
    const int index = department.isEmpty() ? -1 : m_department->findText(department, Qt::MatchFixedString);
    // Selecting the entry changes the box's text, and through that signal the department's name
    // label follows.
    if (index >= 0)
        m_department->setCurrentIndex(index);
}

void PurchaseWindow::WorkGroupChanged()
{
    // Fills an empty date only, so that changing the group later keeps the date of the first
    // allocation.
    if (m_allocated->text().isEmpty() && !m_workGroup->Text().isEmpty())
        m_allocated->setText(now());
}

void PurchaseWindow::PersonnelChanged()
{
    const QString name = m_personnel->Text();
    m_personnelNo->setText(LookupFieldValue(QStringLiteral("Personnel"), name, 2));
    // The name as the record has it. It stays empty while adding, with no current row or after a
    // failed read, and a name chosen then counts as new.
    QString stored;
    try {
        if (db::Recordset* rs = Data1()->Recordset(); rs && rs->IsOpen() && !rs->AtBOF() && !rs->AtEOF()
                                                       && rs->EditMode() != db::EditMode::Add)
            stored = rs->Text(QStringLiteral("Personnel"));
    } catch (const db::Error&) {
    }
    if (!m_personnel->DataChanged() || name == stored)
        return; // a record being shown does not re-allocate
    // The last name handled is remembered, so a repeated signal for it does not move the date.
    // Clearing the box leaves the date and the group as they are.
    if (name.isEmpty() || name == m_rememberedPerson)
        return;
    // Another person means a new allocation: the date is overwritten even when filled, and the
    // work group is replaced by the one in field 1 of the person's row.
    m_allocated->setText(now());
    const QString group = LookupFieldValue(QStringLiteral("Personnel"), name, 1);
    m_workGroup->SetText(group);
    WorkGroupChanged();
    m_rememberedPerson = name;
}

namespace {

// The lines of one document in line order; a document without a number
// reads no statement at all and shows an empty grid.
bool loadLines(ui::DataControl* data, ui::Grid* grid, const QString& table, const QString& key, std::int32_t number,
               const char* amountColumn)
{
    try {
        // Takes the application's database when the control has none yet; one already set is kept.
        if (!data->Database())
            data->SetDatabase(session().AppDatabase);
        // A document without a number has no lines to read: the grid keeps
        // its columns (and so its layout) over no row.
        data->SetRecordSource(number <= 0 ? QStringLiteral("SELECT * FROM [%1] WHERE False").arg(table)
                                          : QStringLiteral("SELECT * FROM [%1] WHERE [%2] = %3 ORDER BY ItemNo")
                                                .arg(table, key)
                                                .arg(number));
        data->Refresh();
        // Looked up after the refresh, when the grid has the columns of the new query. A negative
        // index means the column is not there, and the format is left alone.
        if (const int column = grid->ColumnIndex(QString::fromLatin1(amountColumn)); column >= 0) {
            grid->Column(column).numberFormat = QStringLiteral("0.00");
            grid->Column(column).alignment = Qt::AlignRight | Qt::AlignVCenter;
            grid->ColumnsChanged();
        }
    } catch (const db::Error&) {
    }
    // Reached after a failed read too, as the error was dropped above.
    idle(data);
    return false;
}

} // namespace

void PurchaseWindow::Load()
{
    RecordWindow::Load();
    // The load binds every data control to the window's table; the line
    // grids get their own columns without rows, so that the first
    // activation finds the columns its saved layouts are for.
    loadLines(m_data2, m_grid1, Tables(m_kind).items, Tables(m_kind).key, 0, "UnitPrice");
    // Number 0 makes loadLines select WHERE False, which brings the columns and no rows.
    loadLines(m_data3, m_grid2, Tables(m_kind).budgets, Tables(m_kind).key, 0, "Allocated");
}

void PurchaseWindow::FirstActivation()
{
    // Gathers the four pairs made by BuildNotesTab, in the same index order, so that pair i goes
    // with custom column i.
    UserFieldBoxes boxes;
    for (size_t i = 0; i < 4; ++i) {
        boxes.field[i] = m_userField[i];
        boxes.label[i] = m_userLabel[i];
    }
    boxes.notes = m_notes;
    boxes.grid = m_notesGrid;
    SetUserFields(Data1()->Connection().get(), Setup().table, Setup().customColumnStart, *Data1(), boxes);
    StampRaised();
}

void PurchaseWindow::Activate()
{
    RecordWindow::Activate();
    // Covers a return to the window later on. Stamping twice does no harm, because StampRaised
    // writes into an empty box only.
    if (WindowActivated())
        StampRaised();
}

void PurchaseWindow::StampRaised()
{
    if (m_raised->text().isEmpty())
        m_raised->setText(now());
}

void PurchaseWindow::NewRecordStarted()
{
    // Set without testing for an empty box, unlike StampRaised, so a new record gets its own time
    // whatever the box still shows.
    m_raised->setText(now());
}

void PurchaseWindow::RecordDeleted(const QString& key)
{
    // The record of requisitions imported into the order goes with it.
    if (m_kind != DocKind::Order)
        return;
    if (auto database = Data1()->Database()) {
        try {
            // The table may not exist in a database, and the DELETE would then fail. Errors are
            // dropped, so this cleanup does not interrupt the deletion of the order.
            if (database->TableExists(QString::fromLatin1(kImportsTable)))
                database->Execute(QStringLiteral("DELETE FROM [%1] WHERE OrderNo = ?").arg(QString::fromLatin1(kImportsTable)),
                                  {key.toLongLong()});
        } catch (const db::Error&) {
        }
    }
}

// Gives 0 for a document without stored lines to work on: one being added, or a key that is blank,
// not a number or not positive. Callers test for 0 before they read or change lines.
std::int32_t PurchaseWindow::DocumentNumber() const
{
    if (IsAdding())
        return 0;
    bool ok = false;
    const int n = CurrentKey().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

void PurchaseWindow::RecordShown()
{
    // Reads just the lines that are in view; the other grid is filled by TabClicked when its tab
    // is opened.
    const int tab = m_tabs->currentIndex();
    if (tab == 1)
        LoadOrderItems();
    else if (tab == 2)
        LoadOrderBudget();
    ShowTotals();
}

void PurchaseWindow::ShowTotals()
{
    // Both stay invalid while adding, without a current row or after an error, and AmountText
    // turns that into 0.00.
    QVariant tax, total;
    try {
        if (db::Recordset* rs = Data1()->Recordset(); rs && rs->IsOpen() && !rs->AtBOF() && !rs->AtEOF()
                                                       && rs->EditMode() != db::EditMode::Add) {
            tax = rs->Value(QStringLiteral("SalesTax"));
            total = rs->Value(QStringLiteral("TotalCost"));
        }
    } catch (const db::Error&) {
    }
    m_salesTax->setText(AmountText(tax));
    m_totalValue->setText(AmountText(total));
}

void PurchaseWindow::TabClicked(int index)
{
    // The wait cursor lasts until the function returns and so covers the read.
    ui::WaitCursor wait;
    if (index == 1)
        LoadOrderItems();
    else if (index == 2)
        LoadOrderBudget();
}


bool PurchaseWindow::LoadOrderItems()
{
    // While adding, DocumentNumber is 0, so the grid is emptied instead of keeping the lines of
    // the record shown before.
    return loadLines(m_data2, m_grid1, Tables(m_kind).items, Tables(m_kind).key, DocumentNumber(), "UnitPrice");
}

bool PurchaseWindow::LoadOrderBudget()
{
    return loadLines(m_data3, m_grid2, Tables(m_kind).budgets, Tables(m_kind).key, DocumentNumber(), "Allocated");
}

void PurchaseWindow::HideTip()
{
    // The window may have no tooltip object, so callers need not test for it.
    if (ToolTips())
        ToolTips()->HideTip();
}

// Gives the number of a stored document whose header is up to date, or 0 when the caller must
// stop. An unsaved document brings up the text and title passed in; a failed save ends the action
// without a further message from here.
std::int32_t PurchaseWindow::OwnerForLines(const QString& text, const QString& title)
{
    const std::int32_t number = DocumentNumber();
    if (number <= 0) {
        ui::Msg::Show(this, text, ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, title);
        HideTip();
        return 0;
    }
    // The lines change the stored record (its totals): what was typed into
    // the header is stored first, so nothing typed is lost or overwritten.
    bool pending = Data1()->HasChanges();
    // A recordset in edit or add mode counts as pending even when no bound control reports a
    // change.
    try {
        if (db::Recordset* rs = Data1()->Recordset())
            pending = pending || rs->EditMode() != db::EditMode::None;
    } catch (const db::Error&) {
    }
    if (pending && !SaveRecord()) {
        HideTip();
        return 0;
    }
    return number;
}

void PurchaseWindow::ReloadDocument(std::int32_t number)
{
    // The stored totals, Booked and delivery date as the database now has
    // them, and the record as shown for the next save's check.
    Guarded([&] { RefreshRecordList(); });
    // The refresh may leave another record current. If order 12 was being worked on and the list
    // now stands on 15, this goes back to 12.
    if (DocumentNumber() != number)
        Guarded([&] { GoToKey(QString::number(number)); });
}

// The number of the grid's current line, or empty text when there is no row or it cannot be read.
// Callers take empty text as nothing selected.
QString PurchaseWindow::CurrentLineNo(ui::DataControl* data) const
{
    try {
        if (db::Recordset* rs = data->Recordset(); rs && rs->IsOpen() && !rs->AtBOF() && !rs->AtEOF())
            return rs->Text(QStringLiteral("ItemNo"));
    } catch (const db::Error&) {
    }
    return QString();
}

void PurchaseWindow::SubItemClicked(int index)
{
    const bool order = m_kind == DocKind::Order;
    // Comes first, because it may save the header; with 0 nothing has been changed and the click
    // ends here.
    const std::int32_t owner = OwnerForLines(UnsavedLineText(m_kind), UnsavedLineTitle(m_kind));
    if (owner <= 0)
        return;
    auto database = Data1()->Connection();
    if (!database)
        return;
    // Read once, before a dialog or a deletion can move the grid's current row.
    const QString lineNo = CurrentLineNo(m_data2);
    const QString addHint = QStringLiteral("\n\nClick Add button to add a new item to the list.");
    if (index == 0 || index == 1) {
        // Adding needs no selected line: the empty text then converts to 0, which runLineDialog
        // does not use when adding.
        if (index == 1 && lineNo.isEmpty()) {
            ui::Msg::Warn(this, QStringLiteral("Unable to edit. No record currently selected.") + addHint,
                          order ? QStringLiteral("Edit Order Item") : QStringLiteral("Edit Requisition Item"));
        } else {
            // The count is asked for when adding only. Capturing by reference works because the
            // dialog is modal and has finished before this function returns.
            runLineDialog<OrderItem>(window(), m_kind, owner, index == 0, lineNo.toInt(),
                                     [&] { return int(ReadItemLines(*database, m_kind, owner).size()); });
        }
    } else if (index == 2) {
        const QString title = order ? QStringLiteral("Delete Order Item") : QStringLiteral("Delete Requisition Item");
        if (lineNo.isEmpty()) {
            ui::Msg::Warn(this, QStringLiteral("Unable to delete. No record currently selected.") + addHint, title);
        } else if (ui::Msg::Show(this,
                                 QStringLiteral("Deleting selected %1 item from database.\n\nAre you sure?")
                                     .arg(order ? QStringLiteral("order") : QStringLiteral("requisition")),
                                 ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, title)
                   == ui::Msg::Answer::Yes) {
            try {
                DeleteItemLine(*database, m_kind, owner, lineNo.toInt());
            } catch (const db::Error& e) {
                ui::Msg::Warn(this, e.message(), title);
            }
        }
    } else if (index == 3 && order) {
        // The fourth button exists for an order alone; the test on the kind guards the call as
        // well.
        ImportRequisitionItems();
    }
    // Also runs after a cancelled or failed action. The document comes before its lines, because
    // LoadOrderItems takes its number from the record then shown.
    ReloadDocument(owner);
    LoadOrderItems();
    // Handles waiting events, such as the repaint of the grid, before the database is idled and
    // the tip hidden.
    QApplication::processEvents();
    idle(Data1());
    HideTip();
}

void PurchaseWindow::BudgetClicked(int index)
{
    const bool order = m_kind == DocKind::Order;
    // Saves pending header changes first, just as for item lines.
    const std::int32_t owner = OwnerForLines(UnsavedBudgetText(m_kind), QString::fromLatin1(kUnsavedBudgetTitle));
    if (owner <= 0)
        return;
    auto database = Data1()->Connection();
    if (!database)
        return;
    const QString lineNo = CurrentLineNo(m_data3);
    const QString addHint = QStringLiteral("\n\nClick Add button to add a new budget item to the list.");
    if (index == 0 || index == 1) {
        if (index == 1 && lineNo.isEmpty()) {
            ui::Msg::Warn(this, QStringLiteral("Unable to edit. No record currently selected.") + addHint,
                          order ? QStringLiteral("Edit Order Budget Item") : QStringLiteral("Edit Requisition Budget Item"));
        } else {
            // Session-wide state, set before the dialog opens and left set after it closes.
            session().CurrentTableName = Tables(m_kind).budgets;
            runLineDialog<BudgetItem>(window(), m_kind, owner, index == 0, lineNo.toInt(),
                                      [&] { return int(ReadBudgetLines(*database, m_kind, owner).size()); });
        }
    } else if (index == 2) {
        if (lineNo.isEmpty()) {
            ui::Msg::Warn(this, QStringLiteral("Unable to delete. No record currently selected.") + addHint,
                          order ? QStringLiteral("Delete Order Budget Item")
                                : QStringLiteral("Delete Requisition Budget Item"));
        } else if (ui::Msg::Show(this, QStringLiteral("Deleting selected budget item from database.\n\nAre you sure?"),
                                 ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, QStringLiteral("Delete Budget Item"))
                   == ui::Msg::Answer::Yes) {
            try {
                DeleteBudgetLine(*database, m_kind, owner, lineNo.toInt());
            } catch (const db::Error& e) {
                ui::Msg::Warn(this, e.message(), QStringLiteral("Delete Budget Item"));
            }
        }
    }
    // The grid alone is read again: budget lines do not enter the totals, so the document's own
    // row has not changed.
    LoadOrderBudget();
    QApplication::processEvents();
    idle(Data1());
    HideTip();
}

bool PurchaseWindow::ImportRequisitionItems()
{
    const std::int32_t order = DocumentNumber();
    auto database = Data1()->Connection();
    if (order <= 0 || !database)
        return false;
    const QString chosen = inventory::PickRecord(QString::fromLatin1(kImportListStatement),
                                                 QString::fromLatin1(kImportListCaption), QStringLiteral("Requisitions"),
                                                 QStringLiteral("Requisitions"));
    QApplication::processEvents();
    idle(Data1());
    // An empty choice converts to 0 and ends the import before anything is written.
    const std::int32_t requisition = chosen.toInt();
    if (requisition <= 0)
        return false;
    const QString title = QString::fromLatin1(kImportAgainTitle);
    // The question comes up just for a requisition already imported into this order; an answer
    // other than Yes leaves the order as it is.
    if (WasImported(*database, order, requisition)
        && ui::Msg::Show(this, ImportAgainText(requisition, order), ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question,
                         title)
               != ui::Msg::Answer::Yes)
        return true;
    try {
        ui::WaitCursor wait;
        // The namespace is needed here: the bare name would find this member function instead of
        // the free one that does the import. An error ends the wait cursor's scope before the
        // message below is shown.
        purchasing::ImportRequisitionItems(*database, order, requisition);
    } catch (const db::Error& e) {
        ui::Msg::Warn(this, QStringLiteral("Unable to import the items of requisition %1.\n\n").arg(requisition) + e.message(),
                      title);
    }
    return true;
}

void PurchaseWindow::BookClicked()
{
    // The header is stored first, so the booking works from what the user sees in the window.
    const std::int32_t order =
        OwnerForLines(QStringLiteral("Unable to book items into inventory.\n\nYou must first save the current order."),
                      QString::fromLatin1(kBookingTitle));
    auto database = Data1()->Connection();
    if (order <= 0 || !database)
        return;
    RunGoodsBooking(this, *database, order);
    // Runs whatever became of the booking, so the Booked tick and the delivery fields show what is
    // stored.
    ReloadDocument(order);
}

void PurchaseWindow::PrintDocument()
{
    // Kind and budget choice are copied into locals, so the layout function below does not depend
    // on the window object.
    const DocKind kind = m_kind;
    // The print options are kept by position: 2 for orders and 1 for requisitions. Nonzero prints
    // the budget table.
    const bool budgets = deskSettings().PurchasingPrintOptions[kind == DocKind::Order ? 2 : 1] != 0;
    inventory::PrintRecordProfile(*this, kind == DocKind::Order ? QStringLiteral("Order") : QStringLiteral("Requisition"),
                                  [kind, budgets](print::Document& doc, const ProfileRecordReader& record,
                                                  db::Database* database, const inventory::ProfileFooter& footer) {
                                      // The braces fill PurchasePrintOptions by position: budgets,
                                      // user, time. Reordering its fields would need a change
                                      // here.
                                      LayOutPurchaseDocument(doc, kind, record, database,
                                                             {budgets, footer.userId, footer.printedAt});
                                  });
}

void PurchaseWindow::SendDocumentMessage()
{
    HideTip();
    // The inner parentheses are needed because + binds tighter than the conditional operator. A
    // document being added has no number yet, so its subject ends after the label.
    const QString subject = (m_kind == DocKind::Order ? QStringLiteral("Purchase Order No: ")
                                                      : QStringLiteral("Purchase Requisition No: "))
                            + (IsAdding() ? QString() : CurrentKey());
    SendRecordAsMessage(subject, m_userId->text().trimmed());
}

void RegisterPurchasingWindows()
{
    // These names must match the ones the constructor passes to StandardRecordWindow for the same
    // kind.
    for (const auto& [name, kind] : {std::pair{"Order", DocKind::Order}, std::pair{"Requis", DocKind::Requisition}}) {
        RecordWindowType type;
        // A plain copy for the lambda, which is kept with the registered type and called long
        // after this loop has ended.
        const DocKind k = kind;
        type.create = [k] { return new PurchaseWindow(k); };
        RegisterRecordWindowType(QString::fromLatin1(name), std::move(type));
    }
}

} // namespace orvane::purchasing
