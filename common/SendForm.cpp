/*
 * Collects one message in a window and passes it to one of two mail roads. The Send button goes
 * through SendClicked, which refuses an empty subject or address; SendCurrentMessage does the
 * sending and can also be called directly, without those checks. It takes true or false from
 * SendMapiMessage or SendVimMessage, emits MessageSent on true and unloads the window either way.
 * Addresses wait in three delivery tags, filled by the caller or after a user search, and choosing
 * an option copies its tag into the address box.
 */
#include "common/SendForm.h"

#include "common/CentreForm.h"
#include "common/DeskSettings.h"
#include "common/FindValue.h"
#include "common/Lookups.h"
#include "common/MailSend.h"
#include "common/MailSendDialog.h"
#include "common/SendVimMail.h"
#include "common/Session.h"
#include "db/Database.h"
#include "mail/MailSession.h"
#include "ui/FileDialog.h"
#include "ui/Forms.h"
#include "ui/Modal.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

namespace orvane {

namespace {

// The desk's value finder over Users by user id, placed over SendName; its
// first search text travels in the main window's tag.
QString findUserId(SendForm& form, const QString& startText)
{
    return RunFindValue(&form, QStringLiteral("Users"), QStringLiteral("User Id"), startText,
                        form.pos() + form.SendName()->mapTo(&form, QPoint(0, 0)));
}

// One finder serves all windows of this class. Being a local static, it is built on first use, so
// SetUserFinder can be called before any SendForm exists.
SendForm::UserFinder& userFinder()
{
    static SendForm::UserFinder finder;
    return finder;
}

QLabel* boxLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumHeight(22);
    return label;
}

} // namespace

SendForm::SendForm(QWidget* parent)
    : ui::Form(parent)
{
    setObjectName(QStringLiteral("SendForm"));
    SetCaption(QStringLiteral("Send Message"));
    // Once the window is unloaded its members may be gone, so code that runs after Finish must
    // keep to local variables.
    SetDeleteOnUnload(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    m_sendName = new QLineEdit(this);
    m_sendName->setObjectName(QStringLiteral("SendName"));
    m_selectContact = new QPushButton(QStringLiteral("User &List..."), this);
    m_selectContact->setObjectName(QStringLiteral("SelectContact"));
    m_customerName = boxLabel(this, "CustomerName");
    m_customerName->setStyleSheet(QStringLiteral("color: blue;"));
    m_addressText = new QLineEdit(this);
    m_addressText->setObjectName(QStringLiteral("AddressText"));
    // The position in this list is the option's index everywhere: in the delivery tags, in
    // ChooseDeliveryOption and in the cast to DeliveryKind. Reordering the captions alone would
    // send under the wrong kind.
    const char* captions[] = {"Local Mail", "Internet Mail", "Fax"};
    for (int i = 0; i < 3; ++i) {
        m_delivery[size_t(i)] = new QRadioButton(QLatin1String(captions[i]), this);
        m_delivery[size_t(i)]->setObjectName(QStringLiteral("DeliveryOption(%1)").arg(i));
        // Connected to clicked, not toggled: the setChecked call in ChooseDeliveryOption does not
        // emit clicked, so the slot does not call itself again.
        connect(m_delivery[size_t(i)], &QRadioButton::clicked, this, [this, i] { ChooseDeliveryOption(i); });
    }
    m_destination = boxLabel(this, "Destination");
    m_subjectText = new QLineEdit(this);
    m_subjectText->setObjectName(QStringLiteral("SubjectText"));
    // The limit also cuts text that a caller sets: a subject of 70 characters loses its last 6.
    m_subjectText->setMaxLength(64);
    m_messageText = new QPlainTextEdit(this);
    m_messageText->setObjectName(QStringLiteral("MessageText"));
    m_messageText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_attachmentList = new QComboBox(this);
    m_attachmentList->setObjectName(QStringLiteral("AttachmentList"));
    m_attachmentList->setEditable(true);
    // Pressing Enter does not turn typed text into a list item. A typed path therefore stays in
    // the edit box, and both send methods use it only while the list is empty.
    m_attachmentList->setInsertPolicy(QComboBox::NoInsert);
    m_browse = new QPushButton(QStringLiteral("Browse..."), this);
    m_browse->setObjectName(QStringLiteral("Browsef"));
    m_send = new QPushButton(QStringLiteral("&Send"), this);
    m_send->setObjectName(QStringLiteral("Sendf"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancelf"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("User ID / Name:"), this), 0, 0);
    grid->addWidget(m_sendName, 0, 1);
    grid->addWidget(m_selectContact, 0, 2);
    grid->addWidget(m_customerName, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Mail Address/Fax No:"), this), 2, 0);
    grid->addWidget(m_addressText, 2, 1);
    auto* options = new QVBoxLayout;
    for (QRadioButton* r : m_delivery)
        options->addWidget(r);
    grid->addLayout(options, 2, 2, 2, 1);
    // One line high, however tall the delivery options beside it.
    grid->addWidget(m_destination, 3, 1, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("Subject:"), this), 4, 0);
    grid->addWidget(m_subjectText, 4, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Message Text:"), this), 5, 0, Qt::AlignTop);
    grid->addWidget(m_messageText, 5, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Attachments:"), this), 6, 0);
    grid->addWidget(m_attachmentList, 6, 1);
    grid->addWidget(m_browse, 6, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 7, 0, 1, 3);
    // Wide enough for a subject of the full 64 characters.
    resize(600, 440);

    connect(m_send, &QPushButton::clicked, this, &SendForm::SendClicked);
    connect(m_cancel, &QPushButton::clicked, this, [this] { UnloadForm(); });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            [this] { UnloadForm(); });
    connect(m_browse, &QPushButton::clicked, this, &SendForm::BrowseClicked);
    connect(m_selectContact, &QPushButton::clicked, this, &SendForm::SelectContactClicked);
}

void SendForm::Load()
{
    CentreForm(*this);
}

void SendForm::Unload(bool& /*cancel*/)
{
    // Let go of the read locks the look-ups left.
    if (const auto database = session().AppDatabase; database && database->IsOpen()) {
        // A failure here is dropped, so it cannot keep the window from closing.
        try {
            database->Idle();
        } catch (...) {
        }
    }
}

// Only stores the address; AddressText keeps its contents until the option is chosen, so set the
// tag before calling ChooseDeliveryOption. The index must be 0 to 2: at() throws for anything
// else, and -1 becomes a huge size_t and throws too.
void SendForm::SetDeliveryTag(int index, const QString& tag)
{
    m_deliveryTags.at(size_t(index)) = tag;
}

QString SendForm::DeliveryTag(int index) const
{
    return m_deliveryTags.at(size_t(index));
}

// Replaces whatever was typed in AddressText; an option with an empty tag empties the box.
void SendForm::ChooseDeliveryOption(int index)
{
    m_delivery.at(size_t(index))->setChecked(true);
    m_addressText->setText(m_deliveryTags.at(size_t(index)));
}

// The constructor checks no button, so 0 (Local Mail) is also the answer for a window where no
// option was ever chosen.
int SendForm::ChosenDeliveryOption() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_delivery[size_t(i)]->isChecked())
            return i;
    }
    return 0;
}

// A refused message leaves the window open with the focus on the field to fill in. Past these
// checks the window is unloaded whether or not the send succeeds.
void SendForm::SendClicked()
{
    if (m_subjectText->text().isEmpty()) {
        ui::Msg::Warn(this, QStringLiteral("You must specify a subject for this message."),
                      QLatin1String(kSendMessageTitle));
        m_subjectText->setFocus();
        return;
    }
    if (m_addressText->text().isEmpty()) {
        ui::Msg::Warn(this, QStringLiteral("You must specify an address for this message."),
                      QLatin1String(kSendMessageTitle));
        m_addressText->setFocus();
        return;
    }
    SendCurrentMessage();
}

void SendForm::BrowseClicked()
{
    const QString file = ui::FileDialog::GetOpenFileName(this, QStringLiteral("Select Message Attachments"));
    if (file.isEmpty())
        return;
    // Both values are read before addItem, because Qt makes the first item of an empty box current
    // by itself. The first file is then shown in the box; with a.txt current, adding b.txt
    // lengthens the list but leaves the shown text as it was.
    const bool hadCurrent = m_attachmentList->currentIndex() >= 0;
    const QString typed = m_attachmentList->currentText();
    m_attachmentList->addItem(file);
    if (!hadCurrent)
        m_attachmentList->setCurrentIndex(0);
    else
        m_attachmentList->setEditText(typed);
}

void SendForm::SelectContactClicked()
{
    if (!FindUser())
        return;
    const QString id = m_sendName->text();
    m_customerName->setText(LookupFieldValue(QStringLiteral("Users"), id, 1));
    const QString address = LookupFieldValue(QStringLiteral("Users"), id, 11);
    // Column 11 of the user's row serves both mail options. The fax tag is cleared so that no
    // number from an earlier user stays behind.
    m_deliveryTags[0] = address;
    m_deliveryTags[1] = address;
    m_deliveryTags[2].clear();
}

void SendForm::SetUserFinder(UserFinder finder)
{
    userFinder() = std::move(finder);
}

// Cancelling and choosing the same id again both return false, so SelectContactClicked then leaves
// the name and the stored addresses alone.
bool SendForm::FindUser()
{
    const QString before = m_sendName->text();
    const QString chosen = userFinder() ? userFinder()(*this, before) : findUserId(*this, before);
    QCoreApplication::processEvents();
    if (const auto database = session().AppDatabase; database && database->IsOpen()) {
        try {
            database->Idle();
        } catch (...) {
        }
    }
    if (chosen.isEmpty() || chosen == before)
        return false;
    m_sendName->setText(chosen);
    return true;
}

bool SendForm::SendCurrentMessage()
{
    const QString mailType = deskSettings().MailType;
    // The result is held in a local because Finish unloads the window before the return.
    bool sent = false;
    // Only "VIM" exactly takes the VIM road; every other value, "" included,
    // the configured transport.
    if (mailType == QLatin1String("VIM")) {
        sent = SendVimMessage();
    } else {
        sent = SendMapiMessage();
    }
    // Must come before Finish, while the window that emits the signal still exists.
    if (sent)
        emit MessageSent();
    Finish();
    return sent;
}

void SendForm::Finish()
{
    UnloadForm();
}

// One status runs through the whole method: sign-on, dialog and send each act only while it is ok,
// and the first failure is the one reported, once, at the end. Since that report waits, the
// message is still put together after a failed sign-on.
bool SendForm::SendMapiMessage()
{
    // Matters for direct callers, as SendClicked has already refused an empty address. Tag 0 is
    // used whichever option is chosen.
    if (m_addressText->text().isEmpty())
        m_addressText->setText(m_deliveryTags[0]);

    mail::Session mailSession(ReadMailTransportConfig());
    mailSession.setAddressBook(DeskAddressBook());
    mail::Status failure = mailSession.signOn();

    const auto kind = static_cast<DeliveryKind>(ChosenDeliveryOption());
    QString displayName = RecipientDisplayName(kind, m_sendName->text(), m_addressText->text());
    m_destination->setText(displayName);

    const QStringList entries = [this] {
        QStringList list;
        for (int i = 0; i < m_attachmentList->count(); ++i)
            list.append(m_attachmentList->itemText(i));
        return list;
    }();
    // The typed path is handed over only when the list has no entries; otherwise an empty string
    // goes in its place. The note text sent is the one returned here, not the raw contents of the
    // message box.
    const NoteLayout note = BuildNoteLayout(m_messageText->toPlainText(), entries,
                                            entries.isEmpty() ? m_attachmentList->currentText() : QString());
    mail::OutgoingMessage message;
    message.subject = m_subjectText->text();
    message.noteText = note.noteText;
    for (const auto& [position, path] : note.attachments)
        message.attachments.append(path);

    if (failure.ok()) {
        // No recipient, or a preview wanted: the mail system's own dialog.
        if (displayName.trimmed().isEmpty() || deskSettings().MailPreview != 0) {
            MailSendDialog dialog(this, displayName, message.subject, message.noteText, message.attachments);
            // Recipient, subject and text are read back because the user may have changed them;
            // the attachments stay as they were passed in.
            if (ui::Modal::Exec(&dialog) == QDialog::Accepted) {
                displayName = dialog.Recipient();
                message.subject = dialog.Subject();
                message.noteText = dialog.Text();
                m_destination->setText(displayName);
            } else {
                // Cancelling counts as a failure: the send below is skipped, the warning is shown,
                // the session is signed off and the method returns false, so MessageSent is not
                // emitted.
                failure = mail::Status::failure(mail::err::UserCancelled, QStringLiteral("User cancelled process"));
            }
        }
    }
    if (failure.ok()) {
        // The recipient is given by display name alone, so the name worked out above, or the one
        // left in the dialog, decides who gets the message.
        message.recipients.append(mail::Recipient{mail::RecipientKind::To, displayName, {}});
        failure = mailSession.send(message);
    }
    if (!failure.ok())
        ui::Msg::Warn(this, MapiFailureText(failure), QLatin1String(kSendMessageTitle));
    // Reached after success and after a reported failure alike, including a failed sign-on.
    mailSession.signOff();
    return failure.ok();
}

// Simpler than the other road: address and text go out as they stand in the window, with no
// display name, note layout or preview, and the chosen delivery option plays no part. An empty
// address is not filled from tag 0. SendVimMail shows its own failure messages.
bool SendForm::SendVimMessage()
{
    m_destination->setText(m_addressText->text());
    // Every attachment goes; a typed path counts when the list is empty.
    QStringList attachments;
    for (int i = 0; i < m_attachmentList->count(); ++i)
        attachments.append(m_attachmentList->itemText(i));
    if (attachments.isEmpty())
        attachments.append(m_attachmentList->currentText());
    return SendVimMail(this, m_subjectText->text(), m_messageText->toPlainText(), m_addressText->text(), attachments);
}

} // namespace orvane
