/*
 * Runs the listing's find command over four contracts whose descriptions differ in case and in
 * where the text stands. A test first queues what to do in the find dialog and the hit boxes, then
 * presses toolbar button 3, which plays the queue, so the queueing has to come before the press.
 * Afterwards the tests read the current key of the listing's record set, and some also the grid's
 * column, to see where the search stopped.
 */
#include "ListingsFixture.h"

#include "common/FindRecord.h"
#include "common/FindRecord2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace orvane;
using Answer = ui::Msg::Answer;

namespace {

class FindRecordsTest : public ListingsTest {
protected:
    void SetUp() override
    {
        ListingsTest::SetUp();
        // Grid row n holds contract C(n+1), which the tests lean on: row 2 is C3 and row 3 is C4.
        // The rows go in before the listing opens, so its first count includes them.
        for (auto [id, description] : {std::pair{"C1", "ABC printer"}, std::pair{"C2", "abc scanner"},
                                       std::pair{"C3", "AB"}, std::pair{"C4", "Network AB"}})
            m_db->Execute("INSERT INTO Contracts (ContractId, Description) VALUES (?, ?)", {id, description});
        listing = openListing("Contracts");
    }
    // The find dialog filled in and Find pressed; the hit boxes answered.
    // `where` picks the line as the user reads it: 0 any part, 1 whole
    // field, 2 start of field.
    void find(const QString& text, int where, bool matchCase, bool currentField = false, bool up = false)
    {
        // The lambda runs when the dialog opens, after find() has returned, so it copies the
        // arguments instead of referring to them.
        script.Dialog("FindRecord", [=](QWidget* shown) {
            auto* dialog = static_cast<FindRecord*>(shown);
            dialog->findstring()->setText(text);
            const char* lines[] = {"Any part of field", "Match whole field", "Start of field"};
            const int line = dialog->where()->findText(lines[where]);
            // A missing line ends just this lambda, and Find is then not pressed.
            ASSERT_GE(line, 0) << lines[where];
            dialog->where()->setCurrentIndex(line);
            dialog->matchcase()->setChecked(matchCase);
            dialog->searchin(currentField ? 0 : 1)->setChecked(true);
            dialog->direction(up ? 0 : 1)->setChecked(true);
            dialog->findf()->click();
        });
    }
    void closeAtHit()
    {
        script.Dialog("FindRecord2", [](QWidget* shown) { static_cast<FindRecord2*>(shown)->cancelf()->click(); });
    }
    void nextAtHit()
    {
        script.Dialog("FindRecord2", [](QWidget* shown) { static_cast<FindRecord2*>(shown)->nextf()->click(); });
    }
    QString currentColumnField() const
    {
        ui::Grid* grid = listing->TDBGrid1();
        return grid->CurrentColumn() < 0 ? QString() : grid->Column(grid->CurrentColumn()).dataField;
    }
    TableListing* listing = nullptr;
};

struct FindCase {
    const char* name;
    const char* text;
    int where;
    bool matchCase;
    const char* hit;
};

// Each key is the first row that matches: whole field "AB" passes over C1 "ABC printer" and stops
// at C3.
const FindCase kFinds[] = {
    {"start of field finds ABC and abc alike", "AB", 2, false, "C1"},
    {"start of field with case finds only abc", "abc", 2, true, "C2"},
    {"whole field in any case", "ab", 1, false, "C3"},
    {"whole field with case", "AB", 1, true, "C3"},
    {"any part", "scanner", 0, false, "C2"},
    // "ABC printer" holds an n; "Network AB" starts with one.
    {"any part finds a text inside", "n", 0, false, "C1"},
    {"start of field skips a text inside", "n", 2, false, "C4"},
};

TEST_F(FindRecordsTest, TheFirstHitPutsTheGridOnTheRowAndTheField)
{
    for (const FindCase& c : kFinds) {
        SCOPED_TRACE(c.name);
        // Starting on C4 shows that a downward search begins at the first record. Going on from
        // here to C1 would mean passing the end, and no answer to that question is queued.
        selectRow(listing, 3);
        find(c.text, c.where, c.matchCase);
        closeAtHit();
        listing->Toolbar()->PressButton(3);
        EXPECT_EQ(currentKey(listing), c.hit);
        EXPECT_EQ(currentColumnField(), "Description");
        // The row found is the one highlighted, and the only one.
        QItemSelectionModel* selection = listing->TDBGrid1()->selectionModel();
        EXPECT_TRUE(selection->isRowSelected(listing->TDBGrid1()->CurrentRow(), QModelIndex()));
        EXPECT_EQ(selection->selectedRows().size(), 1);
    }
}

TEST_F(FindRecordsTest, FindNextGoesOnAndAWrapOffersTheFirstPassAgain)
{
    // Match case drops C2 "abc scanner", which leaves C1, C3 and C4 for each pass.
    find("AB", 0, true);
    nextAtHit();   // C1
    nextAtHit();   // C3
    nextAtHit();   // C4
    script.Answer(Answer::Yes);
    nextAtHit();   // C1 again after the wrap
    nextAtHit();
    nextAtHit();
    // The second time round there is no offer to go on, just a notice, and the row stays on the
    // last hit, C4.
    script.Answer(Answer::Ok);
    listing->Toolbar()->PressButton(3);
    const auto messages = script.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text,
              "The find process has reached the end of the record set.\n\nDo you want to continue at the start?");
    EXPECT_EQ(messages[0].title, "Find Record");
    EXPECT_EQ(messages[1].text, "Unable to locate records matching entered criteria.");
    EXPECT_EQ(messages[1].icon, ui::Msg::Icon::Exclamation);
    EXPECT_EQ(currentKey(listing), "C4");
}

TEST_F(FindRecordsTest, ASearchUpStartsAtTheLastRow)
{
    // Downwards the same text would stop at C1 "ABC printer", so C4 proves the direction.
    find("AB", 0, false, false, true);
    closeAtHit();
    listing->Toolbar()->PressButton(3);
    EXPECT_EQ(currentKey(listing), "C4");
}

TEST_F(FindRecordsTest, TheCurrentFieldSearchTestsOnlyTheGridsColumn)
{
    ui::Grid* grid = listing->TDBGrid1();
    // selectRow makes column 0 current, so the column to search is set after it.
    selectRow(listing, 0);
    grid->SetCurrentColumn(grid->ColumnIndex("ContractId"));
    find("C2", 1, false, true);
    closeAtHit();
    listing->Toolbar()->PressButton(3);
    EXPECT_EQ(currentKey(listing), "C2");
    EXPECT_EQ(currentColumnField(), "ContractId");

    // "printer" is only in Description: a search of ContractId finds nothing.
    find("printer", 0, false, true);
    // No hit box is queued: the message is answered No and the row stays on the earlier hit.
    script.Answer(Answer::No);
    listing->Toolbar()->PressButton(3);
    EXPECT_EQ(currentKey(listing), "C2");
}

TEST_F(FindRecordsTest, FindWithNoTextLeavesTheWindowOnItsRow)
{
    selectRow(listing, 2);
    // Nothing more is queued, so a hit box or message after the empty search would fail the test.
    find("", 0, false);
    listing->Toolbar()->PressButton(3);
    EXPECT_EQ(currentKey(listing), "C3");
}

} // namespace
