/*
 * Collects a new user's details in a fixed-size window and writes them as one row of Users. Save
 * checks for an id, opens the table, fills a new row by column position and stores it. A database
 * error at any of these steps gives a warning and leaves the window open with its entries, so the
 * user can try again. Only after the row is stored does the id go to the caller through the
 * session and the form unload.
 */
#include "common/UserProfile.h"

#include "common/Binding.h"
#include "common/CentreForm.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "ui/Msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orvane {

namespace {

const QString kTitle = QStringLiteral("Save User Details");
constexpr int kCommentsLimit = 255;

// A list that fills itself from its lookup table at its first drop-down.
class LookupList : public QComboBox {
public:
    LookupList(const QString& table, QWidget* parent) : QComboBox(parent), m_table(table)
    {
        // Text that is not in the lookup table can be typed, and Save takes it as it stands.
        // NoInsert keeps such text out of the list; one added entry would make count() non-zero
        // and stop showPopup from loading the table.
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
    }
    void showPopup() override
    {
        // An empty list stands for "not loaded yet", so a lookup that gave no rows is tried again
        // at the next drop-down.
        if (count() == 0)
            LoadDropDown(m_table, *this);
        QComboBox::showPopup();
    }

private:
    QString m_table;
};

QLineEdit* TextBox(const QString& name, int limit, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // QLineEdit cuts text set by code to this length too, not just typed text.
    box->setMaxLength(limit);
    return box;
}

QComboBox* List(const QString& name, const QString& table, QWidget* parent)
{
    // Callers see a plain QComboBox, but showPopup is virtual, so the list still loads itself.
    auto* list = new LookupList(table, parent);
    list->setObjectName(name);
    return list;
}

} // namespace

UserProfile::UserProfile(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("UserProfile"));
    SetCaption(QStringLiteral("User Profile"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    // Qt's default Tab order is the order in which the boxes are created, so moving one of these
    // lines also moves its box in the Tab sequence.
    m_userId = TextBox(QStringLiteral("UserId"), 20, this);
    m_userName = TextBox(QStringLiteral("UserName"), 30, this);
    m_department = List(QStringLiteral("Department"), QStringLiteral("Departments"), this);
    m_subDepartment = List(QStringLiteral("SubDepartment"), QStringLiteral("Sub-Departments"), this);
    m_location = List(QStringLiteral("Location"), QStringLiteral("Locations"), this);
    m_telephone = TextBox(QStringLiteral("TelephoneNo"), 20, this);
    m_networkId = TextBox(QStringLiteral("NetworkId"), 20, this);
    m_priority = List(QStringLiteral("Priority"), QStringLiteral("Priority"), this);
    m_warning = TextBox(QStringLiteral("Warning"), 100, this);
    m_comments = new QPlainTextEdit(this);
    m_comments->setObjectName(QStringLiteral("Comments"));
    m_comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_email = TextBox(QStringLiteral("EmailAddress"), 100, this);
    m_autoNotify = new QCheckBox(QStringLiteral("Auto Notify when requests are closed?"), this);
    m_autoNotify->setObjectName(QStringLiteral("AutoNotify"));
    m_save = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QString(), this);
    m_save->setObjectName(QStringLiteral("Savef"));
    m_save->setToolTip(QStringLiteral("Save"));
    m_cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QString(), this);
    m_cancel->setObjectName(QStringLiteral("Cancelf"));
    m_cancel->setToolTip(QStringLiteral("Cancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User Id:"), m_userId);
    form->addRow(QStringLiteral("User Name:"), m_userName);
    form->addRow(QStringLiteral("Department:"), m_department);
    form->addRow(QStringLiteral("Sub-Department:"), m_subDepartment);
    form->addRow(QStringLiteral("Location:"), m_location);
    form->addRow(QStringLiteral("Telephone:"), m_telephone);
    form->addRow(QStringLiteral("Network Id:"), m_networkId);
    form->addRow(QStringLiteral("Priority:"), m_priority);
    form->addRow(QString(), m_autoNotify);
    form->addRow(QStringLiteral("Warning:"), m_warning);
    form->addRow(QStringLiteral("Comments:"), m_comments);
    form->addRow(QStringLiteral("Email Address:"), m_email);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The check box stands under Priority: Tab reaches it there, not last.
    setTabOrder(m_priority, m_autoNotify);
    setTabOrder(m_autoNotify, m_warning);

    // The column holds 255 characters; the box takes no more.
    connect(m_comments, &QPlainTextEdit::textChanged, this, [this] {
        // The text is cut after the change instead of keys being refused, which covers pasting as
        // well: of 300 pasted characters the first 255 stay.
        const QString text = m_comments->toPlainText();
        if (text.size() > kCommentsLimit) {
            // setPlainText would raise textChanged again and re-enter this handler. It also puts
            // the cursor at the start, hence the move to the end.
            const QSignalBlocker block(m_comments);
            m_comments->setPlainText(text.left(kCommentsLimit));
            m_comments->moveCursor(QTextCursor::End);
        }
    });
    connect(m_save, &QPushButton::clicked, this, &UserProfile::Save);
    connect(m_cancel, &QPushButton::clicked, this, [this] { UnloadForm(); });
}

void UserProfile::Load()
{
    CentreForm(*this);
}

void UserProfile::Save()
{
    const QString id = m_userId->text();
    if (id.isEmpty()) {
        m_userId->setFocus();
        ui::Msg::Warn(this, QStringLiteral("Unable to save.\n\nYou must supply a user id."), kTitle);
        return;
    }
    const auto& database = session().AppDatabase;
    std::unique_ptr<db::Recordset> users;
    try {
        // Thrown as a db::Error so that a session without a database ends in the same warning as a
        // table that cannot be opened.
        if (!database)
            throw db::Error(db::err::ObjectClosed, QStringLiteral("Object variable not set"));
        users = database->OpenRecordset(QStringLiteral("Users"), db::RecordsetType::Table);
        // Inside the same try as the open, so a missing index is reported before a new row is
        // begun.
        users->SetIndex(QStringLiteral("PrimaryKey"));
    } catch (const db::Error& e) {
        ui::Msg::Warn(this, QStringLiteral("Unable to save.\n\nAn error occurred while opening users table: ") + e.text(),
                      kTitle);
        return;
    }
    try {
        users->AddNew();
        // Columns are addressed by number from here on, so this code depends on the column order
        // of Users. A column inserted among the first twelve would send values to the wrong
        // places.
        users->SetValue(0, id);
        // Position 7 is left out because it is the yes/no column, written below as a number and
        // not as text.
        const std::pair<int, QString> columns[] = {
            {1, m_userName->text()},       {2, m_department->currentText()}, {3, m_subDepartment->currentText()},
            {4, m_location->currentText()}, {5, m_telephone->text()},        {6, m_networkId->text()},
            {8, m_priority->currentText()}, {9, m_warning->text()},          {10, m_comments->toPlainText()},
            {11, m_email->text()},
        };
        // An empty box is skipped, so its column keeps what AddNew gave it and is not set to an
        // empty string.
        for (const auto& [position, text] : columns)
            if (!text.isEmpty())
                users->SetValue(position, text);
        // Yes is stored as -1. An unticked box writes nothing and the column keeps its value from
        // AddNew.
        if (m_autoNotify->isChecked())
            users->SetValue(7, qint64(-1));
        users->Update();
    } catch (const db::Error& e) {
        try {
            // Drops the half-made row. A failure here is ignored so that the warning still tells
            // of the first error, the one that stopped the save.
            users->CancelUpdate();
        } catch (const db::Error&) {
        }
        ui::Msg::Warn(this,
                      QStringLiteral("Unable to save.\n\nAn error occurred while saving the record details: ") + e.text(),
                      kTitle);
        // The window stays open; the recordset is released on return and the next Save opens its
        // own.
        return;
    }
    users->Close();
    // Set before the form unloads, so the id is there when the caller goes on. Cancel and a failed
    // save leave the slot as it was, so a caller that must tell them apart has to clear it first.
    session().DialogValues[10] = id;
    UnloadForm();
}

} // namespace orvane
