#pragma once

#include "useraccess/Registration.h"

class QLabel;

namespace ui {
class BoundCheck;
}

namespace orvane::useraccess {

// "Register New Request" (`register`): one new row of Current_Requests,
// numbered from the counter "Current_Requests", with the user's contact
// details and notify flag as defaults. It writes no audit row, sends no mail
// and leaves LastEscalated empty, so the escalation clock of a new request
// starts at its Requested time. GUI thread only.
class RegisterRequest : public Registration {
    Q_OBJECT
public:
    explicit RegisterRequest(ui::Form* owner);

    ui::BoundLabel* telephone() const { return m_telephone; }
    ui::BoundCombo* requesttype() const { return m_requestType; }
    ui::BoundCombo* ProductCode() const { return m_product; }
    ui::BoundCheck* NotifyUser() const { return m_notify; }

protected:
    std::vector<Rule> Rules() const override;
    std::vector<List> Lists() const override;
    void SetUserDefaults(const QVariantList& user) override;
    QWidget* FirstField() const override;

private:
    ui::BoundLabel* m_telephone = nullptr;
    ui::BoundCombo* m_requestType = nullptr;
    ui::BoundCombo* m_product = nullptr;
    ui::BoundCheck* m_notify = nullptr;
};

} // namespace orvane::useraccess
