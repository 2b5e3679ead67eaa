/*
 * Builds the billing dialog, fills it on load and drives a billing run from the user's choices. A
 * run reads the dates and method, counts the matching rows, asks for confirmation and only then
 * hands both databases to RunBilling, which reports progress back to the bar. Failures along the
 * way go through one message that quotes the selection statement. The databases and folder come
 * from the shared run() state, while the location list is read through a short-lived connection.
 * The reviews open as modal windows with this dialog as parent.
 */
#include "chargeback/Billing.h"

#include "chargeback/ChargeBackRun.h"
#include "chargeback/DateBox.h"
#include "chargeback/Reviews.h"
#include "common/CentreForm.h"
#include "common/Lookups.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace chargeback {

namespace {

const QString kRunTitle = QStringLiteral("Run Billing Process");

// The parent owns the button, so the caller never deletes it. The ampersand in a caption marks the
// shortcut letter.
QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

Billing::Billing(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("Billing"));
    SetCaption(QStringLiteral("Run Billing Process"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* selection = new QGroupBox(QStringLiteral("Request Selection Options"), this);
    auto* selectionLayout = new QFormLayout(selection);
    m_start = new DateBox(QStringLiteral("StartDate"), selection);
    m_end = new DateBox(QStringLiteral("EndDate"), selection);
    m_location = new QComboBox(selection);
    m_location->setObjectName(QStringLiteral("Location"));
    m_location->setEditable(true);
    // Text typed by the user stays in the edit field and is not added to the list of locations.
    m_location->setInsertPolicy(QComboBox::NoInsert);
    selectionLayout->addRow(QStringLiteral("Start Date:"), m_start);
    selectionLayout->addRow(QStringLiteral("End Date:"), m_end);
    selectionLayout->addRow(QStringLiteral("Location:"), m_location);

    auto* method = new QGroupBox(QStringLiteral("Calculation Method"), this);
    auto* methodLayout = new QVBoxLayout(method);
    const char* captions[] = {"&Request Charge Rates", "&Personnel Charge Rates"};
    // The index ties three things together: the caption, the object name CalcType(i) and the slot
    // that ChosenMethod reads. Sharing one parent makes the two buttons exclude each other.
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(QString::fromUtf8(captions[i]), method);
        option->setObjectName(QStringLiteral("CalcType(%1)").arg(i));
        methodLayout->addWidget(option);
        m_calcType[size_t(i)] = option;
    }
    m_calcType[0]->setChecked(true);

    m_calculate = Button(this, "Calculatef", "Calculate &Billing");
    m_reviewActivities = Button(this, "ReviewActivities", "Review &Activity Hours...");
    m_reviewCharges = Button(this, "Reviewf", "&Review Billing Amounts...");
    m_reviewRequests = Button(this, "Command1", "Review &Requests...");
    m_cancel = Button(this, "Cancelf", "&Cancel");
    SetCancelButton(m_cancel);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("SSPanel1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_calculate, m_reviewActivities, m_reviewCharges, m_reviewRequests, m_cancel})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(selection);
    left->addWidget(method);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_progress);

    connect(m_calculate, &QPushButton::clicked, this, [this] { CalculateBilling(); });
    connect(m_reviewActivities, &QPushButton::clicked, this, &Billing::ReviewActivityHours);
    connect(m_reviewCharges, &QPushButton::clicked, this, &Billing::ReviewCharges);
    connect(m_reviewRequests, &QPushButton::clicked, this, &Billing::ReviewRequests);
    connect(m_cancel, &QPushButton::clicked, this, [this] { UnloadForm(ui::UnloadMode::Code); });
}

// Sets both dates to today and fills the locations. A database error while reading them is
// swallowed, so the dialog still opens, with an empty list into which a location can be typed.
void Billing::Load()
{
    orvane::CentreForm(*this);
    m_start->SetToday();
    m_end->SetToday();
    // The location codes through a connection of the dialog's own.
    try {
        db::Database::Options options;
        options.readOnly = true;
        auto shared = db::Database::Open(SharedFile(run().folder), options);
        const orvane::DropDownValues values = orvane::LoadDropDownValues(*shared, QStringLiteral("Locations"));
        m_location->addItems(values.keys);
        shared->Close();
    } catch (const db::Error&) {
    }
    // Adding items to an empty combo box selects the first one; these two lines undo that, so no
    // location is chosen until the user picks or types one.
    m_location->setCurrentIndex(-1);
    m_location->setEditText(QString());
}

// Testing button 1 alone is enough: whatever else the state, the result is RequestRates, which is
// also the default set in the constructor.
Method Billing::ChosenMethod() const
{
    return m_calcType[1]->isChecked() ? Method::PersonnelRates : Method::RequestRates;
}

std::optional<Period> Billing::ChosenPeriod() const
{
    return ParsePeriod(m_start->text(), m_end->text());
}

QString Billing::LocationText() const
{
    return m_location->currentText();
}

// Shared by the three failures of CalculateBilling: an unusable period, a failed count and a
// failed run. The error number follows the text in brackets.
void Billing::SelectionError(const QString& statement, const QString& errorText, int number)
{
    ui::Msg::Show(this,
                  QStringLiteral("An error occurred while trying to process statement: \n\n") + statement
                      + QStringLiteral("\n\n") + errorText + QStringLiteral(" (") + QString::number(number)
                      + QStringLiteral(")."),
                  ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Calculate Billing"));
}

// Returns true only after RunBilling has finished. False covers a bad period, a database error, an
// empty selection and a No from the user, but also an error thrown by RunBilling itself, so it
// does not tell a caller that the run never began.
bool Billing::CalculateBilling()
{
    // Both boxes are tidied before ChosenPeriod reads their text.
    m_start->Tidy();
    m_end->Tidy();
    const Method method = ChosenMethod();
    const bool requests = method == Method::RequestRates;
    const QString statement = SelectionStatement(method);
    auto& r = run();
    const std::optional<Period> period = ChosenPeriod();
    if (!period) {
        // The error is built but not thrown; it only lends its text and number, so a bad date is
        // reported in the same form as a failing statement.
        const db::Error mismatch(db::err::DataTypeMismatch, QStringLiteral("Data type mismatch in criteria expression."));
        SelectionError(statement, mismatch.text(), mismatch.number());
        return false;
    }
    int count = 0;
    try {
        // Checked inside the try so that a database that is not open reaches the same message as a
        // failed count, and the dereferences below are valid.
        if (!r.sharedDb || !r.chargeDb)
            throw db::Error(db::err::ObjectClosed, QStringLiteral("Object invalid or no longer set."));
        count = CountSelection(*r.sharedDb, method, *period);
    } catch (const db::Error& e) {
        SelectionError(statement, e.text(), e.number());
        return false;
    }
    if (count == 0) {
        ui::Msg::Show(this,
                      (requests ? QStringLiteral("No matching requests found to process.")
                                : QStringLiteral("No matching activities found to process."))
                          + QStringLiteral("\n\nProcess cancelled."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, kRunTitle);
        return false;
    }
    // The count is shown before anything is billed: 12 matches under request rates read "About to
    // process 12 requests."
    const auto answer = ui::Msg::Show(
        this,
        QStringLiteral("About to process ") + QString::number(count)
            + (requests ? QStringLiteral(" requests.") : QStringLiteral(" activities."))
            + QStringLiteral("\n\nAre you sure?"),
        ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, kRunTitle);
    if (answer != ui::Msg::Answer::Yes)
        return false;
    m_progress->setValue(0);
    try {
        // The run occupies the GUI thread, so the callback repaints the bar and lets pending
        // events through. User input is held back meanwhile; otherwise a click could start a
        // second run or close the dialog in the middle of this one.
        RunBilling(*r.sharedDb, *r.chargeDb, method, *period, [this](int percent) {
            m_progress->setValue(percent);
            m_progress->repaint();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const db::Error& e) {
        SelectionError(statement, e.text(), e.number());
        return false;
    }
    m_progress->setValue(100);
    ui::Msg::Show(this, QStringLiteral("Billing process complete!"), ui::Msg::Buttons::Ok,
                  ui::Msg::Icon::Exclamation, kRunTitle);
    return true;
}

// The answer picks the table, Completed_Requests for Yes and Current_Requests for No; a review
// window opens either way.
void Billing::ReviewRequests()
{
    const auto answer = ui::Msg::Show(
        this,
        QStringLiteral("This function will display completed requests for the selected period.\n\n"
                       "Do you want to review completed request details?\n"
                       "(Click No to review current request details)"),
        ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, QStringLiteral("Review Requests"));
    ReviewR window(this, answer == ui::Msg::Answer::Yes ? QStringLiteral("Completed_Requests")
                                                         : QStringLiteral("Current_Requests"));
    window.ShowModal();
}

void Billing::ReviewCharges()
{
    // The window is a local object, destroyed when this method returns, so it has to be shown
    // modally; the other two reviews work the same way.
    ReviewC window(this);
    window.ShowModal();
}

void Billing::ReviewActivityHours()
{
    ReviewA window(this);
    window.ShowModal();
}

} // namespace chargeback
