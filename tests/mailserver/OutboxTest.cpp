// What the server sends and when: the outbox that survives a crash, the
// order of replies and status reports, the words of its notices, and the
// rules that keep it from flooding or reflecting mail; the request counter.
#include "ServerFixture.h"
#include "db/JetValue.h"

using mstest::Crlf;

namespace {

// Drives the mail server one pass at a time and checks what it sends, marks and stores. A typical
// test sets params, puts mail in the fake mailbox with Deliver and calls ProcessInbox; it then
// reads mailbox.sent for what went out, mailbox.marked for what was handled, RunCounters for the
// tally and the database tables for what was saved. Settings changed between construction and a
// pass count for that pass. Tests about a restart, a changed table or a locked database open the
// server again or build their own Responder, because such things depend on how the server starts.
class Outbox : public mstest::ServerFixture {
protected:
    // The column name is pasted into the SQL because a name cannot be a bound parameter; the
    // brackets keep it a name even if it is also an SQL word. The request number is bound.
    QVariant RequestValue(int number, const QString& column)
    {
        return Scalar(QStringLiteral("SELECT [%1] FROM Current_Requests WHERE RequestNo = ?").arg(column), {number});
    }
    // A reply waits in the outbox as a row whose Sent is Null, so this falls to 0 once everything
    // queued has gone out.
    int Unsent() { return Scalar(QStringLiteral("SELECT Count(*) FROM Responder_Outbox WHERE Sent Is Null")).toInt(); }
};

// A mailbox whose sending fails until told otherwise, as a mail system
// that is down, or a server killed before it sent.
struct FlakyMailbox : mstest::FakeMailbox {
    // Starts true, so the first pass over this mailbox fails to send. The test sets it to false
    // between the two servers.
    bool down = true;
    // While down, the base Send is not reached, so a refused message leaves no trace in sent. That
    // lets a test read sent as the list of mail that really went out.
    mail::Status Send(const mail::OutgoingMessage& m) override
    {
        if (down)
            return mail::Status::failure(mail::err::Unreachable, QStringLiteral("down"));
        return FakeMailbox::Send(m);
    }
};

TEST_F(Outbox, NoticesSayTheServersOwnWords)
{
    const struct {
        const char* name;
        mail::IncomingMessage message;
        // The whole expected text: the server's sentence, a blank line, then the body of the mail
        // being answered. With no body the notice still ends in the blank line.
        QString body;
    } cases[] = {
        {"unrecognised subject", Mail(QStringLiteral("ann@example.org"), QStringLiteral("Hello"), QStringLiteral("hi")),
         QStringLiteral("Unrecognised subject line.  The Orvane Mail Server does not recognise the subject text in "
                        "the submitted message.\r\n\r\nhi")},
        {"unknown sender", Mail(QStringLiteral("zed@example.org"), QStringLiteral("New Request"), QStringLiteral("x")),
         QStringLiteral("The Orvane Email Server was unable to locate a valid user profile using your email user "
                        "details.\r\n\r\nx")},
        {"no body", Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QString()),
         QStringLiteral("The Orvane Email Server was unable to register your service request.  No details supplied "
                        "in message body.\r\n\r\n")},
    };
    for (const auto& c : cases) {
        // One server and one mailbox serve all the cases, so the previous notice must go before
        // the count of 1 and index 0 can refer to this case.
        mailbox.sent.clear();
        Deliver(c.message);
        server->ProcessInbox();
        ASSERT_EQ(mailbox.sent.size(), 1) << c.name;
        EXPECT_EQ(mailbox.sent[0].subject, QStringLiteral("Orvane Message Failure")) << c.name;
        EXPECT_EQ(mailbox.sent[0].noteText, c.body) << c.name;
    }
}

TEST_F(Outbox, EveryOutgoingMailIsMarkedAutomatic)
{
    // Without confirmations a successful new request would bring no reply, and that kind of mail
    // would go unchecked here.
    params.Confirmation = true;
    AddRequest(4, QStringLiteral("ann"), QStringLiteral("Four"));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("a")));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("Gibberish"), QStringLiteral("b")));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("Status Enquiry"), QString()));
    server->ProcessInbox();
    // Four mails from three: one confirmation, one failure notice for Gibberish, and two status
    // reports, since ann by then has request 4 and the one just registered.
    ASSERT_EQ(mailbox.sent.size(), 4);
    for (const auto& m : mailbox.sent) {
        ASSERT_EQ(m.headers.size(), 1) << m.subject.toStdString();
        EXPECT_EQ(m.headers[0].first, QByteArray("Auto-Submitted"));
        // This header value is the standard sign of an automatic answer, by which other automatic
        // responders know not to reply.
        EXPECT_EQ(m.headers[0].second, QByteArray("auto-replied"));
    }
}

TEST_F(Outbox, StatusReportsGoAfterTheRepliesOfThePass)
{
    params.Confirmation = true;
    AddRequest(4, QStringLiteral("ann"), QStringLiteral("Four"));
    // The enquiry is delivered first on purpose: if replies simply followed the inbox, its report
    // would be at index 0 and not at index 2.
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("Status Enquiry"), QString()));
    Deliver(Mail(QStringLiteral("bob@example.org"), QStringLiteral("New Request"), QStringLiteral("b")));
    Deliver(Mail(QStringLiteral("bob@example.org"), QStringLiteral("Huh"), QStringLiteral("c")));
    server->ProcessInbox();
    ASSERT_EQ(mailbox.sent.size(), 3);
    EXPECT_EQ(mailbox.sent[0].subject, QStringLiteral("Orvane Message Reply"));
    EXPECT_EQ(mailbox.sent[1].subject, QStringLiteral("Orvane Message Failure"));
    EXPECT_EQ(mailbox.sent[2].subject, QStringLiteral("Orvane Service Status Update for Request: 4"));
}

TEST_F(Outbox, AReplyThatCouldNotGoOutIsSentLaterAndOnce)
{
    FlakyMailbox flaky;
    params.Confirmation = true;
    orvane::Responder first(flaky, params);
    // Both servers in this test use this lock file and the same database, so the first is closed
    // before the second opens.
    first.SetLockFile(dir.filePath(QStringLiteral("A.LCK")));
    QString cause;
    ASSERT_TRUE(first.OpenServerTables(database, cause));
    flaky.inbox.append(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("toner")));
    first.ProcessInbox();
    EXPECT_TRUE(flaky.sent.isEmpty());
    EXPECT_EQ(Unsent(), 1);
    // The request is made and the mail marked: only the reply waits.
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 1);
    // Since the mail is already marked, the reply can no longer come from handling it again. The
    // waiting outbox row is its only source.
    EXPECT_EQ(flaky.marked.size(), 1);

    // A restart: a new server over the same database sends it.
    first.CloseServerTables();
    flaky.down = false;
    orvane::Responder second(flaky, params);
    second.SetLockFile(dir.filePath(QStringLiteral("A.LCK")));
    ASSERT_TRUE(second.OpenServerTables(database, cause));
    // No new mail was delivered, so this pass has only the outbox to work on. The request number 1
    // in the text below is the one the first server gave.
    second.ProcessInbox();
    ASSERT_EQ(flaky.sent.size(), 1);
    EXPECT_EQ(flaky.sent[0].noteText,
              QStringLiteral("The following service request has been registered in the Orvane database: 1\r\n"
                             "Description: toner\r\n\r\n"));
    EXPECT_EQ(Unsent(), 0);
    // A further pass must find the row already marked as sent. If Sent were not filled in after
    // sending, ann would get the same confirmation again here.
    second.ProcessInbox();
    EXPECT_EQ(flaky.sent.size(), 1);
}

TEST_F(Outbox, FailureNoticesToOneAddressAreLimitedPerHour)
{
    for (int i = 0; i < 8; ++i)
        Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("Nonsense %1").arg(i), QStringLiteral("x")));
    // Bob's single mail comes after ann has used up her notices. It shows that the limit is kept
    // for each address and not for the server as a whole.
    Deliver(Mail(QStringLiteral("bob@example.org"), QStringLiteral("Nonsense"), QStringLiteral("y")));
    server->ProcessInbox();
    int toAnn = 0;
    int toBob = 0;
    for (const auto& m : mailbox.sent) {
        // The comparison adds 1 when it holds and 0 otherwise.
        toAnn += m.recipients[0].address == QLatin1String("ann@example.org");
        toBob += m.recipients[0].address == QLatin1String("bob@example.org");
    }
    // Of ann's eight unrecognised mails five are answered and three get no notice.
    EXPECT_EQ(toAnn, 5);
    EXPECT_EQ(toBob, 1);
    // Every one of them was still handled and counted.
    EXPECT_EQ(server->RunCounters()[4], 9);
    EXPECT_EQ(mailbox.marked.size(), 9);
}

TEST_F(Outbox, AnAbsenceNoticeAnsweringEveryMailStartsNoStorm)
{
    // The enquiry header is a common word: the notice's subject "Out of
    // Office: Orvane Service Status Update for Request: 4" reads as a new
    // enquiry, and every pass would answer twice as many.
    params.Header[1] = QStringLiteral("Status");
    params.Confirmation = true;
    AddRequest(4, QStringLiteral("ann"), QStringLiteral("Four"));
    AddRequest(5, QStringLiteral("ann"), QStringLiteral("Five"));
    // Ann has two requests, so this one enquiry brings two reports, the least the test asks for
    // below.
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("Status"), QString()));
    int toAnn = 0;
    // With two reports for each enquiry, unlimited answering would send 2, 4, 8 and 16 mails, 30
    // in all by the fourth pass. Twelve passes therefore go well beyond the limit of 20.
    for (int pass = 0; pass < 12; ++pass) {
        // The list of sent mail is not cleared between passes, so this index marks where the mail
        // of the current pass begins. Without it ann's responder would answer old reports again.
        const qsizetype before = mailbox.sent.size();
        server->ProcessInbox();
        // Ann's responder answers everything, with no mark of a robot.
        for (qsizetype i = before; i < mailbox.sent.size(); ++i) {
            const mail::OutgoingMessage sent = mailbox.sent[i];
            if (sent.recipients[0].address != QLatin1String("ann@example.org"))
                continue;
            ++toAnn;
            // The answer is only put in the inbox here; the server reads it in the next pass,
            // which is what makes the loop grow pass by pass.
            Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("Out of Office: ") + sent.subject,
                         QStringLiteral("I am away until Monday.")));
        }
    }
    EXPECT_GE(toAnn, 2);  // her own enquiry was answered
    EXPECT_LE(toAnn, orvane::Responder::kMailPerAddressPerHour);
    // Calling last() on an empty list is not allowed, so the test must stop here if nothing was
    // logged.
    ASSERT_FALSE(logLines.isEmpty());
    EXPECT_TRUE(logLines.last().startsWith(QStringLiteral("Held back ")));
    EXPECT_TRUE(logLines.last().contains(QStringLiteral("automatic mail(s) to ann@example.org: no address is sent more "
                                                        "than 20 in an hour.")))
        << logLines.last().toStdString();
}

TEST_F(Outbox, MailAnsweringTheServersOwnIsActedOnButNotAnswered)
{
    params.Confirmation = true;
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("first")));
    server->ProcessInbox();
    ASSERT_EQ(mailbox.sent.size(), 1);
    // The message keeps its id bare, while In-Reply-To and References carry ids in angle brackets,
    // so they are added here.
    const QByteArray ownId = "<" + mailbox.sent[0].messageId.toUtf8() + ">";
    // With an empty id the headers below would hold only "<>" and would not point at the server's
    // own mail.
    ASSERT_FALSE(mailbox.sent[0].messageId.isEmpty());

    const struct {
        const char* name;
        QByteArray field, value;
    } cases[] = {
        {"in-reply-to", "In-Reply-To", ownId},
        {"references", "References", "<x@client.example.org> " + ownId},
    };
    // Starts at 1 for the request made above; the two cases then expect 2 and 3.
    int requests = 1;
    for (const auto& c : cases) {
        // The subject still counts as a new request in spite of the "Re: " before it, so the mail
        // is acted on. Only the header added below tells the server that it answers its own mail.
        auto answer = Mail(QStringLiteral("ann@example.org"), QStringLiteral("Re: New Request"), QStringLiteral("second"));
        answer.headers.append({c.field, c.value});
        Deliver(answer);
        server->ProcessInbox();
        EXPECT_EQ(Count(QStringLiteral("Current_Requests")), ++requests) << c.name;
        // Confirmation is on, so a normal request would raise this to 2. It stays at the one
        // confirmation sent for the first mail.
        EXPECT_EQ(mailbox.sent.size(), 1) << c.name;
    }
}

TEST_F(Outbox, AFailureNoticeQuotesOnlyTheBeginningOfALargeMail)
{
    const QString body = QString(100000, QLatin1Char('z'));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("Hello"), body));
    server->ProcessInbox();
    ASSERT_EQ(mailbox.sent.size(), 1);
    // The notice quotes 4096 characters of the body and counts the remainder: 100000 - 4096 =
    // 95904.
    const QString expected = QStringLiteral("Unrecognised subject line.  The Orvane Mail Server does not recognise the "
                                            "subject text in the submitted message.\r\n\r\n")
        + QString(4096, QLatin1Char('z'))
        + QStringLiteral("\r\n\r\n[The rest of the message, 95904 more characters, was left out.]");
    EXPECT_EQ(mailbox.sent[0].noteText, expected);
}

TEST_F(Outbox, ListMailIsActedOnButNotAnswered)
{
    params.Confirmation = true;
    AddRequest(4, QStringLiteral("ann"), QStringLiteral("Four"));
    // Three mails, each with a different sign of list or bulk mail: a List-Id header, Precedence
    // bulk and Precedence list. They also take three different paths: a new request, an enquiry
    // and a failure.
    auto listed = Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("from the list"));
    listed.headers.append({QByteArray("List-Id"), QByteArray("<staff.example.org>")});
    auto bulk = Mail(QStringLiteral("ann@example.org"), QStringLiteral("Status Enquiry"), QString());
    bulk.headers.append({QByteArray("Precedence"), QByteArray("bulk")});
    auto failing = Mail(QStringLiteral("ann@example.org"), QStringLiteral("Nonsense"), QStringLiteral("?"));
    failing.headers.append({QByteArray("Precedence"), QByteArray("list")});
    Deliver(listed);
    Deliver(bulk);
    Deliver(failing);
    server->ProcessInbox();
    // The new request gets number 1 although request 4 exists, because numbers come from the
    // counter and not from the highest number saved.
    EXPECT_EQ(RequestValue(1, QStringLiteral("Description")).toString(), QStringLiteral("from the list"));
    EXPECT_EQ(server->RunCounters()[0], 1);
    EXPECT_EQ(server->RunCounters()[1], 1);
    // Without the list headers the same mails would bring four answers: a confirmation, reports
    // for requests 4 and 1, and a failure notice.
    EXPECT_TRUE(mailbox.sent.isEmpty());
    EXPECT_EQ(mailbox.marked.size(), 3);
}

TEST_F(Outbox, ADifferentMessageReusingAMessageIdIsNoDuplicate)
{
    auto first = Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("printer"));
    auto second = Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("scanner"));
    // Same message id but another text: this must become a request of its own.
    second.messageId = first.messageId;
    auto redelivered = first;
    // The reverse case: a new mailbox id on an otherwise identical message. It must still be known
    // as a duplicate, so the mailbox id cannot be what decides.
    redelivered.id = QStringLiteral("again");
    Deliver(first);
    Deliver(second);
    Deliver(redelivered);
    server->ProcessInbox();
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 2);
    EXPECT_EQ(RequestValue(2, QStringLiteral("Description")).toString(), QStringLiteral("scanner"));
}

TEST_F(Outbox, RememberedMessagesExpireAfterTheSetDays)
{
    // The fixture's present moment, the same one the template test below expects as the date of a
    // new request. The ages of the two rows are counted back from it.
    const QDateTime now(QDate(2024, 5, 3), QTime(9, 15, 0));
    database->Execute(QStringLiteral("INSERT INTO Responder_Messages (MessageKey, Processed) VALUES ('old', ?)"),
                      {now.addDays(-100)});
    database->Execute(QStringLiteral("INSERT INTO Responder_Messages (MessageKey, Processed) VALUES ('recent', ?)"),
                      {now.addDays(-80)});
    // With 120 days both rows, 100 and 80 days old, are young enough to stay. With 90 days only
    // the older one goes.
    params.RememberDays = 120;
    server->ProcessInbox();
    EXPECT_EQ(Count(QStringLiteral("Responder_Messages")), 2);
    params.RememberDays = 90;
    Open();  // a new start drops at its first pass
    server->ProcessInbox();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MessageKey FROM Responder_Messages")).toString(), QStringLiteral("recent"));
    EXPECT_EQ(Count(QStringLiteral("Responder_Messages")), 1);
}

// ---- the counter ----------------------------------------------------------

TEST_F(Outbox, ACounterBehindTheSavedRequestsTakesTheNextFreeNumber)
{
    // The counter says 62, so the next number would be 63. Numbers 63 and 64 are taken by the rows
    // added below, and the first mail must get 65.
    database->Execute(QStringLiteral("INSERT INTO Counters (FileName, LastNumber) VALUES ('Current_Requests', 62)"));
    AddRequest(63, QStringLiteral("bob"), QStringLiteral("by hand"));
    AddRequest(64, QStringLiteral("bob"), QStringLiteral("by hand too"));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("first")));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("second")));
    server->ProcessInbox();
    EXPECT_EQ(RequestValue(65, QStringLiteral("Description")).toString(), QStringLiteral("first"));
    EXPECT_EQ(RequestValue(66, QStringLiteral("Description")).toString(), QStringLiteral("second"));
    // The counter has to move to the last number given, 66, past the rows added by hand, and not
    // just up by two to 64.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LastNumber FROM Counters")).toInt(), 66);
    EXPECT_EQ(server->RunCounters()[0], 2);
}

TEST_F(Outbox, ANumberIsNotGivenBackWhenTheSaveFails)
{
    // A second index that refuses the second mail's row.
    database->CreateIndex(QStringLiteral("Current_Requests"),
                          {QStringLiteral("OneDescription"), false, true, {QStringLiteral("Description")}});
    // The index was made after the fixture opened its server, so the server is started again over
    // the changed table.
    Open();
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("same")));
    Deliver(Mail(QStringLiteral("bob@example.org"), QStringLiteral("New Request"), QStringLiteral("same")));
    Deliver(Mail(QStringLiteral("bob@example.org"), QStringLiteral("New Request"), QStringLiteral("other")));
    server->ProcessInbox();
    // The three mails take numbers 1, 2 and 3. The second is refused by the index, which leaves
    // two rows and a gap at 2; the third must not be given the 2 again.
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 2);
    EXPECT_EQ(RequestValue(3, QStringLiteral("Description")).toString(), QStringLiteral("other"));
    ASSERT_GE(mailbox.sent.size(), 1);
    // Only the beginning is compared, since the text after the colon depends on the error the
    // database reports.
    EXPECT_TRUE(mailbox.sent[0].noteText.startsWith(QStringLiteral(
        "The Orvane Mail Server encountered an error while trying to register a new request: ")));
}

TEST_F(Outbox, ALockedCounterIsWaitedFor)
{
    // The fixture's server and connection go first, so that the database can be opened again with
    // other options.
    server.reset();
    database->Close();
    db::Database::Options options;
    // A short wait in the database itself makes a locked attempt fail quickly, so the waiting is
    // left to the server and its pumpEvents hook.
    options.busyTimeoutMs = 20;
    database = db::Database::Open(orvane::DatabaseFile(dir.path()), options);
    auto other = db::Database::Open(orvane::DatabaseFile(dir.path()), options);
    other->BeginTrans();
    // Left uncommitted, this insert keeps the counter locked until the hook commits it on its
    // second call.
    other->Execute(QStringLiteral("INSERT INTO Counters (FileName, LastNumber) VALUES ('Current_Requests', 9)"));
    int pumps = 0;
    orvane::Responder::Hooks hooks;
    // The other program finishes while the server waits.
    hooks.pumpEvents = [&] {
        if (++pumps == 2)
            other->CommitTrans();
    };
    // The hook holds references to pumps and other. Both are declared earlier, so they outlive
    // this server.
    orvane::Responder waiting(mailbox, params, hooks);
    QString cause;
    ASSERT_TRUE(waiting.OpenServerTables(database, cause));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("waited")));
    waiting.ProcessInbox();
    EXPECT_GE(pumps, 2);
    // Number 10 shows that the server read the other program's 9 after its commit. Had it gone on
    // without waiting, it could not have known of the 9.
    EXPECT_EQ(RequestValue(10, QStringLiteral("Description")).toString(), QStringLiteral("waited"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LastNumber FROM Counters")).toInt(), 10);
}

// ---- new requests from templates and mail dates ---------------------------

TEST_F(Outbox, TemplateFillsPositionsTwoToTheLastAndTheSenderFillsTheRest)
{
    // The 2001 date and the notes are there to be seen if they are wrongly copied: the request
    // must show neither of them.
    database->Execute(QStringLiteral("INSERT INTO Templates (TemplateName, EntryDate, RequestType, Priority, Notes, "
                                     "LinkId) VALUES ('Std', ?, 'Hardware', '1', 'from template', 'L-7')"),
                      {QDateTime(QDate(2001, 1, 1), QTime(0, 0))});
    params.UseTemplate = true;
    params.TemplateName = QStringLiteral("Std");
    Deliver(Mail(QStringLiteral("bob@example.org"), QStringLiteral("New Request"), QStringLiteral("short text")));
    server->ProcessInbox();
    // Position 1 is the request's own date, never the template's.
    EXPECT_EQ(RequestValue(1, QStringLiteral("Requested")).toDateTime(), db::jet::WallClock(QDate(2024, 5, 3), QTime(9, 15)));
    EXPECT_EQ(RequestValue(1, QStringLiteral("RequestType")).toString(), QStringLiteral("Hardware"));
    // The next-to-last column comes over too.
    EXPECT_EQ(RequestValue(1, QStringLiteral("LinkId")).toString(), QStringLiteral("L-7"));
    // Bob has no priority of his own: the template's stays.
    EXPECT_EQ(RequestValue(1, QStringLiteral("Priority")).toString(), QStringLiteral("1"));
    // A short body is the description, and the template's notes go.
    EXPECT_EQ(RequestValue(1, QStringLiteral("Description")).toString(), QStringLiteral("short text"));
    EXPECT_TRUE(RequestValue(1, QStringLiteral("Notes")).isNull());
}

TEST_F(Outbox, TemplateNotesStayWhenTheBodyGivesFieldLines)
{
    database->Execute(QStringLiteral("INSERT INTO Templates (TemplateName, Notes) VALUES ('Std', 'from template')"));
    params.UseTemplate = true;
    params.TemplateName = QStringLiteral("Std");
    // With this on, the line "Description:" is read as a field. The body then does not count as
    // plain text, so it does not replace the template's notes as in the test above.
    params.SearchBody = true;
    Deliver(Mail(QStringLiteral("bob@example.org"), QStringLiteral("New Request"), Crlf("Description:Fan noise\n")));
    server->ProcessInbox();
    EXPECT_EQ(RequestValue(1, QStringLiteral("Notes")).toString(), QStringLiteral("from template"));
}

TEST_F(Outbox, GetDateTimesDatesNewRequestsByTheMail)
{
    // The mail is dated 2 May 2024, 16:45:30, and the server's clock says 3 May, 09:15, so the
    // expected value can only come from the mail.
    params.GetDateTimes = true;
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("dated")));
    server->ProcessInbox();
    EXPECT_EQ(RequestValue(1, QStringLiteral("Requested")).toDateTime(),
              db::jet::WallClock(QDate(2024, 5, 2), QTime(16, 45, 30)));
}

TEST_F(Outbox, FieldLineDatesAreReadMonthFirst)
{
    params.SearchBody = true;
    // 12/24 can only be month first, as there is no month 24. 01/02 would be valid both ways, so
    // it settles the rule: it must give 2 January and not 1 February.
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"),
                 Crlf("Description:Move desk\nScheduled:12/24/2026\nAllocated:01/02/2027\n")));
    server->ProcessInbox();
    EXPECT_EQ(RequestValue(1, QStringLiteral("Scheduled")).toDateTime(), db::jet::WallClock(QDate(2026, 12, 24), QTime(0, 0)));
    EXPECT_EQ(RequestValue(1, QStringLiteral("Allocated")).toDateTime(), db::jet::WallClock(QDate(2027, 1, 2), QTime(0, 0)));
}

} // namespace
