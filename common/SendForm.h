#pragma once

#include "ui/Form.h"

#include <QString>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace orvane {

// The Send Message window: one message to one recipient, handed to the mail
// transport that the desk setting MailType names ("VIM": the one-recipient
// road; "": no mail facilities, nothing is sent; anything else: the full
// mail road). Callers load it, fill the recipient, subject and text, choose
// delivery option 0 and then either show it modally (ApplicationPreview) or
// call SendCurrentMessage on the hidden window. It unloads itself after
// every send and on Cancel; it is deleted on unload. GUI thread.
class SendForm : public ui::Form {
    Q_OBJECT
public:
    explicit SendForm(QWidget* parent = nullptr);

    QLineEdit* SendName() const { return m_sendName; }
    QLabel* CustomerName() const { return m_customerName; }
    QLineEdit* AddressText() const { return m_addressText; }
    QRadioButton* DeliveryOption(int index) const { return m_delivery.at(size_t(index)); }
    QLabel* Destination() const { return m_destination; }
    QLineEdit* SubjectText() const { return m_subjectText; }
    QPlainTextEdit* MessageText() const { return m_messageText; }
    QComboBox* AttachmentList() const { return m_attachmentList; }

    // The address stored with a delivery option (0 local mail, 1 Internet
    // mail, 2 fax); choosing the option copies it into AddressText.
    void SetDeliveryTag(int index, const QString& tag);
    QString DeliveryTag(int index) const;
    // Chooses a delivery option as a click does.
    void ChooseDeliveryOption(int index);

    // Sends the message as the window holds it, reports its own failures and
    // unloads the window. True when the message went out.
    bool SendCurrentMessage();

    // User search: true when a user id was chosen that is not empty and
    // differs from what SendName held; SendName then holds it.
    bool FindUser();

    // The value finder that FindUser runs: given this window and the text to
    // start from, it returns the chosen user id ("" when cancelled). Unset
    // (the default), it is the desk's FindValue over Users by user id.
    using UserFinder = std::function<QString(SendForm& form, const QString& startText)>;
    static void SetUserFinder(UserFinder finder);

signals:
    // The message went out (from SendCurrentMessage, whoever called it), just
    // before the window unloads; a caller that previewed it learns so.
    void MessageSent();

protected:
    void Load() override;
    void Unload(bool& cancel) override;

private:
    void SendClicked();
    void BrowseClicked();
    void SelectContactClicked();
    int ChosenDeliveryOption() const;
    bool SendMapiMessage();
    bool SendVimMessage();
    void Finish();

    QLineEdit* m_sendName;
    QPushButton* m_selectContact;
    QLabel* m_customerName;
    QLineEdit* m_addressText;
    std::array<QRadioButton*, 3> m_delivery{};
    std::array<QString, 3> m_deliveryTags;
    QLabel* m_destination;
    QLineEdit* m_subjectText;
    QPlainTextEdit* m_messageText;
    QComboBox* m_attachmentList;
    QPushButton* m_browse;
    QPushButton* m_send;
    QPushButton* m_cancel;
};

} // namespace orvane
