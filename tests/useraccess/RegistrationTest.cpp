/*
 * Drives the request and requisition registration windows from the main window's first button down
 * to the stored rows and counters. registerWith() opens a window and passes it to a lambda, which
 * fills in fields and presses the buttons; the test then reads the database. The fixture leaves
 * the counters at 7 and 4, so a first success takes number 8 or 5. A refused, failed or cancelled
 * registration has to leave rows and counters as they were.
 */
#include "UserAccessFixture.h"

#include "ui/BoundCheck.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "useraccess/RegReq.h"
#include "useraccess/RegisterRequest.h"

#include <QPushButton>

namespace {

using orvane::useraccess::RegReq;
using orvane::useraccess::RegisterRequest;
using testsupport::UserAccessTest;

// Adds opening the registration windows and reading single columns. The two-argument request()
// here reads a column and hides the base class's request(), which inserts a row, so a test that
// wants to insert one must qualify the call.
class RegistrationTest : public UserAccessTest {
protected:
    // Presses "&New Request" (or "&New Requisition") and lets act work the
    // window that opens.
    template <class Window>
    void registerWith(const std::function<void(Window&)>& act)
    {
        // Keeps a main window that the test has already started, because starting another would
        // lose its table choice. Without one it is started here, so settings have to be written
        // before the first call.
        auto& w = m_main ? *m_main : start();
        // The window type only selects the name to script. Which window really opens depends on
        // the table chosen in the main window, so ChooseTable(1) must come before RegReq is used.
        script.Dialog(std::is_same_v<Window, RegReq> ? "RegReq" : "register", [&](QWidget* shown) {
            auto* window = static_cast<Window*>(shown);
            activate(window);
            act(*window);
        });
        w.CmdButton(0)->click();
    }
    QString column(const QString& table, const QString& key, int number, const QString& column)
    {
        auto rs = readDb()->OpenRecordset(QString("SELECT [%1] FROM %2 WHERE %3 = ?").arg(column, table, key),
                                          db::RecordsetType::Snapshot, {number});
        if (rs->AtEOF())
            return "<none>";
        return rs->Value(0).isNull() ? "<null>" : rs->Text(0);
    }
    QString request(int number, const QString& name) { return column("Current_Requests", "RequestNo", number, name); }
    QString requisition(int number, const QString& name) { return column("Requisitions", "RequisitionNo", number, name); }
};

TEST_F(RegistrationTest, ARegisteredRequestTakesTheCountersNumberAndTheUsersDefaults)
{
    QStringList lists;
    registerWith<RegisterRequest>([&](RegisterRequest& r) {
        EXPECT_EQ(r.Caption(), "Register New Request");
        EXPECT_EQ(r.userid()->text(), "rpatel");
        EXPECT_EQ(r.contact()->text(), "Ravi Patel");
        EXPECT_EQ(r.telephone()->text(), "x3310");
        EXPECT_EQ(r.Department()->currentText(), "OPS");
        EXPECT_EQ(r.SubDept()->currentText(), "OPS-WH");
        EXPECT_EQ(r.Location()->currentText(), "WH1");
        EXPECT_TRUE(r.NotifyUser()->isChecked());
        // Focus can be demanded only of an active window, and not every platform running the tests
        // activates one.
        EXPECT_TRUE(r.requesttype()->hasFocus() || !r.isActiveWindow());
        // Joins each list into one string for comparison. The fixture inserts OPS before FIN, so
        // the expected "FIN,OPS" checks the order as well as the entries.
        for (QComboBox* box : {static_cast<QComboBox*>(r.requesttype()), static_cast<QComboBox*>(r.Department())}) {
            QStringList entries;
            for (int i = 0; i < box->count(); ++i)
                entries << box->itemText(i);
            lists << entries.join(",");
        }
        r.requesttype()->SetText("HARDWARE");
        r.Priority()->SetText("2-HIGH");
        type(r.Description(), "Badge reader dead");
        r.Register()->click();
    });
    // The lists hold column 0 of every row of their tables.
    EXPECT_EQ(lists, QStringList({"HARDWARE,SOFTWARE", "FIN,OPS"}));
    // The counter went from 7 to 8, and the same 8 is the key of the new row.
    EXPECT_EQ(counter("Current_Requests"), "8");
    EXPECT_EQ(request(8, "UserId"), "rpatel");
    EXPECT_EQ(request(8, "Status"), "new");
    EXPECT_EQ(request(8, "Description"), "Badge reader dead");
    EXPECT_EQ(request(8, "RequestType"), "HARDWARE");
    EXPECT_EQ(request(8, "Priority"), "2-HIGH");
    EXPECT_EQ(request(8, "Department"), "OPS");
    EXPECT_EQ(request(8, "Sub-Department"), "OPS-WH");
    EXPECT_EQ(request(8, "Location"), "WH1");
    EXPECT_EQ(request(8, "Contact"), "Ravi Patel");
    EXPECT_EQ(request(8, "Telephone"), "x3310");
    EXPECT_EQ(request(8, "NotifyUser"), "True");
    EXPECT_NE(request(8, "Requested"), "<null>");
    // A time of day here would start the escalation clock at 1899-12-30.
    EXPECT_EQ(request(8, "LastEscalated"), "<null>");
    EXPECT_EQ(count("Request_AuditTrail"), 0);
    // The list shows the new request at once.
    EXPECT_EQ(listed(), QStringList({"5", "7", "8"}));
}

TEST_F(RegistrationTest, AUserWithoutAUsersRowChoosesADepartmentAndNotifyMaySayNo)
{
    // "guest" has no Users row, so the window has no defaults to offer and the department stays
    // empty.
    setting("NetUser", "guest");
    int told = 0;
    registerWith<RegisterRequest>([&](RegisterRequest& r) {
        EXPECT_EQ(r.contact()->text(), "");
        EXPECT_EQ(r.telephone()->text(), "");
        EXPECT_EQ(r.Department()->currentText(), "");
        EXPECT_FALSE(r.NotifyUser()->isChecked());
        r.requesttype()->SetText("SOFTWARE");
        type(r.Description(), "Need a licence");
        script.Answer(ui::Msg::Answer::Ok);
        r.Register()->click();
        // Counted between the two presses: the first lacks a department and gives the message, and
        // the final count of 1 belongs to that press alone.
        told = int(script.Messages().size());
        EXPECT_TRUE(r.isVisible());
        r.Department()->SetText("FIN");
        r.Register()->click();
    });
    EXPECT_EQ(told, 1);
    EXPECT_EQ(request(8, "UserId"), "guest");
    EXPECT_EQ(request(8, "Department"), "FIN");
    EXPECT_EQ(request(8, "NotifyUser"), "False");
    // A contact left empty is stored as Null, not as an empty string.
    EXPECT_EQ(request(8, "Contact"), "<null>");
}

TEST_F(RegistrationTest, ValidationNamesTheFirstMissingFieldAndWritesNothing)
{
    struct Case {
        const char* name;
        const char* description;
        const char* type;
        const char* department;
        const char* message;
        const char* focus;
    };
    // The cases follow the order of the checks: description, request type, department. The first
    // leaves all three empty and still expects only the description message, so checking stops at
    // the first gap.
    const Case cases[] = {
        {"all three missing: only the description", "", "", "", "Unable to register request. You must supply a description!",
         "Description"},
        {"no request type", "Broken", "", "", "Unable to register request. You must specify a request type!",
         "requesttype"},
        {"no department", "Broken", "HARDWARE", "", "Unable to register request. You must specify a department!",
         "Department"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the messages of the case before, so that the count of 1 below holds for each case
        // by itself.
        script.Clear();
        QString focused;
        registerWith<RegisterRequest>([&](RegisterRequest& r) {
            r.Department()->SetText(QString());
            r.requesttype()->SetText(QString::fromLatin1(c.type));
            // The department is empty in every case, which overrides the OPS that the user's row
            // fills in.
            r.Department()->SetText(QString::fromLatin1(c.department));
            if (*c.description)
                type(r.Description(), QString::fromLatin1(c.description));
            script.Answer(ui::Msg::Answer::Ok);
            r.Register()->click();
            QWidget* focus = r.focusWidget();
            // Focus may rest on an unnamed inner part of a field, such as the edit line of a combo
            // box. Climbing to the nearest named parent gives the name of the field; with no focus
            // at all the result is empty and the comparison fails.
            while (focus && focus->objectName().isEmpty())
                focus = focus->parentWidget();
            focused = focus ? focus->objectName() : QString();
            // Closes the window so that the click in registerWith() returns and the next case gets
            // a fresh one.
            r.Cancelf()->click();
        });
        ASSERT_EQ(script.Messages().size(), 1u);
        EXPECT_EQ(script.Messages()[0].text, c.message);
        EXPECT_EQ(script.Messages()[0].title, "Register Request");
        EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::None);
        EXPECT_EQ(focused, c.focus);
        EXPECT_EQ(count("Current_Requests"), 3);
        EXPECT_EQ(counter("Current_Requests"), "7");
    }
}

TEST_F(RegistrationTest, CancelAfterTypingWritesNothingAndTakesNoNumber)
{
    registerWith<RegisterRequest>([&](RegisterRequest& r) {
        r.requesttype()->SetText("HARDWARE");
        type(r.Description(), "Changed my mind");
        r.Cancelf()->click();
    });
    // The main window exists by now because the first registerWith() started it. Choosing table 1
    // makes the same button open the requisition window.
    m_main->ChooseTable(1);
    registerWith<RegReq>([&](RegReq& r) {
        type(r.Description(), "Changed my mind too");
        QTest::keyClick(&r, Qt::Key_Escape);
    });
    EXPECT_EQ(count("Current_Requests"), 3);
    EXPECT_EQ(count("Requisitions"), 2);
    // Both counters stand where the fixture put them, so opening a window and typing in it draws
    // no number.
    EXPECT_EQ(counter("Current_Requests"), "7");
    EXPECT_EQ(counter("Requisitions"), "4");
}

TEST_F(RegistrationTest, AFailedSaveGivesTheNumberBackAndKeepsTheRowForAnotherTry)
{
    // A column the window does not fill, made required: the save fails
    // after the number was taken.
    m_db->SetFieldRequired("Current_Requests", "Notes", true);
    QString failure;
    bool open = false;
    QString counterAfterFailure;
    registerWith<RegisterRequest>([&](RegisterRequest& r) {
        r.requesttype()->SetText("HARDWARE");
        type(r.Description(), "Keeps its text");
        script.Answer(ui::Msg::Answer::Ok);
        r.Register()->click();
        // A failing ASSERT leaves only this lambda; the test body after registerWith() still runs.
        ASSERT_EQ(script.Messages().size(), 1u);
        failure = script.Messages()[0].text;
        EXPECT_EQ(script.Messages()[0].title, "Register New Service Request");
        EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::Exclamation);
        open = r.isVisible();
        // Read before the second press, which moves the counter on to 8.
        counterAfterFailure = counter("Current_Requests");
        EXPECT_EQ(r.Description()->toPlainText(), "Keeps its text");
        // With the requirement lifted while the window is still open, the second press saves the
        // same text without anything being typed again.
        m_db->SetFieldRequired("Current_Requests", "Notes", false);
        r.Register()->click();
    });
    EXPECT_TRUE(failure.startsWith("An error occurred while trying to register a new service request.\n\n"))
        << failure.toStdString();
    // Anything longer than the fixed opening means that the message also gives a reason.
    EXPECT_GT(failure.size(), int(strlen("An error occurred while trying to register a new service request.\n\n")));
    EXPECT_TRUE(open);
    EXPECT_EQ(counterAfterFailure, "7");
    EXPECT_EQ(request(8, "Description"), "Keeps its text");
    // Number 8 was given back after the failure and drawn again, so the two tries leave no gap.
    EXPECT_EQ(counter("Current_Requests"), "8");
    EXPECT_EQ(count("Current_Requests"), 4);
}

TEST_F(RegistrationTest, NumbersThatRowsAddedByHandHoldAreSteppedOver)
{
    // The counter still says 7 while rows 8 and 9 exist. Registration has to pass over both, store
    // the row as 10 and leave the counter at 10, so that the next draw does not meet them again.
    UserAccessTest::request(8, "jbrown", "Added by hand", "HARDWARE", QString());
    UserAccessTest::request(9, "jbrown", "Added by hand", "HARDWARE", QString());
    registerWith<RegisterRequest>([&](RegisterRequest& r) {
        r.requesttype()->SetText("HARDWARE");
        type(r.Description(), "After the gap");
        r.Register()->click();
    });
    EXPECT_EQ(request(10, "Description"), "After the gap");
    EXPECT_EQ(request(8, "Description"), "Added by hand");
    EXPECT_EQ(counter("Current_Requests"), "10");
}

TEST_F(RegistrationTest, ACounterWithoutANumberRefusesTheRegistrationAsTheDeskDoes)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> release;
    };
    // Declared outside the cases because one lambda opens this connection and another closes it;
    // both capture it by reference.
    std::shared_ptr<db::Database> holder;
    // The first case sets the counter to the largest signed 32-bit value, which leaves no next
    // number. The second keeps the counter row in another connection's open transaction, and
    // writing the same 7 is enough to lock it.
    const Case cases[] = {
        {"a counter at the top of its range", [&] { counterAt("Current_Requests", 2147483647); },
         [&] { counterAt("Current_Requests", 7); }},
        {"a counter another program keeps locked",
         [&] {
             // Shortens the wait for the locked counter so the test does not sit out the usual
             // limit. TearDown() restores it.
             orvane::SetCounterWaitLimit(200);
             holder = openDb();
             holder->BeginTrans();
             holder->Execute("UPDATE Counters SET LastNumber = 7 WHERE FileName = 'Current_Requests'");
         },
         [&] {
             holder->Rollback();
             holder->Close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.Clear();
        c.arrange();
        bool open = false;
        registerWith<RegisterRequest>([&](RegisterRequest& r) {
            r.requesttype()->SetText("HARDWARE");
            type(r.Description(), "Numberless");
            script.Answer(ui::Msg::Answer::Ok);
            r.Register()->click();
            open = r.isVisible();
            r.Cancelf()->click();
        });
        // Comes before the assertions, since a failing ASSERT_EQ would leave the test with the
        // other connection's transaction still open.
        c.release();
        ASSERT_EQ(script.Messages().size(), 1u);
        EXPECT_EQ(script.Messages()[0].text, "An error occurred while trying to register a new service request.\n\n"
                                             "No request number could be drawn from the counter Current_Requests.");
        EXPECT_EQ(script.Messages()[0].title, "Register New Service Request");
        EXPECT_TRUE(open);
        // Covers two wrong outcomes at once: a row stored under number 0 and the typed text stored
        // under some other number.
        EXPECT_EQ(count("Current_Requests", "RequestNo = 0 Or Description = 'Numberless'"), 0);
    }
}

TEST_F(RegistrationTest, ARequisitionIsRegisteredUnderTheRequisitionCounter)
{
    // The choice made here survives because registerWith() reuses this main window.
    start().ChooseTable(1);
    registerWith<RegReq>([&](RegReq& r) {
        EXPECT_EQ(r.Caption(), "Register New Purchase Requisition");
        EXPECT_EQ(r.userid()->text(), "rpatel");
        EXPECT_EQ(r.contact()->text(), "Ravi Patel");
        EXPECT_EQ(r.Department()->currentText(), "OPS");
        EXPECT_EQ(r.Priority()->currentText(), "");
        type(r.Description(), "A second monitor");
        r.Register()->click();
    });
    EXPECT_EQ(counter("Requisitions"), "5");
    EXPECT_EQ(requisition(5, "UserId"), "rpatel");
    EXPECT_EQ(requisition(5, "Status"), "new");
    // The window's description goes into the Comments column of a requisition.
    EXPECT_EQ(requisition(5, "Comments"), "A second monitor");
    EXPECT_EQ(requisition(5, "Department"), "OPS");
    EXPECT_EQ(requisition(5, "Location"), "WH1");
    EXPECT_EQ(requisition(5, "Priority"), "<null>");
    EXPECT_NE(requisition(5, "Raised"), "<null>");
    // Requisition 4 belongs to another user, so the new 5 follows 3 in the list.
    EXPECT_EQ(listed(), QStringList({"3", "5"}));
}

TEST_F(RegistrationTest, RequisitionValidationAndAFailedSaveThatKeepsTheWindowOpen)
{
    setting("NetUser", "guest");
    start().ChooseTable(1);
    m_db->SetFieldRequired("Requisitions", "Notes", true);
    std::vector<QString> texts;
    QString counterAfterFailure;
    registerWith<RegReq>([&](RegReq& r) {
        EXPECT_EQ(r.contact()->text(), "");
        // One answer for each of the first three presses: no description, no department, and the
        // save that fails on the required column. The fourth press succeeds and needs none.
        script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok);
        r.Register()->click();
        type(r.Description(), "Headset");
        r.Register()->click();
        r.Department()->SetText("FIN");
        r.Register()->click();
        EXPECT_TRUE(r.isVisible());
        counterAfterFailure = counter("Requisitions");
        m_db->SetFieldRequired("Requisitions", "Notes", false);
        r.Register()->click();
    });
    for (const auto& asked : script.Messages())
        texts.push_back(asked.text.section('\n', 0, 0) + "|" + asked.title);
    EXPECT_EQ(texts, (std::vector<QString>{
                         "Unable to register requisition. You must supply a description!|Register Requisition",
                         "Unable to register requisition. You must specify a department!|Register Requisition",
                         "An error occurred while trying to register a new purchase requisition.|"
                         "Register New Purchase Requisition"}));
    // The failed save gave 5 back, so the last press could use it for the row checked next.
    EXPECT_EQ(counterAfterFailure, "4");
    EXPECT_EQ(requisition(5, "Comments"), "Headset");
    EXPECT_EQ(count("Requisitions"), 3);
}

} // namespace
