/*
 * Supplies what the shared registration window needs to raise a purchase requisition: the table,
 * key column and texts, the extra field rows, the required controls and the tables behind the
 * lists. The base class does the loading, numbering and saving.
 */
#include "useraccess/RegReq.h"

#include "ui/BoundCombo.h"
#include "ui/BoundMemo.h"

namespace orvane::useraccess {

namespace {

// The base class keeps a reference to this record, so it has to live as long as the window does.
const RegistrationKind kRequisition = {
    "RegReq",
    "Register New Purchase Requisition",
    "Requisitions",
    "RequisitionNo",
    "Raised",
    "Comments",
    "Register Requisition",
    "An error occurred while trying to register a new purchase requisition.",
    "Register New Purchase Requisition",
};

} // namespace

RegReq::RegReq(ui::Form* owner) : Registration(kRequisition, owner)
{
    AddField(QStringLiteral("Priority"), Priority());
    AddField(QStringLiteral("Department"), Department());
    AddField(QStringLiteral("Sub-Dept"), SubDept());
    AddField(QStringLiteral("Location"), Location());
    AddField(QStringLiteral("Description"), Description());
}

std::vector<Registration::Rule> RegReq::Rules() const
{
    // When both are empty, the description message is the one shown.
    return {
        {Description(), "Unable to register requisition. You must supply a description!"},
        {Department(), "Unable to register requisition. You must specify a department!"},
    };
}

std::vector<Registration::List> RegReq::Lists() const
{
    return {
        {Priority(), "Priority"}, {Department(), "Departments"}, {SubDept(), "Sub-Departments"}, {Location(), "Locations"},
    };
}

QWidget* RegReq::FirstField() const
{
    return Description();
}

} // namespace orvane::useraccess
