/*
 * Checks the wording of notices about a service request, then who receives them. The first tests
 * build texts from one fixed sample request and compare them whole, down to the line ends, without
 * a database. The fixture tests fill a real database and look up recipients and activity rows in
 * it. The last test joins both halves: a composed notice carries recipient, subject and audit type
 * together, chosen from what the request has filled in. No mail is sent here.
 */
#include "desk/requests/RequestNotices.h"
#include "support/WorkstationTest.h"

using namespace orvane::requests;

namespace {

// A request as its window shows it, every box distinct.
RequestTexts sampleRequest()
{
    RequestTexts r;
    r.requestNo = QStringLiteral("42");
    r.requestNoLabel = QStringLiteral("42");
    r.requested = QStringLiteral("6/3/2024 9:15:00 AM");
    r.currentStatus = QStringLiteral("OPEN");
    r.priority = QStringLiteral("P1");
    r.contact = QStringLiteral("Ann Lee");
    r.telephone = QStringLiteral("555-0101");
    r.userId = QStringLiteral("ALEE");
    r.department = QStringLiteral("FIN");
    r.subDept = QStringLiteral("AP");
    r.location = QStringLiteral("HQ2");
    r.product = QStringLiteral("OFFICE");
    r.systemCode = QStringLiteral("PC");
    r.description = QStringLiteral("Printer jams on every page");
    r.scheduled = QStringLiteral("6/5/2024");
    r.scheduleNotes = QStringLiteral("Parts ordered");
    r.allocated = QStringLiteral("6/3/2024 9:30:00 AM");
    r.workGroup = QStringLiteral("HW");
    r.personnel = QStringLiteral("Bob Smith");
    r.refNo = QStringLiteral("R-7");
    r.allocateNotes = QStringLiteral("Bring a toner");
    r.escalationId = QStringLiteral("ESC1");
    r.completed = QStringLiteral("6/4/2024 2:00:00 PM");
    r.resolution = QStringLiteral("Roller replaced");
    r.notes = QStringLiteral("VIP user");
    return r;
}

// The lines are already formatted, and the closing false says that the log was read without
// failure. The second line ends in a bare "Sched:", the form of an activity with no scheduled
// date.
ActivityLog twoActivities()
{
    return {{QStringLiteral("6/3/2024 10:00:00 AM - Looked at it by HW,Bob Smith Sched:6/3/2024"),
             QStringLiteral("6/4/2024 1:30:00 PM - Replaced roller by HW,Bob Smith Sched:")},
            false};
}

} // namespace

TEST(UserNotice, CompletedAndInProgressBodies)
{
    const RequestTexts r = sampleRequest();
    // Only the in-progress text prints this time, as 6/3/2024 9:45:00 AM: twelve-hour clock, no
    // leading zeros in month, day or hour. The completed text is given it too but shows the
    // completion time and resolution instead.
    const QDateTime responded(QDate(2024, 6, 3), QTime(9, 45, 0));
    EXPECT_EQ(UserNoticeText(UserNoticeKind::Completed, r, responded),
              QStringLiteral("The following service request reported by you has been completed:\r\n"
                             "\r\n"
                             "Requested: 6/3/2024 9:15:00 AM\r\n"
                             "Description: Printer jams on every page\r\n"
                             "\r\n"
                             "Completed: 6/4/2024 2:00:00 PM\r\n"
                             "Resolution: Roller replaced\r\n"));
    EXPECT_EQ(UserNoticeText(UserNoticeKind::InProgress, r, responded),
              QStringLiteral("The following service request reported by you has been allocated to a support "
                             "person and work is in progress:\r\n"
                             "\r\n"
                             "Requested: 6/3/2024 9:15:00 AM\r\n"
                             "Description: Printer jams on every page\r\n"
                             "\r\n"
                             "Allocated to: Bob Smith\r\n"
                             "Responded At: 6/3/2024 9:45:00 AM\r\n"));
    EXPECT_EQ(RequestNoSubject(r.requestNo), QStringLiteral("Service Request No: 42"));
}

// The first flag picks the short form, the second adds the activity log. In the long form the log
// stands between the schedule notes and the general notes. Work group, personnel, completion and
// resolution have no line of their own here.
TEST(AllocationNotice, LongFormWithActivities)
{
    EXPECT_EQ(AllocationNoticeText(sampleRequest(), false, true, twoActivities()),
              QStringLiteral("Requested: 6/3/2024 9:15:00 AM\r\n"
                             "Allocated: 6/3/2024 9:30:00 AM\r\n"
                             "Reference: R-7\r\n"
                             "Allocation Notes: Bring a toner\r\n"
                             "\r\n"
                             "Current Status: OPEN\r\n"
                             "Priority: P1\r\n"
                             "Contact: Ann Lee\r\n"
                             "Telephone: 555-0101\r\n"
                             "UserId: ALEE\r\n"
                             "Department: FIN\r\n"
                             "Sub-Department: AP\r\n"
                             "Location: HQ2\r\n"
                             "Product: OFFICE\r\n"
                             "System: PC\r\n"
                             "Description: Printer jams on every page\r\n"
                             "\r\n"
                             "Scheduled Completion: 6/5/2024\r\n"
                             "Schedule Notes: Parts ordered\r\n"
                             "Activity Log:\r\n"
                             "6/3/2024 10:00:00 AM - Looked at it by HW,Bob Smith Sched:6/3/2024\r\n"
                             "6/4/2024 1:30:00 PM - Replaced roller by HW,Bob Smith Sched:\r\n"
                             "\r\n"
                             "General Notes: VIP user\r\n"));
    EXPECT_EQ(AllocationSubject(QStringLiteral("42")), QStringLiteral("Service Request Allocation: 42"));
}

TEST(AllocationNotice, ShortFormWithAndWithoutLog)
{
    // The short form leaves out reference, allocation notes, status, priority, product, system,
    // schedule and general notes. Its blank last line separates it from a log that may follow.
    const QString head = QStringLiteral("Requested: 6/3/2024 9:15:00 AM\r\n"
                                        "Allocated: 6/3/2024 9:30:00 AM\r\n"
                                        "Contact: Ann Lee\r\n"
                                        "Telephone: 555-0101\r\n"
                                        "UserId: ALEE\r\n"
                                        "Department: FIN\r\n"
                                        "Sub-Department: AP\r\n"
                                        "Location: HQ2\r\n"
                                        "Description: Printer jams on every page\r\n"
                                        "\r\n");
    // With the log flag off, the two activities passed in are ignored, heading included.
    EXPECT_EQ(AllocationNoticeText(sampleRequest(), true, false, twoActivities()), head);
    // An empty log that was read properly says so in words, which sets it apart from the failed
    // read below.
    EXPECT_EQ(AllocationNoticeText(sampleRequest(), true, true, ActivityLog{}),
              head + QStringLiteral("Activity Log:\r\nNo activity details on file...\r\n"));
    // A log that could not be read keeps its heading alone.
    EXPECT_EQ(AllocationNoticeText(sampleRequest(), true, true, ActivityLog{{}, true}),
              head + QStringLiteral("Activity Log:\r\n"));
}

TEST(RequestMessage, WithAndWithoutActivities)
{
    // Unlike the allocation notice, this text names the work group and the person, and has the
    // allocation lines after the schedule. General notes do not appear in it.
    const QString body = QStringLiteral("Requested: 6/3/2024 9:15:00 AM\r\n"
                                        "Current Status: OPEN\r\n"
                                        "Priority: P1\r\n"
                                        "Contact: Ann Lee\r\n"
                                        "Telephone: 555-0101\r\n"
                                        "UserId: ALEE\r\n"
                                        "Department: FIN\r\n"
                                        "Sub-Department: AP\r\n"
                                        "Location: HQ2\r\n"
                                        "Product: OFFICE\r\n"
                                        "System: PC\r\n"
                                        "Description: Printer jams on every page\r\n"
                                        "\r\n"
                                        "Scheduled Completion: 6/5/2024\r\n"
                                        "Schedule Notes: Parts ordered\r\n"
                                        "\r\n"
                                        "Allocated: 6/3/2024 9:30:00 AM\r\n"
                                        "Work Group: HW\r\n"
                                        "Personnel: Bob Smith\r\n"
                                        "RefNo: R-7\r\n"
                                        "Allocation Notes: Bring a toner\r\n"
                                        "\r\n");
    EXPECT_EQ(RequestMessageText(sampleRequest(), false, twoActivities()), body);
    // The log is simply appended: the body already ends in a blank line, so it needs no change
    // when the flag is on.
    EXPECT_EQ(RequestMessageText(sampleRequest(), true, twoActivities()),
              body
                  + QStringLiteral("Activity Log:\r\n"
                                   "6/3/2024 10:00:00 AM - Looked at it by HW,Bob Smith Sched:6/3/2024\r\n"
                                   "6/4/2024 1:30:00 PM - Replaced roller by HW,Bob Smith Sched:\r\n"));
    EXPECT_EQ(RequestMessageText(sampleRequest(), true, ActivityLog{}),
              body + QStringLiteral("Activity Log:\r\nNo activity details on file...\r\n"));
}

TEST(AuditDetails, MessageTexts)
{
    const RequestTexts r = sampleRequest();
    // The support text names the person with the work group in brackets, while the user text gives
    // the user id ALEE and not the contact name Ann Lee.
    EXPECT_EQ(SupportMessageAuditDetails(r), QStringLiteral("Notification message sent to support person: Bob Smith (HW)"));
    EXPECT_EQ(UserMessageAuditDetails(r), QStringLiteral("Message sent to end user: ALEE"));
}

// Recipients and the activity log read from a real database.
class NoticeLookupTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        testsupport::DatabaseTest::SetUp();
        // Stops here after a fatal failure in the base SetUp, since the inserts need its database.
        if (HasFatalFailure())
            return;
        execute("INSERT INTO Users (UserId, UserName, MailAddress) VALUES ('ALEE', 'Ann Lee', 'ann@example.org')");
        execute("INSERT INTO Users (UserId, UserName, MailAddress) VALUES ('BSMITH', 'Bob Smith', 'bob@example.org')");
        // This row and those after it each leave a gap for the lookups: a user without an address,
        // a person with an empty user id, a person whose user has no address and, at the end, a
        // work group without a notify user.
        execute("INSERT INTO Users (UserId, UserName) VALUES ('NOMAIL', 'No Mail')");
        execute("INSERT INTO Users (UserId, UserName, MailAddress) VALUES ('HWLEAD', 'Hardware Lead', 'hw@example.org')");
        execute("INSERT INTO Personnel (Name, WorkGroup, UserId) VALUES ('Bob Smith', 'HW', 'BSMITH')");
        execute("INSERT INTO Personnel (Name, WorkGroup, UserId) VALUES ('Cy Noid', 'HW', '')");
        execute("INSERT INTO Personnel (Name, WorkGroup, UserId) VALUES ('Di Nomail', 'NET', 'NOMAIL')");
        execute("INSERT INTO Work_Groups (WorkGroup, GroupName, NotifyUser, FaxNo) "
                "VALUES ('HW', 'Hardware Team', 'HWLEAD', '555-9999')");
        execute("INSERT INTO Work_Groups (WorkGroup, GroupName, FaxNo) VALUES ('NET', 'Network', '555-8888')");
    }
};

TEST_F(NoticeLookupTest, Recipients)
{
    // `got` is filled while the table is being built, so the rows from SetUp must be in the
    // database by then. The remaining fields are the expected values, and `name` is printed with a
    // failed check.
    struct Row {
        const char* name;
        NoticeRecipient got;
        bool filled;
        const char* sendName;
        const char* customerName;
        const char* address;
        const char* fax;
    };
    const Row rows[] = {
        {"user", UserRecipient(*m_db, "ALEE"), true, "ALEE", "Ann Lee", "ann@example.org", ""},
        {"no user id", UserRecipient(*m_db, ""), false, "", "", "", ""},
        {"unknown user", UserRecipient(*m_db, "GHOST"), true, "GHOST", "", "", ""},
        {"person", PersonRecipient(*m_db, "Bob Smith"), true, "Bob Smith", "HW", "bob@example.org", "555-9999"},
        {"person without user id", PersonRecipient(*m_db, "Cy Noid"), true, "Cy Noid", "HW", "", "555-9999"},
        {"person whose user has no mail", PersonRecipient(*m_db, "Di Nomail"), true, "Di Nomail", "NET", "", "555-8888"},
        // The group's name differs from its code; its own fax still comes.
        {"work group", WorkGroupRecipient(*m_db, "HW"), true, "HW", "Hardware Team", "hw@example.org", "555-9999"},
        {"work group without notify user", WorkGroupRecipient(*m_db, "NET"), true, "NET", "Network", "", "555-8888"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.got.filled, row.filled) << row.name;
        EXPECT_EQ(row.got.sendName, QString::fromLatin1(row.sendName)) << row.name;
        EXPECT_EQ(row.got.customerName, QString::fromLatin1(row.customerName)) << row.name;
        EXPECT_EQ(row.got.address, QString::fromLatin1(row.address)) << row.name;
        EXPECT_EQ(row.got.faxNo, QString::fromLatin1(row.fax)) << row.name;
    }
}

TEST_F(NoticeLookupTest, ActivityLogFromTheRequestsRows)
{
    // Activity 2 goes in before activity 1, so the expected text, oldest first, cannot come from
    // the order of insertion. The brackets are needed because the column name contains a slash.
    execute("INSERT INTO Request_Activities (RequestNo, ActNo, [Date/Time], WorkGroup, Personnel, Description, Scheduled) "
            "VALUES (42, 2, '2024-06-04 13:30:00', 'HW', 'Bob Smith', 'Replaced roller', Null)");
    execute("INSERT INTO Request_Activities (RequestNo, ActNo, [Date/Time], WorkGroup, Personnel, Description, Scheduled) "
            "VALUES (42, 1, '2024-06-03 10:00:00', 'HW', Null, 'Looked at it', '2024-06-03 00:00:00')");
    // A row of another request, which must not show up in the log of 42.
    execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description) VALUES (43, 1, 'Another request')");
    const ActivityLog log = ReadActivityLog(*m_db, QStringLiteral("42"));
    EXPECT_FALSE(log.readFailed);
    // A missing person leaves the comma after the work group ("HW, Sched:"), and a missing
    // scheduled date leaves nothing after "Sched:". The date stored with midnight prints without a
    // time, as 6/3/2024.
    EXPECT_EQ(ActivityLogText(log), QStringLiteral("Activity Log:\r\n"
                                                   "6/3/2024 10:00:00 AM - Looked at it by HW, Sched:6/3/2024\r\n"
                                                   "6/4/2024 1:30:00 PM - Replaced roller by HW,Bob Smith Sched:\r\n"));
    // Request 44 has no rows. That is a successful read with an empty result, so the text says
    // that there are no details.
    EXPECT_EQ(ActivityLogText(ReadActivityLog(*m_db, QStringLiteral("44"))),
              QStringLiteral("Activity Log:\r\nNo activity details on file...\r\n"));
    // An empty request number counts as a failed read, not as an empty log.
    EXPECT_TRUE(ReadActivityLog(*m_db, QString()).readFailed);
}

TEST_F(NoticeLookupTest, ComposedNoticesPickTheirRecipientAndAudit)
{
    RequestTexts r = sampleRequest();
    r.personnel = QStringLiteral("Bob Smith");
    // The flags ask for the short form without the log; this test looks only at recipient, subject
    // and audit type.
    Notice toPerson = ComposeAllocationNotice(*m_db, r, true, false);
    EXPECT_EQ(toPerson.recipient.address, QStringLiteral("bob@example.org"));
    EXPECT_EQ(toPerson.auditType, 7);

    // The person comes first, and the work group is used only when the personnel box is empty. HW
    // then leads to its notify user's address.
    r.personnel.clear();
    Notice toGroup = ComposeAllocationNotice(*m_db, r, true, false);
    EXPECT_EQ(toGroup.recipient.sendName, QStringLiteral("HW"));
    EXPECT_EQ(toGroup.recipient.address, QStringLiteral("hw@example.org"));

    // With person and group both empty the notice is still composed, with subject and audit type
    // in place. Only the unfilled recipient shows that there is nobody to send to.
    r.workGroup.clear();
    Notice toNobody = ComposeAllocationNotice(*m_db, r, true, false);
    EXPECT_FALSE(toNobody.recipient.filled);
    EXPECT_EQ(toNobody.subject, QStringLiteral("Service Request Allocation: 42"));
    EXPECT_EQ(toNobody.auditType, 7);

    // Fills person and work group again, which were cleared above; destination "1" needs the
    // person.
    r = sampleRequest();
    struct Dest {
        const char* destination;
        bool filled;
        const char* sendName;
        int audit;
    };
    // Destination "0" takes the reporting user and audit type 8, "1" the allocated person and type
    // 7. For "2" and "3" the recipient stays unfilled and the type is 0. The subject is the same
    // in all four cases, as it depends on the request number alone.
    const Dest dests[] = {{"0", true, "ALEE", 8}, {"1", true, "Bob Smith", 7}, {"2", false, "", 0}, {"3", false, "", 0}};
    for (const Dest& d : dests) {
        const Notice n = ComposeRequestMessage(*m_db, QString::fromLatin1(d.destination), r, false);
        EXPECT_EQ(n.recipient.filled, d.filled) << d.destination;
        EXPECT_EQ(n.recipient.sendName, QString::fromLatin1(d.sendName)) << d.destination;
        EXPECT_EQ(n.auditType, d.audit) << d.destination;
        EXPECT_EQ(n.subject, QStringLiteral("Service Request No: 42")) << d.destination;
    }
}
