/*
 * Checks how the service request window shows, adds, saves and undoes requests, what it writes to
 * the audit trail, and how it is reached from other windows. The fixture supplies requests 1 to 3
 * and a number counter standing at 3, and the window opens on request 3. Edits stay in the bound
 * boxes until a save or a move to another record writes them, so most tests type, then save or
 * move, then read the tables. Message boxes need their answer queued before the step that raises
 * them.
 */
#include "RequestsFixture.h"

#include "common/ShowList.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "common/RecordToolTip.h"
#include "desk/listings/RecordWindows.h"
#include "desk/shell/WindowOpeners.h"
#include "ui/Grid.h"

#include <QFocusEvent>
#include <QLabel>
#include <QTextCursor>
#include <QPushButton>

#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {

using orvane::SRequest;
using testsupport::RequestsTest;

// GoogleTest names a suite after its fixture class, so this empty class keeps these tests apart
// from others built on the same fixture.
class SRequestTest : public RequestsTest {};

TEST_F(SRequestTest, OpensOnTheLastRequestWithItsControlsNamed)
{
    SRequest& w = open();
    EXPECT_EQ(w.Caption(), "Manage Service Requests");
    EXPECT_EQ(w.RequestNo()->text(), "3");
    EXPECT_EQ(w.Description()->Text(), "Request 3");
    EXPECT_EQ(w.SSTab1()->count(), 7);
    const QStringList tabs = {"Contact", "Allocate", "Activity", "Schedule", "Close", "Inventory", "Notes"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(w.SSTab1()->tabText(i), tabs[i]);
    // The search by object name goes through all levels of children, so controls on tab pages
    // count too. A number in brackets is part of the name and picks one control out of a numbered
    // group.
    for (const char* name : {"RequestNo", "Requested", "Priority", "RequestType", "CurrentStatus", "Description",
                             "SystemCode", "Product", "Shape1", "FindRequest", "UserId", "SubDept", "DepartmentName",
                             "ExtButton(1)", "ShowRequests", "Allocated", "PersonnelNo", "Respondf", "ResponseTime",
                             "Notifyf", "Skillsf", "TDBGrid1", "ActivityButton(2)", "Scheduled", "EscalationId",
                             "Completed", "ResolutionCode", "LeadTime", "DownTime", "TotalCost", "Check1", "Closef",
                             "AddSolution", "ItemId", "NetworkId", "DownFlag", "TDBGrid2", "InventoryOption(3)",
                             "Notes", "UserField(3)", "UserCheckBox(0)", "olebutton", "Data1", "Data2", "Data3",
                             "toolbutton(12)", "mytooltip", "Timer1"})
        EXPECT_TRUE(w.findChild<QObject*>(name)) << name;
    EXPECT_FALSE(w.FindRequest()->isVisible());
    EXPECT_FALSE(w.toolbutton(12)->isVisible());   // no survey configured
}

TEST_F(SRequestTest, F9AddsARequestThatMovingOnStoresUnderTheNextNumberWithOneLoggedEntry)
{
    SRequest& w = open();
    QTest::keyClick(w.Contact(), Qt::Key_F9);
    ASSERT_TRUE(w.IsAdding());
    // A new request has no number while it is being filled in; it is given one only when it is
    // saved.
    EXPECT_TRUE(w.RequestNo()->text().isEmpty());
    EXPECT_FALSE(w.Requested()->text().isEmpty());
    w.Priority()->SetText("2");
    type(w.Description(), "Printer jammed");
    w.Data1()->MovePrevious();

    // The counter went from 3 to 4 with this one save, and the request carries that same number.
    EXPECT_EQ(counter(), "4");
    EXPECT_EQ(scalar("SELECT Description FROM Current_Requests WHERE RequestNo = 4"), "Printer jammed");
    // Priority was filled in as well, but a new request gets a single Logged row that includes it,
    // with no Prioritized row beside it.
    EXPECT_EQ(audit(4), QStringList{"Logged|Priority: 2; "});
    EXPECT_EQ(count("Request_AuditTrail"), 1);
    EXPECT_EQ(count("Current_Requests", "RequestNo = 0"), 0);
}

// Tab in the description moves on, as in the activity dialog; a new
// request starts the focus at its first field.
TEST_F(SRequestTest, AddStartsAtTheFirstFieldAndTabMovesOnFromTheDescription)
{
    SRequest& w = open();
    // With the focus on a toolbar button first, finding it on the Requested box afterwards proves
    // that adding moved it.
    w.toolbutton(0)->setFocus();
    w.AddNewRequest();
    EXPECT_EQ(w.focusWidget(), w.Requested());
    w.Description()->setFocus();
    QTest::keyClick(w.Description(), Qt::Key_Tab);
    // A plain text box would by default take the Tab as a character, so both the text and the
    // focus are checked.
    EXPECT_FALSE(w.Description()->toPlainText().contains(u'\t'));
    EXPECT_NE(w.focusWidget(), w.Description());
}

TEST_F(SRequestTest, MovingToTheFirstRequestBeforeAnyInputDropsTheNewRequestAndDrawsNoNumber)
{
    SRequest& w = open();
    w.AddNewRequest();
    w.Data1()->MoveFirst();
    EXPECT_FALSE(w.IsAdding());
    EXPECT_EQ(w.RequestNo()->text(), "1");
    // Dropping the untouched request leaves the counter at 3, so starting a new request uses up no
    // number.
    EXPECT_EQ(counter(), "3");
    EXPECT_EQ(count("Current_Requests"), 3);
    EXPECT_EQ(count("Request_AuditTrail"), 0);
}

TEST_F(SRequestTest, SaveShowsTheSavedCaptionAndStaysOnTheNewRequest)
{
    SRequest& w = open();
    w.AddNewRequest();
    type(w.Description(), "New screen");
    w.toolbutton(1)->click();
    EXPECT_FALSE(w.toolbutton(1)->isChecked());   // released after its action
    EXPECT_EQ(w.RequestNo()->text(), "4");
    EXPECT_EQ(w.Data1()->Caption(), "Request 4 saved.");
    EXPECT_EQ(w.CurrentRequestNo, 4);
    // An empty priority still has its label in the row, so the expected text ends in a colon, a
    // blank and a semicolon.
    EXPECT_EQ(audit(4), QStringList{"Logged|Priority: ; "});
    // Moving on empties the caption.
    w.Data1()->MovePrevious();
    EXPECT_EQ(w.Data1()->Caption(), "");
}

TEST_F(SRequestTest, PriorityAndScheduledChangedInOneEditRecordOnlyPrioritized)
{
    SRequest& w = open();
    w.Priority()->SetText("3");
    type(w.Scheduled(), "3/9/2026 5:00:00 PM");
    ASSERT_TRUE(w.SaveRequest());
    // Both boxes changed, yet the save writes one row, and the priority takes precedence over the
    // schedule in naming it.
    EXPECT_EQ(audit(3), QStringList{"Prioritized|Priority: 3; "});
    EXPECT_EQ(scalar("SELECT Priority FROM Current_Requests WHERE RequestNo = 3"), "3");
    EXPECT_EQ(w.Data1()->Caption(), "Request 3 saved.");
}

TEST_F(SRequestTest, WorkGroupAndPriorityRecordOnlyAllocated)
{
    SRequest& w = open();
    w.WorkGroup()->SetText("NET");
    w.Priority()->SetText("2");
    w.Data1()->MovePrevious();
    // The allocation takes precedence over the priority, which the row does not mention. Cy is the
    // person already on request 3, and nothing follows "at" because no allocation time is filled
    // in.
    EXPECT_EQ(audit(3), QStringList{"Allocated|Allocated to: NET,Cy at "});
}

TEST_F(SRequestTest, NotesAloneRecordUpdatedWithTheNotes)
{
    SRequest& w = open();
    type(w.Notes(), "Call back at noon");
    w.Data1()->MoveFirst();
    EXPECT_EQ(audit(3), QStringList{"Updated|Notes: Call back at noon; "});
}

TEST_F(SRequestTest, UpdatedListsTheChangedBoxesInTheWindowsOrderUnderTheTablesNames)
{
    SRequest& w = open();
    // The boxes are edited in the order Notes, SubDept, Description, TotalCost, but the row lists
    // Description, Sub-Department, RequestCost, Notes. The order thus follows the window, and
    // TotalCost appears under the name of its column.
    type(w.Notes(), "n");
    type(w.SubDept(), "HR");
    w.Description()->moveCursor(QTextCursor::End);
    type(w.Description(), "!");
    type(w.TotalCost(), "12");
    // The check box changes in the same edit and leaves no trace in the row.
    w.DownFlag()->setChecked(true);
    ASSERT_TRUE(w.SaveRequest());
    // A combo box adds the list entry it shows: none for a typed code.
    EXPECT_EQ(audit(3), QStringList{"Updated|Description: Request 3!; Sub-Department: ; RequestCost: 12; Notes: n; "});
}

TEST_F(SRequestTest, ACheckBoxAloneRecordsNoRowButIsStored)
{
    SRequest& w = open();
    // This box is bound to the NotifyUser column. Its change is saved, but the audit trail has no
    // entry to make for it.
    w.Check1()->setChecked(true);
    ASSERT_TRUE(w.SaveRequest());
    EXPECT_EQ(count("Request_AuditTrail"), 0);
    EXPECT_EQ(scalar("SELECT NotifyUser FROM Current_Requests WHERE RequestNo = 3"), "True");
}

TEST_F(SRequestTest, CompletedWithResolutionRecordsClosedAndWithoutResolutionUpdated)
{
    SRequest& w = open();
    type(w.Completed(), "3/3/2026 11:00:00 AM");
    w.ResolutionCode()->SetText("FIX");
    type(w.Resolution(), "Reset");
    ASSERT_TRUE(w.SaveRequest());
    // The Closed row has its own wording, with no semicolon between the description and the date,
    // unlike the label and value pairs of the Updated row.
    EXPECT_EQ(audit(3), QStringList{"Closed|Code: FIX; Desc: Reset Date/Time: 3/3/2026 11:00:00 AM"});

    w.Data1()->MoveFirst();
    // The same completion time on request 1, with no resolution beside it, counts as an ordinary
    // change and is listed as Updated.
    type(w.Completed(), "3/3/2026 11:00:00 AM");
    ASSERT_TRUE(w.SaveRequest());
    EXPECT_EQ(audit(1), QStringList{"Updated|Completed: 3/3/2026 11:00:00 AM; "});
}

TEST_F(SRequestTest, SavingUnchangedValuesWritesNoAuditRowButShowsTheCaption)
{
    SRequest& w = open();
    // Saving succeeds even with nothing to write, so callers can treat false as a real refusal.
    ASSERT_TRUE(w.SaveRequest());
    EXPECT_EQ(count("Request_AuditTrail"), 0);
    EXPECT_EQ(w.Data1()->Caption(), "Request 3 saved.");
}

TEST_F(SRequestTest, MerelyShowingRequestsChangesNothing)
{
    // A date and a fraction are values that a box may reformat on display. If showing request 2
    // wrote them back or marked them as changed, this test would notice.
    execute("UPDATE Current_Requests SET Scheduled = #3/9/2026 9:00:00#, LeadTime = 2.5 WHERE RequestNo = 2");
    // One text holds the number of rows, the sum of the lead times and the latest schedule, so a
    // single comparison at the end covers all three.
    const QString before = scalar("SELECT Count(*) & '|' & Sum(LeadTime) & '|' & Max(Scheduled) FROM Current_Requests");
    SRequest& w = open();
    // Starting at request 3, two steps reach request 1 and the third is tried at the start of the
    // list, where there is nothing before it.
    for (int i = 0; i < 3; ++i)
        w.Data1()->MovePrevious();
    w.SSTab1()->setCurrentIndex(3);
    // Entering and leaving the date box runs its date rule on a value nobody edited, which must
    // not count as a change.
    w.Scheduled()->setFocus();
    w.Description()->setFocus();
    w.Data1()->MoveLast();
    w.Data1()->MoveFirst();
    // Checked after the last move, these flags tell whether filling the boxes from the table was
    // mistaken for typing.
    for (ui::BoundControl* c : w.Data1()->BoundControls())
        EXPECT_FALSE(c->DataChanged()) << c->Widget()->objectName().toStdString();
    EXPECT_EQ(scalar("SELECT Count(*) & '|' & Sum(LeadTime) & '|' & Max(Scheduled) FROM Current_Requests"), before);
    EXPECT_EQ(count("Request_AuditTrail"), 0);
    EXPECT_EQ(counter(), "3");
}

TEST_F(SRequestTest, ASaveRefusedByARequiredFieldKeepsTheRequestOnScreenWithTheMessage)
{
    // The rule is set in the database itself, so the save is refused by the table and not by a
    // check on the window's boxes alone.
    m_db->SetFieldRequired("Current_Requests", "RequestType", true);
    SRequest& w = open();
    w.AddNewRequest();
    type(w.Description(), "Needs a type");
    script.Answer(ui::Msg::Answer::Ok);
    EXPECT_FALSE(w.SaveRequest());
    ASSERT_EQ(script.Messages().size(), 1u);
    const auto& told = script.Messages()[0];
    // The box is named as the window labels it, not in the database's words.
    EXPECT_EQ(told.text, "An error occurred while trying to save the current request details.\n\n"
                         "Type must be filled in before the request is saved.");
    EXPECT_EQ(told.title, "Save Request");
    EXPECT_EQ(told.icon, ui::Msg::Icon::Exclamation);
    EXPECT_TRUE(w.IsAdding());
    EXPECT_EQ(w.Description()->Text(), "Needs a type");
    EXPECT_EQ(count("Current_Requests"), 3);
    EXPECT_EQ(count("Request_AuditTrail"), 0);
    EXPECT_EQ(counter(), "3");   // the number went back

    // Corrected, the same request stores under that number.
    w.RequestType()->SetText("HW");
    EXPECT_TRUE(w.SaveRequest());
    EXPECT_EQ(audit(4), QStringList{"Logged|Priority: ; "});
}

TEST_F(SRequestTest, ACounterBehindTheTableTakesTheNextFreeNumberAndLogsOnlyThere)
{
    // A counter at 1 first serves 2 and then 3, both already taken, and the save goes on to 4
    // without asking the user.
    setCounter(1);
    SRequest& w = open();
    w.AddNewRequest();
    type(w.Description(), "Duplicate");
    EXPECT_TRUE(w.SaveRequest());
    EXPECT_EQ(w.RequestNo()->text(), "4");
    EXPECT_EQ(scalar("SELECT Description FROM Current_Requests WHERE RequestNo = 4"), "Duplicate");
    EXPECT_EQ(audit(4), QStringList{"Logged|Priority: ; "});
    EXPECT_EQ(count("Request_AuditTrail"), 1);   // none under the refused 2 and 3
    // The attempts under taken numbers must not overwrite the requests that hold them; request 2
    // still has its own description.
    EXPECT_EQ(scalar("SELECT Description FROM Current_Requests WHERE RequestNo = 2"), "Request 2");
}

TEST_F(SRequestTest, ACounterThatGivesNoNumberRefusesTheSaveAndNeverStoresUnderZero)
{
    setCounter(QVariant());   // an empty LastNumber serves 0
    SRequest& w = open();
    w.AddNewRequest();
    type(w.Description(), "Kept");
    script.Answer(ui::Msg::Answer::Ok);
    EXPECT_FALSE(w.SaveRequest());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(script.Messages()[0].text.startsWith("An error occurred while trying to save the current request details."));
    EXPECT_EQ(script.Messages()[0].title, "Save Request");
    EXPECT_TRUE(w.IsAdding());
    EXPECT_EQ(w.Description()->Text(), "Kept");
    EXPECT_EQ(count("Current_Requests", "RequestNo = 0"), 0);
    EXPECT_EQ(count("Request_AuditTrail"), 0);

    // Moving on meets the same refusal and keeps the request on screen.
    setCounter(QVariant());
    script.Answer(ui::Msg::Answer::Ok);
    // A move saves first, so a refused save also stops the move: the new request stays on screen
    // and the table keeps its three rows.
    w.Data1()->MovePrevious();
    EXPECT_TRUE(w.IsAdding());
    EXPECT_EQ(count("Current_Requests"), 3);
}

TEST_F(SRequestTest, AddingAnotherRequestDropsUnsavedEditsWithoutAsking)
{
    SRequest& w = open();
    type(w.Notes(), "lost");
    // The first call drops the note typed on request 3, the second drops the new request that was
    // just started. Neither draws a number or leaves an audit row.
    w.AddNewRequest();
    w.AddNewRequest();
    EXPECT_TRUE(w.IsAdding());
    EXPECT_EQ(scalar("SELECT Notes FROM Current_Requests WHERE RequestNo = 3"), "");
    EXPECT_EQ(count("Request_AuditTrail"), 0);
    EXPECT_EQ(counter(), "3");
}

TEST_F(SRequestTest, UndoReturnsANewRequestToTheLastAndAnEditToTheStoredValues)
{
    SRequest& w = open();
    // From request 1 the undo of a new request could lead back to 1 or on to the last. The check
    // below expects 3, so the window does not return to where the adding began.
    w.Data1()->MoveFirst();
    w.AddNewRequest();
    w.toolbutton(9)->click();
    EXPECT_FALSE(w.IsAdding());
    EXPECT_EQ(w.RequestNo()->text(), "3");

    type(w.Description(), " edited");
    w.toolbutton(9)->click();
    EXPECT_EQ(w.Description()->Text(), "Request 3");
    // After the undo nothing is left to save, so this move, which would otherwise store an edit,
    // adds no audit row.
    w.Data1()->MoveFirst();
    EXPECT_EQ(count("Request_AuditTrail"), 0);
}

TEST_F(SRequestTest, ShowAuditTrailListsTheRowsOfTheCurrentRequest)
{
    SRequest& w = open();
    // A request still being added has no stored number to look up, so the button answers with a
    // message and opens no list.
    w.AddNewRequest();
    script.Answer(ui::Msg::Answer::Ok);
    w.toolbutton(6)->click();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Unable to show audit trail.  You must first select a current request.");
    EXPECT_EQ(script.Messages()[0].title, "Show Audit Trail");
    EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::None);

    type(w.Description(), "Traced");
    ASSERT_TRUE(w.SaveRequest());
    QString caption;
    // No list can have -1 rows, so this start value makes the test fail if the dialog never
    // appears.
    int rows = -1;
    bool keyHidden = false;
    // The handler writes to local variables by reference. That works because the click below runs
    // the dialog to its end before they go out of scope.
    script.Dialog("ShowList", [&](QWidget* shown) {
        auto* list = static_cast<orvane::ShowList*>(shown);
        caption = list->Caption();
        rows = list->TDBGrid1()->model()->rowCount();
        keyHidden = !list->TDBGrid1()->ColumnVisible(0);
    });
    w.toolbutton(6)->click();
    EXPECT_EQ(caption, "Audit Trail for Request: 4");
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(keyHidden);
}

TEST_F(SRequestTest, SetAuditTrailDescribesTheCurrentRequestAsShown)
{
    SRequest& w = open();
    w.Data1()->MovePrevious();
    w.SetAuditTrail(7);
    w.SetAuditTrail(8);
    // Codes 7 and 8 each write a Message row, and 42 writes none, so three calls leave two rows.
    // The name comes from request 2, the one on screen, and the brackets stay empty when there is
    // nothing to put in them.
    w.SetAuditTrail(42);
    EXPECT_EQ(audit(2), (QStringList{"Message|Notification message sent to support person: Bob ()",
                                      "Message|Message sent to end user: "}));
}

// One input for the date box. `name` becomes part of the test's name, so it must be unique and
// made of letters and digits; `null` tells whether the stored date ends up empty and is read only
// for valid input.
struct DateCase {
    const char* name;
    const char* typed;
    bool valid;
    bool null;
};

class DateBoxTest : public RequestsTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateBoxTest, TheDateRuleFormatsClearsOrRefuses)
{
    const DateCase& c = GetParam();
    // A stored date beforehand lets the test tell apart a box that was cleared, one that was
    // overwritten and one whose input was refused.
    execute("UPDATE Current_Requests SET Scheduled = #3/9/2026 9:00:00# WHERE RequestNo = 3");
    SRequest& w = open();
    w.SSTab1()->setCurrentIndex(3);
    w.Scheduled()->clear();
    // For the empty case this sends no keys at all, so clearing the box is the whole edit.
    QTest::keyClicks(w.Scheduled(), c.typed);
    // Only refused input raises a message, so an answer is queued for those cases alone.
    if (!c.valid)
        script.Answer(ui::Msg::Answer::Ok);
    // The event is sent straight to the box, so the rule for leaving it runs whether or not the
    // test window really holds the focus. Work that the box puts off until later is then run by
    // the call that follows.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w.Scheduled(), &leave);
    QApplication::processEvents();
    if (c.valid) {
        EXPECT_TRUE(script.Messages().empty());
        ASSERT_TRUE(w.SaveRequest());
        const QString stored = scalar("SELECT Scheduled FROM Current_Requests WHERE RequestNo = 3");
        EXPECT_EQ(stored.isEmpty(), c.null) << stored.toStdString();
        // The dot stands for the current time, so no fixed text can be expected. Comparing the box
        // with the stored value works for it and also proves that the short form was rewritten in
        // the table's format.
        if (!c.null)
            EXPECT_EQ(w.Scheduled()->text(), stored);
    } else {
        ASSERT_EQ(script.Messages().size(), 1u);
        EXPECT_EQ(script.Messages()[0].text, "The entered date/time is invalid.  Please try again.");
        EXPECT_EQ(script.Messages()[0].title, "Validate Date Field");
        EXPECT_EQ(w.Scheduled()->text(), c.typed);
        // The refused text stays in the box and is selected as a whole, so the next key typed
        // replaces it.
        EXPECT_EQ(w.Scheduled()->selectedText(), c.typed);
        // Saving with the refused text in the box asks again and stores nothing.
        script.Answer(ui::Msg::Answer::Ok);
        EXPECT_FALSE(w.SaveRequest());
        EXPECT_EQ(script.Messages().size(), 2u);
        EXPECT_EQ(scalar("SELECT Scheduled FROM Current_Requests WHERE RequestNo = 3"), "3/9/2026 9:00:00 AM");
        w.toolbutton(9)->click();   // undo: the stored date again
        EXPECT_EQ(w.Scheduled()->text(), "3/9/2026 9:00:00 AM");
    }
}

// "2/31/2026" has the form of a date but names a day that does not exist, while "soon" is no date
// at all; both must be refused alike.
INSTANTIATE_TEST_SUITE_P(Dates, DateBoxTest,
                         ::testing::Values(DateCase{"DotIsNow", ".", true, false},
                                           DateCase{"ShortFormIsReformatted", "3/10/2026", true, false},
                                           DateCase{"EmptyClears", "", true, true},
                                           DateCase{"ImpossibleDayIsRefused", "2/31/2026", false, false},
                                           DateCase{"WordsAreRefused", "soon", false, false}),
                         [](const ::testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

TEST_F(SRequestTest, DropDownsRefillFromTheirTablesAndNameLabelsFollowTheCodes)
{
    execute("INSERT INTO Departments (Department, DepartmentName) VALUES ('FIN', 'Finance')");
    execute("INSERT INTO [Sub-Departments] ([Sub-Department], Department, SubDepartmentName) VALUES ('PAY', 'FIN', 'Payroll')");
    SRequest& w = open();
    // Opening the list is what reads its table again. It is closed at once, since only the refill
    // matters here.
    w.Priority()->showPopup();
    w.Priority()->hidePopup();
    EXPECT_EQ(w.Priority()->count(), 3);
    execute("INSERT INTO Priority (Priority) VALUES ('4')");
    w.Priority()->showPopup();
    w.Priority()->hidePopup();
    EXPECT_EQ(w.Priority()->count(), 4);
    EXPECT_EQ(w.Priority()->Text(), "1");
    // The refill replaces the entries but keeps the chosen code. If it counted as an edit, moving
    // on would save a request that nobody touched.
    EXPECT_FALSE(w.Priority()->DataChanged());

    // Before the department list was dropped the sub-department cannot fill it.
    w.SubDept()->SetText("PAY");
    EXPECT_EQ(w.SubDeptName()->text(), "Payroll");
    EXPECT_EQ(w.Department()->Text(), "");
    // The code is emptied first so that setting "PAY" again is a real change, which is what lets
    // the sub-department act on the department.
    w.SubDept()->SetText("");
    w.Department()->showPopup();
    w.Department()->hidePopup();
    w.SubDept()->SetText("PAY");
    // PAY belongs to FIN, and now that the department list has been filled the code can be
    // selected there; its name label follows.
    EXPECT_EQ(w.Department()->Text(), "FIN");
    EXPECT_EQ(w.DepartmentName()->text(), "Finance");
}

TEST_F(SRequestTest, TheObjectLinkNeedsASavedRequestAndPopsBackUp)
{
    SRequest& w = open();
    w.AddNewRequest();
    script.Answer(ui::Msg::Answer::Ok);
    // The button stays down when clicked, so after the refusal it has to be released again, which
    // the last check covers.
    w.olebutton()->click();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Unable to set object link.  You must first select a current record.");
    EXPECT_EQ(script.Messages()[0].title, "Manage Object Linking");
    EXPECT_FALSE(w.olebutton()->isChecked());
}

TEST_F(SRequestTest, TheOpenerEndsOnItsRequestAndWithoutOneOnTheLast)
{
    ASSERT_TRUE(orvane::OpenRequestWindowOn(nullptr, 2));
    SRequest* w = orvane::OpenRequestWindow();
    ASSERT_TRUE(w);
    // The first activation comes after the window was sent to request 2. It must keep that request
    // and not move to the last one, as it does for a window opened without a number.
    w->NotifyActivated();
    EXPECT_EQ(w->RequestNo()->text(), "2");
    EXPECT_TRUE(w->OpenerKey().isEmpty());
    // An unknown number makes the opener report failure and leaves the window on the request it
    // had.
    EXPECT_FALSE(orvane::OpenRequestWindowOn(nullptr, 99));
    EXPECT_EQ(w->RequestNo()->text(), "2");
    EXPECT_EQ(orvane::ShowRequestWindow(nullptr), w);   // one window
}

TEST_F(SRequestTest, TheToolTipShowsAtTheFirstTickAndHidesAtTheThird)
{
    SRequest& w = open();
    orvane::RecordToolTip* tips = w.ToolTips();
    tips->Arm(w.toolbutton(6), 30, 20);
    EXPECT_EQ(tips->Kind(), 7);
    // The ticks are given by hand, so the test does not wait for the timer. The first shows the
    // panel, the second leaves it up, and the third hides it and sets the kind back to 0.
    tips->Tick();
    EXPECT_EQ(tips->Panel()->text(), " Show audit trail");
    EXPECT_TRUE(tips->Panel()->isVisibleTo(&w));
    tips->Tick();
    EXPECT_TRUE(tips->Panel()->isVisibleTo(&w));
    tips->Tick();
    EXPECT_FALSE(tips->Panel()->isVisibleTo(&w));
    EXPECT_EQ(tips->Kind(), 0);

    // A toolbar tip starts right of the pointer, a tab button's ends left of it.
    tips->Arm(w.ActivityButton(0), 30, 20);
    tips->Tick();
    // The button sits inside a tab page, so its left edge is converted to the window's coordinates
    // before it is compared with the panel's position.
    const int buttonLeft = w.ActivityButton(0)->mapTo(&w, QPoint()).x();
    EXPECT_LT(tips->Panel()->x(), buttonLeft);
    EXPECT_EQ(tips->Panel()->text(), " Add activity for current request");
}

} // namespace

namespace {

TEST_F(SRequestTest, TheListingsReachTheWindowThroughItsRegisteredLink)
{
    // Registering makes the window known by name in two places, once as a record window and once
    // as an opener. The test then works through the link's functions as a caller without the
    // window's type would.
    orvane::RegisterRequestWindows();
    const orvane::RecordWindowLink* link = orvane::FindRecordWindow("SRequest");
    ASSERT_TRUE(link);
    ASSERT_TRUE(orvane::FindWindowOpener("SRequest"));
    ui::Form* form = link->load();
    ASSERT_TRUE(form);
    // The number is set before the window is shown, so it is already there when the first
    // activation decides which request to show.
    link->setRecordNoTag(*form, "1");
    link->show(*form);
    auto* w = static_cast<SRequest*>(form);
    w->NotifyActivated();
    ASSERT_TRUE(orvane::GoToRequest(*w, 1));
    EXPECT_EQ(w->RequestNo()->text(), "1");   // not moved to the last
    link->addNew(*form);
    EXPECT_TRUE(w->IsAdding());
    // Showing all requests drops the one just started, and the counter still at 3 confirms that no
    // number was drawn for it.
    link->showAll(*form);
    EXPECT_FALSE(w->IsAdding());
    EXPECT_EQ(counter(), "3");
    // The registrations are kept outside this test's own objects, so they are taken back for the
    // tests that follow in the same run.
    orvane::UnregisterRecordWindow("SRequest");
    orvane::UnregisterWindowOpener("SRequest");
}

} // namespace

namespace {

TEST_F(SRequestTest, TheActivityGridShowsTheCurrentRequestsActivities)
{
    // One activity for request 2 and two for request 3 give the requests different row counts, so
    // a grid showing the wrong request is noticed.
    execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description) VALUES (2, 1, 'Swapped cable')");
    execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description) VALUES (3, 1, 'Called user')");
    execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description) VALUES (3, 2, 'Rebooted')");
    SRequest& w = open();
    EXPECT_EQ(w.TDBGrid1()->model()->rowCount(), 0);   // not loaded before the tab is shown
    // Index 2 is the Activity tab. Showing it loads the grid for request 3, and from then on the
    // grid follows each move to another request.
    w.SSTab1()->setCurrentIndex(2);
    EXPECT_EQ(w.TDBGrid1()->model()->rowCount(), 2);
    w.Data1()->MovePrevious();
    // This has to stop the test when it fails, because the next checks read row 0.
    ASSERT_EQ(w.TDBGrid1()->model()->rowCount(), 1);
    // The column is looked up by its field name, so the check does not depend on the order of the
    // grid's columns.
    const int description = w.TDBGrid1()->ColumnIndex("Description");
    EXPECT_EQ(w.TDBGrid1()->CellText(0, description), "Swapped cable");
    EXPECT_TRUE(w.TDBGrid1()->Column(description).wrapText);
}

} // namespace
