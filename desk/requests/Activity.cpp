/*
 * Controls are bound to a hidden data control, which FirstActivate gives a clone of the caller's
 * list and puts into add or edit state. Focus leaving a text box passes through eventFilter to a
 * check that tidies the entry or, for dates, refuses it. Save stores through the data control and
 * Cancel drops the pending change; both then unload the form. m_refusing and m_closing hold the
 * focus checks back while a warning is shown or the dialog is going away.
 */
#include "desk/requests/Activity.h"

#include "common/BoxRules.h"
#include "common/Binding.h"
#include "common/CentreForm.h"
#include "common/DeskSettings.h"
#include "common/Lookups.h"
#include "common/Session.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "desk/requests/RequestActivities.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Msg.h"
#include "ui/Twips.h"

#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

namespace {

const char* kInvalidDate = "The entered date/time is invalid.  Please try again.";
const char* kValidateDateTitle = "Validate Date Field";

// The one long form for dates in this dialog; the focus checks also compare against it to see
// whether a box needs rewriting.
QString generalDate(const QDateTime& when)
{
    return db::jet::Format(when, QStringLiteral("General Date"));
}

// The width a line box needs to show the longest date and time whole.
int dateBoxWidth(const QLineEdit& box)
{
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.lineWidth = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box);
    // Text margins and the cursor inside the frame.
    constexpr int kInside = 2 * 2 + 1;
    // The sample has two digits in month, day and hour. It is measured in the box's present font,
    // so a later font change is not covered.
    const QSize text(box.fontMetrics().horizontalAdvance(QStringLiteral("12/28/2026 12:59:59 PM")) + kInside,
                     box.fontMetrics().height());
    // The style adds its own frame to the text size, so the result fits the theme in use.
    return box.style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, &box).width();
}

} // namespace

Activity::Activity(QWidget* parent)
    : ui::Form(parent)
{
    setObjectName(QStringLiteral("Activity"));
    SetCaption(QStringLiteral("Request Activity Details"));
    SetDeleteOnUnload(true);
    // Fixed single border without minimise, maximise or control box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    // Must exist before the helpers below run, as they hand it to each control as the data source.
    m_data = new ui::DataControl(this);
    m_data->setObjectName(QStringLiteral("Data1"));
    m_data->hide();

    // Text boxes made here also get the event filter, which is what brings their focus changes to
    // the date and amount checks.
    const auto bindText = [this](const char* name, const char* field) {
        auto* box = new ui::BoundText(this);
        box->setObjectName(QLatin1String(name));
        box->SetDataField(QLatin1String(field));
        box->SetDataSource(m_data);
        box->installEventFilter(this);
        return box;
    };
    // No event filter here: the personnel box is followed through its signals instead, and the
    // work group is not checked.
    const auto bindCombo = [this](const char* name, const char* field) {
        auto* box = new ui::BoundCombo(this);
        box->setObjectName(QLatin1String(name));
        box->SetDataField(QLatin1String(field));
        box->SetDataSource(m_data);
        return box;
    };
    const auto bindLabel = [this](const char* name, const char* field) {
        auto* label = new ui::BoundLabel(this);
        label->setObjectName(QLatin1String(name));
        label->SetDataField(QLatin1String(field));
        label->SetDataSource(m_data);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Keeps an empty label visible as a field; 1000 twips are about 67 pixels at 96 dpi.
        label->setMinimumWidth(ui::Twips::ToPixelsX(1000));
        return label;
    };

    m_requestNo = bindLabel("RequestNo", "RequestNo");
    m_activityNo = bindLabel("ActivityNo", "ActNo");
    m_dateTime = bindText("DateTime", "Date/Time");
    m_workGroup = bindCombo("WorkGroup", "WorkGroup");
    m_personnel = bindCombo("Personnel", "Personnel");
    m_description = new ui::BoundMemo(this);
    m_description->setObjectName(QStringLiteral("Description"));
    m_description->SetDataField(QStringLiteral("Description"));
    m_description->SetDataSource(m_data);
    m_description->SetMaxLength(255);
    // Tab moves on to the duration instead of putting a tab character into the text.
    m_description->setTabChangesFocus(true);
    m_duration = bindText("Duration", "Duration");
    m_duration->SetMaxLength(10);
    m_duration->setText(QStringLiteral("0"));
    m_chargeRate = bindText("ChargeRate", "ChargeRate");
    m_chargeRate->setText(QStringLiteral("0"));
    m_scheduled = bindText("Scheduled", "Scheduled");
    m_completed = bindText("Completed", "Completed");

    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setObjectName(QStringLiteral("SaveDetails"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancelf"));

    auto* grid = new QGridLayout;
    const auto caption = [this](const char* text) { return new QLabel(QLatin1String(text), this); };
    grid->addWidget(caption("Request No:"), 0, 0);
    grid->addWidget(m_requestNo, 0, 1);
    grid->addWidget(caption("Activity No:"), 0, 2);
    grid->addWidget(m_activityNo, 0, 3);
    grid->addWidget(caption("Date/Time:"), 1, 0);
    grid->addWidget(m_dateTime, 1, 1, 1, 3);
    grid->addWidget(caption("Work Group:"), 2, 0);
    grid->addWidget(m_workGroup, 2, 1);
    grid->addWidget(caption("Personnel:"), 2, 2);
    grid->addWidget(m_personnel, 2, 3);
    grid->addWidget(caption("Description:"), 3, 0, Qt::AlignTop);
    grid->addWidget(m_description, 3, 1, 1, 3);
    grid->addWidget(caption("Duration (hrs):"), 4, 0);
    grid->addWidget(m_duration, 4, 1);
    grid->addWidget(caption("Charge Rate:"), 4, 2);
    grid->addWidget(m_chargeRate, 4, 3);
    grid->addWidget(caption("Scheduled:"), 5, 0);
    grid->addWidget(m_scheduled, 5, 1);
    grid->addWidget(caption("Completed:"), 5, 2);
    grid->addWidget(m_completed, 5, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The date boxes hold the longest date and time they show, whole.
    for (ui::BoundText* box : {m_scheduled, m_completed})
        box->setMinimumWidth(dateBoxWidth(*box));
    // The dialog's fixed size gives its spare height to the description.
    grid->setRowStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Each call places its second control directly after its first, so the pairs must stay in this
    // order to form one chain from the date to Cancel.
    setTabOrder(m_dateTime, m_workGroup);
    setTabOrder(m_workGroup, m_personnel);
    setTabOrder(m_personnel, m_description);
    setTabOrder(m_description, m_duration);
    setTabOrder(m_duration, m_chargeRate);
    setTabOrder(m_chargeRate, m_scheduled);
    setTabOrder(m_scheduled, m_completed);
    setTabOrder(m_completed, m_save);
    setTabOrder(m_save, m_cancel);

    // The allocation follows a choice from the list or a finished entry,
    // not every keystroke of a name being typed.
    connect(m_personnel, &QComboBox::activated, this, &Activity::PersonnelChanged);
    // Only an editable combo box has a line edit. The signal also comes when the box merely loses
    // focus, which PersonnelChanged has to allow for.
    if (QLineEdit* edit = m_personnel->lineEdit())
        connect(edit, &QLineEdit::editingFinished, this, &Activity::PersonnelChanged);
    // The lists are loaded again as they drop down, in addition to the filling at first
    // activation.
    connect(m_workGroup, &ui::BoundCombo::DroppingDown, this, [this] { LoadDropDown(QStringLiteral("Work_Groups"), *m_workGroup); });
    connect(m_personnel, &ui::BoundCombo::DroppingDown, this, [this] { LoadDropDown(QStringLiteral("Personnel"), *m_personnel); });
    connect(m_save, &QPushButton::clicked, this, &Activity::SaveClicked);
    connect(m_cancel, &QPushButton::clicked, this, &Activity::CancelClicked);
    SetCancelButton(m_cancel);
}

// Must be called before the dialog is shown: FirstActivate reads both values once, and only for an
// add.
void Activity::SetProposedAllocation(const QString& workGroup, const QString& personnel)
{
    m_proposedWorkGroup = workGroup;
    m_proposedPersonnel = personnel;
}

void Activity::Load()
{
    // The design size is a minimum in each direction, 446 by 300 pixels at 96 dpi; larger fonts
    // may make the dialog grow beyond it.
    const QSize design = ui::Twips::ToPixels(6690, 4500);
    setFixedSize(sizeHint().expandedTo(design));
    CentreForm(*this);
}

// Errors are swallowed because this runs between the steps of saving, cancelling and unloading,
// and must not stop them.
void Activity::Idle()
{
    if (auto database = session().AppDatabase) {
        try {
            database->Idle();
        } catch (const db::Error&) {
        }
    }
}

// Does nothing until the first activation is done; that one belongs to FirstActivate.
void Activity::Activate()
{
    if (FirstActivationDone())
        Idle();
}

void Activity::LoadActivityLists()
{
    // Refills a list without losing what the box shows. If the values could not be loaded, the old
    // list and text stay as they are.
    const auto fill = [](const QString& table, QComboBox& box) {
        const QString text = box.currentText();
        const DropDownValues values = LoadDropDownValues(table);
        if (values.outcome != DropDownValues::Outcome::Filled)
            return;
        box.clear();
        box.addItems(values.keys);
        // Adding items to an empty combo box selects the first one. The selection is dropped first
        // and the text restored last, since dropping it clears the text.
        box.setCurrentIndex(-1);
        box.setEditText(text);
    };
    fill(QStringLiteral("Work_Groups"), *m_workGroup);
    fill(QStringLiteral("Personnel"), *m_personnel);
}

void Activity::FirstActivate()
{
    // Every step goes on when one fails.
    try {
        // The clone has a current row of its own, so working in the dialog does not move the
        // caller's list.
        if (m_callerList)
            m_data->SetRecordset(m_callerList->Clone());
    } catch (const db::Error&) {
    }
    LoadActivityLists();
    if (Tag() == QLatin1String("Add")) {
        try {
            m_data->AddNew();
        } catch (const db::Error&) {
        }
        // The numbers of a new activity are not drawn here; the caller has put them into the
        // labels' tags.
        m_requestNo->SetCaption(m_requestNo->Tag());
        m_activityNo->SetCaption(m_activityNo->Tag());
        m_dateTime->setText(generalDate(db::jet::Now()));
        m_duration->setText(QStringLiteral("0"));
        m_chargeRate->setText(QStringLiteral("0"));
        m_workGroup->SetText(m_proposedWorkGroup);
        m_personnel->SetText(m_proposedPersonnel);
        // A proposed person's own work group replaces the proposed one; without a person the
        // proposed group stands.
        PersonnelChanged();
        // With the setting at 0 both dates start as today, without a time; any other value leaves
        // the two boxes alone.
        if (deskSettings().ClearActivityDates == 0) {
            const QString today = db::jet::Format(db::jet::Now(), QStringLiteral("Short Date"));
            m_scheduled->setText(today);
            m_completed->setText(today);
        }
        m_description->setFocus();
    } else if (Tag() == QLatin1String("Edit")) {
        try {
            db::Recordset* clone = m_data->Recordset();
            if (clone && m_callerList) {
                // The order matters: the clone goes to the caller's row, the controls show that
                // row, and only then does Edit begin, because it applies to the current row.
                clone->SetBookmark(m_callerList->Bookmark());
                m_data->UpdateControls();
                clone->Edit();
            }
        } catch (const db::Error&) {
        }
    }
}

// Sets the work group from the chosen person's record. An empty name, or the one already stored,
// changes nothing, so tabbing through the box on an edit keeps a group that was picked by hand.
void Activity::PersonnelChanged()
{
    const QString person = m_personnel->currentText();
    QString stored;
    // If the row cannot be read, the stored name stays empty and any name entered counts as new.
    try {
        if (db::Recordset* rs = m_data->Recordset(); rs && rs->IsOpen())
            stored = rs->Text(QStringLiteral("Personnel"));
    } catch (const db::Error&) {
    }
    if (person.isEmpty() || person == stored)
        return;
    m_workGroup->SetText(LookupFieldValue(QStringLiteral("Personnel"), person, 1));
}

bool Activity::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a box inside the dialog checks it; the dialog losing the
    // active window or closing does not.
    const auto leftWithin = [&] { return LeftTheBox(event) && !m_closing && IsLoaded(); };
    // The warning takes the focus itself, so without m_refusing showing it could start another
    // check. The casts below hold because the watched object has just been matched to a known text
    // box.
    if (event->type() == QEvent::FocusOut && !m_refusing && leftWithin()) {
        if (watched == m_dateTime)
            DateTimeLostFocus();
        else if (watched == m_scheduled || watched == m_completed)
            OptionalDateLostFocus(static_cast<ui::BoundText*>(watched));
        else if (watched == m_duration || watched == m_chargeRate)
            AmountLostFocus(static_cast<ui::BoundText*>(watched));
    }
    // The event is passed on in every case, as the checks only react to the focus change and do
    // not consume it.
    return ui::Form::eventFilter(watched, event);
}

// Warns and sends the user back to the box with its text selected, so typing replaces it. The box
// is also the timer's context, so the delayed focus call is dropped if the box is destroyed first.
void Activity::RefuseDate(ui::BoundText* box)
{
    m_refusing = true;
    ui::Msg::Warn(this, QLatin1String(kInvalidDate), QLatin1String(kValidateDateTitle));
    box->selectAll();
    // Back to the box once the focus change that called us is over.
    QTimer::singleShot(0, box, [box] { box->setFocus(); });
    // Cleared before the delayed focus move runs, so the flag does not hold back the check of the
    // box that loses the focus then.
    m_refusing = false;
}

// This date is required: unlike in the optional boxes, empty text is not let through but goes to
// the parser.
void Activity::DateTimeLostFocus()
{
    QString text = m_dateTime->text().trimmed();
    // A single full stop is shorthand for the present date and time.
    if (text == QLatin1String("."))
        text = generalDate(db::jet::Now());
    const auto date = db::jet::ParseDate(text);
    if (date)
        text = generalDate(*date);
    // Text that is no date is still written back trimmed. A box already in the right form is not
    // touched.
    if (text != m_dateTime->text())
        m_dateTime->setText(text);
    // Comes after the rewrite, since setting the text would undo the selection made on refusal.
    if (!date)
        RefuseDate(m_dateTime);
}

// Empty or blank text is accepted as no date. A full stop gives today without a time, while a
// typed date is rewritten in the long form. A refused entry stays as typed, spaces included.
void Activity::OptionalDateLostFocus(ui::BoundText* box)
{
    QString text = box->text().trimmed();
    if (text.isEmpty())
        return;
    if (text == QLatin1String(".")) {
        box->setText(db::jet::Format(db::jet::Now(), QStringLiteral("Short Date")));
        return;
    }
    const auto date = db::jet::ParseDate(text);
    if (date && generalDate(*date) != box->text())
        box->setText(generalDate(*date));
    if (!date)
        RefuseDate(box);
}

// Amounts are never refused; the box simply takes the text that ActivityAmountText returns for the
// entry.
void Activity::AmountLostFocus(ui::BoundText* box)
{
    const QString shown = requests::ActivityAmountText(box->text());
    if (shown != box->text())
        box->setText(shown);
}

void Activity::SaveClicked()
{
    Idle();
    db::Recordset* rs = m_data->Recordset();
    // Read before the store, because the edit mode may no longer be Add once UpdateRecord has run.
    const bool adding = rs && rs->IsOpen() && rs->EditMode() == db::EditMode::Add;
    try {
        m_data->UpdateRecord();
    } catch (const db::Error& error) {
        // During an add, "no current record" does not count as a failed store, and the dialog
        // closes as after a normal save. During an edit the same error is reported like the
        // others.
        if (!(adding && error.number() == db::err::NoCurrentRecord)) {
            ui::Msg::Warn(this,
                          QStringLiteral("An error occurred while trying to save record details.\n\n%1 (%2).")
                              .arg(error.text())
                              .arg(error.number()),
                          QStringLiteral("Save Activity"));
            return;
        }
    }
    Idle();
    // Set before unloading, as the focus changes on closing would otherwise start a date check.
    m_closing = true;
    // The form is deleted on unload, so a member is touched again only when the unload was
    // refused; the checks then work as before.
    if (!UnloadForm())
        m_closing = false;
}

void Activity::CancelClicked()
{
    // From here on a half-typed date brings up no warning.
    m_closing = true;
    // A failure to drop the change is ignored, so it does not keep the user in the dialog.
    try {
        m_data->CancelUpdate();
    } catch (const db::Error&) {
    }
    Idle();
    if (!UnloadForm())
        m_closing = false;
}

// Leaves cancel as it came, so this dialog raises no objection of its own to being unloaded.
void Activity::Unload(bool& cancel)
{
    Idle();
}

} // namespace orvane
