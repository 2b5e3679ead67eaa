/*
 * Drives FindMatchingRecord and the two find dialogs against real rows in a record window, with
 * script answering for the user. A test queues its dialog handlers and message answers first and
 * then starts the search, which uses them up before it returns; the rows noted at the matches and
 * the recorded messages are compared afterwards. FindTest supplies five rows, and FindAsTyped puts
 * three rows with awkward texts in their place. The table-driven suites share MatchCase, while the
 * last tests enter through FindInWindow, where the options come from the FindRecord dialog.
 */
#include "DialogsFixture.h"

#include "common/FindRecord.h"
#include "common/FindRecord2.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

using orvane::FindMatchingRecord;

namespace {

// A record window over Current_Requests with a text box bound to
// Description.
class FindTest : public DialogsTest {
protected:
    // RequestNo runs from 1 to 5 in the window's order, so a request number also tells a row's
    // position. Only row 4 has "Printer Pat" as Personnel: "print" is in rows 1, 3 and 5 through
    // Description but in row 4 only through another field, which tells a search of all fields from
    // a search of one.
    void SetUp() override
    {
        DialogsTest::SetUp();
        const char* descriptions[] = {"Printer jammed", "Mouse broken", "printer toner", "Screen flicker", "Print queue"};
        for (int i = 0; i < 5; ++i)
            m_db->Execute("INSERT INTO Current_Requests (RequestNo, Description, Personnel, Status) VALUES (?, ?, ?, 'Open')",
                          {i + 1, descriptions[i], i == 3 ? "Printer Pat" : "Ann"});
        window.Open(m_db, "SELECT * FROM Current_Requests ORDER BY RequestNo");
        description = new ui::BoundText(&window);
        description->SetDataSource(window.data);
        description->SetDataField("Description");
        window.show();
    }

    // Column 0 is RequestNo. It is read from the window's own record set, so the result follows
    // each move the search makes.
    int CurrentRequest() const { return window.data->Recordset()->Value(0).toInt(); }

    // Queues one FindRecord2 handler for each expected match, so it has to run before the search.
    // A handler notes the window's row before it presses a button, because the button lets the
    // search go on. stopAt counts from 1: with 2, the second dialog presses Close and the others
    // Next. The default -1 equals no count, so all press Next. seen is held by reference and must
    // outlive the search.
    void QueueMatches(int matches, std::vector<int>& seen, int stopAt = -1)
    {
        // The handlers run after this loop has ended, so i is captured by value.
        for (int i = 0; i < matches; ++i)
            script.Dialog("FindRecord2", [this, &seen, i, stopAt](QWidget* shown) {
                auto* next = static_cast<orvane::FindRecord2*>(shown);
                seen.push_back(CurrentRequest());
                (i + 1 == stopAt ? next->cancelf() : next->nextf())->click();
            });
    }

    ListingWindow window;
    ui::BoundText* description = nullptr;
};

// Expected when the first pass runs out of rows, whether or not it found a match.
const QString kEnd = "The find process has reached the end of the record set.\n\nDo you want to continue at the start?";
// Expected at the end of the second pass, even if matches were shown on the way.
const QString kNone = "Unable to locate records matching entered criteria.";

TEST_F(FindTest, TextInNoRowAsksToWrapThenSaysNothingMatched)
{
    // Yes starts a second pass, which also finds nothing; Ok then closes the closing message. The
    // question is not asked a second time.
    script.Answer(ui::Msg::Answer::Yes).Answer(ui::Msg::Answer::Ok);
    FindMatchingRecord(window, *window.data, "Description", "keyboard", 0, false, false, false);
    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, kEnd);
    EXPECT_EQ(asked[0].title, "Find Record");
    EXPECT_EQ(asked[0].buttons, ui::Msg::Buttons::YesNo);
    EXPECT_EQ(asked[1].text, kNone);
    EXPECT_EQ(asked[1].icon, ui::Msg::Icon::Exclamation);

    // Drops the two messages recorded so far, so that the count below covers the second search
    // alone.
    script.Clear();
    script.Answer(ui::Msg::Answer::No);
    FindMatchingRecord(window, *window.data, "Description", "keyboard", 0, false, false, false);
    ASSERT_EQ(script.Messages().size(), 1u);   // No ends it without the second message
}

TEST_F(FindTest, WrapsAroundOnceFromTheFirstRow)
{
    window.data->MoveLast();
    std::vector<int> seen;
    // Four rows hold "print" in some field; the walk starts at the first
    // row, not at the window's row, and goes round once on Yes.
    QueueMatches(8, seen);
    // Yes is used between the fourth and fifth match, Ok after the eighth, though both are queued
    // behind all eight dialogs.
    script.Answer(ui::Msg::Answer::Yes).Answer(ui::Msg::Answer::Ok);
    FindMatchingRecord(window, *window.data, "Description", "print", 0, false, false, false);
    EXPECT_EQ(seen, std::vector<int>({1, 3, 4, 5, 1, 3, 4, 5}));
    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, kEnd);
    EXPECT_EQ(asked[1].text, kNone);
    EXPECT_EQ(CurrentRequest(), 5);
}

TEST_F(FindTest, UpwardsStartsAtTheLastRowAndCloseStaysOnTheRowFound)
{
    std::vector<int> seen;
    // Next at row 5, Close at row 4. The search ends before it runs out of rows, so no answer is
    // queued and no message may appear. The upper-case text still matches, as case is ignored
    // here.
    QueueMatches(2, seen, 2);
    FindMatchingRecord(window, *window.data, "Description", "PRINT", 0, false, false, true);
    EXPECT_EQ(seen, std::vector<int>({5, 4}));
    EXPECT_EQ(CurrentRequest(), 4);
    EXPECT_TRUE(script.Messages().empty());
}

// One search and the rows it should stop at, in order. An empty rows list means that no match
// dialog may open.
struct MatchCase {
    const char* name;
    QString text;
    // 0 looks in any part of the field, 1 compares the whole field and 2 its start.
    int where;
    // matchCase comes before currentField here, but FindMatchingRecord takes them the other way
    // round. Both are bool, so a swap in a table row or in the call would compile without
    // complaint.
    bool matchCase;
    bool currentField;
    // The field that currentField limits the search to. It may stay empty where all fields are
    // searched.
    QString field;
    std::vector<int> rows;
};

// The row's name in test listings.
void PrintTo(const MatchCase& row, std::ostream* os)
{
    *os << row.name;
}

class FindMatching : public FindTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(FindMatching, ChoosesRowsByWhereCaseAndField)
{
    const MatchCase& c = GetParam();
    std::vector<int> seen;
    QueueMatches(int(c.rows.size()), seen);
    // No ends the search after one pass, so each matching row is seen once and rows need not list
    // it twice.
    script.Answer(ui::Msg::Answer::No);
    FindMatchingRecord(window, *window.data, c.field, c.text, c.where, c.currentField, c.matchCase, false);
    EXPECT_EQ(seen, c.rows);
}

// Most rows come in pairs that differ in one option. "print" gives 1, 3, 4, 5 in all fields but
// loses row 4 when only Description is searched. "Print" with case loses row 3, "printer toner",
// and keeps row 4 through "Printer Pat". "3" as a whole field finds row 3 by its RequestNo, so
// numbers are compared as text.
INSTANTIATE_TEST_SUITE_P(
    Find, FindMatching,
    ::testing::Values(
        MatchCase{"AnyPart", "print", 0, false, false, "", {1, 3, 4, 5}},
        MatchCase{"AnyPartCurrentFieldOnly", "print", 0, false, true, "Description", {1, 3, 5}},
        MatchCase{"WholeFieldNeedsTheWholeWord", "printer toner", 1, false, false, "", {3}},
        MatchCase{"WholeFieldIsNotAPrefix", "print", 1, false, false, "", {}},
        MatchCase{"StartOfField", "print", 2, false, false, "", {1, 3, 4, 5}},
        MatchCase{"StartOfFieldCurrentField", "print", 2, false, true, "Description", {1, 3, 5}},
        // "Mouse broken" holds an s but does not start with one.
        MatchCase{"AnyPartFindsTextInside", "s", 0, false, true, "Description", {2, 4}},
        MatchCase{"StartOfFieldSkipsTextInside", "s", 2, false, true, "Description", {4}},
        MatchCase{"StartOfFieldSkipsTextInsideAnyField", "pat", 2, false, false, "", {}},
        MatchCase{"AnyPartFindsTextInsideAnyField", "pat", 0, false, false, "", {4}},
        MatchCase{"MatchCase", "Print", 0, true, false, "", {1, 4, 5}},
        MatchCase{"NumberAsDigits", "3", 1, false, false, "", {3}},
        // A field name no field has: only the first field is tested.
        MatchCase{"UnknownFieldTestsTheFirst", "2", 1, false, true, "Nothing", {2}}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts that hold Like's wildcards, quotes and a date's shown form, found
// as typed: the search runs as criteria of the record set, so none of it
// may be read as a pattern or break the statement.
class FindAsTyped : public FindTest, public ::testing::WithParamInterface<MatchCase> {
protected:
    // The base set-up has to run first, as it fills the table and opens the window. Reopening the
    // window from RequestNo 6 then leaves the first five rows in the table but out of the search,
    // so "printer" cannot match them.
    void SetUp() override
    {
        FindTest::SetUp();
        m_db->Execute("INSERT INTO Current_Requests (RequestNo, Description, Status) VALUES (6, '50% off [draft]*', 'Open')");
        m_db->Execute("INSERT INTO Current_Requests (RequestNo, Description, Status, Requested) "
                      "VALUES (7, 'say \"hi\" #2?', 'Open', #3/4/2026 2:05:00 PM#)");
        m_db->Execute("INSERT INTO Current_Requests (RequestNo, Description, Status) VALUES (8, 'PRINTER', 'Open')");
        window.Open(m_db, "SELECT * FROM Current_Requests WHERE RequestNo >= 6 ORDER BY RequestNo");
    }
};

TEST_P(FindAsTyped, FindsWildcardsQuotesDatesAndYesNoAsShown)
{
    const MatchCase& c = GetParam();
    std::vector<int> seen;
    QueueMatches(int(c.rows.size()), seen);
    script.Answer(ui::Msg::Answer::No);
    FindMatchingRecord(window, *window.data, c.field, c.text, c.where, c.currentField, c.matchCase, false);
    EXPECT_EQ(seen, c.rows);
}

// Each text would give other rows if it were read as a pattern: "*" alone would fit all three
// rows, but as a plain character it is only in row 6. Row 7 is the only one with a Requested date,
// shown with "PM", so "pm" finds it only when case is ignored. NotifyUser is not set by the
// inserts and shows as False, which is why "Fals" finds all three.
INSTANTIATE_TEST_SUITE_P(
    Find, FindAsTyped,
    ::testing::Values(
        MatchCase{"Brackets", "[draft]*", 0, false, false, "", {6}},
        MatchCase{"Percent", "50%", 2, false, false, "", {6}},
        MatchCase{"Quotes", "\"hi\"", 0, false, false, "", {7}},
        MatchCase{"HashAndQuestionMark", "#2?", 0, false, false, "", {7}},
        MatchCase{"StarAlone", "*", 0, false, true, "Description", {6}},
        MatchCase{"WholeFieldWithCase", "printer", 1, true, false, "", {}},
        MatchCase{"WholeFieldWithItsCase", "PRINTER", 1, true, false, "", {8}},
        MatchCase{"DateAsShown", "3/4/2026 2:05:00 PM", 1, false, false, "", {7}},
        MatchCase{"DateTextIgnoringCase", "pm", 0, false, true, "Requested", {7}},
        MatchCase{"DateTextWithCase", "pm", 0, true, true, "Requested", {}},
        MatchCase{"YesNoShownAsFalse", "Fals", 2, false, true, "NotifyUser", {6, 7, 8}},
        MatchCase{"YesNoNotTrue", "True", 1, false, true, "NotifyUser", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FindTest, AMatchMovesTheWindowAndFocusesTheBoundBox)
{
    bool focused = false;
    script.Dialog("FindRecord2", [&](QWidget* shown) {
        // Read while the match dialog is open, since the focus must be right at that moment.
        // focusWidget() names the window's focus child even when another window is active.
        focused = window.focusWidget() == description;
        static_cast<orvane::FindRecord2*>(shown)->cancelf()->click();
    });
    FindMatchingRecord(window, *window.data, "Description", "screen", 0, false, false, false);
    EXPECT_EQ(CurrentRequest(), 4);
    EXPECT_EQ(description->text(), "Screen flicker");
    EXPECT_TRUE(focused);
}

TEST_F(FindTest, AMatchInAMultiLineBoxFocusesThatBox)
{
    // The text box on Description is still there, so the search has two bound controls to choose
    // between.
    auto* personnel = new ui::BoundMemo(&window);
    personnel->SetDataSource(window.data);
    personnel->SetDataField("Personnel");
    // The window is already visible from SetUp, and Qt does not show a child added later by
    // itself.
    personnel->show();
    bool focused = false;
    script.Dialog("FindRecord2", [&](QWidget* shown) {
        focused = window.focusWidget() == personnel;
        static_cast<orvane::FindRecord2*>(shown)->cancelf()->click();
    });
    FindMatchingRecord(window, *window.data, "Personnel", "pat", 0, false, false, false);
    EXPECT_EQ(CurrentRequest(), 4);
    EXPECT_TRUE(focused);
}

TEST_F(FindTest, TheFindDialogsOptionsReachTheSearch)
{
    // Row 5 is where the window should still be after the empty search; a search that ran could
    // move it.
    window.data->MoveLast();
    // Find with an empty text searches nothing and leaves the row.
    script.Dialog("FindRecord", [](QWidget* shown) {
        auto* find = static_cast<orvane::FindRecord*>(shown);
        EXPECT_EQ(find->Caption(), "Find");
        EXPECT_EQ(find->where()->count(), 3);
        EXPECT_EQ(find->where()->currentText(), "Any part of field");
        EXPECT_TRUE(find->direction(1)->isChecked());
        EXPECT_TRUE(find->searchin(1)->isChecked());
        EXPECT_FALSE(find->matchcase()->isChecked());
        find->findf()->click();
    });
    orvane::FindInWindow(window, *window.data);
    EXPECT_EQ(CurrentRequest(), 5);

    std::vector<int> seen;
    script.Dialog("FindRecord", [](QWidget* shown) {
        auto* find = static_cast<orvane::FindRecord*>(shown);
        find->findstring()->setText("Mouse");
        find->where()->setCurrentIndex(2);
        find->direction(0)->setChecked(true);
        find->findf()->click();
    });
    // Only row 2 starts with "Mouse". Close at that match ends the search, so the question about
    // the end needs no answer.
    QueueMatches(1, seen, 1);
    orvane::FindInWindow(window, *window.data);
    EXPECT_EQ(seen, std::vector<int>{2});
    EXPECT_EQ(CurrentRequest(), 2);
}

TEST_F(FindTest, EscClosesEitherFindDialogAsItsCloseButtonDoes)
{
    // Esc presses the dialog's Close button, wherever the focus is.
    const auto escape = [](QWidget* shown, QAbstractButton* close) {
        shown->show();
        QApplication::setActiveWindow(shown);
        // The spy must exist before the key is sent. A count of 1 proves that Esc went through the
        // Close button, and did so once, instead of just hiding the dialog.
        QSignalSpy pressed(close, &QAbstractButton::clicked);
        // Without a focused child the key goes to the dialog itself.
        QWidget* target = shown->focusWidget() ? shown->focusWidget() : shown;
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_EQ(pressed.count(), 1) << shown->objectName().toStdString();
    };
    window.data->MoveLast();
    // Esc in the options dialog searches nothing, also with a text typed.
    script.Dialog("FindRecord", [&](QWidget* shown) {
        auto* find = static_cast<orvane::FindRecord*>(shown);
        find->findstring()->setText("Mouse");
        // The key is sent to the text box and has to get past it to reach the Close button.
        find->findstring()->setFocus();
        escape(shown, find->closef());
    });
    orvane::FindInWindow(window, *window.data);
    EXPECT_EQ(CurrentRequest(), 5);

    // Esc at a match ends the search on the row found.
    script.Dialog("FindRecord", [](QWidget* shown) {
        auto* find = static_cast<orvane::FindRecord*>(shown);
        find->findstring()->setText("toner");
        find->direction(0)->setChecked(true);
        find->findf()->click();
    });
    // Keeps the row from before Esc, so that the checks below show both where the match was and
    // that closing did not move the window.
    int atMatch = 0;
    script.Dialog("FindRecord2", [&](QWidget* shown) {
        atMatch = CurrentRequest();
        escape(shown, static_cast<orvane::FindRecord2*>(shown)->cancelf());
    });
    orvane::FindInWindow(window, *window.data);
    EXPECT_EQ(atMatch, 3);
    EXPECT_EQ(CurrentRequest(), 3);
}

} // namespace
