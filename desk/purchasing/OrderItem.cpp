/*
 * Fills, checks and stores one item line through the boxes of the dialog. BeginAdd or BeginEdit
 * resets the typed marks and the applied product code, and both then steer ProductChosen, which
 * copies product values only into boxes without a mark. Numbers are brought into their shown form
 * when a box is left and again on saving, so the stored values match the boxes. SaveClicked hands
 * the line to AddItemLine or ChangeItemLine, keeps the totals they return and closes through
 * Stored.
 */
#include "desk/purchasing/OrderItem.h"

#include "common/Binding.h"
#include "common/CentreForm.h"
#include "common/Lookups.h"
#include "common/Session.h"
#include "desk/purchasing/PurchaseLines.h"
#include "desk/purchasing/PurchaseWidgets.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace orvane::purchasing {

namespace {

// Name of the dynamic property set on a box once the user edits it; a box without the property
// reads as not typed.
const char* kTyped = "typedByUser";

bool typed(const QLineEdit* box)
{
    return box->property(kTyped).toBool();
}

// A blank box is stored as Null, not as 0; other text gives the number Val reads from it.
QVariant numberOrNull(const QString& text)
{
    return text.trimmed().isEmpty() ? QVariant() : db::jet::Val(text);
}

} // namespace

// Text without a number counts as 0, so "abc" with the format "0.00" gives "0.00", and "12.5 kg"
// gives "12.50".
QString LeadingNumberText(const QString& text, const QString& format)
{
    QVariant value = db::jet::Val(text);
    if (value.isNull())
        value = 0;
    return format.isEmpty() ? db::jet::ToJetText(value) : db::jet::Format(value, format);
}

OrderItem::OrderItem(QWidget* parent)
    : LineDialog(parent, "OrderItem", QStringLiteral("Order Item Details"), QStringLiteral("Item"))
{
    m_productCode = CodeBox(this, "ProductCode");
    m_description = TextBox(this, "Description", 50);
    m_quantity = TextBox(this, "Quantity", 10);
    m_salesTax = TextBox(this, "SalesTax", 0);
    m_unitPrice = TextBox(this, "UnitPrice", 0);
    for (QLineEdit* box : {m_quantity, m_salesTax, m_unitPrice})
        box->setAlignment(Qt::AlignRight);
    LayOut({
        {new QLabel(QStringLiteral("Product Code:"), this), m_productCode},
        {new QLabel(QStringLiteral("Description:"), this), m_description},
        {new QLabel(QStringLiteral("Quantity:"), this), m_quantity},
        {new QLabel(QStringLiteral("Sales Tax:"), this), m_salesTax},
        {new QLabel(QStringLiteral("Unit Price:"), this), m_unitPrice},
    });
    m_description->setMinimumWidth(260);

    // The activated signal comes only from a user's pick, not from setCurrentText, so loading a
    // line does not set off the product defaults.
    connect(m_productCode, &QComboBox::activated, this,
            [this](int index) { ProductChosen(m_productCode->itemText(index)); });
    // A code typed by hand counts as chosen when the box is left.
    connect(m_productCode->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { ProductChosen(m_productCode->currentText()); });
    // The textEdited signal is not sent for setText, so values filled in by a load or a product
    // leave the mark unset.
    for (QLineEdit* box : {m_description, m_quantity, m_salesTax, m_unitPrice})
        connect(box, &QLineEdit::textEdited, box, [box] { box->setProperty(kTyped, true); });
    connect(m_quantity, &QLineEdit::editingFinished, this, [this] { ReShowNumbers(m_quantity); });
    connect(m_salesTax, &QLineEdit::editingFinished, this, [this] { ReShowNumbers(m_salesTax); });
    connect(m_unitPrice, &QLineEdit::editingFinished, this, [this] { ReShowNumbers(m_unitPrice); });
}

void OrderItem::Load()
{
    CentreForm(*this);
    LoadDropDown(QStringLiteral("Products"), *m_productCode);
    m_productCode->setCurrentText(QString());
}

// A blank box is left blank, which lets numberOrNull store Null for it; LeadingNumberText would
// turn it into 0. Quantity is shown in general form, tax and price with two decimals.
void OrderItem::ReShowNumbers(QLineEdit* box)
{
    if (box->text().trimmed().isEmpty())
        return;
    box->setText(LeadingNumberText(box->text(), box == m_quantity ? QString() : QStringLiteral("0.00")));
}

// The marks belong to one add or edit; left over from an earlier one, they would keep a new
// product from filling those boxes.
void OrderItem::Begin(DocKind kind, std::int32_t owner, int itemNo, bool adding)
{
    LineDialog::Begin(kind, owner, itemNo, adding);
    for (QLineEdit* box : {m_description, m_quantity, m_salesTax, m_unitPrice})
        box->setProperty(kTyped, false);
}

void OrderItem::BeginAdd(DocKind kind, std::int32_t owner, int itemNo)
{
    Begin(kind, owner, itemNo, true);
    // Without this, choosing the product of the previous add again would look already applied and
    // fill nothing.
    m_appliedProduct.clear();
    m_productCode->setFocus();
}

void OrderItem::BeginEdit(DocKind kind, std::int32_t owner, int itemNo)
{
    Begin(kind, owner, itemNo, false);
    auto database = session().AppDatabase;
    if (!database)
        return;
    try {
        // The line is picked out of the document's full list by its number; if none matches, the
        // boxes are not filled from it.
        for (const ItemLine& line : ReadItemLines(*database, kind, owner))
            if (line.itemNo == itemNo) {
                m_productCode->setCurrentText(line.product);
                m_description->setText(line.description);
                m_quantity->setText(db::jet::ToJetText(line.quantity));
                m_salesTax->setText(db::jet::ToJetText(line.salesTax));
                m_unitPrice->setText(line.unitPrice.isNull() ? QString() : AmountText(line.unitPrice));
            }
        database->Idle();
    } catch (const db::Error&) {
    }
    // The stored product's values are what the boxes hold.
    m_appliedProduct = m_productCode->currentText();
}

// One choice can arrive twice, from the pick and again when the box is left. The comparison with
// the applied code, ignoring case, makes the second call do nothing, so "ab1" after "AB1" changes
// no box.
void OrderItem::ProductChosen(const QString& code)
{
    if (code.isEmpty() || code.compare(m_appliedProduct, Qt::CaseInsensitive) == 0)
        return;
    m_appliedProduct = code;
    if (m_productCode->currentText() != code)
        m_productCode->setCurrentText(code);
    const QString products = QStringLiteral("Products");
    // Values loaded for an edit do not count as typed. Changing the product of a line with
    // quantity 5 therefore sets the quantity to 1, unless the user has edited that box first.
    if (!typed(m_description))
        m_description->setText(LookupFieldValue(products, code, 2));
    if (!typed(m_salesTax))
        m_salesTax->setText(LookupFieldValue(products, code, 7));
    if (!typed(m_quantity))
        m_quantity->setText(QStringLiteral("1"));
    if (!typed(m_unitPrice))
        m_unitPrice->setText(LeadingNumberText(LookupFieldValue(products, code, 6), QStringLiteral("0.00")));
}

void OrderItem::SaveClicked()
{
    auto database = session().AppDatabase;
    if (!database)
        return;
    // The values as the boxes show them once left.
    for (QLineEdit* box : {m_quantity, m_salesTax, m_unitPrice})
        ReShowNumbers(box);
    // The leading 0 is only a filler for itemNo: the line's number travels separately in the
    // variable number.
    const ItemLine line{0,
                        m_productCode->currentText().trimmed(),
                        m_description->text(),
                        numberOrNull(m_quantity->text()),
                        numberOrNull(m_salesTax->text()),
                        numberOrNull(m_unitPrice->text())};
    // For an edit this is the line to change; for an add AddItemLine overwrites it with the number
    // actually stored, which may differ from the one shown.
    int number = ItemNo()->text().toInt();
    try {
        m_totals = m_adding ? AddItemLine(*database, m_kind, m_owner, line, &number)
                            : ChangeItemLine(*database, m_kind, m_owner, number, line);
    } catch (const db::Error& e) {
        SaveFailed(e);
        // Returning before Stored keeps the dialog open and Saved() false.
        return;
    }
    Stored(number);
}

} // namespace orvane::purchasing
