#pragma once

#include "desk/purchasing/PurchaseDocuments.h"
#include "ui/Form.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane::purchasing {

// "Budget Item Details": adds or edits one budget line of an order or a
// requisition, as the line dialog does item lines (BeginAdd / BeginEdit,
// shown modally, Save stores the line in one transaction and hides the
// dialog, a failed save says why and keeps what was typed). A budget code
// that is not in the list may be typed. Budget lines do not touch the
// totals. GUI thread.
class BudgetItem : public ui::Form {
    Q_OBJECT
public:
    explicit BudgetItem(QWidget* parent = nullptr);

    void BeginAdd(DocKind kind, std::int32_t owner, int itemNo);
    void BeginEdit(DocKind kind, std::int32_t owner, int itemNo);
    bool Saved() const { return m_saved; }

    QLabel* Label1() const { return m_label1; }
    QLabel* RequestNo() const { return m_requestNo; }
    QLabel* ItemNo() const { return m_itemNo; }
    QComboBox* BudgetCode() const { return m_budgetCode; }
    QLineEdit* BudgetAmount() const { return m_amount; }
    QPushButton* SaveDetails() const { return m_save; }
    QPushButton* Cancelf() const { return m_cancel; }

    void SaveClicked();

protected:
    void Load() override;

private:
    void Begin(DocKind kind, std::int32_t owner, int itemNo, bool adding);

    DocKind m_kind = DocKind::Order;
    std::int32_t m_owner = 0;
    bool m_adding = true;
    bool m_saved = false;
    QLabel* m_label1 = nullptr;
    QLabel* m_requestNo = nullptr;
    QLabel* m_itemNo = nullptr;
    QComboBox* m_budgetCode = nullptr;
    QLineEdit* m_amount = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace orvane::purchasing
