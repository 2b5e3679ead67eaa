/*
 * Shows and edits software license records in a window whose boxes are bound to the fields of one
 * data control. The constructor builds the controls first and then connects the two code boxes, so
 * that a change of product or supplier code refreshes the name beside it. The drop-down lists are
 * filled at the first activation and not during construction. Printing and messaging are handed on
 * to shared functions, with the license layout passed in as a function.
 */
#include "desk/inventory/Software.h"

#include "common/Binding.h"
#include "common/BoxRules.h"
#include "common/Lookups.h"
#include "common/RecordWindowKinds.h"
#include "desk/inventory/ProfilePrints.h"
#include "desk/inventory/WindowParts.h"
#include "ui/BoundCombo.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

// BuildControls has to run before the connections and the date rule, because these use the control
// pointers it sets.
Software::Software(QWidget* parent) : RecordWindow(StandardRecordWindow(QStringLiteral("Software")), parent)
{
    inventory::SetToolbarPictures(*this);
    BuildControls();
    // A code typed or shown by a move, or chosen from the list: its name.
    connect(m_productCode, &QComboBox::currentTextChanged, this, [this] {
        // Runs on each change of the text, so a half-typed code is looked up too. The name is
        // display only: it is not bound to a field and is not saved with the license.
        m_productName->setText(LookupFieldValue(QStringLiteral("Products"), m_productCode->Text(), 2));
    });
    connect(m_supplierId, &QComboBox::currentTextChanged, this, [this] {
        m_supplierName->setText(LookupFieldValue(QStringLiteral("Suppliers"), m_supplierId->Text(), 1));
    });
    InstallDateBoxRule(*m_licenseDate, *Data1(), {QStringLiteral("Short Date"), DateRule::Light, {}});
}

Software::~Software() = default;

void Software::BuildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 2, 4, 2);
    root->setSpacing(3);
    root->addWidget(Toolbar());

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(3);
    // The last argument is the field the box is bound to, the one before it the control's own
    // name. They differ for the supplier, where the control is SupplierId and the field is
    // Supplier.
    m_licenseNo = NewBoundControl<ui::BoundText>(this, Data1(), "LicenseNo", "LicenseNo");
    m_licenseDate = NewBoundControl<ui::BoundText>(this, Data1(), "LicenseDate", "LicenseDate");
    m_productCode = NewBoundControl<ui::BoundCombo>(this, Data1(), "ProductCode", "ProductCode");
    m_productName = inventory::NameLabel(this, "ProductName");
    m_supplierId = NewBoundControl<ui::BoundCombo>(this, Data1(), "SupplierId", "Supplier");
    m_supplierName = inventory::NameLabel(this, "SupplierName");
    m_licensedCopies = NewBoundControl<ui::BoundText>(this, Data1(), "LicensedCopies", "LicensedCopies");
    m_comments = NewBoundControl<ui::BoundMemo>(this, Data1(), "Comments", "Comments");
    // A null caption leaves the first column empty, which puts a name label directly under the
    // code box it explains.
    const struct {
        const char* caption;
        QWidget* control;
    } rows[] = {
        {"License No:", m_licenseNo},       {"License Date:", m_licenseDate}, {"Product Code:", m_productCode},
        {nullptr, m_productName},           {"Supplier Id:", m_supplierId},   {nullptr, m_supplierName},
        {"Licensed Copies:", m_licensedCopies},
    };
    // r goes on counting after the loop: the seven entries take rows 0 to 6, so the comments land
    // in row 7, the row that takes up spare height. A new entry in the table moves them down by
    // itself.
    int r = 0;
    for (const auto& row : rows) {
        if (row.caption)
            fields->addWidget(new QLabel(QString::fromLatin1(row.caption), this), r, 0);
        fields->addWidget(row.control, r, 1);
        ++r;
    }
    fields->addWidget(new QLabel(QStringLiteral("Comments:"), this), r, 0, Qt::AlignTop);
    fields->addWidget(m_comments, r, 1);
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(r, 1);
    root->addLayout(fields, 1);
    root->addWidget(Data1());
}

// Filling the lists here keeps their database reads out of the constructor.
void Software::FirstActivation()
{
    LoadLicenseLists();
}

void Software::LoadLicenseLists()
{
    LoadDropDown(QStringLiteral("Products"), *m_productCode);
    LoadDropDown(QStringLiteral("Suppliers"), *m_supplierId);
}

// The layout function is passed on, not called here, so its parameters must keep the form
// PrintRecordProfile expects.
void Software::PrintLicenseProfile()
{
    inventory::PrintRecordProfile(*this, QStringLiteral("License"), inventory::LayOutLicenseProfile);
}

// The current key ends the text, so a license with key 1001 gives "Software License: 1001".
void Software::SendLicenseMessage()
{
    SendRecordAsMessage(QStringLiteral("Software License: ") + CurrentKey(), QString());
}

} // namespace orvane
