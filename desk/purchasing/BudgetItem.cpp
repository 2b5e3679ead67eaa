/*
 * Runs the dialog that adds or edits one budget line of a purchase document. BeginAdd and
 * BeginEdit hand the document kind, owner and item number to the base dialog's Begin, and
 * BeginEdit then fills the fields from the stored line. SaveClicked builds a line from the fields
 * and adds or changes it according to m_adding, so one of the Begin calls must come before a save.
 */
#include "desk/purchasing/BudgetItem.h"

#include "common/Binding.h"
#include "common/CentreForm.h"
#include "common/Session.h"
#include "desk/purchasing/OrderItem.h"
#include "desk/purchasing/PurchaseLines.h"
#include "desk/purchasing/PurchaseWidgets.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace orvane::purchasing {

BudgetItem::BudgetItem(QWidget* parent)
    : LineDialog(parent, "BudgetItem", QStringLiteral("Budget Item Details"), QStringLiteral("Budget Item"))
{
    m_budgetCode = CodeBox(this, "BudgetCode");
    m_amount = TextBox(this, "BudgetAmount", 0);
    m_amount->setAlignment(Qt::AlignRight);
    LayOut({
        {new QLabel(QStringLiteral("Budget Code:"), this), m_budgetCode},
        {new QLabel(QStringLiteral("Amount:"), this), m_amount},
    });
    m_budgetCode->setMinimumWidth(180);
    // Rewrites the amount when editing ends, so the user sees the number read from the typed text
    // in the two-decimal form.
    connect(m_amount, &QLineEdit::editingFinished, this, [this] {
        m_amount->setText(LeadingNumberText(m_amount->text(), QStringLiteral("0.00")));
    });
}

void BudgetItem::Load()
{
    CentreForm(*this);
    LoadDropDown(QStringLiteral("Budget_Codes"), *m_budgetCode);
    // Clears the code after the list is filled, so no listed code is preselected.
    m_budgetCode->setCurrentText(QString());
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
        // The document's lines are read and matched by item number. If none matches or the read
        // fails, the fields are not filled. A null amount shows as blank, which SaveClicked turns
        // back into null, so an unset amount stays distinct from zero.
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
    // The line itself carries 0 as its number. An edit passes the number shown in the dialog, and
    // an add takes the one AddBudgetLine returns, which Stored then receives.
    int number = ItemNo()->text().toInt();
    try {
        if (m_adding)
            number = AddBudgetLine(*database, m_kind, m_owner, line);
        else
            ChangeBudgetLine(*database, m_kind, m_owner, number, line);
    } catch (const db::Error& e) {
        SaveFailed(e);
        return;
    }
    Stored(number);
}

} // namespace orvane::purchasing
