#pragma once

#include "desk/inventory/ItemConnections.h"

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QToolButton;

namespace ui {
class DataControl;
class Grid;
}

namespace orvane::inventory {

// The items window's view of its current item: its stored key ("" for a
// new item not yet stored), product code and description.
using CurrentItemReader = std::function<ConnectingItem()>;

// A picture button of a tab's button column: it stays down while its
// action runs and is released afterwards; act runs only as it goes down.
QToolButton* TabButton(QWidget* parent, const QString& name, const QString& tip, int picture,
                       std::function<void()> act);

// The pick list "Select Record from List" over statement, in the layout of
// the settings section tag: the chosen row's first column, "" when the user
// cancelled or there was nothing to choose.
// The list binds to boundTable as it loads.
QString PickRecord(const QString& statement, const QString& caption, const QString& tag,
                   const QString& boundTable = QStringLiteral("Items"));

// The Connect tab: the current item's connections (Data2, TDBGrid1) and the
// buttons ConnectButton(0) Add and ConnectButton(1) Delete.
class ItemConnectTab : public QWidget {
    Q_OBJECT
public:
    ItemConnectTab(CurrentItemReader currentItem, QWidget* parent = nullptr);

    ui::DataControl* Data2() const { return m_data; }
    ui::Grid* TDBGrid1() const { return m_grid; }
    QToolButton* ConnectButton(int index) const { return m_buttons.at(size_t(index)); }

    // Lists the current item's connections.
    void LoadConnections();
    void ConnectClicked(int index);

    static constexpr const char* kLayoutSection = "Item_Connect";

private:
    CurrentItemReader m_currentItem;
    ui::DataControl* m_data = nullptr;
    ui::Grid* m_grid = nullptr;
    std::array<QToolButton*, 2> m_buttons{};
};

// The Sub-Items tab: the current item's sub-items in number order (Data3,
// TDBGrid2) and the buttons SubItemButton(0) Add, (1) Edit, (2) Delete; a
// double click on the grid presses Edit.
class SubItemsTab : public QWidget {
    Q_OBJECT
public:
    SubItemsTab(CurrentItemReader currentItem, QWidget* parent = nullptr);

    ui::DataControl* Data3() const { return m_data; }
    ui::Grid* TDBGrid2() const { return m_grid; }
    QToolButton* SubItemButton(int index) const { return m_buttons.at(size_t(index)); }

    void LoadSubItems();
    void SubItemClicked(int index);

    static constexpr const char* kLayoutSection = "Item_Configuration";

private:
    CurrentItemReader m_currentItem;
    ui::DataControl* m_data = nullptr;
    ui::Grid* m_grid = nullptr;
    std::array<QToolButton*, 3> m_buttons{};
};

} // namespace orvane::inventory
