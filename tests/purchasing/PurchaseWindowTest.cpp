// The purchasing-document window as Order and as Requis: raising an order
// and its stamps, the line and budget buttons with the totals, the import of
// a requisition, the refusals for a document not yet saved, and how the
// menus and the listings reach both.
#include "PurchasingFixture.h"

#include "common/SelList.h"
#include "desk/listings/RecordWindows.h"
#include "desk/purchasing/Goods.h"
#include "desk/purchasing/OrderItem.h"
#include "desk/purchasing/PurchaseWindow.h"
#include "desk/shell/RecordWindowOpeners.h"
#include "desk/shell/WindowOpeners.h"
#include "ui/BoundCombo.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace orvane;
using namespace orvane::purchasing;
using Answer = ui::Msg::Answer;

namespace {

// Opens the real windows over the fixture's database and works them through their controls.
// Dialogs and message boxes are answered by the fixture's script, which must be given its answers
// before the action that brings them up.
class PurchaseWindowTest : public PurchasingWindowTest {
protected:
    void SetUp() override
    {
        PurchasingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // Done before a window is opened, so that its data controls and the test's own queries
        // look at the same database.
        ui::DataControl::ShareDatabase(m_db);
        RegisterPurchasingWindows();
        execute("INSERT INTO Suppliers (Supplier, SupplierName, Address) VALUES ('COMPU', 'Compu Direct', '9 Low Rd')");
        execute("INSERT INTO Personnel (Name, WorkGroup, Telephone) VALUES ('Bob', 'NET', '555-0101')");
        execute("INSERT INTO Work_Groups (WorkGroup, GroupName) VALUES ('NET', 'Network')");
        addProduct("P", "Laptop", true, 10, 10);
    }
    void TearDown() override
    {
        // SetUp enters both names with the record windows and with the menu openers, so both
        // entries are taken out again before the next test registers its own.
        for (const char* name : {"Order", "Requis"}) {
            UnregisterRecordWindow(QString::fromLatin1(name));
            UnregisterWindowOpener(QString::fromLatin1(name));
        }
        PurchasingWindowTest::TearDown();
    }
    // Opens through the registered name, as the program does, and signals activation by hand. The
    // test gets a reference only and does not delete the window.
    PurchaseWindow& open(const char* name = "Order")
    {
        auto* w = ShowRecordWindowAs<PurchaseWindow>(QString::fromLatin1(name), nullptr);
        w->NotifyActivated();
        return *w;
    }
    // Looks a control up by object name. A wrong name or type gives null, which the callers use
    // without checking.
    template <class T>
    static T* child(QWidget& w, const char* name)
    {
        return w.findChild<T*>(QString::fromLatin1(name));
    }
    // Sends real key presses, so the box reacts as it would to a user; setText would skip the key
    // events.
    static void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    // The line dialog answers: product, quantity, price, tax, then Save.
    void scriptLine(const QString& product, const QString& quantity, const QString& price, const QString& tax)
    {
        // Values are captured by copy because the handler runs later, when the button opens the
        // dialog and these arguments are gone. The product is chosen first, so that the quantity,
        // price and tax set after it are the ones saved.
        script.Dialog("OrderItem", [=](QWidget* w) {
            auto* d = static_cast<OrderItem*>(w);
            d->ProductChosen(product);
            d->Quantity()->setText(quantity);
            d->UnitPrice()->setText(price);
            d->SalesTax()->setText(tax);
            d->SaveDetails()->click();
        });
    }
    // Total first, then tax: "22.00/2.00".
    QString totals(PurchaseWindow& w) { return w.TotalValue()->text() + "/" + w.SalesTaxLabel()->text(); }
};

} // namespace

TEST_F(PurchaseWindowTest, RaisingAnOrderStampsAndFillsAsTheUserGoes)
{
    PurchaseWindow& w = open();
    EXPECT_EQ(w.Caption(), "Manage Orders");
    EXPECT_EQ(w.SSTab1()->count(), 7);
    // An empty table: a new order, Raised stamped.
    ASSERT_TRUE(w.IsAdding());
    EXPECT_FALSE(child<ui::BoundText>(w, "Raised")->text().isEmpty());

    auto* supplier = child<ui::BoundCombo>(w, "SupplierId");
    auto* address = child<ui::BoundMemo>(w, "SupplierAddress");
    // Dropping the list down fills it; findText has nothing to find before that.
    supplier->showPopup();
    supplier->hidePopup();
    supplier->setCurrentIndex(supplier->findText("COMPU"));
    EXPECT_EQ(child<QLabel>(w, "SupplierName")->text(), "Compu Direct");
    EXPECT_EQ(address->toPlainText(), "9 Low Rd");
    // A typed address stays when the supplier is chosen again.
    address->setPlainText("Typed address");
    // Emptying the box first makes the second choice of COMPU a real change.
    supplier->setEditText("");
    supplier->setCurrentIndex(supplier->findText("COMPU"));
    EXPECT_EQ(address->toPlainText(), "Typed address");

    // A person picked stamps Allocated and the work group, once.
    auto* personnel = child<ui::BoundCombo>(w, "Personnel");
    auto* allocated = child<ui::BoundText>(w, "Allocated");
    personnel->SetText("Bob");
    EXPECT_FALSE(allocated->text().isEmpty());
    EXPECT_EQ(child<ui::BoundCombo>(w, "WorkGroup")->Text(), "NET");
    EXPECT_EQ(child<QLabel>(w, "PersonnelNo")->text(), "555-0101");
    // A value that differs from any fresh stamp: if picking Bob again stamped once more, this date
    // would be lost.
    allocated->setText("1/1/2026");
    personnel->SetText("");
    personnel->SetText("Bob");
    EXPECT_EQ(allocated->text(), "1/1/2026");

    // Typing the approver stamps the approval time.
    auto* approved = child<ui::BoundText>(w, "Approved");
    EXPECT_TRUE(approved->text().isEmpty());
    // One key is enough to set the stamp, and that single letter is what gets stored.
    type(child<ui::BoundText>(w, "ApprovedBy"), "D");
    EXPECT_FALSE(approved->text().isEmpty());

    ASSERT_TRUE(w.SaveOrder());
    EXPECT_EQ(scalar("SELECT OrderNo & '|' & Supplier & '|' & SupplierAddress & '|' & Personnel & '|' & WorkGroup "
                     "& '|' & ApprovedBy FROM Orders"),
              "1|COMPU|Typed address|Bob|NET|D");
    // Raised and Approved depend on the clock, so only their presence is checked. Allocated must
    // be the typed date.
    EXPECT_EQ(count("Orders", "Raised Is Not Null AND Approved Is Not Null AND Allocated = #1/1/2026#"), 1);
}

TEST_F(PurchaseWindowTest, LinesChangeTheStoredTotalsAndBudgetLinesLeaveThem)
{
    addOrder(7);
    PurchaseWindow& w = open();
    ASSERT_EQ(w.DocumentNumber(), 7);
    w.SSTab1()->setCurrentIndex(1);
    // 2 x 10.00 is 20.00, and 10% tax adds 2.00.
    scriptLine("P", "2", "10.00", "10");
    // The buttons act on being checked. A later setChecked(true) does something only if the button
    // has come back up after the action.
    w.SubItemButton(0)->setChecked(true);
    EXPECT_TRUE(script.Unexpected().empty()) << script.Report().toStdString();
    EXPECT_EQ(totals(w), "22.00/2.00");
    // The price box shows two decimals once left, and stores what it shows.
    scriptLine("", "3", "0.334", "0");
    w.SubItemButton(0)->setChecked(true);
    scriptLine("", "1", "1", "0");
    w.SubItemButton(0)->setChecked(true);
    EXPECT_EQ(lineList("Order_Items", "OrderNo", 7).size(), 3);
    // 0.334 is stored as 0.33, so the second line is worth 0.99: 22.00 + 0.99 + 1.00 = 23.99. With
    // 0.334 kept it would come to 24.00.
    EXPECT_EQ(totals(w), "23.99/2.00");

    // Delete line 2 of 3: lines 1 and 2 are left.
    w.Data2()->MoveFirst();
    w.Data2()->MoveNext();
    script.Answer(Answer::Yes);
    w.SubItemButton(2)->setChecked(true);
    EXPECT_EQ(script.Messages().back().text, "Deleting selected order item from database.\n\nAre you sure?");
    // The old third line is now number 2; it was entered without a product and has no description.
    EXPECT_EQ(lineList("Order_Items", "OrderNo", 7), QStringList({"1:Laptop", "2:"}));
    // 23.99 less the deleted 0.99.
    EXPECT_EQ(totals(w), "23.00/2.00");
    EXPECT_EQ(scalar("SELECT TotalCost FROM Orders WHERE OrderNo = 7"), "23");

    // Budget lines leave the totals as they are.
    w.SSTab1()->setCurrentIndex(2);
    script.Dialog("BudgetItem", [](QWidget* d) {
        d->findChild<QComboBox*>("BudgetCode")->setCurrentText("CAPEX");
        d->findChild<QLineEdit*>("BudgetAmount")->setText("23");
        d->findChild<QPushButton*>("SaveDetails")->click();
    });
    // The handler above had to be in place already: the dialog opens, is filled and saved within
    // this call.
    w.BudgetButton(0)->setChecked(true);
    EXPECT_EQ(count("Order_Budgetting", "OrderNo = 7"), 1);
    EXPECT_EQ(totals(w), "23.00/2.00");
    // The window's record is as stored: a save after the line changes
    // meets no "changed by another user".
    type(child<ui::BoundText>(w, "OurRef"), "R-1");
    EXPECT_TRUE(w.SaveOrder());
    EXPECT_TRUE(script.Unexpected().empty()) << script.Report().toStdString();
    EXPECT_EQ(scalar("SELECT OurReference & '|' & TotalCost FROM Orders WHERE OrderNo = 7"), "R-1|23");
}

TEST_F(PurchaseWindowTest, AnUnsavedDocumentRefusesEveryLineButton)
{
    // Texts and titles are compared exactly, including the different capitals in "Add order" and
    // "Add Requisition".
    struct Case {
        const char* window;
        const char* text;
        const char* lineTitle;
    } cases[] = {
        {"Order", "Unable to add new item.\n\nYou must first save the current order.", "Add order"},
        {"Requis", "Unable to add new item.\n\nYou must first save the current requisition.", "Add Requisition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        PurchaseWindow& w = open(c.window);
        ASSERT_TRUE(w.IsAdding());
        // The fourth button is the import, which a requisition does not have.
        const int lineButtons = QString(c.window) == "Order" ? 4 : 3;
        for (int i = 0; i < lineButtons; ++i) {
            // Starting each round with an empty script lets the size check prove that this one
            // button brought up exactly one message.
            script.Clear();
            script.Answer(Answer::Ok);
            w.SubItemButton(i)->setChecked(true);
            ASSERT_EQ(script.Messages().size(), 1u) << i;
            EXPECT_EQ(script.Messages()[0].text, c.text);
            EXPECT_EQ(script.Messages()[0].title, c.lineTitle);
            // A refused button must come up again, or the next press would do nothing.
            EXPECT_FALSE(w.SubItemButton(i)->isChecked());
        }
        for (int i = 0; i < 3; ++i) {
            script.Clear();
            script.Answer(Answer::Ok);
            w.BudgetButton(i)->setChecked(true);
            ASSERT_EQ(script.Messages().size(), 1u) << i;
            EXPECT_TRUE(script.Messages()[0].text.startsWith("Unable to add new budget item.\n\nYou must first save"));
            EXPECT_EQ(script.Messages()[0].title, "Add Budget Item");
        }
        EXPECT_EQ(count(Tables(w.Kind()).items) + count(Tables(w.Kind()).budgets), 0);
        // Even without a saved document the grid has an open, empty recordset, which is why its
        // columns still carry captions.
        ASSERT_NE(w.Data2()->Recordset(), nullptr);
        EXPECT_TRUE(w.Data2()->Recordset()->AtEOF());
        EXPECT_EQ(w.TDBGrid1()->ColumnCaption(1), "ItemNo");
        // Closes this window before the next case opens the other one.
        w.UnloadForm();
    }
}

TEST_F(PurchaseWindowTest, ImportMergesByProductAndASecondImportIsAsked)
{
    addOrder(1);
    addLine("Order_Items", {1, 1, "P", "Laptop", 2, 10, 10});
    addRequisition(3);
    addLine("Requisition_Items", {3, 1, "P", "Laptop", 3, 10, 10});
    PurchaseWindow& w = open();
    w.SSTab1()->setCurrentIndex(1);
    // Plays the user picking requisition 3: the key goes into the list's tag, and hiding the list
    // ends the dialog.
    auto pick = [](QWidget* list) {
        static_cast<SelList*>(list)->SetTag("3");
        list->hide();
    };
    script.Dialog("SelList", pick);
    w.SubItemButton(3)->setChecked(true);
    EXPECT_EQ(scalar("SELECT Quantity FROM Order_Items WHERE OrderNo = 1"), "5");
    // 5 x 10 is 50.00, plus 10% tax of 5.00.
    EXPECT_EQ(totals(w), "55.00/5.00");

    // Again: asked first; No leaves the order as it is.
    script.Dialog("SelList", pick).Answer(Answer::No);
    // The list comes up first and the question follows the pick. Had the import run again, the
    // quantity would be 8.
    w.SubItemButton(3)->setChecked(true);
    ASSERT_FALSE(script.Messages().empty());
    EXPECT_EQ(script.Messages().back().title, "Import Requisition Items");
    EXPECT_EQ(scalar("SELECT Quantity FROM Order_Items WHERE OrderNo = 1"), "5");
}

TEST_F(PurchaseWindowTest, TheMenusAndListingsReachBothWindowsAndTheRequisitionShowsItsOrder)
{
    EXPECT_NE(FindWindowOpener("Order"), nullptr);
    EXPECT_NE(FindWindowOpener("Requis"), nullptr);
    EXPECT_NE(FindRecordWindow("Order"), nullptr);
    EXPECT_NE(FindRecordWindow("Requis"), nullptr);
    // Two requisitions are needed: with only one, the window would show number 4 even if the key
    // were ignored.
    addRequisition(4);
    addRequisition(5);
    execute("UPDATE Requisitions SET OrderNo = 12 WHERE RequisitionNo = 4");
    ASSERT_TRUE(OpenRecordWindowOnKey("Requis", nullptr, "4"));
    // Fetches the window that the call above has opened, to look inside it.
    auto* w = OpenRecordWindowAs<PurchaseWindow>("Requis");
    ASSERT_NE(w, nullptr);
    w->NotifyActivated();
    EXPECT_EQ(w->Caption(), "Manage Requisitions");
    EXPECT_EQ(w->SSTab1()->count(), 6);
    EXPECT_EQ(w->DocumentNumber(), 4);
    EXPECT_EQ(w->findChild<QLabel*>("OrderNo")->text(), "12");
    // There is no import button here, and asking for it gives null.
    EXPECT_EQ(w->SubItemButton(3), nullptr);
}

TEST_F(PurchaseWindowTest, BookingFromTheDeliveryTabMarksTheOrderBooked)
{
    // The supplier is set on the order because the booked items are expected to carry it.
    addOrder(7, "COMPU");
    addLine("Order_Items", {7, 1, "P", "Laptops", 2, 10, 10});
    PurchaseWindow& w = open();
    // The booking dialog is accepted as it stands, with nothing typed in.
    script.Dialog("goods", [](QWidget* g) { static_cast<Goods*>(g)->Acceptf()->click(); });
    w.Bookf()->click();
    // One order line with a quantity of 2 becomes two rows, one for each piece.
    EXPECT_EQ(count("Items", "OrderNo = 7 AND Supplier = 'COMPU'"), 2);
    EXPECT_TRUE(w.findChild<QCheckBox*>("Booked")->isChecked());
    EXPECT_FALSE(child<ui::BoundText>(w, "Delivered")->text().isEmpty());
    EXPECT_TRUE(script.Unexpected().empty()) << script.Report().toStdString();
}

TEST_F(PurchaseWindowTest, CustomColumnsShowOnTheNotesTab)
{
    // The column is added to the table before the window opens, so that the window finds it among
    // the order's fields.
    m_db->AppendField("Orders", {"Carrier", db::FieldType::Text, 20, false});
    addOrder(3);
    execute("UPDATE Orders SET Carrier = 'DHL' WHERE OrderNo = 3");
    PurchaseWindow& w = open();
    auto* label = child<QLabel>(w, "UserFieldLabel(0)");
    auto* box = child<ui::BoundText>(w, "UserField(0)");
    EXPECT_EQ(label->text(), "Carrier:");
    // isHidden asks whether the box itself was hidden. isVisible would also be false just because
    // another tab is in front.
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(box->text(), "DHL");
    // The second place has no custom column to show and must stay hidden.
    EXPECT_TRUE(child<ui::BoundText>(w, "UserField(1)")->isHidden());
}

TEST_F(PurchaseWindowTest, TheRememberedPersonStampsOnceAcrossOrdersAndShownRecordsStampNothing)
{
    execute("INSERT INTO Personnel (Name, WorkGroup, Telephone) VALUES ('Eve', 'NET', '555-0102')");
    addOrder(1);
    addOrder(2);
    // Order 2 has both names but neither time, so a stamp set merely by showing the record would
    // be noticed.
    execute("UPDATE Orders SET Personnel = 'Eve', ApprovedBy = 'Dora' WHERE OrderNo = 2");
    PurchaseWindow& w = open();
    // With two orders stored, the window starts on number 2.
    ASSERT_EQ(w.DocumentNumber(), 2);
    // Showing an order with a person and an approver stamps nothing.
    EXPECT_TRUE(child<ui::BoundText>(w, "Allocated")->text().isEmpty());
    EXPECT_TRUE(child<ui::BoundText>(w, "Approved")->text().isEmpty());
    // Filling the controls from the record must not count as an edit.
    EXPECT_FALSE(w.Data1()->HasChanges());

    auto* personnel = child<ui::BoundCombo>(w, "Personnel");
    auto* allocated = child<ui::BoundText>(w, "Allocated");
    personnel->SetText("Bob");
    EXPECT_FALSE(allocated->text().isEmpty());
    // Bob's stamp is saved first, so moving to order 1 leaves no edit open.
    ASSERT_TRUE(w.SaveOrder());
    ASSERT_TRUE(w.GoToKey("1"));
    EXPECT_TRUE(allocated->text().isEmpty());
    // The same person on another order of the same window: no new stamp.
    personnel->SetText("Bob");
    // The window still remembers Bob from order 2, so the box stays empty although order 1 never
    // had a stamp.
    EXPECT_TRUE(allocated->text().isEmpty());
    // Eve was on order 2 when it was shown, but showing is not picking. She differs from the
    // remembered Bob and so brings a stamp.
    personnel->SetText("Eve");
    EXPECT_FALSE(allocated->text().isEmpty());
}

TEST_F(PurchaseWindowTest, ASubDepartmentFillsTheDepartmentOnlyFromItsList)
{
    execute("INSERT INTO Departments (Department, DepartmentName) VALUES ('FIN', 'Finance')");
    execute("INSERT INTO [Sub-Departments] ([Sub-Department], Department, SubDepartmentName) VALUES ('AP', 'FIN', 'Payables')");
    PurchaseWindow& w = open("Requis");
    auto* department = child<ui::BoundCombo>(w, "Department");
    auto* subDept = child<ui::BoundCombo>(w, "SubDept");
    subDept->SetText("AP");
    // The name label is filled even while the department's list is still empty.
    EXPECT_EQ(child<QLabel>(w, "SubDeptName")->text(), "Payables");
    EXPECT_EQ(department->Text(), ""); // the list was never dropped down
    // Cleared so that setting AP below is a change again and the filling gets a second chance.
    subDept->SetText("");
    // Loads the department list, the one thing that differs from the first attempt.
    department->showPopup();
    department->hidePopup();
    subDept->SetText("AP");
    EXPECT_EQ(department->Text(), "FIN");
    EXPECT_EQ(child<QLabel>(w, "DepartmentName")->text(), "Finance");
}

TEST_F(PurchaseWindowTest, TheLineGridsKeepTheirLayoutsFromOneOpeningToTheNext)
{
    addOrder(1);
    {
        PurchaseWindow& w = open();
        // The two grids get different widths, so layouts stored under each other's name would
        // show.
        w.TDBGrid1()->SetColumnWidth(3, 3000);
        w.TDBGrid2()->SetColumnWidth(2, 2500);
        w.UnloadForm();
        // Deferred deletes normally wait for the event loop, which does not run here. Sending them
        // now destroys the first window before the next one opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    PurchaseWindow& w = open();
    EXPECT_EQ(w.TDBGrid1()->ColumnWidth(3), 3000);
    EXPECT_EQ(w.TDBGrid2()->ColumnWidth(2), 2500);
    // Checked again once the tab is in front, since showing the grid must not put the default
    // widths back.
    w.SSTab1()->setCurrentIndex(1);
    EXPECT_EQ(w.TDBGrid1()->ColumnWidth(3), 3000);
}
