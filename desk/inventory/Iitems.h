#pragma once

#include "common/RecordWindow.h"

#include <array>

class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace ui {
class BoundCheck;
class BoundCombo;
class BoundMemo;
class BoundText;
class DataControl;
class Grid;
class MdiForm;
}

namespace orvane {

namespace inventory {
class ItemConnectTab;
class SubItemsTab;
struct ConnectingItem;
}

// The items window "Inventory Items" over Items: the item's own fields above
// eight tabs (Location, Support, Connect, Sub-Items, Purchase, History,
// Current, Notes). Everything common to the record windows is the frame's
// (the items window's setup in StandardRecordWindow("Iitems")); this window
// adds its controls, the look-up reactions of its combo boxes, the tab grids,
// the custom columns of the Notes tab, the profile print and the message.
//
// Look-up reactions fill other boxes only while the user changes the item:
// showing a stored item never overwrites its columns. The window exists once;
// open it with ShowItemsWindow or the frame's openers ("Iitems").
// GUI thread only.
class Iitems : public RecordWindow {
    Q_OBJECT
public:
    explicit Iitems(QWidget* parent = nullptr);
    ~Iitems() override;

    // The public members the listing calls, and the frame's procedures by
    // this window's names.
    void ShowAllItems() { ShowAll(); }
    void AddNewItem() { AddNewRecord(); }
    bool SaveItem() { return SaveRecord(); }
    void DeleteItem() { DeleteRecord(); }
    void LoadServiceHistory();
    void LoadCurrentIssues();
    void PrintItemProfile();
    void SendItemMessage();
    void PrintRecord() override { PrintItemProfile(); }
    void SendRecordMessage() override { SendItemMessage(); }
    // Opens the current request of the Current grid in the request window.
    void OpenCurrentRequest();

    // The controls by name; a control of a tab page not yet built (the
    // pages other than Location are built when first shown) is built on
    // being asked for, as the accessors below build their page.
    ui::BoundText* Text(const char* name) const;
    ui::BoundCombo* Combo(const char* name) const;
    QLabel* Label(const char* name) const;
    ui::BoundMemo* Notes() const;
    QTabWidget* SSTab1() const { return m_tabs; }
    ui::DataControl* Data4() const;
    ui::DataControl* Data5() const;
    ui::Grid* TDBGrid3() const;
    ui::Grid* TDBGrid4() const;
    inventory::ItemConnectTab* ConnectTab() const;
    inventory::SubItemsTab* SubItemsPage() const;
    ui::BoundText* UserField(int i) const;
    ui::BoundCheck* UserCheckBox(int i) const;
    QLabel* UserFieldLabel(int i) const;
    QToolButton* olebutton() const;
    QPushButton* ExtButton(int i) const { return m_ext.at(size_t(i)); }

    // The tab indexes that have a grid loader.
    enum Tab { Location = 0, Support, Connect, SubItems, Purchase, History, Current, NotesTab };

protected:
    void FirstActivation() override;
    void RecordShown() override;
    void ValidateRecord(int& action, bool& save) override;
    void TabPageBuilt(QTabWidget* tabs, int index, QWidget& page) override;

private:
    void BuildControls();
    void BuildLocationPage(QWidget& page);
    void BuildSupportPage(QWidget& page);
    void BuildConnectPage(QWidget& page);
    void BuildSubItemsPage(QWidget& page);
    void BuildPurchasePage(QWidget& page);
    void BuildRequestsPage(QWidget& page, Tab tab);
    void BuildNotesPage(QWidget& page);
    void EnsurePage(Tab tab) const;
    template <class T>
    T* Named(const char* name) const;
    // The drop-down loaders of the combo boxes placed directly in within.
    void ConnectDropDowns(QWidget* within);
    // The label shows the name of the combo's entry from table's column.
    void ShowNameOf(const char* combo, const char* nameLabel, const char* table, int column);
    void ShowUserFields();
    void ShowRequestGridLook(ui::Grid& grid);
    inventory::ConnectingItem StoredItem() const;
    void ConnectReactions();
    void ReloadShownTab();
    // The stored value of a column of the current record ("" for a new one).
    QString StoredText(const QString& column) const;
    bool Changing() const;
    void UserIdChanged();
    void SubDeptChanged();
    void ProductCodeChanged();
    void OrderNoChanged();
    void PersonnelChanged();
    void LoadRequests(ui::DataControl* data, const QString& table);

    QTabWidget* m_tabs = nullptr;
    ui::BoundMemo* m_notes = nullptr;
    ui::DataControl* m_data4 = nullptr;
    ui::DataControl* m_data5 = nullptr;
    ui::Grid* m_grid3 = nullptr;
    ui::Grid* m_grid4 = nullptr;
    inventory::ItemConnectTab* m_connect = nullptr;
    inventory::SubItemsTab* m_subItems = nullptr;
    QGridLayout* m_notesGrid = nullptr;
    std::array<ui::BoundText*, 4> m_userField{};
    std::array<ui::BoundCheck*, 4> m_userCheck{};
    std::array<QLabel*, 4> m_userLabel{};
    std::array<QPushButton*, 2> m_ext{};
    QToolButton* m_ole = nullptr;
    // The last person whose work group the Personnel reaction took.
    QString m_lastPersonTaken;
    // The tab whose page read its list while being built (its showing
    // need not read it again); -1: none.
    int m_loadedAtBuild = -1;
    bool m_firstActivationRan = false;
};

// Shows the items window (loading it when it is not open) in main, or on
// its own without one (tests).
Iitems* ShowItemsWindow(ui::MdiForm* main);
Iitems* OpenItemsWindow();

// Enters the items window in the main window's menus and the listings
// (RegisterInventoryWindows calls it).
void RegisterItemsWindow();

} // namespace orvane
