#pragma once

#include "ui/Form.h"

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace db {
class Database;
}
namespace ui {
class DataControl;
class Grid;
}

namespace orvane::useraccess {

// The end-user access program's main window "Orvane 3.3 User Access - "
// + the user's name: the user's own open requests or requisitions, the
// registration of a new one, a request's activities and the solution
// search. Its load reads the user id and opens the shared database for the
// run (session().AppDatabase, DatabasePath and LoginUserId, which the
// listing print shows in its footer); when either fails it says so and
// Started() is false, and the program ends. Its unload closes the
// database. GUI thread only.
class MainForm : public ui::Form {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    bool Started() const { return m_started; }
    QString UserId() const { return Tag(); }

    QLabel* Label1() const { return m_label; }
    QComboBox* Combo1() const { return m_combo; }
    ui::DataControl* Data1() const { return m_data; }
    ui::Grid* TDBGrid1() const { return m_grid; }
    QPushButton* CmdButton(int index) const { return m_buttons.at(size_t(index)); }
    QPushButton* Closef() const { return m_close; }
    QTimer* Timer1() const { return m_timer; }

    // The table choice: lists the user's rows of entry 0 (Current_Requests)
    // or 1 (Requisitions) and shows the buttons that fit it.
    void ChooseTable(int entry);
    // Lists the chosen table's rows of the user again.
    void RefreshList();
    // What a CmdButton does for the chosen table.
    void RunCommand(int index);
    void ShowActivities();
    void ShowSolutions();
    // A tick of Timer1: the layout follows a resize.
    void Tick();
    void ArrangeUserWindow();

protected:
    void Load() override;
    void FirstActivate() override;
    void Unload(bool& cancel) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool OpenDatabase();

    bool m_started = false;
    bool m_resizePending = false;
    QLabel* m_label = nullptr;
    QComboBox* m_combo = nullptr;
    ui::DataControl* m_data = nullptr;
    ui::Grid* m_grid = nullptr;
    std::array<QPushButton*, 3> m_buttons{};
    QPushButton* m_close = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace orvane::useraccess
