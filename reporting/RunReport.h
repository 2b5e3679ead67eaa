#pragma once

#include "reporting/TableReports.h"
#include "ui/Form.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace orvane::reporting {

struct ReportRun;

// "Run Report": the run window of one report. Shows the report's name, its
// definition and the record selection in use; "&Select Records..." opens
// the record selection window for the report's table; "&Run Report" runs
// the definition with the selection and the four formulas to the preview
// ("Output to S&creen", titled "Orvane 3.3 Report: " and the report's name)
// or to the program's default printer. A definition that cannot be read or
// a selection that does not parse is named in a message and nothing runs.
//
// Reads session().AppDatabase and LoginUserId. Shown modally by MainForm;
// GUI thread only.
class RunReport : public ui::Form {
    Q_OBJECT
public:
    explicit RunReport(const TableReport& report, QWidget* parent = nullptr);

    const TableReport& Report() const { return m_report; }
    QString Selection() const { return m_selection; }
    void SetSelection(const QString& selection);

    void SelectClicked();
    void RunClicked();
    void CancelClicked();

    // What a run hands the engine, or the message that stops it.
    bool PrepareRun(ReportRun& run, QString* error) const;

    QLabel* ReportName() const { return m_name; }
    QLabel* ReportDefinition() const { return m_definition; }
    QLabel* Criteria() const { return m_criteria; }
    QPushButton* Selectf() const { return m_select; }
    QRadioButton* OutputOption(int index) const { return m_output[index]; }
    QPushButton* Runf() const { return m_run; }
    QPushButton* Cancelf() const { return m_cancel; }

protected:
    void Load() override;

private:
    TableReport m_report;
    QString m_selection;
    QLabel* m_name = nullptr;
    QLabel* m_definition = nullptr;
    QLabel* m_criteria = nullptr;
    QPushButton* m_select = nullptr;
    QRadioButton* m_output[2] = {nullptr, nullptr};
    QPushButton* m_run = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace orvane::reporting
