/*
 * Checks that requests made for old-style .hlp names land on HTML pages in a help folder, through
 * the static ui::Help and the ui::HelpBook value it is tested beside. The tests write small pages
 * into a temporary directory, point the code at it by SetFolder or by constructor, and read the
 * result back from the viewer's child widgets, found by object name. Folder and viewer are shared
 * by the whole process, so each test that sets them has to close and reset them. A MessageScript
 * must exist before a call that may raise a message box.
 */
#include "ui/Help.h"
#include "ui/MessageScript.h"
#include "ui/testing/ScriptExpect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override { ui::Help::SetFolder(dir.path()); }
    void TearDown() override
    {
        // The viewer outlives the ShowCommand that opened it, and is null when no test step opened
        // one. Left open, it could carry over into a test that expects none.
        if (QWidget* viewer = ui::Help::Viewer())
            viewer->close();
        ui::Help::SetFolder(QString());
    }
    QTemporaryDir dir;
};

TEST_F(HelpTest, AMissingHelpFileIsToldInAMessage)
{
    ui::MessageScript script;
    // One answer for each of the three commands below; each refusal raises its own box.
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok);
    EXPECT_FALSE(ui::Help::ShowCommand(nullptr, "orvane32.hlp", 3));
    EXPECT_FALSE(ui::Help::ShowCommand(nullptr, "orvane32.hlp", 257));
    EXPECT_FALSE(ui::Help::ShowCommand(nullptr, "orvane32.hlp", 1, 24016));
    ASSERT_EQ(script.Messages().size(), 3u);
    // The message names the file that was looked for, with .hlp turned into .html, and not the
    // name the caller passed.
    EXPECT_TRUE(script.Messages()[0].text.contains("orvane32.html"));
    EXPECT_EQ(ui::Help::Viewer(), nullptr);
}

TEST_F(HelpTest, AnExistingHelpFileOpensInTheViewer)
{
    // The name on disk is in lower case while the calls below ask for "Ovstats.hlp", so the lookup
    // has to lower the name as well as change its extension.
    QFile file(dir.filePath("ovstats.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body><h1>Contents</h1><a name=\"ctx24016\"></a><p>Outstanding</p></body></html>");
    // Closing flushes the text to disk before the viewer reads it.
    file.close();
    ui::MessageScript script;
    EXPECT_EQ(ui::Help::HtmlFile("Ovstats.hlp"), dir.filePath("ovstats.html"));
    // There is no page ovstats/24016.html, so the id does not prevent the book's first file from
    // opening.
    EXPECT_TRUE(ui::Help::ShowCommand(nullptr, "Ovstats.hlp", 1, 24016));
    ASSERT_NE(ui::Help::Viewer(), nullptr);
    auto* text = ui::Help::Viewer()->findChild<QTextBrowser*>("HelpText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("Outstanding"));
    EXPECT_TRUE(ui::testing::NoUnexpected(script));
}

} // namespace

namespace {

// A small book: the contents, two topics and a page that no id names.
class HelpBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The word "request" stands once in this page's text, inside the link. The link target is
        // not text, which the "100.html" search relies on.
        write("desk.html", "<html><head><title>Desk Help</title></head><body>"
                           "<p>Contents: <a href=\"desk/100.html\">Requests</a></p></body></html>");
        // The body holds "request" three times against once in desk.html and once in notes.html,
        // which puts this page first in the ranking. Changing the wording can change the expected
        // order.
        write("desk/100.html", "<html><head><title>Outstanding Requests</title></head><body>"
                               "<p>Every open request. Open a request with a double click; "
                               "an open request stays open until it is closed.</p></body></html>");
        // "request" appears here as a class attribute and nowhere in the text, so a search that
        // read the markup would wrongly list this page.
        write("desk/200.html", "<html><head><title>Priority Codes</title></head><body>"
                               "<p>The escalation lead time of a priority, in hours. Tom &amp; Jerry.</p>"
                               "<p class=\"request\">Colours</p></body></html>");
        write("desk/notes.html", "<html><head><title>Notes</title></head><body>"
                                 "<p>An escalated REQUEST is raised to its new priority.</p></body></html>");
    }
    void write(const QString& name, const char* text)
    {
        // QFile does not create folders, so the parent, such as "desk" for "desk/100.html", has to
        // be made first.
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path());
        QFile file(dir.filePath(name));
        // A failed ASSERT leaves this helper but not SetUp, which goes on with the next page. The
        // QFile destructor closes and flushes the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Keeps the order of the hits, so the callers check the ranking and not just which pages
    // match. The book is built anew for each search.
    QStringList titles(const QString& words) const
    {
        QStringList found;
        for (const ui::HelpBook::Hit& hit : ui::HelpBook(dir.path(), "desk").Search(words))
            found << hit.title;
        return found;
    }
    QTemporaryDir dir;
};

TEST_F(HelpBookTest, AContextIdOpensItsTopicAndAnIdWithoutOneTheContents)
{
    const ui::HelpBook book(dir.path(), "desk");
    // 100 and 200 have a page of their own. 300 has none, and 0 and -100 also fall back to the
    // contents; -100 must not be read as 100.
    const struct {
        int id;
        const char* file;
    } cases[] = {
        {100, "desk/100.html"}, {200, "desk/200.html"}, {0, "desk.html"}, {300, "desk.html"}, {-100, "desk.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(book.TopicFile(c.id), dir.filePath(c.file));
    }
    EXPECT_TRUE(book.Exists());
    EXPECT_FALSE(ui::HelpBook(dir.path(), "other").Exists());
    EXPECT_EQ(ui::HelpBook::PageTitle(dir.filePath("desk/200.html")), "Priority Codes");
}

TEST_F(HelpBookTest, SearchFindsThePagesThatHoldEveryWordOfTheirText)
{
    // Hits are compared in order. Where two pages use a word equally often, the expected order is
    // that of their titles: Desk Help before Notes for "request", Notes before Priority Codes for
    // "escalat". The latter also shows that part of a word matches and that spaces around it are
    // ignored.
    const struct {
        const char* words;
        QStringList titles;
    } cases[] = {
        // The page that uses the word most comes first; case does not count.
        {"request", {"Outstanding Requests", "Desk Help", "Notes"}},
        {"REQUEST escalated", {"Notes"}},
        {"lead time", {"Priority Codes"}},
        {"  escalat  ", {"Notes", "Priority Codes"}},
        // Words on different pages find none.
        {"double escalation", {}},
        // The markup is no text: tags, attributes and link targets.
        {"href", {}},
        {"title", {}},
        {"100.html", {}},
        // Entities are read as the text they stand for.
        {"Tom & Jerry", {"Priority Codes"}},
        {"&amp;", {}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(titles(c.words), c.titles);
    }
}

TEST_F(HelpBookTest, TheViewerShowsContentsTopicsAndWhatASearchFinds)
{
    // This fixture leaves ui::Help alone, so the test sets the folder itself and has to close the
    // viewer and reset the folder at its end.
    ui::Help::SetFolder(dir.path());
    ui::MessageScript script;
    ASSERT_TRUE(ui::Help::ShowCommand(nullptr, "DESK.HLP", 1, 200));
    QWidget* viewer = ui::Help::Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Priority Codes");

    // Contents in the viewer goes back to the book's first page.
    auto* contents = viewer->findChild<QPushButton*>("HelpContents");
    ASSERT_NE(contents, nullptr);
    contents->click();
    EXPECT_EQ(viewer->windowTitle(), "Desk Help");

    // A search lists what it found and opens the best page at once;
    // another result opens on a click.
    ASSERT_TRUE(ui::Help::ShowCommand(nullptr, "desk.hlp", 257, 0, "request"));
    // A second command reuses the open window, so the pointers taken from it earlier stay good.
    EXPECT_EQ(ui::Help::Viewer(), viewer);
    auto* results = viewer->findChild<QListWidget*>("HelpResults");
    ASSERT_NE(results, nullptr);
    EXPECT_FALSE(results->isHidden());
    ASSERT_EQ(results->count(), 3);
    EXPECT_EQ(viewer->windowTitle(), "Outstanding Requests");
    // Opening a hit also selects text in the page, which shows the reader where the word was
    // found.
    EXPECT_TRUE(viewer->findChild<QTextBrowser*>("HelpText")->textCursor().hasSelection());
    // The signal is emitted directly, so no mouse position has to be worked out. Item 2 is the
    // third hit, Notes.
    emit results->itemClicked(results->item(2));
    EXPECT_EQ(viewer->windowTitle(), "Notes");

    // Typed into the box: Enter searches; nothing found says so and keeps the page.
    auto* box = viewer->findChild<QLineEdit*>("HelpSearch");
    ASSERT_NE(box, nullptr);
    // Typed keys add to the text already in the box, so it is emptied first.
    box->clear();
    QTest::keyClicks(box, "nowhere");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(results->count(), 1);
    EXPECT_EQ(results->item(0)->text(), "No topics found.");
    // The line is a notice and not a hit: without flags it can be neither selected nor clicked.
    EXPECT_EQ(results->item(0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(viewer->windowTitle(), "Notes");

    // Search Help For... opens with an empty box and no list.
    viewer->close();
    ASSERT_TRUE(ui::Help::ShowCommand(nullptr, "desk.hlp", 257, 0, QString()));
    // The window is fetched again, so the test does not depend on a closed viewer being kept.
    viewer = ui::Help::Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->findChild<QLineEdit*>("HelpSearch")->text().isEmpty());
    EXPECT_TRUE(viewer->findChild<QListWidget*>("HelpResults")->isHidden());
    EXPECT_EQ(viewer->windowTitle(), "Desk Help");
    EXPECT_TRUE(ui::testing::NoUnexpected(script));
    viewer->close();
    ui::Help::SetFolder(QString());
}

} // namespace
