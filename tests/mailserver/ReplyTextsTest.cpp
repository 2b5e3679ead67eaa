// The bodies of replies, failure notices and status reports, to the
// character.
#include "mailserver/ReplyTexts.h"

#include <gtest/gtest.h>

namespace reply = orvane::reply;

namespace {

// ReplyBody puts an empty line after the text and then the quoted message. With nothing to quote,
// the two line ends still follow the text.
TEST(ReplyBody, ReplyAndFailureForms)
{
    EXPECT_EQ(reply::ReplyBody(QStringLiteral("Request: 5 successfully updated."), QString()),
              QStringLiteral("Request: 5 successfully updated.\r\n\r\n"));
    EXPECT_EQ(reply::ReplyBody(reply::kUnrecognisedSubject, QStringLiteral("Line one\r\nLine two")),
              reply::kUnrecognisedSubject + QStringLiteral("\r\n\r\nLine one\r\nLine two"));
}

// The sizes sit on both sides of the limit of 4096 characters. At 4095 and 4096 the quote is
// whole; at 4097 it keeps 4096 and the notice counts the 1 that is missing. The limit covers the
// quote alone, not the text in front of it.
TEST(ReplyBody, TheQuoteIsCutOnlyPastItsLimit)
{
    const QString head = QStringLiteral("Failed.\r\n\r\n");
    const struct {
        int size;
        QString expected;
    } cases[] = {
        {4095, head + QString(4095, QLatin1Char('q'))},
        {4096, head + QString(4096, QLatin1Char('q'))},
        {4097, head + QString(4096, QLatin1Char('q'))
                   + QStringLiteral("\r\n\r\n[The rest of the message, 1 more characters, was left out.]")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reply::ReplyBody(QStringLiteral("Failed."), QString(c.size, QLatin1Char('q'))), c.expected) << c.size;
}

TEST(ReplyTexts, NumberedReplies)
{
    EXPECT_EQ(reply::NewRequestRegistered(17, QStringLiteral("No dial tone")),
              QStringLiteral("The following service request has been registered in the Orvane database: 17\r\n"
                             "Description: No dial tone"));
    // An empty description keeps its label, together with the space after the colon.
    EXPECT_EQ(reply::NewRequestRegistered(3, QString()),
              QStringLiteral("The following service request has been registered in the Orvane database: 3\r\n"
                             "Description: "));
    // The gaps are part of the text: three spaces before "This request" here, and two between the
    // number and the cause in UpdateError.
    EXPECT_EQ(reply::UpdateNotFound(88),
              QStringLiteral("Unable to update service request: 88   This request does not exist in the "
                             "Current_Requests table."));
    EXPECT_EQ(reply::UpdateError(9, QStringLiteral("Disk full")),
              QStringLiteral("An error occurred while the Orvane Email Server was trying to update request: 9  Disk full"));
    EXPECT_EQ(reply::UpdateDone(9), QStringLiteral("Request: 9 successfully updated."));
    EXPECT_EQ(reply::ActivityAdded(12), QStringLiteral("Activity details were successfully added to request: 12"));
    EXPECT_EQ(reply::ActivityError(QStringLiteral("Locked")),
              QStringLiteral("The Orvane Mail Server encountered an error while trying to register a new activity: Locked"));
}

// Fills each field the full report prints and leaves the activities empty. found has to be set,
// since without it the report shrinks to the not-found sentence. The other cases copy this request
// and change only what they test.
reply::StatusRequest FullRequest()
{
    reply::StatusRequest r;
    r.number = 42;
    r.found = true;
    r.requested = QStringLiteral("03/05/2024 09:15:00");
    r.hasDescription = true;
    r.description = QStringLiteral("Printer jammed");
    r.allocated = QStringLiteral("03/05/2024 10:00:00");
    r.workGroup = QStringLiteral("Hardware");
    r.hasScheduled = true;
    r.scheduled = QStringLiteral("04/05/2024 17:00:00");
    r.scheduleNotes = QStringLiteral("Parts ordered");
    return r;
}

// One row of the golden test. details is passed on as the second argument of StatusReportText, and
// name becomes the last part of the test's name.
struct ReportCase {
    const char* name;
    reply::StatusRequest request;
    bool details;
    QString expected;
};

class StatusReport : public testing::TestWithParam<ReportCase> {};

TEST_P(StatusReport, Golden)
{
    const ReportCase& c = GetParam();
    // Compared as std::string so that gtest prints a mismatch as readable text.
    EXPECT_EQ(reply::StatusReportText(c.request, c.details).toStdString(), c.expected.toStdString());
}

std::vector<ReportCase> ReportCases()
{
    std::vector<ReportCase> cases;
    cases.push_back({"Full", FullRequest(), false,
                     QStringLiteral("Requested: 03/05/2024 09:15:00\r\n"
                                    "Description: Printer jammed\r\n\r\n"
                                    "Allocated: 03/05/2024 10:00:00\r\n"
                                    "Work Group: Hardware\r\n\r\n"
                                    "Scheduled Completion: 04/05/2024 17:00:00\r\n"
                                    "Schedule Notes: Parts ordered\r\n")});
    // The optional parts differ in how they vanish. Without a description, its line and the empty
    // line after it both go. Allocated and Work Group keep their labels with nothing behind them.
    // Without a schedule, a fixed phrase replaces the date and no notes line follows.
    reply::StatusRequest bare = FullRequest();
    bare.hasDescription = false;
    bare.description.clear();
    bare.allocated.clear();
    bare.workGroup.clear();
    bare.hasScheduled = false;
    bare.scheduled.clear();
    bare.scheduleNotes.clear();
    cases.push_back({"NoDescriptionNotScheduled", bare, false,
                     QStringLiteral("Requested: 03/05/2024 09:15:00\r\n"
                                    "Allocated: \r\n"
                                    "Work Group: \r\n\r\n"
                                    "Scheduled Completion: not currently scheduled\r\n")});
    // The same request with details on: the part above the heading must not change, and an empty
    // list gives one sentence instead of activity lines.
    cases.push_back({"NoActivities", bare, true,
                     QStringLiteral("Requested: 03/05/2024 09:15:00\r\n"
                                    "Allocated: \r\n"
                                    "Work Group: \r\n\r\n"
                                    "Scheduled Completion: not currently scheduled\r\n"
                                    "\r\nACTIVITY DETAILS\r\n\r\n"
                                    "No activity details found.\r\n")});
    // The first activity has no scheduled or completed time, so its second line reads "Scheduled:
    // - Completed: " with two spaces where the date would stand. An empty line follows each
    // activity, the last one included.
    reply::StatusRequest acts = FullRequest();
    acts.activities = {{QStringLiteral("03/05/2024 11:00:00"), QStringLiteral("Called user"), QString(), QString()},
                       {QStringLiteral("03/05/2024 12:00:00"), QStringLiteral("Cleared jam"),
                        QStringLiteral("03/05/2024 12:00:00"), QStringLiteral("03/05/2024 12:30:00")}};
    cases.push_back({"WithActivities", acts, true,
                     QStringLiteral("Requested: 03/05/2024 09:15:00\r\n"
                                    "Description: Printer jammed\r\n\r\n"
                                    "Allocated: 03/05/2024 10:00:00\r\n"
                                    "Work Group: Hardware\r\n\r\n"
                                    "Scheduled Completion: 04/05/2024 17:00:00\r\n"
                                    "Schedule Notes: Parts ordered\r\n"
                                    "\r\nACTIVITY DETAILS\r\n\r\n"
                                    "Activity: 03/05/2024 11:00:00 - Called user\r\n"
                                    "Scheduled:  - Completed: \r\n\r\n"
                                    "Activity: 03/05/2024 12:00:00 - Cleared jam\r\n"
                                    "Scheduled: 03/05/2024 12:00:00 - Completed: 03/05/2024 12:30:00\r\n\r\n")});
    // Only the number is set, so found keeps its default and the report is the single sentence.
    // Details are asked for, yet no heading appears.
    reply::StatusRequest gone;
    gone.number = 77;
    cases.push_back({"NotFoundHasNoLineEnd", gone, true,
                     QStringLiteral("Request 77 not found in Current_Requests database.")});
    return cases;
}

// gtest needs each name to be unique and made of letters and digits, so a new case must not have
// spaces or dashes in its name.
INSTANTIATE_TEST_SUITE_P(Golden, StatusReport, testing::ValuesIn(ReportCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
