/*
 * Drives the request window through the work on a request, from allocating a person and responding
 * to logging activities and completing it, and checks what each step shows, stores and sends. The
 * fixture seeds support people and end users with mail addresses, and notices are read back from
 * the mail folder or from a local SMTP process. Message boxes and the activity dialog are answered
 * by the script, so answers must be queued before the click that raises them. Both SaveRequest and
 * a move to another record save pending changes, and an allocation notice that is due goes out
 * with that save.
 */
#include "RequestsFixture.h"

#include "db/JetValue.h"
#include "desk/requests/Activity.h"
#include "mail/MailSession.h"
#include "mail/Mime.h"
#include "mail/TestServers.h"
#include "common/RecordToolTip.h"
#include "ui/Grid.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

using orvane::SRequest;

// The request window over the fixture's requests, with people who ask for
// notices and a workstation with mail but no transport set up.
class SRequestWorkTest : public testsupport::RequestsTest {
protected:
    // Dan is linked to user DANU, whose address receives his notices, and has AutoNotify on. Away
    // is flagged unavailable, and Loner has no work group. Request 2 gets ALEE as its user, so the
    // response message has someone to reach.
    void SetUp() override
    {
        RequestsTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the inserts would go on without a usable fixture.
        if (HasFatalFailure())
            return;
        orvane::deskSettings().MailType = QStringLiteral("MAPI");
        execute("INSERT INTO Users (UserId, UserName, MailAddress) VALUES ('DANU', 'Dan', 'dan@example.org')");
        execute("INSERT INTO Users (UserId, UserName, MailAddress) VALUES ('ALEE', 'Ann Lee', 'ann@example.org')");
        execute("INSERT INTO Work_Groups (WorkGroup, GroupName) VALUES ('HW', 'Hardware')");
        execute("INSERT INTO Personnel (Name, WorkGroup, Telephone, AutoNotify, UserId, Available) "
                "VALUES ('Dan', 'HW', '777', -1, 'DANU', -1)");
        execute("INSERT INTO Personnel (Name, WorkGroup, Telephone, AutoNotify, Available) "
                "VALUES ('Away', 'HW', '888', 0, 0)");
        execute("INSERT INTO Personnel (Name, AutoNotify, Available) VALUES ('Loner', 0, -1)");
        execute("UPDATE Current_Requests SET UserId='ALEE' WHERE RequestNo=2");
    }
    // A choice from a list: the Click of the box.
    static void choose(QComboBox* box, const QString& text)
    {
        // A text missing from the list is added first, so that there is an index to select.
        int i = box->findText(text);
        if (i < 0) {
            box->addItem(text);
            i = box->findText(text);
        }
        box->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // it is emitted by hand. The index is set before that, so a handler reading the box finds
        // the new text.
        emit box->activated(i);
    }
    SRequest& openOn(int number)
    {
        SRequest& w = open();
        // An EXPECT, because the fatal ASSERT macros can be used only in functions returning void.
        EXPECT_TRUE(w.GoToKey(QString::number(number)));
        return w;
    }
    // Reading does not use the messages up: a test may call this again and get a running total, as
    // the allocation test does with 1, 1 and then 2.
    QList<mail::IncomingMessage> inbox(const QString& address) const
    {
        mail::TransportConfig c;
        // The same Mail folder under the data folder that receives the notices while no transport
        // is set up.
        c.mailRoot = QDir(dataFolder()).filePath(QStringLiteral("Mail"));
        c.address = address;
        mail::Session s(c);
        QList<mail::IncomingMessage> out;
        // If the sign-on fails the list stays empty, and a test that expects mail then fails on
        // its count.
        if (s.signOn().ok())
            s.fetchUnread(out);
        return out;
    }
    // The activity dialog's answer: fill the new activity and save it.
    void addActivity(const QString& description, const QString& duration, const QString& rate)
    {
        // Captures by value because the handler runs later, at the click on the Add button, when
        // the arguments of this call are gone.
        script.Dialog(QStringLiteral("Activity"), [=](QWidget* w) {
            auto* d = static_cast<orvane::Activity*>(w);
            if (!d->FirstActivationDone())
                d->NotifyActivated();
            d->Description()->SetText(description);
            d->Duration()->setText(duration);
            d->ChargeRate()->setText(rate);
            d->SaveDetails()->click();
        });
    }
    QStringList activities(int number)
    {
        QStringList out;
        // Gives each activity as number and text, such as "2:Ordered parts", in number order, so
        // one comparison covers both the order and the renumbering.
        auto rs = readDb()->OpenRecordset("SELECT ActNo, Description FROM Request_Activities WHERE RequestNo=? ORDER BY ActNo",
                                          db::RecordsetType::Snapshot, {number});
        for (; !rs->AtEOF(); rs->MoveNext())
            out << rs->Text(0) + ":" + rs->Text(1);
        return out;
    }
};

} // namespace

// Walks through three choices in one visit: the person already stored, one with a work group and
// notices on, and one with neither.
TEST_F(SRequestWorkTest, ChoosingAPersonAllocatesOnceAndTheStoredOneChangesNothing)
{
    SRequest& w = openOn(2);   // allocated to Bob
    const QString allocatedBefore = w.Allocated()->text();
    // Bob is already on the request, so choosing him fills in his telephone number but must not
    // move the allocation time.
    choose(w.Personnel(), "Bob");
    EXPECT_EQ(w.Allocated()->text(), allocatedBefore) << "the person already stored";
    EXPECT_EQ(w.PersonnelNo()->text(), "555");

    // Dan is a real change: the time is stamped, his group and number are filled in, and his
    // AutoNotify makes a notice due at the next save.
    choose(w.Personnel(), "Dan");
    EXPECT_TRUE(db::jet::ParseDate(w.Allocated()->text()).has_value());
    EXPECT_EQ(w.WorkGroup()->currentText(), "HW");
    EXPECT_EQ(w.PersonnelNo()->text(), "777");
    EXPECT_EQ(w.LastAllocatedPerson, "Dan");
    EXPECT_TRUE(w.AllocationNoticeDue);

    // A person without a work group empties it and keeps the new time.
    const QString stamped = w.Allocated()->text();
    choose(w.Personnel(), "Loner");
    EXPECT_EQ(w.WorkGroup()->currentText(), "");
    EXPECT_EQ(w.Allocated()->text(), stamped);
    // Loner has AutoNotify off, so choosing him also withdraws the notice that was due for Dan.
    EXPECT_FALSE(w.AllocationNoticeDue);

    // Moving on forgets the visit.
    w.Data1()->MoveFirst();   // saves the change (no notice is due any more)
    // The remembered person and both notice flags belong to one visit to a record and must not
    // carry over to the next one.
    EXPECT_TRUE(w.LastAllocatedPerson.isEmpty());
    EXPECT_FALSE(w.AllocationNoticeDue);
    EXPECT_FALSE(w.AllocationNoticeSent);
}

TEST_F(SRequestWorkTest, UnavailablePersonAsksAndNoEmptiesTheBoxOnly)
{
    SRequest& w = openOn(1);
    // Declines the question that Away's Available value of 0 raises.
    script.Answer(ui::Msg::Answer::No);
    choose(w.Personnel(), "Away");
    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Selected support person is currently flagged as unavailable.\n\n"
                             "Are you sure that you want to allocate this request to the selected support person?");
    EXPECT_EQ(asked[0].title, "Allocate Service Request");
    EXPECT_EQ(asked[0].buttons, ui::Msg::Buttons::YesNo);
    // No takes back the name alone; the group and the time that came with the choice stay filled
    // in.
    EXPECT_EQ(w.Personnel()->currentText(), "");
    EXPECT_EQ(w.WorkGroup()->currentText(), "HW");
    EXPECT_TRUE(db::jet::ParseDate(w.Allocated()->text()).has_value());

    // On another request, typing the name in full and leaving the box takes
    // the same road without the question; typing alone stamps nothing.
    ASSERT_TRUE(w.GoToKey("3"));
    // Empties what a choice fills in, so that values found later can have come only from leaving
    // the box.
    w.Allocated()->clear();
    w.WorkGroup()->SetText("");
    // Drops the question from the first half; otherwise the check for no messages at the end would
    // find it.
    script.Clear();
    w.Personnel()->setFocus();
    w.Personnel()->lineEdit()->clear();
    QTest::keyClicks(w.Personnel()->lineEdit(), "Away");
    EXPECT_TRUE(w.Allocated()->text().isEmpty()) << "no stamp while typing";
    // Emitted directly in place of a focus change, to separate the end of the entry from the
    // typing before it.
    emit w.Personnel()->lineEdit()->editingFinished();
    EXPECT_EQ(w.WorkGroup()->currentText(), "HW");
    EXPECT_FALSE(w.Allocated()->text().isEmpty());
    EXPECT_TRUE(script.Messages().empty()) << "no availability question";
}

// The notice goes out at the save, once, and is received by the Maildir
// default when no transport is set up; the Notify button sends by hand.
TEST_F(SRequestWorkTest, AllocationNoticeAtTheSaveGoesToTheMaildirDefault)
{
    // Dan's AutoNotify makes the notice due when he is chosen, but it is the save that sends it.
    SRequest& w = openOn(1);
    choose(w.Personnel(), "Dan");
    ASSERT_TRUE(w.SaveRequest());
    const auto got = inbox("dan@example.org");
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].subject, "Service Request Allocation: 1");
    EXPECT_TRUE(got[0].noteText.contains("\r\nDescription: Request 1\r\n"));
    // Audit lines start with their kind, so filtering on "Message|" counts the notices and leaves
    // out the lines for changed fields.
    EXPECT_EQ(audit(1).filter("Message|").size(), 1) << audit(1).join(" / ").toStdString();
    EXPECT_TRUE(audit(1).contains("Message|Notification message sent to support person: Dan (HW)"));

    // A second saved change in the same visit sends nothing more.
    type(w.Notes(), "more");
    ASSERT_TRUE(w.SaveRequest());
    EXPECT_EQ(inbox("dan@example.org").size(), 1);

    // The button sends even though this visit's notice has already gone out, and writes its own
    // audit line.
    w.Notifyf()->click();
    EXPECT_EQ(inbox("dan@example.org").size(), 2);
    EXPECT_EQ(audit(1).filter("Message|").size(), 2);
}

TEST_F(SRequestWorkTest, AllocationNoticeAtTheSaveReachesARealSmtpServer)
{
    // The server runs on a separately installed package, so a machine without it skips the test
    // and does not fail.
    if (!SmtpProcess::available())
        GTEST_SKIP() << "aiosmtpd is not installed";
    const QString spool = m_dir.filePath("spool");
    // The folder has to exist before the server starts, as it is where the server is told to put
    // its mail.
    QDir().mkpath(spool);
    SmtpProcess server;
    ASSERT_TRUE(server.start(spool));
    // Written after the server has started, since its port is known only then, and before the
    // window opens and sends.
    for (const auto& [key, value] : QList<QPair<QString, QString>>{{"Transport", "smtp"},
                                                                   {"SmtpHost", "127.0.0.1"},
                                                                   {"SmtpPort", QString::number(server.port())},
                                                                   {"SmtpSecurity", "none"},
                                                                   {"Timeout", "5"}})
        orvane::WriteIniValue("MailTransport", key, value);
    SRequest& w = openOn(3);
    choose(w.Personnel(), "Dan");
    // Leaving request 3 saves it, which sends the notice just as SaveRequest does in the Maildir
    // test.
    w.Data1()->MovePrevious();   // the saved change
    const QList<QByteArray> got = server.received(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].contains("X-Envelope-To: dan@example.org\r\n"));
    mail::IncomingMessage in;
    // Parses the raw message again, so the subject is compared in its decoded form and not as
    // encoded header text.
    ASSERT_TRUE(mail::parseMessage(got[0], in).ok());
    EXPECT_EQ(in.subject, "Service Request Allocation: 3");
    EXPECT_EQ(audit(3).filter("Message|").size(), 1);
}

TEST_F(SRequestWorkTest, PriorityBringsItsEscalationAndColour)
{
    // P1 and P2 differ in both columns under test: each has its own escalation id, and P2 has no
    // colour.
    execute("INSERT INTO Priority (Priority, Escalation, Colour) VALUES ('P1', 'ESC1', 12)");
    execute("INSERT INTO Priority (Priority, Escalation, Colour) VALUES ('P2', 'ESC2', Null)");
    SRequest& w = openOn(1);
    // An id entered by hand, which the choice of P1 must not replace with ESC1.
    w.EscalationId()->SetText("MINE");
    choose(w.Priority(), "P1");
    EXPECT_EQ(w.EscalationId()->currentText(), "MINE") << "a chosen priority keeps an entered id";
    // Colour number 12 is shown as pure red.
    EXPECT_EQ(w.Shape1()->palette().color(QPalette::Window), QColor(255, 0, 0));
    w.Priority()->setFocus();
    w.Priority()->lineEdit()->clear();
    // No focus change or click follows the keys, so ESC2 arrives, and replaces MINE, while the
    // text is being typed.
    QTest::keyClicks(w.Priority()->lineEdit(), "P2");
    EXPECT_EQ(w.EscalationId()->currentText(), "ESC2") << "a typed priority brings its default";
    choose(w.Priority(), "P2");
    // A Null colour is shown as black, so the red of P1 does not stay behind.
    EXPECT_EQ(w.Shape1()->palette().color(QPalette::Window), QColor(0, 0, 0));
}

TEST_F(SRequestWorkTest, RespondMeasuresAndTellsTheUser)
{
    // Logged in the future: no business hours have passed yet.
    execute("UPDATE Current_Requests SET Requested=#1/5/2099 10:00:00# WHERE RequestNo=2");
    // Turns on the message to the end user; the click on Respond then both measures the time and
    // sends.
    orvane::deskSettings().AutoRespondMsg = 1;
    SRequest& w = openOn(2);
    w.Respondf()->click();
    EXPECT_EQ(w.ResponseTime()->text(), "0.00");
    // Request 2 belongs to ALEE, whose user row holds this address.
    const auto got = inbox("ann@example.org");
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].subject, "Service Request No: 2");
    EXPECT_TRUE(got[0].noteText.contains("\r\nAllocated to: Bob\r\nResponded At: "));
    // Compares the complete audit trail: the click has logged the message and nothing else so far.
    EXPECT_EQ(audit(2), QStringList{"Message|Message sent to end user: ALEE"});
}

// Checks the totals after each change of the list. They are worked out again from the activities,
// with the cost as the sum of duration times rate.
TEST_F(SRequestWorkTest, ActivitiesGiveHoursAndCostAndDeleteRenumbers)
{
    SRequest& w = openOn(1);
    w.SSTab1()->setCurrentIndex(2);
    // Queues the answer for one dialog, so each click on Add needs its own call before it.
    addActivity("Looked at it", "1.5", "10");
    w.ActivityButton(0)->click();
    addActivity("Ordered parts", "2", "20");
    w.ActivityButton(0)->click();
    EXPECT_EQ(w.HoursWorked()->text(), "3.50");
    // 1.5 hours at 10 and 2 hours at 20 give 15 + 40 = 55. The third activity adds 1 hour at 5,
    // which makes 60.
    EXPECT_EQ(w.TotalCost()->text(), "$55.00");
    addActivity("Fitted", "1", "5");
    w.ActivityButton(0)->click();
    EXPECT_EQ(activities(1), (QStringList{"1:Looked at it", "2:Ordered parts", "3:Fitted"}));

    // Delete the second: asked first, No keeps it.
    w.Data2()->MoveFirst();
    // Puts the grid's data on the second activity, the row that Delete works on.
    w.Data2()->MoveNext();
    answerNoToTheActivityDelete(w.ActivityButton(2));
    EXPECT_EQ(activities(1), (QStringList{"1:Looked at it", "2:Ordered parts", "3:Fitted"}));
    EXPECT_EQ(w.TotalCost()->text(), "$60.00");

    // Yes: the third becomes 2, and the next add is 3.
    w.Data2()->MoveFirst();
    // Goes to the second row again, so as not to depend on where the declined delete left the
    // data.
    w.Data2()->MoveNext();
    script.Answer(ui::Msg::Answer::Yes);
    w.ActivityButton(2)->click();
    EXPECT_EQ(activities(1), (QStringList{"1:Looked at it", "2:Fitted"}));
    EXPECT_EQ(w.HoursWorked()->text(), "2.50");
    // Without the 40 for the parts, 15 + 5 remain, and the hours fall from 4.5 to 2.5.
    EXPECT_EQ(w.TotalCost()->text(), "$20.00");
    addActivity("Tested", "0.5", "10");
    w.ActivityButton(0)->click();
    EXPECT_EQ(activities(1), (QStringList{"1:Looked at it", "2:Fitted", "3:Tested"}));

    // The hours and cost are stored with the request.
    ASSERT_TRUE(w.SaveRequest());
    // 1.5 + 1 + 0.5 hours, and 15 + 5 + 5 for the cost; both are stored as plain numbers without
    // the format of the boxes.
    EXPECT_EQ(scalar("SELECT HoursWorked FROM Current_Requests WHERE RequestNo=1"), "3");
    EXPECT_EQ(scalar("SELECT RequestCost FROM Current_Requests WHERE RequestNo=1"), "25");
}

TEST_F(SRequestWorkTest, ActivityButtonsRefuse)
{
    SRequest& w = openOn(1);
    w.SSTab1()->setCurrentIndex(2);
    struct Row {
        // Button 0 adds, 1 edits and 2 deletes.
        int button;
        const char* text;
        const char* title;
    };
    const Row rows[] = {
        {1, "Unable to edit activity.  There are no activities currently selected.\n\n"
            "Click Add button to add new activity to this request.", "Edit Request Activity"},
        {2, "Unable to delete activity.  There are no activities currently selected.\n\n"
            "Click Add button to add new activity to this request.", "Delete Request Activity"},
    };
    for (const Row& row : rows) {
        // Clearing for each row keeps the message count at one and index 0 on the current row's
        // message.
        script.Clear();
        script.Answer(ui::Msg::Answer::Ok);
        w.ActivityButton(row.button)->click();
        const auto shown = script.Messages();
        ASSERT_EQ(shown.size(), 1u) << row.button;
        EXPECT_EQ(shown[0].text, row.text);
        EXPECT_EQ(shown[0].title, row.title);
        EXPECT_EQ(w.TotalCost()->text(), "$0.00") << "the cost is recomputed all the same";
    }
    // The button's timed tip does not stay up over what the button shows.
    w.ToolTips()->Arm(w.ActivityButton(1), 100, 100);
    // Shows the tip at once, without waiting for its timer.
    w.ToolTips()->ShowToolTip();
    // The tip must be up before the click, or finding it gone afterwards would prove nothing.
    ASSERT_TRUE(w.ToolTips()->Panel()->isVisible());
    script.Clear();
    script.Answer(ui::Msg::Answer::Ok);
    w.ActivityButton(1)->click();
    EXPECT_FALSE(w.ToolTips()->Panel()->isVisible());

    // A request not yet saved cannot get activities, whatever the button.
    w.AddNewRequest();
    // All three buttons give the same message under the Add title, so the check for an unsaved
    // request comes before the one for a selected activity.
    for (int button = 0; button < 3; ++button) {
        script.Clear();
        script.Answer(ui::Msg::Answer::Ok);
        w.ActivityButton(button)->click();
        const auto shown = script.Messages();
        ASSERT_EQ(shown.size(), 1u) << button;
        EXPECT_EQ(shown[0].text, "Unable to add new activity.\n\nYou must first save the current request.");
        EXPECT_EQ(shown[0].title, "Add Activity");
    }
}

TEST_F(SRequestWorkTest, CloseTabStampsCompletionAndLeadTime)
{
    SRequest& w = openOn(1);
    ASSERT_TRUE(w.Completed()->text().isEmpty());
    // Entering this tab is what fills in the completion time and the figures that depend on it.
    w.SSTab1()->setCurrentIndex(4);
    EXPECT_TRUE(db::jet::ParseDate(w.Completed()->text()).has_value());
    EXPECT_FALSE(w.LeadTime()->text().isEmpty());
    // The down flag is not set yet, so no down time is counted although a lead time is shown.
    EXPECT_EQ(w.DownTime()->text(), "0.00");

    // With a resolution code and a completion time the tab keeps the time.
    w.Completed()->setText("3/3/2026 11:30:00 AM");
    w.ResolutionCode()->SetText("FIXED");
    // The work is done on entering the tab, so the test has to leave it and come back for the new
    // values to count.
    w.SSTab1()->setCurrentIndex(0);
    w.DownFlag()->setChecked(true);
    w.SSTab1()->setCurrentIndex(4);
    EXPECT_EQ(w.Completed()->text(), "3/3/2026 11:30:00 AM");
    // 2026-03-02 10:00 Monday to Tuesday 11:30: 7 + 2.5 hours.
    EXPECT_EQ(w.LeadTime()->text(), "9.50");
    // With the flag set, the down time covers the same business hours as the lead time, counted
    // from 9:00 to 17:00.
    EXPECT_EQ(w.DownTime()->text(), "9.50");

    // "." is now; a text that is no date is refused.
    QApplication::setActiveWindow(&w);
    w.Completed()->setFocus();
    w.Completed()->setText(".");
    w.Resolution()->setFocus();
    EXPECT_TRUE(db::jet::ParseDate(w.Completed()->text()).has_value());
    // Queued before the focus moves, since the refusal appears during setFocus.
    script.Answer(ui::Msg::Answer::Ok);
    w.Completed()->setFocus();
    w.Completed()->setText("soon");
    w.Resolution()->setFocus();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "The entered date/time is invalid.  Please try again.");
    EXPECT_EQ(w.Completed()->text(), "soon") << "kept for the user to correct";
    // Puts a valid time back, so that a later focus change has nothing left to refuse.
    w.Completed()->setText("3/3/2026 11:30:00 AM");
}

// Stored figures show in their forms, and merely showing them changes nothing.
TEST_F(SRequestWorkTest, StoredTimesAndCostShowInTheirFormsWithoutAChange)
{
    execute("UPDATE Current_Requests SET LeadTime=9.5, DownTime=0, ResponseTime=0.25, HoursWorked=3.5, "
            "RequestCost=55 WHERE RequestNo=2");
    SRequest& w = openOn(2);
    EXPECT_EQ(w.LeadTime()->text(), "9.50");
    EXPECT_EQ(w.DownTime()->text(), "0.00");
    EXPECT_EQ(w.ResponseTime()->text(), "0.25");
    EXPECT_EQ(w.HoursWorked()->text(), "3.50");
    EXPECT_EQ(w.TotalCost()->text(), "$55.00");
    // Leaving the record would save a pending change and write audit lines, so an empty trail
    // shows that formatting 55 as $55.00 did not count as an edit.
    w.Data1()->MoveFirst();
    EXPECT_EQ(count("Request_AuditTrail"), 0);
    EXPECT_EQ(scalar("SELECT RequestCost FROM Current_Requests WHERE RequestNo=2"), "55");
}
