/*
 * Checks the window for completed requests, from opening and moving between records to saving,
 * filtering and the custom, user and item boxes. The fixture adds requests 7, 8 and 9 and grants
 * the right to change them; a test that needs less withdraws it before opening the window. Tests
 * edit through the boxes, trigger a write by saving or by leaving the record, and compare the
 * stored row with what the window shows. Answers to message boxes and dialogs are scripted before
 * the step that raises them. The right, the login filter and the single open window are shared
 * state, so their order relative to opening matters.
 */
#include "CompletedFixture.h"

#include "desk/listings/RecordWindows.h"
#include "desk/requests/CRequest.h"
#include "desk/shell/WindowOpeners.h"
#include "common/FilterForm.h"
#include "common/FilterSql.h"
#include "db/Recordset.h"

#include <QPlainTextEdit>

#include <QCheckBox>
#include <QTextCursor>
#include <QPushButton>
#include <QToolButton>

namespace {

using orvane::CRequest;

// Three completed requests (7, 8, 9) beside the outstanding ones; whether
// the user may change them is the test's choice.
class CRequestTest : public testsupport::CompletedRequestsTest {
protected:
    void SetUp() override
    {
        CompletedRequestsTest::SetUp();
        // Only request 8 belongs to Bob; 7 and 9 are Cy's. The login filter tests rely on this to
        // have one row to find and two to hide.
        for (int n : {7, 8, 9})
            execute("INSERT INTO Completed_Requests (RequestNo, Requested, Priority, Status, Description, Personnel, "
                    "HoursWorked) VALUES (?, #3/1/2026 9:00:00#, '1', 'Open', ?, ?, 2)",
                    {n, QString("Closed %1").arg(n), n == 8 ? "Bob" : "Cy"});
        allow(true);
    }
    // Typed at the end of the box, as a user adds to a description.
    static void append(ui::BoundMemo* box, const QString& text)
    {
        box->setFocus();
        // Without this the keys would be inserted wherever the cursor happens to stand, and the
        // expected texts all have the addition at the end.
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, text);
    }
    // Reads the row straight from the table, past the window and its recordset. The column goes
    // into the query text as it is, so callers pass plain column names.
    QString stored(int number, const char* column = "Description")
    {
        return scalar(QString("SELECT %1 FROM Completed_Requests WHERE RequestNo = ?").arg(column), {number});
    }
};

TEST_F(CRequestTest, MenuOpeningShowsTheLastCompletedRequestWithTheReducedToolbar)
{
    CRequest* w = orvane::ShowCompletedRequestWindow(nullptr);
    w->NotifyActivated();
    EXPECT_EQ(w->Caption(), "Manage Completed Service Requests");
    EXPECT_EQ(w->Tag(), "Completed_Requests");
    EXPECT_EQ(w->RequestNo()->text(), "9");
    EXPECT_EQ(w->Description()->Text(), "Closed 9");
    // Every index is checked against the list, so a button shown by mistake fails the test just as
    // a missing one does. isVisibleTo asks relative to the window and does not need it to be on
    // screen.
    for (int i = 0; i < w->ToolButtonCount(); ++i) {
        const bool present = i == 1 || i == 2 || i == 3 || i == 4 || i == 5 || i == 6 || i == 9 || i == 11;
        EXPECT_EQ(w->toolbutton(i)->isVisibleTo(w), present) << i;
    }
    EXPECT_FALSE(w->Check1()->isVisibleTo(w));
    EXPECT_FALSE(w->Closef()->isVisibleTo(w));
    EXPECT_FALSE(w->AddSolution()->isVisibleTo(w));
    EXPECT_TRUE(w->toolbutton(1)->isEnabled());
    // One window: the second opening shows the same one.
    EXPECT_EQ(orvane::ShowCompletedRequestWindow(nullptr), w);
}

TEST_F(CRequestTest, OpeningOnANumberStaysOnItAndAMissingNumberIsNotFound)
{
    CRequest& w = openOn(8);
    EXPECT_EQ(w.RequestNo()->text(), "8");
    EXPECT_EQ(w.Personnel()->Text(), "Bob");
    // A failed search must leave the window on the record it had, which the next check confirms.
    EXPECT_FALSE(orvane::GoToRequest(w, 2));   // outstanding, not completed
    EXPECT_EQ(w.RequestNo()->text(), "8");
    EXPECT_TRUE(w.OpenerKey().isEmpty());
}

TEST_F(CRequestTest, WithTheRightAChangeIsStoredOnLeavingAndOnSaveWithoutAnAuditRow)
{
    CRequest& w = openOn(8);
    append(w.Description(), " again");
    // Moving on stores the pending change to 8 first and then shows 9, so the next addition goes
    // to request 9.
    w.Data1()->MoveNext();
    EXPECT_EQ(stored(8), "Closed 8 again");

    append(w.Description(), " too");
    ASSERT_TRUE(w.SaveRequest());
    EXPECT_EQ(stored(9), "Closed 9 too");
    EXPECT_EQ(w.RequestNo()->text(), "9");
    EXPECT_EQ(w.Data1()->Caption(), "Request 9 saved.");
    // Saving without a change says so as well.
    ASSERT_TRUE(w.SaveRequest());
    EXPECT_EQ(w.Data1()->Caption(), "Request 9 saved.");
    // A correction to a completed request leaves the outstanding side alone: no audit row, still
    // three current requests, and the counter still at 3.
    EXPECT_EQ(count("Request_AuditTrail"), 0);
    EXPECT_EQ(count("Current_Requests"), 3);
    EXPECT_EQ(counter(), "3");
}

// Without the right nothing reaches the row, whichever way the write runs.
TEST_F(CRequestTest, WithoutTheRightNoWritePathChangesTheRow)
{
    struct Case {
        const char* name;
        std::function<void(CRequest&)> write;
    };
    // Each case is one route by which a pending edit could reach the table; all of them run
    // against the same two edited boxes.
    const Case cases[] = {
        {"move on", [](CRequest& w) { w.Data1()->MoveNext(); }},
        {"direct save", [](CRequest& w) { EXPECT_FALSE(w.SaveRequest()); }},
        {"data control update", [](CRequest& w) { w.Data1()->Update(); }},
        {"refresh", [](CRequest& w) { w.RefreshRecordList(); }},
        {"close", [](CRequest& w) { w.UnloadForm(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        allow(false);
        CRequest& w = openOn(8);
        // Read before the edit, so the later comparison does not depend on how the engine writes a
        // date as text.
        const QString requested = stored(8, "Requested");
        append(w.Description(), " changed");
        w.Requested()->setText("4/4/2026");
        // The text was set by code rather than typed, so the flag is raised by hand to make the
        // date count as edited.
        w.Requested()->SetDataChanged(true);
        c.write(w);
        EXPECT_EQ(stored(8), "Closed 8");
        EXPECT_EQ(stored(8, "Requested"), requested);
        // After the close case the window is gone and w must not be used, so the remaining checks
        // run only while a window is open.
        if (orvane::OpenCompletedRequestWindow()) {
            // Leaving request 8 and coming back makes the boxes load from the row again, which
            // shows that the rejected text is not lingering in the window.
            w.Data1()->MoveFirst();
            ASSERT_TRUE(orvane::GoToRequest(w, 8));
            EXPECT_EQ(w.Description()->Text(), "Closed 8");
            w.UnloadForm();
        }
    }
    EXPECT_EQ(count("Completed_Requests"), 3);
}

TEST_F(CRequestTest, WithoutTheRightSaveAndUndoStayDisabledAcrossActivations)
{
    allow(false);
    CRequest& w = openOn(9);
    EXPECT_FALSE(w.toolbutton(1)->isEnabled());
    EXPECT_FALSE(w.toolbutton(9)->isEnabled());
    // A repeated activation must not switch the two buttons back on. Button 2 staying enabled
    // shows that the toolbar as a whole is not disabled.
    w.NotifyActivated();
    EXPECT_FALSE(w.toolbutton(1)->isEnabled());
    EXPECT_FALSE(w.toolbutton(9)->isEnabled());
    EXPECT_TRUE(w.toolbutton(2)->isEnabled());
}

TEST_F(CRequestTest, SaveOnAnEmptyListReportsTheEngineErrorAndChangesNoCounter)
{
    CRequest& w = openOn(9);
    // No request has the number -1, so the window stays open over an empty list and the save has
    // no current record to write.
    w.SetRecordSourceAndRefresh("SELECT * FROM COMPLETED_REQUESTS WHERE RequestNo = -1");
    script.Answer(ui::Msg::Answer::Ok);
    EXPECT_FALSE(w.SaveRequest());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text,
              "An error occurred while trying to save the current request details.\n\nNo current record. (3021).");
    EXPECT_EQ(script.Messages()[0].title, "Save Request");
    EXPECT_EQ(counter(), "3");
}

TEST_F(CRequestTest, TheUserSupportLoginSeesOnlyItsOwnCompletedRequests)
{
    orvane::session().LoginFilterField = "Personnel";
    // Pasted into a query unescaped, this would read Personnel = 'Bob' OR 'x'='x' and match every
    // row. Compared as one value it matches nobody, so the number box stays empty.
    orvane::session().LoginFilterValue = "Bob' OR 'x'='x";
    CRequest* w = orvane::ShowCompletedRequestWindow(nullptr);
    w->NotifyActivated();
    EXPECT_TRUE(w->RequestNo()->text().isEmpty());   // the value is a value, not SQL

    // The window has to be closed before the filter value changes, because a second opening would
    // return the same window with its existing list.
    w->UnloadForm();
    orvane::session().LoginFilterValue = "Bob";
    w = orvane::ShowCompletedRequestWindow(nullptr);
    w->NotifyActivated();
    EXPECT_EQ(w->RequestNo()->text(), "8");
    // Request 9 exists but is Cy's, so for this login it is answered like a missing number. Asking
    // for all requests does not widen the list either.
    EXPECT_FALSE(orvane::GoToRequest(*w, 9));
    w->ShowAllRequests();
    EXPECT_EQ(w->RequestNo()->text(), "8");
}

// The window's own list is restricted, so its filter is too: any criteria,
// and a statement typed in the correction box, keep to the login's rows.
TEST_F(CRequestTest, TheUserSupportLoginsFilterKeepsToItsOwnCompletedRequests)
{
    orvane::session().LoginFilterField = "Personnel";
    orvane::session().LoginFilterValue = "Bob";
    CRequest* w = orvane::ShowCompletedRequestWindow(nullptr);
    w->NotifyActivated();
    struct Case {
        const char* name;
        QString criteria;
        QString shown;        // the request shown afterwards
    };
    // The first criteria match 7, 8 and 9, of which the login leaves only 8. Cy's rows are 7 and
    // 9, neither of them Bob's, so the second result is empty. No criteria means the login's full
    // list, not everybody's.
    const Case cases[] = {
        {"every request", "[RequestNo] > 0", "8"},
        {"another person's", "[Personnel] = 'Cy'", ""},
        {"no criteria", "", "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.Dialog("FilterForm", [&c](QWidget* shown) {
            auto* f = static_cast<orvane::FilterForm*>(shown);
            f->txtCriteria()->setPlainText(c.criteria);
            f->cboValue()->setEditText(QString());
            f->cmdRunQuery()->click();
        });
        w->toolbutton(3)->click();
        script.Clear();
        QStringList numbers;
        w->Data1()->MoveFirst();
        // The whole recordset is walked instead of reading the number box, since an extra row
        // further down the list would not show in the box.
        for (auto* rs = w->Data1()->Recordset(); rs && !rs->AtEOF(); rs->MoveNext())
            numbers << rs->Text("RequestNo");
        EXPECT_EQ(numbers.join(' '), c.shown);
    }
    // A statement typed into the correction box keeps the restriction too.
    QString typed = "Select * From [Completed_Requests] Order By [RequestNo]";
    int asked = 0;
    script.Dialog("InputForm", [&asked](QWidget* box) {
        ++asked;
        box->findChild<QPushButton*>("cancelf")->click();
    });
    // The statement is valid but does not carry the login's restriction, so it is not accepted as
    // it stands and the correction box appears. Cancelling that box gives up the change, hence
    // false, and the counter proves it was asked once.
    EXPECT_FALSE(orvane::SetCheckedRecordSource(*w, typed, true));
    EXPECT_EQ(asked, 1);
    script.Clear();
}

TEST_F(CRequestTest, ARequestDeletedMeanwhileIsReportedUnderTheRequestWindowsTitle)
{
    CRequest* w = orvane::ShowCompletedRequestWindow(nullptr);
    w->NotifyActivated();
    ASSERT_EQ(w->RequestNo()->text(), "9");
    append(w->Description(), " more");
    // The row disappears behind the window's back while an edit is pending, so the save has
    // nothing left to update.
    execute("DELETE FROM Completed_Requests WHERE RequestNo = 9");
    script.Answer(ui::Msg::Answer::Ok);
    EXPECT_FALSE(w->SaveRequest());
    ASSERT_FALSE(script.Messages().empty());
    EXPECT_EQ(script.Messages()[0].title, "Manage Service Requests");
}

// A yes/no custom column has no check box here: its text box shows it and
// leaving the box writes Yes or No.
TEST_F(CRequestTest, AYesNoCustomColumnIsATextBoxThatLeavesAsYesOrNo)
{
    // The columns are added before the window opens, to both tables alike. They fill the custom
    // boxes in order, Asset in slot 0 and Urgent in slot 1, which is why the checks below use
    // index 1.
    for (const char* table : {"Current_Requests", "Completed_Requests"}) {
        db::FieldDef asset;
        asset.name = "Asset";
        asset.type = db::FieldType::Text;
        asset.size = 12;
        m_db->AppendField(table, asset);
        db::FieldDef urgent;
        urgent.name = "Urgent";
        urgent.type = db::FieldType::Boolean;
        urgent.size = 1;
        m_db->AppendField(table, urgent);
    }
    execute("UPDATE Completed_Requests SET Urgent = True WHERE RequestNo = 8");
    CRequest& w = openOn(8);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(w.UserCheckBox(i)->isHidden()) << i;
    ASSERT_FALSE(w.UserField(1)->isHidden());
    EXPECT_EQ(w.UserFieldLabel(1)->text(), "Urgent:");
    // Loading shows the stored value as True; only leaving the box turns it into Yes or No.
    EXPECT_EQ(w.UserField(1)->text(), "True");

    struct Case {
        const char* typed;
        const char* shown;
    };
    // Zero becomes No and -1, the engine's value for true, becomes Yes. An empty box stays empty,
    // so a missing answer is not turned into No.
    for (const Case& c : {Case{"0", "No"}, Case{"-1", "Yes"}, Case{"", ""}}) {
        SCOPED_TRACE(c.typed);
        w.UserField(1)->setText(c.typed);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        // The event is delivered directly, so the rule runs without the window holding the real
        // focus. sendEvent returns after handling, so the text can be checked at once.
        QApplication::sendEvent(w.UserField(1), &out);
        EXPECT_EQ(w.UserField(1)->text(), c.shown);
    }
    w.UserField(1)->setText("No");
    ASSERT_TRUE(w.SaveRequest());
    // The word No in the box has to be converted back to the column's boolean on saving.
    EXPECT_EQ(stored(8, "Urgent"), "False");
}

// The user and item boxes work as in the request window: a typed user id
// fills the contact, which is stored with the correction; an unknown item
// id is offered the serial-number search; "Show Outstanding..." needs a user.
TEST_F(CRequestTest, TheUserAndItemBoxesWorkAsInTheRequestWindow)
{
    execute("INSERT INTO Users (UserId, UserName, Location, Telephone) VALUES ('bob2', 'Bob Ray', 'W2', '555-0202')");
    CRequest& w = openOn(8);
    const auto leave = [](QWidget* box) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
        // Lets work that was queued while leaving the box finish before the caller looks at the
        // results.
        QApplication::processEvents();
    };

    w.UserId()->setText("bob2");
    leave(w.UserId());
    EXPECT_EQ(w.Contact()->text(), "Bob Ray");
    EXPECT_EQ(w.Telephone()->text(), "555-0202");
    ASSERT_TRUE(w.SaveRequest());
    EXPECT_EQ(stored(8, "Contact"), "Bob Ray");

    // Declining keeps the test to the question itself; the serial-number search is not run.
    script.Answer(ui::Msg::Answer::No);
    w.ItemId()->setText("nothing");
    leave(w.ItemId());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].title, "Select Inventory Item");
    EXPECT_EQ(script.Messages()[0].text, "Item Id: nothing not found in database.\n\nSearch serial number field for match?");
    // Drops the unknown item id, so the last check does not start with this edit still pending.
    w.UndoChanges();

    expectShowOutstandingNeedsAUser(w);
}

TEST_F(CRequestTest, F9AddsNothing)
{
    CRequest& w = openOn(9);
    QTest::keyClick(w.Contact(), Qt::Key_F9);
    EXPECT_FALSE(w.IsAdding());
    EXPECT_EQ(w.RequestNo()->text(), "9");
}

TEST_F(CRequestTest, TheMenuAndTheListingsReachTheWindowThroughItsRegistration)
{
    orvane::RegisterRequestWindows();
    ASSERT_TRUE(orvane::FindWindowOpener("CRequest"));
    const orvane::RecordWindowLink* link = orvane::FindRecordWindow("CRequest");
    ASSERT_TRUE(link);
    // The link offers no way to add a record, so a listing can open completed requests but not
    // create one through it.
    EXPECT_FALSE(link->addNew);
    ui::Form* form = link->load();
    ASSERT_TRUE(qobject_cast<CRequest*>(form));
    // The number has to be on the form before it is shown and activated, since activation decides
    // which record comes up.
    link->setRecordNoTag(*form, "7");
    link->show(*form);
    auto* w = static_cast<CRequest*>(form);
    w->NotifyActivated();
    EXPECT_EQ(w->RequestNo()->text(), "7");   // not moved to the last
    // Registrations are global and would outlast this test, so both request windows are removed
    // from both registries.
    for (const char* window : {"SRequest", "CRequest"}) {
        orvane::UnregisterRecordWindow(window);
        orvane::UnregisterWindowOpener(window);
    }
}

} // namespace
