/*
 * Drives the completed-request window over seeded requests 7 and 8, then compares what the screen
 * shows with what the tables and mail folders hold. Each test opens the window through openOn
 * after SetUp has filled the tables, then chooses in boxes, clicks buttons or switches tabs. A
 * dialog's handler or a question's answer goes to script before the click that raises it. The
 * right set by allow decides whether an edited row is stored when the window leaves it, so the
 * tests move Data1 before they read the row back with stored.
 */
#include "CompletedFixture.h"

#include "common/RecordToolTip.h"
#include "db/JetValue.h"
#include "desk/listings/RecordWindows.h"
#include "desk/requests/Activity.h"
#include "desk/requests/CRequest.h"
#include "mail/MailSession.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

using orvane::CRequest;

// Completed requests 7 (Cy, two activities worth 3 hours and 40.00) and 8
// (Bob), people who take notices, and mail through the Maildir default.
class CRequestWorkTest : public testsupport::CompletedRequestsTest {
protected:
    void SetUp() override
    {
        CompletedRequestsTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the inserts below would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        orvane::deskSettings().MailType = QStringLiteral("MAPI");
        execute("INSERT INTO Users (UserId, UserName, MailAddress) VALUES ('ALEE', 'Ann Lee', 'ann@example.org')");
        execute("INSERT INTO Users (UserId, UserName, MailAddress) VALUES ('DANU', 'Dan', 'dan@example.org')");
        execute("INSERT INTO Work_Groups (WorkGroup, GroupName) VALUES ('HW', 'Hardware')");
        execute("INSERT INTO Personnel (Name, WorkGroup, Telephone, UserId, Available) "
                "VALUES ('Dan', 'HW', '777', 'DANU', -1)");
        // Available is 0 here and -1, Jet's True, for Dan, which gives the allocate test one
        // person of each kind.
        execute("INSERT INTO Personnel (Name, WorkGroup, Telephone, Available) VALUES ('Away', 'HW', '888', 0)");
        execute("INSERT INTO Escalation (EscalationId) VALUES ('ESC1')");
        execute("INSERT INTO Priority (Priority, Escalation) VALUES ('P1', 'ESC1')");
        // GONE has no row in Escalation, so P9 stands for a priority whose escalation is not in
        // the list.
        execute("INSERT INTO Priority (Priority, Escalation) VALUES ('P9', 'GONE')");
        for (int n : {7, 8})
            execute("INSERT INTO Completed_Requests (RequestNo, Requested, Priority, Status, Description, UserId, "
                    "Personnel, RefNo, HoursWorked, RequestCost, Completed, ResolutionCode) VALUES (?, "
                    "#3/2/2026 10:00:00#, '1', 'Closed', ?, 'ALEE', ?, 'R-9', 3, 40, #3/3/2026 11:30:00#, 'FIXED')",
                    {n, QString("Closed %1").arg(n), n == 8 ? "Bob" : "Cy"});
        // The two activities add up to the totals already on the row: 1 + 2 = 3 hours, and 1 x 10
        // + 2 x 15 = 40.
        execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description, Duration, ChargeRate) "
                "VALUES (7, 1, 'Looked', 1, 10)");
        execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description, Duration, ChargeRate) "
                "VALUES (7, 2, 'Fixed', 2, 15)");
        allow(false);
    }
    // Acts as a user's pick from the list. Qt emits activated only for user interaction, not for
    // setCurrentIndex, so it is emitted by hand; without it the handlers bound to a pick would not
    // run. A text the list lacks is appended first, so the index is valid.
    static void choose(QComboBox* box, const QString& text)
    {
        int i = box->findText(text);
        if (i < 0) {
            box->addItem(text);
            i = box->findText(text);
        }
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // Reads the messages delivered to one address from the Mail folder under the test's data
    // folder. A failed sign-on gives an empty list, which the callers' size assertions then catch.
    QList<mail::IncomingMessage> inbox(const QString& address) const
    {
        mail::TransportConfig c;
        c.mailRoot = QDir(dataFolder()).filePath(QStringLiteral("Mail"));
        c.address = address;
        mail::Session s(c);
        QList<mail::IncomingMessage> out;
        if (s.signOn().ok())
            s.fetchUnread(out);
        return out;
    }
    // Gives each activity as "ActNo:Description" in number order, so one list comparison covers
    // the contents and the numbering together.
    QStringList activities(int number)
    {
        QStringList out;
        auto rs = readDb()->OpenRecordset("SELECT ActNo, Description FROM Request_Activities WHERE RequestNo=? ORDER BY ActNo",
                                          db::RecordsetType::Snapshot, {number});
        for (; !rs->AtEOF(); rs->MoveNext())
            out << rs->Text(0) + ":" + rs->Text(1);
        return out;
    }
    // The column name is put into the SQL text because a parameter can stand only for a value; the
    // request number is bound.
    QString stored(int number, const char* column)
    {
        return scalar(QString("SELECT %1 FROM Completed_Requests WHERE RequestNo = ?").arg(column), {number});
    }
};

// Activities are the request's work record, not its closed row: they are
// written for every user, while the totals they give stay on screen only.
TEST_F(CRequestWorkTest, ActivitiesAreWrittenForEveryUserButTheTotalsOnlyWithTheRight)
{
    // Both passes share one database, so each sets the stored totals at its start and puts the two
    // seeded activities back at its end.
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right);
        allow(right);
        execute("DELETE FROM Request_Activities WHERE RequestNo = 7 AND ActNo > 2");
        execute("UPDATE Completed_Requests SET HoursWorked = 3, RequestCost = 40 WHERE RequestNo = 7");
        CRequest& w = openOn(7);
        w.SSTab1()->setCurrentIndex(2);
        QString context;
        // The handler is registered before the click that opens the dialog. It copies the dialog's
        // context value out by reference, to be checked once the click has returned.
        script.Dialog(QStringLiteral("Activity"), [&](QWidget* widget) {
            auto* d = static_cast<orvane::Activity*>(widget);
            context = orvane::session().DialogValues[10];
            // Activation is delivered by hand if it has not happened yet, so that the
            // first-activation work is over before the boxes are filled.
            if (!d->FirstActivationDone())
                d->NotifyActivated();
            d->Description()->SetText("Checked again");
            d->Duration()->setText("1.5");
            d->ChargeRate()->setText("20");
            d->SaveDetails()->click();
        });
        w.ActivityButton(0)->click();
        EXPECT_EQ(context, "Complete");
        EXPECT_EQ(activities(7), (QStringList{"1:Looked", "2:Fixed", "3:Checked again"}));
        // The new activity adds 1.5 hours at 20: 3 + 1.5 = 4.5 hours, and 40 + 30 = 70.
        EXPECT_EQ(w.HoursWorked()->text(), "4.50");
        EXPECT_EQ(w.TotalCost()->text(), "$70.00");

        // Delete the first: asked first, No keeps it; Yes numbers the rest
        // 1, 2 again.
        w.Data2()->MoveFirst();
        answerNoToTheActivityDelete(w.ActivityButton(2));
        EXPECT_EQ(activities(7), (QStringList{"1:Looked", "2:Fixed", "3:Checked again"}));
        // The delete takes the current row of Data2, so the position is set again before the
        // second try.
        w.Data2()->MoveFirst();
        script.Answer(ui::Msg::Answer::Yes);
        w.ActivityButton(2)->click();
        EXPECT_EQ(activities(7), (QStringList{"1:Fixed", "2:Checked again"}));
        // Losing the first activity takes off 1 hour at 10, which leaves 3.5 hours and a cost of
        // 60.
        EXPECT_EQ(w.HoursWorked()->text(), "3.50");

        // Leaving the record is the moment its row would be stored. With the right the new totals
        // 3.5 and 60 reach the table; without it the row keeps 3 and 40, although the activities
        // themselves have changed.
        w.Data1()->MoveNext();
        EXPECT_EQ(stored(7, "HoursWorked"), right ? "3.5" : "3");
        EXPECT_EQ(stored(7, "RequestCost"), right ? "60" : "40");
        w.UnloadForm();
        execute("DELETE FROM Request_Activities WHERE RequestNo = 7");
        execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description, Duration, ChargeRate) "
                "VALUES (7, 1, 'Looked', 1, 10)");
        execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description, Duration, ChargeRate) "
                "VALUES (7, 2, 'Fixed', 2, 15)");
    }
}

TEST_F(CRequestWorkTest, AllocateTabKeepsWhatIsThereAndAsksNothing)
{
    CRequest& w = openOn(7);

    // A person flagged unavailable is taken without a question.
    w.Allocated()->clear();
    choose(w.Personnel(), "Away");
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_EQ(w.Personnel()->currentText(), "Away");
    // The work group and telephone come from the chosen person's Personnel row, and the time is
    // stamped because the box was cleared first.
    EXPECT_EQ(w.WorkGroup()->currentText(), "HW");
    EXPECT_EQ(w.PersonnelNo()->text(), "888");
    EXPECT_TRUE(db::jet::ParseDate(w.Allocated()->text()).has_value());

    // A work group stamps only an empty allocation time.
    const struct {
        const char* allocated;
        bool stamped;
    } stamps[] = {{"", true}, {"3/2/2026 10:30:00 AM", false}, {"later", false}};
    // The word "later" is no date and is still kept: what counts is whether the box is empty, not
    // whether it holds a valid time.
    for (const auto& c : stamps) {
        SCOPED_TRACE(c.allocated);
        w.Allocated()->setText(c.allocated);
        choose(w.WorkGroup(), "NET");
        if (c.stamped)
            EXPECT_TRUE(db::jet::ParseDate(w.Allocated()->text()).has_value());
        else
            EXPECT_EQ(w.Allocated()->text(), c.allocated);
    }

    // A priority fills an empty escalation id only with an entry of the
    // list, on a change and on a click, and never replaces one.
    const struct {
        const char* before;
        const char* priority;
        const char* after;
    } escalations[] = {{"", "P1", "ESC1"}, {"", "P9", ""}, {"ESC1", "P9", "ESC1"}};
    // The click pass picks from the list; the other types the priority key by key, so the box
    // passes through "P" before it holds "P1" or "P9".
    for (const bool click : {true, false}) {
        for (const auto& c : escalations) {
            SCOPED_TRACE(QString("%1 %2 %3").arg(click).arg(c.before, c.priority).toStdString());
            w.EscalationId()->SetText(c.before);
            if (click) {
                choose(w.Priority(), c.priority);
            } else {
                w.Priority()->setFocus();
                // Cleared first, or the typed characters would be added to the priority left by
                // the previous case.
                w.Priority()->lineEdit()->clear();
                QTest::keyClicks(w.Priority()->lineEdit(), c.priority);
            }
            EXPECT_EQ(w.EscalationId()->currentText(), c.after);
        }
    }
}

TEST_F(CRequestWorkTest, NoticesGoOutWithoutAnAuditRowAndTheAllocationOneWithoutItsReference)
{
    orvane::deskSettings().AutoRespondMsg = 1;
    CRequest& w = openOn(7);
    // The person is chosen first because the notice goes to whoever is on screen: Dan's Personnel
    // row names user DANU, whose Users row holds the address.
    choose(w.Personnel(), "Dan");
    w.Notifyf()->click();
    const auto toDan = inbox("dan@example.org");
    ASSERT_EQ(toDan.size(), 1);
    EXPECT_EQ(toDan[0].subject, "Service Request Allocation: 7");
    EXPECT_TRUE(toDan[0].noteText.contains("\r\nDescription: Closed 7\r\n"));
    // The row does hold the reference R-9, so its absence comes from the message's layout and not
    // from an empty value.
    EXPECT_FALSE(toDan[0].noteText.contains("Reference:")) << toDan[0].noteText.toStdString();

    w.Respondf()->click();
    const auto toUser = inbox("ann@example.org");
    ASSERT_EQ(toUser.size(), 1);
    EXPECT_EQ(toUser[0].subject, "Service Request No: 7");

    // Toolbar 5: the full request message to the user.
    script.Dialog(QStringLiteral("MsgDest"), [](QWidget* d) {
        d->findChild<QRadioButton*>(QStringLiteral("SendOption(0)"))->setChecked(true);
        d->findChild<QPushButton*>(QStringLiteral("okf"))->click();
    });
    w.toolbutton(5)->click();
    const auto again = inbox("ann@example.org");
    // The first message is counted again, so fetching the inbox earlier did not use it up.
    ASSERT_EQ(again.size(), 2);
    // The stored row still names Cy, so this line shows that the message is built from the boxes
    // on screen.
    EXPECT_TRUE(again[1].noteText.contains("\r\nPersonnel: Dan\r\n")) << again[1].noteText.toStdString();

    EXPECT_EQ(scalar("SELECT Count(*) FROM Request_AuditTrail"), "0");
}

TEST_F(CRequestWorkTest, CloseTabStampsAnUnresolvedRequestOnScreenOnly)
{
    // Only the resolution code is cleared. The completion time stays filled, so it is the missing
    // code that makes the request count as unresolved.
    execute("UPDATE Completed_Requests SET ResolutionCode = Null WHERE RequestNo = 8");
    CRequest& w = openOn(8);
    w.SSTab1()->setCurrentIndex(4);
    EXPECT_NE(w.Completed()->text(), "3/3/2026 11:30:00 AM");
    EXPECT_TRUE(db::jet::ParseDate(w.Completed()->text()).has_value());
    w.Data1()->MovePrevious();
    EXPECT_EQ(stored(8, "Completed"), "3/3/2026 11:30:00 AM") << "no right, nothing stored";

    // A resolved one keeps its time.
    w.SSTab1()->setCurrentIndex(0);
    // The tab was still at 4, and setting the same index again signals no change; going through 0
    // makes this a real switch on the resolved request.
    w.SSTab1()->setCurrentIndex(4);
    EXPECT_EQ(w.Completed()->text(), "3/3/2026 11:30:00 AM");
}

TEST_F(CRequestWorkTest, ToolbarAndTipsNameThisWindowsButtons)
{
    CRequest& w = openOn(7);
    w.show();
    // Lets the pending layout work run, so that the button positions measured below are final.
    QApplication::processEvents();
    // Refresh stands apart from the other buttons.
    const auto gapBefore = [&](int left, int right) {
        return w.toolbutton(right)->x() - w.toolbutton(left)->geometry().right();
    };
    EXPECT_GT(gapBefore(6, 11), gapBefore(5, 6) + 6);
    orvane::RecordToolTip* tips = w.ToolTips();
    const std::pair<QWidget*, const char*> cases[] = {
        {w.toolbutton(1), " Save current request"},
        {w.toolbutton(2), " Search for a request"},
        {w.toolbutton(3), " Filter request list"},
        {w.toolbutton(4), " Print current request"},
        {w.toolbutton(5), " Send message"},
        {w.toolbutton(6), " Show audit trail"},
        {w.toolbutton(9), " Undo changes to current request"},
        {w.toolbutton(11), " Refresh record list for this form"},
        {w.ActivityButton(0), " Add activity for current request"},
        {w.ActivityButton(1), " Edit current request activity"},
        {w.ActivityButton(2), " Delete current request activity"},
        {w.olebutton(), " Link object to current request"},
    };
    for (const auto& [button, caption] : cases) {
        SCOPED_TRACE(caption);
        // Hides the previous tip first, so each case arms from the same state and reads the
        // caption of its own button.
        tips->HideTip();
        tips->Arm(button, 10, 10);
        EXPECT_EQ(tips->Caption(tips->Kind()), caption);
    }
    tips->HideTip();
}

} // namespace
