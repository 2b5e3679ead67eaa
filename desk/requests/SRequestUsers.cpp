// The request's end user on the Contact tab: the user id box and its two
// look-up buttons, the user's details copied into the request, the user's
// outstanding requests, and the custom-column boxes of the Notes tab.
#include "desk/requests/SRequest.h"
#include "desk/requests/SRequestWork.h"

#include "common/BoxRules.h"
#include "common/FindValue.h"
#include "common/UserFields.h"
#include "common/Lookups.h"
#include "common/SelList.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/requests/RequestContacts.h"
#include "ui/BoundCheck.h"
#include "ui/BoundCombo.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Msg.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace orvane {

namespace {

// Focus changes of the user boxes; another window or a popup taking the
// focus is no leaving of the box.
class UserBoxEvents : public QObject {
public:
    UserBoxEvents(QObject* parent, std::function<void(QObject*, bool)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (FocusMovedWithinWindow(event))
            m_handler(watched, event->type() == QEvent::FocusIn);
        return false;
    }

private:
    std::function<void(QObject*, bool)> m_handler;
};

// The first custom column of the request tables and how many there can be.
constexpr int kFirstCustomColumn = 37;
constexpr int kCustomColumns = 4;

} // namespace

void SRequest::ConnectUserFields()
{
    auto* events = new UserBoxEvents(this, [this](QObject* box, bool in) {
        for (int i = 0; i < kCustomColumns; ++i)
            if (box == m_userField[size_t(i)] && !in)
                UserFieldLostFocus(i);
    });
    for (ui::BoundText* box : m_userField)
        box->installEventFilter(events);
}

void SRequest::ConnectUsers()
{
    auto* events = new UserBoxEvents(this, [this](QObject* box, bool in) {
        if (box == m_userId) {
            if (in)
                QTimer::singleShot(0, m_userId, [this] { m_userId->selectAll(); });
            else
                UserIdLostFocus();
        }
    });
    m_userId->installEventFilter(events);
    ConnectUserFields();
    for (int i = 0; i < 2; ++i)
        connect(m_extButton[size_t(i)], &QPushButton::clicked, this, [this, i] {
            if (FindUser(i == 1))
                FillUserDetails(m_userId->text());
        });
    connect(m_showRequests, &QPushButton::clicked, this, &SRequest::ShowRequestsClicked);
}

void SRequest::UserIdLostFocus()
{
    const QString typed = m_userId->text();
    if (typed.isEmpty())
        return;
    // A user counts as known by the name in the row.
    if (LookupFieldValue(QStringLiteral("Users"), typed, 1).isEmpty() && !FindUser(false)) {
        QTimer::singleShot(0, m_userId, [this] { m_userId->setFocus(); });
        return;
    }
    FillUserDetails(m_userId->text());
}

void SRequest::FillUserDetails(const QString& userId)
{
    const auto database = WorkingDatabase();
    requests::UserContact user;
    try {
        if (database)
            user = requests::ReadUserContact(*database, userId);
    } catch (const db::Error&) {
        // Every box takes the empty values of a missing row.
    }
    m_contact->setText(user.userName);
    m_telephone->setText(user.telephone);
    // Each setting runs its box's change rule; the sub-department may fill
    // an empty department, which the user's department then replaces.
    m_subDept->SetText(user.subDepartment);
    m_department->SetText(user.department);
    m_location->SetText(user.location);
    if (!user.priority.isEmpty()) {
        m_priority->SetText(user.priority);
        if (auto* work = findChild<SRequestWork*>())
            work->PriorityChanged();
    }
    // The user's network id fills only an empty box, so the network id of an
    // item named before stays.
    if (m_networkId->text().isEmpty() && !user.networkId.isEmpty())
        m_networkId->setText(user.networkId);
    if (!user.warning.isEmpty()) {
        QApplication::beep();
        ui::Msg::Show(this, user.warning, ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation,
                      QStringLiteral("User Warning"));
    }
    m_check1->setChecked(user.autoNotify);
    if (IsAdding() && database) {
        int outstanding = 0;
        try {
            outstanding = requests::CountOutstandingRequests(*database, userId);
        } catch (const db::Error&) {
        }
        if (outstanding > 0
            && ui::Msg::Show(this, requests::OutstandingRequestsQuestion(outstanding), ui::Msg::Buttons::YesNo,
                             ui::Msg::Icon::Question, QStringLiteral("Outstanding Requests for User"))
                == ui::Msg::Answer::Yes)
            ShowRequestsClicked();
    }
    IdleDatabase();
}

void SRequest::ShowRequestsClicked()
{
    if (m_userId->text().isEmpty()) {
        ui::Msg::Warn(this, QStringLiteral("Unable to show outstanding requests for user.\n\nNo user id specified."),
                      QStringLiteral("Show User's Requests"));
        return;
    }
    ShowUserRequests(m_userId->text());
}

void SRequest::ShowUserRequests(const QString& userId)
{
    const auto database = WorkingDatabase();
    session().CurrentTableName = QStringLiteral("Current_Requests");
    qint64 chosen = 0;
    {
        SelList list;
        list.LoadForm();
        try {
            if (database) {
                list.Data1()->SetRecordSource(requests::OutstandingRequestsSql());
                list.Data1()->SetRecordset(
                    database->OpenRecordset(requests::OutstandingRequestsSql(), db::RecordsetType::Dynaset, {userId}));
            }
        } catch (const db::Error&) {
        }
        list.SetCaption(QStringLiteral("Outstanding requests found for user: ") + userId);
        list.SetTag(QStringLiteral("Current_Requests"));
        list.ShowModal();
        chosen = list.Tag().toLongLong();
        list.UnloadForm();
    }
    QCoreApplication::processEvents();
    IdleDatabase();
    if (chosen == 0)
        return;
    // The new request or the edit on screen is dropped without a question.
    Guarded([&] {
        if (IsAdding() || Data1()->HasChanges())
            Data1()->CancelUpdate();
        GoToKey(QString::number(chosen));
    });
}

void SRequest::SetUserFields()
{
    UserFieldBoxes boxes;
    for (size_t i = 0; i < 4; ++i) {
        boxes.field[i] = m_userField[i];
        boxes.label[i] = m_userFieldLabel[i];
        if (YesNoColumnsInCheckBoxes())
            boxes.check[i] = m_userCheckBox[i];
    }
    boxes.notes = m_notes;
    boxes.grid = qobject_cast<QGridLayout*>(m_notes->parentWidget()->layout());
    boxes.notesHeights = {1905, 1545, 1185};
    const auto database = WorkingDatabase();
    orvane::SetUserFields(database.get(), Setup().table, kFirstCustomColumn, *Data1(), boxes);
}

void SRequest::UserFieldLostFocus(int index)
{
    ui::BoundText* box = m_userField[size_t(index)];
    if (box->text().isEmpty())
        return;
    int type = 0;
    try {
        const auto database = WorkingDatabase();
        if (const auto table = database ? database->FindTableDef(Setup().table) : std::nullopt) {
            const size_t position = size_t(kFirstCustomColumn + index);
            if (position < table->fields.size())
                type = int(table->fields[position].type);
        }
    } catch (const db::Error&) {
    }
    const QString shown = requests::CustomFieldText(type, box->text());
    if (shown != box->text())
        box->setText(shown);
}

} // namespace orvane
