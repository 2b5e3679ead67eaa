/*
 * Sends notices and messages about one service request and reads back what really arrived. Each
 * test sets the mail settings, scripts the windows that will come up, calls one of the send
 * functions, and then compares the mailbox, the shown messages and the recorded audit types. Mail
 * goes to a Maildir folder by default, or to an SMTP server on the loopback address once the INI
 * file names that transport. The send functions answer true and call the audit writer only when
 * the mail went out, so the return value and `audits` are checked together. Scripted answers and
 * dialogs must be queued before the call that needs them.
 */
#include "desk/requests/RequestMail.h"
#include "mail/MailSession.h"
#include "mail/Mime.h"
#include "mail/TestServers.h"
#include "support/WorkstationTest.h"

#include "common/SendForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace orvane::requests;

namespace {

// A desk workstation with mail (MailType MAPI) whose ORVANE3.INI names no
// transport, logged in as desk@example.org; a support person Bob Smith
// (user BSMITH, bob@example.org) in work group HW and the user ALEE.
class NoticeMailTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before the database and settings are used.
        if (HasFatalFailure())
            return;
        orvane::deskSettings().MailType = QStringLiteral("MAPI");
        openSession(QStringLiteral("desk@example.org"));
        execute("INSERT INTO Users (UserId, UserName, MailAddress) VALUES ('ALEE', 'Ann Lee', 'ann@example.org')");
        execute("INSERT INTO Users (UserId, UserName, MailAddress) VALUES ('BSMITH', 'Bob Smith', 'bob@example.org')");
        execute("INSERT INTO Personnel (Name, WorkGroup, UserId, AutoNotify) VALUES ('Bob Smith', 'HW', 'BSMITH', -1)");
        execute("INSERT INTO Work_Groups (WorkGroup, GroupName) VALUES ('HW', 'Hardware Team')");
        request.requestNo = QStringLiteral("42");
        request.requestNoLabel = QStringLiteral("42");
        request.requested = QStringLiteral("6/3/2024 9:15:00 AM");
        request.allocated = QStringLiteral("6/3/2024 9:30:00 AM");
        request.userId = QStringLiteral("ALEE");
        request.workGroup = QStringLiteral("HW");
        request.personnel = QStringLiteral("Bob Smith");
        request.description = QStringLiteral("Printer jams");
    }

    // The keys go to the MailTransport section of the INI file. A test that never calls this
    // leaves the section unset and so gets the Maildir default.
    void setTransport(const QList<QPair<QString, QString>>& keys)
    {
        for (const auto& [key, value] : keys)
            orvane::WriteIniValue(QStringLiteral("MailTransport"), key, value);
    }
    // What arrived in one mailbox of the default Maildir beside the database.
    QList<mail::IncomingMessage> inbox(const QString& address) const
    {
        mail::TransportConfig c;
        c.mailRoot = QDir(dataFolder()).filePath(QStringLiteral("Mail"));
        c.address = address;
        mail::Session s(c);
        QList<mail::IncomingMessage> out;
        if (s.signOn().ok())
            s.fetchUnread(out);
        return out;
    }
    // The returned writer holds `this` and appends to `audits`, so it must not be used after the
    // fixture is gone.
    AuditWriter recorder()
    {
        return [this](int type) { audits.push_back(type); };
    }
    // Destroys at once the objects that were handed to deleteLater. The tests do not return to an
    // event loop between two sends, so without this a closed form could still exist when the next
    // one is scripted.
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    RequestTexts request;
    std::vector<int> audits;
};

} // namespace

TEST_F(NoticeMailTest, WithNoMailSetUpTheMaildirDefaultReceivesTheNotice)
{
    // The null pointer stands where a parent window could be given. The address is not in the
    // request: it is looked up from the name Bob Smith.
    EXPECT_TRUE(SendAllocationNotice(request, nullptr, recorder()));
    const auto got = inbox(QStringLiteral("bob@example.org"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].subject, QStringLiteral("Service Request Allocation: 42"));
    EXPECT_TRUE(got[0].noteText.startsWith(QStringLiteral("Requested: 6/3/2024 9:15:00 AM\r\nAllocated: 6/3/2024 9:30:00 AM\r\n")))
        << got[0].noteText.left(80).toStdString();
    // Type 7 is recorded for mail to the support person, type 8 for mail to the user who reported
    // the request.
    EXPECT_EQ(audits, std::vector<int>{7});
}

TEST_F(NoticeMailTest, RealSmtpServerOnLoopbackReceivesOneNotice)
{
    if (!SmtpProcess::available())
        GTEST_SKIP() << "aiosmtpd is not installed";
    const QString spool = m_dir.filePath(QStringLiteral("spool"));
    QDir().mkpath(spool);
    SmtpProcess server;
    // The server has to be running before the transport is written, because its port goes into the
    // settings.
    ASSERT_TRUE(server.start(spool));
    setTransport({{QStringLiteral("Transport"), QStringLiteral("smtp")},
                  {QStringLiteral("SmtpHost"), QStringLiteral("127.0.0.1")},
                  {QStringLiteral("SmtpPort"), QString::number(server.port())},
                  {QStringLiteral("SmtpSecurity"), QStringLiteral("none")},
                  {QStringLiteral("Timeout"), QStringLiteral("5")}});
    EXPECT_TRUE(SendUserNotice(UserNoticeKind::InProgress, request, nullptr, recorder()));
    const QList<QByteArray> got = server.received(1);
    ASSERT_EQ(got.size(), 1);
    mail::IncomingMessage in;
    // The raw bytes are parsed for subject and text, while the envelope line below is looked for
    // in the bytes themselves: it shows whom the server was told to deliver to.
    ASSERT_TRUE(mail::parseMessage(got[0], in).ok());
    EXPECT_TRUE(got[0].contains("X-Envelope-To: ann@example.org\r\n")) << got[0].left(200).constData();
    EXPECT_EQ(in.subject, QStringLiteral("Service Request No: 42"));
    EXPECT_TRUE(in.noteText.startsWith(QStringLiteral(
        "The following service request reported by you has been allocated to a support person and work is in progress:\r\n\r\n")));
    EXPECT_EQ(audits, std::vector<int>{8});
}

// A notice that did not go out leaves no audit row, and the user hears why.
TEST_F(NoticeMailTest, UnsentNoticesRecordNothing)
{
    // `messageStart` holds only the opening of the expected message; what follows it is not
    // compared. Both rows point at a port where no server listens and differ in the mail type, so
    // an empty type must fail in the same way as MAPI.
    struct Row {
        const char* name;
        QString mailType;
        QList<QPair<QString, QString>> transport;
        const char* messageStart;
    };
    const std::vector<Row> rows = {
        {"empty mail type, server not there", QString(),
         {{QStringLiteral("Transport"), QStringLiteral("smtp")},
          {QStringLiteral("SmtpHost"), QStringLiteral("127.0.0.1")},
          {QStringLiteral("SmtpPort"), QString::number(unusedPort())},
          {QStringLiteral("SmtpSecurity"), QStringLiteral("none")},
          {QStringLiteral("Timeout"), QStringLiteral("5")}},
         "An error occurred trying to send current MAPI message.\n\n"},
        {"server not there", QStringLiteral("MAPI"),
         {{QStringLiteral("Transport"), QStringLiteral("smtp")},
          {QStringLiteral("SmtpHost"), QStringLiteral("127.0.0.1")},
          {QStringLiteral("SmtpPort"), QString::number(unusedPort())},
          {QStringLiteral("SmtpSecurity"), QStringLiteral("none")},
          {QStringLiteral("Timeout"), QStringLiteral("5")}},
         "An error occurred trying to send current MAPI message.\n\n"},
    };
    for (const Row& row : rows) {
        // Messages and audits of the row before are dropped, so that the count of one message
        // below belongs to this row alone.
        script.Clear();
        audits.clear();
        orvane::deskSettings().MailType = row.mailType;
        setTransport(row.transport);
        script.Answer(ui::Msg::Answer::Ok);
        EXPECT_FALSE(SendAllocationNotice(request, nullptr, recorder())) << row.name;
        EXPECT_TRUE(audits.empty()) << row.name;
        const auto shown = script.Messages();
        ASSERT_EQ(shown.size(), 1u) << row.name;
        EXPECT_TRUE(shown[0].text.startsWith(QString::fromLatin1(row.messageStart))) << shown[0].text.toStdString();
        flushDeletes();
    }
}

TEST_F(NoticeMailTest, PreviewLetsTheOperatorSendOrCancel)
{
    // With the preview on, the notice first opens in SendForm, and nothing leaves until the
    // operator clicks Sendf. Cancelling counts as not sent: false is returned, with no audit and
    // no mail.
    orvane::deskSettings().ApplicationPreview = 1;
    script.Dialog(QStringLiteral("SendForm"), [](QWidget* w) {
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("AddressText"))->text(), QStringLiteral("bob@example.org"));
        w->findChild<QPushButton*>(QStringLiteral("Cancelf"))->click();
    });
    EXPECT_FALSE(SendAllocationNotice(request, nullptr, recorder()));
    EXPECT_TRUE(audits.empty());
    EXPECT_TRUE(inbox(QStringLiteral("bob@example.org")).isEmpty());
    // The cancelled form must be gone before the second one is awaited under the same name.
    flushDeletes();

    script.Dialog(QStringLiteral("SendForm"), [](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("Sendf"))->click(); });
    EXPECT_TRUE(SendAllocationNotice(request, nullptr, recorder()));
    EXPECT_EQ(audits, std::vector<int>{7});
    // One message after two attempts: only the confirmed one was delivered.
    EXPECT_EQ(inbox(QStringLiteral("bob@example.org")).size(), 1);
}

TEST_F(NoticeMailTest, RequestMessageGoesWhereTheDestinationSays)
{
    request.escalationId = QStringLiteral("ESC1");
    // Cancelled: nothing is sent, nothing recorded.
    script.Dialog(QStringLiteral("MsgDest"), [](QWidget* w) {
        // The labels show the request's own user, person and escalation list in brackets. The
        // ampersand marks the shortcut letter and is part of what text() returns.
        EXPECT_EQ(w->findChild<QRadioButton*>(QStringLiteral("SendOption(0)"))->text(),
                  QStringLiteral("&User who reported the service request [ALEE]"));
        EXPECT_EQ(w->findChild<QRadioButton*>(QStringLiteral("SendOption(1)"))->text(),
                  QStringLiteral("&Person who has been allocated the request [Bob Smith]"));
        EXPECT_EQ(w->findChild<QRadioButton*>(QStringLiteral("SendOption(2)"))->text(),
                  QStringLiteral("People on the &escalation list [ESC1]"));
        EXPECT_EQ(w->findChild<QRadioButton*>(QStringLiteral("SendOption(3)"))->text(), QStringLiteral("Other &destination"));
        w->findChild<QPushButton*>(QStringLiteral("Cancelf"))->click();
    });
    EXPECT_FALSE(SendRequestMessage(request, nullptr, recorder()));
    EXPECT_TRUE(audits.empty());
    flushDeletes();

    // Builds a dialog action for one option: choose(1) checks SendOption(1) and confirms with okf.
    // The number is captured by value, as the action runs after choose has returned.
    const auto choose = [](int option) {
        return [option](QWidget* w) {
            w->findChild<QRadioButton*>(QStringLiteral("SendOption(%1)").arg(option))->setChecked(true);
            w->findChild<QPushButton*>(QStringLiteral("okf"))->click();
        };
    };
    script.Dialog(QStringLiteral("MsgDest"), choose(0));
    EXPECT_TRUE(SendRequestMessage(request, nullptr, recorder()));
    script.Dialog(QStringLiteral("MsgDest"), choose(1));
    EXPECT_TRUE(SendRequestMessage(request, nullptr, recorder()));
    // The audit type follows the chosen destination, in the order of the sends: 8 for the user,
    // then 7 for the support person.
    EXPECT_EQ(audits, (std::vector<int>{8, 7}));
    const auto ann = inbox(QStringLiteral("ann@example.org"));
    // Each mailbox holds exactly one message, so neither send reached the other receiver as well.
    ASSERT_EQ(ann.size(), 1);
    EXPECT_EQ(ann[0].subject, QStringLiteral("Service Request No: 42"));
    EXPECT_TRUE(ann[0].noteText.contains(QStringLiteral("\r\nPersonnel: Bob Smith\r\n")));
    EXPECT_EQ(inbox(QStringLiteral("bob@example.org")).size(), 1);
}
