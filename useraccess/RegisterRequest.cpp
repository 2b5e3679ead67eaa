/*
 * Turns the shared registration window into the one for service requests. The constructor adds the
 * request-only controls and binds them to the row that the base class begins, numbers and saves.
 * The base class calls the overrides later: the lists while loading, the user's defaults on first
 * activation and the rules when the user registers.
 */
#include "useraccess/RegisterRequest.h"

#include "ui/BoundCheck.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"

namespace orvane::useraccess {

namespace {

const RegistrationKind kRequest = {
    "register",
    "Register New Request",
    "Current_Requests",
    "RequestNo",
    "Requested",
    "Description",
    "Register Request",
    "An error occurred while trying to register a new service request.",
    "Register New Service Request",
};

} // namespace

RegisterRequest::RegisterRequest(ui::Form* owner) : Registration(kRequest, owner)
{
    // The base class leaves this label unbound, so the contact is tied to a column here, for
    // requests.
    contact()->SetDataSource(Data1());
    contact()->SetDataField(QStringLiteral("Contact"));
    m_telephone = new ui::BoundLabel(this);
    m_telephone->setObjectName(QStringLiteral("telephone"));
    m_telephone->SetDataSource(Data1());
    m_telephone->SetDataField(QStringLiteral("Telephone"));
    // It is kept off the window and exists for its binding to Telephone; SetUserDefaults fills it.
    m_telephone->setVisible(false);
    m_requestType = MakeList(QStringLiteral("requesttype"), "RequestType");
    m_product = MakeList(QStringLiteral("ProductCode"), "Product");
    m_notify = new ui::BoundCheck(this);
    m_notify->setObjectName(QStringLiteral("NotifyUser"));
    m_notify->setText(QStringLiteral("&Notify me when this request has been resolved"));
    m_notify->SetDataSource(Data1());
    m_notify->SetDataField(QStringLiteral("NotifyUser"));

    // Rows appear in the order of these calls, below the user id and the date that the base
    // constructor placed.
    AddField(QStringLiteral("Request Type"), m_requestType);
    AddField(QStringLiteral("Priority"), Priority());
    AddField(QStringLiteral("Product Code"), m_product);
    AddField(QStringLiteral("Department"), Department());
    AddField(QStringLiteral("Sub-Dept"), SubDept());
    AddField(QStringLiteral("Location"), Location());
    AddField(QStringLiteral("Description"), Description());
    AddField(QString(), m_notify);
}

std::vector<Registration::Rule> RegisterRequest::Rules() const
{
    return {
        {Description(), "Unable to register request. You must supply a description!"},
        {m_requestType, "Unable to register request. You must specify a request type!"},
        {Department(), "Unable to register request. You must specify a department!"},
    };
}

std::vector<Registration::List> RegisterRequest::Lists() const
{
    return {
        {m_requestType, "Request_Types"}, {Priority(), "Priority"}, {Department(), "Departments"},
        {SubDept(), "Sub-Departments"},   {Location(), "Locations"}, {m_product, "Products"},
    };
}

void RegisterRequest::SetUserDefaults(const QVariantList& user)
{
    // Positions 5 and 7 are read, so eight columns are needed. The base class passes an empty list
    // when the Users row is missing or could not be read, and then the telephone and the tick stay
    // as they were.
    if (user.size() > 7) {
        m_telephone->SetCaption(user.at(5).isNull() ? QString() : user.at(5).toString());
        // Yes/no columns read -1 for yes.
        m_notify->setChecked(!user.at(7).isNull() && user.at(7).toLongLong() != 0);
    }
    // The request says yes or no, also for a user without a Users row.
    m_notify->SetDataChanged(true);
}

QWidget* RegisterRequest::FirstField() const
{
    return m_requestType;
}

} // namespace orvane::useraccess
