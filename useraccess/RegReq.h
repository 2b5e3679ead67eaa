#pragma once

#include "useraccess/Registration.h"

namespace orvane::useraccess {

// "Register New Purchase Requisition" (`RegReq`): one new row of
// Requisitions, numbered from the counter "Requisitions", the counter the
// desk's purchasing windows number theirs from. It adds no requisition
// items or budget lines. GUI thread only.
class RegReq : public Registration {
    Q_OBJECT
public:
    explicit RegReq(ui::Form* owner);

protected:
    std::vector<Rule> Rules() const override;
    std::vector<List> Lists() const override;
    void SetUserDefaults(const QVariantList&) override {}
    QWidget* FirstField() const override;
};

} // namespace orvane::useraccess
