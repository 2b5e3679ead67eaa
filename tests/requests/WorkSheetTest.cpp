/*
 * Prints service request and template sheets and compares the text read back from the PDF files
 * with the expected lines. SetUp installs a print sink that keeps each document and writes it to
 * its own file, and printFromWindow presses the print button and reads the newest file. Expected
 * sheets are put together from the shared line blocks, so a case differs only in the blocks it
 * joins. HelpDeskPrintOptions[1] decides whether activities are printed and is set by the tests
 * that depend on it. The last two tests leave the sink out: one takes the real printer road, the
 * other lays out documents directly.
 */
#include "RequestsFixture.h"

#include "desk/listings/RecordWindows.h"
#include "desk/requests/CRequest.h"
#include "desk/requests/RequestWorkSheet.h"
#include "desk/requests/Template.h"
#include "print/Document.h"
#include "print/PdfText.h"
#include "print/Printer.h"

#include "ui/CommonDialog.h"

#include <QPrinterInfo>
#include <QRegularExpression>
#include <QToolButton>

namespace {

using orvane::SRequest;

// A request with every box of the sheet filled, its item and two
// activities; the printer is a PDF file per print.
class WorkSheetTest : public testsupport::RequestsTest {
protected:
    void SetUp() override
    {
        RequestsTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from there, so this stops the inserts
        // from running on a fixture that was not set up.
        if (HasFatalFailure())
            return;
        // The ItemId matches the one in the request below, which is how the item's description and
        // model number reach the sheet.
        execute("INSERT INTO Items (ItemId, ModelNo, Description) VALUES ('PC-0042', 'OPX-7', 'Office desktop')");
        // The values are chosen for their printed form: 3.5 hours come out as 3.50, a cost of 120
        // as 120.00, and 14:00 as 2:00:00 PM. The bar and semicolon in the description must come
        // through unchanged.
        execute("INSERT INTO Current_Requests (RequestNo, Requested, RequestType, System, Product, Priority, Status, "
                "Description, UserId, Contact, Telephone, Department, Location, [Sub-Department], WorkGroup, Personnel, "
                "Allocated, RefNo, AllocateNotes, ItemId, Scheduled, EscalationId, ScheduleNotes, HoursWorked, "
                "RequestCost, Notes) VALUES (7, #3/4/2026 9:15:00#, 'FAULT', 'WIN', 'PC', '2', 'Open', "
                "'Screen flickers | after lunch; badly', 'ALEE', 'Ann Lee', '555-0101', 'FIN', 'HQ', 'AP', 'NET', "
                "'Bob', #3/4/2026 9:30:00#, 'R-12', 'Bring a spare cable', 'PC-0042', #3/5/2026 14:00:00#, 'E1', "
                "'After two', 3.5, 120, 'Desk 4, second floor')");
        // Activity 2 is inserted before activity 1, so the order on the sheet cannot simply be the
        // order of insertion.
        execute("INSERT INTO Request_Activities (RequestNo, ActNo, [Date/Time], WorkGroup, Personnel, Description, "
                "Duration) VALUES (7, 2, #3/4/2026 11:00:00#, 'NET', 'Bob', 'Tested', 2)");
        execute("INSERT INTO Request_Activities (RequestNo, ActNo, [Date/Time], WorkGroup, Personnel, Description, "
                "Duration) VALUES (7, 1, #3/4/2026 10:00:00#, 'NET', 'Bob', 'Swapped cable', 1.5)");
        // The file number is worked out before the name is appended, so the first print goes to
        // sheet1.pdf and the second to sheet2.pdf. The result of writePdf is handed back to the
        // caller as the result of the print.
        print::setPrintSink([this](const print::Document& document, QString* error) {
            m_printed.push_back(document);
            m_pdfs << QDir(dataFolder()).filePath(QString("sheet%1.pdf").arg(m_pdfs.size() + 1));
            return document.writePdf(m_pdfs.last(), error);
        });
    }
    void TearDown() override
    {
        // The sink holds a pointer to this fixture, so it is removed while the fixture still
        // exists.
        print::setPrintSink({});
        RequestsTest::TearDown();
    }

    // Toolbar button 4 of the window on request n; the printed lines
    // without the footer, whose right part is the time of printing.
    QStringList printFromWindow(SRequest& w)
    {
        w.toolbutton(4)->click();
        // If nothing was printed the list is empty and the caller's comparison fails, where last()
        // on an empty list would not be allowed.
        if (m_pdfs.isEmpty())
            return {};
        QStringList lines = pdfLayoutLines(m_pdfs.last());
        // The line is dropped only if it starts with the user name, so a sheet ending in something
        // else keeps its last line for the comparison.
        if (!lines.isEmpty() && lines.last().startsWith("ann "))
            lines.removeLast();
        return lines;
    }

    // One entry per print in both lists, at the same index. The documents keep fonts and frame
    // lines, which the text read from the PDF does not show.
    std::vector<print::Document> m_printed;
    QStringList m_pdfs;
};

// The request's rows, as a support person reads them off the sheet.
const QStringList kTop{
    "Orvane 3.3 Page 1",
    "Service Request Work Sheet",
    "Request No: 7",
    "Requested: 3/4/2026 9:15:00 AM Priority: 2",
    "Request Type: FAULT Current Status: Open",
    "Product Code: PC System: WIN",
    "Description: Screen flickers | after lunch; badly",
    "User Id: ALEE",
    "Contact Name: Ann Lee Telephone: 555-0101",
    "Department: FIN Location: HQ",
    "Sub-Department: AP",
    "Work Group: NET Personnel: Bob",
    "Allocated: 3/4/2026 9:30:00 AM Ref No: R-12",
    "Allocate Notes: Bring a spare cable",
};
// Left out for completed requests, which print no item rows.
const QStringList kItem{
    "Item Id: PC-0042",
    "Description: Office desktop",
    "Model No: OPX-7",
};
// The "Activity Log:" heading is printed even when the activities are switched off.
const QStringList kSchedule{
    "Scheduled: 3/5/2026 2:00:00 PM Escalation Id: E1",
    "Schedule Notes: After two",
    "Activity Log:",
};
// A date and time is wider than its column and wraps within its cell.
const QStringList kActivities{
    "Date/Time Work Group Personnel Description Duration",
    "3/4/2026 10:00:00 NET Bob Swapped cable 1.5",
    "AM",
    "3/4/2026 11:00:00 NET Bob Tested 2",
    "AM",
};
// For an open request the completion values are empty. "Notes:" stands alone here, and the notes
// follow as a line of their own.
const QStringList kCompletion{
    "Completed:",
    "Resolution Code:",
    "Resolution:",
    "Hours Worked: 3.50",
    "Total Cost: 120.00",
    "Notes:",
};

TEST_F(WorkSheetTest, PrintsTheSavedRequestRowByRowWithOrWithoutItsActivities)
{
    const struct {
        bool showActivities;
        QStringList expected;
    } cases[] = {
        {true, kTop + kItem + kSchedule + kActivities + kCompletion + QStringList{"Desk 4, second floor"}},
        {false, kTop + kItem + kSchedule + kCompletion + QStringList{"Desk 4, second floor"}},
    };
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("7"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.showActivities);
        // The same window prints both cases, so the option has to be read at each print and not
        // when the window opens.
        orvane::deskSettings().HelpDeskPrintOptions[1] = c.showActivities ? 1 : 0;
        EXPECT_EQ(printFromWindow(w), c.expected);
    }
}

TEST_F(WorkSheetTest, PrintsWhatIsStoredNotWhatIsTyped)
{
    // No item, no activities, no notes: empty item rows, the activity
    // heading alone, and the sheet ends with "Notes:".
    execute("UPDATE Current_Requests SET ItemId = Null, Notes = Null WHERE RequestNo = 7");
    execute("DELETE FROM Request_Activities");
    orvane::deskSettings().HelpDeskPrintOptions[1] = 1;
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("7"));
    type(w.RefNo(), "-X");   // not saved
    // Ref No is still expected as R-12 from kTop, without the typed "-X". Of the activity table
    // only the column headings remain.
    const QStringList expected = kTop + QStringList{"Item Id:", "Description:", "Model No:"} + kSchedule
                                 + QStringList{kActivities.first()} + kCompletion;
    EXPECT_EQ(printFromWindow(w), expected);

    // A new request prints its labels with empty values.
    w.toolbutton(0)->click();
    const QStringList blank = printFromWindow(w);
    EXPECT_TRUE(blank.contains("Request No:")) << blank.join('\n').toStdString();
    EXPECT_TRUE(blank.contains("Work Group: Personnel:")) << blank.join('\n').toStdString();
    EXPECT_TRUE(blank.contains("Hours Worked:")) << blank.join('\n').toStdString();
    // None of request 7's values may linger on the blank sheet; "Bob" stands for them here.
    EXPECT_FALSE(blank.join('\n').contains("Bob"));
}

TEST_F(WorkSheetTest, LabelsPrintRegularValuesBoldAndTheActivityTableFramed)
{
    orvane::deskSettings().HelpDeskPrintOptions[1] = 1;
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("7"));
    w.toolbutton(4)->click();
    ASSERT_EQ(m_printed.size(), 1u);
    const print::Page& page = m_printed.front().pages().first();
    // Finds the first box whose whole text matches and gives its font, or nothing if there is
    // none, which the ASSERT in the loop reports under the text's name.
    const auto fontOf = [&](const QString& text) {
        for (const print::TextBox& box : page.boxes)
            if (box.text == text)
                return std::optional<print::Font>(box.font);
        return std::optional<print::Font>();
    };
    // Labels are regular and the values beside them bold. Activity cells and the notes text are
    // regular although they are data too, and only the title is underlined and larger.
    const struct {
        const char* text;
        bool bold, italic, underline;
        double size;
    } cases[] = {
        {"Service Request Work Sheet", true, false, true, 16},
        {"Request No:", false, false, false, 10},
        {"FAULT", true, false, false, 10},
        {"Current Status:", false, false, false, 10},
        {"Open", true, false, false, 10},
        {"Activity Log:", false, true, false, 10},
        {"Swapped cable", false, false, false, 10},
        {"Duration", false, false, false, 10},
        {"120.00", true, false, false, 10},
        {"Desk 4, second floor", false, false, false, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto font = fontOf(c.text);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->family, "Arial");
        EXPECT_EQ(font->bold, c.bold);
        EXPECT_EQ(font->italic, c.italic);
        EXPECT_EQ(font->underline, c.underline);
        EXPECT_EQ(font->size, c.size);
    }
    // The header has three parts, and the empty middle one is why the text lines read "Orvane 3.3
    // Page 1".
    EXPECT_EQ(page.header, (QStringList{"Orvane 3.3", "", "Page 1"}));
    // Only the first part is compared, as the footer also holds the time of printing.
    EXPECT_EQ(page.footer.first(), "ann");
    EXPECT_FALSE(page.lines.isEmpty()) << "the activity table is framed";
}

// The completed requests' sheet reads no item and ends with the notes as
// the value of its last row, there or not.
TEST_F(WorkSheetTest, CompletedRequestsPrintNoItemAndTheirNotesInTheLastRow)
{
    // SELECT * fills the columns by position, so the two tables have to keep matching columns.
    execute("INSERT INTO Completed_Requests SELECT * FROM Current_Requests WHERE RequestNo = 7");
    execute("UPDATE Completed_Requests SET Notes = Null, Completed = #3/6/2026 16:45:00#, ResolutionCode = 'FIXED', "
            "Resolution = 'New cable' WHERE RequestNo = 7");
    // Request 8 has nothing but notes, to show them printed beside their label when present.
    execute("INSERT INTO Completed_Requests (RequestNo, Notes) VALUES (8, 'Desk 4, second floor')");
    // The callback is set through a free function and would outlast this test, so it is cleared
    // again at the end.
    orvane::SetCompletedRequestsRight([] { return false; });
    orvane::deskSettings().HelpDeskPrintOptions[1] = 1;
    orvane::CRequest* w = orvane::ShowCompletedRequestWindow(nullptr, "7");
    w->NotifyActivated();
    ASSERT_TRUE(orvane::GoToRequest(*w, 7));
    const QStringList completion{
        "Completed: 3/6/2026 4:45:00 PM",
        "Resolution Code: FIXED",
        "Resolution: New cable",
        "Hours Worked: 3.50",
        "Total Cost: 120.00",
        "Notes:",
    };
    // kItem is missing although the copied row still has its ItemId, and the empty notes leave a
    // bare "Notes:" as the last line.
    EXPECT_EQ(printFromWindow(*w), kTop + kSchedule + kActivities + completion);

    ASSERT_TRUE(orvane::GoToRequest(*w, 8));
    const QStringList last = printFromWindow(*w);
    ASSERT_FALSE(last.isEmpty());
    // Here the notes share the line with their label, unlike on the open request's sheet.
    EXPECT_EQ(last.last(), "Notes: Desk 4, second floor");
    EXPECT_FALSE(last.join('\n').contains("Item Id:"));
    orvane::SetCompletedRequestsRight({});
}

TEST_F(WorkSheetTest, TemplateProfilePrintsTheStoredTemplateAndItsActivities)
{
    execute("INSERT INTO Templates (TemplateName, EntryDate, RequestType, System, Product, Priority, Status, "
            "Description, WorkGroup, Personnel, AllocateNotes, ResolutionCode, Resolution) VALUES ('Printer', "
            "#2/1/2026#, 'FAULT', 'WIN', 'LASER', '2', 'Open', 'Paper jam | tray 2', 'NET', 'Bob', 'Take rollers', "
            "'FIXED', 'Cleared the path')");
    // As in SetUp, number 2 goes in first, so the sheet has to sort the activities.
    execute("INSERT INTO Templates_Activity (TemplateName, ActNo, WorkGroup, Personnel, Description, Duration) "
            "VALUES ('Printer', 2, 'NET', 'Bob', 'Test page', 0.25)");
    execute("INSERT INTO Templates_Activity (TemplateName, ActNo, WorkGroup, Personnel, Description, Duration) "
            "VALUES ('Printer', 1, 'NET', 'Bob', 'Open the tray', 1)");
    orvane::Template* w = orvane::ShowTemplateWindow(nullptr);
    w->NotifyActivated();
    ASSERT_TRUE(w->GoToKey("Printer"));
    type(w->Description(), " and more");   // not saved
    w->toolbutton(4)->click();
    ASSERT_EQ(m_pdfs.size(), 1);
    QStringList lines = pdfLayoutLines(m_pdfs.last());
    ASSERT_FALSE(lines.isEmpty());
    // The user name comes last in this footer, so the line is removed here and not by
    // printFromWindow, which looks for the name at the start.
    EXPECT_TRUE(lines.last().endsWith(" ann")) << lines.last().toStdString();
    lines.removeLast();
    const QStringList expected{
        "Orvane 3.3 Page 1",
        "Service Request Template",
        "Template Name: Printer Date Created: 2/1/2026",
        "Request Type: FAULT Status: Open",
        "Product Code: LASER System Code: WIN",
        "Priority: 2",
        "Description: Paper jam | tray 2",
        "Work Group: NET Personnel: Bob",
        "Allocation Notes: Take rollers",
        "Resolution Code: FIXED",
        "Resolution: Cleared the path",
        "Activities:",
        "Activity No Work Group Personnel Description Duration",
        "1 NET Bob Open the tray 1",
        "2 NET Bob Test page 0.25",
    };
    // "Paper jam | tray 2" without " and more" shows that the stored description is printed, not
    // the edited field.
    EXPECT_EQ(lines, expected);

    // A new template prints its labels only.
    w->toolbutton(0)->click();
    w->toolbutton(4)->click();
    ASSERT_EQ(m_pdfs.size(), 2);
    const QStringList blank = pdfLayoutLines(m_pdfs.last());
    // With no values between them, the two labels of a row are read back as one line.
    EXPECT_TRUE(blank.contains("Template Name: Date Created:")) << blank.join('\n').toStdString();
    EXPECT_FALSE(blank.join('\n').contains("Open the tray"));
}

TEST_F(WorkSheetTest, WithoutASystemPrinterTheSheetGoesToThePdfFileTheUserNames)
{
    // With a printer installed the sheet would not have to go to a file, so the test has nothing
    // to check there.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a system printer is installed";
    print::setPrintSink({});   // the real printer road
    // The chosen default printer is kept outside the fixture, so it is reset before the test and
    // again after it.
    ui::CommonDialog::ResetDefaultPrinter();
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("7"));

    // Cancelling the file name prints nothing.
    script.File("");
    w.toolbutton(4)->click();
    // The sink is off, so a PDF in the data folder could only come from the print just made.
    EXPECT_TRUE(QDir(dataFolder()).entryList({"*.pdf"}).isEmpty());

    const QString file = QDir(dataFolder()).filePath("request7.pdf");
    script.File(file);
    w.toolbutton(4)->click();
    EXPECT_TRUE(script.Messages().empty()) << "the print succeeds";
    const QStringList lines = pdfLayoutLines(file);
    EXPECT_TRUE(lines.contains("Service Request Work Sheet"));
    EXPECT_TRUE(lines.contains("Request No: 7"));
    std::vector<ui::MessageScript::Asked> asked;
    for (const auto& item : script.AskedItems())
        if (item.kind == ui::MessageScript::Asked::Kind::File)
            asked.push_back(item);
    // Both prints asked for a file name, the cancelled one included, so entry 1 belongs to the
    // second print.
    ASSERT_EQ(asked.size(), 2u);
    // The suggested name is built from the request number; the file that is written has the name
    // given in the answer.
    EXPECT_EQ(QFileInfo(asked[1].text).fileName(), "Service Request 7.pdf");
    ui::CommonDialog::ResetDefaultPrinter();
}

TEST_F(WorkSheetTest, FooterNamesTheUserAndTheTimeOfPrinting)
{
    // The layout on its own, with a fixed moment of printing.
    orvane::requests::WorkSheetOptions options;
    options.userId = "jsmith";
    // A fixed time makes the whole footer line comparable: 13:05 is printed as 1:05:00 PM.
    options.printedAt = QDateTime(QDate(2026, 12, 31), QTime(13, 5));
    print::Document doc;
    // No request data and no activities are passed, yet the header and footer are still laid out.
    orvane::requests::LayOutWorkSheet(doc, {}, nullptr, options);
    const QString file = QDir(dataFolder()).filePath("blank.pdf");
    ASSERT_TRUE(doc.writePdf(file));
    const QStringList lines = pdfLayoutLines(file);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "Orvane 3.3 Page 1");
    EXPECT_EQ(lines.last(), "jsmith 12/31/2026 1:05:00 PM");

    // The template's footer the other way round.
    orvane::requests::LayOutTemplateProfile(doc, {}, nullptr, "jsmith", options.printedAt);
    // Writes over blank.pdf, so the last line read back is now the template's footer, with the
    // time first and the user after it.
    ASSERT_TRUE(doc.writePdf(file));
    EXPECT_EQ(pdfLayoutLines(file).last(), "12/31/2026 1:05:00 PM jsmith");
}

} // namespace
