/*
 * Runs report definitions against the sample database and checks the pages that come out, both as
 * page objects and as text read back from PDF files. A run built by the fixture goes to
 * ReportPages, which has to be opened before its pages are counted, fetched singly or written to a
 * PageWriter. The helper writtenPages gives the result of one straight pass, and the paging test
 * holds single pages against it. Tests that need many pages first call addRequests, since the
 * counts they expect rest on the way it spreads its rows.
 */
#include "ReportFixture.h"

#include "print/PdfText.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using orvane::reporting::FillPlaceholders;
using orvane::reporting::ReportPages;
using orvane::reporting::ReportRun;

class ReportEngine : public reporttest::SampleReports<::testing::Test> {
protected:
    // Every page of a run, laid out in one pass to a writer.
    QList<print::Page> writtenPages(const ReportRun& r)
    {
        // A writer that keeps a copy of each page in memory. Its end reports success only when at
        // least one page has arrived, so a run that writes nothing fails the expectation on Write.
        struct Keep : print::PageWriter {
            QList<print::Page> pages;
            bool addPage(const print::Page& page) override
            {
                pages << page;
                return true;
            }
            bool end(QString*) override { return !pages.isEmpty(); }
        } keep;
        ReportPages pages(m_db, r);
        QString error;
        // EXPECT is used because googletest's fatal assertions need a function that returns void,
        // and this one returns the pages.
        EXPECT_TRUE(pages.Open(&error)) << error.toStdString();
        EXPECT_TRUE(pages.Write(keep, &error)) << error.toStdString();
        return keep.pages;
    }

    // Outstanding requests enough for many pages, in three priorities.
    void addRequests(int count)
    {
        db::Transaction tx(*m_db);
        // The priority cycles through 1-LEVEL, 2-LEVEL and 3-LEVEL, and each request is logged a
        // minute after the one before. With 400 rows, n = 0, 3, ... 399 gives 134 requests to the
        // first priority and 133 to each of the others.
        for (int n = 0; n < count; ++n)
            m_db->Execute("INSERT INTO Current_Requests (RequestNo, Requested, Priority, Status, Description, UserId) "
                          "VALUES (?, ?, ?, 'OPEN', ?, 'jbrown')",
                          {50000 + n, QDateTime(QDate(2026, 11, 1), QTime(8, 0)).addSecs(n * 60),
                           QString("%1-LEVEL").arg(n % 3 + 1), QString("Bulk request %1").arg(n)});
        tx.Commit();
    }
};

TEST(FillPlaceholders, PutsValuesInOnceAndLeavesOtherBraces)
{
    // The names compared here are lower case while the template says {UserId}, so FillPlaceholders
    // has to fold the case before it asks.
    const auto lookup = [](const QString& name) -> std::optional<QString> {
        // This value itself contains {userid}. A second pass over the filled text would turn it
        // into admin, which the expected result rules out.
        if (name == "sqlstring")
            return QString("{Current_Requests.Status} = '{userid}'");
        if (name == "userid")
            return QString("admin");
        // No value means the placeholder is unknown, and its text stays with its braces.
        return std::nullopt;
    };
    EXPECT_EQ(FillPlaceholders("Selection: {sqlstring} by {UserId} {unknown} {", lookup),
              "Selection: {Current_Requests.Status} = '{userid}' by admin {unknown} {");
}

// A page laid out again from its start point is the page of a single pass:
// the preview's pages are the PDF's pages.
TEST_F(ReportEngine, PagesLaidOutAgainAreThePagesOfOnePass)
{
    addRequests(400);
    const ReportRun r = run("reqprio.json", "Current_Requests");
    const QList<print::Page> once = writtenPages(r);
    // The loop below uses fixed positions such as 3 and n - 2, so the test must not go on with a
    // short report.
    ASSERT_GT(once.size(), 5);

    ReportPages pages(m_db, r);
    ASSERT_TRUE(pages.Open());
    ASSERT_EQ(pages.pageCount(), once.size());
    const int n = int(once.size());
    // The order jumps about on purpose, starting with the last page: with six pages it is 5, 0, 3,
    // 1, 4. A page that relied on its predecessor having just been laid out would differ from the
    // single pass.
    for (int i : {n - 1, 0, 3, 1, n - 2}) {
        const print::Page page = pages.page(i);
        // Pages are fetched from index 0 but numbered from 1.
        EXPECT_EQ(page.number, i + 1);
        EXPECT_EQ(page.bodyTexts(), once[i].bodyTexts()) << "page " << i + 1;
        EXPECT_EQ(page.footer, once[i].footer) << "page " << i + 1;
    }
    // An index one past the end gives a page without boxes instead of failing.
    EXPECT_TRUE(pages.page(once.size()).boxes.isEmpty());
}

// Groups: a header per priority, the column heading on every page, the
// group's count in its footer and the report's in the summary.
TEST_F(ReportEngine, GroupsHeadingsAndTotals)
{
    addRequests(400);
    const QList<print::Page> pages = writtenPages(run("reqprio.json", "Current_Requests"));
    QStringList all;
    for (const print::Page& page : pages) {
        const QStringList texts = page.bodyTexts();
        all << texts;
        // indexOf on a string list compares whole entries, so a description such as "Bulk request
        // 0" is not taken for the heading.
        const int heading = texts.indexOf("Request");
        EXPECT_GE(heading, 0) << "page " << page.number;
        // value() gives an empty string past the end of the list, so a page without the second
        // heading fails the comparison and does not stop the program.
        EXPECT_EQ(texts.value(heading + 1), "Logged");
        EXPECT_EQ(page.footer.value(2), QString("Page %1").arg(page.number));
        // The time and the user are the fixed ones that the fixture's run() puts in.
        EXPECT_EQ(page.footer.value(0), "Printed 12/2/2026 9:15:00 AM by admin");
    }
    // The sample data brings requests of its own; they count in the report's total, so their
    // number is worked out from the table.
    const int sample = count("Current_Requests") - 400;
    EXPECT_TRUE(all.contains("Priority: 1-LEVEL"));
    // The group counts cover the added rows alone, which holds only while no sample request
    // carries one of these priorities.
    EXPECT_TRUE(all.contains("Priority 1-LEVEL: 134 requests"));
    EXPECT_TRUE(all.contains("Priority 3-LEVEL: 133 requests"));
    EXPECT_TRUE(all.contains(QString("Outstanding requests: %1").arg(400 + sample)));
    EXPECT_EQ(pages.first().bodyTexts().value(0), "Outstanding Requests by Priority");
    EXPECT_EQ(pages.first().bodyTexts().value(1), "Record Selection: all records");
    // Oldest first inside a priority; the key orders equal times.
    const int first = all.indexOf("Bulk request 0");
    const int fourth = all.indexOf("Bulk request 3");
    EXPECT_GT(fourth, first);
}

// The selection restricts the records through bound values: quotes in it
// are data, both in the records chosen and in the selection line printed.
TEST_F(ReportEngine, ASelectionWithQuotesSurvivesIntoTheReport)
{
    // Exactly one record gets a contact with both kinds of quote, so a count of 1 shows that the
    // value was matched as a whole.
    m_db->Execute("UPDATE Current_Requests SET Contact = ? WHERE RequestNo = (SELECT Min(RequestNo) FROM Current_Requests)",
                  {"O'Brien \"Jr\""});
    // The single quote is doubled inside the quoted value; the record itself holds one.
    const QString selection = "{Current_Requests.Contact} = 'O''Brien \"Jr\"'";
    const QList<print::Page> pages = writtenPages(run("reqprio.json", "Current_Requests", selection));
    ASSERT_EQ(pages.size(), 1);
    const QStringList texts = pages[0].bodyTexts();
    // The printed line repeats the selection as typed, with the quote still doubled.
    EXPECT_EQ(texts.value(1), "Record Selection: " + selection);
    EXPECT_TRUE(texts.contains("Outstanding requests: 1")) << texts.join(" | ").toStdString();
}

TEST_F(ReportEngine, ASelectionThatDoesNotParseOpensNothing)
{
    // The closing quote after OPEN is left out, which makes the parser refuse the text.
    ReportPages pages(m_db, run("reqprio.json", "Current_Requests", "{Current_Requests.Status} = 'OPEN"));
    QString error;
    EXPECT_FALSE(pages.Open(&error));
    EXPECT_TRUE(error.startsWith("Unable to read the record selection: ")) << error.toStdString();
    // After a failed Open there are no pages to count, not even an empty one.
    EXPECT_EQ(pages.pageCount(), 0);
}

TEST_F(ReportEngine, NoRecordsStillGivesAPageWithTheHeadingAndSummary)
{
    // No request number is below zero, so the selection is valid but matches nothing.
    const QList<print::Page> pages =
        writtenPages(run("reqprio.json", "Current_Requests", "{Current_Requests.RequestNo} < 0"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].bodyTexts().contains("Outstanding requests: 0"));
}

// Every shipped report on the sample database, to PDF, read back as text.
TEST_F(ReportEngine, EveryShippedReportRunsToPdf)
{
    struct Row {
        const char* file;
        const char* table;
        QStringList expected;
    };
    // The expected texts mix headings from the definitions with values and counts from the sample
    // data, such as "Items: 6". A change to either has to be followed here.
    const Row rows[] = {
        {"reqprio.json", "Current_Requests", {"Outstanding Requests by Priority", "Priority:", "Outstanding requests:"}},
        {"requser.json", "Current_Requests", {"Outstanding Requests by User", "User: jbrown"}},
        {"reqwork.json", "Current_Requests", {"Outstanding Requests by Work Group", "Work Group: DESKTOP", "Hours"}},
        {"reqgroup.json", "Completed_Requests", {"Completed Requests by Work Group", "Completed requests:"}},
        {"reqres.json", "Completed_Requests", {"Completed Requests by Resolution", "Resolution:"}},
        {"itemloc.json", "Items", {"Inventory by Location", "Location: HQ", "7KQ2H93", "Items: 6"}},
        {"itemdept.json", "Items", {"Inventory by Department", "Department:", "Items: 6"}},
        {"subitems.json", "Item_Configuration", {"Sub-Items by Item", "Item: 000001", "USB-C dock", "Sub-items: 2"}},
        {"contexp.json", "Contracts", {"Service Contracts by Expiry Date", "CD-2024", "NL-NET", "6,950.00"}},
        {"ordsupp.json", "Orders", {"Purchase Orders by Supplier", "Supplier: COMPUDIRECT", "772.80"}},
        {"reqnstat.json", "Requisitions", {"Purchase Requisitions by Status", "Status:", "Requisitions: 1"}},
        {"acthours.json", "Request_Activities", {"Hours Worked by Person", "Hours worked by", "All activities"}},
        {"actreq.json", "Request_Activities", {"Activities by Request", "activities on request"}},
    };
    QTemporaryDir dir;
    for (const Row& row : rows) {
        const QString file = dir.filePath(QString(row.file) + ".pdf");
        QString error;
        // A failed run leaves no PDF worth reading, so the test stops here and names the report.
        ASSERT_TRUE(orvane::reporting::WriteReportPdf(m_db, run(row.file, row.table), file, &error))
            << row.file << ": " << error.toStdString();
        const QString text = pdfText(file);
        // The whole PDF is searched as one text, so a match may lie on any page.
        for (const QString& expected : row.expected)
            EXPECT_TRUE(text.contains(expected)) << row.file << " lacks " << expected.toStdString() << "\n"
                                                 << text.toStdString();
        EXPECT_TRUE(text.contains("Orvane 3.3.10")) << row.file;
        EXPECT_TRUE(text.contains("Page 1")) << row.file;
        EXPECT_TRUE(text.contains("by admin")) << row.file;
    }
}

// The report laid out for another orientation has other pages.
TEST_F(ReportEngine, OrientationLaysTheReportOutAgain)
{
    addRequests(200);
    ReportPages pages(m_db, run("reqprio.json", "Current_Requests"));
    ASSERT_TRUE(pages.Open());
    // The count is kept before the change, because pageCount answers for the orientation set at
    // the time.
    const int landscape = pages.pageCount();
    EXPECT_EQ(pages.orientation(), print::Orientation::Landscape);
    pages.setOrientation(print::Orientation::Portrait);
    // A portrait page is taller and takes more rows, so the same records need fewer pages.
    EXPECT_LT(pages.pageCount(), landscape);
    EXPECT_LT(pages.page(0).width, pages.page(0).height);
}

} // namespace
