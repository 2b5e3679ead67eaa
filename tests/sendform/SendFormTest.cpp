/*
 * Follows a message from the SendForm window to its arrival, and checks the helpers that build
 * recipient names and note text. A test fills the window with loadForm, sends by calling
 * SendCurrentMessage or clicking Sendf, and reads the result from a Maildir inbox or from a local
 * SMTP process. A failed send shows as a false return, a closed window and one scripted message.
 * MailType, MailPreview and the MailTransport keys decide the path, so they are set before the
 * send, as are the scripted answers. The last test measures the layout of MailSendDialog.
 */
#include "MailFixture.h"
#include "mail/TestServers.h"

#include "common/FindValue.h"
#include "common/MailSend.h"
#include "common/MailSendDialog.h"
#include "common/SendForm.h"
#include "mail/Mime.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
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
    // The note gets a newline and then one space for each attachment as its place. "ab" fills
    // positions 0 and 1, the newline is at 2, and the three files sit at 3, 4 and 5. The last
    // argument adds no fourth entry when the list has files.
    const auto three = orvane::BuildNoteLayout(QStringLiteral("ab"), {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")},
                                               QStringLiteral("/a"));
    EXPECT_EQ(three.noteText, QStringLiteral("ab\n   "));
    ASSERT_EQ(three.attachments.size(), 3);
    EXPECT_EQ(three.attachments[0], qMakePair(3, QStringLiteral("/a")));
    EXPECT_EQ(three.attachments[2], qMakePair(5, QStringLiteral("/c")));

    // With an empty list the last argument is the one attachment. No space is added, so its place
    // is the newline itself: "hello" fills 0 to 4 and the newline is at 5.
    const auto typed = orvane::BuildNoteLayout(QStringLiteral("hello"), {}, QStringLiteral("/t.txt"));
    EXPECT_EQ(typed.noteText, QStringLiteral("hello\n"));
    ASSERT_EQ(typed.attachments.size(), 1);
    EXPECT_EQ(typed.attachments[0], qMakePair(5, QStringLiteral("/t.txt")));

    // With nothing to attach the text stays as typed, without even the extra newline.
    const auto none = orvane::BuildNoteLayout(QStringLiteral("hello"), {}, QString());
    EXPECT_EQ(none.noteText, QStringLiteral("hello"));
    EXPECT_TRUE(none.attachments.isEmpty());
}

class SendFormTest : public MailWindowTest {
protected:
    // A caller's filling: recipient U1, Internet mail address, subject, text.
    QPointer<SendForm> loadForm(int option, const QString& address, const QString& fax = {})
    {
        // Sending unloads the window and leaves its deletion to a later event. The QPointer lets
        // tests look at the window until then and see it become null afterwards.
        QPointer<SendForm> form = new SendForm;
        form->LoadForm();
        form->SendName()->setText(QStringLiteral("U1"));
        form->CustomerName()->setText(QStringLiteral("User One"));
        // The tag number matches the delivery option: 0 for local mail, 1 for Internet mail, 2 for
        // fax. Clicking an option copies its tag into the address box.
        form->SetDeliveryTag(0, address);
        form->SetDeliveryTag(1, address);
        form->SetDeliveryTag(2, fax);
        form->AddressText()->setText(address);
        // The long dash and the "Ü" are outside ASCII, so the subject has to be encoded for the
        // mail header and decoded on arrival. A plain subject would not exercise that.
        form->SubjectText()->setText(QStringLiteral("Service Request No: 12 – Überhitzung"));
        form->MessageText()->setPlainText(QStringLiteral("Requested: now\nPriority: 1"));
        form->ChooseDeliveryOption(option);
        return form;
    }
    // Deletions posted by deleteLater wait for the event loop, which these tests do not enter in
    // the normal way. Asking for this event type with a null receiver carries out the pending ones
    // for all objects at once.
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(SendFormTest, InternetMailWithAttachmentsArrives)
{
    auto form = loadForm(1, QStringLiteral("u1@example.org"));
    form->AttachmentList()->addItem(file(QStringLiteral("one.txt"), "first"));
    form->AttachmentList()->addItem(file(QStringLiteral("two.txt"), "second"));
    EXPECT_TRUE(form->SendCurrentMessage());
    // The window is already unloaded here but not yet destroyed, so its fields can still be read.
    // After flushDeletes they can't.
    EXPECT_EQ(form->Destination()->text(), QStringLiteral("U1 [smtp:u1@example.org]"));
    EXPECT_FALSE(form->IsLoaded());
    flushDeletes();
    EXPECT_TRUE(form.isNull());

    const auto got = inbox(QStringLiteral("u1@example.org"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].originatorAddress, QStringLiteral("desk@example.org"));
    EXPECT_EQ(got[0].header("To"), QByteArray("U1 <u1@example.org>"));
    EXPECT_EQ(got[0].subject, QStringLiteral("Service Request No: 12 – Überhitzung"));
    // Line feeds arrive as CRLF. The start alone is compared because the note goes on with the
    // places added for the two attachments.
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
        // Keys written to the INI before the send. An empty list writes nothing and leaves the
        // Maildir transport in force.
        QList<QPair<QString, QString>> transport;
        int number;
    };
    // Each row breaks one thing. The Maildir transport takes no fax, the local name has no
    // matching user, the attached file does not exist, and the last row counts on nothing
    // listening at port 1 of this machine. The timeout of 5 limits how long that attempt can hold
    // up the test.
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
        // The address is passed a second time as the fax tag, so the fax row has "0123" under
        // option 2 as well.
        auto form = loadForm(row.option, row.address, row.address);
        // The path is put in the list without creating the file, so its absence comes to light in
        // the send and not while the form is filled.
        if (std::string(row.name) == "missing attachment")
            form->AttachmentList()->addItem(m_dir.filePath(QStringLiteral("gone.txt")));
        EXPECT_FALSE(form->SendCurrentMessage()) << row.name;
        // A failed send closes the window just as a successful one does. A caller can tell the two
        // apart by the return value.
        EXPECT_FALSE(form->IsLoaded()) << row.name;
        const auto shown = script.Messages();
        ASSERT_EQ(shown.size(), 1u) << row.name;
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("An error occurred trying to send current MAPI message.\n\n")))
            << row.name;
        // The error code closes the text in brackets, so the row's number is checked without
        // fixing the wording in between.
        EXPECT_TRUE(shown[0].text.endsWith(QStringLiteral(" (%1).").arg(row.number))) << shown[0].text.toStdString();
        EXPECT_EQ(shown[0].title, QStringLiteral("Send Message"));
        EXPECT_EQ(shown[0].icon, ui::Msg::Icon::Exclamation);
        // Puts Maildir back for the next row. The SMTP keys stay in the INI after the last row,
        // but the Transport key decides which ones matter.
        setTransport({{QStringLiteral("Transport"), QStringLiteral("maildir")}});
        flushDeletes();
    }
    EXPECT_EQ(mailboxCount(), 1) << "only the sender's own mailbox exists: nothing was delivered";
}

// A real SMTP server that wants a login, and a server that speaks no SMTP:
// each refusal gives the one failure message, nothing is recorded as sent,
// and the next message goes out whole through the same window class.
TEST_F(SendFormTest, RealServerRefusalsAreShownAndTheNextMessageGoesOut)
{
    // The test needs an SMTP server program on the machine. Without it the test is reported as
    // skipped and not as failed.
    if (!SmtpProcess::available())
        GTEST_SKIP() << "aiosmtpd is not installed";
    const QString spool = m_dir.filePath(QStringLiteral("spool"));
    QDir().mkpath(spool);
    SmtpProcess server;
    ASSERT_TRUE(server.start(spool, QStringLiteral("desk"), QStringLiteral("right")));
    // Accepts the connection and then answers with an HTTP line where an SMTP greeting belongs.
    // The expected code is therefore the general Failure and not Unreachable.
    LoopbackServer bad([](int c) { LoopbackServer::write(c, "HTTP/1.0 400 Bad Request\r\n\r\n"); });
    const auto passwordFile = [this](const QString& name, const QByteArray& password) {
        const QString path = file(name, password);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    };
    // The second argument is the path of a file holding the password, so the INI receives the path
    // and not the password. All seven keys are written on each use, and nothing is carried over
    // from the transport before.
    const auto smtpKeys = [](quint16 port, const QString& password) -> QList<QPair<QString, QString>> {
        return {{QStringLiteral("Transport"), QStringLiteral("smtp")},
                {QStringLiteral("SmtpHost"), QStringLiteral("127.0.0.1")},
                {QStringLiteral("SmtpPort"), QString::number(port)},
                {QStringLiteral("SmtpSecurity"), QStringLiteral("none")},
                {QStringLiteral("SmtpUser"), QStringLiteral("desk")},
                {QStringLiteral("PasswordFile"), password},
                {QStringLiteral("Timeout"), QStringLiteral("5")}};
    };
    // The file ends in a newline but the server expects exactly "right". The send at the end can
    // log in only if that newline is dropped on reading.
    const QString right = passwordFile(QStringLiteral("right.pw"), "right\n");
    const QString one = file(QStringLiteral("one.txt"), "first file\n");
    // Four bytes that are not text, a zero byte first. The explicit length keeps them all; taken
    // from the bare literal the content would be empty.
    const QString two = file(QStringLiteral("two.bin"), QByteArray("\0\x01\xfe\xff", 4));

    struct Row {
        const char* name;
        QList<QPair<QString, QString>> transport;
        int number;
    };
    // The first row has a working server and a wrong password, the second a correct password and a
    // server that speaks another protocol. Each expected code thus has a single cause.
    const std::vector<Row> rows = {
        {"refused login", smtpKeys(server.port(), passwordFile(QStringLiteral("wrong.pw"), "wrong")), mail::err::LoginFailed},
        {"bad server", smtpKeys(bad.port(), right), mail::err::Failure},
    };
    for (const Row& row : rows) {
        script.Clear();
        setTransport(row.transport);
        script.Answer(ui::Msg::Answer::Ok);
        auto form = loadForm(1, QStringLiteral("u1@example.org"));
        form->AttachmentList()->addItem(one);
        EXPECT_FALSE(form->SendCurrentMessage()) << row.name;
        EXPECT_FALSE(form->IsLoaded()) << row.name;
        const auto shown = script.Messages();
        ASSERT_EQ(shown.size(), 1u) << row.name;
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("An error occurred trying to send current MAPI message.\n\n")))
            << row.name;
        EXPECT_TRUE(shown[0].text.endsWith(QStringLiteral(" (%1).").arg(row.number))) << shown[0].text.toStdString();
        // The search would also match the file name right.pw, so neither the correct password nor
        // the path of its file may appear in the text.
        EXPECT_FALSE(shown[0].text.contains(QStringLiteral("right"))) << "no password in the message";
        EXPECT_EQ(shown[0].title, QStringLiteral("Send Message"));
        flushDeletes();
    }

    // Empties the record of the two refusals, so the check for no messages below covers the
    // successful send alone.
    script.Clear();
    setTransport(smtpKeys(server.port(), right));
    auto form = loadForm(1, QStringLiteral("u1@example.org"));
    form->AttachmentList()->addItem(one);
    form->AttachmentList()->addItem(two);
    EXPECT_TRUE(form->SendCurrentMessage());
    EXPECT_TRUE(script.Messages().empty());
    const QList<QByteArray> got = server.received(1);
    ASSERT_EQ(got.size(), 1) << "the refused attempts delivered nothing";
    // These lines carry the SMTP envelope, which is separate from the To header inside the
    // message. The envelope has the bare address, while the header checked below has the name too.
    EXPECT_TRUE(got[0].startsWith("X-Envelope-From: desk@example.org\r\nX-Envelope-To: u1@example.org\r\n"))
        << got[0].left(200).constData();
    mail::IncomingMessage in;
    ASSERT_TRUE(mail::parseMessage(got[0], in).ok());
    EXPECT_EQ(in.originatorAddress, QStringLiteral("desk@example.org"));
    EXPECT_EQ(in.header("To"), QByteArray("U1 <u1@example.org>"));
    EXPECT_EQ(in.subject, QStringLiteral("Service Request No: 12 – Überhitzung"));
    // Just the first two lines are compared, since the places for the attachments follow them in
    // the note.
    EXPECT_EQ(in.noteText.split(QStringLiteral("\r\n")).mid(0, 2),
              (QStringList{QStringLiteral("Requested: now"), QStringLiteral("Priority: 1")}));
    ASSERT_EQ(in.attachments.size(), 2);
    EXPECT_EQ(in.attachments[0].fileName, QStringLiteral("one.txt"));
    EXPECT_EQ(in.attachments[0].data, QByteArray("first file\n"));
    EXPECT_EQ(in.attachments[1].fileName, QStringLiteral("two.bin"));
    EXPECT_EQ(in.attachments[1].data, QByteArray("\0\x01\xfe\xff", 4));
}

TEST_F(SendFormTest, NoRecipientOpensTheMailSystemDialog)
{
    // Queued ahead of the send, because SendCurrentMessage opens the dialog and waits for it. The
    // callback plays the user: it finds the recipient box empty, fills it in and presses Send.
    script.Dialog(QStringLiteral("MailSendDialog"), [](QWidget* dialog) {
        EXPECT_TRUE(dialog->findChild<QLineEdit*>(QStringLiteral("To"))->text().isEmpty());
        dialog->findChild<QLineEdit*>(QStringLiteral("To"))->setText(QStringLiteral("ops@example.org"));
        dialog->findChild<QPushButton*>(QStringLiteral("Sendf"))->click();
    });
    // Built by hand because loadForm fills in a name and an address, and this case depends on
    // having neither.
    auto form = new SendForm;
    form->LoadForm();
    form->SubjectText()->setText(QStringLiteral("Template: T1"));
    form->ChooseDeliveryOption(0);
    EXPECT_TRUE(form->SendCurrentMessage());
    // The inbox is read twice, here and on the next line, and must give the same message both
    // times. Reading it this way does not use the message up.
    ASSERT_EQ(inbox(QStringLiteral("ops@example.org")).size(), 1);
    EXPECT_EQ(inbox(QStringLiteral("ops@example.org"))[0].subject, QStringLiteral("Template: T1"));
}

TEST_F(SendFormTest, BracketInAddressAndPreviewBothOpenTheDialog)
{
    // Cancelled there: nothing goes out, the caller hears of it.
    script.Dialog(QStringLiteral("MailSendDialog"), [](QWidget* dialog) {
        // An Internet address that already has a bracket gives an empty display name, so the
        // dialog opens with no recipient although the address box was filled.
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("To"))->text(), QString());
        dialog->findChild<QPushButton*>(QStringLiteral("Cancelf"))->click();
    });
    // Cancelling the dialog counts as a failed send and brings up the usual failure message, which
    // needs an answer of its own.
    script.Answer(ui::Msg::Answer::Ok);
    auto form = loadForm(1, QStringLiteral("X [smtp:x@example.org]"));
    EXPECT_FALSE(form->SendCurrentMessage());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(script.Messages()[0].text.endsWith(QStringLiteral(" (%1).").arg(mail::err::UserCancelled)));

    // MailPreview shows the dialog even with a recipient, filled in.
    orvane::deskSettings().MailPreview = 1;
    // This address has no bracket and gives a proper display name. The dialog now opens because of
    // MailPreview, and the name is already in its box.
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
    // Only "VIM" exactly is the VIM road: "" and lower-case "vim" take the
    // configured transport, also for a notice sent with no window shown.
    for (const QString& type : {QString(), QStringLiteral("vim")}) {
        SCOPED_TRACE(type.toStdString());
        orvane::deskSettings().MailType = type;
        // Both passes write to the same mailbox, so the count is taken afresh: the first pass goes
        // from 0 to 1 and the second from 1 to 2.
        const int before = inbox(QStringLiteral("u1@example.org")).size();
        auto full = loadForm(1, QStringLiteral("u1@example.org"));
        EXPECT_TRUE(full->SendCurrentMessage());
        EXPECT_FALSE(full->IsLoaded());
        EXPECT_EQ(full->Destination()->text(), QStringLiteral("U1 [smtp:u1@example.org]"));
        EXPECT_EQ(inbox(QStringLiteral("u1@example.org")).size(), before + 1);
    }
    EXPECT_TRUE(script.Messages().empty());
}

TEST_F(SendFormTest, AnEmptyMailTypeSendsWhenTheUserPressedSend)
{
    orvane::deskSettings().MailType.clear();
    auto form = loadForm(1, QStringLiteral("u1@example.org"));
    form->show();
    // A click runs the button's own checks of subject and address before sending. A direct call to
    // SendCurrentMessage would not show that this way in also works with an empty MailType.
    form->findChild<QPushButton*>(QStringLiteral("Sendf"))->click();
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_EQ(inbox(QStringLiteral("u1@example.org")).size(), 1);
}

TEST_F(SendFormTest, VimRoadSendsEveryAttachmentAndAsksNothing)
{
    // The VIM road still delivers through the configured transport, which is why the result can be
    // read from a Maildir inbox here.
    orvane::deskSettings().MailType = QStringLiteral("VIM");
    auto form = loadForm(0, QStringLiteral("ops@example.org"));
    form->AttachmentList()->addItem(file(QStringLiteral("a.txt"), "A"));
    form->AttachmentList()->addItem(file(QStringLiteral("b.txt"), "B"));
    // Makes the second file the current one. Both must still arrive, so the selection in the list
    // does not decide what is sent.
    form->AttachmentList()->setCurrentIndex(1);
    EXPECT_TRUE(form->SendCurrentMessage());
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_EQ(form->Destination()->text(), QStringLiteral("ops@example.org"));
    const auto got = inbox(QStringLiteral("ops@example.org"));
    ASSERT_EQ(got.size(), 1);
    ASSERT_EQ(got[0].attachments.size(), 2);
    EXPECT_EQ(got[0].attachments[0].data, QByteArray("A"));
    EXPECT_EQ(got[0].attachments[1].data, QByteArray("B"));
    // Compared in full, unlike the note on the other road: here no newline or spaces are added to
    // the text for the attachments.
    EXPECT_EQ(got[0].noteText, QStringLiteral("Requested: now\r\nPriority: 1"));
}

TEST_F(SendFormTest, VimRoadFailures)
{
    orvane::deskSettings().MailType = QStringLiteral("VIM");
    // An empty address: the send fails with a status.
    script.Answer(ui::Msg::Answer::Ok);
    // On the other road a missing recipient opens the mail dialog. This road asks nothing and
    // reports the NoRecipients status in a message with its own wording and no icon.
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
    // Names SMTP as the transport and gives none of its other keys, so the failure lies in the
    // setup and not in the message. It is reported with a different text, title and icon from a
    // failed status.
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
    // The second row lacks both subject and address and expects the subject message, which fixes
    // the order of the two checks. The last column is the object name of the box that must receive
    // the focus.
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
        // Set after loadForm, which has already filled in a subject. Otherwise the rows with an
        // empty subject would test nothing.
        form->SubjectText()->setText(row.subject);
        form->findChild<QPushButton*>(QStringLiteral("Sendf"))->click();
        ASSERT_EQ(script.Messages().size(), 1u);
        EXPECT_EQ(script.Messages()[0].text, row.message);
        EXPECT_EQ(script.Messages()[0].title, QStringLiteral("Send Message"));
        EXPECT_TRUE(form->IsLoaded()) << "the window stays open";
        // With no focused child the name is empty, so the comparison fails with a readable result
        // instead of following a null pointer.
        EXPECT_EQ(form->focusWidget() ? form->focusWidget()->objectName() : QString(), QLatin1String(row.focus));
        // A refused click leaves the window open, so the test has to unload it itself. After a
        // send the window has done that already.
        form->UnloadForm();
    }
    // Zero, where the failed sends in the earlier test left one mailbox, the sender's own. A
    // refused click stops before anything is created in the mail folder.
    EXPECT_EQ(mailboxCount(), 0);
}

TEST_F(SendFormTest, OptionsBrowseAndUserList)
{
    m_db->Execute(QStringLiteral("INSERT INTO Users (UserId, UserName, MailAddress) VALUES (?, ?, ?)"),
                  {QStringLiteral("U2"), QStringLiteral("User Two"), QStringLiteral("u2@example.org")});
    auto form = loadForm(1, QStringLiteral("u1@example.org"), QStringLiteral("0123"));
    // Moves from Internet mail to fax and then to local mail. On each click the address box takes
    // the tag of the chosen option: first "0123", then the mail address.
    form->DeliveryOption(2)->click();
    EXPECT_EQ(form->AddressText()->text(), QStringLiteral("0123"));
    form->DeliveryOption(0)->click();
    EXPECT_EQ(form->AddressText()->text(), QStringLiteral("u1@example.org"));

    // The queued files are used in order, one for each click on Browse: the first click picks a
    // file and the second is cancelled.
    script.File(file(QStringLiteral("picked.txt"), "p"));
    script.File(QString());   // cancelled: nothing added
    form->findChild<QPushButton*>(QStringLiteral("Browsef"))->click();
    form->findChild<QPushButton*>(QStringLiteral("Browsef"))->click();
    ASSERT_EQ(form->AttachmentList()->count(), 1);
    EXPECT_EQ(form->AttachmentList()->currentIndex(), 0);
    EXPECT_EQ(script.AskedItems().at(0).title, QStringLiteral("Select Message Attachments"));

    QString finderAnswer = QStringLiteral("U1");
    // Stands in for the finder dialog and receives the current user id as its starting text. The
    // answer is captured by reference, so changing finderAnswer below changes what the next click
    // returns.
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
    // The fax tag is emptied. Otherwise the previous user's number "0123" would stay behind and a
    // fax could go to the wrong person.
    EXPECT_TRUE(form->DeliveryTag(2).isEmpty());
    EXPECT_EQ(form->AddressText()->text(), QStringLiteral("u1@example.org")) << "kept until an option is clicked";
    // The finder is static, and its lambda refers to local variables of this test. Left in place,
    // it would be called with dead references by a later test.
    SendForm::SetUserFinder({});
    form->UnloadForm();
}

// User List... runs the desk's value finder over Users by user id, started
// from the text of SendName (through the main window's tag).
TEST_F(SendFormTest, UserListRunsTheValueFinder)
{
    for (const auto& [id, name, address] : {std::tuple{"U1", "User One", "u1@example.org"},
                                            std::tuple{"U2", "User Two", "u2@example.org"}})
        m_db->Execute(QStringLiteral("INSERT INTO Users (UserId, UserName, MailAddress) VALUES (?, ?, ?)"),
                      {QString::fromLatin1(id), QString::fromLatin1(name), QString::fromLatin1(address)});
    // The search text travels through the tag of a window named MainForm, so one has to exist
    // before the button is clicked.
    auto* main = new ui::Form;
    main->setObjectName(QStringLiteral("MainForm"));
    main->LoadForm();
    auto form = loadForm(0, QStringLiteral("u1@example.org"));

    struct Row {
        const char* name;
        QString typed;      // "": the finder is closed
        QString sendName;   // afterwards
        QString customer;
    };
    // The rows share one window and build on each other. The first two must leave U1 in place, and
    // the change to U2 comes last because the checks after the loop look for that user's tags.
    const std::vector<Row> rows = {
        {"the same id again", QStringLiteral("U1"), QStringLiteral("U1"), QStringLiteral("User One")},
        {"closed", QString(), QStringLiteral("U1"), QStringLiteral("User One")},
        {"another user", QStringLiteral("U2"), QStringLiteral("U2"), QStringLiteral("User Two")},
    };
    for (const Row& row : rows) {
        const QString before = form->SendName()->text();
        // The expectations inside the callback say nothing if the dialog never opens. This flag
        // lets the test notice that.
        bool asked = false;
        script.Dialog(QStringLiteral("FindValue"), [&](QWidget* w) {
            asked = true;
            auto* finder = static_cast<orvane::FindValue*>(w);
            EXPECT_EQ(finder->Tag(), QStringLiteral("Users"));
            EXPECT_EQ(finder->Caption(), QStringLiteral("Find User Id"));
            EXPECT_EQ(finder->fieldname()->text(), QStringLiteral("User Id"));
            EXPECT_EQ(main->Tag(), before) << "the first search text";
            // Shown with its corner over the user id box, not centred.
            EXPECT_TRUE(finder->isVisible());
            // mapTo gives the place of the user id box inside the form, and adding the form's own
            // position turns it into a screen position. With the form at (100, 50) and the box at
            // (20, 30), the finder belongs at (120, 80).
            EXPECT_EQ(finder->pos(), form->pos() + form->SendName()->mapTo(form.data(), QPoint(0, 0)));
            if (row.typed.isEmpty()) {
                finder->closef()->click();
                return;
            }
            finder->fieldvalue()->setText(row.typed);
            finder->selectf()->click();
        });
        form->findChild<QPushButton*>(QStringLiteral("SelectContact"))->click();
        EXPECT_TRUE(asked) << row.name;
        EXPECT_EQ(form->SendName()->text(), row.sendName) << row.name;
        EXPECT_EQ(form->CustomerName()->text(), row.customer) << row.name;
    }
    EXPECT_EQ(form->DeliveryTag(0), QStringLiteral("u2@example.org"));
    EXPECT_TRUE(form->DeliveryTag(2).isEmpty());
    form->UnloadForm();
    main->UnloadForm();
    delete main;
}

TEST_F(SendFormTest, LocalNamesResolveThroughTheUsersTable)
{
    // The name typed as a local address is looked up as UserName, and the mail goes to that row's
    // MailAddress. The apostrophe and the comma check that the name is matched whole: one could
    // end an SQL literal, the other could be taken for a separator between recipients.
    m_db->Execute(QStringLiteral("INSERT INTO Users (UserId, UserName, MailAddress) VALUES (?, ?, ?)"),
                  {QStringLiteral("U7"), QStringLiteral("O'Brien, Pat"), QStringLiteral("pat@example.org")});
    auto form = loadForm(0, QStringLiteral("O'Brien, Pat"));
    EXPECT_TRUE(form->SendCurrentMessage());
    EXPECT_EQ(inbox(QStringLiteral("pat@example.org")).size(), 1);
}

} // namespace

namespace {

// The mail system's send dialog as a user sees it: every text under or
// beside its own label, nothing covering another, the whole subject shown.
TEST(MailSendDialogLayout, TheTextSitsUnderItsOwnLabelAndTheSubjectShowsWhole)
{
    // 64 characters, the most the Send Message window's subject takes.
    const QString subject = QStringLiteral("Service Request Allocation: 104233 - Printer jams on floor 3 now");
    // Guards the sample text: an edit that shortened it would quietly weaken the width check
    // further down.
    ASSERT_EQ(subject.size(), 64);
    // Opened on a short one, the box still has room for a long one typed in.
    orvane::MailSendDialog dialog(nullptr, QStringLiteral("U1 [smtp:u1@example.org]"), QStringLiteral("Template: T1"),
                                  QStringLiteral("Line one\nLine two"),
                                  {QStringLiteral("/tmp/one.txt"), QStringLiteral("/tmp/two.pdf")});
    dialog.show();
    // Showing the dialog and handling the pending events lets the layout settle. Positions read
    // earlier could still be default values.
    QCoreApplication::processEvents();

    // Finds a label by its buddy, the field that its "&" shortcut jumps to, and not by its
    // position. A field without such a label gives null.
    const auto labelOf = [&](QWidget* field) -> QLabel* {
        for (QLabel* l : dialog.findChildren<QLabel*>())
            if (l->buddy() == field)
                return l;
        return nullptr;
    };
    // A widget's own position is relative to its parent. Mapping to the dialog puts all rectangles
    // in one coordinate system, so that they can be compared even under different parents.
    const auto at = [&](QWidget* w) { return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()); };
    auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("NoteText"));
    auto* subjectBox = dialog.findChild<QLineEdit*>(QStringLiteral("Subject"));
    auto* attachments = dialog.findChild<QLabel*>(QStringLiteral("Attachments"));
    ASSERT_TRUE(text && subjectBox && attachments);
    QLabel* attachmentsCaption = nullptr;
    // This caption is found by its text and not through a buddy. The names of the attached files
    // are in a second label, called Attachments.
    for (QLabel* l : dialog.findChildren<QLabel*>())
        if (l->text() == QStringLiteral("Attachments:"))
            attachmentsCaption = l;
    ASSERT_NE(attachmentsCaption, nullptr);

    // The first pass measures the dialog at its opening size. The resize at the end of that pass
    // prepares the second, which repeats the same checks on the larger window.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as opened" : "made wider and taller");
        QLabel* textLabel = labelOf(text);
        ASSERT_NE(textLabel, nullptr) << "the message text has a label of its own";
        EXPECT_EQ(textLabel->text(), QStringLiteral("&Message Text:"));
        // QRect's bottom() is the last row inside the rectangle. A label from 10 to 29 directly
        // above a text box that starts at 30 gives 29 and 30, which passes.
        EXPECT_LE(at(textLabel).bottom(), at(text).top()) << "its label above it";
        // The two overlap sideways when each begins before the other ends. A label from 10 to 90
        // over a text box from 10 to 400 passes; one from 410 to 490 would not.
        EXPECT_TRUE(at(textLabel).left() <= at(text).right() && at(text).left() <= at(textLabel).right());
        EXPECT_GT(at(attachmentsCaption).top(), at(text).bottom()) << "the attachments come after the text";
        EXPECT_GT(at(attachments).top(), at(text).bottom());
        EXPECT_EQ(attachments->text(), QStringLiteral("one.txt; two.pdf"));
        // The casts give both entries the type QWidget*, which the braced list needs in order to
        // have a single element type.
        for (QWidget* field : {static_cast<QWidget*>(dialog.findChild<QLineEdit*>(QStringLiteral("To"))),
                               static_cast<QWidget*>(subjectBox)}) {
            QLabel* l = labelOf(field);
            ASSERT_NE(l, nullptr) << field->objectName().toStdString();
            EXPECT_LE(at(l).right(), at(field).left());
            EXPECT_FALSE(at(l).intersects(at(text)));
        }
        // The subject box reaches across the window as the text does, and
        // the whole subject fits in it.
        EXPECT_EQ(at(subjectBox).right(), at(text).right());
        // Measures the 64-character subject in the box's own font, although the dialog was opened
        // with a short one. It must fit with 12 pixels to spare: a text 400 pixels wide needs a
        // box of at least 412.
        EXPECT_GE(subjectBox->width() - 12, subjectBox->fontMetrics().horizontalAdvance(subject))
            << "box " << subjectBox->width() << " px";
        EXPECT_LE(at(text).right(), dialog.width());
        EXPECT_LE(at(attachments).bottom(), dialog.height());
        dialog.resize(dialog.width() + 200, dialog.height() + 150);
        QCoreApplication::processEvents();
    }
}

} // namespace
