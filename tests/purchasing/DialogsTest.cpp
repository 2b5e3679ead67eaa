/*
 * Drives the purchasing dialogs as a user would, by typing, choosing and clicking, and then reads
 * the database to see what was saved. The line dialogs are opened with BeginAdd or BeginEdit,
 * which take the kind of document, its number and the line number. Message boxes and the goods
 * dialog appear inside the call under test, so their answers must be queued in script beforehand.
 * The last test runs a whole booking through the goods dialog, once accepted and once cancelled.
 */
#include "PurchasingFixture.h"

#include "desk/purchasing/BudgetItem.h"
#include "desk/purchasing/Goods.h"
#include "desk/purchasing/OrderItem.h"
#include "desk/purchasing/PurchaseLines.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orvane::purchasing;
using ui::Msg;

namespace {

// Gives each test two products, order 3 and requisition 4, both without lines. The products differ
// in price and tax, so a box shows which one filled it.
class DialogsTest : public PurchasingWindowTest {
protected:
    void SetUp() override
    {
        PurchasingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        addProduct("PC", "Desktop PC", true, 549, 20, 365);
        addProduct("PCX", "Desktop PC XL", false, 799, 17.5);
        addOrder(3);
        addRequisition(4);
    }
    OrderItem* lineDialog()
    {
        auto* d = new OrderItem;
        // The dialog is freed when it is unloaded, so a test must not use the pointer after
        // UnloadForm.
        d->SetDeleteOnUnload(true);
        d->LoadForm();
        return d;
    }
    // Types as a user does: the box counts as typed into.
    static void type(QLineEdit* box, const QString& text)
    {
        // Selecting first makes the keys replace the old text. Key clicks make QLineEdit emit
        // textEdited, which setText does not, so the dialog can tell typing from its own filling.
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};

} // namespace

TEST_F(DialogsTest, AChosenProductFillsTheBoxesTheUserHasNotTypedInto)
{
    OrderItem* d = lineDialog();
    d->BeginAdd(DocKind::Order, 3, 1);
    EXPECT_EQ(d->Caption(), "Add Item to Order: 3");
    EXPECT_EQ(d->Label1()->text(), "Order No:");
    EXPECT_EQ(d->ItemNo()->text(), "1");
    // Typing a code fills nothing until it is chosen.
    QTest::keyClicks(d->ProductCode()->lineEdit(), "PC");
    EXPECT_EQ(d->Description()->text(), "");
    // Called directly in place of a pick from the list. PC is also the start of PCX, so filling
    // while the code is being typed could take the wrong product.
    d->ProductChosen("PC");
    EXPECT_EQ(d->Description()->text(), "Desktop PC");
    EXPECT_EQ(d->Quantity()->text(), "1");
    EXPECT_EQ(d->SalesTax()->text(), "20");
    EXPECT_EQ(d->UnitPrice()->text(), "549.00");
    // The user's own quantity and price stay when another product is chosen.
    type(d->Quantity(), "4");
    type(d->UnitPrice(), "500");
    d->ProductChosen("PCX");
    EXPECT_EQ(d->Description()->text(), "Desktop PC XL");
    // The tax was filled by the first product and not typed, so it follows the new one from 20 to
    // 17.5.
    EXPECT_EQ(d->SalesTax()->text(), "17.5");
    EXPECT_EQ(d->Quantity()->text(), "4");
    EXPECT_EQ(d->UnitPrice()->text(), "500");
    d->SaveDetails()->click();
    EXPECT_TRUE(d->Saved());
    // 4 at 500 make 2000, and 17.5 percent tax adds 350.
    EXPECT_EQ(d->Totals().totalText(), "2350.00");
    d->UnloadForm();
    EXPECT_EQ(scalar("SELECT Product & '|' & Description & '|' & Quantity & '|' & UnitPrice FROM Order_Items"),
              "PCX|Desktop PC XL|4|500");
    // Saving a line also writes the new total to the order itself.
    EXPECT_EQ(scalar("SELECT TotalCost FROM Orders WHERE OrderNo = 3"), "2350");
}

TEST_F(DialogsTest, EditingALineShowsItAsStoredAndKeepsWhatIsTyped)
{
    AddItemLine(*m_db, DocKind::Requisition, 4, {0, "PC", "Own text", 2, 10, 99.5});
    OrderItem* d = lineDialog();
    d->BeginEdit(DocKind::Requisition, 4, 1);
    EXPECT_EQ(d->Caption(), "Edit Item in Requisition: 4");
    EXPECT_EQ(d->Label1()->text(), "Requisition:");
    EXPECT_EQ(d->ProductCode()->currentText(), "PC");
    EXPECT_EQ(d->Description()->text(), "Own text");
    EXPECT_EQ(d->UnitPrice()->text(), "99.50");
    // Choosing the product the line has changes nothing.
    d->ProductChosen("PC");
    EXPECT_EQ(d->Description()->text(), "Own text");
    type(d->Description(), "Typed again");
    d->ProductChosen("PCX");
    EXPECT_EQ(d->Description()->text(), "Typed again");
    // The price was only loaded, not typed, so unlike the description it gives way to the new
    // product's.
    EXPECT_EQ(d->UnitPrice()->text(), "799.00");
    // Leaving the number boxes shows the number at their start.
    type(d->Quantity(), "3 boxes");
    // Key clicks alone do not take the focus away, so the signal that starts the tidying is sent
    // by hand. Text with no number at its start, like abc below, becomes 0.00.
    emit d->Quantity()->editingFinished();
    EXPECT_EQ(d->Quantity()->text(), "3");
    type(d->SalesTax(), "abc");
    emit d->SalesTax()->editingFinished();
    EXPECT_EQ(d->SalesTax()->text(), "0.00");
    d->SaveDetails()->click();
    EXPECT_TRUE(d->Saved());
    d->UnloadForm();
    EXPECT_EQ(scalar("SELECT Description & '|' & Quantity & '|' & SalesTax & '|' & UnitPrice FROM Requisition_Items"),
              "Typed again|3|0|799");
    // 3 at 799 with no tax.
    EXPECT_EQ(scalar("SELECT TotalCost FROM Requisitions WHERE RequisitionNo = 4"), "2397");
}

TEST_F(DialogsTest, AFailedSaveSaysWhyAndKeepsTheDialogOpen)
{
    OrderItem* d = lineDialog();
    d->BeginAdd(DocKind::Order, 3, 1);
    // With its order gone, the line has nothing to belong to and the save must fail.
    m_db->Execute("DELETE FROM Orders WHERE OrderNo = 3"); // another user
    type(d->Description(), "Lost?");
    // Queued before the click, because the message box opens while the click is still being
    // handled.
    script.Answer(Msg::Answer::Ok);
    d->SaveDetails()->click();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(script.Messages()[0].text.startsWith("An error occurred while trying to save record details.\n\n"));
    EXPECT_EQ(script.Messages()[0].title, "Save Item");
    EXPECT_FALSE(d->Saved());
    EXPECT_EQ(d->Description()->text(), "Lost?");
    // The failed save must leave no line behind without an order.
    EXPECT_EQ(count("Order_Items"), 0);
}

TEST_F(DialogsTest, TheBudgetDialogAddsAndEditsBudgetLines)
{
    m_db->Execute("INSERT INTO Budget_Codes (BudgetCode, Description) VALUES ('CAPEX', 'Capital')");
    auto* d = new BudgetItem;
    d->SetDeleteOnUnload(true);
    d->LoadForm();
    d->BeginAdd(DocKind::Order, 3, 1);
    EXPECT_EQ(d->Caption(), "Add Budget Item to Order: 3");
    EXPECT_EQ(d->BudgetCode()->count(), 1);
    d->BudgetCode()->setCurrentText("CAPEX");
    d->BudgetAmount()->setText("12.5x");
    emit d->BudgetAmount()->editingFinished();
    EXPECT_EQ(d->BudgetAmount()->text(), "12.50");
    d->SaveDetails()->click();
    EXPECT_TRUE(d->Saved());
    d->BeginEdit(DocKind::Order, 3, 1);
    EXPECT_EQ(d->Caption(), "Edit Budget Item in Order: 3");
    EXPECT_EQ(d->BudgetAmount()->text(), "12.50");
    // A combo box takes text outside its list only when it is editable, so this also shows that a
    // code missing from Budget_Codes can be saved.
    d->BudgetCode()->setCurrentText("NOT-LISTED");
    d->SaveDetails()->click();
    d->UnloadForm();
    EXPECT_EQ(scalar("SELECT ItemNo & '|' & BudgetCode & '|' & Allocated FROM Order_Budgetting"), "1|NOT-LISTED|12.5");
    // Budget lines allocate money but do not count towards the order's cost, so the total stays
    // empty.
    EXPECT_EQ(scalar("SELECT TotalCost FROM Orders WHERE OrderNo = 3"), "");
}

TEST_F(DialogsTest, BookingShowsTheUnitsThenAcceptKeepsThemAndCancelTakesThemBack)
{
    addLine("Order_Items", {3, 1, "PC", "PCs", 2, 20, 549});
    // Describes an extra column of Items, which the goods grid is then expected to show as a
    // yes/no column.
    m_db->Execute("INSERT INTO Table_Columns (OwnerTable, ColumnName, ColumnWidth, ColumnKind, LookupTable) "
                  "VALUES ('Items', 'Rental', 900, 1, Null)");
    QStringList shown;
    // Runs while RunGoodsBooking waits on the dialog, so it has to end with a click on Accept or
    // Cancel for that call to return.
    script.Dialog("goods", [&](QWidget* w) {
        auto* g = static_cast<Goods*>(w);
        EXPECT_EQ(g->Caption(), "Delivered Goods Listing");
        db::Recordset* rs = g->Data1()->Recordset();
        // Walking a clone leaves the current record of the dialog's own recordset where it is.
        for (auto c = rs->Clone(); !c->AtEOF(); c->MoveNext())
            shown << c->Text(0);
        const int rental = g->TDBGrid1()->ColumnIndex("Rental");
        EXPECT_TRUE(g->TDBGrid1()->Column(rental).yesNo);
        g->Acceptf()->click();
    });
    EXPECT_EQ(RunGoodsBooking(nullptr, *m_db, 3), BookingOutcome::Accepted);
    EXPECT_EQ(shown, QStringList({"_003/01", "_003/02"}));
    EXPECT_EQ(count("Items"), 2);
    EXPECT_EQ(scalar("SELECT Booked FROM Orders WHERE OrderNo = 3"), "True");

    // Booked already: the warning first; No changes nothing.
    script.Answer(Msg::Answer::No);
    EXPECT_EQ(RunGoodsBooking(nullptr, *m_db, 3), BookingOutcome::NotRun);
    // Still one message in all, so the first booking asked nothing.
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text,
              "Warning:  items have already been booked into inventory.\n\nAre you sure that you want to proceed?");
    EXPECT_EQ(script.Messages()[0].title, "Book Items into Inventory");

    // Yes: the dialog shows both runs' units; Cancel takes only the new ones.
    shown.clear();
    script.Answer(Msg::Answer::Yes).Dialog("goods", [&](QWidget* w) {
        auto* g = static_cast<Goods*>(w);
        for (auto c = g->Data1()->Recordset()->Clone(); !c->AtEOF(); c->MoveNext())
            shown << c->Text(0);
        g->Cancelf()->click();
    });
    EXPECT_EQ(RunGoodsBooking(nullptr, *m_db, 3), BookingOutcome::Cancelled);
    EXPECT_EQ(shown, QStringList({"_003/01", "_003/02", "_003/03", "_003/04"}));
    EXPECT_EQ(count("Items"), 2);
    // The order was booked before this run, so cancelling it must not clear the mark.
    EXPECT_EQ(scalar("SELECT Booked FROM Orders WHERE OrderNo = 3"), "True");
}
