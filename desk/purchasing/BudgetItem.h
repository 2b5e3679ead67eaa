#pragma once

#include "desk/purchasing/LineDialog.h"

#include <cstdint>

class QComboBox;
class QLineEdit;

namespace orvane::purchasing {

// "Budget Item Details": adds or edits one budget line of an order or a
// requisition, as the line dialog does item lines (BeginAdd / BeginEdit,
// shown modally, Save stores the line in one transaction and hides the
// dialog, a failed save says why and keeps what was typed). A budget code
// that is not in the list may be typed. Budget lines do not touch the
// totals. GUI thread.
class BudgetItem : public LineDialog {
    Q_OBJECT
public:
    explicit BudgetItem(QWidget* parent = nullptr);

    void BeginAdd(DocKind kind, std::int32_t owner, int itemNo);
    void BeginEdit(DocKind kind, std::int32_t owner, int itemNo);

    QComboBox* BudgetCode() const { return m_budgetCode; }
    QLineEdit* BudgetAmount() const { return m_amount; }

    void SaveClicked() override;

protected:
    void Load() override;

private:
    QComboBox* m_budgetCode = nullptr;
    QLineEdit* m_amount = nullptr;
};

} // namespace orvane::purchasing
