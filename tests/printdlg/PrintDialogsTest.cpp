/*
 * Drives the print dialogs for grid listings and form listings against a temporary database and
 * checks the documents that come out. In most tests a click on Printf ends in the fixture's print
 * sink, which keeps the print::Document in m_printed and the path of its PDF in m_pdfs. Dialog
 * handlers, message answers and file names are queued on script before the call that needs them,
 * because ShowModal returns only once the dialog has closed. The sink, the twips override and the
 * session's database are shared by the whole process, so TearDown resets them. Two printer tests
 * remove the sink to go through the real printing code.
 */
#include "common/PrintGrid.h"
#include "common/PrintTable.h"
#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "print/Document.h"
#include "print/Printer.h"
#include "ui/BoundText.h"
#include "ui/CommonDialog.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Twips.h"
#include "ui/testing/ScriptExpect.h"

#include "print/PdfText.h"
#include "support/QStringPrint.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using orvane::PrintGrid;
using orvane::PrintTable;

// The current date in the database layer's Short Date form, which the listing test expects as the
// left part of every page footer.
QString today()
{
    return db::jet::Format(QDate::currentDate(), "Short Date");
}

// A database with 200 outstanding requests and a small lookup table, a
// logged-in user, and a printer sink that keeps every document sent to it
// and writes it as a PDF.
// The whole count a listing shows: a dynaset counts only the rows it has
// visited until MoveLast, so a clone walks to the end.
int AllRows(db::Recordset& rs)
{
    // Moving the clone leaves the current record of rs where it was, so the window being printed
    // does not jump to its last row.
    auto counter = rs.Clone();
    // An empty set is answered here and never reaches MoveLast.
    if (counter->AtEOF())
        return 0;
    counter->MoveLast();
    return counter->RecordCount();
}

// Fixture for both dialogs, with a fresh database in a temporary directory for each test. A grid
// test calls showColumns first and runPrintGrid after it, since the latter dereferences m_data and
// hands m_grid to the dialog. Form tests leave those two unset and bring their own form over m_db.
class PrintDialogs : public ui::testing::ScriptedTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Moves the XDG configuration directory into the temporary one, so settings stored by way
        // of it stay apart from those of the user running the tests.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        db::Database::Options options;
        options.create = true;
        m_db = db::Database::Open(orvane::DatabaseFile(m_dir.path()), options);
        // The schema hands out pointers to its table definitions; they are dereferenced here to
        // give CreateMissingTables a list of just the two tables the tests need.
        std::vector<db::TableDef> tables{*orvane::schema::SharedTable("Current_Requests"),
                                         *orvane::schema::SharedTable("Departments")};
        orvane::schema::CreateMissingTables(*m_db, tables);
        // Request i is dated i minutes after 09:00, so request 1 is at 09:01 and request 200 at
        // 12:20. Number, description and user differ from row to row, which lets a test tell which
        // record it found.
        for (int i = 1; i <= 200; ++i)
            m_db->Execute("INSERT INTO Current_Requests (RequestNo, Requested, RequestType, Priority, Status, "
                          "Description, UserId, Location, Personnel) VALUES (?, ?, 'FAULT', 'P2', 'Open', ?, ?, 'HQ', 'Ann')",
                          {i, QDateTime(QDate(2024, 3, 1), QTime(9, 0)).addSecs(i * 60),
                           QString("Request %1 description").arg(i), QString("user%1").arg(i)});
        // The name holds both characters that divide cells and rows in the table text of a
        // Document, so it comes out whole only if the dialog escapes it.
        m_db->Execute("INSERT INTO Departments (Department, DepartmentName, Location) VALUES (?, ?, ?)",
                      {"SALES", "Sales | Marketing; North", "HQ"});
        m_db->Execute("INSERT INTO Departments (Department, DepartmentName, Location) VALUES (?, ?, ?)",
                      {"IT", "Information Technology", "HQ"});

        orvane::session().DatabasePath = m_dir.path();
        orvane::session().AppDatabase = m_db;
        orvane::session().LoginUserId = "jsmith";
        // Fixes the scale at 15 twips a pixel whatever the screen, so a control 100 pixels wide
        // always counts as 1500 twips.
        ui::Twips::OverrideTwipsPerPixel(15);

        // The sink captures this, so it must not outlive the fixture. The document is stored
        // before the file is named, which makes the first file print1.pdf, and the path is
        // recorded even when the sink is told to fail.
        print::setPrintSink([this](const print::Document& document, QString* error) {
            m_printed.push_back(document);
            const QString file = m_dir.filePath(QString("print%1.pdf").arg(m_printed.size()));
            m_pdfs << file;
            // m_sinkWorks is read at each print, so a test may change it after SetUp. The comma
            // expression stores the error text and then yields false, which means error has to
            // point to a string.
            return m_sinkWorks ? document.writePdf(file, error) : (*error = "The printer is off line.", false);
        });
    }

    void TearDown() override
    {
        // An empty sink takes the place of the one that captured this fixture before the fixture
        // goes away.
        print::setPrintSink({});
        ui::Twips::OverrideTwipsPerPixel(0);
        // Drops the session's share of the database; m_db holds the other one until the fixture is
        // destroyed.
        orvane::session().AppDatabase.reset();
        ScriptedTest::TearDown();
    }

    // A listing window's grid over Current_Requests, showing these columns
    // (field name and width in twips) in this order; every other column hidden.
    void showColumns(const QList<std::pair<QString, int>>& shown)
    {
        m_data = std::make_unique<ui::DataControl>();
        m_data->SetDatabase(m_db);
        m_data->SetRecordSource("SELECT * FROM Current_Requests ORDER BY RequestNo");
        m_data->Refresh();
        m_grid = std::make_unique<ui::Grid>();
        m_grid->SetDataSource(m_data.get());
        // Every column is hidden first, so that what is visible afterwards is exactly the list
        // passed in.
        for (int i = 0; i < m_grid->ColumnCount(); ++i)
            m_grid->SetColumnVisible(i, false);
        for (int p = 0; p < shown.size(); ++p) {
            // The lookup goes by field name, because a column's index in the grid follows the
            // query and not the order it is displayed in.
            const int index = m_grid->ColumnIndex(shown[p].first);
            ASSERT_GE(index, 0) << shown[p].first.toStdString();
            m_grid->SetColumnVisible(index, true);
            m_grid->SetColumnWidth(index, shown[p].second);
            // The place in the list becomes the display position: the first pair gets 0, the
            // second 1, and so on.
            m_grid->SetColumnOrder(index, p);
        }
    }

    // Opens PrintGrid as a listing window does and lets the action work the
    // dialog while it is shown.
    void runPrintGrid(const std::function<void(PrintGrid&)>& action,
                      const QString& heading = "Current Requests Listing")
    {
        auto dialog = new PrintGrid;
        // The guard turns null if the dialog is deleted while it runs, so the code after ShowModal
        // can tell whether there is still something to check and delete.
        QPointer<PrintGrid> guard(dialog);
        dialog->LoadForm();
        dialog->TableName()->setText("Current Requests");
        // The number comes from the window and is not worked out by the dialog; AllRows is used
        // because the recordset's own count may stop at the rows visited so far.
        dialog->NumRecords()->setText(QString::number(AllRows(*m_data->Recordset())));
        dialog->ReportHeading()->setText(heading);
        dialog->SetControls(m_grid.get(), m_data.get());
        // The handler is queued before ShowModal and runs once the dialog is up. Capturing by
        // reference is fine here, as ShowModal returns before the captured variables go out of
        // scope.
        script.Dialog("PrintGrid", [&](QWidget* shown) {
            auto* form = qobject_cast<PrintGrid*>(shown);
            ASSERT_NE(form, nullptr);
            // Passes on the first activation by hand if the window system has not delivered it
            // yet, and skips this if it has, so the action finds a dialog that was activated once.
            if (!form->FirstActivationDone())
                form->NotifyActivated();
            action(*form);
        });
        // Blocks until the dialog closes, so the action has to end by printing, cancelling or
        // closing it in some other way.
        dialog->ShowModal();
        if (guard) {
            EXPECT_FALSE(guard->IsLoaded()) << "the dialog unloads itself";
            delete guard;
        }
    }

    // Both arguments are list positions: orientation 0 is Portrait and 1 Landscape, while border
    // counts from 0 for None, which makes 4 Box.
    static void choose(PrintGrid& dialog, int orientation, int border)
    {
        dialog.PageOrientation()->setCurrentIndex(orientation);
        dialog.TableBorders()->setCurrentIndex(border);
    }

    // The caption row of a document: its bold cells, each cell's lines
    // joined (a narrow column breaks a caption anywhere).
    static QStringList captionRow(const print::Document& document)
    {
        // Keyed by column number, the map gives the captions from left to right whatever the order
        // of the boxes. Pieces with the same column are appended to each other, so a caption
        // broken into "Person" and "nel" becomes "Personnel" again.
        std::map<int, QString> cells;
        // Bold type is what tells a caption from a record's cell; the role test keeps out boxes
        // that are not part of the body.
        for (const print::TextBox& box : document.pages().first().boxes)
            if (box.role == print::TextBox::Role::Body && box.font.bold)
                cells[box.column] += box.text;
        QStringList texts;
        for (const auto& [column, text] : cells)
            texts << text;
        return texts;
    }

    // Members are destroyed in reverse order: the grid goes before its data control, that before
    // the fixture's hold on the database, and the directory with the files is removed last.
    QTemporaryDir m_dir;
    std::shared_ptr<db::Database> m_db;
    std::unique_ptr<ui::DataControl> m_data;
    std::unique_ptr<ui::Grid> m_grid;
    std::vector<print::Document> m_printed;
    QStringList m_pdfs;
    bool m_sinkWorks = true;
};

// Checks the dialog as it first appears. The two lists are compared entry by entry because other
// tests choose from them by position, and a changed order would make those tests print something
// else.
TEST_F(PrintDialogs, FirstShowingFillsTheListsAndShowsThePrinter)
{
    showColumns({{"RequestNo", 1000}});
    runPrintGrid([](PrintGrid& dialog) {
        EXPECT_EQ(dialog.Caption(), "Print Table Listing");
        EXPECT_EQ(dialog.objectName(), "PrintGrid");
        QStringList orientations;
        for (int i = 0; i < dialog.PageOrientation()->count(); ++i)
            orientations << dialog.PageOrientation()->itemText(i);
        EXPECT_EQ(orientations, (QStringList{"Portrait", "Landscape"}));
        QStringList borders;
        for (int i = 0; i < dialog.TableBorders()->count(); ++i)
            borders << dialog.TableBorders()->itemText(i);
        EXPECT_EQ(borders, (QStringList{"None", "Bottom", "Top", "Top & Bottom", "Box", "Columns",
                                        "Columns, Top & Bottom", "All", "Box Rows", "Box Columns"}));
        EXPECT_EQ(dialog.PageOrientation()->currentText(), "Portrait");
        EXPECT_EQ(dialog.TableBorders()->currentText(), "None");
        EXPECT_EQ(dialog.ReportHeading()->maxLength(), 100);
        // The first string of each pair is the object name used to find the button, the second its
        // text, where the ampersand marks the shortcut letter.
        const std::pair<const char*, const char*> buttons[] = {
            {"setprinter", "&Set Printer..."}, {"Printf", "&Print"}, {"Cancelf", "&Cancel"}};
        for (const auto& [name, text] : buttons) {
            auto* button = dialog.findChild<QPushButton*>(name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->text(), text);
        }
        for (const char* name : {"TableName", "NumRecords", "PageOrientation", "TableBorders",
                                 "ReportHeading", "lblDefaultPrinter", "lblPageSize"})
            EXPECT_NE(dialog.findChild<QWidget*>(name), nullptr) << name;
        EXPECT_EQ(dialog.NumRecords()->text(), "200");
        // Compared with the paper of the current default printer, so the test holds on machines
        // whose default is not A4.
        EXPECT_EQ(dialog.lblPageSize()->text(),
                  print::paperSizeText(ui::CommonDialog::DefaultPrinter().pageLayout().pageSize().windowsId()));
        dialog.Cancelf()->click();
    });
    EXPECT_TRUE(m_printed.empty()) << "Cancel prints nothing";
}

// The parameter is the position in the orientation list: 0 prints in portrait, 1 in landscape.
class ListingToPdf : public PrintDialogs, public ::testing::WithParamInterface<int> {};

// Prints the same eight columns in both orientations. The stored document is checked for columns,
// records, lines, headers and footers, and the PDF written from it for the text that a reader
// would find.
TEST_P(ListingToPdf, TwoHundredRequestsWithHeadingBoxesAndFooter)
{
    const bool landscape = GetParam() == 1;
    // 9700 twips up to Priority; Status takes the total past a portrait A4
    // body, and the narrow Location after it must go too.
    showColumns({{"RequestNo", 1200}, {"Requested", 2000}, {"Description", 4000}, {"UserId", 1300},
                 {"Priority", 1200}, {"Status", 1200}, {"Location", 400}, {"Personnel", 1500}});
    runPrintGrid([&](PrintGrid& dialog) {
        choose(dialog, landscape ? 1 : 0, 4);
        dialog.Printf()->click();
    });
    ASSERT_EQ(m_printed.size(), 1u);
    const print::Document& document = m_printed.front();
    EXPECT_EQ(document.orientation(), landscape ? print::Orientation::Landscape : print::Orientation::Portrait);
    ASSERT_GE(document.pageCount(), 2);

    const QStringList portraitColumns{"RequestNo", "Requested", "Description", "UserId", "Priority"};
    const QStringList allColumns = portraitColumns + QStringList{"Status", "Location", "Personnel"};
    // All eight widths add up to 12800 twips, which landscape has room for. Portrait stops after
    // Priority at 9700, since Status would bring the total to 10900.
    EXPECT_EQ(captionRow(document), landscape ? allColumns : portraitColumns);

    // Every record once, in order, each boxed as a table of its own.
    QStringList numbers;
    for (const print::Page& page : document.pages()) {
        int rows = 0;
        // The boxes of column 1 stand for the rows of the page. The caption row is counted too,
        // because it is boxed like a record, but its bold text is left out of numbers.
        for (const print::TextBox& box : page.boxes)
            if (box.role == print::TextBox::Role::Body && box.column == 1) {
                ++rows;
                if (!box.font.bold)
                    numbers << box.text;
            }
        // A box around each row takes four lines and no row shares a line with its neighbour, so a
        // page with 40 rows, captions included, must have 160.
        EXPECT_EQ(page.lines.size(), 4 * rows) << "page " << page.number;
        // The three entries are the left, centre and right parts of the header; the page number
        // has to follow the page being looked at.
        EXPECT_EQ(page.header, (QStringList{"", "Current Requests Listing", QString("Page %1").arg(page.number)}));
        EXPECT_EQ(page.footer, (QStringList{today(), "", "jsmith"}));
    }
    // With the count fixed at 200, the checks of the first and last number cannot run on an empty
    // list.
    ASSERT_EQ(numbers.size(), 200);
    EXPECT_EQ(numbers.first(), "1");
    EXPECT_EQ(numbers.last(), "200");

    const QString text = pdfText(m_pdfs.front());
    EXPECT_TRUE(text.contains("Current Requests Listing"));
    EXPECT_TRUE(text.contains("Page 1"));
    EXPECT_TRUE(text.contains("Page 2"));
    EXPECT_TRUE(text.contains(today()));
    EXPECT_TRUE(text.contains("jsmith"));
    EXPECT_TRUE(text.contains("Request 200 description"));
    // Personnel and its value Ann belong to the last column, so they must be in the landscape file
    // and must be missing from the portrait one.
    EXPECT_EQ(text.contains("Personnel"), landscape);
    EXPECT_EQ(text.contains("Ann"), landscape);
}

INSTANTIATE_TEST_SUITE_P(Orientations, ListingToPdf, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Landscape" : "Portrait"; });

// Description comes first although the table has its own order, UserId is dropped at 100 twips
// while Priority stays at 400, and Location is wide enough but hidden.
TEST_F(PrintDialogs, ColumnsFollowDisplayOrderAndSkipHiddenAndNarrowOnes)
{
    showColumns({{"Description", 3000}, {"RequestNo", 1200}, {"UserId", 100}, {"Priority", 400}});
    m_grid->SetColumnVisible(m_grid->ColumnIndex("Status"), false);
    const int hidden = m_grid->ColumnIndex("Location");
    m_grid->SetColumnWidth(hidden, 2000);
    m_grid->SetColumnOrder(hidden, 1); // shown position, but not visible
    m_grid->SetColumnVisible(hidden, false);
    // Two steps put the window on the third record, so the test can see both that printing starts
    // at the first record and that the window's position is kept.
    m_data->MoveNext();
    m_data->MoveNext();
    const int before = m_data->Recordset()->AbsolutePosition();

    runPrintGrid([](PrintGrid& dialog) { dialog.Printf()->click(); });
    ASSERT_EQ(m_printed.size(), 1u);
    const print::Page& page = m_printed.front().pages().first();
    EXPECT_EQ(captionRow(m_printed.front()), (QStringList{"Description", "RequestNo", "Priority"}));
    QStringList firstRecord;
    // The first three body texts that are not bold are the three cells of the first record, as
    // each of them fits on one line.
    for (const print::TextBox& box : page.boxes)
        if (box.role == print::TextBox::Role::Body && !box.font.bold && firstRecord.size() < 3)
            firstRecord << box.text;
    EXPECT_EQ(firstRecord, (QStringList{"Request 1 description", "1", "P2"}));
    EXPECT_EQ(m_data->Recordset()->AbsolutePosition(), before) << "the window's record does not move";
}

// Covers two listings with nothing to show: columns without records, and records without a column
// wide enough to print.
TEST_F(PrintDialogs, EmptyRecordSetAndNoQualifyingColumn)
{
    // The rows are deleted before showColumns runs its query, so the grid and the dialog start
    // from an empty set.
    m_db->Execute("DELETE FROM Current_Requests");
    showColumns({{"RequestNo", 1200}, {"Description", 4000}});
    runPrintGrid([](PrintGrid& dialog) { dialog.Printf()->click(); }, "");
    ASSERT_EQ(m_printed.size(), 1u);
    // With no records the body still has its caption row and nothing else.
    EXPECT_EQ(m_printed[0].pages().first().bodyTexts(), (QStringList{"RequestNo", "Description"}));
    EXPECT_EQ(m_printed[0].pages().first().header[1], "") << "an empty heading leaves the centre empty";

    showColumns({{"RequestNo", 90}});
    runPrintGrid([](PrintGrid& dialog) { dialog.Printf()->click(); });
    ASSERT_EQ(m_printed.size(), 2u);
    // At 90 twips the one visible column is too narrow. The document still has a page with its
    // footer, only without body text.
    ASSERT_EQ(m_printed[1].pageCount(), 1);
    EXPECT_TRUE(m_printed[1].pages().first().bodyTexts().isEmpty());
    EXPECT_EQ(m_printed[1].pages().first().footer[2], "jsmith");
}

// A bar divides the left, centre and right parts of a header. Unescaped, this heading would spill
// into the right part and push the page number out of its place.
TEST_F(PrintDialogs, AHeadingWithSeparatorsStaysInTheCentre)
{
    showColumns({{"RequestNo", 1200}});
    runPrintGrid([](PrintGrid& dialog) { dialog.Printf()->click(); }, "Sales | Marketing; North");
    ASSERT_EQ(m_printed.size(), 1u);
    EXPECT_EQ(m_printed[0].pages().first().header, (QStringList{"", "Sales | Marketing; North", "Page 1"}));
}

TEST_F(PrintDialogs, AFailedPrintIsReported)
{
    m_sinkWorks = false;
    showColumns({{"RequestNo", 1000}});
    // The answer is queued before printing, since the message box opens inside the click on Printf
    // and waits for it.
    script.Answer(ui::Msg::Answer::Ok);
    // Nothing here cancels the dialog, so the check in runPrintGrid also requires it to unload
    // after a failed print.
    runPrintGrid([](PrintGrid& dialog) { dialog.Printf()->click(); });
    const auto messages = script.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The dialog's own sentence comes first, then a blank line and the error text exactly as the
    // sink set it.
    EXPECT_EQ(messages[0].text, "Unable to print the listing.\n\nThe printer is off line.");
    EXPECT_EQ(messages[0].title, "Print Table Listing");
    EXPECT_EQ(messages[0].icon, ui::Msg::Icon::Exclamation);
}

TEST_F(PrintDialogs, CancelledPrinterSetUpKeepsTheDetails)
{
    showColumns({{"RequestNo", 1000}});
    // Shows that the handler really ran; without it the test would also pass if the button opened
    // nothing.
    bool setUpShown = false;
    runPrintGrid([&](PrintGrid& dialog) {
        const QString paper = dialog.lblPageSize()->text();
        // Queued from inside the handler of the outer dialog, just before the click that opens the
        // set-up dialog on top of it.
        script.Dialog("PrinterSetup", [&](QWidget* setUp) {
            setUpShown = true;
            static_cast<QDialog*>(setUp)->reject();
        });
        dialog.setprinter()->click();
        EXPECT_EQ(dialog.lblPageSize()->text(), paper);
        EXPECT_TRUE(dialog.IsLoaded());
        dialog.Cancelf()->click();
    });
    EXPECT_TRUE(setUpShown);
    EXPECT_TRUE(m_printed.empty());
}

// The keys go to the heading field, so the test also shows that an edit field with the focus does
// not keep Return and Escape from the dialog.
TEST_F(PrintDialogs, EnterPrintsAndEscapeCancels)
{
    showColumns({{"RequestNo", 1200}});
    runPrintGrid([](PrintGrid& dialog) {
        QTest::keyClick(dialog.ReportHeading(), Qt::Key_Escape);
        EXPECT_FALSE(dialog.IsLoaded());
    });
    // Checked before the second run, so that the single document counted at the end can only come
    // from Return.
    EXPECT_TRUE(m_printed.empty());
    runPrintGrid([](PrintGrid& dialog) { QTest::keyClick(dialog.ReportHeading(), Qt::Key_Return); });
    EXPECT_EQ(m_printed.size(), 1u);
}

// --- the program's printer ---------------------------------------------------

// The program's default printer as it starts; what a test sets up with the
// set-up dialog is forgotten afterwards.
class ProgramPrinter : public PrintDialogs {
protected:
    void SetUp() override
    {
        // The base class goes first, so the printer is reset with the configuration directory
        // already pointing into the temporary one.
        PrintDialogs::SetUp();
        ui::CommonDialog::ResetDefaultPrinter();
    }
    void TearDown() override
    {
        ui::CommonDialog::ResetDefaultPrinter();
        PrintDialogs::TearDown();
    }
    // The file-name questions asked so far.
    std::vector<ui::MessageScript::Asked> fileQuestions() const
    {
        // Filters the script's record by kind, leaving out message boxes and other questions, and
        // keeps the order in which the files were asked for.
        std::vector<ui::MessageScript::Asked> asked;
        for (const auto& item : script.AskedItems())
            if (item.kind == ui::MessageScript::Asked::Kind::File)
                asked.push_back(item);
        return asked;
    }
};

TEST_F(ProgramPrinter, WithoutASystemPrinterTheListingGoesToAPdfFileTheUserNames)
{
    // The listing goes to a file only where the system has no default printer; elsewhere this test
    // would send pages to a real one.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a system printer is installed";
    print::setPrintSink({});   // the real printer road
    showColumns({{"RequestNo", 1200}, {"Description", 4000}});
    // The folder has to exist before the print, as the name given to the script lies inside it.
    QDir(m_dir.path()).mkpath("prints");
    const QString first = m_dir.filePath("prints/listing.pdf");
    script.File(first);
    runPrintGrid([](PrintGrid& dialog) {
        EXPECT_EQ(dialog.lblDefaultPrinter()->text(), "PDF File");
        EXPECT_FALSE(dialog.lblPageSize()->text().isEmpty());
        dialog.Printf()->click();
    });
    EXPECT_TRUE(script.Messages().empty()) << "the print succeeds";
    QFile pdf(first);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with the characters %PDF, so this tells a real document from an empty or
    // foreign file.
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    const QString text = pdfText(first);
    EXPECT_TRUE(text.contains("Current Requests Listing"));
    EXPECT_TRUE(text.contains("Request 200 description"));
    EXPECT_TRUE(text.contains("jsmith"));

    // The next print is offered beside the last one, named after its heading
    // with what a file name cannot hold replaced; a name without an ending
    // gets ".pdf".
    script.File(m_dir.filePath("prints/second"));
    runPrintGrid([](PrintGrid& dialog) { dialog.Printf()->click(); }, "Sales/North: Q1");
    EXPECT_TRUE(QFileInfo(m_dir.filePath("prints/second.pdf")).size() > 0);

    const auto asked = fileQuestions();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "Print to PDF File");
    // Only the file name is compared, because the folder offered for the first print is not set by
    // the test.
    EXPECT_EQ(QFileInfo(asked[0].text).fileName(), "Current Requests Listing.pdf");
    // The slash and the colon each become an underscore while the blanks stay: "Sales/North: Q1"
    // is offered as "Sales_North_ Q1.pdf", in the folder of the first file.
    EXPECT_EQ(asked[1].text, m_dir.filePath("prints/Sales_North_ Q1.pdf"));
}

// Checked while the dialog is still up: after the file question it must be loaded and visible. The
// handler then closes it with Cancelf, without which ShowModal would not return.
TEST_F(ProgramPrinter, CancellingThePdfFileNameKeepsTheDialogOpenAndPrintsNothing)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a system printer is installed";
    print::setPrintSink({});
    showColumns({{"RequestNo", 1200}});
    script.File("");
    runPrintGrid([](PrintGrid& dialog) {
        dialog.Printf()->click();
        EXPECT_TRUE(dialog.IsLoaded());
        EXPECT_TRUE(dialog.isVisible());
        dialog.Cancelf()->click();
    });
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_TRUE(QDir(m_dir.path()).entryList({"*.pdf"}).isEmpty());
}

// Chooses printer, paper and orientation in the set-up dialog, prints with them, then opens the
// set-up again to see that the choice was kept and that Cancel leaves it alone.
TEST_F(ProgramPrinter, SetPrinterOpensTheSetUpDialogWhoseChoiceThePrintUses)
{
    showColumns({{"RequestNo", 1200}, {"Description", 4000}});
    runPrintGrid([&](PrintGrid& dialog) {
        script.Dialog("PrinterSetup", [](QWidget* setUp) {
            EXPECT_EQ(setUp->windowTitle(), "Print Setup");
            QStringList buttons;
            for (auto* button : setUp->findChildren<QPushButton*>())
                buttons << button->text();
            EXPECT_EQ(buttons, (QStringList{"OK", "Cancel"}));
            auto* printer = setUp->findChild<QComboBox*>("PrinterName");
            auto* paper = setUp->findChild<QComboBox*>("PaperSize");
            ASSERT_NE(printer, nullptr);
            ASSERT_NE(paper, nullptr);
            printer->setCurrentIndex(printer->findText("PDF File"));
            // findText gives -1 for a missing entry, which would clear the selection; the check
            // stops the handler there. The paper is looked up with the same care.
            ASSERT_GE(printer->currentIndex(), 0);
            const int a5 = paper->findText("A5, 148 x 210 mm.");
            ASSERT_GE(a5, 0);
            paper->setCurrentIndex(a5);
            // Landscape is picked on purpose while the listing's own list stays on Portrait, so
            // the printed document shows which of the two counts.
            setUp->findChild<QRadioButton*>("Landscape")->click();
            setUp->findChild<QPushButton*>("okf")->click();
        });
        dialog.setprinter()->click();
        EXPECT_EQ(dialog.lblDefaultPrinter()->text(), "PDF File");
        EXPECT_EQ(dialog.lblPageSize()->text(), "A5, 148 x 210 mm.");
        dialog.Printf()->click();
    });
    ASSERT_EQ(m_printed.size(), 1u);
    EXPECT_TRUE(m_printed[0].pages().first().paper.isEquivalentTo(QPageSize(QPageSize::A5)));
    // The dialog's own orientation list decides the listing's orientation.
    EXPECT_EQ(m_printed[0].orientation(), print::Orientation::Portrait);

    // The set-up shows what was chosen; Cancel changes nothing.
    script.Dialog("PrinterSetup", [](QWidget* setUp) {
        EXPECT_EQ(setUp->findChild<QComboBox*>("PrinterName")->currentText(), "PDF File");
        EXPECT_EQ(setUp->findChild<QComboBox*>("PaperSize")->currentText(), "A5, 148 x 210 mm.");
        EXPECT_TRUE(setUp->findChild<QRadioButton*>("Landscape")->isChecked());
        // Another paper is selected before cancelling, so a dialog that stored changes at once
        // would be caught by the A5 check below.
        setUp->findChild<QComboBox*>("PaperSize")->setCurrentIndex(0);
        setUp->findChild<QPushButton*>("cancelf")->click();
    });
    // Opened directly and not through PrintGrid; the result false stands for a cancelled set-up.
    EXPECT_FALSE(ui::CommonDialog::PrinterSetup(nullptr));
    const QPageLayout layout = ui::CommonDialog::DefaultPrinter().pageLayout();
    EXPECT_TRUE(layout.pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
}

// --- form printing -----------------------------------------------------------

// A form-view window over Departments: a bound text box per field that has
// a width here (pixels at 15 twips a pixel), none for the others.
class DepartmentsForm {
public:
    // The map is walked in alphabetical order of the field names. The data control and the boxes
    // are made with form as their parent, so they belong to it and need no delete.
    DepartmentsForm(const std::shared_ptr<db::Database>& database, const std::map<QString, int>& widths)
    {
        form.SetCaption("Departments");
        data = new ui::DataControl(&form);
        data->SetDatabase(database);
        data->SetRecordSource("Departments");
        for (const auto& [field, pixels] : widths) {
            auto* box = new ui::BoundText(&form);
            box->setObjectName(field);
            box->SetDataField(field);
            box->SetDataSource(data);
            box->resize(pixels, 20);
        }
        new QLineEdit(&form); // bound to nothing: passed over
        // Refresh comes last, when every box already has its field and data source.
        data->Refresh();
    }
    ui::Form form;
    // Belongs to form, so the pointer is good for as long as this object lives.
    ui::DataControl* data;
};

// One form layout and the columns expected from it. Widths are in pixels by field name, and each
// expected caption must also be a key of widths, because the test looks its width up with at().
struct FormCase {
    const char* name;
    std::map<QString, int> widths;
    QStringList captions;
};

// Test lists name a case by its name, not by its bytes.
void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}


class FormPrinting : public PrintDialogs, public ::testing::WithParamInterface<FormCase> {};

// Runs PrintTable over a form with the case's text boxes and compares the printed captions and
// column widths with what the case expects.
TEST_P(FormPrinting, ColumnsAreTheBoundFieldsInTableOrder)
{
    const FormCase& c = GetParam();
    DepartmentsForm source(m_db, c.widths);
    auto* dialog = new PrintTable;
    QPointer<PrintTable> guard(dialog);
    dialog->LoadForm();
    dialog->TableName()->setText(source.form.Caption());
    dialog->NumRecords()->setText(QString::number(AllRows(*source.data->Recordset())));
    dialog->ReportHeading()->setText(source.form.Caption() + " Listing");
    dialog->SetControls(&source.form, source.data);
    script.Dialog("PrintTable", [](QWidget* shown) {
        auto* form = qobject_cast<PrintTable*>(shown);
        ASSERT_NE(form, nullptr);
        if (!form->FirstActivationDone())
            form->NotifyActivated();
        form->TableBorders()->setCurrentIndex(7);
        form->Printf()->click();
    });
    dialog->ShowModal();
    // Either the dialog has deleted itself or it is still there but unloaded. Both are accepted,
    // and deleting through a null guard does nothing.
    EXPECT_TRUE(!guard || !guard->IsLoaded());
    delete guard;

    ASSERT_EQ(m_printed.size(), 1u);
    const print::Document& document = m_printed.front();
    EXPECT_EQ(captionRow(document), c.captions);
    QList<int> widths;
    // The captions are the bold cells of row 1, and the width is taken from the cell and not from
    // the text inside it.
    for (const print::TextBox& box : document.pages().first().boxes)
        if (box.row == 1 && box.font.bold)
            widths << int(box.cell.width());
    QList<int> expected;
    // Pixels become twips at the 15 set in SetUp: a box of 100 pixels gives a column of 1500, one
    // of 300 gives 4500.
    for (const QString& caption : c.captions)
        expected << c.widths.at(caption) * 15;
    EXPECT_EQ(widths, expected);
    EXPECT_EQ(document.pages().first().header[1], "Departments Listing");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormPrinting,
    ::testing::Values(
        FormCase{"FieldWithoutControlLeftOut", {{"Department", 100}, {"DepartmentName", 300}},
                 {"Department", "DepartmentName"}},
        FormCase{"AllBound", {{"Department", 100}, {"DepartmentName", 300}, {"Location", 100}},
                 {"Department", "DepartmentName", "Location"}},
        // 150 + 600 pixels is 11250 twips, past the portrait body: the list
        // ends there and the narrow Location is not tried.
        FormCase{"WidthEndsTheList", {{"Department", 150}, {"DepartmentName", 600}, {"Location", 10}},
                 {"Department"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes a form listing all the way to the PDF text. Only two of the three fields have a box, so
// the location must be absent, and the department name with its bar and semicolon must arrive in
// one piece.
TEST_F(PrintDialogs, LookupTableFormPrintsToPdfWithSeparatorsAsText)
{
    DepartmentsForm source(m_db, {{"Department", 100}, {"DepartmentName", 300}});
    auto* dialog = new PrintTable;
    dialog->LoadForm();
    dialog->ReportHeading()->setText("Departments Listing");
    dialog->SetControls(&source.form, source.data);
    script.Dialog("PrintTable", [](QWidget* shown) {
        auto* form = static_cast<PrintTable*>(shown);
        if (!form->FirstActivationDone())
            form->NotifyActivated();
        form->Printf()->click();
    });
    dialog->ShowModal();
    // ShowModal has returned by now, and the test still owns the dialog it created.
    delete dialog;
    // Asserted before front() is called, which needs at least one entry.
    ASSERT_EQ(m_pdfs.size(), 1);
    const QString text = pdfText(m_pdfs.front());
    EXPECT_TRUE(text.contains("Departments Listing"));
    EXPECT_TRUE(text.contains("Sales | Marketing; North"));
    EXPECT_TRUE(text.contains("Information Technology"));
    EXPECT_FALSE(text.contains("HQ")) << "Location has no control on the form";
    EXPECT_TRUE(text.contains("jsmith"));
}

} // namespace
