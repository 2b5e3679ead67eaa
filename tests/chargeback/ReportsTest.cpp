/*
 * Checks the billing and service levels reports by the text they print. A test stores requests,
 * rates and charges, describes the report in a ReportChoice, builds it into a document, and
 * searches the body texts or reads a figure beside its label on the last page, the summary. Body
 * texts are compared in print order, so the order of columns is part of what is expected. One test
 * goes through a PDF, and the last two drive the dialogs, one of them as far as the preview
 * window.
 */
#include "ChargeBackFixture.h"

#include "chargeback/ChargeReports.h"
#include "chargeback/ChargeStore.h"
#include "chargeback/DateBox.h"
#include "chargeback/ReportDialogs.h"
#include "chargeback/ReportPages.h"
#include "print/Document.h"
#include "print/PageSource.h"
#include "print/PdfText.h"
#include "ui/PPreview.h"
#include "ui/testing/ScriptExpect.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace chargeback;
using cbtest::Request;

namespace {

// Built on the scripted UI base, so that a test can answer the windows a dialog opens.
class ChargeReportsTest : public cbtest::ChargeBack<ui::testing::ScriptedTest> {
protected:
    void SetUp() override
    {
        cbtest::ChargeBack<ui::testing::ScriptedTest>::SetUp();
        openRun();
        // Group headings print these names and not the codes, hence "Finance" where the requests
        // hold FIN.
        m_db->Execute("INSERT INTO Departments (Department, DepartmentName) VALUES ('FIN', 'Finance')");
        m_db->Execute("INSERT INTO Departments (Department, DepartmentName) VALUES ('HR', 'Human Resources')");
    }
    // The grouping is an index into Groupings(): 0 is the department, 4 the priority, 6 the
    // personnel, and -1 puts everything in one group.
    static ReportChoice March(int grouping = 0)
    {
        ReportChoice c;
        c.grouping = grouping;
        c.startText = "3/1/2026";
        c.endText = "3/31/2026";
        return c;
    }
    // The report laid out and kept whole, landscape as the window makes it.
    print::Document billing(const ReportChoice& c)
    {
        print::Document d;
        // Set before the build, so that the pages are laid out at this size.
        d.setOrientation(print::Orientation::Landscape);
        BuildBillingReport(d, shared(), cb(), c, "Harbour Trading Ltd");
        return d;
    }
    print::Document service(const ReportChoice& c)
    {
        print::Document d;
        d.setOrientation(print::Orientation::Landscape);
        BuildServiceLevelsReport(d, shared(), cb(), c, "Harbour Trading Ltd");
        return d;
    }
    // Joins the cells with line breaks, so "Work 1\n2.00" matches only when the two stand next to
    // each other. Page headers and footers aren't part of it.
    static QString text(const print::Document& d) { QStringList all; for (const auto& p : d.pages()) all << p.bodyTexts(); return all.join('\n'); }
    // The value printed right of a summary label.
    static QString value(const print::Document& d, const QString& label)
    {
        // Looks at the last page only. The label must equal a whole text, and the value is the
        // text right after it; "<missing>" makes a failure readable where either is absent.
        const QStringList texts = d.pages().last().bodyTexts();
        const int at = texts.indexOf(label);
        return at >= 0 && at + 1 < texts.size() ? texts[at + 1] : QStringLiteral("<missing>");
    }
    // Service requests: response and completion hours with a rule's targets.
    void timed(int no, double response, double lead, const char* department = "FIN")
    {
        request({.no = no, .department = department});
        // request() doesn't write these two columns, so the row is inserted first and then
        // updated.
        m_db->Execute("UPDATE Completed_Requests SET ResponseTime = ?, LeadTime = ? WHERE RequestNo = ?",
                      {response, lead, no});
    }
};

TEST_F(ChargeReportsTest, AGroupOverSeveralPagesRepeatsItsHeadingAndCountsItsOwnPages)
{
    for (int i = 1; i <= 120; ++i)
        request({.no = i});
    request({.no = 200, .department = "HR"});
    // The only charge stored: the other 120 requests count as calls but add nothing to the $12.50.
    cb().Execute("INSERT INTO [Request Charges] VALUES (1, 12.5, 12.5)");
    const print::Document d = billing(March());
    ASSERT_GE(d.pages().size(), 4);
    // The lowest point the body may reach; a box below it would run into the bottom margin.
    const int bottom = d.pages().first().height - d.marginBottom();
    int finPages = 0;
    for (const print::Page& page : d.pages()) {
        const QStringList body = page.bodyTexts();
        EXPECT_EQ(page.header.value(0), "Harbour Trading Ltd");
        for (const print::TextBox& box : page.boxes)
            if (box.role == print::TextBox::Role::Body)
                EXPECT_LE(box.rect.bottom(), bottom) << "page " << page.number;
        // contains() on a list compares whole texts, so the continued heading has to be asked for
        // separately.
        if (body.contains("Billing Report for: Finance") || body.contains("Billing Report for: Finance (cont.)")) {
            ++finPages;
            // finPages already includes this page, so the group's first page is expected to be
            // number 1.
            EXPECT_EQ(page.footer.value(2), QStringLiteral("Page: %1").arg(finPages));
            EXPECT_EQ(body.contains("Billing Report for: Finance (cont.)"), finPages > 1) << "page " << page.number;
            EXPECT_TRUE(body.contains("Call Total")) << "every page has the column heading";
        }
    }
    EXPECT_GE(finPages, 3);
    // The summary comes last and the single HR request fits on one page, so HR is the last page
    // but one.
    const print::Page& hr = d.pages()[d.pages().size() - 2];
    EXPECT_TRUE(hr.bodyTexts().contains("Billing Report for: Human Resources"));
    EXPECT_EQ(hr.footer.value(2), "Page: 1") << "each group counts afresh";
    // value(2) also gives an empty string when the footer has no third part, so either form
    // passes.
    EXPECT_EQ(d.pages().last().footer.value(2), "") << "the summary has no page number";
    EXPECT_FALSE(d.pages().last().footer.value(0).isEmpty());
    EXPECT_EQ(value(d, "Total Calls:"), "121");
    EXPECT_EQ(value(d, "Total Amt Billed:"), "$12.50");
    // The requests have 0 hours, and the report prints words where it would otherwise divide by
    // zero.
    EXPECT_EQ(value(d, "Av. Hourly Rate:"), "No hours");
    EXPECT_TRUE(text(d).contains("Total Calls in Period:\n120")) << "the Finance group's totals";
}

TEST_F(ChargeReportsTest, AnEmptyPeriodGivesEmptyTotalsAndASummary)
{
    // The table isn't empty: the request lies in May, so only the period keeps it out.
    request({.no = 1, .requested = "2026-05-04 10:00:00"});
    const print::Document d = billing(March());
    const QString all = text(d);
    EXPECT_TRUE(all.contains("Total Calls in Period:\n0"));
    // This label ends in a blank before the line break, unlike the one above.
    EXPECT_TRUE(all.contains("Total Billing Amount: \n$0.00"));
    EXPECT_EQ(value(d, "Total Calls:"), "0");
    EXPECT_EQ(value(d, "Av. Call Value:"), "No calls");
    EXPECT_EQ(value(d, "Av. Hours Wkd:"), "No calls");
    const print::Document s = service(March());
    EXPECT_EQ(value(s, "Success Rate:"), "No calls");
    ReportChoice bad = March();
    bad.startText = "not a date";
    // A start date that can't be read gives a report with no calls, and not an error.
    EXPECT_EQ(value(billing(bad), "Total Calls:"), "0");
}

TEST_F(ChargeReportsTest, EmptyGroupingValuesHaveTheirOwnHeadingAndNoGroupingIsOneGroup)
{
    request({.no = 1, .department = ""});
    request({.no = 2});
    print::Document d = billing(March());
    const QString all = text(d);
    EXPECT_TRUE(all.contains("Billing Report for: (No Department)"));
    EXPECT_TRUE(all.contains("Billing Report for: Finance"));
    print::Document one = billing(March(-1));
    // With grouping -1 the empty department gets no heading of its own; both requests share one
    // group and one set of totals.
    EXPECT_TRUE(text(one).contains("Billing Report for: All Requests"));
    EXPECT_EQ(text(one).count("Total Calls in Period:"), 1);
}

TEST_F(ChargeReportsTest, IncludedActivitiesAreAllOfTheRequests)
{
    request({.no = 1});
    // Before the period, yet printed below: the period selects the request by its own date, and
    // its activities then come with it. The activities type, in contrast, leaves such a row out.
    activity(1, 1, "2026-02-20 10:00:00", "Tom Becker", 2.0);
    activity(1, 2, "2026-03-04 10:00:00", "Tom Becker", 1.5);
    ReportChoice c = March();
    c.includeActivities = true;
    const QString all = text(billing(c));
    EXPECT_TRUE(all.contains("1)\nWork 1\n2.00\nTom Becker"));
    EXPECT_TRUE(all.contains("2)\nWork 2\n1.50\nTom Becker"));
}

TEST_F(ChargeReportsTest, ActivitiesTypePricesTheBilledHoursByPerson)
{
    personRate("Tom Becker", 40);
    personRate("Lena Fischer", 60);
    request({.no = 1});
    // Still open, but its activity 1 is billed as well: this type reads both request tables.
    request({.no = 2}, "Current_Requests");
    activity(1, 1, "2026-03-04 10:00:00", "Tom Becker", 2.0);
    activity(1, 2, "2026-03-05 10:00:00", "Lena Fischer", 1.0);
    activity(2, 1, "2026-03-05 10:00:00", "Tom Becker", 3.0);
    activity(2, 2, "2026-02-05 10:00:00", "Tom Becker", 9.0);   // outside the period
    StoreChargedHours(cb(), 2, 1, 0.0);                          // corrected to nothing
    ReportChoice c = March(6);                                   // Personnel
    c.activitiesType = true;
    const print::Document d = billing(c);
    const QString all = text(d);
    // The fixture deleted this table in SetUp, so finding it shows that the report made it.
    EXPECT_TRUE(cb().TableExists("WorkFile"));
    EXPECT_TRUE(all.contains("Billing Report for: Lena Fischer"));
    EXPECT_TRUE(all.contains("Billing Report for: Tom Becker"));
    // 2 h x 40 = 80, printed as number, description, hours, person and amount.
    EXPECT_TRUE(all.contains("1)\nWork 1\n2.00\nTom Becker\n$80.00"));
    EXPECT_TRUE(all.contains("1)\nWork 1\n0.00\nTom Becker\n$0.00")) << "0 corrected hours bill 0 and show 0.00";
    EXPECT_FALSE(all.contains("Work 2\n9.00"));
    // The activity corrected to 0 hours still counts; the one in February doesn't.
    EXPECT_EQ(value(d, "Total Activities:"), "3");
    EXPECT_EQ(value(d, "Total Amt Billed:"), "$140.00");
    // 80 + 60 + 0 = 140 over 2 + 1 + 0 = 3 billed hours. With the 3 h recorded before the
    // correction it would be 140 / 6 = 23.33.
    EXPECT_EQ(value(d, "Av. Hourly Rate:"), "$46.67");
    EXPECT_TRUE(all.contains("Charged")) << "the activities type's caption";
}

TEST_F(ChargeReportsTest, ServiceLevelsCountExceptionsAndTheSuccessRateInThePdf)
{
    // Targets of 2 h for the response and 8 h for the completion; the first eight requests stay
    // within both.
    rule({.department = "FIN", .response = 2, .resolution = 8});
    for (int i = 1; i <= 8; ++i)
        timed(i, 1.0, 4.0);
    timed(9, 3.0, 4.0);   // response over its target
    timed(10, 1.0, 9.5);  // completion over its target
    auto pages = ReportPages(ReportKind::ServiceLevels, March());
    const QString file = m_dir.filePath("service.pdf");
    ASSERT_TRUE(print::writePdf(*pages, file));
    // simplified() turns each run of white space into one blank, so a label and its value can be
    // searched as one phrase.
    const QString pdf = pdfText(file, true).simplified();
    // Two of the ten requests are exceptions: 8 / 10 = 80.00.
    EXPECT_TRUE(pdf.contains("Success Rate: 80.00")) << pdf.right(400).toStdString();
    EXPECT_TRUE(pdf.contains("Total Exceptions: 2"));
    EXPECT_TRUE(pdf.contains("Service Levels Report for: Finance"));

    const print::Document d = service(March());
    // The call number column: the exceptions 9 and 10 in bold, the others not
    // (the group totals' count "10" is bold too, as a totals row).
    QStringList bold;
    for (const print::TextBox& box : d.pages().first().boxes)
        if (box.column == 2 && box.font.bold && box.font.size == 8)
            bold << box.text;
    // After the two exceptions come the group's totals: 10 calls, $0.00 as no charge is stored,
    // and 2 exceptions.
    EXPECT_EQ(bold, QStringList({"9", "10", "10", "$0.00", "2"}));
}

TEST_F(ChargeReportsTest, ExceptionsOnlyListsExceptionsAndSkipsGroupsWithoutAny)
{
    // A target of 0 is a real target. A response of 0.5 h is over it, while 0.0 h is equal to it
    // and therefore meets it.
    rule({.response = 0, .resolution = 8});
    timed(1, 0.5, 4.0);              // over a response target of 0: an exception
    timed(2, 0.0, 4.0);              // meets both
    timed(3, 0.0, 4.0, "HR");        // HR has no exception
    ReportChoice c = March();
    c.exceptionsOnly = true;
    const print::Document d = service(c);
    const QString all = text(d);
    EXPECT_TRUE(all.contains("Service Level Exceptions Report for: Finance"));
    EXPECT_FALSE(all.contains("Human Resources")) << "a group with nothing listed prints nothing";
    EXPECT_EQ(value(d, "Total Calls:"), "1");
    EXPECT_EQ(value(d, "Total Exceptions:"), "1");
    // The totals cover only what is listed: one call, itself an exception, so no successes. The
    // full report below counts all three calls.
    EXPECT_EQ(value(d, "Success Rate:"), "0.00");
    const print::Document full = service(March());
    EXPECT_EQ(value(full, "Total Calls:"), "3");
    EXPECT_TRUE(text(full).contains("Service Levels Report for: Human Resources"));
}

TEST_F(ChargeReportsTest, ServiceTargetsComeFromTheRuleTheBillingRunChooses)
{
    rule({.start = "08:00", .end = "18:00", .response = 1, .resolution = 2});
    // Runs over midnight, so 20:00 falls inside it and outside the first rule's 08:00 to 18:00.
    rule({.start = "18:00", .end = "08:00", .response = 8, .resolution = 24});
    request({.no = 1, .requested = "2026-03-04 20:00:00"});
    const QString all = text(service(March()));
    // Each target is followed by the time taken: 8 and 24 from the second rule, and 0.00 twice
    // since the request has no times stored.
    EXPECT_TRUE(all.contains("8.00\n0.00\n24.00\n0.00")) << "the evening rule's targets";
}

TEST_F(ChargeReportsTest, BillingDialogShowsTheReportInThePreview)
{
    request({.no = 1});
    ReportB dialog;
    dialog.LoadForm();
    dialog.NotifyActivated();
    dialog.ReportType(1)->setChecked(true);
    EXPECT_TRUE(dialog.IncludeActivities()->isHidden());
    // Ticked while hidden, to show that changing the report type hides the box without clearing
    // it.
    dialog.IncludeActivities()->setChecked(true);
    dialog.ReportType(0)->setChecked(true);
    EXPECT_FALSE(dialog.IncludeActivities()->isHidden());
    EXPECT_TRUE(dialog.IncludeActivities()->isChecked()) << "back with its previous value";
    dialog.GroupBy(0)->setChecked(true);
    dialog.StartDate()->setText("3/1/2026");
    dialog.EndDate()->setText("3/31/2026");
    // Filled in by the script while the preview is open and checked after Run() returns, hence
    // captured by reference.
    int pages = 0;
    QString caption;
    QString shown;
    // Has to be set up before Run(), which opens the preview and comes back only when the script
    // is done with it.
    script.Dialog("PPreview", [&](QWidget* w) {
        auto* preview = static_cast<ui::PPreview*>(w);
        // The cast relies on the window name given to the script, which is what ties the widget to
        // PPreview.
        preview->Build();
        pages = preview->PageCount();
        caption = preview->Caption();
        // Read before ShowPage() below turns to the last page, so this is still the group's page.
        shown = preview->ShownPage().bodyTexts().join('\n');
        preview->ShowPage(pages);
    });
    dialog.Run();
    EXPECT_EQ(caption, "Print Report");
    // One page for the Finance group and one for the summary.
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(shown.contains("Billing Report for: Finance"));
    EXPECT_TRUE(dialog.IsLoaded()) << "the dialog stays open";
}

TEST_F(ChargeReportsTest, ServiceDialogHandsOverItsChoice)
{
    ReportS dialog;
    dialog.LoadForm();
    dialog.NotifyActivated();
    // The same value that the report takes as "no grouping", so running without a choice gives a
    // single group.
    EXPECT_EQ(dialog.Choice().grouping, -1) << "none chosen at the start";
    dialog.GroupBy(4)->setChecked(true);
    dialog.ShowExceptions()->setChecked(true);
    const ReportChoice c = dialog.Choice();
    EXPECT_EQ(c.grouping, 4);
    EXPECT_TRUE(c.exceptionsOnly);
    // Checks that button 4 and entry 4 of the list mean the same grouping; reordering either one
    // alone breaks this. Wrapping the name in std::string makes it a comparison of text and not of
    // pointers.
    EXPECT_EQ(Groupings()[c.grouping].column, std::string("Priority"));
}

} // namespace
