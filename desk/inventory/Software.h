#pragma once

#include "common/RecordWindow.h"

#include <QString>

class QLabel;

namespace ui {
class BoundCombo;
class BoundMemo;
class BoundText;
}

namespace orvane {

// "Software Licenses": the register of the licences the organisation holds,
// each with its date, product, supplier and number of copies. The frame's
// standard "Software" window; a licence is stored under the number the user
// types, and one without a number is refused with a message. The product
// and supplier lists are filled once, at the first activation. GUI thread
// only.
class Software : public RecordWindow {
    Q_OBJECT
public:
    explicit Software(QWidget* parent = nullptr);
    ~Software() override;

    void ShowAllSoftware() { ShowAll(); }
    void AddNewLicense() { AddNewRecord(); }
    bool SaveLicense() { return SaveRecord(); }
    void DeleteLicense() { DeleteRecord(); }
    // Toolbar button 4: the current licence's profile, to the printer.
    void PrintLicenseProfile();
    // Toolbar button 5: a message about the licence, without a recipient.
    void SendLicenseMessage();
    // The product and supplier lists, once.
    void LoadLicenseLists();

    ui::BoundText* LicenseNo() const { return m_licenseNo; }
    ui::BoundText* LicenseDate() const { return m_licenseDate; }
    ui::BoundCombo* ProductCode() const { return m_productCode; }
    QLabel* ProductName() const { return m_productName; }
    ui::BoundCombo* SupplierId() const { return m_supplierId; }
    QLabel* SupplierName() const { return m_supplierName; }
    ui::BoundText* LicensedCopies() const { return m_licensedCopies; }
    ui::BoundMemo* Comments() const { return m_comments; }

protected:
    void FirstActivation() override;
    void PrintRecord() override { PrintLicenseProfile(); }
    void SendRecordMessage() override { SendLicenseMessage(); }

private:
    void BuildControls();

    ui::BoundText* m_licenseNo = nullptr;
    ui::BoundText* m_licenseDate = nullptr;
    ui::BoundCombo* m_productCode = nullptr;
    QLabel* m_productName = nullptr;
    ui::BoundCombo* m_supplierId = nullptr;
    QLabel* m_supplierName = nullptr;
    ui::BoundText* m_licensedCopies = nullptr;
    ui::BoundMemo* m_comments = nullptr;
};

} // namespace orvane
