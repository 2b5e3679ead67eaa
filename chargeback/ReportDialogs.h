#pragma once

#include "chargeback/ChargeReports.h"
#include "ui/Form.h"

#include <QList>
#include <memory>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace print {
class PageSource;
}

namespace chargeback {

class DateBox;

enum class ReportKind { Billing, ServiceLevels };

// The report's pages, laid out from the databases of the run as the
// preview or an output asks for them (spooled, so a long report holds one
// page). Landscape unless the preview's orientation list says otherwise.
std::unique_ptr<print::PageSource> ReportPages(ReportKind kind, const ReportChoice& choice);

// The report window "Print Report": the preview of the report's pages,
// shown modally, from which the report is printed or written to PDF.
void ShowReport(QWidget* parent, ReportKind kind, const ReportChoice& choice);

// What the two report dialogs share: the grouping options of the frame
// "Group Report By:" (GroupBy(0) to GroupBy(6); none chosen at the start,
// which runs the report as one group), the date boxes StartDate and
// EndDate, and Runf / Cancelf. Run shows the report window and leaves the
// dialog open. GUI thread only.
class ReportDialog : public ui::Form {
    Q_OBJECT
public:
    QRadioButton* GroupBy(int index) const { return m_groupBy.at(index); }
    DateBox* StartDate() const { return m_start; }
    DateBox* EndDate() const { return m_end; }
    QPushButton* Runf() const { return m_run; }
    QPushButton* Cancelf() const { return m_cancel; }

    // What the dialog hands to the builder.
    virtual ReportChoice Choice() const;
    ReportKind Kind() const { return m_kind; }
    void Run();

protected:
    ReportDialog(ReportKind kind, const char* name, const char* caption, QWidget* parent);
    void Load() override;
    void FirstActivate() override;
    // The dialog's own options go between the dates and the buttons.
    void AddOptions(QWidget* options);

    ReportKind m_kind;
    QList<QRadioButton*> m_groupBy;
    DateBox* m_start = nullptr;
    DateBox* m_end = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_cancel = nullptr;
    QVBoxLayout* m_right = nullptr;
};

// "Billing Report": the report type (ReportType(0) "Completed Requests
// Only", ReportType(1) "Activities Worked during Period") and
// IncludeActivities, shown only for the completed type.
class ReportB : public ReportDialog {
    Q_OBJECT
public:
    explicit ReportB(QWidget* parent = nullptr);
    QRadioButton* ReportType(int index) const { return m_type[index]; }
    QCheckBox* IncludeActivities() const { return m_activities; }
    ReportChoice Choice() const override;

private:
    QRadioButton* m_type[2] = {};
    QCheckBox* m_activities = nullptr;
};

// "Service Levels Report": ShowExceptions "Show Exceptions Only".
class ReportS : public ReportDialog {
    Q_OBJECT
public:
    explicit ReportS(QWidget* parent = nullptr);
    QCheckBox* ShowExceptions() const { return m_exceptions; }
    ReportChoice Choice() const override;

private:
    QCheckBox* m_exceptions = nullptr;
};

} // namespace chargeback
