#pragma once

#include "ui/Form.h"

#include <array>

class QAction;
class QLabel;
class QMenuBar;
class QToolButton;

namespace chargeback {

// The main window "Orvane 3.3 Charge Back Accounting": a narrow tool strip
// of five buttons and the File, Functions and Help menus. Its first
// activation opens both databases (OpenChargeBackDatabases); when that
// fails the window unloads, which ends the program. Every function opens a
// modal window. Unloading closes both databases. GUI thread only.
class ChargeBacks : public ui::Form {
    Q_OBJECT
public:
    explicit ChargeBacks(QWidget* parent = nullptr);
    ~ChargeBacks() override;

    QToolButton* SSCommand1(int index) const { return m_buttons.at(size_t(index)); }
    QWidget* Picture1() const { return m_picture; }
    QMenuBar* Menus() const { return m_menus; }
    // Menu items by their names (selectexit, selectchargerates...).
    QAction* Item(const QString& name) const;

    // The five functions, as the buttons and the Functions menu run them.
    void RunFunction(int index);
    void ShowAbout();
    // Whether the databases opened at the first activation.
    bool Opened() const { return m_opened; }

protected:
    void Load() override;
    void FirstActivate() override;
    void Activate() override;
    void Unload(bool& cancel) override;

private:
    std::array<QToolButton*, 5> m_buttons{};
    QWidget* m_picture = nullptr;
    QMenuBar* m_menus = nullptr;
    bool m_opened = false;
};

} // namespace chargeback
