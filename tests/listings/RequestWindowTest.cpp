#include "ListingsFixture.h"

#include "desk/requests/RequestWindows.h"
#include "desk/requests/SRequest.h"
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
    void TearDown() override
    {
        UnregisterWindowOpener("SRequest");
        ListingsTest::TearDown();
    }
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

} // namespace
