// The request's end user: the user id box, its look-up buttons, the user's
// details and warning, the user's outstanding requests, and the custom
// columns on the Notes tab.
#include "RequestsFixture.h"

#include "common/FindValue.h"
#include "common/SelList.h"
#include "db/Recordset.h"
#include "db/TableDef.h"
#include "ui/Twips.h"

#include <QGridLayout>
#include <cctype>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using orvane::SRequest;
using testsupport::RequestsTest;

namespace {

// Seeds four users whose gaps drive the tests: ann1 has each column filled, with a warning and
// priority 2; bob2 has no sub-department, network id, priority or warning; o'neil carries a quote
// in the key; noname has an empty name. Request 1 belongs to bob2, 2 and 3 to ann1 and 4 to
// o'neil, which leaves noname without a request.
class RequestUsersTest : public RequestsTest {
protected:
    void SetUp() override
    {
        // Must come first: the updates below change requests 1 to 3, which are not inserted here
        // but expected to be there already.
        RequestsTest::SetUp();
        // The value finder takes its first text from the main window's tag.
        m_main.setObjectName("MainForm");
        m_main.LoadForm();
        // The long names are what the labels beside the code boxes show: ann1's FIN, PAY and HQ
        // appear as Finance, Payroll and Head Office.
        execute("INSERT INTO Departments (Department, DepartmentName) VALUES ('FIN', 'Finance')");
        execute("INSERT INTO Departments (Department, DepartmentName) VALUES ('IT', 'Systems')");
        execute("INSERT INTO [Sub-Departments] ([Sub-Department], Department, SubDepartmentName) "
                "VALUES ('PAY', 'FIN', 'Payroll')");
        execute("INSERT INTO Locations (Location, LocationName) VALUES ('HQ', 'Head Office')");
        execute("INSERT INTO Locations (Location, LocationName) VALUES ('W2', 'Warehouse')");
        addUser({"ann1", "Ann Lee", "FIN", "PAY", "HQ", "555-0101", "alee", true, "2", "Calls before 9 only"});
        addUser({"bob2", "Bob Ray", "IT", "", "W2", "555-0202", "", false, "", ""});
        addUser({"o'neil", "Pat O'Neil", "IT", "", "HQ", "555-0303", "", false, "", ""});
        addUser({"noname", "", "IT", "", "", "", "", false, "", ""});
        execute("UPDATE Current_Requests SET UserId = 'bob2' WHERE RequestNo = 1");
        execute("UPDATE Current_Requests SET UserId = 'ann1' WHERE RequestNo IN (2, 3)");
        // Request 3's own contact and department differ from ann1's Ann Lee and FIN, so a test can
        // tell boxes refilled from the user from boxes that were left alone.
        execute("UPDATE Current_Requests SET Contact = 'Ann L', Department = 'IT' WHERE RequestNo = 3");
        execute("INSERT INTO Current_Requests (RequestNo, Requested, Priority, Status, Description, UserId) "
                "VALUES (4, #3/3/2026 9:00:00#, '1', 'Open', 'Request 4', 'o''neil')");
        // Keeps the counter level with the highest number inserted by hand, so that the next
        // request saved through the window becomes 5 and does not collide with 4.
        setCounter(4);
    }

    // A member rather than a local, so that the form still exists when a test opens the finder
    // after SetUp has returned.
    ui::Form m_main;

    struct User {
        const char* id;
        const char* name;
        const char* department;
        const char* subDepartment;
        const char* location;
        const char* telephone;
        const char* networkId;
        bool autoNotify;
        const char* priority;
        const char* warning;
    };
    void addUser(const User& u)
    {
        // The values are bound as parameters, so o'neil can be passed as it is, while the literal
        // insert of request 4 has to double the quote. The list must follow the column order of
        // the statement.
        execute("INSERT INTO Users (UserId, UserName, Department, [Sub-Department], Location, Telephone, NetworkId, "
                "AutoNotify, Priority, UserWarning) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {u.id, u.name, u.department, u.subDepartment, u.location, u.telephone, u.networkId, u.autoNotify,
                 u.priority, u.warning});
    }

    // Sends the focus-out event straight to the box, so the box need not have the focus. sendEvent
    // handles the event before it returns, so the messages and dialogs raised by leaving run
    // inside this call and their answers have to be queued before it.
    static void leave(QWidget* box)
    {
        QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &event);
        QApplication::processEvents();
    }

    // The contact boxes as one line, to compare in one go.
    static QString contactBoxes(const SRequest& w)
    {
        // An empty box leaves its place empty between two bars, so a missing value cannot shift
        // the others: bob2 gives bob2|Bob Ray|555-0202|IT||W2, with nothing for the
        // sub-department.
        return QStringList{w.UserId()->text(),     w.Contact()->text(),    w.Telephone()->text(),
                           w.Department()->Text(), w.SubDept()->Text(),    w.Location()->Text(),
                           w.Priority()->Text(),   w.NetworkId()->text(),
                           w.Check1()->isChecked() ? "notify" : "-"}
            .join('|');
    }

    // The request numbers a pick list offers.
    static QStringList listed(orvane::SelList& list)
    {
        QStringList numbers;
        // The recordset belongs to the dialog's own data control, so reading it moves the row the
        // dialog is on. Without a recordset the list counts as empty.
        db::Recordset* rs = list.Data1()->Recordset();
        if (!rs)
            return numbers;
        for (rs->MoveFirst(); !rs->AtEOF(); rs->MoveNext())
            numbers << rs->Text("RequestNo");
        // Puts the dialog back on its first row. The loop leaves it past the end, and a Select
        // click that follows needs a current row.
        rs->MoveFirst();
        return numbers;
    }
};

// Follows the whole chain set off by leaving the user box on a new request: look-up, warning,
// offer, pick list and the jump to the chosen request.
TEST_F(RequestUsersTest, TypingAUserOnANewRequestFillsTheContactWarnsAndOffersTheUsersOpenRequests)
{
    SRequest& w = open();
    w.AddNewRequest();
    ASSERT_TRUE(w.IsAdding());
    type(w.UserId(), "ann1");
    QStringList offered;
    // Queued in the order the prompts come: Ok for the warning, then Yes for the offer, which
    // opens the list.
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Yes);
    // The handler runs while leave() is still working, so it may capture the local by reference,
    // and the list is filled once leave() returns.
    script.Dialog("SelList", [&](QWidget* shown) {
        auto* list = static_cast<orvane::SelList*>(shown);
        // Makes sure the dialog's first activation has been handled before its contents are read,
        // without setting it off twice.
        if (!list->FirstActivationDone())
            list->NotifyActivated();
        EXPECT_EQ(list->windowTitle(), "Outstanding requests found for user: ann1");
        offered = listed(*list);
        // Request 3 is the second row, so ending on it shows that the selected row counts and not
        // simply the first.
        list->Data1()->FindFirst("RequestNo=3");
        list->Selectf()->click();
    });
    leave(w.UserId());

    ASSERT_EQ(script.Messages().size(), 2u);
    EXPECT_EQ(script.Messages()[0].title, "User Warning");
    EXPECT_EQ(script.Messages()[0].text, "Calls before 9 only");
    EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::Exclamation);
    EXPECT_EQ(script.Messages()[1].title, "Outstanding Requests for User");
    EXPECT_EQ(script.Messages()[1].text,
              "There are 2 outstanding requests for the selected user.\n\nWould you like to view them now?");
    EXPECT_EQ(script.Messages()[1].buttons, ui::Msg::Buttons::YesNo);
    EXPECT_EQ(script.Messages()[1].icon, ui::Msg::Icon::Question);
    EXPECT_EQ(offered, (QStringList{"2", "3"}));
    // The new request is dropped without a question and the chosen one shown.
    EXPECT_FALSE(w.IsAdding());
    EXPECT_EQ(w.RequestNo()->text(), "3");
    // Still the four seeded requests and a counter of 4: a dropped new request leaves no row and
    // uses up no number.
    EXPECT_EQ(count("Current_Requests"), 4);
    EXPECT_EQ(counter(), "4");
}

TEST_F(RequestUsersTest, TheUsersDetailsAreCopiedIntoANewRequestAndStoredWithIt)
{
    SRequest& w = open();
    w.AddNewRequest();
    w.Description()->setPlainText("Screen flickers");
    type(w.UserId(), "ann1");
    // Ok closes the warning; No declines the two outstanding requests, so the window stays on the
    // new request and it can be saved.
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::No);
    leave(w.UserId());
    EXPECT_EQ(contactBoxes(w), "ann1|Ann Lee|555-0101|FIN|PAY|HQ|2|alee|notify");
    EXPECT_EQ(w.DepartmentName()->text(), "Finance");
    EXPECT_EQ(w.SubDeptName()->text(), "Payroll");
    EXPECT_EQ(w.LocationName()->text(), "Head Office");
    ASSERT_TRUE(w.SaveRequest());
    // Joining with & turns a Null into empty text, so one string covers the row. The number 5
    // follows the counter's 4, and the ticked box is stored as -1, which is True in Jet.
    EXPECT_EQ(scalar("SELECT UserId & '|' & Contact & '|' & Telephone & '|' & Department & '|' & [Sub-Department] "
                     "& '|' & Location & '|' & Priority & '|' & NetworkId & '|' & NotifyUser "
                     "FROM Current_Requests WHERE RequestNo = 5"),
              "ann1|Ann Lee|555-0101|FIN|PAY|HQ|2|alee|-1");
}

TEST_F(RequestUsersTest, ASavedRequestTakesEveryUserColumnButAnEmptyPriorityAndIsOfferedNothing)
{
    // bob2 has request 1 outstanding, but the offer is for new requests only.
    SRequest& w = open();
    // The window opens on request 4, so the test has to move to 3 itself.
    ASSERT_EQ(w.RequestNo()->text(), "4");
    w.Data1()->FindFirst("RequestNo=3");
    w.NetworkId()->setText("ws-17");
    // Becomes the search text of the finder that the name button opens.
    w.Contact()->setText("Bob");
    script.Dialog("FindValue", [&](QWidget* shown) {
        auto* finder = static_cast<orvane::FindValue*>(shown);
        if (!finder->FirstActivationDone())
            finder->NotifyActivated();
        EXPECT_EQ(finder->windowTitle(), "Find User Name");
        // Below the request window's boxes: at the user id box's left and
        // the look-up buttons' top.
        EXPECT_EQ(finder->pos(), QPoint(w.UserId()->mapToGlobal(QPoint()).x(), w.ExtButton(0)->mapToGlobal(QPoint()).y()));
        EXPECT_EQ(finder->fieldname()->text(), "User Name");
        // The name box's text starts the search and completes to the one name.
        EXPECT_EQ(finder->fieldvalue()->text(), "Bob Ray");
        finder->selectf()->click();
    });
    w.ExtButton(1)->click();
    // bob2 has no warning and a saved request gets no offer, so nothing is asked.
    EXPECT_TRUE(script.Messages().empty());
    // The empty sub-department overwrites PAY; priority 1 stays; the network
    // id box already held one.
    EXPECT_EQ(contactBoxes(w), "bob2|Bob Ray|555-0202|IT||W2|1|ws-17|-");
}

// When the finder is closed without a choice, the typed id stays in its box while Ann L and IT
// remain from request 3: a failed look-up clears nothing. A choice in the finder fills the boxes
// just as a known id does.
TEST_F(RequestUsersTest, AnUnknownIdOrOneWithoutANameGoesToTheValueFinder)
{
    struct Case {
        const char* typed;
        // A nullptr means that the id is found at once, so no finder is scripted, as for o'neil.
        const char* pick;   // "" closes the finder
        const char* boxes;  // contactBoxes afterwards
    };
    const std::vector<Case> cases{
        {"nobody", "", "nobody|Ann L||IT|||1||-"},
        {"noname", "", "noname|Ann L||IT|||1||-"},
        {"nobody", "bob2", "bob2|Bob Ray|555-0202|IT||W2|1||-"},
        // A quote in the id is a value, not part of the statement.
        {"o'neil", nullptr, "o'neil|Pat O'Neil|555-0303|IT||HQ|1||-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SRequest& w = open();
        w.Data1()->FindFirst("RequestNo=3");
        ASSERT_EQ(w.Contact()->text(), "Ann L");
        // Typed keys add to what the box holds, and request 3 already shows ann1, so it has to be
        // emptied first.
        w.UserId()->clear();
        type(w.UserId(), c.typed);
        if (c.pick)
            script.Dialog("FindValue", [&](QWidget* shown) {
                auto* finder = static_cast<orvane::FindValue*>(shown);
                if (!finder->FirstActivationDone())
                    finder->NotifyActivated();
                EXPECT_EQ(finder->windowTitle(), "Find User Id");
                EXPECT_EQ(finder->fieldvalue()->text(), c.typed);
                if (QString(c.pick).isEmpty()) {
                    finder->closef()->click();
                    return;
                }
                finder->fieldvalue()->setText(c.pick);
                finder->selectf()->click();
            });
        leave(w.UserId());
        EXPECT_EQ(contactBoxes(w), c.boxes);
        EXPECT_TRUE(script.Messages().empty());
        // Each case must start from the stored request 3. Without the undo, the move at the start
        // of the next case would leave a changed record.
        w.UndoChanges();
        script.Clear();
    }
}

TEST_F(RequestUsersTest, LeavingTheUserBoxAgainFillsAndWarnsAgain)
{
    SRequest& w = open();
    w.Data1()->FindFirst("RequestNo=2");
    // Typing nothing leaves ann1 in the box, so both visits below look up the same, unchanged id.
    type(w.UserId(), "");
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok);
    leave(w.UserId());
    // Overwrites what the first visit filled in; getting Ann Lee back shows that the fill is
    // repeated although the id did not change.
    w.Contact()->setText("Someone else");
    leave(w.UserId());
    EXPECT_EQ(w.Contact()->text(), "Ann Lee");
    // One warning for each visit and no offer of outstanding requests, since request 2 is already
    // saved.
    ASSERT_EQ(script.Messages().size(), 2u);
    EXPECT_EQ(script.Messages()[1].title, "User Warning");
}

TEST_F(RequestUsersTest, ShowOutstandingNeedsAUserAndDropsAnEditForTheChosenRequest)
{
    SRequest& w = open();
    w.Data1()->FindFirst("RequestNo=3");
    expectShowOutstandingNeedsAUser(w);

    // A cancelled list, and a user without requests, leave the window where it was.
    for (const char* user : {"ann1", "noname"}) {
        SCOPED_TRACE(user);
        // Setting the text raises no focus-out, so the user look-up and its warning stay out of
        // the way and the button works on the bare id.
        w.UserId()->setText(user);
        // noname has no requests, which brings a message that needs an answer; ann1's list comes
        // up without one.
        if (QString(user) == "noname")
            script.Answer(ui::Msg::Answer::Ok);
        script.Dialog("SelList", [&](QWidget* shown) {
            auto* list = static_cast<orvane::SelList*>(shown);
            if (!list->FirstActivationDone())
                list->NotifyActivated();
            list->Cancelf()->click();
        });
        w.ShowRequests()->click();
        EXPECT_EQ(w.RequestNo()->text(), "3");
        EXPECT_EQ(w.UserId()->text(), user);
    }

    w.UserId()->setText("bob2");
    // Leaves request 3 with unsaved changes in two boxes, the user id and the description, before
    // the jump to bob2's request.
    w.Description()->setPlainText("Edited, never saved");
    script.Dialog("SelList", [&](QWidget* shown) {
        auto* list = static_cast<orvane::SelList*>(shown);
        if (!list->FirstActivationDone())
            list->NotifyActivated();
        EXPECT_EQ(listed(*list), QStringList{"1"});
        list->Selectf()->click();
    });
    w.ShowRequests()->click();
    EXPECT_EQ(w.RequestNo()->text(), "1");
    // The first message comes from the check for a missing user above, the second from noname.
    // Dropping the edit added none.
    ASSERT_EQ(script.Messages().size(), 2u);
    EXPECT_EQ(script.Messages()[1].text, "Unable to find any records to display.");
    // The stored row still has its old text and user, so the edit was discarded and not saved on
    // the way to request 1.
    EXPECT_EQ(scalar("SELECT Description & '|' & UserId FROM Current_Requests WHERE RequestNo = 3"), "Request 3|ann1");
}

// The custom columns of the request tables and where the Notes tab shows them.
struct CustomCase {
    const char* name;
    std::vector<db::FieldDef> columns;
    // The Notes box gives up 360 twips for each grid row of custom columns: 1905 with none, 1545
    // with one row, 1185 with two.
    int notesTwips;
    // Per custom column: the widget's object name and its grid cell.
    std::vector<std::tuple<const char*, int, int>> placed;
    // Object names of widgets that must stay out of sight, such as the text box of a yes/no
    // column, whose place the check box takes.
    std::vector<const char*> hidden;
};

// Each case needs its own table layout, so the columns are added in the test body and not in
// SetUp.
class CustomColumnsTest : public RequestsTest, public ::testing::WithParamInterface<CustomCase> {};

// Lets the case table build a field in one expression; members not set here keep their defaults.
db::FieldDef column(const char* name, db::FieldType type, int size = 0)
{
    db::FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

TEST_P(CustomColumnsTest, EachColumnGetsItsLabelAndBoxBelowTheNotes)
{
    const CustomCase& c = GetParam();
    // The columns have to be in the tables before open(), so that the window finds them when it
    // lays out the tab.
    for (const db::FieldDef& f : c.columns)
        for (const char* table : {"Current_Requests", "Completed_Requests"})
            m_db->AppendField(table, f);
    SRequest& w = open();
    // Equal maximum and minimum heights pin the box, so the layout cannot stretch it over the
    // custom rows.
    EXPECT_EQ(w.Notes()->maximumHeight(), ui::Twips::ToPixelsY(c.notesTwips));
    EXPECT_EQ(w.Notes()->minimumHeight(), ui::Twips::ToPixelsY(c.notesTwips));
    auto* grid = qobject_cast<QGridLayout*>(w.Notes()->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    for (size_t i = 0; i < c.placed.size(); ++i) {
        // Text boxes and labels are numbered by column, check boxes by their own count. With
        // Asset, Urgent and Onsite, column 2 has UserFieldLabel(2) but UserCheckBox(1).
        const auto& [box, row, col] = c.placed[i];
        SCOPED_TRACE(box);
        auto* widget = w.findChild<QWidget*>(box);
        ASSERT_NE(widget, nullptr);
        // isHidden asks about the widget's own state; isVisible would also be false for a shown
        // box on a tab that is not in front.
        EXPECT_FALSE(widget->isHidden());
        // Starting at -1 makes a widget that is not in the grid fail the cell checks, because
        // getItemPosition then leaves the values alone.
        int r = -1, cl = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(widget), &r, &cl, &rs, &cs);
        EXPECT_EQ(r, row);
        EXPECT_EQ(cl, col);
        // The label of column i stands left of where its value is shown.
        QLabel* label = w.UserFieldLabel(int(i));
        EXPECT_FALSE(label->isHidden());
        EXPECT_EQ(label->text(), c.columns[i].name + ":");
        grid->getItemPosition(grid->indexOf(label), &r, &cl, &rs, &cs);
        EXPECT_EQ(r, row);
        EXPECT_EQ(cl, col - 1);
    }
    for (const char* name : c.hidden) {
        SCOPED_TRACE(name);
        // Unused boxes are expected to exist and be hidden, so the look-up result is used
        // directly.
        EXPECT_TRUE(w.findChild<QWidget*>(name)->isHidden());
    }
}

// Columns stand two to a row, each with a label cell and a box cell, which puts the boxes in grid
// columns 1 and 3. One or two columns use row 2; a third brings row 1 into use, so Asset and
// Urgent go there and Onsite lands in row 2.
INSTANTIATE_TEST_SUITE_P(
    NotesTab, CustomColumnsTest,
    ::testing::Values(
        CustomCase{"none", {}, 1905, {},
                   {"UserFieldLabel(0)", "UserField(0)", "UserCheckBox(0)", "UserFieldLabel(3)", "UserField(3)"}},
        CustomCase{"one yes/no", {column("Urgent", db::FieldType::Boolean, 1)}, 1545,
                   {{"UserCheckBox(0)", 2, 1}}, {"UserField(0)", "UserFieldLabel(1)", "UserCheckBox(1)"}},
        CustomCase{"two",
                   {column("Asset", db::FieldType::Text, 12), column("Charge", db::FieldType::Currency, 8)}, 1545,
                   {{"UserField(0)", 2, 1}, {"UserField(1)", 2, 3}}, {"UserCheckBox(0)", "UserFieldLabel(2)"}},
        CustomCase{"three with two yes/no",
                   {column("Asset", db::FieldType::Text, 12), column("Urgent", db::FieldType::Boolean, 1),
                    column("Onsite", db::FieldType::Boolean, 1)},
                   1185, {{"UserField(0)", 1, 1}, {"UserCheckBox(0)", 1, 3}, {"UserCheckBox(1)", 2, 1}},
                   {"UserField(1)", "UserField(2)", "UserCheckBox(2)", "UserFieldLabel(3)"}}),
    [](const ::testing::TestParamInfo<CustomCase>& info) {
        // Test names may not hold spaces or slashes, so "one yes/no" becomes one_yes_no. The cast
        // matters because isalnum is undefined for negative char values.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(RequestUsersTest, CustomColumnsShowTheirValuesAndStoreWhatIsTyped)
{
    for (const auto& f : {column("Asset", db::FieldType::Text, 6), column("Urgent", db::FieldType::Boolean, 1),
                          column("Charge", db::FieldType::Currency, 8)})
        m_db->AppendField("Current_Requests", f);
    execute("UPDATE Current_Requests SET Asset = 'A-17', Urgent = True WHERE RequestNo = 4");
    SRequest& w = open();
    ASSERT_EQ(w.RequestNo()->text(), "4");
    EXPECT_EQ(w.UserField(0)->text(), "A-17");
    EXPECT_TRUE(w.UserCheckBox(0)->isChecked());
    // The limit comes from the field size given above, so the box cannot take more than the column
    // holds.
    EXPECT_EQ(w.UserField(0)->maxLength(), 6);

    w.SSTab1()->setCurrentIndex(6);
    // Charge is the third column, hence index 2, although the yes/no column before it uses no text
    // box.
    w.UserField(2)->setText("12.5");
    leave(w.UserField(2));
    EXPECT_EQ(w.UserField(2)->text(), "$12.50");
    w.UserField(0)->setText("B-2");
    w.UserCheckBox(0)->setChecked(false);
    ASSERT_TRUE(w.SaveRequest());
    // The amount is stored as the number 12.5 and not as the $12.50 on show, and the cleared box
    // as 0.
    EXPECT_EQ(scalar("SELECT Asset & '|' & Urgent & '|' & Charge FROM Current_Requests WHERE RequestNo = 4"),
              "B-2|0|12.5");
}

} // namespace
