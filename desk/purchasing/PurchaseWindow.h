#pragma once

#include "common/RecordWindow.h"
#include "desk/purchasing/PurchaseDocuments.h"

#include <QString>
#include <array>
#include <cstdint>

class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace ui {
class BoundCheck;
class BoundCombo;
class BoundLabel;
class BoundMemo;
class BoundText;
class DataControl;
class Grid;
}

namespace orvane::purchasing {

// The purchasing-document window, one class in two configurations: "Order"
// ("Manage Orders", over Orders, with the Delivery tab, the import of
// requisition lines and the booking of delivered goods) and "Requis"
// ("Manage Requisitions", over Requisitions, with the order number on the
// Approval tab). The frame gives the load, key rule, toolbar, save, undo,
// delete, find, filter, refresh, object link and user look-up; this class
// gives the header and tabs, the look-up reactions, the allocation and
// approval stamps, the item and budget lines, the totals, the print and the
// message.
//
// The lines are changed only through their buttons and dialogs, each change
// in one transaction with the document's stored totals (PurchaseLines.h);
// the window then reads the document again, so the totals shown are the
// stored ones. A document with unsaved header changes is saved before a line
// changes; one not saved yet refuses every line button. GUI thread only.
class PurchaseWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit PurchaseWindow(DocKind kind, QWidget* parent = nullptr);
    ~PurchaseWindow() override;

    DocKind Kind() const { return m_kind; }

    // The members the listings and menus call, by their names.
    void ShowAllOrders() { ShowAll(); }
    void ShowAllRequisitions() { ShowAll(); }
    void AddNewOrder() { AddNewRecord(); }
    void AddNewRequisition() { AddNewRecord(); }
    bool SaveOrder() { return SaveRecord(); }
    bool SaveRequisition() { return SaveRecord(); }
    void DeleteOrder() { DeleteRecord(); }
    void DeleteRequisition() { DeleteRecord(); }
    void PrintOrder() { PrintDocument(); }
    void PrintRequisition() { PrintDocument(); }
    void SendOrderMessage() { SendDocumentMessage(); }
    void SendRequisitionMessage() { SendDocumentMessage(); }

    // The grids' loaders (no statement for a document without a number).
    bool LoadOrderItems();
    bool LoadOrderBudget();
    // The stored document's number; 0 for one not saved yet.
    std::int32_t DocumentNumber() const;

    // The line buttons (index 0 add, 1 edit, 2 delete, 3 import) and the
    // budget buttons (0 add, 1 edit, 2 delete), as their clicks run them.
    void SubItemClicked(int index);
    void BudgetClicked(int index);
    // Import through the pick list; true when a requisition was chosen.
    bool ImportRequisitionItems();
    // The Delivery tab's "&Book Items into Inventory".
    void BookClicked();

    QTabWidget* SSTab1() const { return m_tabs; }
    ui::Grid* TDBGrid1() const { return m_grid1; }
    ui::Grid* TDBGrid2() const { return m_grid2; }
    ui::DataControl* Data2() const { return m_data2; }
    ui::DataControl* Data3() const { return m_data3; }
    QToolButton* SubItemButton(int i) const { return m_subItemButtons[size_t(i)]; }
    QToolButton* BudgetButton(int i) const { return m_budgetButtons[size_t(i)]; }
    QLabel* SalesTaxLabel() const { return m_salesTax; }
    QLabel* TotalValue() const { return m_totalValue; }
    QPushButton* Bookf() const { return m_bookf; }

protected:
    void Load() override;
    void FirstActivation() override;
    void Activate() override;
    void RecordShown() override;
    void NewRecordStarted() override;
    void RecordDeleted(const QString& key) override;
    void PrintRecord() override { PrintDocument(); }
    void SendRecordMessage() override { SendDocumentMessage(); }

private:
    void BuildControls();
    QWidget* BuildAddressTab();
    QWidget* BuildItemsTab();
    QWidget* BuildBudgetsTab();
    QWidget* BuildApprovalTab();
    QWidget* BuildNotesTab();
    QWidget* BuildAllocateTab();
    QWidget* BuildDeliveryTab();
    void ConnectReactions();
    void PrintDocument();
    void SendDocumentMessage();
    void TabClicked(int index);
    void ShowTotals();
    void StampRaised();
    void PersonnelChanged();
    void WorkGroupChanged();
    void SubDeptChanged();
    // The number of a stored document whose pending changes are saved, or
    // 0 after the refusal (title, text) is shown.
    std::int32_t OwnerForLines(const QString& text, const QString& title);
    // Reads the document again after its lines changed (its stored totals).
    void ReloadDocument(std::int32_t number);
    void HideTip();
    QString CurrentLineNo(ui::DataControl* data) const;

    DocKind m_kind;
    QString m_rememberedPerson;
    QTabWidget* m_tabs = nullptr;
    ui::BoundText* m_key = nullptr;
    ui::BoundText* m_raised = nullptr;
    ui::BoundText* m_userId = nullptr;
    ui::BoundCombo* m_priority = nullptr;
    ui::BoundCombo* m_status = nullptr;
    ui::BoundCombo* m_department = nullptr;
    ui::BoundCombo* m_subDept = nullptr;
    ui::BoundCombo* m_location = nullptr;
    ui::BoundCombo* m_supplier = nullptr;
    ui::BoundCombo* m_workGroup = nullptr;
    ui::BoundCombo* m_personnel = nullptr;
    ui::BoundText* m_allocated = nullptr;
    ui::BoundText* m_approvedBy = nullptr;
    ui::BoundText* m_approved = nullptr;
    ui::BoundText* m_delivered = nullptr;
    ui::BoundMemo* m_deliveryAddress = nullptr;
    ui::BoundMemo* m_supplierAddress = nullptr;
    ui::BoundCheck* m_booked = nullptr;
    QLabel* m_departmentName = nullptr;
    QLabel* m_subDeptName = nullptr;
    QLabel* m_locationName = nullptr;
    QLabel* m_supplierName = nullptr;
    QLabel* m_personnelNo = nullptr;
    QLabel* m_salesTax = nullptr;
    QLabel* m_totalValue = nullptr;
    QPushButton* m_bookf = nullptr;
    ui::DataControl* m_data2 = nullptr;
    ui::DataControl* m_data3 = nullptr;
    ui::Grid* m_grid1 = nullptr;
    ui::Grid* m_grid2 = nullptr;
    std::array<QToolButton*, 4> m_subItemButtons{};
    std::array<QToolButton*, 3> m_budgetButtons{};
    ui::BoundMemo* m_notes = nullptr;
    QGridLayout* m_notesGrid = nullptr;
    std::array<ui::BoundText*, 4> m_userField{};
    std::array<QLabel*, 4> m_userLabel{};
};

// Enters "Order" and "Requis" in the main window's menus and the listings.
void RegisterPurchasingWindows();

} // namespace orvane::purchasing
