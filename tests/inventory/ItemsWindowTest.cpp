// The items window: its look-up reactions, tab grids, custom columns, date
// boxes, tips, message and profile print, and how it is reached.
#include "common/DeskSettings.h"
#include "common/IniManager.h"
#include "common/RecordToolTip.h"
#include "common/SendForm.h"
#include "desk/inventory/ItemProfile.h"
#include "desk/inventory/Iitems.h"
#include "desk/inventory/ItemTabs.h"
#include "desk/listings/RecordWindows.h"
#include "desk/requests/RequestWindows.h"
#include "desk/requests/SRequest.h"
#include "desk/shell/RecordWindowOpeners.h"
#include "desk/shell/WindowOpeners.h"
#include "db/JetValue.h"
#include "ui/Twips.h"
#include "print/Document.h"
#include "print/PdfText.h"
#include "print/Printer.h"
#include "support/WorkstationTest.h"
#include "ui/BoundCheck.h"
#include "ui/BoundCombo.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace orvane;
using Answer = ui::Msg::Answer;

namespace {

// Each test starts from the same small set of linked records: products, a department, a supplier
// with an order, personnel, a user, two items and the requests of the first. The helpers imitate
// typing, choosing and leaving a box.
class ItemsWindowTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        openSession("ann");
        ui::DataControl::ShareDatabase(m_db);
        execute("INSERT INTO Products (ProductCode, ProductType, Description, ModelNo) "
                "VALUES ('P1', 'PC', 'Desktop computer', 'M100')");
        // This model number has 16 characters, more than the item's own column takes, which the
        // test of the refused model relies on.
        execute("INSERT INTO Products (ProductCode, ProductType, Description, ModelNo) "
                "VALUES ('P2', 'PC', 'Tower', 'M-1234567890-XYZ')");
        execute("INSERT INTO Departments (Department, DepartmentName) VALUES ('D1', 'Accounts')");
        execute("INSERT INTO [Sub-Departments] ([Sub-Department], Department, SubDepartmentName) "
                "VALUES ('SD1', 'D1', 'Payroll')");
        execute("INSERT INTO Locations (Location, LocationName) VALUES ('L1', 'Head office')");
        execute("INSERT INTO Suppliers (Supplier, SupplierName) VALUES ('S1', 'Acme')");
        // Date literals between # signs are read month first, so this is 4 March 2026.
        execute("INSERT INTO Orders (OrderNo, Supplier, Delivered) VALUES (7, 'S1', #3/4/2026#)");
        execute("INSERT INTO Work_Groups (WorkGroup) VALUES ('WG1')");
        execute("INSERT INTO Work_Groups (WorkGroup) VALUES ('WG2')");
        execute("INSERT INTO Personnel (Name, WorkGroup, Telephone) VALUES ('Smith', 'WG1', '555-1')");
        execute("INSERT INTO Priority (Priority) VALUES ('2')");
        execute("INSERT INTO Users (UserId, UserName, Department, [Sub-Department], Location, Telephone, "
                "NetworkId, Priority, UserWarning, MailAddress) VALUES ('u1', 'Una', 'D1', 'SD1', 'L1', '777', "
                "'una01', '2', 'Call before noon', 'una@example.org')");
        // The item names order 7 and user u1 but leaves supplier, department and network id empty.
        // A look-up that wrongly wrote to a stored item would therefore show up in those boxes.
        execute("INSERT INTO Items (ItemId, ProductCode, Description, OrderNo, UserId) "
                "VALUES ('000001', 'P1', 'Stored one', 7, 'u1')");
        execute("INSERT INTO Items (ItemId, Description) VALUES ('000002', 'Second')");
        // The last number given agrees with the two items stored above.
        execute("INSERT INTO Counters (FileName, LastNumber) VALUES ('Items', 2)");
        // 12 goes in before 11, so a list that comes out as 11, 12 has been sorted and does not
        // just follow the order of storing.
        for (int n : {12, 11})
            execute("INSERT INTO Completed_Requests (RequestNo, Requested, ItemId, Description) "
                    "VALUES (?, #3/1/2026#, '000001', ?)",
                    {n, QString("Closed %1").arg(n)});
        execute("INSERT INTO Current_Requests (RequestNo, Requested, ItemId, Description, Priority) "
                "VALUES (21, #3/5/2026#, '000001', 'Still open', '2')");
        RegisterItemsWindow();
        RegisterRequestWindows();
    }
    void TearDown() override
    {
        // The two registration calls in SetUp cover these three names, and each is taken out of
        // both registries so that the next test starts without them.
        for (const char* name : {"Iitems", "SRequest", "CRequest"}) {
            UnregisterRecordWindow(QString::fromLatin1(name));
            UnregisterWindowOpener(QString::fromLatin1(name));
        }
        testsupport::WorkstationTest::TearDown();
    }
    // Shows the window and reports it as activated by hand. No record is chosen, so a test goes to
    // a key or adds an item next.
    Iitems& open()
    {
        Iitems* w = ShowItemsWindow(nullptr);
        w->NotifyActivated();
        return *w;
    }
    // The keys arrive one at a time at the cursor, so the box reacts to each of them: "u1" is seen
    // as "u" first. Text already in the box stays unless it is selected.
    static void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    // Puts the text straight into the box, without opening its list.
    static void choose(ui::BoundCombo* box, const QString& text) { box->SetText(text); }
    // The focus leaves the box for another control of the window.
    static void leave(QWidget* box)
    {
        // The event is sent directly and handled before sendEvent returns, which is why it can
        // live on the stack. The real focus does not move; the box just behaves as if it had been
        // left with Tab.
        QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &event);
    }
};

TEST_F(ItemsWindowTest, TheListingOpensAndAddsThroughTheItemsWindow)
{
    const RecordWindowLink* link = FindRecordWindow(QStringLiteral("Iitems"));
    // The listing reaches the window through these function pointers alone, so a missing one is
    // caught here before it is called.
    ASSERT_TRUE(link && link->load && link->show && link->addNew && link->showAll);
    ASSERT_NE(FindWindowOpener(QStringLiteral("Iitems")), nullptr);
    ui::Form* form = link->load();
    // The record number is noted on the loaded form before it is shown, in the order load, tag,
    // show.
    link->setRecordNoTag(*form, "000001");
    link->show(*form);
    auto* w = qobject_cast<Iitems*>(form);
    ASSERT_NE(w, nullptr);
    w->NotifyActivated();
    EXPECT_EQ(w->Caption(), "Inventory Items");
    EXPECT_EQ(w->Tag(), "Items");
    ASSERT_TRUE(w->GoToKey("000001"));
    EXPECT_EQ(w->Text("Description")->text(), "Stored one");
    // Showing a stored item fills its name labels and nothing else.
    EXPECT_EQ(w->Label("UserName")->text(), "Una");
    EXPECT_EQ(w->Label("TelephoneNo")->text(), "777");
    // Filling the labels must not count as an edit, or merely looking at an item would leave it
    // with changes to save.
    EXPECT_FALSE(w->Data1()->HasChanges());
    // User u1 has the network id una01 and order 7 has supplier S1, but on a stored item neither
    // is copied into its empty box.
    EXPECT_TRUE(w->Text("NetworkId")->text().isEmpty());
    EXPECT_TRUE(w->Combo("SupplierId")->Text().isEmpty());
    link->addNew(*form);
    EXPECT_TRUE(w->IsAdding());
    QStringList tabs;
    for (int i = 0; i < w->SSTab1()->count(); ++i)
        tabs << w->SSTab1()->tabText(i);
    // The order matters beyond the captions, because tabs are also chosen by position, Connect
    // being 2 and Sub-Items 3.
    EXPECT_EQ(tabs, (QStringList{"Location", "Support", "Connect", "Sub-Items", "Purchase", "History", "Current",
                                 "Notes"}));
}

TEST_F(ItemsWindowTest, AProductFillsOnlyEmptyBoxesAndATooLongModelIsRefused)
{
    Iitems& w = open();
    w.AddNewItem();
    choose(w.Combo("ProductCode"), "P1");
    EXPECT_EQ(w.Combo("ProductType")->Text(), "PC");
    EXPECT_EQ(w.Text("Description")->text(), "Desktop computer");
    EXPECT_EQ(w.Text("ModelNo")->text(), "M100");

    // Starts a fresh item, so the boxes filled by the first product are empty again.
    w.AddNewItem();
    // The description is typed before the product is chosen. It therefore stands, while the
    // product type, still empty, is filled.
    type(w.Text("Description"), "My own words");
    choose(w.Combo("ProductCode"), "P1");
    EXPECT_EQ(w.Text("Description")->text(), "My own words");
    EXPECT_EQ(w.Combo("ProductType")->Text(), "PC");

    // The product's model number is longer than the item's column.
    w.AddNewItem();
    // The refusal brings up a message during the next call, so its answer has to be waiting.
    script.Answer(Answer::Ok);
    choose(w.Combo("ProductCode"), "P2");
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(script.Messages()[0].text.startsWith("The model number of product P2 (M-1234567890-XYZ) is longer"));
    // The model is left out altogether and not cut to fit, while the product's description is
    // still taken over.
    EXPECT_TRUE(w.Text("ModelNo")->text().isEmpty());
    EXPECT_EQ(w.Text("Description")->text(), "Tower");
}

TEST_F(ItemsWindowTest, AnOrderFillsSupplierAndDeliveryOfANewItemOnly)
{
    Iitems& w = open();
    ASSERT_TRUE(w.GoToKey("000001"));
    EXPECT_EQ(w.Combo("OrderNo")->Text(), "7");
    // The stored item shows order 7 without its supplier: the look-up fills boxes just for an item
    // being added.
    EXPECT_TRUE(w.Combo("SupplierId")->Text().isEmpty());
    w.AddNewItem();
    choose(w.Combo("OrderNo"), "7");
    EXPECT_EQ(w.Combo("SupplierId")->Text(), "S1");
    EXPECT_EQ(w.Label("SupplierName")->text(), "Acme");
    // The expected text goes through the same formatter as the box, so the test does not depend on
    // how the system writes a short date.
    EXPECT_EQ(w.Text("Delivered")->text(), db::jet::Format(QDate(2026, 3, 4), "Short Date"));
}

TEST_F(ItemsWindowTest, APersonsWorkGroupIsTakenOnceAndAHandMadeChoiceStays)
{
    Iitems& w = open();
    w.AddNewItem();
    choose(w.Combo("Personnel"), "Smith");
    EXPECT_EQ(w.Combo("WorkGroup")->Text(), "WG1");
    EXPECT_EQ(w.Label("PersonnelNo")->text(), "555-1");
    // From here on the work group is the user's own choice and differs from Smith's WG1.
    choose(w.Combo("WorkGroup"), "WG2");
    // Emptying the box first makes the second choice of Smith a real change, so his look-up has a
    // reason to run again. The box already holds WG2 and keeps it.
    choose(w.Combo("Personnel"), "");
    choose(w.Combo("Personnel"), "Smith");
    EXPECT_EQ(w.Combo("WorkGroup")->Text(), "WG2");
}

TEST_F(ItemsWindowTest, AUserFillsTheDetailsOfANewItemAndOnlyTheNamesOfAStoredOne)
{
    Iitems& w = open();
    ASSERT_TRUE(w.GoToKey("000002"));
    // Item 000002 is stored without a user. Typing one fills the name label, while department and
    // network id stay empty because the item is not new.
    type(w.Text("UserId"), "u1");
    EXPECT_EQ(w.Label("UserName")->text(), "Una");
    EXPECT_TRUE(w.Combo("Department")->Text().isEmpty());
    EXPECT_TRUE(w.Text("NetworkId")->text().isEmpty());

    w.AddNewItem();
    // The user's stored warning comes up as soon as the id is complete. One message for the two
    // keys also shows that "u" alone matched nobody.
    script.Answer(Answer::Ok);
    type(w.Text("UserId"), "u1");
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Call before noon");
    EXPECT_EQ(script.Messages()[0].title, "User Warning");
    EXPECT_EQ(w.Combo("Department")->Text(), "D1");
    EXPECT_EQ(w.Label("DepartmentName")->text(), "Accounts");
    EXPECT_EQ(w.Combo("SubDept")->Text(), "SD1");
    EXPECT_EQ(w.Label("SubDeptName")->text(), "Payroll");
    EXPECT_EQ(w.Combo("Location")->Text(), "L1");
    EXPECT_EQ(w.Combo("Priority")->Text(), "2");
    EXPECT_EQ(w.Text("NetworkId")->text(), "una01");
}

TEST_F(ItemsWindowTest, HistoryAndCurrentListTheItemsRequestsAndADoubleClickOpensOne)
{
    Iitems& w = open();
    ASSERT_TRUE(w.GoToKey("000001"));
    w.SSTab1()->setCurrentIndex(Iitems::History);
    ASSERT_NE(w.Data4()->Recordset(), nullptr);
    QStringList closed;
    // This walks the data control's own recordset and leaves it at its end; it is not a copy.
    for (auto* rs = w.Data4()->Recordset(); !rs->AtEOF(); rs->MoveNext())
        closed << rs->Text(0);
    EXPECT_EQ(closed, (QStringList{"11", "12"}));
    w.SSTab1()->setCurrentIndex(Iitems::Current);
    EXPECT_EQ(w.TDBGrid4()->model()->rowCount(), 1);
    // A new item shows an empty list.
    w.AddNewItem();
    // The list still held request 21 a moment ago, so this shows that starting a new item empties
    // it.
    EXPECT_EQ(w.TDBGrid4()->model()->rowCount(), 0);
    w.OpenCurrentRequest();   // an empty grid: nothing
    EXPECT_EQ(OpenRequestWindow(), nullptr);
    // The item being added is given up first, so that the window can go back to a stored one.
    w.Data1()->CancelUpdate();
    ASSERT_TRUE(w.GoToKey("000001"));
    ASSERT_EQ(w.TDBGrid4()->model()->rowCount(), 1);
    // The signal stands in for a real double click. The request window has to open on request 21,
    // the one row of the grid.
    emit w.TDBGrid4()->RowDoubleClicked(0);
    SRequest* requests = OpenRequestWindow();
    ASSERT_NE(requests, nullptr);
    EXPECT_EQ(requests->CurrentKey(), "21");
}

TEST_F(ItemsWindowTest, ATabShownLaterShowsTheRecordAndKeepsWhatWasTypedElsewhere)
{
    Iitems& w = open();
    ASSERT_TRUE(w.GoToKey("000001"));
    // Puts the cursor behind the text with nothing selected, so that the typing is added to
    // "Stored one" and does not replace it.
    w.Text("Description")->end(false);
    type(w.Text("Description"), " edited");
    w.SSTab1()->setCurrentIndex(Iitems::Purchase);
    // The tab's boxes show the stored item; the box typed in keeps its text.
    EXPECT_EQ(w.Combo("OrderNo")->Text(), "7");
    EXPECT_EQ(w.Text("Description")->text(), "Stored one edited");
    // They are limited to their columns' sizes as the other boxes are.
    const db::TableDef items = m_db->GetTableDef("Items");
    ASSERT_NE(items.field("Supplier"), nullptr);
    // The box is called SupplierId but belongs to the column Supplier, whose size gives the limit.
    EXPECT_EQ(w.Combo("SupplierId")->lineEdit()->maxLength(), items.field("Supplier")->size);
    // And they are stored with the rest.
    choose(w.Combo("SupplierId"), "S1");
    // One save has to write both the box typed in before the tab was shown and the box on the tab
    // itself, and leave the untouched order number as it was.
    ASSERT_TRUE(w.SaveItem());
    EXPECT_EQ(scalar("SELECT Description FROM Items WHERE ItemId = '000001'"), "Stored one edited");
    EXPECT_EQ(scalar("SELECT Supplier FROM Items WHERE ItemId = '000001'"), "S1");
    EXPECT_EQ(scalar("SELECT OrderNo FROM Items WHERE ItemId = '000001'"), "7");
}

TEST_F(ItemsWindowTest, TheTabListsKeepTheirColumnLayoutFromItemToItem)
{
    // Gives priority 2 a colour number; 12 comes out as pure red in the check of the grid cell
    // below.
    execute("UPDATE Priority SET Colour = 12 WHERE Priority = '2'");
    // The widths are stored as one list with a comma after each, so the second column of the
    // connections list is 2300. They are written before the window opens, because the grids take
    // them from there.
    WriteIniValue("Item_Connect", "Widths", "1700,2300,");
    WriteIniValue("Completed_Requests", "Widths", "1100,1900,");
    WriteIniValue("Current_Requests", "Widths", "1200,2100,");
    Iitems& w = open();
    ASSERT_TRUE(w.GoToKey("000001"));
    const struct {
        int tab;
        // A function and not a pointer, so that the grid is asked for after its tab has been
        // brought to the front.
        std::function<ui::Grid*()> grid;
        double second;   // the second column's width from the settings
        bool requests;
    } cases[] = {
        {Iitems::Connect, [&] { return w.ConnectTab()->TDBGrid1(); }, 2300, false},
        {Iitems::History, [&] { return w.TDBGrid3(); }, 1900, true},
        {Iitems::Current, [&] { return w.TDBGrid4(); }, 2100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        w.SSTab1()->setCurrentIndex(c.tab);
        // Going away and back loads the list three times. Item 000002 has no requests, so the
        // layout must also survive an empty list.
        for (const char* key : {"000001", "000002", "000001"}) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(w.GoToKey(key));
            ui::Grid* grid = c.grid();
            ASSERT_GE(grid->ColumnCount(), 2);
            EXPECT_EQ(grid->ColumnWidth(1), c.second);
            if (!c.requests)
                continue;
            // The column is found by name and not by position. The connections list is skipped
            // above, as this check is for the two request lists.
            const int description = grid->ColumnIndex("Description");
            ASSERT_GE(description, 0);
            EXPECT_TRUE(grid->Column(description).wrapText);
        }
    }
    // The current request of priority 2 takes the priority's colour.
    ui::Grid* current = w.TDBGrid4();
    ASSERT_EQ(current->model()->rowCount(), 1);
    const QModelIndex priority = current->model()->index(0, current->ColumnIndex("Priority"));
    // The cell's background comes from the Priority table, not from the request, which stores just
    // the number 2.
    EXPECT_EQ(current->model()->data(priority, Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));

    // A width the user gives the connections list stays and is kept.
    w.SSTab1()->setCurrentIndex(Iitems::Connect);
    w.ConnectTab()->TDBGrid1()->SetColumnWidth(0, 2500);
    ASSERT_TRUE(w.GoToKey("000002"));
    EXPECT_EQ(w.ConnectTab()->TDBGrid1()->ColumnWidth(0), 2500);
    // Unloading the form writes the widths back to the settings. The changed first column is saved
    // as 2500 and the second keeps the 2300 it was read with.
    w.UnloadForm();
    EXPECT_TRUE(ReadIniValue("Item_Connect", "Widths", "").startsWith("2500,2300,"));
}

TEST_F(ItemsWindowTest, ACurrencyAndAYesNoCustomColumnShowOnTheNotesTab)
{
    // The columns are added to the table before the window opens, since the window finds its
    // custom columns there. Their order decides the position: Approved is 0 and Cost is 1.
    db::FieldDef approved;
    approved.name = "Approved";
    approved.type = db::FieldType::Boolean;
    m_db->AppendField("Items", approved);
    db::FieldDef cost;
    cost.name = "Cost";
    cost.type = db::FieldType::Currency;
    m_db->AppendField("Items", cost);
    Iitems& w = open();
    EXPECT_EQ(w.UserFieldLabel(0)->text(), "Approved:");
    EXPECT_EQ(w.UserFieldLabel(1)->text(), "Cost:");
    // The Notes tab has not been shown yet, so a widget on it may count as not visible without
    // being hidden itself. The second half of the condition allows for that.
    EXPECT_TRUE(w.UserCheckBox(0)->isVisibleTo(&w) || !w.UserCheckBox(0)->isHidden());
    // A yes/no column uses the check box of its position and hides the text box there; the
    // currency column at position 1 uses the text box.
    EXPECT_TRUE(w.UserField(0)->isHidden());
    EXPECT_FALSE(w.UserField(1)->isHidden());
    EXPECT_EQ(w.UserCheckBox(0)->DataField(), "Approved");
    EXPECT_EQ(w.UserField(1)->DataField(), "Cost");
    // There is no third custom column, so the position after the last one in use stays hidden.
    EXPECT_TRUE(w.UserFieldLabel(2)->isHidden());
    // The expected height is given in twips and converted, so it does not depend on the screen's
    // resolution.
    EXPECT_EQ(w.Notes()->height(), ui::Twips::ToPixelsY(1665));

    ASSERT_TRUE(w.GoToKey("000002"));
    w.SSTab1()->setCurrentIndex(Iitems::NotesTab);
    type(w.UserField(1), "12.5");
    leave(w.UserField(1));
    EXPECT_EQ(w.UserField(1)->text(), "$12.50");
    // Left again, the box keeps the amount it shows.
    leave(w.UserField(1));
    // The box now holds "$12.50" and not "12.5", so leaving it again means reading its own
    // formatted text. That must neither fail nor alter the amount.
    EXPECT_EQ(w.UserField(1)->text(), "$12.50");
    w.UserCheckBox(0)->setChecked(true);
    ASSERT_TRUE(w.SaveItem());
    // The formatting is for display: the table gets the amount itself, without the currency sign
    // or the added zero.
    EXPECT_EQ(scalar("SELECT Cost FROM Items WHERE ItemId = '000002'"), "12.5");
    EXPECT_EQ(scalar("SELECT Approved FROM Items WHERE ItemId = '000002'"), "True");
}

TEST_F(ItemsWindowTest, DateBoxesTakeNowEmptyAndRefuseAWrongTextOnce)
{
    Iitems& w = open();
    ASSERT_TRUE(w.GoToKey("000002"));
    w.SSTab1()->setCurrentIndex(Iitems::Purchase);
    ui::BoundText* delivered = w.Text("Delivered");
    // A single dot is a short way to enter today's date; it is replaced when the box is left.
    type(delivered, ".");
    leave(delivered);
    EXPECT_EQ(delivered->text(), db::jet::Format(QDate::currentDate(), "Short Date"));

    // With the whole text selected, the typing replaces the date from the step before.
    delivered->selectAll();
    type(delivered, "not a date");
    script.Answer(Answer::Ok);
    leave(delivered);
    // The message box taking the focus is no leaving of the box: one message.
    QFocusEvent toTheMessage(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(delivered, &toTheMessage);
    // Runs whatever the two focus events may have queued, so that a late second message would be
    // counted below.
    QApplication::processEvents();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "The entered date/time is invalid.  Please try again.");
    EXPECT_EQ(script.Messages()[0].title, "Validate Date Field");
    // The refused text stays in the box and is selected, so the user's next key replaces it.
    EXPECT_EQ(delivered->selectedText(), "not a date");

    delivered->clear();
    leave(delivered);
    ASSERT_TRUE(w.SaveItem());
    // An emptied box is accepted as no date: no further message comes up and the column reads back
    // as empty.
    EXPECT_EQ(scalar("SELECT Delivered FROM Items WHERE ItemId = '000002'"), "");
    EXPECT_EQ(script.Messages().size(), 1u);
}

TEST_F(ItemsWindowTest, TheTipsOfTheToolbarAndTheTabButtons)
{
    Iitems& w = open();
    RecordToolTip* tips = w.ToolTips();
    ASSERT_NE(tips, nullptr);
    // Each button is paired with the number of its tip. Toolbar buttons count from 1, so button 8
    // has tip 9; the Connect buttons follow with 10 and 11, the sub-item buttons from 12, and the
    // link button has 15.
    const std::pair<QString, int> expected[] = {
        {"toolbutton(0)", 1},    {"toolbutton(8)", 9},     {"ConnectButton(0)", 10}, {"ConnectButton(1)", 11},
        {"SubItemButton(0)", 12}, {"SubItemButton(2)", 14}, {"olebutton", 15},
    };
    for (const auto& [button, kind] : expected) {
        SCOPED_TRACE(button.toStdString());
        // Controls are looked up by name with their index in brackets, so a renamed button fails
        // at the next line and not in Arm.
        QWidget* widget = w.Control(button);
        ASSERT_NE(widget, nullptr);
        tips->Arm(widget, 30, 20);
        // The kind is settled when the tip is armed, before it is shown by the Tick below.
        EXPECT_EQ(tips->Kind(), kind);
        // Shown, the tip holds its whole text however narrow its width.
        tips->Tick();
        EXPECT_GE(tips->Panel()->width(), tips->Panel()->sizeHint().width());
        // The tip is taken down before the next button is armed, so each pass starts without one
        // showing.
        tips->HideTip();
    }
    // The captions begin with a blank, which is part of the expected text.
    EXPECT_EQ(tips->Caption(9), " Refresh record list");
    EXPECT_EQ(tips->Caption(15), " Link object to current item");
}

TEST_F(ItemsWindowTest, SendingAnItemAddressesItsUser)
{
    deskSettings().ApplicationPreview = 1;
    Iitems& w = open();
    ASSERT_TRUE(w.GoToKey("000001"));
    // The item stores just the id u1; the name and mail address the form shows come from that
    // user's record.
    script.Dialog("SendForm", [](QWidget* shown) {
        auto* form = static_cast<SendForm*>(shown);
        EXPECT_EQ(form->SubjectText()->text(), "Inventory Item: 000001");
        EXPECT_EQ(form->SendName()->text(), "u1");
        EXPECT_EQ(form->CustomerName()->text(), "Una");
        EXPECT_EQ(form->AddressText()->text(), "una@example.org");
        EXPECT_EQ(form->DeliveryTag(2), "");
        EXPECT_TRUE(form->DeliveryOption(0)->isChecked());
        // Closing the form ends the scripted dialog without sending, so that the button's click
        // can return.
        form->close();
    });
    w.toolbutton(5)->click();
    // A dialog or message that was not scripted would be listed here.
    EXPECT_TRUE(script.Unexpected().empty());
}

// The body texts of the item profile, with every section or none.
TEST_F(ItemsWindowTest, TheProfileShowsTheSectionsThatAreOn)
{
    execute("INSERT INTO Item_Connect (ItemId, ChildItem, Product, Description) VALUES ('000001', '000002', 'P1', 'Monitor')");
    execute("INSERT INTO Item_Configuration (ItemId, SubItemNo, SubItemId, Product, ModelNo, Description) "
            "VALUES ('000001', 1, 'RAM1', 'P9', 'R2', 'Memory')");
    // Takes the place of the window's current record: the profile asks it for one column at a
    // time. Columns without a value here answer with an empty QVariant, and the return type is
    // spelled out because the branches return different types.
    const auto reader = [](const QString& column) -> QVariant {
        if (column == "ItemId")
            return "000001";
        if (column == "AssetNo")
            return "A-9";
        if (column == "Notes")
            return "Kept in room 4";
        return QVariant();
    };
    struct Case {
        // The four switches stand for connections, sub-items, service history and current issues,
        // in this order.
        inventory::ItemProfileSections sections;
        QStringList present;
        QStringList absent;
    };
    // With all sections off, the notes still print, as they belong to the item itself. With all
    // on, each heading is checked together with a text from a row below it, so a heading over an
    // empty section would fail.
    const Case cases[] = {
        {{false, false, false, false}, {"Notes:", "Kept in room 4"},
         {"Item Connections:", "Sub-Items:", "Service History:", "Current Issues:"}},
        {{true, true, true, true},
         {"Item Connections:", "Monitor", "Sub-Items:", "Memory", "Service History:", "Closed 11", "Current Issues:",
          "Still open"},
         {}},
    };
    for (const Case& c : cases) {
        print::Document doc;
        // The name and the time printed on the profile are fixed here, so the result does not
        // depend on the clock.
        inventory::LayOutItemProfile(doc, reader, m_db.get(), c.sections, {"ann", QDateTime(QDate(2026, 3, 9), QTime(9, 0))});
        // Just the first page is read, so these few rows have to fit on it.
        const QStringList texts = doc.pages().first().bodyTexts();
        EXPECT_EQ(texts.first(), "Inventory Item Profile");
        for (const QString& text : c.present)
            EXPECT_TRUE(texts.contains(text)) << text.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(texts.contains(text)) << text.toStdString();
        // Labels regular, values bold.
        for (const print::TextBox& box : doc.pages().first().boxes) {
            // The loop passes over the boxes that match none of these texts. That each text is
            // there at all is not checked here.
            if (box.text == "Asset No:")
                EXPECT_FALSE(box.font.bold);
            if (box.text == "A-9")
                EXPECT_TRUE(box.font.bold);
            if (box.text == "Still open")
                EXPECT_TRUE(box.font.bold);   // the current issues print bold
            if (box.text == "Item Connections:")
                EXPECT_TRUE(box.font.italic && !box.font.bold);
        }
    }
}

// The print button as the user presses it, each section switched on and
// off in the settings, read back from the PDF.
TEST_F(ItemsWindowTest, TheProfilePrintedToPdfFollowsTheSectionSettings)
{
    execute("INSERT INTO Item_Connect (ItemId, ChildItem, Product, Description) VALUES ('000001', '000002', 'P1', 'Monitor')");
    execute("INSERT INTO Item_Configuration (ItemId, SubItemNo, SubItemId, Product, ModelNo, Description) "
            "VALUES ('000001', 1, 'RAM1', 'P9', 'R2', 'Memory')");
    Iitems& w = open();
    ASSERT_TRUE(w.GoToKey("000001"));
    const char* headings[4] = {"Item Connections:", "Sub-Items:", "Service History:", "Current Issues:"};
    // One row for each heading, in the same order, with the columns as they stand side by side on
    // a printed line. The current request is recognised by its number, 21.
    const char* rows[4] = {"000002 P1 Monitor", "RAM1 P9 R2 Memory", "Closed 11", "21"};
    int prints = 0;
    for (int on = 0; on < 4; ++on) {
        SCOPED_TRACE(headings[on]);
        // The print options in use are numbered 1 to 4 while on counts from 0. For on = 2 option 3
        // is set to 1 and the other three to 0, which leaves the service history.
        for (int i = 1; i <= 4; ++i)
            deskSettings().InventoryPrintOptions[size_t(i)] = i == on + 1 ? 1 : 0;
        // Each pass writes to a file of its own, so a print that failed could not be hidden by the
        // PDF of the pass before.
        const QString file = QDir(dataFolder()).filePath(QString("item%1.pdf").arg(++prints));
        // Sends the print to a PDF file in place of a printer. The lambda keeps its own copy of
        // the file name.
        print::setPrintSink([file](const print::Document& doc, QString* error) { return doc.writePdf(file, error); });
        w.toolbutton(4)->click();
        const QString text = pdfText(file, true);
        EXPECT_TRUE(text.contains("Inventory Item Profile"));
        EXPECT_TRUE(text.contains("Stored one"));
        EXPECT_TRUE(text.contains("Notes:"));
        // Exactly one heading may appear, the one switched on; the other three must be absent from
        // the same text.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(text.contains(headings[i]), i == on) << headings[i];
        const QStringList lines = pdfLayoutLines(file);
        // A line may hold more than the row, so it is enough for one line to contain it. On
        // failure all lines are put out.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(rows[on]); }))
            << lines.join('\n').toStdString();
    }
    // The sink is shared by the whole process, so it is taken away again or later prints would go
    // to the last file.
    print::setPrintSink({});
}

TEST_F(ItemsWindowTest, AnItemIdWithAQuoteStillListsItsOwnRows)
{
    // In SQL text a quote is written twice, so the stored id is O'Brien with one.
    execute("INSERT INTO Item_Connect (ItemId, ChildItem, Description) VALUES ('O''Brien', 'x', 'Cable')");
    print::Document doc;
    // The reader hands over the id as it is, with its single quote. The profile has to find the
    // row with it, which fails if the quote ends the text inside the query.
    inventory::LayOutItemProfile(doc, [](const QString& c) { return c == "ItemId" ? QVariant("O'Brien") : QVariant(); },
                                 m_db.get(), {true, false, false, false}, {"ann", QDateTime::currentDateTime()});
    EXPECT_TRUE(doc.pages().first().bodyTexts().contains("Cable"));
}

} // namespace

// What happens to the item before a tab is first shown never shows on that
// tab: once built it holds the current record as stored, and what is typed
// there is stored with it.
TEST_F(ItemsWindowTest, ATabFirstShownAfterMovesEditsUndoOrSaveHoldsTheCurrentItem)
{
    // The one custom column here, so it takes position 0 on the Notes tab.
    db::FieldDef cost;
    cost.name = "Cost";
    cost.type = db::FieldType::Currency;
    m_db->AppendField("Items", cost);
    execute("UPDATE Items SET Priority = '2', WorkGroup = 'WG1', Personnel = 'Smith', Notes = 'First notes', "
            "Cost = 3.5 WHERE ItemId = '000001'");
    execute("UPDATE Items SET Notes = 'Second notes', Cost = 9 WHERE ItemId = '000002'");
    // Each case names something that happens while the tabs checked below are still unseen. The
    // case then says which item they must show and what its description has become.
    const struct {
        const char* name;
        std::function<void(Iitems&)> before;
        const char* shown;   // the item whose values the tabs show
        const char* description;
    } cases[] = {
        {"moved away and back", [](Iitems& w) { ASSERT_TRUE(w.GoToKey("000002")); ASSERT_TRUE(w.GoToKey("000001")); },
         "000001", "Stored one"},
        {"moved to another", [](Iitems& w) { ASSERT_TRUE(w.GoToKey("000002")); }, "000002", "Second"},
        {"edited and undone",
         [](Iitems& w) {
             w.Text("Description")->end(false);
             type(w.Text("Description"), " x");
             w.UndoChanges();
         },
         "000001", "Stored one"},
        {"edited and saved",
         [](Iitems& w) {
             w.Text("Description")->end(false);
             type(w.Text("Description"), " x");
             ASSERT_TRUE(w.SaveItem());
         },
         "000001", "Stored one x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case saves "Stored one x", so the text is put back before each pass and the
        // order of the cases does not matter.
        execute("UPDATE Items SET Description = 'Stored one' WHERE ItemId = '000001'");
        Iitems& w = open();
        ASSERT_TRUE(w.GoToKey("000001"));
        // A failed ASSERT inside one of these functions leaves only that function. The failure is
        // recorded, but the pass goes on to the checks below.
        c.before(w);
        EXPECT_EQ(w.Text("Description")->text(), c.description);
        // Item 000002 has no priority, work group, personnel, order or requests, so its boxes must
        // be empty. A value left over from 000001 would show at once.
        const bool first = QString(c.shown) == "000001";
        w.SSTab1()->setCurrentIndex(Iitems::Support);
        EXPECT_EQ(w.Combo("Priority")->Text(), first ? "2" : "");
        EXPECT_EQ(w.Combo("WorkGroup")->Text(), first ? "WG1" : "");
        EXPECT_EQ(w.Combo("Personnel")->Text(), first ? "Smith" : "");
        w.SSTab1()->setCurrentIndex(Iitems::Purchase);
        EXPECT_EQ(w.Combo("OrderNo")->Text(), first ? "7" : "");
        w.SSTab1()->setCurrentIndex(Iitems::History);
        EXPECT_EQ(w.TDBGrid3()->model()->rowCount(), first ? 2 : 0);
        w.SSTab1()->setCurrentIndex(Iitems::NotesTab);
        EXPECT_EQ(w.Notes()->toPlainText(), first ? "First notes" : "Second notes");
        EXPECT_EQ(w.UserField(0)->DataField(), "Cost");
        // The amount appears as stored, 3.5, and takes its currency form when the box is left.
        EXPECT_EQ(w.UserField(0)->text(), first ? "3.5" : "9");
        // Bringing up four tabs and filling their boxes must not look like an edit.
        EXPECT_FALSE(w.Data1()->HasChanges());
        // What is typed on the tab now is stored.
        w.UserField(0)->selectAll();
        type(w.UserField(0), "4");
        leave(w.UserField(0));
        // Going to another tab leaves the box once more.
        w.SSTab1()->setCurrentIndex(Iitems::Support);
        // The box has been left twice by now, once by the helper and once by the change of tab,
        // and the amount must be the same after both.
        EXPECT_EQ(w.UserField(0)->text(), "$4.00");
        choose(w.Combo("WorkGroup"), "WG2");
        ASSERT_TRUE(w.SaveItem());
        // The save has to reach the item on show: 000002 when the case moved there, otherwise
        // 000001.
        EXPECT_EQ(scalar(QString("SELECT WorkGroup FROM Items WHERE ItemId = '%1'").arg(c.shown)), "WG2");
        EXPECT_EQ(scalar(QString("SELECT Cost FROM Items WHERE ItemId = '%1'").arg(c.shown)), "4");
        // Ends this window, so that the next pass opens one whose tabs have not been shown yet.
        w.UnloadForm();
        // Puts back the columns that the pass may have changed on either item, as the values
        // expected above are the same for each case.
        execute("UPDATE Items SET WorkGroup = 'WG1', Cost = 3.5 WHERE ItemId = '000001'");
        execute("UPDATE Items SET WorkGroup = NULL, Cost = 9 WHERE ItemId = '000002'");
    }
}
