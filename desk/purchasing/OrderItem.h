#pragma once

#include "desk/purchasing/LineDialog.h"
#include "desk/purchasing/PurchaseTotals.h"

#include <QString>
#include <cstdint>

class QComboBox;
class QLineEdit;

namespace orvane::purchasing {

// "Order Item Details": adds or edits one item line of an order or a
// requisition. The caller loads it, calls BeginAdd or BeginEdit, shows it
// modally and unloads it. Save stores the line with the document's totals in
// one transaction (a new line takes its number as it is stored) and hides
// the dialog; a failed save says why and keeps what was typed.
//
// Choosing a product (a pick from the list, or a typed code when the box is
// left) fills the description, tax rate, quantity 1 and price from the
// product, except in the boxes the user has typed into during this add or
// edit: those keep what was typed. Loading a line fills nothing. GUI thread.
class OrderItem : public LineDialog {
    Q_OBJECT
public:
    explicit OrderItem(QWidget* parent = nullptr);

    void BeginAdd(DocKind kind, std::int32_t owner, int itemNo);
    void BeginEdit(DocKind kind, std::int32_t owner, int itemNo);
    // The document's totals after the save.
    const DocumentTotals& Totals() const { return m_totals; }

    QComboBox* ProductCode() const { return m_productCode; }
    QLineEdit* Description() const { return m_description; }
    QLineEdit* Quantity() const { return m_quantity; }
    QLineEdit* SalesTax() const { return m_salesTax; }
    QLineEdit* UnitPrice() const { return m_unitPrice; }

    void SaveClicked() override;
    // SetProductDefaults for a chosen code.
    void ProductChosen(const QString& code);

protected:
    void Load() override;

private:
    void Begin(DocKind kind, std::int32_t owner, int itemNo, bool adding);
    void ReShowNumbers(QLineEdit* box);

    QString m_appliedProduct; // the code whose defaults the boxes hold
    DocumentTotals m_totals;
    QComboBox* m_productCode = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_quantity = nullptr;
    QLineEdit* m_salesTax = nullptr;
    QLineEdit* m_unitPrice = nullptr;
};

// A text re-shown as the number at its start (no number: 0): in general
// form, or with the format given ("0.00").
QString LeadingNumberText(const QString& text, const QString& format = QString());

} // namespace orvane::purchasing
