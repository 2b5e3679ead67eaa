// The alert texts, written out literally; who receives an alert; and the
// mail leaving through the Maildir default and a real SMTP server.
#include "AlarmsFixture.h"
#include "mail/Mime.h"
#include "mail/MailSession.h"
#include "mail/TestServers.h"

using namespace orvane::alarms;

TEST_F(AlarmsTest, ScheduleAlertText)
{
    // Only the schedule is overdue here. At 12:00 the request is four hours old and priority 2
    // allows eight, so it is not escalated, but its scheduled time of 11:00 has passed. Exactly
    // one message follows.
    addRequest({1042, At(21, 8), "2", {}, At(21, 11)});
    scan(At(21, 12));
    // ASSERT and not EXPECT, because the lines below index into the list and must not run when it
    // is empty.
    ASSERT_EQ(m_sender.sent.size(), 1u);
    EXPECT_EQ(m_sender.sent[0].subject, QStringLiteral("Service Request Alert: 1042"));
    EXPECT_EQ(m_sender.sent[0].text,
              QStringLiteral("Request: 1042\r\n"
                             "Past scheduled completion date (12/21/2026 11:00:00 AM).\r\n"
                             "\r\n"
                             "Description: Printer jams\r\n"
                             "Contact: Lee\r\n"
                             "Telephone: 555-0100\r\n"
                             "\r\n"
                             "Support Person: Pat\r\n"
                             "Allocated: 12/21/2026 9:30:00 AM\r\n"));
}

TEST_F(AlarmsTest, EscalationAlertTexts)
{
    // Priority 1 allows four hours and five have passed since 7:00, so the request moves to 2 and
    // the text names both priorities.
    addRequest({1042, At(21, 7), "1"});
    // Priority X has the same lead time but no priority to move to, so the text reports the
    // exceeded lead time instead. The empty QString() replaces the default person Pat, which sends
    // the alert to u2, the notify user of NET.
    addRequest({1043, At(21, 7), "X", {}, {}, {}, QString(), QStringLiteral("NET")});
    scan(At(21, 12));
    ASSERT_EQ(m_sender.sent.size(), 2u);
    EXPECT_EQ(m_sender.sent[0].subject, QStringLiteral("Service Request Escalation: 1042"));
    EXPECT_EQ(m_sender.sent[0].text,
              QStringLiteral("Request: 1042\r\n"
                             "Escalated to: 2 (from priority:1).\r\n"
                             "\r\n"
                             "Description: Printer jams\r\n"
                             "Contact: Lee\r\n"
                             "Telephone: 555-0100\r\n"
                             "\r\n"
                             "Support Person: Pat\r\n"
                             "Allocated: 12/21/2026 9:30:00 AM\r\n"));
    EXPECT_EQ(m_sender.sent[1].address, QStringLiteral("net@example.org"));
    // With nobody allocated, the "Support Person: " line stays in the text with nothing after the
    // label.
    EXPECT_EQ(m_sender.sent[1].text,
              QStringLiteral("Request: 1043\r\n"
                             "Exceeded lead time (for priority:X).\r\n"
                             "\r\n"
                             "Description: Printer jams\r\n"
                             "Contact: Lee\r\n"
                             "Telephone: 555-0100\r\n"
                             "\r\n"
                             "Support Person: \r\n"
                             "Allocated: 12/21/2026 9:30:00 AM\r\n"));
}

TEST_F(AlarmsTest, Recipients)
{
    // HW and hw differ only in case and have to act as one list of two users. HX is a near
    // neighbour whose user must not turn up in it. MUTE names one user without an address and one
    // who is not in Users at all.
    m_db->Execute(QStringLiteral("INSERT INTO Escalation_List (EscalationId, UserId) VALUES ('HW', 'u1')"));
    m_db->Execute(QStringLiteral("INSERT INTO Escalation_List (EscalationId, UserId) VALUES ('hw', 'u2')"));
    m_db->Execute(QStringLiteral("INSERT INTO Escalation_List (EscalationId, UserId) VALUES ('HX', 'u4')"));
    m_db->Execute(QStringLiteral("INSERT INTO Escalation_List (EscalationId, UserId) VALUES ('MUTE', 'u3')"));
    m_db->Execute(QStringLiteral("INSERT INTO Escalation_List (EscalationId, UserId) VALUES ('MUTE', 'ghost')"));
    addUser(QStringLiteral("u4"), QStringLiteral("other@example.org"));
    struct Case {
        const char* name;
        QString escalationId;
        QString personnel;
        QString workGroup;
        QStringList addresses;
    };
    // A named escalation list decides alone: when it yields no address, Pat and NET are not tried,
    // although both could be reached. Without a list the allocated person comes first and the work
    // group's notify user second. Mind the difference in the last two cases: they expect a list
    // holding one empty string, while a named list that reaches nobody gives a list with no
    // entries.
    const Case cases[] = {
        {"escalation list, ids compared without case", "HW", "Pat", "NET",
         {"pat@example.org", "net@example.org"}},
        {"escalation id in other letters", "hW", "", "", {"pat@example.org", "net@example.org"}},
        {"list of users without address: nobody, no fall-back", "MUTE", "Pat", "NET", {}},
        {"unknown list: nobody", "NOPE", "Pat", "NET", {}},
        {"no list: the allocated person", "", "Pat", "NET", {"pat@example.org"}},
        {"no list, person without address: the work group's notify user", "", "Nobody", "NET", {"net@example.org"}},
        {"no list, no person: the work group's notify user", "", "", "NET", {"net@example.org"}},
        {"no list, unknown person and no group: nobody", "", "Ghost", "", {""}},
        {"no list, nobody allocated: nobody", "", "", "", {""}},
    };
    for (const Case& c : cases) {
        // Filled in by hand and passed straight in; no request row is stored and no scan runs, so
        // the choice of recipients is tested by itself.
        AlertRequest r;
        r.requestNo = 1;
        r.escalationId = c.escalationId;
        r.personnel = c.personnel;
        r.workGroup = c.workGroup;
        // The order counts in this comparison: Pat's address has to come before that of the work
        // group.
        EXPECT_EQ(AlertRecipients(*m_db, r), c.addresses) << c.name;
    }
}

// Both recipients of a list get one message each, with one "Request:" line.
TEST_F(AlarmsTest, TwoRecipientsTwoMessagesEachWithOneRequestLine)
{
    m_db->Execute(QStringLiteral("INSERT INTO Escalation_List (EscalationId, UserId) VALUES ('HW', 'u1')"));
    m_db->Execute(QStringLiteral("INSERT INTO Escalation_List (EscalationId, UserId) VALUES ('HW', 'u2')"));
    // The request also has Pat as its default person, who is on the list too, so he must get one
    // message and not two.
    addRequest({1042, At(21, 7), "1", {}, {}, QStringLiteral("HW")});
    scan(At(21, 12));
    ASSERT_EQ(m_sender.sent.size(), 2u);
    for (const SentMail& m : m_sender.sent) {
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("Request: 1042\r\nEscalated to: 2 (from priority:1).\r\n")));
        // Guards against a text that is built up from one recipient to the next, where the second
        // message would carry the request twice.
        EXPECT_EQ(m.text.count(QStringLiteral("Request: ")), 1);
    }
    EXPECT_EQ(m_sender.sent[0].address, QStringLiteral("pat@example.org"));
    EXPECT_EQ(m_sender.sent[1].address, QStringLiteral("net@example.org"));
}

// The Maildir default: each address of the list finds the alert in its box.
TEST_F(AlarmsTest, MaildirDeliversOneMessagePerAddress)
{
    m_db->Execute(QStringLiteral("INSERT INTO Escalation_List (EscalationId, UserId) VALUES ('HW', 'u1')"));
    m_db->Execute(QStringLiteral("INSERT INTO Escalation_List (EscalationId, UserId) VALUES ('HW', 'u2')"));
    addRequest({1042, At(21, 7), "1", {}, {}, QStringLiteral("HW")});
    mail::TransportConfig config;
    // Mail goes below the test's own folder, so each test starts with empty boxes.
    config.mailRoot = m_dir.filePath(QStringLiteral("Mail"));
    config.address = QStringLiteral("alarms@example.org");
    SessionSender sender(config);
    // The sender signs on before the scan is given it. The fixture's scan() is not used here
    // because it hands over the recording sender, which delivers nothing.
    ASSERT_TRUE(sender.SignOn().ok());
    ScanRequests(*m_db, LoadPriorityRules(*m_db), {}, [] { return At(21, 12); }, sender);
    for (const char* address : {"pat@example.org", "net@example.org"}) {
        // The same mail root with another address opens that recipient's box, so the alert is read
        // back the way its receiver would fetch it.
        mail::TransportConfig box = config;
        box.address = QString::fromLatin1(address);
        mail::Session session(box);
        ASSERT_TRUE(session.signOn().ok());
        QList<mail::IncomingMessage> inbox;
        ASSERT_TRUE(session.fetchUnread(inbox).ok());
        // Exactly one message: none would mean the address was missed, two that a box got the
        // other recipient's copy as well.
        ASSERT_EQ(inbox.size(), 1) << address;
        EXPECT_EQ(inbox[0].subject, QStringLiteral("Service Request Escalation: 1042"));
        EXPECT_TRUE(inbox[0].noteText.startsWith(
            QStringLiteral("Request: 1042\r\nEscalated to: 2 (from priority:1).\r\n\r\nDescription: Printer jams\r\n")));
    }
}

// A real SMTP server on 127.0.0.1: two users on the list, two messages.
TEST_F(AlarmsTest, SmtpServerReceivesOneMessagePerAddress)
{
    // The server is an outside program, so a machine without it skips the test and does not fail
    // it.
    if (!SmtpProcess::available())
        GTEST_SKIP() << "aiosmtpd is not installed";
    const QString spool = m_dir.filePath(QStringLiteral("spool"));
    QDir().mkpath(spool);
    SmtpProcess server;
    ASSERT_TRUE(server.start(spool));
    m_db->Execute(QStringLiteral("INSERT INTO Escalation_List (EscalationId, UserId) VALUES ('HW', 'u1')"));
    m_db->Execute(QStringLiteral("INSERT INTO Escalation_List (EscalationId, UserId) VALUES ('HW', 'u2')"));
    addRequest({1042, At(21, 7), "1", {}, {}, QStringLiteral("HW")});
    mail::TransportConfig config;
    config.kind = mail::TransportKind::Smtp;
    config.smtpHost = QStringLiteral("127.0.0.1");
    // The port is asked for after the server has started and then passed on to the sender.
    config.smtpPort = server.port();
    config.smtpSecurity = mail::Security::None;
    config.address = QStringLiteral("alarms@example.org");
    // A short limit, so that a server that does not answer fails the test quickly.
    config.timeoutSeconds = 5;
    SessionSender sender(config);
    ASSERT_TRUE(sender.SignOn().ok());
    ScanRequests(*m_db, LoadPriorityRules(*m_db), {}, [] { return At(21, 12); }, sender);
    const QList<QByteArray> received = server.received(2);
    ASSERT_EQ(received.size(), 2);
    QStringList to;
    for (const QByteArray& wire : received) {
        // Takes the second header line of the stored message: everything before the first blank
        // line is cut out, split at the line feeds, and entry 1 is kept; trimmed() removes the
        // carriage return left at its end. value(1) gives an empty string when there is no such
        // line, so a malformed message fails the comparison below and does not crash.
        to << QString::fromLatin1(wire.mid(0, wire.indexOf("\r\n\r\n")).split('\n').value(1)).trimmed();
        mail::IncomingMessage m;
        // The received bytes are parsed back into a message, so the comparison covers the whole
        // way through encoding, sending and decoding, including the line ends.
        ASSERT_TRUE(mail::parseMessage(wire, m).ok());
        EXPECT_EQ(m.subject, QStringLiteral("Service Request Escalation: 1042"));
        EXPECT_EQ(m.noteText,
                  QStringLiteral("Request: 1042\r\n"
                                 "Escalated to: 2 (from priority:1).\r\n"
                                 "\r\n"
                                 "Description: Printer jams\r\n"
                                 "Contact: Lee\r\n"
                                 "Telephone: 555-0100\r\n"
                                 "\r\n"
                                 "Support Person: Pat\r\n"
                                 "Allocated: 12/21/2026 9:30:00 AM\r\n"));
    }
    // Compares who each message was delivered to, in the order of arrival; the subject and text
    // are the same for both and could not tell them apart.
    EXPECT_EQ(to, (QStringList{QStringLiteral("X-Envelope-To: pat@example.org"),
                               QStringLiteral("X-Envelope-To: net@example.org")}));
}
