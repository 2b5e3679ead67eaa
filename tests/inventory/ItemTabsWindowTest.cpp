// The Connect and Sub-Items tabs inside the items window: the tab follows
// the current item, both sides of a connection show it, and deleting an
// item takes its connections on both sides and its sub-items with it.
#include "common/SelList.h"
#include "desk/inventory/Iitems.h"
#include "desk/inventory/ItemTabs.h"
#include "desk/inventory/SubItem.h"
#include "desk/listings/RecordWindows.h"
#include "desk/shell/WindowOpeners.h"
#include "ListsAndPicks.h"
#include "support/WorkstationTest.h"
#include "ui/DataControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace orvane;
using Answer = ui::Msg::Answer;

namespace {

// Starts with three stored items that have no connections or sub-items. The window is registered
// under its name and opened through its opener, and its own record moves load the tabs.
class ItemTabsWindowTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        openSession("ann");
        // Data controls work on this shared database, so it is set before a window is opened.
        ui::DataControl::ShareDatabase(m_db);
        for (const char* row : {"('A', 'PC', 'Desk PC')", "('B', 'MON', 'Monitor')", "('C', 'PRN', 'Printer')"})
            execute(QString("INSERT INTO Items (ItemId, ProductCode, Description) VALUES %1").arg(row));
        RegisterItemsWindow();
    }
    void TearDown() override
    {
        // The name is held in two registries. Both are cleared, or the registration would carry
        // over into the next test of the same process.
        UnregisterRecordWindow(QStringLiteral("Iitems"));
        UnregisterWindowOpener(QStringLiteral("Iitems"));
        testsupport::WorkstationTest::TearDown();
    }
    // Opens the window and brings a tab to the front by its position: 2 is Connect and 3 is
    // Sub-Items. No record is chosen here; the tests do that with GoToKey.
    Iitems& open(int tab)
    {
        Iitems* w = ShowItemsWindow(nullptr);
        w->NotifyActivated();
        w->SSTab1()->setCurrentIndex(tab);
        return *w;
    }
    void addSubItem(Iitems& w, const QString& id)
    {
        script.Dialog("SubItem", [=](QWidget* shown) {
            auto* dialog = static_cast<SubItem*>(shown);
            dialog->SubItemId()->setText(id);
            dialog->SaveDetails()->click();
        });
        w.SubItemsPage()->SubItemButton(0)->click();
    }
};

TEST_F(ItemTabsWindowTest, ConnectingAToBShowsOnBothItemsAndDeletingOnBRemovesBoth)
{
    Iitems& w = open(2);
    ASSERT_TRUE(w.GoToKey("A"));
    testsupport::AnswerItemPick(script, "B");
    w.ConnectTab()->ConnectButton(0)->click();
    EXPECT_EQ(testsupport::ListedColumn(w.ConnectTab()->Data2(), 1), QStringList{"B"});

    // Moving the window to B is enough to reload the tab; the test makes no load call of its own.
    ASSERT_TRUE(w.GoToKey("B"));
    EXPECT_EQ(testsupport::ListedColumn(w.ConnectTab()->Data2(), 1), QStringList{"A"});
    EXPECT_EQ(testsupport::ListedColumn(w.ConnectTab()->Data2(), 3), QStringList{"Desk PC"});
    // Deleting takes the current row, so the list is put on its first one.
    w.ConnectTab()->Data2()->MoveFirst();
    script.Answer(Answer::Yes);
    w.ConnectTab()->ConnectButton(1)->click();
    EXPECT_TRUE(testsupport::ListedColumn(w.ConnectTab()->Data2(), 1).isEmpty());
    ASSERT_TRUE(w.GoToKey("A"));
    EXPECT_TRUE(testsupport::ListedColumn(w.ConnectTab()->Data2(), 1).isEmpty());
    EXPECT_EQ(count("Item_Connect"), 0);
}

TEST_F(ItemTabsWindowTest, SubItemsOneTwoThreeLoseTwoAndTheNextAddIsThree)
{
    Iitems& w = open(3);
    ASSERT_TRUE(w.GoToKey("C"));
    for (const char* id : {"one", "two", "three"})
        addSubItem(w, id);
    EXPECT_EQ(testsupport::ListedColumn(w.SubItemsPage()->Data3(), 2), (QStringList{"one", "two", "three"}));
    // The first row and one step on is the row of "two".
    w.SubItemsPage()->Data3()->MoveFirst();
    w.SubItemsPage()->Data3()->MoveNext();
    script.Answer(Answer::Yes);
    w.SubItemsPage()->SubItemButton(2)->click();
    // The numbers close up after the deletion: "three" had number 3 and now has 2.
    EXPECT_EQ(testsupport::ListedColumn(w.SubItemsPage()->Data3(), 1), (QStringList{"1", "2"}));
    EXPECT_EQ(testsupport::ListedColumn(w.SubItemsPage()->Data3(), 2), (QStringList{"one", "three"}));
    addSubItem(w, "four");
    // The freed number 3 goes to "four", so the list has no gap and no 4.
    EXPECT_EQ(testsupport::ListedColumn(w.SubItemsPage()->Data3(), 1), (QStringList{"1", "2", "3"}));
    // Another item's tab shows its own sub-items.
    ASSERT_TRUE(w.GoToKey("A"));
    EXPECT_TRUE(testsupport::ListedColumn(w.SubItemsPage()->Data3(), 1).isEmpty());
}

TEST_F(ItemTabsWindowTest, DeletingAnItemTakesItsConnectionsOnBothSidesAndItsSubItems)
{
    Iitems& w = open(2);
    ASSERT_TRUE(w.GoToKey("A"));
    testsupport::AnswerItemPick(script, "B");
    w.ConnectTab()->ConnectButton(0)->click();
    testsupport::AnswerItemPick(script, "C");
    w.ConnectTab()->ConnectButton(0)->click();
    ASSERT_TRUE(w.GoToKey("B"));
    testsupport::AnswerItemPick(script, "C");
    w.ConnectTab()->ConnectButton(0)->click();
    // Three pairs, A with B, A with C and B with C, are stored as two rows each. The count is
    // asserted because the checks after the deletion build on it.
    ASSERT_EQ(count("Item_Connect"), 6);
    w.SSTab1()->setCurrentIndex(3);
    ASSERT_TRUE(w.GoToKey("A"));
    // Gives A a sub-item as well, so that the empty table at the end proves something.
    addSubItem(w, "part");

    script.Answer(Answer::Yes);
    w.toolbutton(7)->click();
    EXPECT_EQ(count("Items", "ItemId = 'A'"), 0);
    EXPECT_EQ(count("Item_Connect", "ItemId = 'A' OR ChildItem = 'A'"), 0);
    // Of the 6 rows 4 name A on one side or the other. The 2 rows between B and C have nothing to
    // do with A and must survive.
    EXPECT_EQ(count("Item_Connect"), 2);
    EXPECT_EQ(count("Item_Configuration"), 0);
}

TEST_F(ItemTabsWindowTest, ANewItemMustBeSavedBeforeItConnectsOrHasSubItems)
{
    Iitems& w = open(2);
    w.toolbutton(0)->click();
    ASSERT_TRUE(w.IsAdding());
    // Two answers are queued, one for each of the messages the two clicks bring up, in that order.
    script.Answer(Answer::Ok).Answer(Answer::Ok);
    w.ConnectTab()->ConnectButton(0)->click();
    // The Connect tab is still in front; click() works on a button whose page is not showing.
    w.SubItemsPage()->SubItemButton(0)->click();
    ASSERT_EQ(script.Messages().size(), 2u);
    EXPECT_EQ(script.Messages()[0].title, "Add Connection");
    EXPECT_EQ(script.Messages()[1].title, "Add Sub-Item");
    w.toolbutton(6)->click();
}

} // namespace
