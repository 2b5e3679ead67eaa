#include "desk/purchasing/BudgetItem.h"

#include "common/Binding.h"
#include "common/CentreForm.h"
#include "common/Session.h"
#include "desk/purchasing/OrderItem.h"
#include "desk/purchasing/PurchaseLines.h"
#include "desk/inventory/WindowParts.h"
#include "desk/purchasing/PurchaseWidgets.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvane::purchasing {

BudgetItem::BudgetItem(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("BudgetItem"));
    SetCaption(QStringLiteral("Budget Item Details"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* grid = new QGridLayout(this);
    m_label1 = new QLabel(QStringLiteral("Order No:"), this);
    m_label1->setObjectName(QStringLiteral("Label1(0)"));
    m_requestNo = inventory::NameLabel(this, "RequestNo");
    m_itemNo = inventory::NameLabel(this, "ItemNo");
    m_budgetCode = CodeBox(this, "BudgetCode");
    m_amount = TextBox(this, "BudgetAmount", 0);
    m_amount->setAlignment(Qt::AlignRight);
    const DetailButtons buttons = MakeDetailButtons(this);
    m_save = buttons.save;
    m_cancel = buttons.cancel;
    LayOutDetails(*grid,
                  {
                      {m_label1, m_requestNo},
                      {new QLabel(QStringLiteral("Item No:"), this), m_itemNo},
                      {new QLabel(QStringLiteral("Budget Code:"), this), m_budgetCode},
                      {new QLabel(QStringLiteral("Amount:"), this), m_amount},
                  },
                  buttons);
    m_budgetCode->setMinimumWidth(180);
    SetDefaultButton(m_save);
    SetCancelButton(m_cancel);
    connect(m_save, &QPushButton::clicked, this, [this] { SaveClicked(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { hide(); });
    connect(m_amount, &QLineEdit::editingFinished, this, [this] {
        m_amount->setText(LeadingNumberText(m_amount->text(), QStringLiteral("0.00")));
    });
}

void BudgetItem::Load()
{
    CentreForm(*this);
    LoadDropDown(QStringLiteral("Budget_Codes"), *m_budgetCode);
    m_budgetCode->setCurrentText(QString());
}

void BudgetItem::Begin(DocKind kind, std::int32_t owner, int itemNo, bool adding)
{
    m_kind = kind;
    m_owner = owner;
    m_adding = adding;
    m_saved = false;
    const bool order = kind == DocKind::Order;
    SetCaption((adding ? (order ? QStringLiteral("Add Budget Item to Order: ")
                                : QStringLiteral("Add Budget Item to Requisition: "))
                       : (order ? QStringLiteral("Edit Budget Item in Order: ")
                                : QStringLiteral("Edit Budget Item in Requisition: ")))
               + QString::number(owner));
    m_label1->setText(order ? QStringLiteral("Order No:") : QStringLiteral("Requisition:"));
    m_requestNo->setText(QString::number(owner));
    m_itemNo->setText(QString::number(itemNo));
}

void BudgetItem::BeginAdd(DocKind kind, std::int32_t owner, int itemNo)
{
    Begin(kind, owner, itemNo, true);
    m_budgetCode->setFocus();
}

void BudgetItem::BeginEdit(DocKind kind, std::int32_t owner, int itemNo)
{
    Begin(kind, owner, itemNo, false);
    auto database = session().AppDatabase;
    if (!database)
        return;
    try {
        for (const BudgetLine& line : ReadBudgetLines(*database, kind, owner))
            if (line.itemNo == itemNo) {
                m_budgetCode->setCurrentText(line.budgetCode);
                m_amount->setText(line.allocated.isNull() ? QString() : AmountText(line.allocated));
            }
        database->Idle();
    } catch (const db::Error&) {
    }
}

void BudgetItem::SaveClicked()
{
    auto database = session().AppDatabase;
    if (!database)
        return;
    const QString amount = m_amount->text();
    const BudgetLine line{0, m_budgetCode->currentText().trimmed(),
                          amount.trimmed().isEmpty() ? QVariant() : db::jet::Val(amount)};
    try {
        int number = m_itemNo->text().toInt();
        if (m_adding)
            number = AddBudgetLine(*database, m_kind, m_owner, line);
        else
            ChangeBudgetLine(*database, m_kind, m_owner, number, line);
        m_itemNo->setText(QString::number(number));
    } catch (const db::Error& e) {
        ui::Msg::Show(this, QStringLiteral("An error occurred while trying to save record details.\n\n") + e.message(),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Save Item"));
        return;
    }
    m_saved = true;
    hide();
}

} // namespace orvane::purchasing
