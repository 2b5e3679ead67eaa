#pragma once

#include "desk/shell/WindowOpeners.h"
#include "ui/MdiForm.h"

#include <QHash>
#include <array>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

namespace orvane {

// The desk program's frame: caption with the logged-in user and a clock,
// the module bar with its tool tip, the menus that open every window, and
// the exit that ends the login session. One per run, created by the login;
// deletes itself when it unloads. GUI thread only.
class MainForm : public ui::MdiForm {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    // Brings forward the first loaded window whose tag is table.
    static bool ActivateOpenWindow(const QString& table);
    void HideAdminMenus();
    void ShowToolTip();
    // The user-support login of the edition; true when a person or work
    // group was chosen.
    bool UserSupportLogin();

    // "Orvane 3.3  [user] date hh:mm".
    void RenewCaption();
    // One tick of Timer1 (tool tip timing and caption clock).
    void TimerTick();

    // The menu item with this caption ("&File/Set &Options..." paths are
    // not needed: captions are unique), or nullptr.
    QAction* MenuItem(const QString& caption) const;
    QToolButton* ModuleButton(int index) const { return m_moduleButtons[index]; }
    QFrame* ModuleBar() const { return m_moduleBar; }
    QLabel* ToolTipPanel() const { return m_toolTip; }
    // Re-reads which windows can be opened (an opener registered later).
    void UpdateMenuStates();

protected:
    void Activate() override;
    void FirstActivate() override;
    void Unload(bool& cancel) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind { RecordWindow, Listing, Editor, GridEditor, Modal };
    struct Item {
        QString caption;
        Kind kind;
        QString window;        // record window or modal tool
        QString table;
        QString listCaption;
        int helpId = 0;
        QString filterKey;     // listings restricted by the login filter
        bool admin = false;
        bool separatorAfter = false;
    };

    void BuildMenus();
    void BuildModuleBar();
    QMenu* AddFunctionMenu(QMenu* parent, const QString& title, const std::vector<Item>& items,
                           bool adminSeparators = false);
    void RunItem(const Item& item);
    bool ItemAvailable(const Item& item) const;
    QString EditorWindow(const Item& item) const;
    void ModuleButtonClicked(int index);
    void ModuleMouseMove(int index, const QPoint& pos);
    void DisarmToolTip();
    void ShowOptions();
    void ReleaseLocks();
    void About();
    void FillWindowMenu();

    QFrame* m_moduleBar = nullptr;
    std::array<QToolButton*, 6> m_moduleButtons{};
    std::array<QMenu*, 6> m_moduleMenus{};
    QLabel* m_toolTip = nullptr;
    QLabel* m_logo = nullptr;
    QPushButton* m_dummy = nullptr;
    QTimer* m_timer = nullptr;
    QAction* m_showToolbar = nullptr;
    QMenu* m_windowMenu = nullptr;
    QHash<QString, QAction*> m_items;
    std::vector<std::pair<QAction*, Item>> m_runnable;
    std::vector<QAction*> m_adminActions;

    int m_hovered = 0;
    QPoint m_armed;
    int m_ticks = 0;
    int m_visibleTicks = 0;
};

// Shows the desk program's main window (the login's last step).
void ShowDeskMainWindow();

} // namespace orvane
