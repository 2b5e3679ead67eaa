#include "MailFixture.h"

#include "common/MailSend.h"
#include "common/SendForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using orvane::DeliveryKind;
using orvane::SendForm;

TEST(RecipientDisplayName, Forms)
{
    struct Row {
        DeliveryKind kind;
        QString sendName;
        QString address;
        QString expected;
    };
    const std::vector<Row> rows = {
        {DeliveryKind::LocalMail, QStringLiteral("U1"), QStringLiteral("Ann Lee"), QStringLiteral("Ann Lee")},
        {DeliveryKind::InternetMail, QStringLiteral("U1"), QStringLiteral("a@x.org"), QStringLiteral("U1 [smtp:a@x.org]")},
        {DeliveryKind::Fax, QStringLiteral("U1"), QStringLiteral("0123 456"), QStringLiteral("U1 [fax:0123 456]")},
        {DeliveryKind::InternetMail, QString(), QStringLiteral("a@x.org"), QStringLiteral(" [smtp:a@x.org]")},
        {DeliveryKind::InternetMail, QStringLiteral("U1"), QStringLiteral("U1 [smtp:a@x.org]"), QString()},
        {DeliveryKind::Fax, QStringLiteral("U1"), QStringLiteral("[fax:1]"), QString()},
        {DeliveryKind::LocalMail, QStringLiteral("U1"), QStringLiteral("U1 [smtp:a@x.org]"), QStringLiteral("U1 [smtp:a@x.org]")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(orvane::RecipientDisplayName(row.kind, row.sendName, row.address), row.expected)
            << row.address.toStdString();
}

TEST(NoteLayout, AttachmentPlaces)
{
    const auto three = orvane::BuildNoteLayout(QStringLiteral("ab"), {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")},
                                               QStringLiteral("/a"));
    EXPECT_EQ(three.noteText, QStringLiteral("ab\n   "));
    ASSERT_EQ(three.attachments.size(), 3);
    EXPECT_EQ(three.attachments[0], qMakePair(3, QStringLiteral("/a")));
    EXPECT_EQ(three.attachments[2], qMakePair(5, QStringLiteral("/c")));

    const auto typed = orvane::BuildNoteLayout(QStringLiteral("hello"), {}, QStringLiteral("/t.txt"));
    EXPECT_EQ(typed.noteText, QStringLiteral("hello\n"));
    ASSERT_EQ(typed.attachments.size(), 1);
    EXPECT_EQ(typed.attachments[0], qMakePair(5, QStringLiteral("/t.txt")));

    const auto none = orvane::BuildNoteLayout(QStringLiteral("hello"), {}, QString());
    EXPECT_EQ(none.noteText, QStringLiteral("hello"));
    EXPECT_TRUE(none.attachments.isEmpty());
}

class SendFormTest : public MailWindowTest {
protected:
    // A caller's filling: recipient U1, Internet mail address, subject, text.
    QPointer<SendForm> loadForm(int option, const QString& address, const QString& fax = {})
    {
        QPointer<SendForm> form = new SendForm;
        form->LoadForm();
        form->SendName()->setText(QStringLiteral("U1"));
        form->CustomerName()->setText(QStringLiteral("User One"));
        form->SetDeliveryTag(0, address);
        form->SetDeliveryTag(1, address);
        form->SetDeliveryTag(2, fax);
        form->AddressText()->setText(address);
        form->SubjectText()->setText(QStringLiteral("Service Request No: 12 – Überhitzung"));
        form->MessageText()->setPlainText(QStringLiteral("Requested: now\nPriority: 1"));
        form->ChooseDeliveryOption(option);
        return form;
    }
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(SendFormTest, InternetMailWithAttachmentsArrives)
{
    auto form = loadForm(1, QStringLiteral("u1@example.org"));
    form->AttachmentList()->addItem(file(QStringLiteral("one.txt"), "first"));
    form->AttachmentList()->addItem(file(QStringLiteral("two.txt"), "second"));
    EXPECT_TRUE(form->SendCurrentMessage());
    EXPECT_EQ(form->Destination()->text(), QStringLiteral("U1 [smtp:u1@example.org]"));
    EXPECT_FALSE(form->IsLoaded());
    flushDeletes();
    EXPECT_TRUE(form.isNull());

    const auto got = inbox(QStringLiteral("u1@example.org"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].originatorAddress, QStringLiteral("desk@example.org"));
    EXPECT_EQ(got[0].header("To"), QByteArray("U1 <u1@example.org>"));
    EXPECT_EQ(got[0].subject, QStringLiteral("Service Request No: 12 – Überhitzung"));
    EXPECT_TRUE(got[0].noteText.startsWith(QStringLiteral("Requested: now\r\nPriority: 1\r\n")));
    ASSERT_EQ(got[0].attachments.size(), 2);
    EXPECT_EQ(got[0].attachments[1].data, QByteArray("second"));
}

TEST_F(SendFormTest, FailuresAreShownOnceAndReportedToTheCaller)
{
    struct Row {
        const char* name;
        int option;
        QString address;
        QList<QPair<QString, QString>> transport;
        int number;
    };
    const std::vector<Row> rows = {
        {"fax has no service here", 2, QStringLiteral("0123"), {}, mail::err::NotSupported},
        {"unknown local name", 0, QStringLiteral("Nobody Known"), {}, mail::err::UnknownRecipient},
        {"missing attachment", 1, QStringLiteral("u1@example.org"), {}, mail::err::AttachmentNotFound},
        {"unreachable SMTP server", 1, QStringLiteral("u1@example.org"),
         {{QStringLiteral("Transport"), QStringLiteral("smtp")},
          {QStringLiteral("SmtpHost"), QStringLiteral("127.0.0.1")},
          {QStringLiteral("SmtpSecurity"), QStringLiteral("none")},
          {QStringLiteral("SmtpPort"), QStringLiteral("1")},
          {QStringLiteral("Timeout"), QStringLiteral("5")}},
         mail::err::Unreachable},
    };
    for (const Row& row : rows) {
        script.Clear();
        setTransport(row.transport);
        script.Answer(ui::Msg::Answer::Ok);
        auto form = loadForm(row.option, row.address, row.address);
        if (std::string(row.name) == "missing attachment")
            form->AttachmentList()->addItem(m_dir.filePath(QStringLiteral("gone.txt")));
        EXPECT_FALSE(form->SendCurrentMessage()) << row.name;
        EXPECT_FALSE(form->IsLoaded()) << row.name;
        const auto shown = script.Messages();
        ASSERT_EQ(shown.size(), 1u) << row.name;
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("An error occurred trying to send current MAPI message.\n\n")))
            << row.name;
        EXPECT_TRUE(shown[0].text.endsWith(QStringLiteral(" (%1).").arg(row.number))) << shown[0].text.toStdString();
        EXPECT_EQ(shown[0].title, QStringLiteral("Send Message"));
        EXPECT_EQ(shown[0].icon, ui::Msg::Icon::Exclamation);
        setTransport({{QStringLiteral("Transport"), QStringLiteral("maildir")}});
        flushDeletes();
    }
    EXPECT_EQ(mailboxCount(), 1) << "only the sender's own mailbox exists: nothing was delivered";
}

TEST_F(SendFormTest, NoRecipientOpensTheMailSystemDialog)
{
    script.Dialog(QStringLiteral("MailSendDialog"), [](QWidget* dialog) {
        EXPECT_TRUE(dialog->findChild<QLineEdit*>(QStringLiteral("To"))->text().isEmpty());
        dialog->findChild<QLineEdit*>(QStringLiteral("To"))->setText(QStringLiteral("ops@example.org"));
        dialog->findChild<QPushButton*>(QStringLiteral("Sendf"))->click();
    });
    auto form = new SendForm;
    form->LoadForm();
    form->SubjectText()->setText(QStringLiteral("Template: T1"));
    form->ChooseDeliveryOption(0);
    EXPECT_TRUE(form->SendCurrentMessage());
    ASSERT_EQ(inbox(QStringLiteral("ops@example.org")).size(), 1);
    EXPECT_EQ(inbox(QStringLiteral("ops@example.org"))[0].subject, QStringLiteral("Template: T1"));
}

TEST_F(SendFormTest, BracketInAddressAndPreviewBothOpenTheDialog)
{
    // Cancelled there: nothing goes out, the caller hears of it.
    script.Dialog(QStringLiteral("MailSendDialog"), [](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("To"))->text(), QString());
        dialog->findChild<QPushButton*>(QStringLiteral("Cancelf"))->click();
    });
    script.Answer(ui::Msg::Answer::Ok);
    auto form = loadForm(1, QStringLiteral("X [smtp:x@example.org]"));
    EXPECT_FALSE(form->SendCurrentMessage());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(script.Messages()[0].text.endsWith(QStringLiteral(" (%1).").arg(mail::err::UserCancelled)));

    // MailPreview shows the dialog even with a recipient, filled in.
    orvane::deskSettings().MailPreview = 1;
    script.Dialog(QStringLiteral("MailSendDialog"), [](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("To"))->text(), QStringLiteral("U1 [smtp:u1@example.org]"));
        dialog->findChild<QPushButton*>(QStringLiteral("Sendf"))->click();
    });
    auto second = loadForm(1, QStringLiteral("u1@example.org"));
    EXPECT_TRUE(second->SendCurrentMessage());
    EXPECT_EQ(inbox(QStringLiteral("u1@example.org")).size(), 1);
}

TEST_F(SendFormTest, MailTypeChoosesTheRoad)
{
    // "" is "No EMail Facilities": nothing is sent, quietly for a notice.
    orvane::deskSettings().MailType.clear();
    auto quiet = loadForm(1, QStringLiteral("u1@example.org"));
    EXPECT_FALSE(quiet->SendCurrentMessage());
    EXPECT_FALSE(quiet->IsLoaded());
    EXPECT_TRUE(inbox(QStringLiteral("u1@example.org")).isEmpty());

    // Lower-case "vim" is not the VIM road.
    orvane::deskSettings().MailType = QStringLiteral("vim");
    auto full = loadForm(1, QStringLiteral("u1@example.org"));
    EXPECT_TRUE(full->SendCurrentMessage());
    EXPECT_EQ(full->Destination()->text(), QStringLiteral("U1 [smtp:u1@example.org]"));
    EXPECT_EQ(inbox(QStringLiteral("u1@example.org")).size(), 1);
}

TEST_F(SendFormTest, NoFacilitiesSaysSoWhenTheUserPressedSend)
{
    orvane::deskSettings().MailType.clear();
    script.Answer(ui::Msg::Answer::Ok);
    auto form = loadForm(1, QStringLiteral("u1@example.org"));
    form->show();
    form->findChild<QPushButton*>(QStringLiteral("Sendf"))->click();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].title, QStringLiteral("Send Message"));
    EXPECT_TRUE(inbox(QStringLiteral("u1@example.org")).isEmpty());
}

TEST_F(SendFormTest, VimRoadSendsOneAttachmentAndSaysSo)
{
    orvane::deskSettings().MailType = QStringLiteral("VIM");
    // Cancel at the warning: nothing goes out.
    script.Answer(ui::Msg::Answer::Cancel);
    auto cancelled = loadForm(0, QStringLiteral("ops@example.org"));
    cancelled->AttachmentList()->addItem(file(QStringLiteral("a.txt"), "A"));
    cancelled->AttachmentList()->addItem(file(QStringLiteral("b.txt"), "B"));
    EXPECT_FALSE(cancelled->SendCurrentMessage());
    EXPECT_TRUE(inbox(QStringLiteral("ops@example.org")).isEmpty());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].title, QStringLiteral("Send VIM Mail"));
    EXPECT_EQ(script.Messages()[0].buttons, ui::Msg::Buttons::OkCancel);

    // OK: the current entry goes, alone.
    script.Answer(ui::Msg::Answer::Ok);
    auto form = loadForm(0, QStringLiteral("ops@example.org"));
    form->AttachmentList()->addItem(file(QStringLiteral("a.txt"), "A"));
    form->AttachmentList()->addItem(file(QStringLiteral("b.txt"), "B"));
    form->AttachmentList()->setCurrentIndex(1);
    EXPECT_TRUE(form->SendCurrentMessage());
    EXPECT_EQ(form->Destination()->text(), QStringLiteral("ops@example.org"));
    const auto got = inbox(QStringLiteral("ops@example.org"));
    ASSERT_EQ(got.size(), 1);
    ASSERT_EQ(got[0].attachments.size(), 1);
    EXPECT_EQ(got[0].attachments[0].data, QByteArray("B"));
    EXPECT_EQ(got[0].noteText, QStringLiteral("Requested: now\r\nPriority: 1"));
}

TEST_F(SendFormTest, VimRoadFailures)
{
    orvane::deskSettings().MailType = QStringLiteral("VIM");
    // An empty address: the send fails with a status.
    script.Answer(ui::Msg::Answer::Ok);
    auto form = loadForm(0, QString());
    EXPECT_FALSE(form->SendCurrentMessage());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, QStringLiteral("Fail to send mail.  Status =  %1").arg(mail::err::NoRecipients));
    EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::None);
    // The program's own title.
    EXPECT_TRUE(script.Messages()[0].title.isEmpty()
                || script.Messages()[0].title == QCoreApplication::applicationName());

    // A transport that cannot be used at all.
    script.Clear();
    setTransport({{QStringLiteral("Transport"), QStringLiteral("smtp")}});
    script.Answer(ui::Msg::Answer::Ok);
    auto broken = loadForm(0, QStringLiteral("ops@example.org"));
    EXPECT_FALSE(broken->SendCurrentMessage());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(script.Messages()[0].text.startsWith(
        QStringLiteral("An error occurred while trying to send a VIM mail message via SMI.DLL interface.\n\n")));
    EXPECT_EQ(script.Messages()[0].title, QStringLiteral("Send VIM Mail"));
    EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::Exclamation);
}

TEST_F(SendFormTest, SendButtonChecksSubjectThenAddress)
{
    struct Row {
        QString subject;
        QString address;
        QString message;
        const char* focus;
    };
    const std::vector<Row> rows = {
        {QString(), QStringLiteral("u1@example.org"), QStringLiteral("You must specify a subject for this message."), "SubjectText"},
        {QString(), QString(), QStringLiteral("You must specify a subject for this message."), "SubjectText"},
        {QStringLiteral("S"), QString(), QStringLiteral("You must specify an address for this message."), "AddressText"},
    };
    for (const Row& row : rows) {
        script.Clear();
        script.Answer(ui::Msg::Answer::Ok);
        auto form = loadForm(1, row.address);
        form->show();
        form->activateWindow();
        form->SubjectText()->setText(row.subject);
        form->findChild<QPushButton*>(QStringLiteral("Sendf"))->click();
        ASSERT_EQ(script.Messages().size(), 1u);
        EXPECT_EQ(script.Messages()[0].text, row.message);
        EXPECT_EQ(script.Messages()[0].title, QStringLiteral("Send Message"));
        EXPECT_TRUE(form->IsLoaded()) << "the window stays open";
        EXPECT_EQ(form->focusWidget() ? form->focusWidget()->objectName() : QString(), QLatin1String(row.focus));
        form->UnloadForm();
    }
    EXPECT_EQ(mailboxCount(), 0);
}

TEST_F(SendFormTest, OptionsBrowseAndUserList)
{
    m_db->Execute(QStringLiteral("INSERT INTO Users (UserId, UserName, MailAddress) VALUES (?, ?, ?)"),
                  {QStringLiteral("U2"), QStringLiteral("User Two"), QStringLiteral("u2@example.org")});
    auto form = loadForm(1, QStringLiteral("u1@example.org"), QStringLiteral("0123"));
    form->DeliveryOption(2)->click();
    EXPECT_EQ(form->AddressText()->text(), QStringLiteral("0123"));
    form->DeliveryOption(0)->click();
    EXPECT_EQ(form->AddressText()->text(), QStringLiteral("u1@example.org"));

    script.File(file(QStringLiteral("picked.txt"), "p"));
    script.File(QString());   // cancelled: nothing added
    form->findChild<QPushButton*>(QStringLiteral("Browsef"))->click();
    form->findChild<QPushButton*>(QStringLiteral("Browsef"))->click();
    ASSERT_EQ(form->AttachmentList()->count(), 1);
    EXPECT_EQ(form->AttachmentList()->currentIndex(), 0);
    EXPECT_EQ(script.AskedItems().at(0).title, QStringLiteral("Select Message Attachments"));

    QString finderAnswer = QStringLiteral("U1");
    SendForm::SetUserFinder([&](SendForm&, const QString& start) {
        EXPECT_EQ(start, QStringLiteral("U1"));
        return finderAnswer;
    });
    form->findChild<QPushButton*>(QStringLiteral("SelectContact"))->click();   // the same id: no change
    EXPECT_EQ(form->CustomerName()->text(), QStringLiteral("User One"));
    EXPECT_EQ(form->DeliveryTag(2), QStringLiteral("0123"));
    finderAnswer = QStringLiteral("U2");
    form->findChild<QPushButton*>(QStringLiteral("SelectContact"))->click();
    EXPECT_EQ(form->SendName()->text(), QStringLiteral("U2"));
    EXPECT_EQ(form->CustomerName()->text(), QStringLiteral("User Two"));
    EXPECT_EQ(form->DeliveryTag(0), QStringLiteral("u2@example.org"));
    EXPECT_EQ(form->DeliveryTag(1), QStringLiteral("u2@example.org"));
    EXPECT_TRUE(form->DeliveryTag(2).isEmpty());
    EXPECT_EQ(form->AddressText()->text(), QStringLiteral("u1@example.org")) << "kept until an option is clicked";
    SendForm::SetUserFinder({});
    form->UnloadForm();
}

TEST_F(SendFormTest, LocalNamesResolveThroughTheUsersTable)
{
    m_db->Execute(QStringLiteral("INSERT INTO Users (UserId, UserName, MailAddress) VALUES (?, ?, ?)"),
                  {QStringLiteral("U7"), QStringLiteral("O'Brien, Pat"), QStringLiteral("pat@example.org")});
    auto form = loadForm(0, QStringLiteral("O'Brien, Pat"));
    EXPECT_TRUE(form->SendCurrentMessage());
    EXPECT_EQ(inbox(QStringLiteral("pat@example.org")).size(), 1);
}

} // namespace
