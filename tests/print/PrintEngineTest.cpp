/*
 * Follows printed matter from table text to paper: a string is parsed into columns and rows, a
 * Document lays them out as pages of text boxes and lines, and the pages go to a PDF file, a
 * printer or a sink. The layout tests check boxes and lines in memory, in twips, while the output
 * tests read the written PDF back with command-line tools that must be installed. Settings come
 * before startDoc, content after it, and endDoc finishes the last page; pages() already shows a
 * page still being laid out. The print sink is shared by the whole process, so a test that sets
 * one clears it again.
 */
#include "print/Document.h"
#include "print/PageSource.h"
#include "print/Printer.h"
#include "print/TableText.h"

#include "PdfText.h"
#include "support/QStringPrint.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using print::Align;
using print::Column;
using print::Document;
using print::TableBorder;
using print::TextBox;

// Leaves out header and footer boxes and keeps the order of the page, which the tests rely on when
// they join wrapped lines or read rows in sequence.
QList<TextBox> bodyBoxes(const print::Page& page)
{
    QList<TextBox> out;
    for (const TextBox& box : page.boxes)
        if (box.role == TextBox::Role::Body)
            out << box;
    return out;
}

// Gives the first box whose whole text matches, whatever its role, or null. A wrapped text is
// spread over several boxes and is not found by its full wording. The pointer leads into
// page.boxes, so it holds only as long as that list is left unchanged.
const TextBox* findBox(const print::Page& page, const QString& text)
{
    for (const TextBox& box : page.boxes)
        if (box.text == text)
            return &box;
    return nullptr;
}

// --- table text --------------------------------------------------------

struct ParseCase {
    const char* name;
    QString text;
    // A column given by its width alone is left-aligned.
    QList<Column> columns;
    QList<QStringList> rows;
};

// Test lists name a case by its name, not by its bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}


class TableTextParse : public ::testing::TestWithParam<ParseCase> {};

// The part before the first semicolon holds the column widths, with ">" marking right alignment.
// After it, bars part cells and a semicolon ends a row, so "1800|3000;Item Id:|42;" is two columns
// and one row of two cells.
TEST_P(TableTextParse, ReadsFormatAndRows)
{
    const ParseCase& c = GetParam();
    const auto table = print::parseTableText(c.text);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->columns, c.columns);
    EXPECT_EQ(table->rows, c.rows);
}

// Edge cases: "|||" is one row of four empty cells, and the doubled semicolon in "10000;Title
// (cont.);;" closes a second row with one empty cell. A last row needs no semicolon, and a row
// shorter than the columns is not padded. A backslash escapes only a bar, a semicolon or another
// backslash, so the ones in "C:\temp\x" stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableTextParse,
    ::testing::Values(
        ParseCase{"FormatOnly", "1200|>900;", {{1200, Align::Left}, {900, Align::Right}}, {}},
        ParseCase{"CaptionAndRow", "1800|3000;Item Id:|42;Owner:|IT;",
                  {{1800}, {3000}}, {{"Item Id:", "42"}, {"Owner:", "IT"}}},
        ParseCase{"EmptyRows", "1800|3000|1800|3000;|||;", {{1800}, {3000}, {1800}, {3000}}, {{"", "", "", ""}}},
        ParseCase{"OneColumnEmptyRow", "10000;Title (cont.);;", {{10000}}, {{"Title (cont.)"}, {""}}},
        ParseCase{"LastRowWithoutEnd", "1800|7800;Activity Log:", {{1800}, {7800}}, {{"Activity Log:"}}},
        ParseCase{"EscapedSeparators", "3000|3000;a\\|b|c\\;d\\\\;", {{3000}, {3000}}, {{"a|b", "c;d\\"}}},
        ParseCase{"PlainBackslashKept", "3000;C:\\temp\\x;", {{3000}}, {{"C:\\temp\\x"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableText, RefusesAWidthThatIsNoNumber)
{
    EXPECT_FALSE(print::parseTableText("1200|wide;a|b;").has_value());
    EXPECT_FALSE(print::parseTableText("").has_value());
    // A refused text makes addTable return false and leaves the page as it was, with no part of
    // the table on it.
    Document doc;
    doc.startDoc();
    EXPECT_FALSE(doc.addTable("abc;x;"));
    EXPECT_TRUE(bodyBoxes(doc.pages().first()).isEmpty());
}

TEST(TableText, CellsWithSeparatorsSurviveTheRoundTrip)
{
    // The cells hold each separator, a backslash inside and at the end of a text, and empty cells.
    // A closing backslash is the hard one: unescaped, it would swallow the separator that follows
    // it when the text is parsed again.
    const QList<Column> columns{{2000}, {1500, Align::Right}};
    const QList<QStringList> rows{{"Smith | Jones", "3;4"}, {"back\\slash\\", "|;|"}, {"", ";"}};
    const QString text = print::tableText(columns, rows);
    EXPECT_TRUE(text.startsWith("2000|>1500;"));
    const auto table = print::parseTableText(text);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->columns, columns);
    EXPECT_EQ(table->rows, rows);
}

// --- layout ------------------------------------------------------------

TEST(Layout, ArialIsMeasuredWithItsOwnMetrics)
{
    // Arial's advances for "Hello" are 722+556+222+222+556 units of 2048/1000
    // em; at 10 points (200 twips) that is 455.6 twips.
    EXPECT_EQ(QFontInfo(print::qtFont(print::Font{})).family(), QString("Liberation Sans"));
    Document doc;
    doc.startDoc();
    doc.addTable({{3000}}, {{"Hello"}});
    const TextBox* box = findBox(doc.pages().first(), "Hello");
    ASSERT_NE(box, nullptr);
    // The font must have Arial's advances for this to hold, which Liberation Sans does; another
    // substitute would give another width. The slack of 3 twips allows for rounding in the
    // measurement.
    EXPECT_NEAR(box->rect.width(), 455.6, 3.0);
}

TEST(Layout, ColumnsFollowTheirWidthsAndRightAlignmentEndsAtTheCellsRight)
{
    Document doc;
    doc.setMargins(1000, 1000, 1000, 1000);
    doc.startDoc();
    ASSERT_TRUE(doc.addTable("1200|>1500|4000;Call 12|9.50|Printer jams;"));
    const print::Page& page = doc.pages().first();
    const TextBox* left = findBox(page, "Call 12");
    const TextBox* amount = findBox(page, "9.50");
    const TextBox* third = findBox(page, "Printer jams");
    ASSERT_TRUE(left && amount && third);

    // Each cell starts where the one before it ends: 1000, then 1000 + 1200 = 2200, then 2200 +
    // 1500 = 3700. The table is 6700 twips wide and the body 11906 - 2000 = 9906, so the widths
    // are used as given and not narrowed.
    EXPECT_DOUBLE_EQ(left->cell.left(), 1000);
    EXPECT_DOUBLE_EQ(amount->cell.left(), 2200);
    EXPECT_DOUBLE_EQ(third->cell.left(), 3700);
    EXPECT_DOUBLE_EQ(third->cell.width(), 4000);
    // Columns are counted from 1, in the boxes as in the cell hook.
    EXPECT_EQ(amount->column, 2);
    EXPECT_EQ(amount->align, Align::Right);

    // Left text starts at the same padding from its cell's left edge as the
    // right text ends from its cell's right edge.
    const double leftPad = left->rect.left() - left->cell.left();
    const double rightPad = amount->cell.right() - amount->rect.right();
    EXPECT_GT(leftPad, 0);
    EXPECT_NEAR(rightPad, leftPad, 0.01);
    // All cells of a row share their top.
    EXPECT_DOUBLE_EQ(left->rect.top(), amount->rect.top());
}

// Widths are kept per type; a long run of texts seen once (request
// numbers) must not leave a text measured early with another's width, in
// one-line cells or in wrapped ones.
TEST(Layout, ATextSeenAgainAfterThousandsOfOthersKeepsItsOwnWidth)
{
    // One-line and wrapped cells are both run, since either could go wrong without the other.
    for (const bool wrap : {true, false}) {
        Document doc;
        doc.setWrapCells(wrap);
        // A sink that does nothing lets finished pages go, so ten thousand rows do not pile up in
        // the document.
        doc.setPageSink([](const print::Page&) {});
        doc.startDoc();
        QList<QStringList> rows;
        // Gives 100000, 100007 and so on up to 169993: ten thousand different texts. The first of
        // them is looked up again at the end, together with the two words measured before the run.
        for (int i = 0; i < 10000; ++i)
            rows << QStringList{QString::number(100000 + i * 7)};
        doc.addTable({{3000, Align::Right}}, {{"Wide Wide Wide"}, {"i"}});
        doc.addTable({{3000, Align::Right}}, rows);
        doc.newPage();
        // The early texts come back in another order and on a new page, so that findBox on the
        // last page meets these boxes and not the earlier ones.
        doc.addTable({{3000, Align::Right}}, {{"i"}, {"Wide Wide Wide"}, {"100000"}});
        const print::Page& page = doc.pages().last();
        const QFontMetricsF metrics(print::qtFont(doc.font()));
        for (const QString text : {"i", "Wide Wide Wide", "100000"}) {
            const TextBox* box = findBox(page, text);
            ASSERT_NE(box, nullptr) << text.toStdString();
            // The expected width is measured afresh with Qt and compared without slack, so even a
            // width borrowed from a similar text would show.
            EXPECT_DOUBLE_EQ(box->rect.width(), metrics.horizontalAdvance(text)) << text.toStdString() << wrap;
            // Right-aligned text ends 60 twips before the edge of its cell. A wrong width would
            // shift the start of the text, even where its right end looked correct.
            EXPECT_NEAR(box->cell.right() - box->rect.right(), 60, 0.01) << text.toStdString() << wrap;
        }
    }
}

TEST(Layout, LongCellTextWrapsAndPushesTheNextRowDown)
{
    Document doc;
    doc.startDoc();
    const QString longText = "The monitor on the second floor flickers whenever the lift goes past";
    doc.addTable({{1500}, {2000}}, {{"Short", longText}, {"Next", "row"}});
    const print::Page& page = doc.pages().first();
    QStringList pieces;
    double lowest = 0;
    // Every line of a wrapped cell is a box of its own carrying the same row and column, so these
    // two numbers collect the pieces in reading order.
    for (const TextBox& box : page.boxes)
        if (box.row == 1 && box.column == 2) {
            pieces << box.text;
            EXPECT_LE(box.rect.right(), box.cell.right());
            lowest = std::max(lowest, box.rect.bottom());
        }
    ASSERT_GT(pieces.size(), 2);
    // Lines break at spaces and drop the space they break at, so joining the pieces with one space
    // must give back the text.
    EXPECT_EQ(pieces.join(' '), longText);
    const TextBox* next = findBox(page, "Next");
    ASSERT_NE(next, nullptr);
    EXPECT_GE(next->rect.top(), lowest);
}

TEST(Layout, CellTextWithSeparatorsPrintsAsItStands)
{
    Document doc;
    doc.startDoc();
    // The list form takes cells as they are and needs no escaping. The string form goes through
    // tableText, and its cell is the awkward case: the backslash in front of the bar would read as
    // an escape if it were not escaped itself.
    doc.addTable({{3000}, {3000}}, {{"A|B", "end;"}});
    ASSERT_TRUE(doc.addTable(print::tableText({{3000}}, {{"x\\|y;z"}})));
    EXPECT_EQ(doc.pages().first().bodyTexts(), (QStringList{"A|B", "end;", "x\\|y;z"}));
}

class PageBreaks : public ::testing::TestWithParam<print::Orientation> {};

} // namespace

namespace print {
// Has to stand in namespace print, because googletest finds PrintTo through the namespace of the
// argument's type. That is why the unnamed namespace is closed before it and opened again after
// it.
void PrintTo(Orientation orientation, std::ostream* os)
{
    *os << (orientation == Orientation::Landscape ? "Landscape" : "Portrait");
}
} // namespace print

namespace {

TEST_P(PageBreaks, RowsThatDoNotFitStartTheNextPage)
{
    Document doc;
    doc.setOrientation(GetParam());
    doc.startDoc();
    QList<QStringList> rows;
    // Rows are numbered from 1 to 200 in the first column, so that a lost, doubled or reordered
    // row shows in the list of numbers gathered over the pages.
    for (int i = 1; i <= 200; ++i)
        rows << QStringList{QString::number(i), "Row text"};
    doc.addTable({{1000}, {3000}}, rows);
    doc.endDoc();

    ASSERT_GT(doc.pageCount(), 1);
    const int bottom = doc.pageHeight() - doc.marginBottom();
    QStringList numbers;
    for (const print::Page& page : doc.pages()) {
        const QList<TextBox> boxes = bodyBoxes(page);
        ASSERT_FALSE(boxes.isEmpty());
        // The first row after a break must start right at the top margin, with no gap carried over
        // from the page before.
        EXPECT_DOUBLE_EQ(boxes.first().cell.top(), doc.marginTop()) << "page " << page.number;
        for (const TextBox& box : boxes) {
            EXPECT_LE(box.cell.bottom(), bottom);
            if (box.column == 1)
                numbers << box.text;
        }
    }
    // Every row once, in order, none split or lost at a break.
    ASSERT_EQ(numbers.size(), 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(numbers[i], QString::number(i + 1));
}

INSTANTIATE_TEST_SUITE_P(Orientations, PageBreaks,
                         ::testing::Values(print::Orientation::Portrait, print::Orientation::Landscape),
                         [](const auto& info) {
                             return info.param == print::Orientation::Landscape ? "Landscape" : "Portrait";
                         });

TEST(Layout, LandscapeSwapsThePaperAndHoldsFewerRows)
{
    Document portrait;
    Document landscape;
    landscape.setOrientation(print::Orientation::Landscape);
    EXPECT_EQ(portrait.pageWidth(), 11906); // A4 in twips
    // Landscape swaps width and height, so the body becomes shorter and the same 120 rows need
    // more pages.
    EXPECT_EQ(landscape.pageWidth(), portrait.pageHeight());
    EXPECT_EQ(landscape.pageHeight(), portrait.pageWidth());
    QList<QStringList> rows(120, QStringList{"x"});
    for (Document* doc : {&portrait, &landscape}) {
        doc->startDoc();
        doc->addTable({{1000}}, rows);
        doc->endDoc();
    }
    EXPECT_GT(landscape.pageCount(), portrait.pageCount());
    EXPECT_EQ(landscape.pages().first().orientation, print::Orientation::Landscape);
}

TEST(Layout, MeasureTellsWhereATableWouldEndAndChangesNothing)
{
    Document doc;
    doc.startDoc();
    // The hook turns bold on in the last column. A measurement that ran the hook and did not put
    // the type back would leave bold on, which the check on doc.font() would catch.
    doc.setCellHook([](Document& d, int, int column, const QString&) { d.setFontBold(column == 2); });
    doc.addParagraph("Heading");
    const QList<QStringList> rows{{"a", "b"}, {"c", "d"}};
    const int before = doc.currentY();
    const int predicted = doc.measureTable({{1000}, {1000}}, rows);
    EXPECT_GT(predicted, before);
    EXPECT_EQ(doc.currentY(), before);
    EXPECT_FALSE(doc.font().bold);
    EXPECT_EQ(doc.pages().first().bodyTexts(), QStringList{"Heading"});
    doc.addTable({{1000}, {1000}}, rows);
    // The prediction must be exact, because a caller may use it to decide whether a table still
    // fits on the page.
    EXPECT_EQ(doc.currentY(), predicted);
}

TEST(Layout, MeasureGoesPastThePageEndWithoutBreaking)
{
    Document doc;
    doc.startDoc();
    // 400 rows cannot fit, and the result simply runs past the page height. A caller can thus
    // compare the end with the page, while the document itself stays on page one.
    const int end = doc.measureTable({{1000}}, QList<QStringList>(400, QStringList{"x"}));
    EXPECT_GT(end, doc.pageHeight());
    EXPECT_EQ(doc.pageCount(), 1);
}

TEST(Layout, CellHookSetsTypePerColumnAndItsLastChoiceStays)
{
    Document doc;
    doc.startDoc();
    // The hook runs for each cell before its text is set, and what it changes stays in force until
    // something changes it again. Columns other than 1 to 4 are left alone.
    doc.setCellHook([](Document& d, int, int column, const QString&) {
        if (column == 1 || column == 3)
            d.setFontBold(false);
        else if (column == 2 || column == 4)
            d.setFontBold(true);
    });
    doc.addTable("1800|3000|1800|3000;Item Id:|42|Owner:|IT;");
    const print::Page& page = doc.pages().first();
    EXPECT_FALSE(findBox(page, "Item Id:")->font.bold);
    EXPECT_TRUE(findBox(page, "42")->font.bold);
    EXPECT_FALSE(findBox(page, "Owner:")->font.bold);
    EXPECT_TRUE(findBox(page, "IT")->font.bold);
    // Cells a short row leaves out are still seen: a heading row in the
    // four-column layout leaves bold on.
    doc.addTable("1800|3000|1800|3000;Heading:;");
    EXPECT_TRUE(doc.font().bold);
    // Removing the hook does not reset the type. Bold, left on by column 4 of the heading row,
    // carries over into the next table, and "Child" comes out bold.
    doc.setCellHook({});
    doc.addTable("2200|2200;Child|Product;");
    EXPECT_TRUE(findBox(doc.pages().first(), "Child")->font.bold);
}

TEST(Layout, ParagraphsWrapToTheBodyAndBreakPages)
{
    Document doc;
    doc.startDoc();
    doc.setFontSize(16);
    doc.setFontBold(true);
    doc.setFontUnderline(true);
    doc.addParagraph("Service Request Work Sheet");
    const TextBox* title = findBox(doc.pages().first(), "Service Request Work Sheet");
    ASSERT_NE(title, nullptr);
    EXPECT_DOUBLE_EQ(title->font.size, 16);
    EXPECT_TRUE(title->font.underline);
    // A paragraph starts right at the margin, without the padding that table cells have.
    EXPECT_DOUBLE_EQ(title->rect.left(), doc.marginLeft());

    // Goes back to the default type, so that the long text is not set at 16 points, bold and
    // underlined.
    doc.setFont(print::Font{});
    QString notes;
    for (int i = 0; i < 400; ++i)
        notes += "word ";
    // The words wrap by width, while the \n forces a new line, so "last line" must be a box of its
    // own at the very end.
    doc.addParagraph(notes + "\nlast line");
    for (const print::Page& page : doc.pages())
        for (const TextBox& box : bodyBoxes(page))
            EXPECT_LE(box.rect.right(), doc.pageWidth() - doc.marginRight() + 0.5);
    EXPECT_EQ(doc.pages().last().bodyTexts().last(), "last line");
}

TEST(Layout, ARowTallerThanAPageGoesOnOverTheNextPages)
{
    Document doc;
    doc.setTableBorder(TableBorder::Box);
    doc.startDoc();
    // A small table comes first, so that the tall row has to start part of the way down the page.
    doc.addTable({{1200}, {1500}}, {{"Call 1", "short"}});
    QStringList words;
    for (int i = 0; i < 900; ++i)
        words << QString("word%1").arg(i);
    doc.addTable({{1200}, {4000}}, {{"Notes", words.join(' ')}, {"After", "the notes"}});
    doc.endDoc();
    ASSERT_GE(doc.pageCount(), 3);

    const int bottom = doc.pageHeight() - doc.marginBottom();
    QStringList printed;
    for (const print::Page& page : doc.pages()) {
        for (const TextBox& box : bodyBoxes(page)) {
            EXPECT_LE(box.rect.bottom(), bottom) << box.text.toStdString() << " on page " << page.number;
            EXPECT_LE(box.cell.bottom(), bottom);
            // Row numbers start again in each table, so "short" from the first table also counts
            // as row 1, column 2 and is left out by its text. The parts of the long cell keep row
            // 1 on every page they reach.
            if (box.row == 1 && box.column == 2 && box.text != "short")
                printed << box.text;
        }
        // The box around the table is cut at the break as well; its sides may not run on into the
        // bottom margin.
        for (const QLineF& line : page.lines)
            EXPECT_LE(std::max(line.y1(), line.y2()), bottom);
    }
    // Every word once, in order: nothing is lost at the breaks.
    EXPECT_EQ(printed.join(' ').split(' '), words);
    // The long row starts under the first table rather than on a page of its own.
    EXPECT_NE(findBox(doc.pages().first(), "Notes"), nullptr);
    EXPECT_NE(findBox(doc.pages().last(), "After"), nullptr);
}

TEST(Layout, ATypeTallerThanThePageStillEnds)
{
    // No line of the second cell fits any page: each page takes one of them.
    Document doc;
    doc.startDoc();
    // 900 points are 18000 twips, more than the 842 points (16840 twips) of an upright A4 page. A
    // layout that waited for a page with enough room would never finish.
    doc.setCellHook([](Document& d, int, int column, const QString&) { d.setFontSize(column == 2 ? 900 : 10); });
    doc.addTable({{3000}, {3000}}, {{"one two three", "x\ny"}});
    doc.endDoc();
    QStringList texts;
    for (const print::Page& page : doc.pages())
        texts << page.bodyTexts();
    // The first line of the tall cell stays on page one beside the small text and the second takes
    // page two, so there are two pages and no empty one.
    EXPECT_EQ(texts, (QStringList{"one two three", "x", "y"}));
    EXPECT_EQ(doc.pageCount(), 2);
}

TEST(Layout, ATableWiderThanTheBodyIsNarrowedToIt)
{
    Document doc;
    doc.startDoc();
    doc.addTable({{6000}, {3000}, {9000, Align::Right}}, {{"a", "b", "c"}});
    const print::Page& page = doc.pages().first();
    const TextBox* a = findBox(page, "a");
    const TextBox* b = findBox(page, "b");
    const TextBox* c = findBox(page, "c");
    ASSERT_TRUE(a && b && c);
    const double right = doc.pageWidth() - doc.marginRight();
    EXPECT_DOUBLE_EQ(a->cell.left(), doc.marginLeft());
    EXPECT_DOUBLE_EQ(c->cell.right(), right);
    // The widths add up to 18000 twips, more than the body, so all of them shrink by the same
    // factor: the first keeps 6000/18000, a third of the body, and the second 3000/18000, a sixth.
    EXPECT_NEAR(a->cell.width() / doc.bodyWidth(), 6000.0 / 18000, 0.001);
    EXPECT_NEAR(b->cell.width() / doc.bodyWidth(), 3000.0 / 18000, 0.001);
    EXPECT_NEAR(c->rect.right(), right - (a->rect.left() - a->cell.left()), 0.01) << "still right-aligned";
}

// --- header and footer --------------------------------------------------

TEST(HeaderFooter, ThreePartsWithThePageNumber)
{
    // %d becomes the page number and parts that are not given are empty, so there are always
    // three. Only the first two bars separate: in "a|b|c|d" the rest, "c|d", belongs to the right
    // part.
    EXPECT_EQ(print::headerParts("|Requests Listing|Page %d", 3), (QStringList{"", "Requests Listing", "Page 3"}));
    EXPECT_EQ(print::headerParts("Orvane 3.3||Page %d", 12), (QStringList{"Orvane 3.3", "", "Page 12"}));
    EXPECT_EQ(print::headerParts("only left", 1), (QStringList{"only left", "", ""}));
    EXPECT_EQ(print::headerParts("a|b|c|d", 1), (QStringList{"a", "b", "c|d"}));
}

TEST(HeaderFooter, PlacedLeftCentreRightInTheMarginsOfEveryPage)
{
    Document doc;
    doc.setHeaderFont(print::Font{"Arial", 11, true});
    doc.setHeader("|Requests Listing|Page %d");
    doc.setFooter("21/12/2024||jsmith");
    doc.startDoc();
    // 150 rows are there only to reach a second page, since the header and footer must appear on
    // all pages with the right number.
    doc.addTable({{1000}}, QList<QStringList>(150, QStringList{"x"}));
    doc.endDoc();
    ASSERT_GE(doc.pageCount(), 2);
    const double left = doc.marginLeft();
    const double right = doc.pageWidth() - doc.marginRight();
    for (const print::Page& page : doc.pages()) {
        const TextBox* heading = findBox(page, "Requests Listing");
        const TextBox* number = findBox(page, QString("Page %1").arg(page.number));
        const TextBox* date = findBox(page, "21/12/2024");
        const TextBox* user = findBox(page, "jsmith");
        ASSERT_TRUE(heading && number && date && user) << "page " << page.number;
        EXPECT_EQ(heading->role, TextBox::Role::Header);
        EXPECT_TRUE(heading->font.bold);
        // The centre is taken between the margins, not between the paper's edges.
        EXPECT_NEAR(heading->rect.center().x(), (left + right) / 2, 0.5);
        EXPECT_NEAR(number->rect.right(), right, 0.5);
        // The header has to end above the body and the footer to start below it, so neither can
        // run into the text.
        EXPECT_LT(number->rect.bottom(), doc.marginTop());
        EXPECT_EQ(date->role, TextBox::Role::Footer);
        EXPECT_DOUBLE_EQ(date->rect.left(), left);
        EXPECT_NEAR(user->rect.right(), right, 0.5);
        EXPECT_GT(user->rect.top(), doc.pageHeight() - doc.marginBottom());
    }
}

TEST(HeaderFooter, AFooterSetAfterANewPageBelongsToThatPage)
{
    Document doc;
    doc.startDoc();
    doc.setFooter("now||Page: 1");
    doc.addParagraph("group A");
    doc.newPage();
    // Each page keeps the footer that was set when it was finished. Setting one after newPage
    // changes the new page and leaves the finished one alone; on the first page it may still be
    // set after startDoc.
    doc.setFooter("now||Page: 2");
    doc.addParagraph("group A again");
    doc.newPage();
    doc.setFooter("now");
    doc.addParagraph("Summary");
    doc.endDoc();
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(doc.pages()[0].footer[2], "Page: 1");
    EXPECT_EQ(doc.pages()[1].footer[2], "Page: 2");
    EXPECT_EQ(doc.pages()[2].footer, (QStringList{"now", "", ""}));
}

struct FitCase {
    const char* name;
    // LONG stands for a long heading that the test puts in its place.
    QString parts;
};

// Test lists name a case by its name, not by its bytes.
void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}


class HeaderFit : public ::testing::TestWithParam<FitCase> {};

// However long its parts, a header keeps them apart, inside the body's
// width and in the top margin, and loses no word of any part.
TEST_P(HeaderFit, PartsDoNotOverlapAndKeepEveryWord)
{
    const QString longHeading = "Current Requests Listing for the Northern Region Sales and Marketing "
                                "Departments in the Third Quarter";
    QString parts = GetParam().parts;
    parts.replace("LONG", longHeading);
    Document doc;
    doc.setHeaderFont(print::Font{"Arial", 11, true});
    doc.setHeader(parts);
    doc.startDoc();
    // Nothing is added between start and end, so each box on the page comes from the header, which
    // the loop below relies on.
    doc.endDoc();
    const print::Page& page = doc.pages().first();
    const QStringList expected = print::headerParts(parts, 1);

    const double left = doc.marginLeft();
    const double right = doc.pageWidth() - doc.marginRight();
    QList<TextBox> boxes[3];
    for (const TextBox& box : page.boxes) {
        ASSERT_EQ(box.role, TextBox::Role::Header);
        EXPECT_GE(box.rect.left(), left - 0.5) << box.text.toStdString();
        EXPECT_LE(box.rect.right(), right + 0.5) << box.text.toStdString();
        EXPECT_GE(box.rect.top(), 0);
        EXPECT_LE(box.rect.bottom(), doc.marginTop());
        // The alignment serves as index, which works only while Align counts left, centre, right
        // from 0, the order in which headerParts returns the parts.
        boxes[int(box.align)] << box;
    }
    for (int i = 0; i < 3; ++i) {
        QStringList lines;
        // A part too long for its share of the width is wrapped into several boxes; joined with a
        // space they must give the part back, so no word may be cut off.
        for (const TextBox& box : boxes[i])
            lines << box.text;
        EXPECT_EQ(lines.join(' '), expected[i]) << "part " << i;
    }
    // Compares boxes of different parts only, each pair once.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            for (const TextBox& a : boxes[i])
                for (const TextBox& b : boxes[j])
                    EXPECT_FALSE(a.rect.intersects(b.rect)) << a.text.toStdString() << " / " << b.text.toStdString();
    // One case has no centre part, hence the check for an empty list. Where there is one, it stays
    // in the middle of the body even when the left and right parts differ in length.
    if (!boxes[int(Align::Centre)].isEmpty())
        EXPECT_NEAR(boxes[int(Align::Centre)].first().rect.center().x(), (left + right) / 2, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderFit,
    ::testing::Values(FitCase{"LongHeadingAndPageNumber", "|LONG|Page %d"},
                      FitCase{"LongHeadingBetweenLongSides", "Orvane Help Desk Services Ltd|LONG|Printed 21/12/2024 by jsmith"},
                      FitCase{"LongLeftAndRightNoCentre", "LONG||LONG"},
                      FitCase{"LongHeadingAlone", "|LONG LONG|"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- borders -------------------------------------------------------------

struct BorderCase {
    const char* name;
    TableBorder border;
    // Both counts take a line across or down the whole table as one, not one per cell.
    int horizontal; // for a table of 3 rows and 3 columns
    int vertical;
};

// Test lists name a case by its name, not by its bytes.
void PrintTo(const BorderCase& c, std::ostream* os)
{
    *os << c.name;
}


class Borders : public ::testing::TestWithParam<BorderCase> {};

TEST_P(Borders, DrawTheirLinesAroundOneTable)
{
    const BorderCase& c = GetParam();
    Document doc;
    doc.setTableBorder(c.border);
    doc.startDoc();
    // Three columns of 1000 twips make the table 3000 wide, which bounds the ends of its lines
    // below.
    doc.addTable({{1000}, {1000}, {1000}}, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
    int horizontal = 0;
    int vertical = 0;
    for (const QLineF& line : doc.pages().first().lines) {
        if (line.dy() == 0)
            ++horizontal;
        else if (line.dx() == 0)
            ++vertical;
        const double left = doc.marginLeft();
        EXPECT_GE(std::min(line.x1(), line.x2()), left);
        EXPECT_LE(std::max(line.x1(), line.x2()), left + 3000);
    }
    EXPECT_EQ(horizontal, c.horizontal);
    EXPECT_EQ(vertical, c.vertical);
}

// Three rows and three columns have four edges each way, two outer and two inner. All therefore
// gives 4 and 4, Box only the outer 2 and 2, and Columns the two inner uprights with nothing
// across. BoxRows adds the two inner lines across to the box, giving 4 and 2.
INSTANTIATE_TEST_SUITE_P(
    Styles, Borders,
    ::testing::Values(BorderCase{"None", TableBorder::None, 0, 0},
                      BorderCase{"Bottom", TableBorder::Bottom, 1, 0},
                      BorderCase{"Top", TableBorder::Top, 1, 0},
                      BorderCase{"TopBottom", TableBorder::TopBottom, 2, 0},
                      BorderCase{"Box", TableBorder::Box, 2, 2},
                      BorderCase{"Columns", TableBorder::Columns, 0, 2},
                      BorderCase{"ColumnsTopBottom", TableBorder::ColumnsTopBottom, 2, 2},
                      BorderCase{"All", TableBorder::All, 4, 4},
                      BorderCase{"BoxRows", TableBorder::BoxRows, 4, 2},
                      BorderCase{"BoxColumns", TableBorder::BoxColumns, 2, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BordersAcrossPages, ABoxClosesAtTheBreakAndOpensAgain)
{
    Document doc;
    doc.setTableBorder(TableBorder::Box);
    doc.startDoc();
    doc.addTable({{2000}}, QList<QStringList>(150, QStringList{"row"}));
    doc.endDoc();
    ASSERT_GE(doc.pageCount(), 2);
    for (const print::Page& page : doc.pages()) {
        // Each page gets a complete box, so the sides are not left open where the table breaks.
        ASSERT_EQ(page.lines.size(), 4) << "page " << page.number;
        double lowestText = 0;
        for (const TextBox& box : bodyBoxes(page))
            lowestText = std::max(lowestText, box.cell.bottom());
        double lowestLine = 0;
        for (const QLineF& line : page.lines)
            lowestLine = std::max({lowestLine, line.y1(), line.y2()});
        // The box closes at the last row on that page and not at the bottom margin, where a gap
        // could remain when the next row did not fit.
        EXPECT_DOUBLE_EQ(lowestLine, lowestText);
    }
}

// --- output ----------------------------------------------------------------

Document sampleDocument(print::Orientation orientation)
{
    // The shared sample has a header, a footer and a border on every page, and enough rows for
    // more than two pages in portrait. Its second cell holds both separators and goes in by the
    // list form, so it must come out unescaped.
    Document doc;
    doc.setOrientation(orientation);
    doc.setTableBorder(TableBorder::Box);
    doc.setHeader("|Sample Heading|Page %d");
    doc.setFooter("left foot||right foot");
    doc.startDoc();
    QList<QStringList> rows;
    for (int i = 1; i <= 120; ++i)
        rows << QStringList{QString("Row %1").arg(i), "a|b;c"};
    doc.addTable({{2000}, {2000, Align::Right}}, rows);
    doc.endDoc();
    return doc;
}

TEST(Output, PdfHoldsThePagesTheirTextAndTheirPaper)
{
    QTemporaryDir dir;
    for (const auto orientation : {print::Orientation::Portrait, print::Orientation::Landscape}) {
        const Document doc = sampleDocument(orientation);
        // The orientation is part of the file name, so the second round does not read the file of
        // the first.
        const QString file = dir.filePath(QString("out%1.pdf").arg(int(orientation)));
        QString error;
        ASSERT_TRUE(doc.writePdf(file, &error)) << error.toStdString();
        const QString text = pdfText(file);
        EXPECT_TRUE(text.contains("Sample Heading"));
        EXPECT_TRUE(text.contains("Page 1"));
        // The header's number on the last page shows that the text of that page reached the file
        // too. The page count is checked on its own below, where the \n after the number keeps 3
        // from matching 30.
        EXPECT_TRUE(text.contains(QString("Page %1").arg(doc.pageCount())));
        EXPECT_TRUE(text.contains("Row 120"));
        EXPECT_TRUE(text.contains("a|b;c"));
        EXPECT_TRUE(text.contains("right foot"));
        const QString info = pdfInfo(file);
        EXPECT_TRUE(info.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(doc.pageCount()))));
        // A4: 595 x 842 points, the long side across in landscape.
        EXPECT_TRUE(info.contains(orientation == print::Orientation::Landscape ? "842 x 595" : "595 x 842"))
            << info.toStdString();
    }
}

// A page's texts go out grouped by type: texts of several types taking
// turns along the lines, one with a sign the type lacks (drawn as text),
// underlined ones, all reach the PDF in their places and order.
TEST(Output, TextsOfSeveralTypesTakingTurnsKeepTheirPlacesInThePdf)
{
    QTemporaryDir dir;
    Document doc;
    doc.startDoc();
    print::Font plain, bold, big, underlined;
    bold.bold = true;
    big.size = 16;
    underlined.underline = true;
    const QList<Column> columns{{2200}, {2200}, {2200, Align::Right}};
    const QList<std::pair<print::Font, QStringList>> rows{
        {plain, {"North", "Printer", "12.50"}},
        {bold, {"Total", "Calls", "7"}},
        {plain, {"South", "Done \u2713", "3.00"}},
        {big, {"Title", "Big", "1"}},
        {underlined, {"Head", "Under", "2"}},
        {plain, {"East", "Printer", "12.50"}},
    };
    // Each row is added as a table of its own, because the type has to change between rows.
    for (const auto& [font, cells] : rows) {
        doc.setFont(font);
        doc.addTable(columns, {cells});
    }
    doc.endDoc();
    const QString file = dir.filePath("types.pdf");
    ASSERT_TRUE(doc.writePdf(file));
    // Comparing whole lines in order catches a text that grouping by type has moved to another row
    // or column, which a search for single words would miss.
    EXPECT_EQ(pdfLayoutLines(file), (QStringList{"North Printer 12.50", "Total Calls 7", "South Done \u2713 3.00",
                                                 "Title Big 1", "Head Under 2", "East Printer 12.50"}));
}

TEST(Output, APrinterGetsEveryPageAndKeepsItsOwnSetUp)
{
    QTemporaryDir dir;
    const Document doc = sampleDocument(print::Orientation::Landscape);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printer.pdf"));
    // The printer starts out in portrait while the document is landscape. The job must come out as
    // 842 x 595, and afterwards the printer must have its own orientation and page mode back, so
    // that a later job is not affected.
    printer.setPageOrientation(QPageLayout::Portrait);
    QString error;
    ASSERT_TRUE(print::sendToPrinter(doc, printer, &error)) << error.toStdString();
    const QString info = pdfInfo(dir.filePath("printer.pdf"));
    EXPECT_TRUE(info.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(doc.pageCount()))));
    EXPECT_TRUE(info.contains("842 x 595")) << info.toStdString();
    EXPECT_TRUE(pdfText(dir.filePath("printer.pdf")).contains("Sample Heading"));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_FALSE(printer.fullPage());

    QPrinter nowhere;
    nowhere.setPrinterName(QString());
    // The same document is refused here, so the message comes from the printer and not from the
    // pages.
    EXPECT_FALSE(print::sendToPrinter(doc, nowhere, &error));
    EXPECT_EQ(error, "No printer is installed.");
}

TEST(Output, PdfToAFolderThatIsNotThereFails)
{
    const Document doc = sampleDocument(print::Orientation::Portrait);
    QString error;
    EXPECT_FALSE(doc.writePdf("/nonexistent/folder/out.pdf", &error));
    EXPECT_FALSE(error.isEmpty());
    // A document that was never started has no pages, and writing it counts as a failure even
    // though the folder exists.
    EXPECT_FALSE(Document().writePdf(QTemporaryDir().filePath("empty.pdf"), &error));
}

TEST(Output, SendToPrinterGoesThroughTheSink)
{
    const Document doc = sampleDocument(print::Orientation::Portrait);
    int pagesSeen = 0;
    // While a sink is set it receives the document in place of a printer, and what it returns
    // becomes the result of sendToPrinter.
    print::setPrintSink([&](const Document& d, QString*) {
        pagesSeen = d.pageCount();
        return true;
    });
    EXPECT_TRUE(print::sendToPrinter(doc));
    // The sink captures local variables by reference, so it must be removed before the test ends,
    // or a later print would write to variables that are gone.
    print::setPrintSink({});
    EXPECT_EQ(pagesSeen, doc.pageCount());
}

// A page sink takes each page as it is finished; the document then keeps
// only the page being laid out, and the pages are the ones a document
// without a sink would have kept.
TEST(Output, APageSinkGetsEveryPageAndTheDocumentKeepsOnlyTheLast)
{
    const Document whole = sampleDocument(print::Orientation::Portrait);
    ASSERT_GT(whole.pageCount(), 2);

    QList<print::Page> sunk;
    int mostKept = 0;
    Document doc;
    doc.setTableBorder(TableBorder::Box);
    doc.setHeader("|Sample Heading|Page %d");
    doc.setFooter("left foot||right foot");
    doc.setPageSink([&](const print::Page& page) {
        sunk << page;
        // Counted inside the sink, when the finished page is still in the document. Never more
        // than one means that each earlier page was let go before the next was handed over.
        mostKept = std::max(mostKept, int(doc.pages().size()));
    });
    doc.startDoc();
    // Adds the rows as 120 small tables instead of one large one. Only texts and headers are
    // compared with the whole document, as the borders differ.
    for (int i = 1; i <= 120; ++i)
        doc.addTable({{2000}, {2000, Align::Right}}, {{QString("Row %1").arg(i), "a|b;c"}});
    doc.endDoc();

    EXPECT_EQ(mostKept, 1);
    // The count covers all pages made, not just the one the document still holds.
    EXPECT_EQ(doc.pageCount(), whole.pageCount());
    ASSERT_EQ(sunk.size(), whole.pageCount());
    for (int i = 0; i < sunk.size(); ++i) {
        EXPECT_EQ(sunk[i].number, i + 1);
        EXPECT_EQ(sunk[i].bodyTexts(), whole.pages()[i].bodyTexts()) << i;
        EXPECT_EQ(sunk[i].header, whole.pages()[i].header) << i;
    }
}

TEST(Output, AFirstPageNumberCarriesIntoHeadersAndCount)
{
    Document doc;
    doc.setHeader("||Page %d");
    doc.setFirstPageNumber(7);
    doc.startDoc();
    doc.addParagraph("one");
    doc.newPage();
    doc.addParagraph("two");
    doc.endDoc();
    // The first number shifts what is printed, not how many pages are counted: two pages, numbered
    // 7 and 8, and pageNumber() gives the last of them.
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.pages()[0].number, 7);
    EXPECT_EQ(doc.pages()[1].header[2], "Page 8");
    EXPECT_EQ(doc.pageNumber(), 8);
}

// The streaming writers give the same file as the document's own output,
// page by page, and say when there was nothing to write.
TEST(Output, PageWritersStreamPagesToPdf)
{
    QTemporaryDir dir;
    const Document doc = sampleDocument(print::Orientation::Landscape);
    const QString file = dir.filePath("stream.pdf");
    auto writer = print::pdfPageWriter(file);
    // Pages are handed over one at a time and the file is complete only after end(), so the checks
    // on it come after that call.
    for (const print::Page& page : doc.pages())
        ASSERT_TRUE(writer->addPage(page));
    QString error;
    ASSERT_TRUE(writer->end(&error)) << error.toStdString();
    EXPECT_TRUE(pdfInfo(file).contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(doc.pageCount()))));
    EXPECT_TRUE(pdfText(file).contains("Row 120"));

    auto empty = print::pdfPageWriter(dir.filePath("empty.pdf"));
    // Ending without a page fails with a message of its own, so a caller can tell an empty listing
    // from a file that could not be written.
    EXPECT_FALSE(empty->end(&error));
    EXPECT_EQ(error, "The document has no pages.");

    auto nowhere = print::pdfPageWriter("/nonexistent/folder/out.pdf");
    // When the file cannot be opened, addPage already fails, and end() still has to be called to
    // get the message.
    EXPECT_FALSE(nowhere->addPage(doc.pages().first()));
    EXPECT_FALSE(nowhere->end(&error));
    EXPECT_EQ(error, "Unable to write the file /nonexistent/folder/out.pdf.");
}

// A source built by a builder lays itself out again for another orientation.
TEST(Output, ABuiltSourceLaysOutAgainForAnotherOrientation)
{
    int builds = 0;
    print::DocumentPages pages(
        [&](Document& doc) {
            // The builder sets no orientation of its own; DocumentPages gives it a document
            // already turned the right way.
            ++builds;
            doc.startDoc();
            for (int i = 1; i <= 120; ++i)
                doc.addTable({{2000}}, {{QString("Row %1").arg(i)}});
        },
        print::Orientation::Portrait);
    EXPECT_TRUE(pages.canReorient());
    const int portrait = pages.pageCount();
    EXPECT_EQ(pages.page(0).orientation, print::Orientation::Portrait);
    pages.setOrientation(print::Orientation::Landscape);
    const int landscape = pages.pageCount();
    // One build for each orientation: asking for the page count and then for a page does not build
    // again, which matters when a builder reads a long listing.
    EXPECT_EQ(builds, 2);
    EXPECT_GT(landscape, portrait);
    EXPECT_EQ(pages.page(0).orientation, print::Orientation::Landscape);
    EXPECT_GT(pages.page(0).width, pages.page(0).height);
    // Pages are counted from 0 here, so the page count itself is the first index past the end.
    EXPECT_TRUE(pages.page(landscape).boxes.isEmpty()); // past the end: an empty page

    // A finished document has no builder to run again, so a change of orientation is ignored and
    // the pages stay as they were laid out.
    print::DocumentPages fixed(sampleDocument(print::Orientation::Portrait));
    EXPECT_FALSE(fixed.canReorient());
    fixed.setOrientation(print::Orientation::Landscape);
    EXPECT_EQ(fixed.orientation(), print::Orientation::Portrait);
}

// A print sink receives a page source's pages gathered into one document.
TEST(Output, SendingAPageSourceToTheSinkGathersItsPages)
{
    const Document doc = sampleDocument(print::Orientation::Portrait);
    print::DocumentPages pages(doc);
    QStringList lastPage;
    int count = 0;
    print::setPrintSink([&](const Document& d, QString*) {
        count = d.pageCount();
        lastPage = d.pages().last().bodyTexts();
        return true;
    });
    QPrinter printer;
    // A printer has to be passed, but the sink set above takes the job. It expects a Document, so
    // the pages of the source are gathered into one first.
    EXPECT_TRUE(print::sendToPrinter(pages, printer));
    print::setPrintSink({});
    EXPECT_EQ(count, doc.pageCount());
    EXPECT_EQ(lastPage, doc.pages().last().bodyTexts());
}

// --- paper texts -----------------------------------------------------------

TEST(PaperSizes, TextsByCodeAndTheCodeItselfOtherwise)
{
    // A code without a text gives the number itself, including 0 and negative ones; 42 is such a
    // gap right after 41.
    const std::pair<int, const char*> cases[] = {
        {1, "Letter, 8 1/2 x 11 in."},   {9, "A4, 210 x 297 mm."},
        {19, "Envelope #9, 3 7/8 x 8 7/8 in."}, {41, "German Legal Fanfold, 8 1/2 x 13 in."},
        {256, "User-defined."},           {42, "42"},
        {0, "0"},                         {-3, "-3"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(print::paperSizeText(code), QString(text)) << code;
    // Qt numbers A4 as 9 too, so the Windows id of a Qt page size can be passed to paperSizeText.
    EXPECT_EQ(QPageSize(QPageSize::A4).windowsId(), 9);
}

} // namespace
