/*
 * Runs the inventory item window: boxes bound to Data1 on a head area and eight tabs, most of them
 * built when first needed. Looking up a control by name builds the waiting pages if it is not
 * found, so code can use a box without knowing whether its tab has been opened. Changes of a code
 * box look up names for the labels beside it and, for some codes, fill related boxes. Comparing
 * with StoredText tells a newly entered code from one that is merely being shown. Record moves and
 * tab switches meet in ReloadShownTab, which reads the list of the tab on view and leaves the
 * others until they are shown.
 */
#include "desk/inventory/Iitems.h"

#include "common/Binding.h"
#include "common/FilterSql.h"
#include "common/GridLayout.h"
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
#include "desk/inventory/ItemProfile.h"
#include "desk/inventory/ItemTabs.h"
#include "desk/inventory/WindowParts.h"
#include "desk/requests/RequestWindows.h"
#include "desk/shell/RecordWindowOpeners.h"
#include "print/Document.h"
#include "print/Printer.h"
#include "ui/BoundCheck.h"
#include "ui/BoundCombo.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/CommonDialog.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/StandardIcon.h"
#include "ui/Twips.h"
#include "ui/WaitCursor.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// One name serves the window's setup, its type definition and its opening; these calls find each
// other by it, so they must all use this constant.
const QString kWindow = QStringLiteral("Iitems");

// The combo boxes, their columns and the tables their lists come from.
struct ComboSpec {
    // The object name, by which Combo() finds the box. It can differ from the column: the box
    // ContractNo is bound to ContractId, and SupplierId to Supplier.
    const char* name;
    const char* field;
    const char* table;
};
constexpr ComboSpec kCombos[] = {
    {"ProductCode", "ProductCode", "Products"},   {"ProductType", "ProductType", "Product_Types"},
    {"OwnerId", "OwnerId", "Owners"},             {"Department", "Department", "Departments"},
    {"SubDept", "Sub-Department", "Sub-Departments"}, {"Location", "Location", "Locations"},
    {"SystemCode", "System", "System_Codes"},     {"WorkGroup", "WorkGroup", "Work_Groups"},
    {"Personnel", "Personnel", "Personnel"},      {"Priority", "Priority", "Priority"},
    {"ContractNo", "ContractId", "Contracts"},    {"OrderNo", "OrderNo", "Orders"},
    {"SupplierId", "Supplier", "Suppliers"},
};

// The date boxes, in "Short Date".
constexpr const char* kDateBoxes[] = {"Delivered", "Installed", "WarrantyExpiry"};

// Creates a control, names it for the lookups by name and binds it. The column is set before the
// data control is attached, so the control is at no time attached without one.
template <class T>
T* Bound(QWidget* parent, ui::DataControl* data, const char* name, const char* field)
{
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->SetDataField(QString::fromUtf8(field));
    control->SetDataSource(data);
    return control;
}

// Finds the column in kCombos by the box's name. Each name passed here must have a row there: for
// an unknown one the result is null, and the callers put it straight into a layout.
ui::BoundCombo* NewCombo(QWidget* parent, ui::DataControl* data, const char* name)
{
    for (const ComboSpec& spec : kCombos)
        if (qstrcmp(spec.name, name) == 0) {
            auto* box = Bound<ui::BoundCombo>(parent, data, spec.name, spec.field);
            // Editable, so the box can show a stored code although its list stays empty until it
            // is dropped down.
            box->setEditable(true);
            return box;
        }
    return nullptr;
}

QLabel* CaptionLabel(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

// A read-only list of requests over its own data control.
ui::Grid* RequestGrid(QWidget* parent, ui::DataControl* data, const char* name)
{
    auto* grid = new ui::Grid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->SetDataSource(data);
    grid->SetAllowUpdate(false);
    return grid;
}

} // namespace

// ConnectReactions needs the tab widget that BuildControls makes. Connecting after the tabs are
// added also keeps the currentChanged signal raised by the first added tab away from the reload
// handler.
Iitems::Iitems(QWidget* parent) : RecordWindow(StandardRecordWindow(kWindow), parent)
{
    inventory::SetToolbarPictures(*this);
    BuildControls();
    ConnectReactions();
}

Iitems::~Iitems() = default;

void Iitems::BuildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 2, 4, 2);
    root->setSpacing(3);
    root->addWidget(Toolbar());

    ui::DataControl* data = Data1();
    auto* head = new QGridLayout;
    head->setHorizontalSpacing(6);
    head->setVerticalSpacing(3);
    head->addWidget(CaptionLabel(this, "Item Id:"), 0, 0);
    head->addWidget(Bound<ui::BoundText>(this, data, "ItemId", "ItemId"), 0, 1);
    head->addWidget(CaptionLabel(this, "Product Code:"), 1, 0);
    head->addWidget(NewCombo(this, data, "ProductCode"), 1, 1);
    head->addWidget(CaptionLabel(this, "Product Type:"), 2, 0);
    head->addWidget(NewCombo(this, data, "ProductType"), 2, 1);
    head->addWidget(CaptionLabel(this, "Model/Version:"), 3, 0);
    head->addWidget(Bound<ui::BoundText>(this, data, "ModelNo", "ModelNo"), 3, 1);
    head->addWidget(CaptionLabel(this, "Description:"), 0, 2);
    head->addWidget(Bound<ui::BoundText>(this, data, "Description", "Description"), 0, 3);
    head->addWidget(CaptionLabel(this, "Asset No:"), 1, 2);
    head->addWidget(Bound<ui::BoundText>(this, data, "AssetNo", "AssetNo"), 1, 3);
    head->addWidget(CaptionLabel(this, "Serial No:"), 2, 2);
    head->addWidget(Bound<ui::BoundText>(this, data, "SerialNo", "SerialNo"), 2, 3);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 2);
    root->addLayout(head);
    // Reaches the head's combo boxes alone, as no page exists yet; each page calls this again for
    // its own boxes.
    ConnectDropDowns(this);
    connect(Combo("ProductCode"), &QComboBox::currentTextChanged, this, &Iitems::ProductCodeChanged);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    // All eight tabs in sight: the window opens as wide as they need.
    m_tabs->setUsesScrollButtons(false);
    // The titles must stand in the order of the Tab values, because Location, History and the rest
    // are used directly as tab indexes here and in ReloadShownTab.
    for (const char* title : {"Location", "Support", "Connect", "Sub-Items", "Purchase", "History", "Current", "Notes"})
        m_tabs->addTab(new QWidget, QString::fromLatin1(title));
    // The Location tab shows at opening; the others are built when first
    // shown (or when one of their controls is asked for).
    BuildLocationPage(*m_tabs->widget(Location));
    DeferTabPage(m_tabs, Support, [this](QWidget& page) { BuildSupportPage(page); });
    DeferTabPage(m_tabs, Connect, [this](QWidget& page) { BuildConnectPage(page); });
    DeferTabPage(m_tabs, SubItems, [this](QWidget& page) { BuildSubItemsPage(page); });
    DeferTabPage(m_tabs, Purchase, [this](QWidget& page) { BuildPurchasePage(page); });
    DeferTabPage(m_tabs, History, [this](QWidget& page) { BuildRequestsPage(page, History); });
    DeferTabPage(m_tabs, Current, [this](QWidget& page) { BuildRequestsPage(page, Current); });
    DeferTabPage(m_tabs, NotesTab, [this](QWidget& page) { BuildNotesPage(page); });

    root->addWidget(m_tabs, 1);
    root->addWidget(data);
}

void Iitems::ConnectDropDowns(QWidget* within)
{
    // Every drop-down refills its list from its table, in key order.
    for (const ComboSpec& spec : kCombos) {
        auto* box = within->findChild<ui::BoundCombo*>(QString::fromLatin1(spec.name));
        // findChild searches all levels below the widget, so a box may turn up that belongs to a
        // deeper page. The parent test leaves such a box to the call for its own page; otherwise
        // it would be connected twice and its list read twice at each drop.
        if (!box || box->parentWidget() != within)
            continue;
        const QString table = QString::fromLatin1(spec.table);
        // The table name is captured by value, since the loop's string is gone by the time the
        // list drops down.
        connect(box, &ui::BoundCombo::DroppingDown, this, [box, table] { LoadDropDown(table, *box); });
    }
}

// Keeps a label showing one column of the row whose key is in a combo box. With "ContractNo",
// "ContractExpiry", "Contracts" and 8, each change of the contract number puts column 8 of that
// contract into the expiry label. Both controls must exist at the call, because their pointers are
// captured and used without a test.
void Iitems::ShowNameOf(const char* combo, const char* nameLabel, const char* table, int column)
{
    ui::BoundCombo* box = Combo(combo);
    QLabel* target = Label(nameLabel);
    const QString from = QString::fromLatin1(table);
    connect(box, &QComboBox::currentTextChanged, this, [box, target, from, column] {
        target->setText(LookupFieldValue(from, box->Text(), column));
    });
}

// Builds the one page present from the start. The connections come last: they find the controls by
// name, and a control not yet created would make Named build the waiting pages to look for it.
void Iitems::BuildLocationPage(QWidget& location)
{
    ui::DataControl* data = Data1();
    auto* l = new QGridLayout(&location);
    l->addWidget(CaptionLabel(&location, "User Id:"), 0, 0);
    auto* user = new QHBoxLayout;
    auto* userId = Bound<ui::BoundText>(&location, data, "UserId", "UserId");
    userId->setMinimumWidth(ui::Twips::ToPixelsX(1300));
    user->addWidget(userId, 1);
    // The index picks icon, accessible name and place in m_ext together: 0 finds a user by id, 1
    // by name.
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(&location);
        button->setObjectName(QStringLiteral("ExtButton(%1)").arg(i));
        button->setIcon(ui::StandardIcon(i == 0 ? QStyle::SP_FileDialogContentsView : QStyle::SP_DirHomeIcon, this));
        button->setFixedSize(28, 24);
        button->setAccessibleName(i == 0 ? QStringLiteral("Find user by id") : QStringLiteral("Find user by name"));
        user->addWidget(button);
        m_ext[size_t(i)] = button;
    }
    l->addLayout(user, 0, 1);
    l->addWidget(inventory::NameLabel(&location, "UserName"), 0, 2);
    l->addWidget(inventory::NameLabel(&location, "TelephoneNo"), 0, 3);
    l->addWidget(CaptionLabel(&location, "Department:"), 1, 0);
    l->addWidget(NewCombo(&location, data, "Department"), 1, 1);
    l->addWidget(inventory::NameLabel(&location, "DepartmentName"), 1, 2, 1, 2);
    l->addWidget(CaptionLabel(&location, "Sub-Dept:"), 2, 0);
    l->addWidget(NewCombo(&location, data, "SubDept"), 2, 1);
    l->addWidget(inventory::NameLabel(&location, "SubDeptName"), 2, 2, 1, 2);
    l->addWidget(CaptionLabel(&location, "Location:"), 3, 0);
    l->addWidget(NewCombo(&location, data, "Location"), 3, 1);
    l->addWidget(inventory::NameLabel(&location, "LocationName"), 3, 2, 1, 2);
    l->addWidget(CaptionLabel(&location, "Owner Id:"), 4, 0);
    l->addWidget(NewCombo(&location, data, "OwnerId"), 4, 1);
    l->addWidget(CaptionLabel(&location, "System Code:"), 5, 0);
    l->addWidget(NewCombo(&location, data, "SystemCode"), 5, 1);
    l->addWidget(CaptionLabel(&location, "Network Id:"), 5, 2);
    l->addWidget(Bound<ui::BoundText>(&location, data, "NetworkId", "NetworkId"), 5, 3);
    l->setColumnStretch(1, 1);
    l->setColumnStretch(3, 1);
    l->setRowStretch(6, 1);

    ConnectDropDowns(&location);
    ShowNameOf("Department", "DepartmentName", "Departments", 1);
    ShowNameOf("Location", "LocationName", "Locations", 1);
    // Sub-department and user id have handlers of their own instead of ShowNameOf, since besides
    // showing a name they can fill other boxes.
    connect(Combo("SubDept"), &QComboBox::currentTextChanged, this, &Iitems::SubDeptChanged);
    connect(Text("UserId"), &QLineEdit::textChanged, this, &Iitems::UserIdChanged);
}

// Follows the pattern of the other bound pages: controls first, then drop-downs, name labels and
// handlers, which look the controls up by name.
void Iitems::BuildSupportPage(QWidget& support)
{
    ui::DataControl* data = Data1();
    auto* s = new QGridLayout(&support);
    s->addWidget(CaptionLabel(&support, "Work Group:"), 0, 0);
    s->addWidget(NewCombo(&support, data, "WorkGroup"), 0, 1);
    s->addWidget(CaptionLabel(&support, "Personnel:"), 1, 0);
    s->addWidget(NewCombo(&support, data, "Personnel"), 1, 1);
    s->addWidget(inventory::NameLabel(&support, "PersonnelNo"), 1, 2, 1, 2);
    s->addWidget(CaptionLabel(&support, "Priority:"), 2, 0);
    s->addWidget(NewCombo(&support, data, "Priority"), 2, 1);
    s->addWidget(CaptionLabel(&support, "Contract No:"), 3, 0);
    s->addWidget(NewCombo(&support, data, "ContractNo"), 3, 1);
    s->addWidget(CaptionLabel(&support, "Contract Expiry:"), 3, 2);
    {
        QLabel* expiry = inventory::NameLabel(&support, "ContractExpiry");
        // palette() returns a const reference, so a copy is changed and set back. Only the text
        // colour differs from other name labels.
        QPalette palette = expiry->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        expiry->setPalette(palette);
        s->addWidget(expiry, 3, 3);
    }
    s->addWidget(CaptionLabel(&support, "Service Fee:"), 4, 0);
    s->addWidget(Bound<ui::BoundText>(&support, data, "ServiceFee", "ServiceFee"), 4, 1);
    s->addWidget(CaptionLabel(&support, "Warranty Expiry:"), 5, 0);
    s->addWidget(Bound<ui::BoundText>(&support, data, "WarrantyExpiry", "WarrantyExpiry"), 5, 1);
    s->setColumnStretch(1, 1);
    s->setColumnStretch(3, 1);
    s->setRowStretch(6, 1);

    ConnectDropDowns(&support);
    ShowNameOf("ContractNo", "ContractExpiry", "Contracts", 8);
    connect(Combo("Personnel"), &QComboBox::currentTextChanged, this, &Iitems::PersonnelChanged);
    // ValidateRecord applies the same format and rule to a date still pending when the record is
    // stored. The two calls must stay alike, or a date could pass in one place and be refused in
    // the other.
    InstallDateBoxRule(*Text("WarrantyExpiry"), *Data1(), {QStringLiteral("Short Date"), DateRule::Full, {}});
}

// Collects the item's values from the stored row rather than from the boxes, so all three are
// empty while an item is being added. The tabs get a function calling this, not a copy of the
// item, so they can ask for the current record again at a later load.
inventory::ConnectingItem Iitems::StoredItem() const
{
    inventory::ConnectingItem item;
    item.itemId = StoredText(QStringLiteral("ItemId"));
    item.productCode = StoredText(QStringLiteral("ProductCode"));
    item.description = StoredText(QStringLiteral("Description"));
    return item;
}

// The Connect and Sub-Items tabs list the current item as it is stored;
// their lists are read as they are built, so that the frame lays out
// columns that are there.
void Iitems::BuildConnectPage(QWidget& page)
{
    auto* box = new QVBoxLayout(&page);
    box->setContentsMargins(0, 0, 0, 0);
    m_connect = new inventory::ItemConnectTab([this] { return StoredItem(); }, &page);
    box->addWidget(m_connect);
    m_connect->LoadConnections();
    // Marks the list as fresh, so that the tab switch that caused the build does not read it a
    // second time. The handler in ConnectReactions takes the mark off again.
    m_loadedAtBuild = Connect;
}

void Iitems::BuildSubItemsPage(QWidget& page)
{
    auto* box = new QVBoxLayout(&page);
    box->setContentsMargins(0, 0, 0, 0);
    m_subItems = new inventory::SubItemsTab([this] { return StoredItem(); }, &page);
    box->addWidget(m_subItems);
    m_subItems->LoadSubItems();
    m_loadedAtBuild = SubItems;
}

void Iitems::BuildPurchasePage(QWidget& purchase)
{
    ui::DataControl* data = Data1();
    auto* p = new QGridLayout(&purchase);
    p->addWidget(CaptionLabel(&purchase, "Order No:"), 0, 0);
    p->addWidget(NewCombo(&purchase, data, "OrderNo"), 0, 1);
    p->addWidget(CaptionLabel(&purchase, "Supplier Id:"), 1, 0);
    p->addWidget(NewCombo(&purchase, data, "SupplierId"), 1, 1);
    p->addWidget(inventory::NameLabel(&purchase, "SupplierName"), 1, 2, 1, 2);
    p->addWidget(CaptionLabel(&purchase, "Delivered:"), 2, 0);
    p->addWidget(Bound<ui::BoundText>(&purchase, data, "Delivered", "Delivered"), 2, 1);
    p->addWidget(CaptionLabel(&purchase, "Purchase Cost:"), 2, 2);
    p->addWidget(Bound<ui::BoundText>(&purchase, data, "PurchaseCost", "PurchaseCost"), 2, 3);
    p->addWidget(CaptionLabel(&purchase, "Installed:"), 3, 0);
    p->addWidget(Bound<ui::BoundText>(&purchase, data, "Installed", "Installed"), 3, 1);
    p->addWidget(CaptionLabel(&purchase, "Rental Fee:"), 3, 2);
    // The box is called RentalFee while its column is Rental; code that looks up the control needs
    // the first name, code that reads the record the second.
    p->addWidget(Bound<ui::BoundText>(&purchase, data, "RentalFee", "Rental"), 3, 3);
    p->setColumnStretch(1, 1);
    p->setColumnStretch(3, 1);
    p->setRowStretch(4, 1);

    ConnectDropDowns(&purchase);
    ShowNameOf("SupplierId", "SupplierName", "Suppliers", 1);
    // The order handler fills the supplier and delivery boxes, which are on this same page and so
    // already exist when it runs.
    connect(Combo("OrderNo"), &QComboBox::currentTextChanged, this, &Iitems::OrderNoChanged);
    for (const char* name : {"Delivered", "Installed"})
        InstallDateBoxRule(*Text(name), *Data1(), {QStringLiteral("Short Date"), DateRule::Full, {}});
}

// History and Current: read-only lists of the item's requests.
void Iitems::BuildRequestsPage(QWidget& page, Tab tab)
{
    // Any tab other than History is handled as Current, so this builder suits those two tabs
    // alone.
    const bool history = tab == History;
    // Each list has its own hidden data control, a child of the page, so moving through requests
    // leaves the item in Data1 where it is.
    auto* data = new ui::DataControl(&page);
    data->setObjectName(history ? QStringLiteral("Data4") : QStringLiteral("Data5"));
    data->SetReadOnly(true);
    data->hide();
    auto* box = new QVBoxLayout(&page);
    ui::Grid* grid = RequestGrid(&page, data, history ? "TDBGrid3" : "TDBGrid4");
    box->addWidget(grid);
    if (history) {
        m_data4 = data;
        m_grid3 = grid;
        LoadRequests(m_data4, QStringLiteral("Completed_Requests"));
    } else {
        m_data5 = data;
        m_grid4 = grid;
        // Double-clicking opens a request from the current list; the history grid gets no such
        // connection.
        connect(grid, &ui::Grid::RowDoubleClicked, this, &Iitems::OpenCurrentRequest);
        LoadRequests(m_data5, QStringLiteral("Current_Requests"));
    }
    m_loadedAtBuild = tab;
}

// Creates the notes box, four sets of user field controls and the link button. The user field
// controls start hidden and without a column; ShowUserFields hands them on to be set up from the
// table's custom columns.
void Iitems::BuildNotesPage(QWidget& notes)
{
    m_notesGrid = new QGridLayout(&notes);
    m_notes = Bound<ui::BoundMemo>(&notes, Data1(), "Notes", "Notes");
    // The box takes at most 255 characters, so longer text cannot be typed into it.
    m_notes->SetMaxLength(255);
    m_notesGrid->addWidget(m_notes, 0, 0, 1, 4);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QStringLiteral("User Field #%1").arg(i + 1), &notes);
        label->setObjectName(QStringLiteral("UserFieldLabel(%1)").arg(i));
        label->hide();
        auto* box = new ui::BoundText(&notes);
        box->setObjectName(QStringLiteral("UserField(%1)").arg(i));
        box->hide();
        auto* check = new ui::BoundCheck(&notes);
        check->setObjectName(QStringLiteral("UserCheckBox(%1)").arg(i));
        check->hide();
        m_userLabel[size_t(i)] = label;
        m_userField[size_t(i)] = box;
        m_userCheck[size_t(i)] = check;
        // Places the fields two to a row below the notes. For i = 3 the row is 1 + 3 / 2 = 2, the
        // label's column (3 % 2) * 2 = 2 and the box's column 3; for i = 0 they are row 1, columns
        // 0 and 1.
        m_notesGrid->addWidget(label, 1 + i / 2, (i % 2) * 2);
        m_notesGrid->addWidget(box, 1 + i / 2, (i % 2) * 2 + 1);
    }
    m_ole = new QToolButton(&notes);
    m_ole->setObjectName(QStringLiteral("olebutton"));
    m_ole->setIcon(ui::StandardIcon(QStyle::SP_FileLinkIcon, this));
    m_ole->setAccessibleName(QStringLiteral("Link object"));
    m_ole->setFixedSize(30, 28);
    m_notesGrid->addWidget(m_ole, 3, 3, Qt::AlignRight);
    m_notesGrid->setColumnStretch(1, 1);
    m_notesGrid->setColumnStretch(3, 1);
    m_notesGrid->setRowStretch(4, 1);

    // Box i stands for the custom column at customColumnStart + i, so the third box (i = 2) uses
    // the start plus 2. The index is captured by value, as each box needs its own.
    for (int i = 0; i < 4; ++i)
        OnLeavingBox(m_userField[size_t(i)], [this, i] {
            ReformatUserField(*m_userField[size_t(i)], Data1()->Connection().get(), Setup().table,
                              Setup().customColumnStart + i);
        });
    // The custom columns are read once the window has its database.
    if (m_firstActivationRan)
        ShowUserFields();
}

// Needs both the Notes page and the window's first activation, which can come in either order.
// BuildNotesPage calls it if the activation has already run, and FirstActivation calls it if the
// page is already built, so the later of the two does the work.
void Iitems::ShowUserFields()
{
    UserFieldBoxes boxes;
    for (size_t i = 0; i < 4; ++i) {
        boxes.field[i] = m_userField[i];
        boxes.label[i] = m_userLabel[i];
        boxes.check[i] = m_userCheck[i];
    }
    // The notes box and its grid go along with the fields, so that the notes can be sized to leave
    // room for the fields shown.
    boxes.notes = m_notes;
    boxes.grid = m_notesGrid;
    boxes.notesHeights = {2025, 1665, 1305};
    SetUserFields(Data1()->Connection().get(), Setup().table, Setup().customColumnStart, *Data1(), boxes);
}

// Sets up the grid of a page that has just been built; the grid pointers used here are set by that
// page's builder. The request lists go through ShowRequestGridLook, which holds their columns
// itself, while the other two grids are held directly.
void Iitems::TabPageBuilt(QTabWidget*, int index, QWidget&)
{
    if (index == History)
        ShowRequestGridLook(*m_grid3);
    else if (index == Current)
        ShowRequestGridLook(*m_grid4);
    else if (index == Connect)
        HoldGridColumns(*m_connect->TDBGrid1());
    else if (index == SubItems)
        HoldGridColumns(*m_subItems->TDBGrid2());
}

void Iitems::ShowRequestGridLook(ui::Grid& grid)
{
    // The request lists show the layouts of the request listings; their
    // descriptions wrap and their priorities take their colours, kept over
    // every item's rows.
    const int description = grid.ColumnIndex(QStringLiteral("Description"));
    // A negative index means the grid has no such column, for instance when its list could not be
    // read, and wrapping is then skipped.
    if (description >= 0) {
        grid.Column(description).wrapText = true;
        // The column was changed directly in the grid's own data, so the grid has to be told.
        grid.ColumnsChanged();
    }
    SetPriorityColours(grid, QStringLiteral("Priority"));
    HoldGridColumns(grid);
}

// The accessors below are const, yet asking for a control may have to create its page, hence the
// cast. They call this before reading a member pointer, which is set only by the page's builder.
void Iitems::EnsurePage(Tab tab) const
{
    const_cast<Iitems*>(this)->BuildTabPage(m_tabs, tab);
}

ui::DataControl* Iitems::Data4() const
{
    EnsurePage(History);
    return m_data4;
}

ui::DataControl* Iitems::Data5() const
{
    EnsurePage(Current);
    return m_data5;
}

ui::Grid* Iitems::TDBGrid3() const
{
    EnsurePage(History);
    return m_grid3;
}

ui::Grid* Iitems::TDBGrid4() const
{
    EnsurePage(Current);
    return m_grid4;
}

inventory::ItemConnectTab* Iitems::ConnectTab() const
{
    EnsurePage(Connect);
    return m_connect;
}

inventory::SubItemsTab* Iitems::SubItemsPage() const
{
    EnsurePage(SubItems);
    return m_subItems;
}

ui::BoundMemo* Iitems::Notes() const
{
    EnsurePage(NotesTab);
    return m_notes;
}

// at() throws for an index beyond the array. A negative index is caught too, because the cast to
// size_t turns it into a very large number.
ui::BoundText* Iitems::UserField(int i) const
{
    EnsurePage(NotesTab);
    return m_userField.at(size_t(i));
}

ui::BoundCheck* Iitems::UserCheckBox(int i) const
{
    EnsurePage(NotesTab);
    return m_userCheck.at(size_t(i));
}

QLabel* Iitems::UserFieldLabel(int i) const
{
    EnsurePage(NotesTab);
    return m_userLabel.at(size_t(i));
}

QToolButton* Iitems::olebutton() const
{
    EnsurePage(NotesTab);
    return m_ole;
}

// Finds a control by type and object name. If the first search fails, the waiting pages are built
// and the search is repeated, but only if that built something. The result is null when no such
// control exists; the handlers below use it without a test, so the names they pass must match
// those given when the controls were created.
template <class T>
T* Iitems::Named(const char* name) const
{
    const QString objectName = QString::fromLatin1(name);
    T* control = findChild<T*>(objectName);
    // A control of a page not built yet: the pages are built, as Control() does.
    if (!control && const_cast<Iitems*>(this)->BuildDeferredPages())
        control = findChild<T*>(objectName);
    return control;
}

ui::BoundText* Iitems::Text(const char* name) const
{
    return Named<ui::BoundText>(name);
}

ui::BoundCombo* Iitems::Combo(const char* name) const
{
    return Named<ui::BoundCombo>(name);
}

QLabel* Iitems::Label(const char* name) const
{
    return Named<QLabel>(name);
}

void Iitems::ConnectReactions()
{
    // Reads the list of the tab just shown, with a wait cursor that lasts until the handler
    // returns.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // A page built just now has read its list already.
        if (index == m_loadedAtBuild) {
            m_loadedAtBuild = -1;
            return;
        }
        // The mark is dropped at any switch, not just at a match. If it still names Connect when
        // the user goes to Support, it is cleared here, and a later switch to Connect reads the
        // list again.
        m_loadedAtBuild = -1;
        ui::WaitCursor wait;
        ReloadShownTab();
    });
}

// Reads the record's value as stored, whatever the boxes hold. It is empty while adding, without a
// current row or after a db::Error. The change handlers depend on that: for a new item the stored
// code is empty, so any code entered counts as new and may fill other boxes.
QString Iitems::StoredText(const QString& column) const
{
    try {
        db::Recordset* rs = Data1()->Recordset();
        // The null and open tests come first, because the position can be asked only of an open
        // recordset.
        if (!rs || !rs->IsOpen() || IsAdding() || rs->AtBOF() || rs->AtEOF())
            return QString();
        return rs->Text(column);
    } catch (const db::Error&) {
        return QString();
    }
}

// True while the recordset holds a pending edit or new row, and false without an open recordset.
// UserIdChanged uses it to tell an entry from a record being shown.
bool Iitems::Changing() const
{
    db::Recordset* rs = Data1()->Recordset();
    return rs && rs->IsOpen() && rs->EditMode() != db::EditMode::None;
}

void Iitems::UserIdChanged()
{
    const QString id = BoxText(QStringLiteral("UserId"));
    // Column 1 of the user's row goes to the name label and column 5 to the telephone label, at
    // each change of the id box.
    Label("UserName")->setText(LookupFieldValue(QStringLiteral("Users"), id, 1));
    Label("TelephoneNo")->setText(LookupFieldValue(QStringLiteral("Users"), id, 5));
    // Only while the item is being added or edited: showing or typing over
    // a stored item fills the names and nothing else.
    if (Changing() && !id.isEmpty())
        FillUserDetails(id);
}

// Shows the sub-department's name (column 2) and may choose the department it belongs to (column
// 1).
void Iitems::SubDeptChanged()
{
    const QString code = Combo("SubDept")->Text();
    Label("SubDeptName")->setText(LookupFieldValue(QStringLiteral("Sub-Departments"), code, 2));
    ui::BoundCombo* department = Combo("Department");
    // Stops without a code, with a department already entered, or when the code is the stored one.
    // The last case is a record being shown: a stored NET coming into the box equals StoredText,
    // so browsing does not fill an empty department.
    if (code.isEmpty() || !department->Text().isEmpty() || code == StoredText(QStringLiteral("Sub-Department")))
        return;
    // Only an entry of the department list can be chosen; a list not yet
    // dropped down has none.
    const QString owner = LookupFieldValue(QStringLiteral("Sub-Departments"), code, 1);
    if (owner.isEmpty())
        return;
    // These flags compare the whole text with case respected, so "Sales" does not match "SALES" or
    // "Sales East". Without a match the index is -1 and the department stays empty.
    const int index = department->findText(owner, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0)
        department->setCurrentIndex(index);
}

// Fills type, description and model number from columns 1, 2 and 11 of the product, each only if
// its box is empty. It runs at every change of the text, so typing AB1 calls it for A, AB and AB1.
// A code equal to the stored one is a record being shown and changes nothing.
void Iitems::ProductCodeChanged()
{
    const QString code = Combo("ProductCode")->Text();
    if (code.isEmpty() || code == StoredText(QStringLiteral("ProductCode")))
        return;
    ui::BoundCombo* type = Combo("ProductType");
    if (type->Text().isEmpty())
        type->SetText(LookupFieldValue(QStringLiteral("Products"), code, 1));
    ui::BoundText* description = Text("Description");
    if (description->text().isEmpty())
        description->setText(LookupFieldValue(QStringLiteral("Products"), code, 2));
    ui::BoundText* model = Text("ModelNo");
    // A model number already entered is kept, and the length check is not needed.
    if (!model->text().isEmpty())
        return;
    const QString modelNo = LookupFieldValue(QStringLiteral("Products"), code, 11);
    // A product's model number may be longer than the item's column holds:
    // it is refused rather than cut.
    if (model->maxLength() > 0 && modelNo.size() > model->maxLength()) {
        ui::Msg::Show(this,
                      QStringLiteral("The model number of product ") + code + QStringLiteral(" (") + modelNo
                          + QStringLiteral(") is longer than the ") + QString::number(model->maxLength())
                          + QStringLiteral(" characters an item's Model/Version holds.\n\nThe model number is not copied."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Product Code"));
        return;
    }
    model->setText(modelNo);
}

// Takes supplier and delivery date from the order, columns 7 and 19, into boxes still empty. A
// db::Error ends it quietly, with whatever was filled up to then left in place.
void Iitems::OrderNoChanged()
{
    try {
        const QString order = Combo("OrderNo")->Text().trimmed();
        if (order == StoredText(QStringLiteral("OrderNo")) || order.isEmpty())
            return;
        bool number = false;
        // The conversion serves as a test only, and the lookup uses the text. "1042" goes on,
        // while "PO-7" stops here before any lookup is made with it.
        order.toLongLong(&number);
        if (!number)
            return;
        ui::BoundCombo* supplier = Combo("SupplierId");
        if (supplier->Text().isEmpty())
            supplier->SetText(LookupFieldValue(QStringLiteral("Orders"), order, 7));
        ui::BoundText* delivered = Text("Delivered");
        if (delivered->text().isEmpty()) {
            const QString date = LookupFieldValue(QStringLiteral("Orders"), order, 19);
            const auto parsed = db::jet::ParseDate(date);
            // A date that can be parsed is rewritten in the box's Short Date form; otherwise the
            // text goes in as it was looked up, so an empty result leaves the box empty.
            delivered->setText(parsed ? db::jet::Format(*parsed, QStringLiteral("Short Date")) : date);
        }
    } catch (const db::Error&) {
    }
}

// Shows the person's column 2 beside the box and takes the work group from column 1. Unlike the
// product and order handlers, it replaces a work group already entered.
void Iitems::PersonnelChanged()
{
    const QString person = Combo("Personnel")->Text();
    Label("PersonnelNo")->setText(LookupFieldValue(QStringLiteral("Personnel"), person, 2));
    // Remembering the last person keeps a work group changed by hand. After P1 is taken, clearing
    // the box and entering P1 again changes nothing; entering P2 and then P1 takes the group both
    // times, because the last person differs at each step.
    if (person.isEmpty() || person == StoredText(QStringLiteral("Personnel")) || person == m_lastPersonTaken)
        return;
    Combo("WorkGroup")->SetText(LookupFieldValue(QStringLiteral("Personnel"), person, 1));
    m_lastPersonTaken = person;
}

// The flag is set even if the Notes page is still waiting, so that its builder knows the user
// fields can be read. Asking whether the page waits, instead of fetching one of its controls,
// avoids building it here.
void Iitems::FirstActivation()
{
    m_firstActivationRan = true;
    if (!TabPageWaiting(m_tabs, NotesTab))
        ShowUserFields();
}

// Only the list on view is read for the new record; the other lists catch up when their tab is
// shown, which keeps moving through records quick.
void Iitems::RecordShown()
{
    ReloadShownTab();
}

// The four tabs with lists read them again. The others fall to the default, as their bound
// controls follow Data1 without help.
void Iitems::ReloadShownTab()
{
    switch (m_tabs->currentIndex()) {
    case Connect: ConnectTab()->LoadConnections(); break;
    case SubItems: SubItemsPage()->LoadSubItems(); break;
    case History: LoadServiceHistory(); break;
    case Current: LoadCurrentIssues(); break;
    default: break;
    }
}

// Checks pending dates before the key rule sees the action. AddNew, Close and Unload skip the
// dates, as does a call that is not to save, but they still reach StandardKeyRule at the end.
void Iitems::ValidateRecord(int& action, bool& save)
{
    // A date box still holding what was typed is checked before it is
    // stored; a refused date keeps the record where it is.
    if (save && action != ui::DataAction::AddNew && action != ui::DataAction::Close
        && action != ui::DataAction::Unload) {
        for (const char* name : kDateBoxes) {
            // A box on a page not built yet holds nothing typed.
            auto* box = findChild<ui::BoundText*>(QString::fromLatin1(name));
            // DataChanged comes first, so a date the user has not touched is not checked again and
            // an old stored value cannot block saving.
            if (box && box->DataChanged() && !ApplyDateBoxRule(*box, *Data1(), {QStringLiteral("Short Date"), DateRule::Full, {}})) {
                // Cancel stops the move or save, and the return skips the key rule, so the user
                // deals with one refusal at a time.
                action = ui::DataAction::Cancel;
                return;
            }
        }
    }
    StandardKeyRule(action, save);
}

// Fills a request list with the stored item's rows in request number order. While an item is being
// added the id is empty, so the rows asked for are those with an empty ItemId.
void Iitems::LoadRequests(ui::DataControl* data, const QString& table)
{
    auto database = Data1()->Connection();
    if (!database)
        return;
    try {
        // The id goes in as a parameter, so quotes in it need no escaping. A table name cannot be
        // a parameter, which is why it passes through JetName into the text.
        const QString statement = QStringLiteral("SELECT * FROM %1 WHERE [ItemId] = ? ORDER BY [RequestNo]").arg(JetName(table));
        data->SetRecordSource(statement);
        // The statement holds a placeholder, so the recordset is opened here with its value and
        // handed over. Snapshot gives a fixed copy, which suits a list that is only read.
        data->SetRecordset(database->OpenRecordset(statement, db::RecordsetType::Snapshot,
                                                   {StoredText(QStringLiteral("ItemId"))}));
    } catch (const db::Error&) {
        // The grid stays as it was.
    }
}

void Iitems::LoadServiceHistory()
{
    // Has to come first: m_data4 is set by the page's builder and holds no control before that.
    EnsurePage(History);
    LoadRequests(m_data4, QStringLiteral("Completed_Requests"));
}

void Iitems::LoadCurrentIssues()
{
    EnsurePage(Current);
    LoadRequests(m_data5, QStringLiteral("Current_Requests"));
}

// Opens the request on the list's current row, taking column 0 as its number. Without a row, or
// after a db::Error, the number stays empty and nothing opens.
void Iitems::OpenCurrentRequest()
{
    QString number;
    try {
        db::Recordset* rs = m_data5->Recordset();
        if (rs && rs->IsOpen() && !rs->AtBOF() && !rs->AtEOF())
            number = rs->Text(0);
    } catch (const db::Error&) {
    }
    if (number.isEmpty())
        return;
    ui::WaitCursor wait;
    OpenRequestWindowOn(DeskMainWindow(), qint32(number.toLongLong()));
}

void Iitems::PrintItemProfile()
{
    // The sections as the settings hold them at this print.
    const inventory::ItemProfileSections sections = inventory::ItemProfileSectionsFromSettings();
    // PrintRecordProfile calls its layout function without knowing about sections, so the lambda
    // adds them. They are captured by value, which keeps one print on the settings read at its
    // start.
    inventory::PrintRecordProfile(*this, QStringLiteral("Item"),
                                  [sections](print::Document& doc, const ProfileRecordReader& record,
                                             db::Database* database, const inventory::ProfileFooter& footer) {
                                      inventory::LayOutItemProfile(doc, record, database, sections, footer);
                                  });
}

void Iitems::SendItemMessage()
{
    // The second argument is the user id from the box, so an id typed but not yet saved is used;
    // the key comes from CurrentKey.
    SendRecordAsMessage(QStringLiteral("Inventory Item: ") + CurrentKey(), BoxText(QStringLiteral("UserId")));
}

// Defines the window type at the first call if nobody has done so; a definition already there is
// kept. The creator makes the window without a parent and leaves its placing to the opening
// routine.
Iitems* ShowItemsWindow(ui::MdiForm* main)
{
    if (!RecordWindowTypeDefined(kWindow)) {
        RecordWindowType type;
        type.create = [] { return new Iitems; };
        DefineRecordWindowType(kWindow, std::move(type));
    }
    return ShowRecordWindowAs<Iitems>(kWindow, main);
}

Iitems* OpenItemsWindow()
{
    return OpenRecordWindowAs<Iitems>(kWindow);
}

// Hands over the creator without first asking whether the type is defined, unlike ShowItemsWindow.
void RegisterItemsWindow()
{
    RecordWindowType type;
    type.create = [] { return new Iitems; };
    RegisterRecordWindowType(kWindow, std::move(type));
}

} // namespace orvane
