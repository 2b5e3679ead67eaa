/*
 * Drives the statistics windows against a small seeded database and checks what they show, print,
 * save and chart. Tests find controls by object name and operate them as a user would, queueing
 * the answers to message boxes and dialogs in script before the click that raises them. A print
 * sink keeps the pages of every print in m_printed, so no paper or printer is involved there.
 * Figures for a chart travel through stats::chartHandOver(), which outlives the windows: a test
 * can read it after a run or fill it by hand before a chart is loaded.
 */
#include "StatisticsFixture.h"

#include "common/IniManager.h"
#include "print/Document.h"
#include "print/Printer.h"
#include "statistics/AppDatabase.h"
#include "statistics/ChartData.h"
#include "statistics/CrossReference.h"
#include "statistics/Graphics.h"
#include "statistics/Options.h"
#include "statistics/Statistics.h"
#include "ui/CommonDialog.h"
#include "ui/Grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPageLayout>
#include <QPieSeries>
#include <QPieSlice>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace statstest;

namespace {

template <class T>
T* Child(QWidget& w, const char* name)
{
    // EXPECT_NE records a failure but does not stop the test, and the null pointer is still
    // returned. ASSERT_NE cannot be used in a function that returns a value, so callers must name
    // a control that exists.
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QStringList GridRows(ui::Grid& grid)
{
    // Cells are joined with bars and an empty cell leaves nothing between them: "NET||||||" is a
    // label followed by six blank counts.
    QStringList rows;
    for (int r = 0; r < grid.model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.ColumnCount(); ++c)
            cells << grid.CellText(r, c);
        rows << cells.join(u'|');
    }
    return rows;
}

class StatisticsWindowsTest : public StatisticsDb<testsupport::WorkstationTest> {
protected:
    void SetUp() override
    {
        // The base comes first: it makes the folder that dataFolder() names and opens m_db, which
        // the inserts below go through.
        StatisticsDb::SetUp();
        // The windows find their database through this entry, not through m_db; a path that does
        // not exist makes their open fail.
        orvane::WriteIniValue(QStringLiteral("Orvane"), QStringLiteral("DBPath"), dataFolder());
        for (const char* t : {"HW", "NET", "SW"})
            code("Request_Types", "RequestType", t);
        for (const char* p : {"P1", "P2"})
            code("Priority", "Priority", p);
        for (const char* s : {"CLOSED", "OPEN"})
            code("Status", "Status", s);
        // Three requests cover the cases: an open HW and a held SW among the current ones, and a
        // closed SW among the completed. Both requested days lie within the date range the first
        // test enters.
        current({.no = 1, .requested = "2026-03-02 10:00:00", .type = "HW", .priority = "P1"});
        current({.no = 2, .requested = "2026-03-02 11:00:00", .type = "SW", .status = "HELD", .priority = "P2"});
        completed({.no = 3, .requested = "2026-03-01 10:00:00", .type = "SW", .status = "CLOSED",
                   .completed = "2026-03-03 12:00:00", .priority = "P1", .hours = 1.5});
        // The sink stands in for the printer, and returning true reports the print as done. It
        // captures this, so it must not outlive the fixture.
        print::setPrintSink([this](const print::Document& d, QString*) {
            m_printed.push_back(d.pages());
            return true;
        });
    }
    void TearDown() override
    {
        // Removed first, because the sink writes to m_printed of this object.
        print::setPrintSink({});
        StatisticsDb::TearDown();
        // Closed after the base has unloaded the windows that are still loaded.
        stats::CloseApplicationDatabase();
    }
    // The body texts of the last print.
    QStringList Printed() const
    {
        QStringList out;
        // Before the first print the list stays empty, as back() may not be called on an empty
        // vector.
        if (!m_printed.empty())
            for (const print::Page& p : m_printed.back())
                out += p.bodyTexts();
        return out;
    }
    // One entry for each print, in order, holding its pages; headers are read from here, since
    // Printed() returns body texts only.
    std::vector<QList<print::Page>> m_printed;
};

TEST_F(StatisticsWindowsTest, StatisticsWindowRunsPrintsAndCharts)
{
    stats::Statistics window;
    window.LoadForm();
    auto* grid = Child<ui::Grid>(window, "TDBGrid1");
    auto* types = Child<QComboBox>(window, "requesttype");
    EXPECT_EQ(types->count(), 3);
    // The list starts with nothing chosen, so all three seeded types take part in the run.
    EXPECT_EQ(types->currentIndex(), -1);
    EXPECT_EQ(grid->ColumnCaption(0), "Request Type");
    // Loading the window already fills the grid: three types and the TOTAL row, before okf is
    // clicked.
    EXPECT_EQ(GridRows(*grid).size(), 4);

    Child<QLineEdit>(window, "StartDate")->setText(QStringLiteral("3/1/2026 09:00"));
    Child<QLineEdit>(window, "EndDate")->setText(QStringLiteral("3/3/2026 17:00"));
    Child<QPushButton>(window, "okf")->click();
    // After the label come Logged, Open, Held, Escalated, Past Scheduled and Closed. SW counts
    // request 2 (held) and request 3 (closed), so 2 are logged. A zero is left blank in the row of
    // a type but written as 0 in TOTAL.
    EXPECT_EQ(GridRows(*grid), (QStringList{"HW|1|1||||", "NET||||||", "SW|2||1|||1", "TOTAL|3|1|1|0|0|1"}));

    Child<QCheckBox>(window, "showzeros")->click();
    // The box acts on the rows already shown; okf is not clicked again.
    EXPECT_EQ(GridRows(*grid).at(1), "NET|0|0|0|0|0|0");

    // Delete clears a filter list, but not Sub-Dept or Product.
    types->setCurrentIndex(1);
    QTest::keyClick(types, Qt::Key_Delete);
    EXPECT_EQ(types->currentIndex(), -1);
    auto* subdept = Child<QComboBox>(window, "subdept");
    // No sub-department is seeded, so one is added by hand to have a selection that the key could
    // clear.
    subdept->addItem(QStringLiteral("S1"));
    subdept->setCurrentIndex(0);
    QTest::keyClick(subdept, Qt::Key_Delete);
    EXPECT_EQ(subdept->currentIndex(), 0);
    // Taken out again so that no selection is left behind for the print and the graph.
    subdept->clear();

    Child<QPushButton>(window, "printf")->click();
    // The summary, then the captions (the engine wraps "Past Scheduled" in its
    // 1600 twips) and the rows with their counts as held: empty stays empty.
    EXPECT_EQ(Printed(), (QStringList{"Date Requested: 3/1/2026 09:00  to  3/3/2026 17:00", "SORTED BY: Request Type",
                                      "Request Type", "Logged", "Open", "Held", "Escalated", "Past", "Scheduled",
                                      "Closed", "HW", "1", "1", "NET", "SW", "2", "1", "1", "TOTAL", "3", "1", "1",
                                      "0", "0", "1"}));
    EXPECT_EQ(m_printed.back().front().header, (QStringList{"", "Orvane Statistics", "Page 1"}));

    // The answers are queued in the order the click asks for them: first the question about
    // columns, then the chart window. Yes graphs all six count columns, hence six series. The
    // handler unloads the chart itself, so that the click below can return.
    script.Answer(ui::Msg::Answer::Yes).Dialog(QStringLiteral("Graphics"), [](QWidget* w) {
        auto* g = static_cast<stats::Graphics*>(w);
        EXPECT_EQ(g->Chart()->title(), "Help Desk Activity");
        EXPECT_EQ(g->SeriesCount(), 6);
        g->UnloadForm();
    });
    Child<QPushButton>(window, "graph")->click();
    // The figures are still there after the chart window has gone.
    const stats::ChartHandOver& chart = stats::chartHandOver();
    EXPECT_EQ(chart.footnote, "From: 3/1/2026 09:00 to: 3/3/2026 17:00");
    ASSERT_EQ(chart.values.Rows(), 4);
    EXPECT_EQ(chart.values.Category(2), "SW");
    // Category counts the rows from 0 and Number counts them from 1, so Category(2) and Number(3,
    // 1) both read the SW row, whose Logged count is 2.
    EXPECT_EQ(chart.values.Number(3, 1), 2);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Do you want to graph all statistics columns?\n\n"
                                         "Click No to see only the Logged column in the graph.");
    EXPECT_EQ(script.Messages()[0].title, "Select Graph Columns");
}

TEST_F(StatisticsWindowsTest, WithoutADatabaseEveryListSaysSoAndTheWindowOpens)
{
    // Replaces the path written by SetUp with a folder that was never made, so that each open
    // fails.
    orvane::WriteIniValue(QStringLiteral("Orvane"), QStringLiteral("DBPath"), m_dir.filePath(QStringLiteral("nowhere")));
    // Ten lists, each with the open message and its own; then the run's open
    // message and its three query messages.
    for (int i = 0; i < 24; ++i)
        script.Answer(ui::Msg::Answer::Ok);
    stats::Statistics window;
    window.LoadForm();
    const auto messages = script.Messages();
    // 10 lists x 2 messages + 1 + 3 for the run = 24, one for each answer queued above. Messages 0
    // and 1 belong to the first list, Departments, and message 23 is the last one of the run.
    ASSERT_EQ(messages.size(), 24u);
    EXPECT_TRUE(messages[0].text.startsWith("Unable to open application database: " + m_dir.filePath("nowhere")));
    EXPECT_EQ(messages[0].title, "Open Application Database");
    EXPECT_TRUE(messages[1].text.startsWith("An error occurred while trying to load list of records from table: Departments\n\n"));
    EXPECT_EQ(messages[1].title, "Load Drop Down List");
    EXPECT_EQ(messages[23].title, "Generate Statistics");
    // A list that could not be loaded stays empty, and the window remains usable.
    EXPECT_EQ(Child<QComboBox>(window, "department")->count(), 0);
}

class CrossReferenceWindowTest : public StatisticsWindowsTest {
protected:
    void SetUp() override
    {
        // The base writes the database path that OpenApplicationDatabase depends on, and the
        // database is open before the window is built and loaded.
        StatisticsWindowsTest::SetUp();
        stats::OpenApplicationDatabase(nullptr);
        m_window = std::make_unique<stats::CrossReference>();
        m_window->LoadForm();
        m_window->NotifyActivated();
    }
    void TearDown() override
    {
        // The window goes before the base closes the database and unloads the rest.
        m_window.reset();
        StatisticsWindowsTest::TearDown();
    }
    void Choose(const char* list, const char* name)
    {
        auto* c = Child<QComboBox>(*m_window, list);
        // findText returns -1 for a name that is not in the list, and setCurrentIndex(-1) then
        // clears the selection. A mistyped name thus shows up only in the checks that follow.
        c->setCurrentIndex(c->findText(QString::fromLatin1(name)));
    }
    std::unique_ptr<stats::CrossReference> m_window;
};

TEST_F(CrossReferenceWindowTest, CalculatesSavesAndPrints)
{
    auto* calc = Child<QPushButton>(*m_window, "Calculatef");
    // Nothing is chosen for the X axis yet, so the click ends in a message and calculates nothing.
    script.Answer(ui::Msg::Answer::Ok);
    calc->click();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Unable to calculate.  You must supply a field name for the X Axis.");

    Choose("XAxis", "Priority");
    auto* xList = Child<QListWidget>(*m_window, "XOptionList");
    EXPECT_FALSE(xList->isHidden());
    EXPECT_EQ(Child<QLabel>(*m_window, "XOptionLabel")->text(), "X-Axis Values");
    // Both seeded priorities start selected, and each selected value becomes a column of the
    // result.
    EXPECT_EQ(xList->selectedItems().size(), 2);
    Choose("YAxis", "Requested");
    auto* yList = Child<QListWidget>(*m_window, "YOptionList");
    EXPECT_EQ(Child<QLabel>(*m_window, "YOptionLabel")->text(), "Y-Axis Format");
    // A date field offers formats in place of values, and as only one format can hold, the button
    // for selecting several is hidden.
    EXPECT_TRUE(Child<QPushButton>(*m_window, "YSelectOn")->isHidden());
    // A format list keeps one format: the clicked one.
    QListWidgetItem* dayOfWeek = yList->item(2);
    // An item view receives its mouse events in the viewport, and visualItemRect gives the
    // position in the viewport's coordinates.
    QTest::mouseClick(yList->viewport(), Qt::LeftButton, {}, yList->visualItemRect(dayOfWeek).center());
    ASSERT_EQ(yList->selectedItems().size(), 1);
    EXPECT_EQ(yList->selectedItems().front()->text(), "Day of Week");

    calc->click();
    auto* grid = Child<ui::Grid>(*m_window, "TDBGrid1");
    // 1 March 2026 is a Sunday. Request 3 (P1) falls on it, and requests 1 (P1) and 2 (P2) fall on
    // the Monday, giving 2 for P1, 1 for P2 and 3 in all. Current and completed requests are
    // counted together, and a day without requests still gets its row of zeros.
    EXPECT_EQ(GridRows(*grid), (QStringList{"Sun|1|0|1", "Mon|1|1|2", "Tue|0|0|0", "Wed|0|0|0", "Thu|0|0|0",
                                            "Fri|0|0|0", "Sat|0|0|0", "TOTAL|2|1|3"}));
    EXPECT_EQ(grid->ColumnCaption(0), "");
    EXPECT_EQ(grid->ColumnCaption(3), "TOTAL");
    EXPECT_TRUE(Child<QPushButton>(*m_window, "Graphf")->isEnabled());
    // A successful calculation brings the page with the result to the front.
    EXPECT_EQ(Child<QTabWidget>(*m_window, "SSTab1")->currentIndex(), 2);

    const QString file = m_dir.filePath(QStringLiteral("mystats"));
    script.File(file).Answer(ui::Msg::Answer::Ok);
    Child<QPushButton>(*m_window, "Savef")->click();
    // The name was given without an extension, and ".txt" is added to it.
    EXPECT_EQ(script.Messages().back().text, "Statistics successfully written to: " + file + ".txt");
    QFile written(file + ".txt");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Texts are quoted and counts are not, with CR LF at the end of each line. The first caption
    // is empty because the label column has none.
    EXPECT_TRUE(written.readAll().startsWith("\"\",\"P1\",\"P2\",\"TOTAL\"\r\n\"Sun\",1,0,1\r\n"));
    written.close();

    // Over an existing file it asks first; No keeps the file.
    QFile::resize(file + ".txt", 3);
    script.File(file + ".txt").Answer(ui::Msg::Answer::No);
    Child<QPushButton>(*m_window, "Savef")->click();
    EXPECT_EQ(script.Messages().back().text, "The file " + file + ".txt already exists.\n\nDo you want to replace it?");
    // The file was cut to three bytes above, so a rewrite would show as a larger size.
    EXPECT_EQ(QFileInfo(file + ".txt").size(), 3);

    script.Dialog(QStringLiteral("PrintGrid"), [this](QWidget* d) {
        EXPECT_EQ(Child<QLabel>(*d, "TableName")->text(), "Completed_Requests");
        // Seven days and the TOTAL row make 8.
        EXPECT_EQ(Child<QLabel>(*d, "NumRecords")->text(), "8");
        EXPECT_EQ(Child<QLineEdit>(*d, "ReportHeading")->text(), "Orvane Statistics (Count of RequestNo)");
        Child<QPushButton>(*d, "Printf")->click();
        EXPECT_TRUE(d->isVisible()); // stays open for another print
        Child<QPushButton>(*d, "Cancelf")->click();
    });
    Child<QPushButton>(*m_window, "Printf")->click();
    const QStringList printed = Printed();
    ASSERT_GE(printed.size(), 7);
    // The empty caption of the label column yields no text, so the print begins with P1. mid()
    // returns fewer items from a short list, hence the size check before it.
    EXPECT_EQ(printed.mid(0, 7), (QStringList{"P1", "P2", "TOTAL", "Sun", "1", "0", "1"}));
    EXPECT_EQ(m_printed.back().front().header, (QStringList{"", "Orvane Statistics (Count of RequestNo)", "Page 1"}));
}

TEST_F(CrossReferenceWindowTest, CriteriaBuilderWritesEachKindOfValue)
{
    Choose("cboField", "Requested");
    // setEditText types into the box, so the value need not be in its list.
    Child<QComboBox>(*m_window, "cboValue")->setEditText(QStringLiteral("3/1/99"));
    Child<QPushButton>(*m_window, "cmdAnd")->click();
    Choose("cboField", "Priority");
    Choose("cboOperator", "Like");
    Child<QComboBox>(*m_window, "cboValue")->setEditText(QStringLiteral("P'*"));
    Child<QPushButton>(*m_window, "cmdOr")->click();
    Choose("cboField", "HoursWorked");
    Choose("cboOperator", ">");
    Child<QComboBox>(*m_window, "cboValue")->setEditText(QStringLiteral("1.5"));
    Child<QPushButton>(*m_window, "cmdAnd")->click();
    // The joining word is written in front of its criterion, so the And clicked for the first one
    // does not appear. A date is read month first and set between # signs, a quote inside a text
    // is doubled, and a number stands bare.
    EXPECT_EQ(Child<QPlainTextEdit>(*m_window, "txtCriteria")->toPlainText(),
              "[Requested] = #01-Mar-99#\n Or [Priority] Like 'P''*'\nAnd [HoursWorked] > 1.5");

    Choose("cboField", "Status");
    Child<QPushButton>(*m_window, "cmdGetValues")->click();
    auto* values = Child<QComboBox>(*m_window, "cboValue");
    ASSERT_EQ(values->count(), 1); // completed requests only
    // OPEN and HELD belong to requests 1 and 2, which are in Current_Requests, and so are not
    // offered.
    EXPECT_EQ(values->currentText(), "CLOSED");
}

TEST_F(StatisticsWindowsTest, ChartPrintsToPdfAndCopiesAPictureOnly)
{
    // Filled by hand, as a statistics window would do it, and before LoadForm, because the chart
    // takes its figures and titles from here.
    stats::ChartHandOver& hand = stats::chartHandOver();
    // The first row names the series and the first column the categories: P and Q over A and B, so
    // two series. One figure is given as text.
    hand.values.cells = {{QString(), QStringLiteral("P"), QStringLiteral("Q")},
                         {QStringLiteral("A"), 1.0, 2.0},
                         {QStringLiteral("B"), 3.0, QStringLiteral("4")}};
    hand.title = QStringLiteral("Orvane Statistics - Priority vs Status");
    hand.footnote = QStringLiteral("[Priority] = 'P1'");
    stats::Graphics chart;
    chart.LoadForm();
    chart.NotifyActivated();
    EXPECT_EQ(chart.Chart()->title(), hand.title);
    EXPECT_EQ(chart.SeriesCount(), 2);

    chart.CopyToClipboard();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->hasImage());
    EXPECT_FALSE(clip->hasText());

    // The PDF is written only where no printer is installed, so the rest of the test makes sense
    // only there.
    if (print::currentPrinter())
        GTEST_SKIP() << "a printer is installed: the chart would go to it";
    script.Dialog(QStringLiteral("PrintDialog"), [](QWidget* d) { qobject_cast<QDialog*>(d)->accept(); })
        .Answer(ui::Msg::Answer::Ok);
    chart.PrintChart();
    const QString pdf = QDir(dataFolder()).filePath(QStringLiteral("chart.pdf"));
    EXPECT_EQ(script.Messages().back().text, "No printer is installed.  The print was saved as: " + pdf);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The newline or the space after the word keeps the page tree's "/Type /Pages" out of the
    // count.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 1) << "one page";
}

TEST_F(StatisticsWindowsTest, ChartPropertiesApplyTheirSettings)
{
    stats::chartHandOver().values.cells = {{QString(), QStringLiteral("P"), QStringLiteral("Q")},
                                           {QStringLiteral("A"), 1.0, 3.0}};
    stats::Graphics chart;
    chart.LoadForm();
    stats::ChartSettings stacked = chart.Settings();
    // Switched on before the dialog opens, so that the check after OK can show it was switched
    // off.
    stacked.stacked = true;
    chart.ApplySettings(stacked);

    // A page of 10000 by 20000 twips.
    ui::CommonDialog::DefaultPrinter().setPageLayout(
        QPageLayout(QPageSize(QSizeF(500, 1000), QPageSize::Point), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    {
        // A point is 20 twips, so 500 by 1000 points give the 10000 by 20000 twips that limit the
        // size boxes.
        stats::Options options(chart);
        options.LoadForm();
        EXPECT_FALSE(Child<QPushButton>(options, "applyf")->isEnabled());
        auto* width = Child<QLineEdit>(options, "CWidth");
        width->setText(QStringLiteral("500"));
        // setText does not raise editingFinished, and the limits are applied on that signal. 500
        // is raised to 1000, and 30000 is lowered to the page width of 10000.
        emit width->editingFinished();
        EXPECT_EQ(width->text(), "1000");
        width->setText(QStringLiteral("30000"));
        emit width->editingFinished();
        EXPECT_EQ(width->text(), "10000");
        // OK at once: stacking is off, as its box starts clear.
        Child<QPushButton>(options, "okf")->click();
    }
    EXPECT_FALSE(chart.Settings().stacked);
    EXPECT_EQ(chart.Settings().widthTwips, 10000);

    {
        stats::Options options(chart);
        options.LoadForm();
        Child<QCheckBox>(options, "PPageSize")->setChecked(true);
        Child<QRadioButton>(options, "TypeOption(0)")->click(); // enables Apply
        Child<QComboBox>(options, "ChartTypes")->setCurrentIndex(5); // Pie
        // Queued before Apply, because applying a pie asks its question during the click.
        script.Answer(ui::Msg::Answer::Yes);
        Child<QPushButton>(options, "applyf")->click();
        // The box takes 95 percent of the page: 10000 x 0.95 = 9500 and 20000 x 0.95 = 19000.
        EXPECT_EQ(Child<QLineEdit>(options, "CWidth")->text(), "9500");
        EXPECT_EQ(Child<QLineEdit>(options, "CHeight")->text(), "19000");
        EXPECT_EQ(script.Messages().back().text, "Show values as percentages?");
        EXPECT_EQ(script.Messages().back().title, "Pie Chart Options");
        // value(0) gives null for an empty list and the cast gives null for another kind of
        // series, so the check below covers both.
        auto* pie = qobject_cast<QPieSeries*>(chart.Chart()->series().value(0));
        ASSERT_NE(pie, nullptr);
        // The single category A holds 1 and 3, so the slices are 1/4 and 3/4.
        EXPECT_EQ(pie->slices().at(0)->label(), "25.0%");
        EXPECT_EQ(pie->slices().at(1)->label(), "75.0%");

        // 3D offers no pie: the list falls back to Bar.
        Child<QRadioButton>(options, "TypeOption(1)")->click();
        EXPECT_EQ(Child<QComboBox>(options, "ChartTypes")->currentText(), "Bar");
        EXPECT_TRUE(Child<QPushButton>(options, "applyf")->isEnabled());

        script.Answer(ui::Msg::Answer::Ok);
        // No series has been chosen, so the button answers with a message.
        Child<QPushButton>(options, "ChangeColour")->click();
        EXPECT_EQ(script.Messages().back().text,
                  "Unable to set colour.  Please select series name and then click on this button.");
        Child<QPushButton>(options, "cancelf")->click();
    }
    // Cancel closes the dialog but does not take back what Apply has already set.
    EXPECT_EQ(chart.Settings().widthTwips, 9500);
    EXPECT_EQ(chart.Settings().chartType, 14);
    // The default printer is shared by the whole program, so the odd page size must not stay for
    // later tests.
    ui::CommonDialog::DefaultPrinter().setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20)));
}

} // namespace

namespace {

TEST_F(CrossReferenceWindowTest, PrintLeavesOutColumnsPastThePageUnlessTheyWrap)
{
    Choose("XAxis", "Requested");
    auto* xList = Child<QListWidget>(*m_window, "XOptionList");
    // Clicking one format deselects the others, which leaves a column for each day of a month.
    QTest::mouseClick(xList->viewport(), Qt::LeftButton, {}, xList->visualItemRect(xList->item(3)).center()); // Day of Month
    Choose("YAxis", "Priority");
    Child<QPushButton>(*m_window, "Calculatef")->click();
    ASSERT_EQ(Child<ui::Grid>(*m_window, "TDBGrid1")->ColumnCount(), 33); // label, 1..31, TOTAL

    // How many columns the caption row (the first table, up to the first
    // row's label P1) was handed with.
    const auto captionColumns = [this] {
        int columns = 0;
        for (const print::TextBox& box : m_printed.back().front().boxes) {
            // P1 is the label of the first data row, so the loop ends with the caption boxes.
            // Columns count from 1: the full table gives 33.
            if (box.text == QStringLiteral("P1"))
                break;
            columns = std::max(columns, box.column);
        }
        return columns;
    };
    int cut = 0;
    // captionColumns looks at the last print only, so cut has to be taken before Printf is clicked
    // a second time. The handler runs during the click on Printf below, while the locals it refers
    // to still exist.
    script.Dialog(QStringLiteral("PrintGrid"), [&](QWidget* d) {
        Child<QPushButton>(*d, "Printf")->click();
        cut = captionColumns();
        Child<QCheckBox>(*d, "WrapCols")->setChecked(true);
        Child<QPushButton>(*d, "Printf")->click();
        Child<QPushButton>(*d, "Cancelf")->click();
    });
    Child<QPushButton>(*m_window, "Printf")->click();
    // The label column and as many 850-twip day columns as the portrait body
    // holds; no TOTAL.
    EXPECT_GT(cut, 1);
    // 31 day columns of 850 twips would need 26350 twips, more than 18 inches, so some must be
    // left out.
    EXPECT_LT(cut, 31);
    EXPECT_EQ(captionColumns(), 33); // all of them, narrowed to the page by the engine
}

} // namespace
