#pragma once

#include "common/RecordWindow.h"

#include <QString>
#include <array>

class QLabel;
class QToolButton;

namespace ui {
class BoundCombo;
class BoundMemo;
class BoundText;
class DataControl;
class Grid;
}

namespace orvane {

// "Manage Service Contracts": who supports what, at what cost and until
// when, and the inventory items a contract covers. The frame's standard
// "Contracts" window (key rule, save, delete, find, filter, tips); the rules
// for the covered items are plain functions of ContractItems.h. A contract
// is stored under the id the user types: one without an id is refused with
// a message, and deleting a contract takes its items off it in the same
// transaction. GUI thread only.
class Contracts : public RecordWindow {
    Q_OBJECT
public:
    explicit Contracts(QWidget* parent = nullptr);
    ~Contracts() override;

    // The frame's show-all, add-new, save and delete under the window's names.
    void ShowAllContracts() { ShowAll(); }
    void AddNewContract() { AddNewRecord(); }
    bool SaveContract() { return SaveRecord(); }
    void DeleteContract() { DeleteRecord(); }
    // Toolbar button 4: the current contract's profile, to the printer.
    void PrintContractProfile();
    // Toolbar button 5: a message about the contract, without a recipient.
    void SendContractMessage();
    // The contract-items grid on the current contract's items.
    void LoadContractItems();
    // The work-group list, once.
    void LoadContractLists();
    // ItemButton(0) adds an item to the contract, (1) takes the selected
    // item off it.
    void ItemClicked(int index);
    // A work group chosen from the list: its name, and its contact,
    // telephone and fax into the boxes still empty.
    void WorkGroupChosen();
    // The contract's stored id ("" for a new contract).
    QString StoredId() const;

    ui::BoundText* ContractNo() const { return m_contractNo; }
    ui::BoundCombo* WorkGroup() const { return m_workGroup; }
    QLabel* WorkGroupName() const { return m_workGroupName; }
    ui::BoundText* ContactName() const { return m_contactName; }
    ui::BoundText* TelephoneNo() const { return m_telephoneNo; }
    ui::BoundText* FaxNo() const { return m_faxNo; }
    ui::BoundText* SupportHours() const { return m_supportHours; }
    ui::BoundText* StartDate() const { return m_startDate; }
    ui::BoundText* ExpiryDate() const { return m_expiryDate; }
    ui::BoundText* TotalCost() const { return m_totalCost; }
    ui::BoundMemo* Description() const { return m_description; }
    ui::DataControl* Data2() const { return m_data2; }
    ui::Grid* TDBGrid1() const { return m_grid1; }
    QToolButton* ItemButton(int index) const { return m_itemButton.at(size_t(index)); }

protected:
    void FirstActivation() override;
    void RecordShown() override;
    void PrintRecord() override { PrintContractProfile(); }
    void SendRecordMessage() override { SendContractMessage(); }

private:
    void BuildControls();
    void HideTip();

    ui::BoundText* m_contractNo = nullptr;
    ui::BoundCombo* m_workGroup = nullptr;
    QLabel* m_workGroupName = nullptr;
    ui::BoundText* m_contactName = nullptr;
    ui::BoundText* m_telephoneNo = nullptr;
    ui::BoundText* m_faxNo = nullptr;
    ui::BoundText* m_supportHours = nullptr;
    ui::BoundText* m_startDate = nullptr;
    ui::BoundText* m_expiryDate = nullptr;
    ui::BoundText* m_totalCost = nullptr;
    ui::BoundMemo* m_description = nullptr;
    ui::DataControl* m_data2 = nullptr;
    ui::Grid* m_grid1 = nullptr;
    std::array<QToolButton*, 2> m_itemButton{};
};

} // namespace orvane
