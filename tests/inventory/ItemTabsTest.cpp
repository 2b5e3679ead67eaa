/*
 * Drives the connections tab and the sub-items tab directly, without the items window around them.
 * Both tabs read the current item through one callback onto m_current, so a test changes the item,
 * reloads both lists and then clicks the tabs' buttons. Pick lists, dialogs and message boxes are
 * answered by a script that has to be filled before the click that opens them, since the results
 * are checked as soon as the click returns. Those checks look at the lists the tabs show and at
 * the tables Item_Connect and Item_Configuration behind them.
 */
#include "common/SelList.h"
#include "desk/inventory/ItemTabs.h"
#include "desk/inventory/SubItem.h"
#include "ListsAndPicks.h"
#include "support/WorkstationTest.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace orvane::inventory;
using ui::Msg;

// The two tabs over a current item that the test chooses, as the items
// window shows them; three items and a product.
class ItemTabsTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        // A failed ASSERT in the base set-up leaves only that function, so this has to be asked
        // before the session and the inserts build on it.
        if (HasFatalFailure())
            return;
        openSession("ann");
        execute("INSERT INTO Items (ItemId, ProductCode, Description) VALUES ('A', 'PC', 'Desk PC')");
        execute("INSERT INTO Items (ItemId, ProductCode, Description) VALUES ('B', 'MON', 'Monitor')");
        execute("INSERT INTO Items (ItemId, ProductCode, Description) VALUES ('C', 'PRN', 'Printer')");
        execute("INSERT INTO Products (ProductCode, Description, ModelNo) VALUES ('RAM', 'Memory 16 GB', 'DDR5-16')");
        execute("INSERT INTO Products (ProductCode, Description, ModelNo) VALUES ('SSD', 'Disk 1 TB', 'NV-1')");
        // The callback reads m_current at each call, so a tab sees a newly chosen item without
        // being built again. It holds a pointer to the fixture, which outlives the tabs.
        const auto reader = [this] { return m_current; };
        m_connect = std::make_unique<ItemConnectTab>(reader);
        m_subItems = std::make_unique<SubItemsTab>(reader);
    }
    void TearDown() override
    {
        // Members are destroyed only after TearDown has returned, so the tabs are dropped here by
        // hand, before the base class takes down what they were built on.
        m_connect.reset();
        m_subItems.reset();
        testsupport::WorkstationTest::TearDown();
    }

    // Makes another item current and reloads both lists. m_current has to change first, because
    // loading asks the callback for it; an empty id stands for an item that is not saved yet.
    void showItem(const QString& id, const QString& product = {}, const QString& description = {})
    {
        m_current = ConnectingItem{id, product, description};
        m_connect->LoadConnections();
        m_subItems->LoadSubItems();
    }
    // The rows a grid's data control lists, by the given column.
    void selectRow(ui::DataControl* data, int index)
    {
        // Starting at the first row and going index steps on makes index 1 the second row. The end
        // of the list is not checked, so the caller has to know that the row exists.
        data->MoveFirst();
        for (int i = 0; i < index; ++i)
            data->MoveNext();
    }
    // Reads the stored rows and not the grid, each as number:id, for example "2:third". The ORDER
    // BY makes the result independent of the order in which the rows were inserted.
    QStringList subItemRows(const QString& itemId)
    {
        QStringList rows;
        auto rs = readDb()->OpenRecordset(
            "SELECT SubItemNo, SubItemId FROM Item_Configuration WHERE ItemId = ? ORDER BY SubItemNo",
            db::RecordsetType::Snapshot, {itemId});
        for (; !rs->AtEOF(); rs->MoveNext())
            rows << rs->Text(0) + ":" + rs->Text(1);
        return rows;
    }
    // Adds a sub-item through the dialog, checking the number it shows.
    void addSubItem(const QString& id, const QString& shownNumber)
    {
        // The dialog is scripted before the click that opens it. The lambda holds copies of id and
        // shownNumber, and the cast relies on the name "SubItem" standing for that class.
        script.Dialog("SubItem", [=](QWidget* shown) {
            auto* dialog = static_cast<orvane::SubItem*>(shown);
            EXPECT_EQ(dialog->ItemNo()->text(), shownNumber);
            dialog->SubItemId()->setText(id);
            dialog->SaveDetails()->click();
        });
        m_subItems->SubItemButton(0)->click();
    }

    // Setting this alone reloads neither list; showItem does both.
    ConnectingItem m_current;
    std::unique_ptr<ItemConnectTab> m_connect;
    std::unique_ptr<SubItemsTab> m_subItems;
};

TEST_F(ItemTabsTest, ConnectingAToBShowsOnBothAndDeletingOnBRemovesBoth)
{
    showItem("A", "PC", "Desk PC");
    QString caption;
    QStringList offered;
    // caption and offered are filled while the click below runs, so they have to stay alive until
    // it returns.
    testsupport::AnswerItemPick(script, "B", &caption, &offered);
    m_connect->ConnectButton(0)->click();
    EXPECT_EQ(caption, "Select item to connect to: A");
    // The current item is left out of its own pick list: of A, B and C, only B and C are offered.
    EXPECT_EQ(offered, (QStringList{"B", "C"}));
    EXPECT_FALSE(m_connect->ConnectButton(0)->isChecked());
    EXPECT_EQ(testsupport::ListedColumn(m_connect->Data2(), 1), QStringList{"B"});
    EXPECT_EQ(testsupport::ListedColumn(m_connect->Data2(), 3), QStringList{"Monitor"});

    // Connecting the pair again writes nothing and says nothing.
    testsupport::AnswerItemPick(script, "B");
    m_connect->ConnectButton(0)->click();
    // One connection is two rows, A to B and B to A, so picking B a second time must leave 2 and
    // not 4.
    EXPECT_EQ(count("Item_Connect"), 2);

    showItem("B", "MON", "Monitor");
    // This row was written by the click made on A's tab; nothing was connected from B.
    EXPECT_EQ(testsupport::ListedColumn(m_connect->Data2(), 1), QStringList{"A"});
    EXPECT_EQ(testsupport::ListedColumn(m_connect->Data2(), 2), QStringList{"PC"});
    // Deleting works on the current row of Data2, so a row is chosen first.
    selectRow(m_connect->Data2(), 0);
    script.Answer(Msg::Answer::Yes);
    m_connect->ConnectButton(1)->click();
    // ASSERT stops the test here if no message came, because the next lines index into the list.
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Deleting selected connection from item profile.\n\nAre you sure?");
    EXPECT_EQ(script.Messages()[0].title, "Delete Connection");
    // The deletion was asked for from B alone, yet the row stored under A is gone as well.
    EXPECT_EQ(count("Item_Connect"), 0);
    EXPECT_TRUE(testsupport::ListedColumn(m_connect->Data2(), 1).isEmpty());
    showItem("A");
    EXPECT_TRUE(testsupport::ListedColumn(m_connect->Data2(), 1).isEmpty());
}

TEST_F(ItemTabsTest, CancellingThePickListOrAnsweringNoChangesNothing)
{
    showItem("A", "PC", "Desk PC");
    // An empty pick is a cancelled list.
    testsupport::AnswerItemPick(script, "");
    m_connect->ConnectButton(0)->click();
    EXPECT_EQ(count("Item_Connect"), 0);
    EXPECT_FALSE(m_connect->ConnectButton(0)->isChecked());

    testsupport::AnswerItemPick(script, "C");
    m_connect->ConnectButton(0)->click();
    selectRow(m_connect->Data2(), 0);
    script.Answer(Msg::Answer::No);
    m_connect->ConnectButton(1)->click();
    // After the No, the connection of A and C still has both its rows.
    EXPECT_EQ(count("Item_Connect"), 2);
}

TEST_F(ItemTabsTest, ButtonsTellWhatIsMissing)
{
    // On an unsaved item the delete buttons give the add message too, because the check for a
    // saved item comes before the one for a selected row. Item A is saved but its lists are empty,
    // so there the missing selection is reported.
    const struct {
        const char* item;       // "" for an item not saved yet
        bool connectTab;
        // Position of the button on its tab. 0 adds on both tabs; 1 deletes a connection but edits
        // a sub-item, and 2 deletes a sub-item.
        int button;
        const char* text;
        const char* title;
    } cases[] = {
        {"", true, 0, "Unable to add new connection.\n\nYou must first save the current item.", "Add Connection"},
        {"", true, 1, "Unable to add new connection.\n\nYou must first save the current item.", "Add Connection"},
        {"A", true, 1,
         "Unable to delete connection.  There are no connections currently selected.\n\n"
         "Click Add button to add new connection for this item.",
         "Delete Item Connection"},
        {"", false, 0, "Unable to add new sub-item.\n\nYou must first save the current item.", "Add Sub-Item"},
        {"", false, 2, "Unable to add new sub-item.\n\nYou must first save the current item.", "Add Sub-Item"},
        {"A", false, 1,
         "Unable to edit sub-item.  There are no sub-items currently selected.\n\n"
         "Click Add button to add new sub-item details to this item profile.",
         "Edit Sub-Item"},
        {"A", false, 2,
         "Unable to delete sub-item.  There are no sub-items currently selected.\n\n"
         "Click Add button to add new sub-item details to this item profile.",
         "Delete Sub-Item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        showItem(c.item);
        script.Answer(Msg::Answer::Ok);
        QToolButton* button = c.connectTab ? m_connect->ConnectButton(c.button) : m_subItems->SubItemButton(c.button);
        button->click();
        ASSERT_EQ(script.Messages().size(), 1u);
        EXPECT_EQ(script.Messages()[0].text, c.text);
        EXPECT_EQ(script.Messages()[0].title, c.title);
        EXPECT_EQ(script.Messages()[0].icon, Msg::Icon::Exclamation);
        EXPECT_FALSE(button->isChecked());
        // Messages add up in the script, so without this the next pass would find two and compare
        // the old one.
        script.Clear();
    }
    // The sum covers both tables at once: a refused click may write to neither.
    EXPECT_EQ(count("Item_Connect") + count("Item_Configuration"), 0);
}

TEST_F(ItemTabsTest, SubItemsOneTwoThreeLoseTwoAndTheNextAddIsThree)
{
    showItem("A");
    addSubItem("first", "1");
    addSubItem("second", "2");
    addSubItem("third", "3");
    EXPECT_EQ(testsupport::ListedColumn(m_subItems->Data3(), 2), (QStringList{"first", "second", "third"}));

    // Index 1 is the row of "second", which has number 2.
    selectRow(m_subItems->Data3(), 1);
    script.Answer(Msg::Answer::Yes);
    m_subItems->SubItemButton(2)->click();
    EXPECT_EQ(script.Messages().back().text, "Deleting selected sub-item from item profile.\n\nAre you sure?");
    // Deleting closes the gap: "third" moves from number 3 to 2, in the table and in the list.
    EXPECT_EQ(subItemRows("A"), (QStringList{"1:first", "2:third"}));
    EXPECT_EQ(testsupport::ListedColumn(m_subItems->Data3(), 1), (QStringList{"1", "2"}));

    // Two rows are left, so the next number is 3 again and not 4.
    addSubItem("fourth", "3");
    EXPECT_EQ(subItemRows("A"), (QStringList{"1:first", "2:third", "3:fourth"}));
}

TEST_F(ItemTabsTest, TheDialogShowsTheNumberItIsGivenWhenAnotherDeskAddedMeanwhile)
{
    showItem("A");
    script.Dialog("SubItem", [this](QWidget* shown) {
        auto* dialog = static_cast<orvane::SubItem*>(shown);
        // The item has no sub-items when the dialog opens, so the number on show is 1.
        EXPECT_EQ(dialog->ItemNo()->text(), "1");
        // Another desk stores number 1 while this dialog is open.
        execute("INSERT INTO Item_Configuration (ItemId, SubItemNo, SubItemId) VALUES ('A', 1, 'theirs')");
        dialog->SubItemId()->setText("mine");
        dialog->SaveDetails()->click();
        // The number shown at opening is not binding. Saving finds 1 taken and stores the row
        // under 2, and the other desk's row stays as it was.
        EXPECT_EQ(dialog->SavedNumber(), 2);
    });
    m_subItems->SubItemButton(0)->click();
    EXPECT_EQ(subItemRows("A"), (QStringList{"1:theirs", "2:mine"}));
}

TEST_F(ItemTabsTest, EditingChoosesAProductThatFillsModelAndDescriptionTypingDoesNot)
{
    showItem("A");
    execute("INSERT INTO Item_Configuration (ItemId, SubItemNo, SubItemId, ModelNo, Description) "
            "VALUES ('A', 1, 'S-1', 'typed model', 'typed text')");
    // The row was inserted after showItem had loaded the list, so the list has to be loaded again
    // before the row can be selected.
    m_subItems->LoadSubItems();
    selectRow(m_subItems->Data3(), 0);
    script.Dialog("SubItem", [](QWidget* shown) {
        auto* dialog = static_cast<orvane::SubItem*>(shown);
        EXPECT_FALSE(dialog->IsAdding());
        EXPECT_EQ(dialog->ItemId()->text(), "A");
        EXPECT_EQ(dialog->SubItemId()->text(), "S-1");
        EXPECT_EQ(dialog->ModelNo()->text(), "typed model");
        // Typed: nothing else changes.
        dialog->ProductCode()->setCurrentText("SSD");
        EXPECT_EQ(dialog->ModelNo()->text(), "typed model");
        // Chosen from the list: model and description replaced.
        const int index = dialog->ProductCode()->findText("RAM");
        ASSERT_GE(index, 0);
        dialog->ProductCode()->setCurrentIndex(index);
        // Qt sends activated for a choice made by the user and not for an index set from code, so
        // the test sends it itself.
        emit dialog->ProductCode()->activated(index);
        EXPECT_EQ(dialog->ModelNo()->text(), "DDR5-16");
        EXPECT_EQ(dialog->Description()->toPlainText(), "Memory 16 GB");
        dialog->SaveDetails()->click();
    });
    // A double click on the grid opens the selected row, as Edit does.
    emit m_subItems->TDBGrid2()->RowDoubleClicked(0);
    // The columns are joined into one string, so a single comparison covers the row, the typed
    // "SSD" having given way to the chosen "RAM".
    EXPECT_EQ(scalar("SELECT SubItemNo & '|' & SubItemId & '|' & Product & '|' & ModelNo & '|' & Description "
                     "FROM Item_Configuration"),
              "1|S-1|RAM|DDR5-16|Memory 16 GB");
}

TEST_F(ItemTabsTest, AFailedSaveKeepsTheDialogOpenWithWhatWasTypedAndCancelWritesNothing)
{
    showItem("A");
    script.Dialog("SubItem", [this](QWidget* shown) {
        auto* dialog = static_cast<orvane::SubItem*>(shown);
        // Another desk holds the write lock.
        auto other = openDb();
        // The transaction is left open after the update, so its lock lasts until the Rollback
        // further down.
        other->BeginTrans();
        other->Execute("UPDATE Items SET Notes = 'x' WHERE ItemId = 'C'");
        script.Answer(Msg::Answer::Ok);
        dialog->SubItemId()->setText("kept");
        db::Database::Options quick;
        // A wait of 50 ms makes the blocked save fail quickly.
        quick.busyTimeoutMs = 50;
        // The dialog saves through the session's database, so that is exchanged for a connection
        // with the short wait and put back right after the click.
        orvane::session().AppDatabase = db::Database::Open(dbFile(), quick);
        dialog->SaveDetails()->click();
        orvane::session().AppDatabase = m_db;
        other->Rollback();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->SubItemId()->text(), "kept");
        ASSERT_FALSE(script.Messages().empty());
        // Just the opening of the text is compared; what follows it is left open.
        EXPECT_TRUE(script.Messages().back().text.startsWith(
            "An error occurred while trying to save record details.\n\n"));
        EXPECT_EQ(script.Messages().back().title, "Save Sub-Item");
        // Cancel ends the dialog, so that the click which opened it can return.
        dialog->Cancelf()->click();
    });
    m_subItems->SubItemButton(0)->click();
    EXPECT_EQ(count("Item_Configuration"), 0);
}

} // namespace
