// The server's handling of mail against a real database: new requests,
// status enquiries, updates, activities, replies, and the safety rules
// (who may do what, what is never answered, what is never done twice).
#include "ServerFixture.h"

#include "mailserver/ReplyTexts.h"
#include "db/JetValue.h"

using mstest::Crlf;
namespace reply = orvane::reply;

namespace {

// Each test sets params and table rows, delivers mail, runs ProcessInbox and then reads the
// tables, the fake mailbox and the counters. In RunCounters, index 0 counts new requests, 1 status
// enquiries, 2 updates, 3 activities, and 4 mail that was automatic or had no known subject.
class Server : public mstest::ServerFixture {
protected:
    // A column name cannot be a bound parameter, so it is put into the SQL text, in brackets
    // because names such as Sub-Department would not parse without them. The number is bound.
    QVariant RequestValue(int number, const QString& column)
    {
        return Scalar(QStringLiteral("SELECT [%1] FROM Current_Requests WHERE RequestNo = ?").arg(column), {number});
    }
    // An activity is found by request number and activity number together, as ActNo starts again
    // at 1 for each request.
    QVariant ActivityValue(int number, int act, const QString& column)
    {
        return Scalar(QStringLiteral("SELECT [%1] FROM Request_Activities WHERE RequestNo = ? AND ActNo = ?").arg(column),
                      {number, act});
    }
};

TEST_F(Server, NewRequestTakesTheSenderRowAndTheNextNumber)
{
    params.Confirmation = true;
    // The counter holds the last number given out, so 41 here makes the new request 42.
    database->Execute(QStringLiteral("INSERT INTO Counters (FileName, LastNumber) VALUES ('Current_Requests', 41)"));
    // The subject is matched in spite of the reply prefix and the lower case.
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("RE: new request"), Crlf("Printer jammed\n")));
    server->ProcessInbox();

    ASSERT_EQ(Count(QStringLiteral("Current_Requests")), 1);
    EXPECT_EQ(RequestValue(42, QStringLiteral("UserId")).toString(), QStringLiteral("ann"));
    EXPECT_EQ(RequestValue(42, QStringLiteral("Contact")).toString(), QStringLiteral("Ann Archer"));
    EXPECT_EQ(RequestValue(42, QStringLiteral("Department")).toString(), QStringLiteral("IT"));
    EXPECT_EQ(RequestValue(42, QStringLiteral("Sub-Department")).toString(), QStringLiteral("Support"));
    EXPECT_EQ(RequestValue(42, QStringLiteral("Telephone")).toString(), QStringLiteral("555-0100"));
    EXPECT_EQ(RequestValue(42, QStringLiteral("Priority")).toString(), QStringLiteral("2"));
    // Jet stores True as -1, not 1.
    EXPECT_EQ(RequestValue(42, QStringLiteral("NotifyUser")).toLongLong(), -1);
    EXPECT_EQ(RequestValue(42, QStringLiteral("Description")).toString(), QStringLiteral("Printer jammed\r\n"));
    EXPECT_TRUE(RequestValue(42, QStringLiteral("Notes")).isNull());
    EXPECT_EQ(RequestValue(42, QStringLiteral("Requested")).toDateTime(), db::jet::WallClock(QDate(2024, 5, 3), QTime(9, 15)));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LastNumber FROM Counters WHERE FileName = 'Current_Requests'")).toInt(), 42);
    EXPECT_EQ(server->RunCounters()[0], 1);
    // The server writes no audit row.
    EXPECT_EQ(Count(QStringLiteral("Request_AuditTrail")), 0);

    ASSERT_EQ(mailbox.sent.size(), 1);
    const mail::OutgoingMessage& sent = mailbox.sent[0];
    EXPECT_EQ(sent.subject, reply::kReplySubject);
    ASSERT_EQ(sent.recipients.size(), 1);
    EXPECT_EQ(sent.recipients[0].address, QStringLiteral("ann@example.org"));
    // Three line ends close the text: the first belongs to the description, which kept the one
    // from the mail, and the other two are added by ReplyBody.
    EXPECT_EQ(sent.noteText, QStringLiteral("The following service request has been registered in the Orvane database: "
                                            "42\r\nDescription: Printer jammed\r\n\r\n\r\n"));
    EXPECT_EQ(mailbox.marked, QStringList{QStringLiteral("m1")});
    EXPECT_EQ(statusLines.last(), QStringLiteral("Waiting for expiry of wait period..."));
    EXPECT_TRUE(statusLines.contains(QStringLiteral("Adding new request to database...")));
}

// With no row in Counters the numbering starts at 1. The second mail of the same pass must already
// see the row made for the first, or both would get the same number.
TEST_F(Server, FirstRequestCreatesTheCounterRow)
{
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("one")));
    Deliver(Mail(QStringLiteral("bob@example.org"), QStringLiteral("New Request"), QStringLiteral("two")));
    server->ProcessInbox();
    EXPECT_EQ(RequestValue(1, QStringLiteral("Description")).toString(), QStringLiteral("one"));
    EXPECT_EQ(RequestValue(2, QStringLiteral("Description")).toString(), QStringLiteral("two"));
    // Bob has no priority of his own: the column stays empty.
    EXPECT_TRUE(RequestValue(2, QStringLiteral("Priority")).isNull());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LastNumber FROM Counters WHERE FileName = 'Current_Requests'")).toInt(), 2);
}

// A body of 244 characters still fits in Description. From 245 on, Description is cut to 255
// characters ending in " (see notes)", which is 12 long and leaves 243 before it, and the whole
// body goes into Notes.
TEST_F(Server, LongBodiesGoIntoNotes)
{
    const struct {
        int length;
        int descriptionLength;
        bool notes;
    } cases[] = {{244, 244, false}, {245, 255, true}, {1000, 255, true}};
    int number = 0;
    for (const auto& c : cases) {
        const QString body(c.length, QLatin1Char('x'));
        Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), body));
        // One pass for each case against the same database, so the requests are numbered 1, 2 and
        // 3 in the order of the table.
        server->ProcessInbox();
        ++number;
        const QString description = RequestValue(number, QStringLiteral("Description")).toString();
        EXPECT_EQ(description.size(), c.descriptionLength) << c.length;
        EXPECT_EQ(description.endsWith(QStringLiteral(" (see notes)")), c.notes) << c.length;
        EXPECT_EQ(RequestValue(number, QStringLiteral("Notes")).toString(), c.notes ? body : QString()) << c.length;
    }
}

// Shows which source wins. The template's values give way to the sender's row and to the field
// lines of the body: RequestType stays from the template, Priority comes from the sender, and
// Status and Notes come from the mail.
TEST_F(Server, FieldLinesAndTemplateFillANewRequest)
{
    database->Execute(QStringLiteral("INSERT INTO Templates (TemplateName, RequestType, Priority, Status, Notes) "
                                     "VALUES ('Printer', 'Hardware', '1', 'Open', 'from template')"));
    params.SearchBody = true;
    params.UseTemplate = true;
    // Differs in case from the stored 'Printer' and must still find it.
    params.TemplateName = QStringLiteral("printer");
    params.Confirmation = true;
    params.StdResponseText = QStringLiteral("We will call you.");
    // RequestNo must be ignored, "lots" is no number, and thirty nines are too much for ItemId.
    // "line two" names no field, so that line continues Notes.
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"),
                 Crlf("Dear desk,\nRequestNo:999\nstatus:Waiting\nHoursWorked:lots\nLeadTime:1.5\n"
                      "ItemId:" + QString(30, QLatin1Char('9')) + "\nNotes:line one\nline two: more\n")));
    server->ProcessInbox();

    ASSERT_EQ(Count(QStringLiteral("Current_Requests")), 1);
    // The counter's number, whatever the body says.
    EXPECT_EQ(RequestValue(1, QStringLiteral("RequestType")).toString(), QStringLiteral("Hardware"));
    // The sender's own priority overwrites the template's.
    EXPECT_EQ(RequestValue(1, QStringLiteral("Priority")).toString(), QStringLiteral("2"));
    EXPECT_EQ(RequestValue(1, QStringLiteral("Status")).toString(), QStringLiteral("Waiting"));
    EXPECT_EQ(RequestValue(1, QStringLiteral("LeadTime")).toDouble(), 1.5);
    // Values the columns refuse are skipped, the rest is kept.
    EXPECT_TRUE(RequestValue(1, QStringLiteral("HoursWorked")).isNull());
    EXPECT_TRUE(RequestValue(1, QStringLiteral("ItemId")).isNull());
    // The continued line is joined with a line end and loses its colon, and the line end after the
    // last line is kept.
    EXPECT_EQ(RequestValue(1, QStringLiteral("Notes")).toString(), QStringLiteral("line one\r\nline two more\r\n"));
    // No field line for Description, none in the template.
    EXPECT_TRUE(RequestValue(1, QStringLiteral("Description")).toString().isEmpty());
    ASSERT_EQ(mailbox.sent.size(), 1);
    // The standard response stands between the registration text and the closing empty line. The
    // description is blank because with SearchBody on, this mail's loose first line does not
    // become one.
    EXPECT_EQ(mailbox.sent[0].noteText,
              QStringLiteral("The following service request has been registered in the Orvane database: 1\r\n"
                             "Description: \r\n\r\nWe will call you.\r\n\r\n"));
}

// A template name that matches no row is not a failure: the request is still registered, without
// the template's values.
TEST_F(Server, MissingTemplateCopiesNothing)
{
    params.UseTemplate = true;
    params.TemplateName = QStringLiteral("No such");
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("help")));
    server->ProcessInbox();
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 1);
    EXPECT_TRUE(RequestValue(1, QStringLiteral("RequestType")).isNull());
}

// Confirmation stays off here, so failure notices must go out without it. Each case runs on the
// same server, one pass at a time.
TEST_F(Server, FailuresAreAnsweredAndLeaveNothingBehind)
{
    const struct {
        const char* name;
        mail::IncomingMessage message;
        QString reply;
        // Index into RunCounters of the counter that must go up by one, or -1 where the case
        // checks none.
        int counter;
    } cases[] = {
        {"unrecognised subject", Mail(QStringLiteral("ann@example.org"), QStringLiteral("Hello"), QStringLiteral("hi")),
         reply::kUnrecognisedSubject, 4},
        {"empty subject", Mail(QStringLiteral("ann@example.org"), QString(), QStringLiteral("hi")),
         reply::kUnrecognisedSubject, 4},
        {"empty body", Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QString()),
         reply::kNewRequestNoBody, -1},
        // Matched by address only: a display name that is a user's name or
        // id does not make the sender that user.
        {"unknown address with a user's name",
         Mail(QStringLiteral("mallory@evil.example"), QStringLiteral("New Request"), QStringLiteral("x"),
              QStringLiteral("Ann Archer")),
         reply::kUnknownSender, -1},
        {"unknown address with a user's id",
         Mail(QStringLiteral("mallory@evil.example"), QStringLiteral("Status Enquiry"), QStringLiteral("x"),
              QStringLiteral("ann")),
         reply::kUnknownSender, -1},
    };
    for (const auto& c : cases) {
        // Emptied for each case so that the count of one below means this case's notice alone.
        mailbox.sent.clear();
        // The counters run on from case to case, so only the difference to this copy says
        // anything.
        const auto before = server->RunCounters();
        Deliver(c.message);
        server->ProcessInbox();
        EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 0) << c.name;
        ASSERT_EQ(mailbox.sent.size(), 1) << c.name;
        EXPECT_EQ(mailbox.sent[0].subject, reply::kFailureSubject) << c.name;
        EXPECT_EQ(mailbox.sent[0].recipients[0].address, c.message.originatorAddress) << c.name;
        // The notice quotes the original body after the empty line. For the case with no body it
        // ends right there.
        EXPECT_EQ(mailbox.sent[0].noteText, c.reply + QStringLiteral("\r\n\r\n") + c.message.noteText) << c.name;
        if (c.counter >= 0)
            EXPECT_EQ(server->RunCounters()[c.counter], before[c.counter] + 1) << c.name;
        // A failed message is marked as well; otherwise the next pass would fetch it and answer it
        // again.
        EXPECT_TRUE(mailbox.marked.contains(c.message.id)) << c.name;
    }
    // No number was taken for any of them.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT LastNumber FROM Counters")).isNull());
}

TEST_F(Server, AutomaticMailIsNeverAnsweredNorActedOn)
{
    // With confirmations on, a reply would show up if either mail were handled as an ordinary
    // request.
    params.Confirmation = true;
    auto absence = Mail(QStringLiteral("ann@example.org"), QStringLiteral("Auto: New Request"), QStringLiteral("away"));
    // One mail is known as automatic by this header, the other by coming from the mailbox's own
    // address. Answering the second would have the server write to itself, and each notice could
    // bring on the next.
    absence.headers.append(qMakePair(QByteArray("Auto-Submitted"), QByteArray("auto-replied")));
    auto own = Mail(mailbox.own, QStringLiteral("Orvane Message Failure"), QStringLiteral("loop?"));
    Deliver(absence);
    Deliver(own);
    server->ProcessInbox();
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 0);
    EXPECT_TRUE(mailbox.sent.isEmpty());
    // Both are marked and counted although nothing else is done with them, so they do not come
    // back in the next pass.
    EXPECT_EQ(mailbox.marked.size(), 2);
    EXPECT_EQ(server->RunCounters()[4], 2);
}

// The failure stands between two successes, so a server that sent confirmations and failure
// notices as separate groups would get the order wrong.
TEST_F(Server, RepliesGoOutInMessageOrderAfterTheLastMessage)
{
    params.Confirmation = true;
    QStringList sentWhileProcessing;
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("a")));
    Deliver(Mail(QStringLiteral("bob@example.org"), QStringLiteral("Nonsense"), QStringLiteral("b")));
    Deliver(Mail(QStringLiteral("tess@example.org"), QStringLiteral("New Request"), QStringLiteral("c")));
    server->ProcessInbox();
    ASSERT_EQ(mailbox.sent.size(), 3);
    EXPECT_EQ(mailbox.sent[0].recipients[0].address, QStringLiteral("ann@example.org"));
    EXPECT_EQ(mailbox.sent[1].subject, reply::kFailureSubject);
    EXPECT_EQ(mailbox.sent[2].recipients[0].address, QStringLiteral("tess@example.org"));
    // Nothing is left for the next pass.
    server->ProcessInbox();
    EXPECT_EQ(mailbox.sent.size(), 3);
}

// A plain success is silent unless Confirmation is set, but the request is registered all the
// same.
TEST_F(Server, NoConfirmationMeansNoReplyForSuccess)
{
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("a")));
    server->ProcessInbox();
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 1);
    EXPECT_TRUE(mailbox.sent.isEmpty());
}

// The enquiry is delivered before the update, yet its report must show the updated text. The
// reports therefore have to be built after the last message of the pass, not when the enquiry is
// read.
TEST_F(Server, StatusEnquiryReportsEveryOutstandingRequestAfterTheUpdatesOfThePass)
{
    // Added out of order, as the reports are expected by rising number: 3, 5, 7. Request 5 belongs
    // to "ANN", which must match ann without regard to case, and Bob's 6 must stay out.
    AddRequest(7, QStringLiteral("ann"), QStringLiteral("Seven"));
    AddRequest(3, QStringLiteral("ann"), QString());
    AddRequest(5, QStringLiteral("ANN"), QStringLiteral("Five"));
    AddRequest(6, QStringLiteral("bob"), QStringLiteral("Not Ann's"));
    database->Execute(QStringLiteral("UPDATE Current_Requests SET WorkGroup = 'Hardware', Scheduled = ?, "
                                     "ScheduleNotes = 'Parts due' WHERE RequestNo = 5"),
                      {QDateTime(QDate(2024, 5, 6), QTime(17, 0))});
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("Status Enquiry"), QString()));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("Request Update"),
                 Crlf("RequestNo:7\nDescription:Seven, updated\n")));
    server->ProcessInbox();

    EXPECT_EQ(server->RunCounters()[1], 1);
    EXPECT_EQ(server->RunCounters()[2], 1);
    // Three reports and no confirmation of the update, since Confirmation is off.
    ASSERT_EQ(mailbox.sent.size(), 3);
    EXPECT_EQ(mailbox.sent[0].subject, QStringLiteral("Orvane Service Status Update for Request: 3"));
    EXPECT_EQ(mailbox.sent[1].subject, QStringLiteral("Orvane Service Status Update for Request: 5"));
    EXPECT_EQ(mailbox.sent[2].subject, QStringLiteral("Orvane Service Status Update for Request: 7"));
    // No description: straight from "Requested: " to "Allocated: ".
    EXPECT_TRUE(mailbox.sent[0].noteText.contains(QStringLiteral("\r\nAllocated: \r\n")));
    EXPECT_FALSE(mailbox.sent[0].noteText.contains(QStringLiteral("Description")));
    EXPECT_TRUE(mailbox.sent[0].noteText.contains(QStringLiteral("Scheduled Completion: not currently scheduled\r\n")));
    EXPECT_TRUE(mailbox.sent[1].noteText.contains(QStringLiteral("Work Group: Hardware\r\n\r\n")));
    EXPECT_TRUE(mailbox.sent[1].noteText.contains(QStringLiteral("Schedule Notes: Parts due\r\n")));
    // The value taken from the mail ends with its own line end, and the report adds two more after
    // the description.
    EXPECT_TRUE(mailbox.sent[2].noteText.contains(QStringLiteral("Description: Seven, updated\r\n\r\n\r\n")));
    EXPECT_TRUE(mailbox.sent[2].noteText.startsWith(QStringLiteral("Requested: ")));
}

// Having nothing to report is no failure: the enquiry is counted and the text is left in
// ReplyText, but no mail goes out.
TEST_F(Server, StatusEnquiryWithoutRequestsSendsNothing)
{
    Deliver(Mail(QStringLiteral("bob@example.org"), QStringLiteral("Status Enquiry"), QString()));
    server->ProcessInbox();
    EXPECT_TRUE(mailbox.sent.isEmpty());
    EXPECT_EQ(server->RunCounters()[1], 1);
    EXPECT_EQ(server->ReplyText(), reply::kNoOutstanding + QStringLiteral("bob"));
}

// Activities are read from 1 upwards until a number is missing. With 1, 2 and 4 stored, the search
// for 3 finds nothing and ends the list, so 4 is not shown.
TEST_F(Server, StatusReportListsActivitiesUpToTheFirstGap)
{
    params.SendActivityDetails = true;
    AddRequest(9, QStringLiteral("ann"), QStringLiteral("Nine"));
    for (int act : {1, 2, 4})
        database->Execute(QStringLiteral("INSERT INTO Request_Activities (RequestNo, ActNo, [Date/Time], Description) "
                                         "VALUES (9, ?, ?, ?)"),
                          {act, QDateTime(QDate(2024, 5, 1), QTime(10, act)), QStringLiteral("Step %1").arg(act)});
    // Called directly, without mail, so no sender or permission comes into it.
    const QString report = server->BuildStatusReport(9);
    EXPECT_TRUE(report.contains(QStringLiteral("ACTIVITY DETAILS")));
    EXPECT_TRUE(report.contains(QStringLiteral(" - Step 1\r\n")));
    EXPECT_TRUE(report.contains(QStringLiteral(" - Step 2\r\n")));
    EXPECT_FALSE(report.contains(QStringLiteral("Step 4")));
    EXPECT_EQ(server->BuildStatusReport(10), QStringLiteral("Request 10 not found in Current_Requests database."));
}

// The number line splits the body. "Status:Ignored" stands before it and has no effect, and
// "Status:Waiting" after it is applied. The keyword is found in lower case and with a space before
// the number. A later RequestNo line and a field with no column are passed over without failing
// the update.
TEST_F(Server, UpdateAppliesTheLinesAfterTheNumberLine)
{
    params.Confirmation = true;
    AddRequest(12, QStringLiteral("ann"), QStringLiteral("Old"));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("Request Update"),
                 Crlf("Status:Ignored\nrequestno: 12\nStatus:Waiting\nRequestNo:99\nBogus:1\n")));
    server->ProcessInbox();
    EXPECT_EQ(RequestValue(12, QStringLiteral("Status")).toString(), QStringLiteral("Waiting"));
    // The key is never written from a mail.
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 1);
    EXPECT_FALSE(RequestValue(12, QStringLiteral("RequestNo")).isNull());
    ASSERT_EQ(mailbox.sent.size(), 1);
    EXPECT_EQ(mailbox.sent[0].noteText, QStringLiteral("Request: 12 successfully updated.\r\n\r\n"));
}

// Each refusal is answered although Confirmation is off, and the reply begins with the text for
// its cause.
TEST_F(Server, UpdateRefusals)
{
    AddRequest(20, QStringLiteral("bob"), QStringLiteral("Bob's"));
    // Request 21 is Ann's own but stands only in Completed_Requests, so it counts as not found and
    // not as forbidden.
    database->Execute(QStringLiteral("INSERT INTO Completed_Requests (RequestNo, UserId) VALUES (21, 'ann')"));
    const struct {
        const char* name;
        const char* from;
        QString body;
        QString reply;
    } cases[] = {
        {"empty body", "ann@example.org", QString(), reply::kUpdateNoBody},
        {"no keyword", "ann@example.org", QStringLiteral("Status:Open"), reply::kUpdateNoKeyword},
        {"letter first", "ann@example.org", QStringLiteral("RequestNo:x12\r\n"), reply::kUpdateBadNumber},
        {"closed request", "ann@example.org", QStringLiteral("RequestNo:21\r\nStatus:Open"), reply::UpdateNotFound(21)},
        {"another user's request", "ann@example.org", QStringLiteral("RequestNo:20\r\nStatus:Hacked"),
         reply::kUpdateNotPermitted + QStringLiteral("20")},
        {"unknown sender", "eve@example.org", QStringLiteral("RequestNo:20\r\nStatus:Hacked"), reply::kUnknownSender},
    };
    for (const auto& c : cases) {
        mailbox.sent.clear();
        Deliver(Mail(QString::fromLatin1(c.from), QStringLiteral("Request Update"), c.body));
        server->ProcessInbox();
        ASSERT_EQ(mailbox.sent.size(), 1) << c.name;
        EXPECT_EQ(mailbox.sent[0].subject, reply::kFailureSubject) << c.name;
        EXPECT_TRUE(mailbox.sent[0].noteText.startsWith(c.reply + QStringLiteral("\r\n\r\n"))) << c.name;
    }
    // Bob's request must be untouched after both attempts on it, and no refused mail may count as
    // an update.
    EXPECT_TRUE(RequestValue(20, QStringLiteral("Status")).isNull());
    EXPECT_EQ(server->RunCounters()[2], 0);
}

// Tess does not own the request; her support-staff row is what permits the change. Ann, who has no
// such row, is refused for the same request number in UpdateRefusals.
TEST_F(Server, SupportStaffMayUpdateAnyRequest)
{
    AddRequest(20, QStringLiteral("bob"), QStringLiteral("Bob's"));
    Deliver(Mail(QStringLiteral("tess@example.org"), QStringLiteral("Request Update"),
                 QStringLiteral("RequestNo:20\r\nStatus:Fixed")));
    server->ProcessInbox();
    EXPECT_EQ(RequestValue(20, QStringLiteral("Status")).toString(), QStringLiteral("Fixed"));
}

// With no line after the number there are no fields to write. That still counts as an update and
// gives the success text, which stays in ReplyText because confirmations are off.
TEST_F(Server, NumberLineAsLastLineChangesNothingAndSucceeds)
{
    AddRequest(12, QStringLiteral("ann"), QStringLiteral("Old"));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("Request Update"), QStringLiteral("RequestNo:12")));
    server->ProcessInbox();
    EXPECT_EQ(server->RunCounters()[2], 1);
    EXPECT_EQ(server->ReplyText(), reply::UpdateDone(12));
}

// With SearchBody off, all the text after the number line becomes the description, colon included.
// Personnel and WorkGroup come from the sender's support-staff row and stay empty for a sender
// without one.
TEST_F(Server, ActivitiesAreNumberedAndTakeTheStaffSender)
{
    params.Confirmation = true;
    AddRequest(30, QStringLiteral("ann"), QStringLiteral("Thirty"));
    Deliver(Mail(QStringLiteral("tess@example.org"), QStringLiteral("New Activity"),
                 Crlf("RequestNo:30\nReplaced the toner: all good")));
    // Longer than the column: the description is cut to 255 characters, without the "see notes"
    // ending that a new request gets.
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Activity"),
                 Crlf("RequestNo:30\n") + QString(300, QLatin1Char('y'))));
    server->ProcessInbox();

    EXPECT_EQ(Count(QStringLiteral("Request_Activities")), 2);
    EXPECT_EQ(ActivityValue(30, 1, QStringLiteral("Description")).toString(),
              QStringLiteral("Replaced the toner: all good"));
    EXPECT_EQ(ActivityValue(30, 1, QStringLiteral("Personnel")).toString(), QStringLiteral("Tess T"));
    EXPECT_EQ(ActivityValue(30, 1, QStringLiteral("WorkGroup")).toString(), QStringLiteral("Hardware"));
    EXPECT_EQ(ActivityValue(30, 1, QStringLiteral("Date/Time")).toDateTime(),
              db::jet::WallClock(QDate(2024, 5, 3), QTime(9, 15)));
    EXPECT_EQ(ActivityValue(30, 2, QStringLiteral("Description")).toString(), QString(255, QLatin1Char('y')));
    // Ann is no support person.
    EXPECT_TRUE(ActivityValue(30, 2, QStringLiteral("Personnel")).isNull());
    EXPECT_EQ(server->RunCounters()[3], 2);
    ASSERT_EQ(mailbox.sent.size(), 2);
    EXPECT_EQ(mailbox.sent[0].noteText, reply::ActivityAdded(30) + QStringLiteral("\r\n\r\n"));
}

// With SearchBody on, field lines fill the columns, and a Personnel line wins over the sender's
// own name. ActNo and RequestNo in the body must not move the activity to another key, and
// NoColumn is skipped.
TEST_F(Server, ActivityFieldLinesWithSearchBody)
{
    params.SearchBody = true;
    params.GetDateTimes = true;
    AddRequest(31, QStringLiteral("ann"), QStringLiteral("x"));
    for (int act : {1, 2, 4})
        database->Execute(QStringLiteral("INSERT INTO Request_Activities (RequestNo, ActNo) VALUES (31, ?)"), {act});
    Deliver(Mail(QStringLiteral("tess@example.org"), QStringLiteral("New Activity"),
                 Crlf("RequestNo:31\nDuration:2.5\nPersonnel:Someone Else\nActNo:1\nRequestNo:77\nNoColumn:1\n"
                      "Description:Swapped board\n")));
    // No Description line here, so the whole text after the number becomes the description, the
    // Duration line included.
    Deliver(Mail(QStringLiteral("tess@example.org"), QStringLiteral("New Activity"),
                 Crlf("RequestNo:31\nDuration:1\nleft over text")));
    server->ProcessInbox();

    // After activities 1, 2 and 4 the next is 5: a gap never gives a taken number.
    EXPECT_EQ(ActivityValue(31, 5, QStringLiteral("Duration")).toDouble(), 2.5);
    EXPECT_EQ(ActivityValue(31, 5, QStringLiteral("Personnel")).toString(), QStringLiteral("Someone Else"));
    EXPECT_EQ(ActivityValue(31, 5, QStringLiteral("Description")).toString(), QStringLiteral("Swapped board"));
    // With GetDateTimes on, the activity gets this time instead of the 3 May, 09:15 seen in
    // ActivitiesAreNumberedAndTakeTheStaffSender.
    EXPECT_EQ(ActivityValue(31, 5, QStringLiteral("Date/Time")).toDateTime(),
              db::jet::WallClock(QDate(2024, 5, 2), QTime(16, 45, 30)));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Request_Activities WHERE RequestNo = 77")).toInt(), 0);
    // No Personnel line: the sender's support-staff row fills it.
    EXPECT_EQ(ActivityValue(31, 6, QStringLiteral("Personnel")).toString(), QStringLiteral("Tess T"));
    EXPECT_EQ(ActivityValue(31, 6, QStringLiteral("Description")).toString(),
              QStringLiteral("Duration:1\r\nleft over text"));
}

// Ann is neither the owner of request 40 nor support staff. Request 41 does not exist, and an
// activity for it gets the same refusal, not a not-found text as an update would.
TEST_F(Server, ActivityOnAnotherUsersRequestIsRefused)
{
    AddRequest(40, QStringLiteral("bob"), QStringLiteral("Bob's"));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Activity"), QStringLiteral("RequestNo:40\r\nx")));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Activity"), QStringLiteral("RequestNo:41\r\nx")));
    server->ProcessInbox();
    EXPECT_EQ(Count(QStringLiteral("Request_Activities")), 0);
    ASSERT_EQ(mailbox.sent.size(), 2);
    EXPECT_TRUE(mailbox.sent[0].noteText.startsWith(reply::kActivityNotPermitted + QStringLiteral("40")));
    EXPECT_TRUE(mailbox.sent[1].noteText.startsWith(reply::kActivityNotPermitted + QStringLiteral("41")));
}

// Only the handle differs in the second delivery, so the server has to know the message by
// something other than its id.
TEST_F(Server, AMessageIsNeverProcessedTwice)
{
    const auto m = Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("once"));
    Deliver(m);
    server->ProcessInbox();
    // The mail system hands the same message again (a mark that did not
    // stick, or the same mail under another handle).
    auto again = m;
    again.id = QStringLiteral("other-handle");
    Deliver(again);
    // Cleared so that the last check can only be met by the second pass. The repeated message is
    // marked under its new handle even though it is not processed.
    mailbox.marked.clear();
    server->ProcessInbox();
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 1);
    EXPECT_EQ(server->RunCounters()[0], 1);
    EXPECT_TRUE(mailbox.marked.contains(QStringLiteral("other-handle")));
}

TEST_F(Server, PassesDoNotOverlap)
{
    // A pass that waits (here: inside a send) while the timer fires again.
    struct ReentrantMailbox : mstest::FakeMailbox {
        orvane::Responder* server = nullptr;
        int nestedFetches = 0;
        mail::Status FetchUnread(QList<mail::IncomingMessage>& out) override
        {
            // Counts the outer pass's fetch too, so the expected 1 means that the nested pass
            // never got as far as the mailbox.
            ++nestedFetches;
            return FakeMailbox::FetchUnread(out);
        }
        mail::Status Send(const mail::OutgoingMessage& m) override
        {
            // Runs while the outer pass is still sending. The nested call has to return at once,
            // before it fetches or sends anything.
            server->ProcessInbox();
            return FakeMailbox::Send(m);
        }
    } box;
    // A server of its own, because the fixture's server is tied to the fixture's mailbox. The box
    // must exist first, so its pointer back to the server is set afterwards.
    orvane::Responder other(box, params);
    box.server = &other;
    QString cause;
    ASSERT_TRUE(other.OpenServerTables(database, cause));
    // Needed for the test to mean anything: without a confirmation nothing is sent, and the nested
    // pass is never started. It is set after the server was built and must still take effect.
    params.Confirmation = true;
    box.inbox.append(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("x")));
    other.ProcessInbox();
    EXPECT_EQ(box.nestedFetches, 1);
    EXPECT_EQ(box.sent.size(), 1);
}

// A counter row holding Null differs from a missing row, which starts the numbering at 1. Here the
// server must not guess a number: it registers nothing and answers with the cause.
TEST_F(Server, CounterThatIsNoNumberGivesNoRequest)
{
    database->Execute(QStringLiteral("INSERT INTO Counters (FileName, LastNumber) VALUES ('Current_Requests', Null)"));
    Deliver(Mail(QStringLiteral("ann@example.org"), QStringLiteral("New Request"), QStringLiteral("x")));
    server->ProcessInbox();
    EXPECT_EQ(Count(QStringLiteral("Current_Requests")), 0);
    ASSERT_EQ(mailbox.sent.size(), 1);
    // Only the first line is compared, as the quoted body follows it.
    EXPECT_EQ(mailbox.sent[0].noteText.section(QStringLiteral("\r\n"), 0, 0),
              reply::kNewRequestError + reply::kNoRequestNumber);
}

TEST(OpenServerTables, SaysWhatIsMissing)
{
    QTemporaryDir dir;
    mstest::FakeMailbox box;
    orvane::ResponderParams params;
    // A new server for each path, so no attempt can profit from tables opened by an earlier one.
    // The attempt must fail, and the cause it gives is returned for comparison.
    const auto open = [&](const QString& path) {
        orvane::Responder server(box, params);
        QString cause;
        EXPECT_FALSE(server.OpenServerTables(path, cause));
        return cause;
    };
    EXPECT_EQ(open(QString()), QStringLiteral("Cannot locate database path name in ORVANE3.INI file."));
    // The directory exists but is still empty, so the path is accepted and the file is what is
    // missing.
    EXPECT_EQ(open(dir.path()), QStringLiteral("Cannot locate ORVANE3.MDB file in path: ") + dir.path());

    db::Database::Options options;
    options.create = true;
    {
        // The block closes this database before the server tries to open the same file.
        auto database = db::Database::Open(orvane::DatabaseFile(dir.path()), options);
        std::vector<db::TableDef> tables;
        // Creates each shared table but one, so that the failure can be put down to
        // Templates_Activity.
        for (const auto& t : orvane::schema::SharedTables())
            if (t.name != QLatin1String("Templates_Activity"))
                tables.push_back(t);
        orvane::schema::CreateMissingTables(*database, tables);
    }
    // Only the start is compared; what follows the colon is the cause of the failed opening and is
    // not fixed here.
    EXPECT_TRUE(open(dir.path()).startsWith(QStringLiteral("An error occurred while opening the Templates_Activity table: ")));
}

} // namespace
