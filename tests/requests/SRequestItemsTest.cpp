// The request's inventory item: the item list and its options, the item id
// or serial number typed into the ItemId box, a double-click on the list,
// and the item's defaults with their two questions.
#include "RequestsFixture.h"

#include "db/JetValue.h"
#include "db/Recordset.h"
#include "common/SelList.h"
#include "desk/requests/RequestContacts.h"
#include "ui/Grid.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using orvane::SRequest;
using testsupport::RequestsTest;

namespace {

// Drives the request window's inventory item tab against a small seeded database and checks what
// an item writes into the boxes, which questions it raises and which items the list offers. Tests
// that type an item show a request with openOn, leave the box through enterItem and read the boxes
// back as one line joined by bars. Answers are queued in script beforehand, because the questions
// come up while the step runs. Which user and places a request already names decides whether the
// replace question appears. The last test needs no window and checks how typed text is shown for a
// column type.
class RequestItemsTest : public RequestsTest {
protected:
    void SetUp() override
    {
        // Must run first: it opens the session and stores requests 1 to 3, which the updates at
        // the end of this method change.
        RequestsTest::SetUp();
        // The profile's IT and W2 differ from the FIN and HQ of item PC-001, so a test can tell
        // which of the two sources filled a box.
        execute("INSERT INTO Users (UserId, UserName, Department, Location, Telephone, AutoNotify) "
                "VALUES ('u7', 'Dee Cole', 'IT', 'W2', '555-0707', True)");
        // The one item with every column filled. Its work group and personnel are what lead to the
        // "Allocate Request" question.
        addItem({"PC-001", "PC", "SN-9", "u7", "FIN", "PAY", "HQ", "ws-001", "WIN", "3", "NET", "Bob"});
        addItem({"PR-002", "PRN", "SN-2", nullptr, "IT", nullptr, "W2", nullptr, nullptr, nullptr, nullptr, nullptr});
        // Has no product code, and its id is also the serial number of MON-004 below, so typing
        // BARE-3 can lead to the other item.
        addItem({"BARE-3", nullptr, "SN-3", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr});
        // The location is empty text here, not Null as in BARE-3. The list test for a new request
        // depends on that difference.
        addItem({"MON-004", "MON", "BARE-3", "u7", nullptr, nullptr, "", nullptr, nullptr, nullptr, nullptr, nullptr});
        // Request 1 names nobody; 2 has a department; 3 a user, department and location.
        execute("UPDATE Current_Requests SET System = 'LNX', NetworkId = 'old', Contact = 'Someone' "
                "WHERE RequestNo = 1");
        execute("UPDATE Current_Requests SET Department = 'IT' WHERE RequestNo = 2");
        execute("UPDATE Current_Requests SET UserId = 'u7', Department = 'FIN', Location = 'HQ' WHERE RequestNo = 3");
    }

    // Filled by position, so the field order must match both the addItem calls and the column list
    // in the INSERT. A nullptr stands for a Null column.
    struct Item {
        const char* id;
        const char* product;
        const char* serial;
        const char* user;
        const char* department;
        const char* subDepartment;
        const char* location;
        const char* networkId;
        const char* system;
        const char* priority;
        const char* workGroup;
        const char* personnel;
    };
    // Keeps Null and empty text apart: nullptr gives an invalid QVariant, while "" gives a valid
    // one holding an empty string.
    static QVariant v(const char* text) { return text ? QVariant(QString(text)) : QVariant(); }
    void addItem(const Item& i)
    {
        execute("INSERT INTO Items (ItemId, ProductCode, SerialNo, UserId, Department, [Sub-Department], Location, "
                "NetworkId, System, Priority, WorkGroup, Personnel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {v(i.id), v(i.product), v(i.serial), v(i.user), v(i.department), v(i.subDepartment), v(i.location),
                 v(i.networkId), v(i.system), v(i.priority), v(i.workGroup), v(i.personnel)});
    }

    // Finds the request before bringing up the item tab. The check on the number is an EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    SRequest& openOn(int number)
    {
        SRequest& w = open();
        w.Data1()->FindFirst(QString("RequestNo=%1").arg(number));
        EXPECT_EQ(w.RequestNo()->text(), QString::number(number));
        w.SSTab1()->setCurrentIndex(5);
        return w;
    }
    static void enterItem(SRequest& w, const QString& typed)
    {
        w.ItemId()->clear();
        type(w.ItemId(), typed);
        // Sends the focus loss straight to the box, as if the user had tabbed out, so no other
        // widget has to take the focus. sendEvent returns after the handler has run; processEvents
        // then lets posted work finish before the boxes are read.
        QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w.ItemId(), &event);
        QApplication::processEvents();
    }
    // What an item fills, as one line.
    static QString itemBoxes(const SRequest& w)
    {
        // Empty boxes still keep their place: "PR-002|PRN||1|LNX" means that the network id is
        // empty, with priority 1 and system LNX.
        return QStringList{w.ItemId()->text(),  w.Product()->Text(),    w.NetworkId()->text(),
                           w.Priority()->Text(), w.SystemCode()->Text()}
            .join('|');
    }
    static QString userBoxes(const SRequest& w)
    {
        // Seven places, the last one for the check box: "|||IT|||-" is a request with only a
        // department and no tick.
        return QStringList{w.UserId()->text(),     w.Contact()->text(), w.Telephone()->text(),
                           w.Department()->Text(), w.SubDept()->Text(), w.Location()->Text(),
                           w.Check1()->isChecked() ? "notify" : "-"}
            .join('|');
    }
    // Makes the list's row of that item current; its row number.
    static int listRow(SRequest& w, const QString& itemId)
    {
        // The row number is counted in recordset order and then used as the grid's row, so both
        // must list the items in the same order. An item that is not listed ends the loop at EOF
        // and fails the check after it.
        db::Recordset* rs = w.Data3()->Recordset();
        EXPECT_NE(rs, nullptr);
        int row = 0;
        for (rs->MoveFirst(); !rs->AtEOF() && rs->Text("ItemId") != itemId; rs->MoveNext())
            ++row;
        EXPECT_FALSE(rs->AtEOF());
        // The walk has moved the recordset itself, so the control goes back to the first row
        // before the grid selects one. Reading ItemId afterwards proves that the selection in the
        // grid moved the record along.
        w.Data3()->MoveFirst();
        w.TDBGrid2()->setCurrentIndex(w.TDBGrid2()->model()->index(row, 0));
        EXPECT_EQ(w.Data3()->Recordset()->Text("ItemId"), itemId);
        return row;
    }
    static QStringList listedItems(SRequest& w)
    {
        QStringList ids;
        db::Recordset* rs = w.Data3()->Recordset();
        if (!rs)
            return ids;
        for (rs->MoveFirst(); !rs->AtEOF(); rs->MoveNext())
            ids << rs->Text("ItemId");
        // Sorted so that the expected lists do not depend on the order of the query.
        ids.sort();
        return ids;
    }
};

TEST_F(RequestItemsTest, AnItemFillsProductNetworkPriorityAndSystemAndAsksBothQuestions)
{
    SRequest& w = openOn(3);
    ASSERT_TRUE(w.Allocated()->text().isEmpty());
    // The answers are used in the order of the questions: first the replacement, then the
    // allocation.
    script.Answer(ui::Msg::Answer::Yes).Answer(ui::Msg::Answer::Yes);
    enterItem(w, "PC-001");

    ASSERT_EQ(script.Messages().size(), 2u);
    EXPECT_EQ(script.Messages()[0].title, "Replace Field Values");
    EXPECT_EQ(script.Messages()[0].text, "Replace existing request details with defaults from selected Item profile?");
    EXPECT_EQ(script.Messages()[0].buttons, ui::Msg::Buttons::YesNo);
    EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::Question);
    EXPECT_EQ(script.Messages()[1].title, "Allocate Request");
    EXPECT_EQ(script.Messages()[1].text, "Allocate this request to:\n\nWork group: NET\nPersonnel: Bob");
    EXPECT_EQ(script.Messages()[1].buttons, ui::Msg::Buttons::YesNo);

    EXPECT_EQ(itemBoxes(w), "PC-001|PC|ws-001|3|WIN");
    // The user's profile first, then the item's own department, sub-department
    // and location over it.
    EXPECT_EQ(userBoxes(w), "u7|Dee Cole|555-0707|FIN|PAY|HQ|notify");
    EXPECT_EQ(w.WorkGroup()->Text(), "NET");
    EXPECT_EQ(w.Personnel()->Text(), "Bob");
    // Comes from Bob's Personnel row in the fixture, not from the item.
    EXPECT_EQ(w.PersonnelNo()->text(), "555");
    EXPECT_TRUE(db::jet::ParseDate(w.Allocated()->text()).has_value()) << w.Allocated()->text().toStdString();

    ASSERT_TRUE(w.SaveRequest());
    EXPECT_EQ(scalar("SELECT ItemId & '|' & Product & '|' & NetworkId & '|' & Priority & '|' & System & '|' & "
                     "UserId & '|' & Department & '|' & WorkGroup & '|' & Personnel "
                     "FROM Current_Requests WHERE RequestNo = 3"),
              "PC-001|PC|ws-001|3|WIN|u7|FIN|NET|Bob");
}

TEST_F(RequestItemsTest, AnsweringNoKeepsTheRequestsUserAndAllocation)
{
    // Request 2 names only a department, which is enough to raise the replace question.
    SRequest& w = openOn(2);
    script.Answer(ui::Msg::Answer::No).Answer(ui::Msg::Answer::No);
    enterItem(w, "PC-001");
    EXPECT_EQ(script.Messages().size(), 2u);
    EXPECT_EQ(itemBoxes(w), "PC-001|PC|ws-001|3|WIN");
    EXPECT_EQ(userBoxes(w), "|||IT|||-");
    // Bob is already request 2's own personnel, so the empty work group and allocation time are
    // what show that the No was kept.
    EXPECT_EQ(w.Personnel()->Text(), "Bob");
    EXPECT_EQ(w.WorkGroup()->Text(), "");
    EXPECT_TRUE(w.Allocated()->text().isEmpty());
}

TEST_F(RequestItemsTest, ChoosingOneOfTheItemUsersOpenRequestsEndsTheItemsDefaults)
{
    // u7 has request 3 outstanding; the new request is dropped for it, and
    // the item's places and allocation are not written into request 3.
    SRequest& w = openOn(2);
    w.AddNewRequest();
    script.Answer(ui::Msg::Answer::Yes);
    // Registered before the item is typed, because the list opens inside enterItem. The handler
    // activates the list if that has not happened yet, then selects; request 3 is the only one u7
    // has.
    script.Dialog("SelList", [](QWidget* shown) {
        auto* list = static_cast<orvane::SelList*>(shown);
        if (!list->FirstActivationDone())
            list->NotifyActivated();
        list->Selectf()->click();
    });
    enterItem(w, "PC-001");
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].title, "Outstanding Requests for User");
    EXPECT_EQ(w.RequestNo()->text(), "3");
    // Request 3 as stored: no contact or telephone from the profile, and no PAY from the item. The
    // single message above also shows that the allocation was not asked.
    EXPECT_EQ(userBoxes(w), "u7|||FIN||HQ|-");
    EXPECT_FALSE(w.Data1()->HasChanges());
    EXPECT_EQ(count("Current_Requests"), 3);
}

TEST_F(RequestItemsTest, AnItemWithoutDefaultsKeepsPriorityAndSystemButNotTheNetworkId)
{
    // Request 1 names no user, department or location: nothing is asked,
    // the user-derived boxes are emptied and the item's places taken.
    SRequest& w = openOn(1);
    // Makes sure there is a contact to lose, so that the empty box checked below means something.
    ASSERT_EQ(w.Contact()->text(), "Someone");
    enterItem(w, "PR-002");
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_EQ(itemBoxes(w), "PR-002|PRN||1|LNX");
    EXPECT_EQ(userBoxes(w), "|||IT||W2|-");
}

TEST_F(RequestItemsTest, AnUnknownIdIsLookedForAsASerialNumber)
{
    struct Case {
        const char* typed;
        // Also gives the number of messages expected, since each message uses up one answer.
        std::vector<ui::Msg::Answer> answers;
        const char* boxes;        // itemBoxes afterwards
        const char* lastMessage;  // the last message's title
    };
    const std::vector<Case> cases{
        // An item without a product code counts as unknown; its id is MON-004's serial number.
        {"BARE-3", {ui::Msg::Answer::Yes}, "MON-004|MON||1|LNX", "Select Inventory Item"},
        {"SN-9", {ui::Msg::Answer::Yes, ui::Msg::Answer::No}, "PC-001|PC|ws-001|3|WIN", "Allocate Request"},
        {"nothing", {ui::Msg::Answer::No}, "||old|1|LNX", "Select Inventory Item"},
        {"nothing", {ui::Msg::Answer::Yes, ui::Msg::Answer::Ok}, "||old|1|LNX", "Select Inventory Item"},
    };
    for (const Case& c : cases) {
        // The count of answers tells the two "nothing" cases apart in a failure report.
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.answers.size()));
        SRequest& w = openOn(1);
        for (ui::Msg::Answer a : c.answers)
            script.Answer(a);
        enterItem(w, c.typed);
        EXPECT_EQ(itemBoxes(w), c.boxes);
        ASSERT_EQ(script.Messages().size(), c.answers.size());
        EXPECT_EQ(script.Messages()[0].title, "Select Inventory Item");
        EXPECT_EQ(script.Messages()[0].text,
                  QString("Item Id: %1 not found in database.\n\nSearch serial number field for match?").arg(c.typed));
        EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::Question);
        EXPECT_EQ(script.Messages().back().title, c.lastMessage);
        if (c.answers.size() == 2 && c.answers[1] == ui::Msg::Answer::Ok) {
            EXPECT_EQ(script.Messages()[1].text,
                      "nothing was not found as a valid serial number in the inventory database.");
            EXPECT_EQ(script.Messages()[1].icon, ui::Msg::Icon::Exclamation);
        }
        // The cases share request 1, so the edit is dropped and the script emptied before the next
        // one starts.
        w.UndoChanges();
        script.Clear();
    }
}

TEST_F(RequestItemsTest, TheOptionsListItemsByTheSavedRequestsPlaces)
{
    struct Case {
        // 0 lists all items, 1 goes by location, 2 by department and 3 by user. MON-004 belongs to
        // u7 but has no department and an empty location, so only 3 and 0 show it for request 3.
        int option;
        QStringList items;
    };
    // Request 3: user u7, department FIN, location HQ.
    const std::vector<Case> cases{
        {1, {"PC-001"}},
        {2, {"PC-001"}},
        {3, {"MON-004", "PC-001"}},
        {0, {"BARE-3", "MON-004", "PC-001", "PR-002"}},
    };
    SRequest& w = openOn(3);
    EXPECT_EQ(listedItems(w), (QStringList{"BARE-3", "MON-004", "PC-001", "PR-002"}));
    // Typed but unsaved changes do not change the list.
    w.Location()->SetText("W2");
    // If the typed W2 counted, option 1 would list PR-002 instead of PC-001.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        w.InventoryOption(c.option)->click();
        EXPECT_EQ(listedItems(w), c.items);
    }
    // Another request shown while the tab is up lists by its places; a new
    // request has none: only an item whose location is empty text.
    w.InventoryOption(2)->click();
    w.UndoChanges();
    w.Data1()->FindFirst("RequestNo=2");
    // Option 2 is still chosen, and request 2's department IT matches PR-002 alone.
    EXPECT_EQ(listedItems(w), QStringList{"PR-002"});
    w.AddNewRequest();
    ASSERT_TRUE(w.IsAdding());
    w.InventoryOption(1)->click();
    EXPECT_EQ(listedItems(w), QStringList{"MON-004"});
}

TEST_F(RequestItemsTest, DoubleClickingTheListAppliesThatRowsItemWithoutALookUp)
{
    SRequest& w = openOn(1);
    const int row = listRow(w, "PC-001");
    // One answer is enough: request 1 names no user, department or location, so the replace
    // question is not asked.
    script.Answer(ui::Msg::Answer::No);
    emit w.TDBGrid2()->RowDoubleClicked(row);
    EXPECT_EQ(itemBoxes(w), "PC-001|PC|ws-001|3|WIN");
    EXPECT_EQ(userBoxes(w), "u7|Dee Cole|555-0707|FIN|PAY|HQ|notify");
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].title, "Allocate Request");

    // The question names the item applied, not the list's current row.
    w.UndoChanges();
    script.Clear();
    // PR-002 has neither work group nor personnel, so NET and Bob in the question can only come
    // from the typed PC-001.
    listRow(w, "PR-002");
    script.Answer(ui::Msg::Answer::No);
    enterItem(w, "PC-001");
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Allocate this request to:\n\nWork group: NET\nPersonnel: Bob");
}

TEST(CustomFieldTextTest, ABoxIsShownInTheFormOfItsColumnsType)
{
    struct Case {
        db::FieldType type;
        const char* typed;
        const char* shown;
    };
    // Number types keep the leading number and fall back to zero: "7 units" gives 7 and "x" gives
    // 0. A fraction in an Integer column is not rounded, and a date that cannot be read stays as
    // typed.
    const Case cases[] = {
        {db::FieldType::Currency, "12.5", "$12.50"},
        {db::FieldType::Currency, "abc", "$0.00"},
        {db::FieldType::Integer, "7 units", "7"},
        {db::FieldType::Integer, "3.7", "3.7"},
        {db::FieldType::Long, "-40", "-40"},
        {db::FieldType::Byte, "x", "0"},
        {db::FieldType::Double, "2.50", "2.5"},
        {db::FieldType::Date, "3/9/2026 14:05", "3/9/2026 2:05:00 PM"},
        {db::FieldType::Date, "soon", "soon"},
        {db::FieldType::Text, "7 units", "7 units"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(orvane::requests::CustomFieldText(int(c.type), c.typed), c.shown);
    }
    // Type number 0 leaves the text alone, where Currency turns the same 12.5 into $12.50.
    EXPECT_EQ(orvane::requests::CustomFieldText(0, "12.5"), "12.5");
}

} // namespace
