// The small control rules of the request window: lists filled at every
// drop-down, the name labels beside the codes, the date boxes, the quick
// request-number box, the object link and the tab clicks.
#include "desk/requests/SRequest.h"

#include "common/BoxRules.h"
#include "common/Binding.h"
#include "common/Lookups.h"
#include "common/frmOLE.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Msg.h"
#include "ui/WaitCursor.h"

#include <QDateTime>
#include <functional>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace orvane {

namespace {

const QString kGeneralDate = QStringLiteral("General Date");

// The window's own filter also sees every event of the application (key
// preview), so the controls' events come through a filter of their own.
class ControlEvents : public QObject {
public:
    using Handler = std::function<bool(QObject*, QEvent*)>;
    ControlEvents(QObject* parent, Handler handler) : QObject(parent), m_handler(std::move(handler)) {}
    // The handler's answer is passed on to Qt: true swallows the event, false lets the control
    // handle it as usual.
    bool eventFilter(QObject* watched, QEvent* event) override { return m_handler(watched, event); }

private:
    Handler m_handler;
};

} // namespace

void SRequest::ConnectControls()
{
    // Each box is paired with the table its list comes from. Nothing is loaded here; a list stays
    // empty until its box is first dropped down, which SubDeptChanged has to allow for.
    const std::pair<ui::BoundCombo*, const char*> lists[] = {
        {m_currentStatus, "Status"},       {m_priority, "Priority"},
        {m_requestType, "Request_Types"},  {m_systemCode, "System_Codes"},
        {m_product, "Products"},           {m_department, "Departments"},
        {m_subDept, "Sub-Departments"},    {m_location, "Locations"},
        {m_workGroup, "Work_Groups"},      {m_personnel, "Personnel"},
        {m_escalationId, "Escalation"},    {m_resolutionCode, "Resolution_Codes"},
    };
    for (const auto& [box, table] : lists) {
        const QString name = QString::fromLatin1(table);
        // The box and the name are captured by value because the loop variables are gone by the
        // time the signal fires.
        connect(box, &ui::BoundCombo::DroppingDown, this, [this, box, name] { FillDropDown(box, name); });
    }
    // These two only need their name label refreshed. The sub-department has its own slot, as it
    // may also choose the department.
    for (ui::BoundCombo* box : {m_department, m_location})
        connect(box, &QComboBox::currentTextChanged, this, [this, box] { ShowNameLabel(box); });
    connect(m_subDept, &QComboBox::currentTextChanged, this, &SRequest::SubDeptChanged);

    // One filter serves all five controls, and ControlEvent tells them apart by the watched
    // object. The window is its parent and so deletes it.
    auto* events = new ControlEvents(this, [this](QObject* watched, QEvent* event) { return ControlEvent(watched, event); });
    for (ui::BoundText* box : {m_requested, m_scheduled, m_allocated})
        box->installEventFilter(events);
    m_requestNo->installEventFilter(events);
    m_findRequest->installEventFilter(events);
    connect(m_tabs, &QTabWidget::currentChanged, this, &SRequest::TabClicked);
}

void SRequest::FillDropDown(ui::BoundCombo* box, const QString& table)
{
    LoadDropDown(table, *box);
}

void SRequest::ShowNameLabel(ui::BoundCombo* box)
{
    if (box == m_department)
        m_departmentName->setText(LookupFieldValue(QStringLiteral("Departments"), box->Text(), 1));
    else if (box == m_location)
        m_locationName->setText(LookupFieldValue(QStringLiteral("Locations"), box->Text(), 1));
}

void SRequest::SubDeptChanged()
{
    const QString code = m_subDept->Text();
    // The name is in column 2 here, not in column 1 as for departments and locations: column 1 of
    // this table holds the department code used below.
    m_subDeptName->setText(LookupFieldValue(QStringLiteral("Sub-Departments"), code, 2));
    // A department already entered is kept, even if it differs from the sub-department's own. The
    // name label has been updated by then in either case.
    if (!m_department->Text().isEmpty() || code.isEmpty())
        return;
    // Only an entry of the department list can be chosen; a list not yet
    // dropped down has none, and the department stays empty.
    const QString department = LookupFieldValue(QStringLiteral("Sub-Departments"), code, 1);
    if (department.isEmpty())
        return;
    // Choosing the entry changes the combo's text, which in turn runs ShowNameLabel for the
    // department, so its name needs no extra call here.
    const int index = m_department->findText(department, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0)
        m_department->setCurrentIndex(index);
}

bool SRequest::CheckDateBox(ui::BoundText* box)
{
    // A box the user hasn't changed passes as it is, so merely tabbing through doesn't rewrite its
    // text.
    if (!box->DataChanged())
        return true;
    DateBoxOptions options;
    options.format = kGeneralDate;
    // Only a record deleted in the meantime is reported from here; other database errors met by
    // the date rule are ignored by this handler.
    options.onError = [this](const db::Error& error) {
        if (error.number() == db::err::RecordDeleted)
            ReportDataError(error.number(), error.text());
    };
    return ApplyDateBoxRule(*box, *Data1(), options);
}

void SRequest::ShowQuickBox()
{
    m_findRequest->show();
    m_findRequest->setFocus();
}

void SRequest::QuickBoxEnter()
{
    const QString text = m_findRequest->text().trimmed();
    if (text.isEmpty())
        return;
    bool found = false;
    // The flag starts as false, so a search that breaks off counts as not found. The box then
    // stays open with its text, ready to be corrected.
    Guarded([&] { found = GoToKey(text); });
    if (!found)
        return;
    // The focus is moved before the box is hidden; hiding a focused box would make Qt pass the
    // focus to the next control in the tab order.
    m_description->setFocus();
    m_findRequest->hide();
}

void SRequest::TabClicked(int index)
{
    ui::WaitCursor wait;
    // Index 2 is the Activity tab. Its grid is loaded before the signal goes out, so receivers of
    // TabShown find the activities in place.
    if (index == 2)
        LoadActivities();
    emit TabShown(index);
}

bool SRequest::ControlEvent(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Focus losses that LeftTheBox doesn't accept do nothing. For the others the event still
        // goes on to the control, as this branch ends in false.
        if (!LeftTheBox(event))
            ;
        else if (watched == m_requested || watched == m_scheduled || watched == m_allocated)
            CheckDateBox(static_cast<ui::BoundText*>(watched));
        else if (watched == m_findRequest)
            m_findRequest->hide();
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == m_requestNo) {
        ShowQuickBox();
        return true;
    } else if (event->type() == QEvent::KeyPress && watched == m_findRequest) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and the keypad's Enter both start the search, but not with Shift held. The key is
        // swallowed then, so the line edit doesn't act on it as well.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            QuickBoxEnter();
            return true;
        }
    }
    return false;
}

} // namespace orvane
