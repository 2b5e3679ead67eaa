/*
 * Drives the toolbar of a table listing and checks what reaches the record window registered for
 * that table. Most tests take one path: seed rows, register a FakeRecordWindow, open the listing,
 * choose a row, queue an answer in script, press a button, then read the fake's counters, the
 * recorded messages and the database. The window has to be registered and the answer queued before
 * the press, because the press runs everything through before it returns. The re-open tests use
 * two fakes, since a completed request can end up in either of two windows.
 */
#include "ListingsFixture.h"

using namespace orvane;
using Answer = ui::Msg::Answer;

namespace {

class OpenRecordTest : public ListingsTest {};

TEST_F(OpenRecordTest, OpenFindsTheListedRequestInTheRequestWindow)
{
    // The numbers have gaps, so row 1 is request 5 and the key cannot be mistaken for the row
    // index or the row count.
    for (int n : {3, 5, 9})
        addRequest("Current_Requests", n, "Ann", "Listed");
    FakeRecordWindow requests("SRequest", "Current_Requests");
    requests.Register();
    TableListing* listing = openListing("Current_Requests");
    selectRow(listing, 1);
    listing->Toolbar()->PressButton(1);
    EXPECT_EQ(requests.shows, 1);
    EXPECT_EQ(requests.recordNoTag, "5");
    EXPECT_EQ(requests.current(), "5");
}

TEST_F(OpenRecordTest, ARowHiddenByTheWindowsFilterIsShownAfterClearingIt)
{
    for (int n : {3, 5})
        addRequest("Current_Requests", n, "Ann", "Listed");
    FakeRecordWindow requests("SRequest", "Current_Requests");
    requests.Register();
    // The window already stands on a filter that holds request 3 alone. Request 5 is therefore in
    // the table but not among the window's records, which calls for a different question from the
    // one for a request gone from the table.
    requests.Open("SELECT * FROM Current_Requests WHERE RequestNo = 3");
    TableListing* listing = openListing("Current_Requests");
    selectRow(listing, 1);
    script.Answer(Answer::Yes);
    listing->Toolbar()->PressButton(1);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text,
              "Unable to locate request number: 5 in current form.\n\nClear filters and refresh record list?");
    EXPECT_EQ(script.Messages()[0].title, "Open Service Request");
    // Yes makes the window show all its records once. Only then can request 5 be found, and the
    // window moves from 3 to 5.
    EXPECT_EQ(requests.showAlls, 1);
    EXPECT_EQ(requests.current(), "5");
}

TEST_F(OpenRecordTest, AListedRowDeletedByAnotherUserIsToldAndTheListingRefreshed)
{
    for (int n : {3, 5})
        addRequest("Current_Requests", n, "Ann", "Listed");
    FakeRecordWindow requests("SRequest", "Current_Requests");
    requests.Register();
    TableListing* listing = openListing("Current_Requests");
    selectRow(listing, 1);
    // The delete comes after the listing has loaded and the row is selected, so the listing still
    // shows request 5 while the table has lost it. Done earlier, it would leave no stale row to
    // press the button on.
    openDb()->Execute("DELETE FROM Current_Requests WHERE RequestNo = 5");
    script.Answer(Answer::Ok);
    listing->Toolbar()->PressButton(1);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text,
              "This record has been deleted by another process.\n\n"
              "Current record list is being refreshed to reflect latest changes to table.");
    EXPECT_EQ(script.Messages()[0].title, "Update Record");
    // Two rows were listed and one is gone after the refresh. The loads count of 0 shows that the
    // loss is noticed before the record window is asked to load anything.
    EXPECT_EQ(countShown(listing), "1");
    EXPECT_EQ(requests.loads, 0);
}

TEST_F(OpenRecordTest, ARequestTheTableNoLongerHoldsAsksWithTheGoneText)
{
    addRequest("Current_Requests", 3, "Ann", "Listed");
    // A request counts as held only while its Requested column has a value.
    m_db->Execute("INSERT INTO Current_Requests (RequestNo, Personnel) VALUES (5, 'Ann')");
    FakeRecordWindow requests("SRequest", "Current_Requests");
    requests.Register();
    requests.Open("SELECT * FROM Current_Requests WHERE RequestNo = 3");
    TableListing* listing = openListing("Current_Requests");
    selectRow(listing, 1);
    script.Answer(Answer::Yes);
    listing->Toolbar()->PressButton(1);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text,
              "Unable to locate request number: 5 in Current Requests table.\n\n"
              "This request has probably been closed by another user.\n\n"
              "Do you want your listing refreshed?");
    EXPECT_EQ(script.Messages()[0].title, "Open Service Request");
    EXPECT_EQ(script.Messages()[0].buttons, ui::Msg::Buttons::YesNo);
    // Here Yes answers a question about the listing, not about the window's filter. The window
    // keeps its filter and stays on request 3, unlike the case where the request is merely
    // filtered out.
    EXPECT_EQ(requests.showAlls, 0);
    EXPECT_EQ(requests.current(), "3");
}

TEST_F(OpenRecordTest, TextKeysAreFoundAsValues)
{
    // The doubled quotes are SQL escaping: the stored key is Printer 'jam', with single quotes
    // inside. Opening it fails if the key is placed in a condition without the same escaping.
    m_db->Execute("INSERT INTO Templates (TemplateName) VALUES ('Printer ''jam''')");
    m_db->Execute("INSERT INTO Templates (TemplateName) VALUES ('Reset')");
    FakeRecordWindow templates("Template", "Templates");
    templates.Register();
    // Descending order puts Reset first, so the window starts on the other record and has to move
    // to reach the key in the listing's row 0.
    templates.Open("SELECT * FROM Templates ORDER BY TemplateName DESC");
    TableListing* listing = openListing("Templates");
    selectRow(listing, 0);
    listing->Toolbar()->PressButton(1);
    EXPECT_EQ(templates.current(), "Printer 'jam'");
    EXPECT_TRUE(templates.recordNoTag.isEmpty());   // the template window has no record-number tag
}

TEST_F(OpenRecordTest, AnUnsavedNewRecordGivesWayToTheListedOne)
{
    m_db->Execute("INSERT INTO Orders (OrderNo) VALUES (4)");
    FakeRecordWindow orders("Order", "Orders");
    orders.Register();
    orders.Open("Orders");
    // Leaves the window in the middle of an unsaved new record. That edit has to be ended before
    // the window can move to order 4, which is why the edit mode is checked as well as the current
    // key.
    orders.data->AddNew();
    TableListing* listing = openListing("Orders");
    // No row is selected first, so the press works on the row the listing starts on, here its
    // single order.
    listing->Toolbar()->PressButton(1);
    EXPECT_EQ(orders.data->Recordset()->EditMode(), db::EditMode::None);
    EXPECT_EQ(orders.current(), "4");
    EXPECT_EQ(orders.recordNoTag, "4");
}

// One case of the table-driven test below: a row to insert, a button to press and the message
// expected. The pointers refer to string literals, which live as long as the program.
struct MissingCase {
    const char* table;
    const char* insert;
    // Toolbar position: 0 adds a new record, 1 opens the selected one.
    int button;
    // The whole message, with the key as stored: the text key 000042 keeps its leading zeros, the
    // number 12 has none.
    const char* text;
    const char* title;
};

// Record windows this program does not have yet: one message each, and nothing opens.
const MissingCase kMissing[] = {
    {"Orders", "INSERT INTO Orders (OrderNo) VALUES (12)", 1,
     "Unable to open purchase order: 12.\n\nThe purchase orders window is not available in this version of Orvane.",
     "Open Purchase Order"},
    {"Items", "INSERT INTO Items (ItemId) VALUES ('000042')", 1,
     "Unable to open inventory item: 000042.\n\nThe inventory items window is not available in this version of Orvane.",
     "Open Inventory Item"},
    {"Requisitions", "INSERT INTO Requisitions (RequisitionNo) VALUES (3)", 0,
     "Unable to add a new record to this listing.\n\nThe purchase requisitions window is not available in this version of Orvane.",
     "Add New Record"},
};

TEST_F(OpenRecordTest, AWindowNotBuiltYetIsToldInOneMessage)
{
    for (const MissingCase& c : kMissing) {
        SCOPED_TRACE(c.table);
        // Drops the previous case's message; without this the second case would count two messages
        // instead of one.
        script.Clear();
        m_db->Execute(c.insert);
        TableListing* listing = openListing(c.table);
        script.Answer(Answer::Ok);
        listing->Toolbar()->PressButton(c.button);
        ASSERT_EQ(script.Messages().size(), 1u);
        EXPECT_EQ(script.Messages()[0].text, c.text);
        EXPECT_EQ(script.Messages()[0].title, c.title);
        EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::Exclamation);
    }
}

TEST_F(OpenRecordTest, AddStartsANewRecordInTheTablesWindow)
{
    // The test adds no rows, so a new record can be started without a listed one to stand on.
    FakeRecordWindow requests("SRequest", "Current_Requests");
    requests.Register();
    TableListing* listing = openListing("Current_Requests");
    listing->Toolbar()->PressButton(0);
    EXPECT_EQ(requests.shows, 1);
    EXPECT_EQ(requests.addNews, 1);
    // Templates: the button is there and nothing happens.
    TableListing* templates = openListing("Templates");
    templates->Toolbar()->PressButton(0);
}

// Seeds two completed requests and registers a fake for each request window, so that a test can
// tell which window received the request. The fakes are members and so outlive the button presses
// in the test body.
class ReopenTest : public ListingsTest {
protected:
    void SetUp() override
    {
        ListingsTest::SetUp();
        addRequest("Completed_Requests", 41, "Ann", "Fixed once");
        addRequest("Completed_Requests", 42, "Ann", "Fixed twice");
        requests.Register();
        completed.Register();
    }
    FakeRecordWindow requests{"SRequest", "Current_Requests"};
    FakeRecordWindow completed{"CRequest", "Completed_Requests"};
};

TEST_F(ReopenTest, YesMovesTheRequestBackAndOpensItAmongTheOutstanding)
{
    TableListing* listing = openListing("Completed_Requests");
    selectRow(listing, 1);
    script.Answer(Answer::Yes);
    listing->Toolbar()->PressButton(1);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Are you sure that you want to re-open request number: 42?");
    EXPECT_EQ(script.Messages()[0].title, "Re-Open Closed Request");
    // Yes moves the request back, No opens it as completed, Cancel does neither. Each answer has
    // its own test.
    EXPECT_EQ(script.Messages()[0].buttons, ui::Msg::Buttons::YesNoCancel);
    // The request is moved, not copied: 42 appears among the current requests while the completed
    // ones fall from two to one, in the table and in the listing's count.
    EXPECT_EQ(count("Current_Requests", "RequestNo = 42"), 1);
    EXPECT_EQ(count("Completed_Requests"), 1);
    EXPECT_EQ(countShown(listing), "1");
    EXPECT_EQ(requests.current(), "42");
    EXPECT_EQ(completed.shows, 0);
}

TEST_F(ReopenTest, NoOpensTheCompletedRequestReadOnlyWithoutTheRight)
{
    // The right is given as a function and has to be in place before the press. Without it the
    // record still opens, but its data control is read-only.
    SetCompletedRequestsRight([] { return false; });
    TableListing* listing = openListing("Completed_Requests");
    script.Answer(Answer::No);
    listing->Toolbar()->PressButton(1);
    EXPECT_EQ(completed.current(), "41");
    EXPECT_TRUE(completed.data->ReadOnly());
    EXPECT_EQ(count("Completed_Requests"), 2);
}

TEST_F(ReopenTest, CancelDoesNothing)
{
    TableListing* listing = openListing("Completed_Requests");
    script.Answer(Answer::Cancel);
    listing->Toolbar()->PressButton(1);
    // Neither window loads and both completed rows stay, so Cancel ends the action before either
    // of the other two paths begins.
    EXPECT_EQ(completed.loads, 0);
    EXPECT_EQ(requests.loads, 0);
    EXPECT_EQ(count("Completed_Requests"), 2);
}

} // namespace
