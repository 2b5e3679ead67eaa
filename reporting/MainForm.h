#pragma once

#include "reporting/TableReports.h"
#include "ui/Form.h"

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace orvane::reporting {

// "Orvane 3.3 Reporting": the database in use, the eight data tables, the
// reports that Table_Reports lists for the chosen table, Run and Close. Run
// opens the run window of the selected report; with none selected it says
// "Unable to run report." and "No report currently selected.". Closing the
// window ends the program and, when no other window of the suite is open,
// removes the user's Logins row.
//
// Reads session().AppDatabase. Owned by the program's start-up code;
// GUI thread only.
class MainForm : public ui::Form {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);

    // The table option chosen, 0..7.
    int ChosenTable() const { return m_chosen; }
    void ChooseTable(int index);
    const std::vector<TableReport>& Reports() const { return m_reports; }

    void RunClicked();
    void CloseClicked();

    QLabel* CurrentDatabaseLocation() const { return m_location; }
    QRadioButton* TableOption(int index) const { return m_options.at(size_t(index)); }
    QListWidget* ReportList() const { return m_list; }
    QPushButton* Runf() const { return m_run; }
    QPushButton* closef() const { return m_close; }

protected:
    void Load() override;
    void Unload(bool& cancel) override;

private:
    int m_chosen = 0;
    std::vector<TableReport> m_reports;
    QLabel* m_location = nullptr;
    std::vector<QRadioButton*> m_options;
    QListWidget* m_list = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_close = nullptr;
};

// The program's start: the shared login window, then MainForm over the
// database that the login opened. Returns the login window (it deletes
// itself when it unloads).
ui::Form* StartReportingProgram();

} // namespace orvane::reporting
