// The server window and the parameters window, driven through the message
// seam with a settings file of the test's own.
#include "ServerFixture.h"

#include "common/IniManager.h"
#include "mailserver/MainForm.h"
#include "mailserver/Params.h"
#include "mailserver/PasswordVault.h"
#include "ui/testing/ScriptExpect.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <utility>
#include <vector>

namespace {

// QApplication keeps references to argc and argv for its whole life, so both are static. One
// application serves all tests in the process and is not deleted; a second one may not be created
// while it exists.
void EnsureApp()
{
    static int argc = 1;
    static char name[] = "test_mailserver";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
}

class Windows : public mstest::ServerFixture {
protected:
    void SetUp() override
    {
        EnsureApp();
        ServerFixture::SetUp();
        // A MainForm brings a server of its own over the same database, so the fixture's server is
        // dropped first. The server pointer is null in these tests; they go through form.Server()
        // instead.
        server.reset();
        // Both variables must point into the temporary folder before the first settings value is
        // written, or the tests would write to the settings of the user who runs them. They stay
        // set after a test, and the next SetUp turns them to its own folder.
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", dir.filePath(QStringLiteral("run")).toUtf8());
        // DBPath names the folder that holds the database, not the file itself.
        orvane::WriteIniValue(QStringLiteral("Orvane"), QStringLiteral("DBPath"), dir.path());
    }
    void TearDown() override
    {
        EXPECT_NO_UNEXPECTED_DIALOGS(script);
        ServerFixture::TearDown();
    }
    // Reads the stored setting rather than the window or the parameters in memory, so a check with
    // it shows that a save has reached the settings file.
    QString Ini(const QString& key)
    {
        return orvane::ReadIniValue(QStringLiteral("Responder"), key, QStringLiteral("S"));
    }
    // Uses EXPECT because ASSERT works only in functions that return void. A wrong name or widget
    // type is therefore reported here, by name, before the null pointer goes back to the caller.
    template <typename T>
    static T* Child(QWidget& w, const char* name)
    {
        T* child = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    ui::MessageScript script;
};

TEST_F(Windows, StartIsRefusedUntilTheParametersAreSet)
{
    orvane::MainForm form;
    form.LoadForm();
    form.NotifyActivated();
    ASSERT_TRUE(form.Server().TablesOpen());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Orvane 3.3 Email Server"));
    // The timer is active from activation on, before any start. Whether a tick does any work
    // depends on the running state, which the next test checks by firing the timer while the
    // server is stopped.
    EXPECT_TRUE(form.Timer1()->isActive());
    EXPECT_EQ(form.Timer1()->interval(), 5000);

    // The answer has to be queued before the click, because the message is raised and answered
    // inside click(). The first click finds no user; the second, with the user set, gets as far as
    // the missing headers, which shows the order of the two checks.
    script.Answer(ui::Msg::Answer::Ok);
    Child<QPushButton>(form, "cmdButton(1)")->click();
    form.Parameters().User = QStringLiteral("helpdesk@example.org");
    script.Answer(ui::Msg::Answer::Ok);
    Child<QPushButton>(form, "cmdButton(1)")->click();
    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Unable to start process.  Use the Set Parameters function to set email user details."));
    EXPECT_EQ(asked[1].text, QStringLiteral("Unable to start process.  Use the Set Parameters function to define one or "
                                            "more message headers."));
    EXPECT_EQ(asked[1].title, QStringLiteral("Start Process"));
    EXPECT_FALSE(form.IsRunning());
    EXPECT_EQ(Child<QLabel>(form, "ProcessStatus")->text(), QStringLiteral("Stopped"));
}

TEST_F(Windows, RunningTicksProcessTheInboxAndCountersSurviveStopAndStart)
{
    orvane::MainForm form;
    // The mailbox is put in before LoadForm and the start, so that the form signs on to the fake
    // one and the test can see signedOn change.
    form.UseMailbox(&mailbox);
    form.LoadForm();
    form.NotifyActivated();
    form.Parameters().User = mailbox.own;
    form.Parameters().Header[2] = QStringLiteral("Request Update");  // one header is enough
    form.Parameters().Header[0] = QStringLiteral("New Request");
    Child<QPushButton>(form, "cmdButton(1)")->click();
    ASSERT_TRUE(form.IsRunning());
    EXPECT_TRUE(mailbox.signedOn);

    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("one")));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("???"), QStringLiteral("two")));
    // Emits the timer's signal by hand instead of waiting five seconds. The direct connection runs
    // the tick before this call returns, so the labels can be checked at once.
    QMetaObject::invokeMethod(form.Timer1(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(Child<QLabel>(form, "ReqCounter(0)")->text(), QStringLiteral("1"));
    EXPECT_EQ(Child<QLabel>(form, "ReqCounter(4)")->text(), QStringLiteral("1"));
    EXPECT_EQ(Child<QLabel>(form, "StatusLine")->text(), QStringLiteral("Waiting for expiry of wait period..."));

    Child<QPushButton>(form, "cmdButton(2)")->click();
    EXPECT_FALSE(form.IsRunning());
    EXPECT_EQ(Child<QLabel>(form, "StatusLine")->text(), QStringLiteral("Stopped."));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("three")));
    QMetaObject::invokeMethod(form.Timer1(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 1);  // stopped: nothing done

    // The message delivered while the server was stopped is still unmarked, so the first tick
    // after the restart picks it up. Counter 0 goes from 1 to 2; a restart that cleared the
    // counters would show 1 here.
    Child<QPushButton>(form, "cmdButton(1)")->click();
    QMetaObject::invokeMethod(form.Timer1(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(Child<QLabel>(form, "ReqCounter(0)")->text(), QStringLiteral("2"));
    form.UnloadForm();
    EXPECT_FALSE(mailbox.signedOn);
    EXPECT_FALSE(form.Server().TablesOpen());
}

// No mail settings at all: the server reads the Maildir inbox in the folder
// "Mail" beside the database, where the desk programs deliver by default.
TEST_F(Windows, WithoutMailSettingsTheInboxIsBesideTheDatabase)
{
    // The folder is named after the address that is later set as the User parameter, and Maildir
    // keeps unseen mail in its "new" folder, so the file must lie exactly there to be found.
    const QString inbox = dir.filePath(QStringLiteral("Mail/helpdesk@example.org/new"));
    ASSERT_TRUE(QDir().mkpath(inbox));
    QFile file(inbox + QStringLiteral("/1700000001.1.test"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("From: Ann Archer <ann@example.org>\r\nTo: helpdesk@example.org\r\nSubject: New Request\r\n"
               "Message-ID: <window-1@example.org>\r\n\r\nScreen is black\r\n");
    file.close();

    orvane::MainForm form;
    form.LoadForm();
    form.NotifyActivated();
    form.Parameters().User = QStringLiteral("helpdesk@example.org");
    form.Parameters().Header[0] = QStringLiteral("New Request");
    Child<QPushButton>(form, "cmdButton(1)")->click();
    ASSERT_TRUE(form.IsRunning());
    QMetaObject::invokeMethod(form.Timer1(), "timeout", Qt::DirectConnection);

    // The body is stored with its closing line end, so the bound text needs the \r\n too. Without
    // a matching row Scalar gives an empty text, and the comparison with "ann" fails.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT UserId FROM Current_Requests WHERE Description = ?"),
                     {QStringLiteral("Screen is black\r\n")})
                  .toString(),
              QStringLiteral("ann"));
    EXPECT_EQ(Child<QLabel>(form, "ReqCounter(0)")->text(), QStringLiteral("1"));
    // A processed message has to leave "new", or the next tick would read it as unseen mail and
    // enter the request again.
    EXPECT_TRUE(QDir(inbox).isEmpty());
    EXPECT_EQ(Child<QLabel>(form, "MailSource")->text(),
              QStringLiteral("Mail folder ") + dir.filePath(QStringLiteral("Mail/helpdesk@example.org")));
    form.UnloadForm();
}

TEST_F(Windows, TheStatusPanelNamesTheMailboxOrServerItReads)
{
    struct Row {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        QString shown;
    };
    // The rows also pin the fall-backs. With no ImapUser, SmtpUser is shown ("desk"); without port
    // and mailbox, 993 and INBOX appear, which 1143 and Helpdesk replace in the fourth row.
    // ImapSecurity does not show in the text.
    const std::vector<Row> rows = {
        {"no settings: the folder beside the database", {}, QStringLiteral("Mail folder ") + dir.filePath(QStringLiteral("Mail"))},
        {"a mail folder of its own",
         {{"MailRoot", "/srv/mail"}, {"Address", "helpdesk@example.org"}},
         QStringLiteral("Mail folder /srv/mail/helpdesk@example.org")},
        {"an IMAP server with its defaults",
         {{"Transport", "smtp"}, {"SmtpHost", "smtp.example.org"}, {"ImapHost", "imap.example.org"},
          {"ImapUser", "helpdesk@example.org"}},
         QStringLiteral("IMAP INBOX on imap.example.org:993 as helpdesk@example.org")},
        {"an IMAP server with port, security and mailbox set",
         {{"Transport", "smtp"}, {"SmtpHost", "smtp.example.org"}, {"SmtpUser", "desk"},
          {"ImapHost", "imap.example.org"}, {"ImapPort", "1143"}, {"ImapSecurity", "starttls"},
          {"ImapMailbox", "Helpdesk"}},
         QStringLiteral("IMAP Helpdesk on imap.example.org:1143 as desk")},
        {"SMTP with no IMAP server", {{"Transport", "smtp"}, {"SmtpHost", "smtp.example.org"}},
         QStringLiteral("No IMAP server is set: sending only")},
    };
    const char* keys[] = {"Transport", "MailRoot", "Address", "SmtpHost", "SmtpUser",
                          "ImapHost", "ImapPort", "ImapSecurity", "ImapUser", "ImapMailbox"};
    // All rows write to one settings file, so every key is blanked before a row sets its own.
    // Otherwise the last row would inherit ImapHost from the row before and show an IMAP server
    // instead of "sending only". A key added to a row must be added to keys as well.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* key : keys)
            orvane::WriteIniValue(QStringLiteral("MailTransport"), QString::fromLatin1(key), QString());
        for (const auto& [key, value] : row.settings)
            orvane::WriteIniValue(QStringLiteral("MailTransport"), QString::fromLatin1(key), QString::fromLatin1(value));
        orvane::MainForm form;
        form.LoadForm();
        form.NotifyActivated();
        EXPECT_EQ(Child<QLabel>(form, "MailSource")->text(), row.shown);
        form.UnloadForm();
    }
}

TEST_F(Windows, BothWindowsKeepTheirSizeAndHaveNoMaximiseButton)
{
    orvane::MainForm form;
    form.LoadForm();
    form.show();
    orvane::PasswordVault vault(dir.filePath(QStringLiteral("config/OVESVR.KEY")));
    orvane::Params params(form.Parameters(), vault, dir.path());
    params.LoadForm();
    params.show();
    // The casts give both pointers one type, which the braced list needs. Equal minimum and
    // maximum sizes are what keeps a window from being resized.
    for (QWidget* w : {static_cast<QWidget*>(&form), static_cast<QWidget*>(&params)}) {
        QApplication::processEvents();
        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << w->objectName().toStdString();
        EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) << w->objectName().toStdString();
    }
    params.UnloadForm();
    form.UnloadForm();
}

TEST_F(Windows, MissingDatabaseEndsTheStartWithItsMessage)
{
    // Overrides the path written by SetUp, and must come before the form loads. The folder does
    // not exist, so activation ends in a single message and the form unloads itself; that is why
    // no UnloadForm follows.
    orvane::WriteIniValue(QStringLiteral("Orvane"), QStringLiteral("DBPath"), dir.filePath(QStringLiteral("nowhere")));
    script.Answer(ui::Msg::Answer::Ok);
    orvane::MainForm form;
    form.LoadForm();
    form.NotifyActivated();
    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Start Auto Responder"));
    EXPECT_EQ(asked[0].text, QStringLiteral("Unable to start auto responder.\n\nCannot locate ORVANE3.MDB file in path: ")
                                 + dir.filePath(QStringLiteral("nowhere")));
    EXPECT_FALSE(form.IsLoaded());
}

TEST_F(Windows, AFailedSignOnOnASecondStartLeavesTheServerStopped)
{
    // Signs on once and refuses from then on, as when a password changes while the server runs. It
    // is declared before the form, which only gets a pointer to it, so it outlives the form.
    struct RefusingMailbox : mstest::FakeMailbox {
        int tries = 0;
        mail::Status SignOn() override
        {
            if (++tries == 1)
                return FakeMailbox::SignOn();
            signedOn = false;
            return mail::Status::failure(mail::err::LoginFailed, QStringLiteral("Password refused."));
        }
    } box;
    orvane::MainForm form;
    form.UseMailbox(&box);
    form.LoadForm();
    form.NotifyActivated();
    form.Parameters().User = box.own;
    form.Parameters().Header[0] = QStringLiteral("New Request");
    Child<QPushButton>(form, "cmdButton(1)")->click();
    ASSERT_TRUE(form.IsRunning());
    script.Answer(ui::Msg::Answer::Ok);
    // Pressing Start while already running signs on again. The refusal must end the running state
    // left by the first start, not just show the message.
    Child<QPushButton>(form, "cmdButton(1)")->click();
    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Email Login"));
    EXPECT_EQ(asked[0].text,
              QStringLiteral("An error occurred while trying to login to the email system.\n\nPassword refused."));
    EXPECT_FALSE(form.IsRunning());
    EXPECT_EQ(Child<QLabel>(form, "ProcessStatus")->text(), QStringLiteral("Stopped"));
    form.UnloadForm();
}

TEST_F(Windows, EnterPressesSaveInTheParametersWindow)
{
    orvane::ResponderParams memory;
    orvane::PasswordVault vault(dir.filePath(QStringLiteral("config/OVESVR.KEY")));
    orvane::Params params(memory, vault, dir.path());
    params.ShowModeless();
    // Keyboard focus needs an active window, so the test waits for that before it sends the key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&params));
    params.NotifyActivated();
    auto* login = Child<QLineEdit>(params, "LoginName");
    login->setText(QStringLiteral("desk@example.org"));
    // All four headers are filled because an empty one raises a warning, and this test has no
    // answers queued.
    for (int i = 0; i < 4; ++i)
        params.findChild<QLineEdit*>(QStringLiteral("HeaderText(%1)").arg(i))->setText(QStringLiteral("H%1").arg(i));
    login->setFocus();
    QTest::keyClick(login, Qt::Key_Return);
    EXPECT_EQ(Ini(QStringLiteral("User")), QStringLiteral("desk@example.org"));
    EXPECT_EQ(memory.Header[3], QStringLiteral("H3"));
    EXPECT_FALSE(params.IsLoaded());
}

TEST_F(Windows, ParametersWindowSavesWithTheMaskedPasswordSealed)
{
    orvane::ResponderParams memory;
    // No field in this test touches this text, so finding it unchanged after the save shows that
    // saving keeps what was not edited.
    memory.StdResponseText = QStringLiteral("kept");
    orvane::PasswordVault vault(dir.filePath(QStringLiteral("config/OVESVR.KEY")));
    orvane::Params params(memory, vault, dir.path());
    params.LoadForm();
    params.NotifyActivated();
    Child<QLineEdit>(params, "LoginName")->setText(QStringLiteral("helpdesk@example.org"));
    Child<QLineEdit>(params, "LoginPassword")->setText(QStringLiteral("pa55"));
    Child<QLineEdit>(params, "HeaderText(0)")->setText(QStringLiteral("NEW"));
    Child<QCheckBox>(params, "Confirmation")->setChecked(true);
    // Three warnings for the three empty headers, each answered OK.
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok);
    ASSERT_TRUE(params.SaveParameters());
    EXPECT_EQ(Child<QLineEdit>(params, "LoginPassword")->echoMode(), QLineEdit::Password);

    EXPECT_EQ(Ini(QStringLiteral("User")), QStringLiteral("helpdesk@example.org"));
    // The settings file gets the password only in sealed form, while the parameters in memory keep
    // the plain text that signing on needs.
    EXPECT_TRUE(orvane::PasswordVault::IsProtected(Ini(QStringLiteral("Password"))));
    EXPECT_EQ(Ini(QStringLiteral("Confirmation")), QStringLiteral("1"));
    EXPECT_EQ(memory.Password, QStringLiteral("pa55"));
    EXPECT_EQ(memory.StdResponseText, QStringLiteral("kept"));

    // A new window shows what memory holds; the template list reads Templates.
    database->Execute(QStringLiteral("INSERT INTO Templates (TemplateName) VALUES ('Printer')"));
    // The second window is built over the same memory object and shows the password in plain text
    // from there. The template row is inserted before the list is loaded, so the list has exactly
    // one entry.
    orvane::Params again(memory, vault, dir.path());
    again.LoadForm();
    again.NotifyActivated();
    EXPECT_EQ(Child<QLineEdit>(again, "LoginPassword")->text(), QStringLiteral("pa55"));
    EXPECT_TRUE(again.LoadResponderTemplates());
    EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("TemplateList"))->count(), 1);
}

} // namespace
