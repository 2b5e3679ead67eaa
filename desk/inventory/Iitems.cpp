#include "desk/inventory/Iitems.h"

#include "common/Binding.h"
#include "common/FilterSql.h"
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

const QString kWindow = QStringLiteral("Iitems");

// The combo boxes, their columns and the tables their lists come from.
struct ComboSpec {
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

template <class T>
T* Bound(QWidget* parent, ui::DataControl* data, const char* name, const char* field)
{
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->SetDataField(QString::fromUtf8(field));
    control->SetDataSource(data);
    return control;
}

ui::BoundCombo* NewCombo(QWidget* parent, ui::DataControl* data, const char* name)
{
    for (const ComboSpec& spec : kCombos)
        if (qstrcmp(spec.name, name) == 0) {
            auto* box = Bound<ui::BoundCombo>(parent, data, spec.name, spec.field);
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

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    // All eight tabs in sight: the window opens as wide as they need.
    m_tabs->setUsesScrollButtons(false);

    // 0 Location
    auto* location = new QWidget;
    auto* l = new QGridLayout(location);
    l->addWidget(CaptionLabel(location, "User Id:"), 0, 0);
    auto* user = new QHBoxLayout;
    auto* userId = Bound<ui::BoundText>(location, data, "UserId", "UserId");
    userId->setMinimumWidth(ui::Twips::ToPixelsX(1300));
    user->addWidget(userId, 1);
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(location);
        button->setObjectName(QStringLiteral("ExtButton(%1)").arg(i));
        button->setIcon(ui::StandardIcon(i == 0 ? QStyle::SP_FileDialogContentsView : QStyle::SP_DirHomeIcon, this));
        button->setFixedSize(28, 24);
        button->setAccessibleName(i == 0 ? QStringLiteral("Find user by id") : QStringLiteral("Find user by name"));
        user->addWidget(button);
        m_ext[size_t(i)] = button;
    }
    l->addLayout(user, 0, 1);
    l->addWidget(inventory::NameLabel(location, "UserName"), 0, 2);
    l->addWidget(inventory::NameLabel(location, "TelephoneNo"), 0, 3);
    l->addWidget(CaptionLabel(location, "Department:"), 1, 0);
    l->addWidget(NewCombo(location, data, "Department"), 1, 1);
    l->addWidget(inventory::NameLabel(location, "DepartmentName"), 1, 2, 1, 2);
    l->addWidget(CaptionLabel(location, "Sub-Dept:"), 2, 0);
    l->addWidget(NewCombo(location, data, "SubDept"), 2, 1);
    l->addWidget(inventory::NameLabel(location, "SubDeptName"), 2, 2, 1, 2);
    l->addWidget(CaptionLabel(location, "Location:"), 3, 0);
    l->addWidget(NewCombo(location, data, "Location"), 3, 1);
    l->addWidget(inventory::NameLabel(location, "LocationName"), 3, 2, 1, 2);
    l->addWidget(CaptionLabel(location, "Owner Id:"), 4, 0);
    l->addWidget(NewCombo(location, data, "OwnerId"), 4, 1);
    l->addWidget(CaptionLabel(location, "System Code:"), 5, 0);
    l->addWidget(NewCombo(location, data, "SystemCode"), 5, 1);
    l->addWidget(CaptionLabel(location, "Network Id:"), 5, 2);
    l->addWidget(Bound<ui::BoundText>(location, data, "NetworkId", "NetworkId"), 5, 3);
    l->setColumnStretch(1, 1);
    l->setColumnStretch(3, 1);
    l->setRowStretch(6, 1);
    m_tabs->addTab(location, QStringLiteral("Location"));

    // 1 Support
    auto* support = new QWidget;
    auto* s = new QGridLayout(support);
    s->addWidget(CaptionLabel(support, "Work Group:"), 0, 0);
    s->addWidget(NewCombo(support, data, "WorkGroup"), 0, 1);
    s->addWidget(CaptionLabel(support, "Personnel:"), 1, 0);
    s->addWidget(NewCombo(support, data, "Personnel"), 1, 1);
    s->addWidget(inventory::NameLabel(support, "PersonnelNo"), 1, 2, 1, 2);
    s->addWidget(CaptionLabel(support, "Priority:"), 2, 0);
    s->addWidget(NewCombo(support, data, "Priority"), 2, 1);
    s->addWidget(CaptionLabel(support, "Contract No:"), 3, 0);
    s->addWidget(NewCombo(support, data, "ContractNo"), 3, 1);
    s->addWidget(CaptionLabel(support, "Contract Expiry:"), 3, 2);
    {
        QLabel* expiry = inventory::NameLabel(support, "ContractExpiry");
        QPalette palette = expiry->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        expiry->setPalette(palette);
        s->addWidget(expiry, 3, 3);
    }
    s->addWidget(CaptionLabel(support, "Service Fee:"), 4, 0);
    s->addWidget(Bound<ui::BoundText>(support, data, "ServiceFee", "ServiceFee"), 4, 1);
    s->addWidget(CaptionLabel(support, "Warranty Expiry:"), 5, 0);
    s->addWidget(Bound<ui::BoundText>(support, data, "WarrantyExpiry", "WarrantyExpiry"), 5, 1);
    s->setColumnStretch(1, 1);
    s->setColumnStretch(3, 1);
    s->setRowStretch(6, 1);
    m_tabs->addTab(support, QStringLiteral("Support"));

    // 2 Connect, 3 Sub-Items: the current item as it is stored.
    const inventory::CurrentItemReader current = [this] {
        inventory::ConnectingItem item;
        item.itemId = StoredText(QStringLiteral("ItemId"));
        item.productCode = StoredText(QStringLiteral("ProductCode"));
        item.description = StoredText(QStringLiteral("Description"));
        return item;
    };
    m_connect = new inventory::ItemConnectTab(current);
    m_tabs->addTab(m_connect, QStringLiteral("Connect"));
    m_subItems = new inventory::SubItemsTab(current);
    m_tabs->addTab(m_subItems, QStringLiteral("Sub-Items"));

    // 4 Purchase
    auto* purchase = new QWidget;
    auto* p = new QGridLayout(purchase);
    p->addWidget(CaptionLabel(purchase, "Order No:"), 0, 0);
    p->addWidget(NewCombo(purchase, data, "OrderNo"), 0, 1);
    p->addWidget(CaptionLabel(purchase, "Supplier Id:"), 1, 0);
    p->addWidget(NewCombo(purchase, data, "SupplierId"), 1, 1);
    p->addWidget(inventory::NameLabel(purchase, "SupplierName"), 1, 2, 1, 2);
    p->addWidget(CaptionLabel(purchase, "Delivered:"), 2, 0);
    p->addWidget(Bound<ui::BoundText>(purchase, data, "Delivered", "Delivered"), 2, 1);
    p->addWidget(CaptionLabel(purchase, "Purchase Cost:"), 2, 2);
    p->addWidget(Bound<ui::BoundText>(purchase, data, "PurchaseCost", "PurchaseCost"), 2, 3);
    p->addWidget(CaptionLabel(purchase, "Installed:"), 3, 0);
    p->addWidget(Bound<ui::BoundText>(purchase, data, "Installed", "Installed"), 3, 1);
    p->addWidget(CaptionLabel(purchase, "Rental Fee:"), 3, 2);
    p->addWidget(Bound<ui::BoundText>(purchase, data, "RentalFee", "Rental"), 3, 3);
    p->setColumnStretch(1, 1);
    p->setColumnStretch(3, 1);
    p->setRowStretch(4, 1);
    m_tabs->addTab(purchase, QStringLiteral("Purchase"));

    // 5 History, 6 Current: read-only lists of the item's requests.
    m_data4 = new ui::DataControl(this);
    m_data4->setObjectName(QStringLiteral("Data4"));
    m_data4->SetReadOnly(true);
    m_data4->hide();
    m_data5 = new ui::DataControl(this);
    m_data5->setObjectName(QStringLiteral("Data5"));
    m_data5->SetReadOnly(true);
    m_data5->hide();
    auto* history = new QWidget;
    auto* h = new QVBoxLayout(history);
    m_grid3 = RequestGrid(history, m_data4, "TDBGrid3");
    h->addWidget(m_grid3);
    m_tabs->addTab(history, QStringLiteral("History"));
    auto* currentTab = new QWidget;
    auto* c = new QVBoxLayout(currentTab);
    m_grid4 = RequestGrid(currentTab, m_data5, "TDBGrid4");
    c->addWidget(m_grid4);
    m_tabs->addTab(currentTab, QStringLiteral("Current"));

    // 7 Notes, with the custom columns below the notes box.
    auto* notes = new QWidget;
    m_notesGrid = new QGridLayout(notes);
    m_notes = Bound<ui::BoundMemo>(notes, data, "Notes", "Notes");
    m_notes->SetMaxLength(255);
    m_notesGrid->addWidget(m_notes, 0, 0, 1, 4);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QStringLiteral("User Field #%1").arg(i + 1), notes);
        label->setObjectName(QStringLiteral("UserFieldLabel(%1)").arg(i));
        label->hide();
        auto* box = new ui::BoundText(notes);
        box->setObjectName(QStringLiteral("UserField(%1)").arg(i));
        box->hide();
        auto* check = new ui::BoundCheck(notes);
        check->setObjectName(QStringLiteral("UserCheckBox(%1)").arg(i));
        check->hide();
        m_userLabel[size_t(i)] = label;
        m_userField[size_t(i)] = box;
        m_userCheck[size_t(i)] = check;
        m_notesGrid->addWidget(label, 1 + i / 2, (i % 2) * 2);
        m_notesGrid->addWidget(box, 1 + i / 2, (i % 2) * 2 + 1);
    }
    m_ole = new QToolButton(notes);
    m_ole->setObjectName(QStringLiteral("olebutton"));
    m_ole->setIcon(ui::StandardIcon(QStyle::SP_FileLinkIcon, this));
    m_ole->setAccessibleName(QStringLiteral("Link object"));
    m_ole->setFixedSize(30, 28);
    m_notesGrid->addWidget(m_ole, 3, 3, Qt::AlignRight);
    m_notesGrid->setColumnStretch(1, 1);
    m_notesGrid->setColumnStretch(3, 1);
    m_notesGrid->setRowStretch(4, 1);
    m_tabs->addTab(notes, QStringLiteral("Notes"));

    root->addWidget(m_tabs, 1);
    root->addWidget(data);
}

ui::BoundText* Iitems::Text(const char* name) const
{
    return findChild<ui::BoundText*>(QString::fromLatin1(name));
}

ui::BoundCombo* Iitems::Combo(const char* name) const
{
    return findChild<ui::BoundCombo*>(QString::fromLatin1(name));
}

QLabel* Iitems::Label(const char* name) const
{
    return findChild<QLabel*>(QString::fromLatin1(name));
}

void Iitems::ConnectReactions()
{
    // Every drop-down refills its list from its table, in key order.
    for (const ComboSpec& spec : kCombos) {
        ui::BoundCombo* box = Combo(spec.name);
        const QString table = QString::fromLatin1(spec.table);
        connect(box, &ui::BoundCombo::DroppingDown, this, [box, table] { LoadDropDown(table, *box); });
    }
    const auto label = [this](const char* combo, const char* nameLabel, const char* table, int column) {
        ui::BoundCombo* box = Combo(combo);
        QLabel* target = Label(nameLabel);
        const QString from = QString::fromLatin1(table);
        connect(box, &QComboBox::currentTextChanged, this, [box, target, from, column] {
            target->setText(LookupFieldValue(from, box->Text(), column));
        });
    };
    label("Department", "DepartmentName", "Departments", 1);
    label("Location", "LocationName", "Locations", 1);
    label("SupplierId", "SupplierName", "Suppliers", 1);
    label("ContractNo", "ContractExpiry", "Contracts", 8);
    connect(Combo("SubDept"), &QComboBox::currentTextChanged, this, &Iitems::SubDeptChanged);
    connect(Combo("ProductCode"), &QComboBox::currentTextChanged, this, &Iitems::ProductCodeChanged);
    connect(Combo("OrderNo"), &QComboBox::currentTextChanged, this, &Iitems::OrderNoChanged);
    connect(Combo("Personnel"), &QComboBox::currentTextChanged, this, &Iitems::PersonnelChanged);
    connect(Text("UserId"), &QLineEdit::textChanged, this, &Iitems::UserIdChanged);

    for (const char* name : kDateBoxes)
        InstallDateBoxRule(*Text(name), *Data1(), {QStringLiteral("Short Date"), DateRule::Full, {}});
    for (int i = 0; i < 4; ++i)
        OnLeavingBox(m_userField[size_t(i)], [this, i] {
            ReformatUserField(*m_userField[size_t(i)], Data1()->Connection().get(), Setup().table,
                              Setup().customColumnStart + i);
        });

    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        ui::WaitCursor wait;
        ReloadShownTab();
    });
    connect(m_grid4, &ui::Grid::RowDoubleClicked, this, &Iitems::OpenCurrentRequest);
}

QString Iitems::StoredText(const QString& column) const
{
    try {
        db::Recordset* rs = Data1()->Recordset();
        if (!rs || !rs->IsOpen() || IsAdding() || rs->AtBOF() || rs->AtEOF())
            return QString();
        return rs->Text(column);
    } catch (const db::Error&) {
        return QString();
    }
}

bool Iitems::Changing() const
{
    db::Recordset* rs = Data1()->Recordset();
    return rs && rs->IsOpen() && rs->EditMode() != db::EditMode::None;
}

void Iitems::UserIdChanged()
{
    const QString id = BoxText(QStringLiteral("UserId"));
    Label("UserName")->setText(LookupFieldValue(QStringLiteral("Users"), id, 1));
    Label("TelephoneNo")->setText(LookupFieldValue(QStringLiteral("Users"), id, 5));
    // Only while the item is being added or edited: showing or typing over
    // a stored item fills the names and nothing else.
    if (Changing() && !id.isEmpty())
        FillUserDetails(id);
}

void Iitems::SubDeptChanged()
{
    const QString code = Combo("SubDept")->Text();
    Label("SubDeptName")->setText(LookupFieldValue(QStringLiteral("Sub-Departments"), code, 2));
    ui::BoundCombo* department = Combo("Department");
    if (code.isEmpty() || !department->Text().isEmpty() || code == StoredText(QStringLiteral("Sub-Department")))
        return;
    // Only an entry of the department list can be chosen; a list not yet
    // dropped down has none.
    const QString owner = LookupFieldValue(QStringLiteral("Sub-Departments"), code, 1);
    if (owner.isEmpty())
        return;
    const int index = department->findText(owner, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0)
        department->setCurrentIndex(index);
}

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

void Iitems::OrderNoChanged()
{
    try {
        const QString order = Combo("OrderNo")->Text().trimmed();
        if (order == StoredText(QStringLiteral("OrderNo")) || order.isEmpty())
            return;
        bool number = false;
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
            delivered->setText(parsed ? db::jet::Format(*parsed, QStringLiteral("Short Date")) : date);
        }
    } catch (const db::Error&) {
    }
}

void Iitems::PersonnelChanged()
{
    const QString person = Combo("Personnel")->Text();
    Label("PersonnelNo")->setText(LookupFieldValue(QStringLiteral("Personnel"), person, 2));
    if (person.isEmpty() || person == StoredText(QStringLiteral("Personnel")) || person == m_lastPersonTaken)
        return;
    Combo("WorkGroup")->SetText(LookupFieldValue(QStringLiteral("Personnel"), person, 1));
    m_lastPersonTaken = person;
}

void Iitems::FirstActivation()
{
    // The request lists show the layouts of the request listings; their
    // descriptions wrap and their priorities take their colours.
    for (ui::Grid* grid : {m_grid3, m_grid4}) {
        const int description = grid->ColumnIndex(QStringLiteral("Description"));
        if (description >= 0) {
            grid->Column(description).wrapText = true;
            grid->ColumnsChanged();
        }
        SetPriorityColours(*grid, QStringLiteral("Priority"));
    }
    UserFieldBoxes boxes;
    for (size_t i = 0; i < 4; ++i) {
        boxes.field[i] = m_userField[i];
        boxes.label[i] = m_userLabel[i];
        boxes.check[i] = m_userCheck[i];
    }
    boxes.notes = m_notes;
    boxes.grid = m_notesGrid;
    boxes.notesHeights = {2025, 1665, 1305};
    SetUserFields(Data1()->Connection().get(), Setup().table, Setup().customColumnStart, *Data1(), boxes);
}

void Iitems::RecordShown()
{
    ReloadShownTab();
}

void Iitems::ReloadShownTab()
{
    switch (m_tabs->currentIndex()) {
    case Connect: m_connect->LoadConnections(); break;
    case SubItems: m_subItems->LoadSubItems(); break;
    case History: LoadServiceHistory(); break;
    case Current: LoadCurrentIssues(); break;
    default: break;
    }
}

void Iitems::ValidateRecord(int& action, bool& save)
{
    // A date box still holding what was typed is checked before it is
    // stored; a refused date keeps the record where it is.
    if (save && action != ui::DataAction::AddNew && action != ui::DataAction::Close
        && action != ui::DataAction::Unload) {
        for (const char* name : kDateBoxes) {
            ui::BoundText* box = Text(name);
            if (box->DataChanged() && !ApplyDateBoxRule(*box, *Data1(), {QStringLiteral("Short Date"), DateRule::Full, {}})) {
                action = ui::DataAction::Cancel;
                return;
            }
        }
    }
    StandardKeyRule(action, save);
}

void Iitems::LoadRequests(ui::DataControl* data, const QString& table)
{
    auto database = Data1()->Connection();
    if (!database)
        return;
    try {
        const QString statement = QStringLiteral("SELECT * FROM %1 WHERE [ItemId] = ? ORDER BY [RequestNo]").arg(JetName(table));
        data->SetRecordSource(statement);
        data->SetRecordset(database->OpenRecordset(statement, db::RecordsetType::Snapshot,
                                                   {StoredText(QStringLiteral("ItemId"))}));
    } catch (const db::Error&) {
        // The grid stays as it was.
    }
}

void Iitems::LoadServiceHistory()
{
    LoadRequests(m_data4, QStringLiteral("Completed_Requests"));
}

void Iitems::LoadCurrentIssues()
{
    LoadRequests(m_data5, QStringLiteral("Current_Requests"));
}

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
    inventory::PrintRecordProfile(*this, QStringLiteral("Item"),
                                  [sections](print::Document& doc, const ProfileRecordReader& record,
                                             db::Database* database, const inventory::ProfileFooter& footer) {
                                      inventory::LayOutItemProfile(doc, record, database, sections, footer);
                                  });
}

void Iitems::SendItemMessage()
{
    SendRecordAsMessage(QStringLiteral("Inventory Item: ") + CurrentKey(), BoxText(QStringLiteral("UserId")));
}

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

void RegisterItemsWindow()
{
    RecordWindowType type;
    type.create = [] { return new Iitems; };
    RegisterRecordWindowType(kWindow, std::move(type));
}

} // namespace orvane
