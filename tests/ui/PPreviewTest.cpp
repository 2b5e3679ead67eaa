/*
 * Drives the print preview over several page sources and checks, through its buttons, labels and
 * lists, which page it shows and what it prints. A preview gets its source by SetPages and shows
 * nothing until Build, so the calls come in that order; the source is passed by pointer and stays
 * with the test. Tests that use showPreview drive the dialog from a MessageScript handler, the
 * others call the preview directly. Printing goes to a sink set for the whole process, which has
 * to be taken out again afterwards.
 */
#include "print/PageSource.h"
#include "print/Printer.h"
#include "ui/CommonDialog.h"
#include "ui/MessageScript.h"
#include "ui/PPreview.h"
#include "ui/testing/ScriptExpect.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using print::Document;
using ui::MessageScript;
using ui::PPreview;

// Rows numbered 1..count, one table row each, so every page starts with a
// known row.
void buildRows(Document& doc, int count)
{
    doc.setHeader("|Preview Heading|Page %d");
    // The document is opened here but not ended: rows() does that itself, while the builder in the
    // orientation test leaves it to DocumentPages.
    doc.startDoc();
    for (int i = 1; i <= count; ++i)
        doc.addTable({{3000}}, {{QString("Row %1").arg(i)}});
}

Document rows(int count)
{
    Document doc;
    buildRows(doc, count);
    doc.endDoc();
    return doc;
}

// A page source that counts what the preview asks of it.
class CountingPages : public print::PageSource {
public:
    // Keeps its own copy, so a temporary such as rows(400) may be passed.
    explicit CountingPages(const Document& doc) : m_doc(doc) {}
    int pageCount() override { return m_doc.pageCount(); }
    print::Page page(int index) override
    {
        // Counts each request, repeats included; pageCount() is left out of the count.
        ++pagesAsked;
        // The index counts from 0, and value() gives an empty page for one out of range.
        return m_doc.pages().value(index);
    }
    print::Orientation orientation() const override { return print::Orientation::Portrait; }
    int pagesAsked = 0;

private:
    Document m_doc;
};

// A copy of what the preview shows at one moment. The checks run after the dialog has closed, when
// its widgets can no longer be read.
struct PreviewState {
    QString title;
    QString number;
    QString total;
    QString firstRow;
    bool firstEnabled = false;
    bool nextEnabled = false;
};

PreviewState stateOf(PPreview& preview)
{
    PreviewState state;
    state.title = preview.windowTitle();
    state.number = preview.PageNumber()->text();
    state.total = preview.TotalPageCount()->text();
    // value(0) gives an empty string for a page without text, so an empty page shows up as a
    // failed comparison and not as a crash.
    state.firstRow = preview.ShownPage().bodyTexts().value(0);
    state.firstEnabled = preview.FirstPage()->isEnabled();
    state.nextEnabled = preview.NextPage()->isEnabled();
    return state;
}

// The page buttons walk the pages, "Page:" n "of" m follows them, the ends
// disable the buttons that would leave the range, and the page shown is the
// document's own page.
TEST(PPreview, PageButtonsWalkThePagesAndTheLabelsFollow)
{
    const Document doc = rows(150);
    // The table below needs distinct first, middle and last pages. With two pages, last - 1 would
    // be page 1, where the First button is disabled against the expected true.
    ASSERT_GE(doc.pageCount(), 3);
    const QString total = QString::number(doc.pageCount());
    // Pages are numbered from 1 in the preview and from 0 in the document.
    const auto firstRowOf = [&](int page) { return doc.pages()[page - 1].bodyTexts().value(0); };

    std::vector<PreviewState> seen;
    MessageScript script;
    // The handler is queued now and runs inside showPreview, when a dialog of this object name
    // opens. It closes the dialog as its last step, which lets showPreview return.
    script.Dialog("PPreview", [&](QWidget* w) {
        auto& preview = *static_cast<PPreview*>(w);
        seen.push_back(stateOf(preview));
        QTest::mouseClick(preview.NextPage(), Qt::LeftButton);
        seen.push_back(stateOf(preview));
        QTest::mouseClick(preview.LastPage(), Qt::LeftButton);
        seen.push_back(stateOf(preview));
        QTest::mouseClick(preview.PreviousPage(), Qt::LeftButton);
        seen.push_back(stateOf(preview));
        QTest::mouseClick(preview.FirstPage(), Qt::LeftButton);
        seen.push_back(stateOf(preview));
        QTest::mouseClick(preview.CloseButton(), Qt::LeftButton);
    });
    ui::showPreview(doc, nullptr, "Orvane 3.3 Report: Open Requests");
    EXPECT_TRUE(ui::testing::NoUnexpected(script));

    const int last = doc.pageCount();
    // Guards the indexing of expected below, and fails when the handler never ran.
    ASSERT_EQ(seen.size(), 5u);
    // One row for each snapshot: as opened, then after Next, Last, Previous and First.
    const struct {
        int page;
        bool firstEnabled;
        bool nextEnabled;
    } expected[] = {{1, false, true}, {2, true, true}, {last, true, false}, {last - 1, true, true}, {1, false, true}};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].title, "Orvane 3.3 Report: Open Requests");
        EXPECT_EQ(seen[i].number, QString::number(expected[i].page)) << i;
        EXPECT_EQ(seen[i].total, total) << i;
        EXPECT_EQ(seen[i].firstRow, firstRowOf(expected[i].page)) << i;
        EXPECT_EQ(seen[i].firstEnabled, expected[i].firstEnabled) << i;
        EXPECT_EQ(seen[i].nextEnabled, expected[i].nextEnabled) << i;
    }
}

// Only the page shown is asked of the source: walking to the last page of
// a long report does not lay out the pages between.
TEST(PPreview, AsksTheSourceOnlyForThePagesShown)
{
    CountingPages pages(rows(400));
    PPreview preview;
    preview.SetPages(&pages);
    preview.Build();
    preview.ShowPage(pages.pageCount());
    preview.ShowPage(pages.pageCount() + 5); // kept in range, nothing asked
    EXPECT_EQ(preview.CurrentPage(), pages.pageCount());
    // Build asks for page 1 and the first ShowPage for the last page, which makes two. The second
    // ShowPage is brought back to the last page, already on show, so the count stays.
    EXPECT_EQ(pages.pagesAsked, 2);
}

TEST(PPreview, ZoomListStartsAtFiftyAndScalesThePage)
{
    const Document doc = rows(10);
    PPreview preview;
    print::DocumentPages pages(doc);
    preview.SetPages(&pages);
    preview.Build();
    QStringList offered;
    for (int i = 0; i < preview.ZoomList()->count(); ++i)
        offered << preview.ZoomList()->itemText(i);
    EXPECT_EQ(offered, QStringList({"10", "25", "35", "50", "65", "75", "100", "150", "200", "300"}));
    EXPECT_EQ(preview.Zoom(), 50);
    QWidget* view = preview.findChild<QWidget*>("PageView");
    ASSERT_NE(view, nullptr);
    const int atFifty = view->width();
    preview.SetZoom(100);
    const int atHundred = view->width();
    // The margin does not scale, so it is taken off before comparing. Were the page 400 pixels
    // wide at 50, the view would be 424 wide and then 824 at 100, as 800 is twice 400. The
    // tolerance of 2 allows for rounding.
    EXPECT_NEAR(atHundred - 24, 2 * (atFifty - 24), 2); // 12 pixels of grey each side
}

// With a builder the orientation list lays the report out again; a finished
// document keeps its orientation and the list is off.
TEST(PPreview, OrientationListLaysABuiltReportOutAgain)
{
    // Given a function in place of a finished document, the source can run it again for another
    // orientation.
    print::DocumentPages built([](Document& doc) { buildRows(doc, 150); }, print::Orientation::Landscape);
    PPreview preview;
    preview.SetPages(&built);
    preview.Build();
    EXPECT_TRUE(preview.OrientationList()->isEnabled());
    EXPECT_EQ(preview.OrientationList()->currentText(), "Landscape");
    const int landscapePages = preview.PageCount();
    EXPECT_GT(preview.ShownPage().width, preview.ShownPage().height);

    // Index 0 is Portrait. The change takes effect within this call, as the checks follow without
    // an event loop in between.
    preview.OrientationList()->setCurrentIndex(0);
    // A portrait page is taller and holds more rows, so the same 150 rows need fewer pages.
    EXPECT_LT(preview.PageCount(), landscapePages);
    EXPECT_LT(preview.ShownPage().width, preview.ShownPage().height);
    EXPECT_EQ(preview.TotalPageCount()->text(), QString::number(preview.PageCount()));

    print::DocumentPages fixed(rows(20));
    PPreview other;
    other.SetPages(&fixed);
    other.Build();
    EXPECT_FALSE(other.OrientationList()->isEnabled());
    EXPECT_EQ(other.OrientationList()->currentText(), "Portrait");
}

// Print sends every page; a failing printer is reported in a message with
// the preview's title.
TEST(PPreview, PrintSendsEveryPageAndReportsAFailure)
{
    const Document doc = rows(150);
    print::DocumentPages pages(doc);
    PPreview preview;
    preview.SetCaption("Orvane 3.3 Report: Open Requests");
    preview.SetPages(&pages);
    preview.Build();

    int printed = 0;
    // The sink takes the place of the printer: it receives the whole document and returns true for
    // success. It writes to a local variable, so it must not stay set after this test.
    print::setPrintSink([&](const Document& d, QString*) {
        printed = d.pageCount();
        return true;
    });
    {
        // Each script lives in its own block, so the messages of the good and the failing print
        // are not mixed.
        MessageScript script;
        QTest::mouseClick(preview.PrintButton(), Qt::LeftButton);
        EXPECT_TRUE(ui::testing::NoUnexpected(script));
    }
    EXPECT_EQ(printed, doc.pageCount());

    print::setPrintSink([](const Document&, QString* error) {
        *error = "Printing on Office failed.";
        return false;
    });
    {
        MessageScript script;
        script.Answer(ui::Msg::Answer::Ok);
        // Called directly, as a click on the button would not give back the result.
        EXPECT_FALSE(preview.PrintPages());
        const auto asked = script.Messages();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, "Printing on Office failed.");
        EXPECT_EQ(asked[0].title, "Orvane 3.3 Report: Open Requests");
    }
    // An empty sink removes the failing one, which would otherwise meet the next test that prints.
    print::setPrintSink({});
}

TEST(PPreview, ADocumentWithoutPagesShowsNothingAndOffersNoPrint)
{
    // Never started and without rows, so it has no pages; the labels then read 0 of 0 and not 1 of
    // 0.
    const Document empty;
    print::DocumentPages pages(empty);
    PPreview preview;
    preview.SetPages(&pages);
    preview.Build();
    EXPECT_EQ(preview.PageNumber()->text(), "0");
    EXPECT_EQ(preview.TotalPageCount()->text(), "0");
    EXPECT_FALSE(preview.PrintButton()->isEnabled());
    EXPECT_FALSE(preview.NextPage()->isEnabled());
    // The call itself refuses too, and does not rely on the disabled button.
    EXPECT_FALSE(preview.PrintPages());
}

} // namespace
