#pragma once

#include "chargeback/BillingRun.h"
#include "ui/Form.h"

#include <array>

class QComboBox;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace chargeback {

class DateBox;

// "Run Billing Process": the period (StartDate, EndDate), the Location that
// narrows the two request reviews, the method (CalcType(0) request charge
// rates, CalcType(1) personnel charge rates), the run (Calculatef) with its
// progress in SSPanel1, and the three reviews of the period. GUI thread
// only.
class Billing : public ui::Form {
    Q_OBJECT
public:
    explicit Billing(QWidget* parent = nullptr);

    DateBox* StartDate() const { return m_start; }
    DateBox* EndDate() const { return m_end; }
    QComboBox* Location() const { return m_location; }
    QRadioButton* CalcType(int index) const { return m_calcType.at(size_t(index)); }
    QPushButton* Calculatef() const { return m_calculate; }
    QPushButton* ReviewActivities() const { return m_reviewActivities; }
    QPushButton* Reviewf() const { return m_reviewCharges; }
    QPushButton* Command1() const { return m_reviewRequests; }
    QPushButton* Cancelf() const { return m_cancel; }
    QProgressBar* SSPanel1() const { return m_progress; }

    Method ChosenMethod() const;
    // The period of the date boxes; nullopt when one is no date.
    std::optional<Period> ChosenPeriod() const;
    QString LocationText() const;

    // The run; false when it stopped before writing (a message said why).
    bool CalculateBilling();
    void ReviewRequests();
    void ReviewCharges();
    void ReviewActivityHours();

protected:
    void Load() override;

private:
    void SelectionError(const QString& statement, const QString& errorText, int number);

    DateBox* m_start = nullptr;
    DateBox* m_end = nullptr;
    QComboBox* m_location = nullptr;
    std::array<QRadioButton*, 2> m_calcType{};
    QPushButton* m_calculate = nullptr;
    QPushButton* m_reviewActivities = nullptr;
    QPushButton* m_reviewCharges = nullptr;
    QPushButton* m_reviewRequests = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
};

} // namespace chargeback
