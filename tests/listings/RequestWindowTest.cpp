/*
 * Presses the listings' open and re-open buttons with the program's real request windows behind
 * them instead of fakes. The fixture registers the window openers before each test and removes
 * them afterwards. The tests seed requests, answer the re-open question through script, and then
 * read the record from the window's own data control or fields and compare the tables.
 */
#include "ListingsFixture.h"

#include "desk/requests/RequestWindows.h"
#include "desk/requests/CRequest.h"
#include "desk/requests/SRequest.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "desk/shell/WindowOpeners.h"

using namespace orvane;
using Answer = ui::Msg::Answer;

namespace {

// The listings with the program's own request window in place of a stand-in.
class RequestWindowTest : public ListingsTest {
protected:
    void SetUp() override
    {
        ListingsTest::SetUp();
        RegisterRequestWindows();
    }
    // The openers are registered by name outside the fixture, so they would outlast it. Removing
    // both keeps later tests from getting these windows under the same names.
    void TearDown() override
    {
        UnregisterWindowOpener("SRequest");
        UnregisterWindowOpener("CRequest");
        ListingsTest::TearDown();
    }
    // Gives the number of the record the request window stands on. A missing window, control or
    // recordset, or a position before the first or after the last record, gives an empty string,
    // so a failed open shows as a plain mismatch and not as a crash.
    static QString shownRequest()
    {
        SRequest* window = OpenRequestWindow();
        auto* data = window ? window->findChild<ui::DataControl*>("Data1") : nullptr;
        auto* rs = data ? data->Recordset() : nullptr;
        return rs && !rs->AtBOF() && !rs->AtEOF() ? rs->Text("RequestNo") : QString();
    }
};

TEST_F(RequestWindowTest, AReopenedRequestOpensInTheRequestWindow)
{
    addRequest("Current_Requests", 7, "Ann", "Outstanding");
    addRequest("Completed_Requests", 41, "Ann", "Fixed once");
    addRequest("Completed_Requests", 42, "Ann", "Fixed twice");
    TableListing* listing = openListing("Completed_Requests");
    selectRow(listing, 1);
    script.Answer(Answer::Yes);
    listing->Toolbar()->PressButton(1);
    EXPECT_EQ(count("Current_Requests", "RequestNo = 42"), 1);
    EXPECT_EQ(count("Completed_Requests", "RequestNo = 42"), 0);
    EXPECT_EQ(shownRequest(), "42");
}

TEST_F(RequestWindowTest, OpenShowsTheListedRequest)
{
    for (int n : {7, 8, 9})
        addRequest("Current_Requests", n, "Ann", "Outstanding");
    TableListing* listing = openListing("Current_Requests");
    selectRow(listing, 1);
    listing->Toolbar()->PressButton(1);
    EXPECT_EQ(shownRequest(), "8");
}

TEST_F(RequestWindowTest, NoOpensTheCompletedRequestInItsWindowReadOnlyWithoutTheRight)
{
    addRequest("Completed_Requests", 41, "Ann", "Fixed once");
    addRequest("Completed_Requests", 42, "Ann", "Fixed twice");
    addRequest("Completed_Requests", 43, "Ann", "Fixed thrice");
    SetCompletedRequestsRight([] { return false; });
    TableListing* listing = openListing("Completed_Requests");
    selectRow(listing, 1);
    script.Answer(Answer::No);
    listing->Toolbar()->PressButton(1);
    CRequest* window = OpenCompletedRequestWindow();
    ASSERT_TRUE(window);
    window->NotifyActivated();
    EXPECT_EQ(window->RequestNo()->text(), "42");   // not the last one
    EXPECT_TRUE(window->Data1()->ReadOnly());
    EXPECT_FALSE(window->toolbutton(1)->isEnabled());
    // The text is changed and marked as changed by hand, because the read-only window should not
    // take the edit as a save. Moving to the next record and saving outright are then both tried,
    // and neither may write: the old description must still be in the table.
    window->Description()->SetText("Rewritten");
    window->Description()->SetDataChanged(true);
    window->Data1()->MoveNext();
    EXPECT_FALSE(window->SaveRequest());
    EXPECT_EQ(count("Completed_Requests", "Description = 'Fixed twice'"), 1);
    // No must not re-open anything, so the current requests stay empty.
    EXPECT_EQ(count("Current_Requests"), 0);
}

} // namespace
