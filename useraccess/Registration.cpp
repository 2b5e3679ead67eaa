/*
 * Runs a dialog that registers one row, from opening to save. Load binds the data control and
 * fills the lists, FirstActivate begins a pending row with the user's defaults, and RegisterRow
 * checks the rules, draws a number from the counter, writes it as the key and saves. The derived
 * window supplies rules, lists and defaults through virtual methods, which are called after
 * construction. The pending row sits in the data control's recordset, and m_registering decides
 * whether the Validate handler lets it be written.
 */
#include "useraccess/Registration.h"

#include "common/CentreForm.h"
#include "common/Counters.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/DataControl.h"
#include "ui/Msg.h"
#include "useraccess/UserAccess.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace orvane::useraccess {

namespace {

constexpr int kDescriptionLimit = 255;
// Each attempt draws another number, so up to 19 taken ones can be stepped over and the twentieth
// still be used.
constexpr int kNumberAttempts = 20;

// With no data control the label stays unbound and just shows its caption, as the contact does
// until a derived window binds it.
ui::BoundLabel* MakeLabel(QWidget* parent, const QString& name, ui::DataControl* data, const QString& column)
{
    auto* label = new ui::BoundLabel(parent);
    label->setObjectName(name);
    if (data) {
        label->SetDataSource(data);
        label->SetDataField(column);
    }
    return label;
}

// The text a list or box shows.
QString ShownText(const QWidget* control)
{
    // A control of any other kind counts as empty, so a rule on one would refuse each
    // registration.
    if (auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentText();
    if (auto* box = qobject_cast<const QPlainTextEdit*>(control))
        return box->toPlainText();
    return QString();
}

} // namespace

// The order matters here: the data control must exist before the labels and lists that bind to it,
// and the grid before AddField, which derived constructors go on calling after this one returns.
Registration::Registration(const RegistrationKind& kind, ui::Form* owner)
    : ui::Form(owner), m_kind(kind), m_owner(owner)
{
    setObjectName(QString::fromLatin1(kind.name));
    SetCaption(QString::fromLatin1(kind.caption));
    // A fixed dialog: no minimise, maximise or close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    m_data = new ui::DataControl(this);
    m_data->setObjectName(QStringLiteral("Data1"));
    m_data->SetRecordSource(QString::fromLatin1(kind.table));
    m_data->setVisible(false);

    m_userId = MakeLabel(this, QStringLiteral("userid"), m_data, QStringLiteral("UserId"));
    m_requested = MakeLabel(this, QStringLiteral("requested"), m_data, QString::fromLatin1(kind.dateColumn));
    m_status = MakeLabel(this, QStringLiteral("currentstatus"), m_data, QStringLiteral("Status"));
    m_status->setVisible(false);
    m_contact = MakeLabel(this, QStringLiteral("contact"), nullptr, QString());
    m_priority = MakeList(QStringLiteral("Priority"), "Priority");
    m_department = MakeList(QStringLiteral("Department"), "Department");
    m_subDept = MakeList(QStringLiteral("SubDept"), "Sub-Department");
    m_location = MakeList(QStringLiteral("Location"), "Location");
    m_description = new ui::BoundMemo(this);
    m_description->setObjectName(QStringLiteral("Description"));
    m_description->SetDataSource(m_data);
    m_description->SetDataField(QString::fromLatin1(kind.descriptionColumn));
    m_description->SetMaxLength(kDescriptionLimit);
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_description->setTabChangesFocus(true);

    m_register = new QPushButton(QStringLiteral("&Register"), this);
    m_register->setObjectName(QStringLiteral("Register"));
    m_register->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancelf"));

    m_fields = new QGridLayout;
    m_fields->setColumnStretch(1, 1);
    auto* who = new QWidget(this);
    auto* whoLayout = new QHBoxLayout(who);
    whoLayout->setContentsMargins(0, 0, 0, 0);
    whoLayout->addWidget(m_userId);
    whoLayout->addSpacing(24);
    whoLayout->addWidget(m_contact, 1);
    AddField(QStringLiteral("User Id"), who);
    AddField(QStringLiteral("Date/Time"), m_requested);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_register);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_fields);
    layout->addLayout(buttons);
    layout->addWidget(m_data);

    SetDefaultButton(m_register);
    SetCancelButton(m_cancel);
    connect(m_register, &QPushButton::clicked, this, [this] { RegisterRow(); });
    connect(m_cancel, &QPushButton::clicked, this, &Registration::CancelRow);
    // The pending row is written only by Register, and never without a
    // description (closing the window or ending the program drops it).
    connect(m_data, &ui::DataControl::Validate, this, [this](int&, bool& save) {
        if (!m_registering || m_description->toPlainText().isEmpty())
            save = false;
    });
}

Registration::~Registration() = default;

void Registration::AddField(const QString& caption, QWidget* field)
{
    // The row count is one past the last row, so each call lands below the one before it.
    const int row = m_fields->rowCount();
    auto* label = new QLabel(caption, this);
    label->setBuddy(field);
    m_fields->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
    m_fields->addWidget(field, row, 1);
}

ui::BoundCombo* Registration::MakeList(const QString& name, const char* column)
{
    auto* list = new ui::BoundCombo(this);
    list->setObjectName(name);
    list->SetDataSource(m_data);
    list->SetDataField(QString::fromLatin1(column));
    list->setMinimumContentsLength(20);
    return list;
}

// The owner is held by a QPointer, so if it has been destroyed the id comes back empty instead of
// being read through a dangling pointer.
QString Registration::UserId() const
{
    return m_owner ? m_owner->Tag() : QString();
}

void Registration::Load()
{
    CentreForm(*this);
    // This gives Data1 its recordset, which FirstActivate needs for AddNew.
    BindDataControls(*this);
    LoadLists();
}

void Registration::LoadLists()
{
    // Each list takes column 0 of its table in the order the table yields
    // its rows; a table that cannot be read leaves its list empty.
    const auto& database = session().AppDatabase;
    for (const List& list : Lists()) {
        auto* box = qobject_cast<QComboBox*>(list.control);
        if (!box || !database)
            continue;
        // The entries are gathered before the box is touched, so a read that fails halfway does
        // not leave a partly filled list.
        QStringList entries;
        try {
            auto rows = database->OpenRecordset(QString::fromLatin1(list.table), db::RecordsetType::Snapshot);
            for (; !rows->AtEOF(); rows->MoveNext())
                entries << rows->Text(0);
        } catch (const db::Error&) {
            continue;
        }
        // Filling an empty combo box makes its first entry current. Index -1 and the empty text
        // undo that, so a required list still counts as empty until a value is set, and the
        // blocked signals keep the filling from looking like a choice.
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(entries);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

void Registration::FirstActivate()
{
    // Each step goes on after an error.
    try {
        // If this fails, the captions and defaults are still filled in, and RegisterRow tries
        // AddNew again when it finds no row being added.
        m_data->AddNew();
    } catch (const db::Error&) {
    }
    m_userId->SetCaption(UserId());
    m_requested->SetCaption(db::jet::Format(db::jet::Now(), QStringLiteral("General Date")));
    m_status->SetCaption(QStringLiteral("new"));
    QVariantList user;
    try {
        if (const auto& database = session().AppDatabase) {
            auto row = database->OpenRecordset(QStringLiteral("SELECT * FROM Users WHERE UserId = ?"),
                                               db::RecordsetType::Snapshot, {UserId()});
            if (!row->AtEOF())
                for (int i = 0; i < row->FieldCount(); ++i)
                    user << row->Value(i);
        }
    } catch (const db::Error&) {
        // A row read only in part is dropped, so the size tests here and in SetUserDefaults see
        // either the whole row or nothing.
        user.clear();
    }
    // The values are taken by position, so the column order of Users matters: 1 is the contact, 2
    // the department, 3 the sub-department and 4 the location.
    if (user.size() > 5) {
        const auto text = [&](int position) { return user.at(position).isNull() ? QString() : user.at(position).toString(); };
        m_department->SetText(text(2));
        m_subDept->SetText(text(3));
        m_location->SetText(text(4));
        m_contact->SetCaption(text(1));
    }
    // It is called with an empty list too, so an override must check the size before it reads a
    // position.
    SetUserDefaults(user);
    if (QWidget* first = FirstField())
        first->setFocus();
}

bool Registration::Validate()
{
    for (const Rule& rule : Rules()) {
        if (!ShownText(rule.control).isEmpty())
            continue;
        ui::Msg::Show(this, QString::fromLatin1(rule.message), ui::Msg::Buttons::Ok, ui::Msg::Icon::None,
                      QString::fromLatin1(m_kind.validationTitle));
        rule.control->setFocus();
        return false;
    }
    return true;
}

// Number 0 means there is no number to give back; any other value is returned to the counter once
// the message has been closed.
void Registration::Fail(const QString& reason, qint32 number)
{
    ui::Msg::Show(this, QString::fromLatin1(m_kind.failureText) + QStringLiteral("\n\n") + reason,
                  ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QString::fromLatin1(m_kind.failureTitle));
    if (number != 0)
        ReturnNumber(QString::fromLatin1(m_kind.table), number);
}

bool Registration::RegisterRow()
{
    if (!Validate())
        return false;
    const QString counter = QString::fromLatin1(m_kind.table);
    // A counter behind the table (rows added by hand) hands out numbers that
    // are taken: those are stepped over, a bounded number of times.
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
        // A counter that gives no number (it failed, or stayed locked past
        // its wait) refuses the registration: nothing is saved under 0.
        const qint32 number = GetNextNumber(counter);
        if (number == 0) {
            Fail(NoNumberText(counter), 0);
            return false;
        }
        // Update raises Validate, whose handler refuses the save unless this flag is set. The
        // rollback clears it again however the attempt ends, by continue, return or exception.
        QScopedValueRollback<bool> registering(m_registering, true);
        try {
            if (!m_data->Recordset())
                throw db::Error(db::err::ObjectClosed,
                                QStringLiteral("The table ") + counter + QStringLiteral(" is not open."));
            // A row still pending from FirstActivate or from a failed attempt is used again, so
            // what the user entered is kept.
            if (m_data->Recordset()->EditMode() != db::EditMode::Add)
                m_data->AddNew();
            m_data->Recordset()->SetValue(QString::fromLatin1(m_kind.keyColumn), number);
            m_data->Update();
        } catch (const db::Error& error) {
            // If the counter gives 41 and the table already holds 41, the save fails here and the
            // next pass draws a new number. The 41 is not given back, because a row is using it.
            if (error.number() == db::err::DuplicateKey)
                continue;
            // The row stays pending; the next Register takes a new number.
            Fail(error.text(), number);
            return false;
        }
        // Stored before the window unloads, so the number can be read from then on.
        m_savedNumber = number;
        // The row is already saved, so an error here must not turn the result into a failure.
        try {
            if (const auto& database = session().AppDatabase)
                database->Idle();
        } catch (const db::Error&) {
        }
        UnloadForm();
        return true;
    }
    // Each number drawn was already taken, so none is given back.
    Fail(NoNumberText(counter), 0);
    return false;
}

void Registration::CancelRow()
{
    // An empty description makes the Validate handler refuse a save, so unloading cannot write the
    // pending row.
    m_description->clear();
    UnloadForm();
}

} // namespace orvane::useraccess
