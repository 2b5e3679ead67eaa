// The service-contracts and software-licences windows on the record frame:
// the typed key rule, the contract's items, the work-group reactions, the
// look-up names, the prints, sending, and how the menus and the listings
// reach both windows.
#include "common/DeskSettings.h"
#include "common/RecordToolTip.h"
#include "common/SelList.h"
#include "common/SendForm.h"
#include "desk/inventory/Contracts.h"
#include "desk/inventory/InventoryWindows.h"
#include "desk/inventory/Software.h"
#include "desk/listings/ListToolbar.h"
#include "desk/listings/RecordWindows.h"
#include "desk/listings/TableListing.h"
#include "desk/shell/RecordWindowOpeners.h"
#include "desk/shell/WindowOpeners.h"
#include "print/Document.h"
#include "print/PdfText.h"
#include "print/Printer.h"
#include "ListsAndPicks.h"
#include "support/WorkstationTest.h"
#include "ui/BoundCombo.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Twips.h"
#include "db/Database.h"
#include "common/Session.h"

#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace orvane;
using Answer = ui::Msg::Answer;

namespace {

// Seeds one small stock for the tests: contract C'1 holds item 000001, C2 holds 000002, and 000003
// belongs to no contract. The helpers drive a window as a user would, by key presses, focus
// changes and tool buttons, and the tests then read the tables back.
class ContractWindowsTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        // The base goes first because the inserts below need the inherited database and session.
        testsupport::WorkstationTest::SetUp();
        openSession("ann");
        // Windows opened by a test read through the database shared here, so they see the rows
        // inserted below. The test with a busy desk swaps it and must put m_db back.
        ui::DataControl::ShareDatabase(m_db);
        RegisterInventoryWindows();
        execute("INSERT INTO Work_Groups (WorkGroup, GroupName, ContactName, Telephone, FaxNo) "
                "VALUES ('NET', 'Network team', 'Bob Ray', '555-0100', '555-0199')");
        // In SQL a doubled quote stands for one, so the stored key is C'1. It is there to catch a
        // window that pastes a key into a statement without doubling the quote.
        execute("INSERT INTO Contracts (ContractId, WorkGroup, ContactName) VALUES ('C''1', 'NET', 'Ann Lee')");
        execute("INSERT INTO Contracts (ContractId) VALUES ('C2')");
        execute("INSERT INTO Items (ItemId, ProductCode, Description, Department, Location, ContractId) "
                "VALUES ('000001', 'PC', 'Desk PC', 'FIN', 'HQ', 'C''1')");
        execute("INSERT INTO Items (ItemId, ProductCode, Description, ContractId) VALUES ('000002', 'MON', 'Monitor', 'C2')");
        // No ContractId is given, so the column is Null; the item tests count on this one being
        // free.
        execute("INSERT INTO Items (ItemId, ProductCode, Description) VALUES ('000003', 'PRN', 'Printer')");
        execute("INSERT INTO Products (ProductCode, Description) VALUES ('OFF', 'Office suite')");
        execute("INSERT INTO Suppliers (Supplier, SupplierName) VALUES ('ACME', 'Acme Software Ltd')");
        // A date between # marks is read month first, so this is 1 March 2027 and the window shows
        // 3/1/2027.
        execute("INSERT INTO Software_Licenses (LicenseNo, LicenseDate, ProductCode, Supplier, LicensedCopies) "
                "VALUES ('L''1', #3/1/2027#, 'OFF', 'ACME', 25)");
        // XX and NOBODY have no rows in Products and Suppliers, so this licence is the case where
        // both look-up names must come out empty.
        execute("INSERT INTO Software_Licenses (LicenseNo, ProductCode, Supplier) VALUES ('L2', 'XX', 'NOBODY')");
    }
    void TearDown() override
    {
        // The sink set by printed() is not part of the fixture and would outlive the test, still
        // writing to this test's folder.
        print::setPrintSink({});
        testsupport::WorkstationTest::TearDown();
    }

    // Shows the window registered under the name and reports the activation by hand, because the
    // windows fill their combo lists on the first activation. Tests that treat both windows alike
    // ask for the base RecordWindow.
    template <class Window>
    Window& open(const char* name)
    {
        auto* w = ShowRecordWindowAs<Window>(QString::fromLatin1(name), nullptr);
        w->NotifyActivated();
        return *w;
    }
    // Goes through key events, so the box reports the change as a user's edit, which a plain
    // setText would not do. Nothing is cleared first: text already in the box stays unless it is
    // selected.
    static void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    // The user tabs out of the box.
    static void leave(QWidget* box)
    {
        // The event is sent straight to the box, so its leaving code runs without any other widget
        // having to take the focus. Events queued by that code are then processed before the test
        // looks at the result.
        QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &event);
        QApplication::processEvents();
    }
    // The printed lines, each print a PDF of its own.
    QStringList printed(RecordWindow& w)
    {
        // The counter goes up before each print, giving print1.pdf, then print2.pdf, so a second
        // print in one test never reads the first one's lines.
        QString file = QDir(dataFolder()).filePath(QString("print%1.pdf").arg(++m_prints));
        // The file name is captured by value because the sink is kept after this function returns,
        // until the next print or TearDown replaces it.
        print::setPrintSink([file](const print::Document& doc, QString* error) { return doc.writePdf(file, error); });
        w.toolbutton(4)->click();
        return pdfLayoutLines(file);
    }
    // Starts at 0 in each test, since the test framework makes a new fixture object for every one.
    int m_prints = 0;
};

// The one rule of both windows: the key is typed; a record without one is
// refused with a message, nothing stored, and the next save with a key
// stores it; a second record without a key is refused again.
TEST_F(ContractWindowsTest, ContractsAndLicencesAreStoredUnderTheKeyTypedAndNeverWithoutOne)
{
    // What differs between the two windows. otherBox is a box other than the key, filled so that
    // the record has been changed when the save without a key is tried; noun begins the caption
    // shown after a save.
    const struct {
        const char* window;
        const char* table;
        const char* keyBox;
        const char* otherBox;
        const char* refusal;
        const char* title;
        const char* noun;
    } cases[] = {
        {"Contracts", "Contracts", "ContractNo", "ContactName",
         "Unable to save contract.\n\nYou must first enter a contract number.", "Save Contract", "Contract"},
        {"Software", "Software_Licenses", "LicenseNo", "LicensedCopies",
         "Unable to save license.\n\nYou must first enter a license number.", "Save License", "License"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        RecordWindow& w = open<RecordWindow>(c.window);
        // Two rows are seeded in each table, so the count should run from 2 to 3 after N'1 and to
        // 4 after N2.
        const int before = count(c.table);
        // The second round shows that the rule still holds after a successful save, and that the
        // key just stored is not carried over into the next new record.
        for (const char* key : {"N'1", "N2"}) {
            w.toolbutton(0)->click();
            ASSERT_TRUE(w.IsAdding());
            type(w.Control(c.otherBox), "7");
            // The answer is queued before the click because the message comes up, and is answered,
            // while the click is being handled.
            script.Answer(Answer::Ok);
            w.toolbutton(1)->click();
            ASSERT_EQ(script.Messages().size(), 1u);
            EXPECT_EQ(script.Messages()[0].text, c.refusal);
            EXPECT_EQ(script.Messages()[0].title, c.title);
            // The refused save adds nothing: the first round still finds 2 rows, the second finds
            // 3 because N'1 went in the round before.
            EXPECT_EQ(count(c.table), before + (QString(key) == "N2" ? 1 : 0));
            EXPECT_TRUE(w.IsAdding());
            // Emptied so that the check after the next save sees that save's messages alone.
            script.Clear();

            type(w.Control(c.keyBox), key);
            w.toolbutton(1)->click();
            EXPECT_TRUE(script.Messages().empty());
            EXPECT_EQ(w.Data1()->Caption(), QString("%1 %2 saved.").arg(c.noun, key));
            EXPECT_EQ(w.CurrentKey(), key);
        }
        EXPECT_EQ(count(c.table), before + 2);
        // A key that is taken: said, not silently dropped.
        w.toolbutton(0)->click();
        // N2 was stored by the second round above, so this save collides with an existing key.
        type(w.Control(c.keyBox), "N2");
        script.Answer(Answer::Ok);
        w.toolbutton(1)->click();
        ASSERT_EQ(script.Messages().size(), 1u);
        // Just the beginning is compared, up to where the two windows' wording parts.
        EXPECT_TRUE(script.Messages()[0].text.startsWith("An error occurred while trying to save the current "))
            << script.Messages()[0].text.toStdString();
        EXPECT_EQ(count(c.table), before + 2);
        script.Clear();
        w.toolbutton(6)->click();   // undo the new record
        w.UnloadForm();
    }
}

// With no rows to show, a window starts on a new record at once. Closing it untouched must be
// silent, as the user never asked for that record.
TEST_F(ContractWindowsTest, AnEmptyTableOpensOnANewRecordThatNeedsNoNumber)
{
    // The seeded rows have to go first, or the windows would open on an existing record.
    execute("DELETE FROM Contracts");
    execute("DELETE FROM Software_Licenses");
    for (const char* name : {"Contracts", "Software"}) {
        SCOPED_TRACE(name);
        RecordWindow& w = open<RecordWindow>(name);
        EXPECT_TRUE(w.IsAdding());
        // Dropped on closing: nothing stored, nothing asked.
        w.UnloadForm();
    }
    // Neither count can be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(count("Contracts") + count("Software_Licenses"), 0);
    // Counters is checked too: opening and dropping a new record must not draw a number there.
    EXPECT_EQ(count("Counters"), 0);
}

// Follows the items of C'1 through four steps: 000001 at first, then 000003 added, then 000002
// taken over from C2, then 000001 removed. Each step starts from the state the one before left, so
// their order matters.
TEST_F(ContractWindowsTest, ItemsAreAddedMovedFromAnotherContractAndRemoved)
{
    auto& w = open<Contracts>("Contracts");
    ASSERT_TRUE(w.GoToKey("C'1"));
    EXPECT_EQ(testsupport::ListedColumn(w.Data2()), QStringList{"000001"});

    QString caption;
    QStringList offered;
    // The pick is scripted before the click; caption and offered are filled while the list is up
    // and can be read only afterwards.
    testsupport::AnswerItemPick(script, "000003", &caption, &offered);
    w.ItemButton(0)->click();
    EXPECT_EQ(caption, "Select item to add to: C'1");
    // 000001 is left out because it is already in this contract, while 000002 is offered although
    // it belongs to C2.
    EXPECT_EQ(offered, (QStringList{"000002", "000003"}));
    EXPECT_EQ(testsupport::ListedColumn(w.Data2()), (QStringList{"000001", "000003"}));
    // The button must not stay pressed once the pick is over.
    EXPECT_FALSE(w.ItemButton(0)->isChecked());

    // 000002 belongs to C2: it moves here.
    testsupport::AnswerItemPick(script, "000002");
    w.ItemButton(0)->click();
    EXPECT_EQ(testsupport::ListedColumn(w.Data2()), (QStringList{"000001", "000002", "000003"}));
    // An item row has a single ContractId, so adding it here takes it away from C2 without a
    // separate removal.
    EXPECT_EQ(count("Items", "ContractId = 'C2'"), 0);

    // Remove works on the current row of the item list, so the cursor is put on 000001 first.
    w.Data2()->MoveFirst();
    script.Answer(Answer::Yes);
    w.ItemButton(1)->click();
    EXPECT_EQ(script.Messages().back().text, "Deleting selected item from service contract.\n\nAre you sure?");
    EXPECT_EQ(script.Messages().back().title, "Delete Contract Item");
    EXPECT_EQ(testsupport::ListedColumn(w.Data2()), (QStringList{"000002", "000003"}));
    EXPECT_EQ(count("Items"), 3);
    // Removing clears the item's ContractId and keeps the item itself. The one Null is 000001,
    // because 000003, which started without a contract, has been added above.
    EXPECT_EQ(count("Items", "ContractId Is Null"), 1);

    // C2 has no items now: Remove says so and asks nothing.
    ASSERT_TRUE(w.GoToKey("C2"));
    EXPECT_TRUE(testsupport::ListedColumn(w.Data2()).isEmpty());
    // Earlier questions are dropped so that the count of one below covers this click alone.
    script.Clear();
    script.Answer(Answer::Ok);
    w.ItemButton(1)->click();
    ASSERT_EQ(script.Messages().size(), 1u);
    // A single Ok button marks this as a statement and not a question, so no Yes can lead on to a
    // removal.
    EXPECT_EQ(script.Messages()[0].buttons, ui::Msg::Buttons::Ok);
    EXPECT_EQ(script.Messages()[0].title, "Delete Contract Item");
    EXPECT_TRUE(script.Messages()[0].text.startsWith("Unable to remove item."));
}

// Items refer to a contract by its key, and an unsaved one has no stored key yet. Both item
// buttons therefore stop with the same message, the one about adding.
TEST_F(ContractWindowsTest, ANewContractMustBeSavedBeforeItHasItems)
{
    auto& w = open<Contracts>("Contracts");
    w.toolbutton(0)->click();
    for (int button : {0, 1}) {
        script.Answer(Answer::Ok);
        w.ItemButton(button)->click();
        EXPECT_EQ(script.Messages().back().text,
                  "Unable to add item to service contract.\n\nYou must first save the current contract.");
        EXPECT_EQ(script.Messages().back().title, "Add Item to Contract");
    }
    // Drops the new record, so the test does not end with an unsaved contract open.
    w.toolbutton(6)->click();
}

TEST_F(ContractWindowsTest, AWorkGroupChosenFillsTheEmptyBoxesATypedOneOnlyTheName)
{
    auto& w = open<Contracts>("Contracts");
    ASSERT_TRUE(w.GoToKey("C'1"));
    // C'1 carries work group NET, so moving to it looks the name up; C2 has no group, and the name
    // left from C'1 must be cleared.
    EXPECT_EQ(w.WorkGroupName()->text(), "Network team");
    ASSERT_TRUE(w.GoToKey("C2"));
    EXPECT_EQ(w.WorkGroupName()->text(), "");

    // Typed: only the name.
    w.WorkGroup()->setCurrentText("NET");
    EXPECT_EQ(w.WorkGroupName()->text(), "Network team");
    EXPECT_EQ(w.ContactName()->text(), "");

    // Chosen from the list: the empty boxes filled, a filled one kept.
    w.TelephoneNo()->setText("555-7777");
    const int index = w.WorkGroup()->findText("NET");
    ASSERT_GE(index, 0);
    w.WorkGroup()->setCurrentIndex(index);
    // Qt sends activated only when a user picks an entry, not when code sets the index, so the
    // test sends it itself.
    emit w.WorkGroup()->activated(index);
    EXPECT_EQ(w.ContactName()->text(), "Bob Ray");
    EXPECT_EQ(w.TelephoneNo()->text(), "555-7777");
    EXPECT_EQ(w.FaxNo()->text(), "555-0199");

    // No work group is called NONE, so the name must go empty instead of keeping the last one
    // found.
    w.WorkGroup()->setCurrentText("NONE");
    EXPECT_EQ(w.WorkGroupName()->text(), "");
    w.toolbutton(6)->click();
}

// The light date rule: a date is rewritten, an empty box stores no date,
// "." and other text stay as typed; saving such a text is refused and said.
TEST_F(ContractWindowsTest, ADateBoxHoldingNoDateIsRefusedWhenSaved)
{
    auto& w = open<Contracts>("Contracts");
    ASSERT_TRUE(w.GoToKey("C2"));
    // Typed as year, month, day and rewritten month first: 2027-02-03 becomes 2/3/2027, the third
    // of February.
    type(w.StartDate(), "2027-02-03");
    leave(w.StartDate());
    EXPECT_EQ(w.StartDate()->text(), "2/3/2027");
    type(w.ExpiryDate(), ".");
    leave(w.ExpiryDate());
    EXPECT_EQ(w.ExpiryDate()->text(), ".");
    // Leaving the box with "." is silent; the complaint comes only when the record is saved.
    EXPECT_TRUE(script.Messages().empty());
    script.Answer(Answer::Ok);
    w.toolbutton(1)->click();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(script.Messages()[0].text.startsWith(
        "An error occurred while trying to save the current service contract.\n\n"))
        << script.Messages()[0].text.toStdString();
    // The refusal covers the whole record: the valid start date is not stored either. IIf turns
    // Null into a word that can be compared as text.
    EXPECT_EQ(scalar("SELECT IIf(StartDate Is Null, 'none', 'set') FROM Contracts WHERE ContractId = 'C2'"), "none");
    // Emptied, it stores no date; the record saves.
    w.ExpiryDate()->selectAll();
    QTest::keyClick(w.ExpiryDate(), Qt::Key_Delete);
    leave(w.ExpiryDate());
    w.toolbutton(1)->click();
    EXPECT_EQ(w.Data1()->Caption(), "Contract C2 saved.");
    // The start date typed before the refused save is still in its box and is stored now, while
    // the emptied expiry date becomes Null.
    EXPECT_EQ(scalar("SELECT Format(StartDate, 'yyyy-mm-dd') & '|' & IIf(ExpiryDate Is Null, 'none', 'set') "
                     "FROM Contracts WHERE ContractId = 'C2'"),
              "2027-02-03|none");
}

// Deleting C'1 must clear the link in 000001 but leave all three items in stock, and must not
// touch 000002, which belongs to C2.
TEST_F(ContractWindowsTest, DeletingAContractLetsItsItemsGo)
{
    auto& w = open<Contracts>("Contracts");
    ASSERT_TRUE(w.GoToKey("C'1"));
    script.Answer(Answer::Yes);
    w.toolbutton(7)->click();
    EXPECT_EQ(script.Messages().back().text, "Deleting contract: C'1 from database.\n\nAre you sure?");
    EXPECT_EQ(count("Contracts", "ContractId = 'C''1'"), 0);
    EXPECT_EQ(count("Items"), 3);
    EXPECT_EQ(scalar("SELECT IIf(ContractId Is Null, 'none', ContractId) FROM Items WHERE ItemId = '000001'"), "none");
    EXPECT_EQ(scalar("SELECT ContractId FROM Items WHERE ItemId = '000002'"), "C2");
    EXPECT_EQ(w.Data1()->Caption(), "Contract C'1 deleted.");
    // The caption stays while the user moves on.
    w.Data1()->MoveFirst();
    EXPECT_EQ(w.Data1()->Caption(), "Contract C'1 deleted.");
}

// The delete has to change both Items and Contracts. When another desk holds the write lock,
// neither change may remain, or the contract would stand there stripped of its items.
TEST_F(ContractWindowsTest, AContractDeleteThatCannotFinishLeavesTheContractAndItsItems)
{
    // This desk waits only briefly for another desk's write lock.
    db::Database::Options quick;
    // Waiting 50 ms keeps the test short; the other desk does not let go until the click has
    // returned.
    quick.busyTimeoutMs = 50;
    auto mine = db::Database::Open(dbFile(), quick);
    // Session and data controls are both moved to the impatient connection, so the window does not
    // fall back on m_db for part of its work.
    session().AppDatabase = mine;
    ui::DataControl::ShareDatabase(mine);
    auto& w = open<Contracts>("Contracts");
    ASSERT_TRUE(w.GoToKey("C'1"));
    auto other = openDb();
    // The open transaction holds the write lock from the update on. 000003 belongs to no contract,
    // so it is the lock that stops the delete and not a change to the same item.
    other->BeginTrans();
    other->Execute("UPDATE Items SET Notes = 'busy' WHERE ItemId = '000003'");
    // Yes answers the question about deleting, Ok the message that it failed.
    script.Answer(Answer::Yes).Answer(Answer::Ok);
    w.toolbutton(7)->click();
    // The lock is released before the tables are read again.
    other->Rollback();
    ASSERT_EQ(script.Messages().size(), 2u);
    EXPECT_EQ(script.Messages()[1].title, "Delete Contract");
    EXPECT_EQ(count("Contracts", "ContractId = 'C''1'"), 1);
    EXPECT_EQ(scalar("SELECT ContractId FROM Items WHERE ItemId = '000001'"), "C'1");
    // The window is closed while its own connection is still in place; only then do the session
    // and the data controls return to m_db.
    w.UnloadForm();
    ui::DataControl::ShareDatabase(m_db);
    session().AppDatabase = m_db;
}

TEST_F(ContractWindowsTest, ALicenceShowsItsProductAndSupplierNames)
{
    auto& w = open<Software>("Software");
    ASSERT_TRUE(w.GoToKey("L'1"));
    EXPECT_EQ(w.ProductName()->text(), "Office suite");
    EXPECT_EQ(w.SupplierName()->text(), "Acme Software Ltd");
    EXPECT_EQ(w.LicenseDate()->text(), "3/1/2027");
    ASSERT_TRUE(w.GoToKey("L2"));
    // L2 names a product and a supplier that do not exist, so the names shown for L'1 must
    // disappear.
    EXPECT_EQ(w.ProductName()->text(), "");
    EXPECT_EQ(w.SupplierName()->text(), "");
    // Changing the code in the box is enough to look the name up; nothing has to be chosen or
    // saved.
    w.SupplierId()->setCurrentText("ACME");
    EXPECT_EQ(w.SupplierName()->text(), "Acme Software Ltd");
    // The lists were filled at the first activation.
    EXPECT_GE(w.ProductCode()->findText("OFF"), 0);
    EXPECT_GE(w.SupplierId()->findText("ACME"), 0);
    w.toolbutton(6)->click();
}

// Each print is read back as lines of text in page layout, so boxes that stand side by side on
// paper come out as one line.
TEST_F(ContractWindowsTest, BothProfilesPrintFromTheirWindows)
{
    auto& contracts = open<Contracts>("Contracts");
    ASSERT_TRUE(contracts.GoToKey("C'1"));
    QStringList lines = printed(contracts);
    EXPECT_TRUE(lines.contains("Service Contract Profile")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Contract Id: C'1")) << lines.join('\n').toStdString();
    // Start Date ends the line without a value because C'1 was stored without one.
    EXPECT_TRUE(lines.contains("Work Group: NET Start Date:")) << lines.join('\n').toStdString();
    // One item row, its columns joined by spaces: id, product code, description, department,
    // location.
    EXPECT_TRUE(lines.contains("000001 PC Desk PC FIN HQ")) << lines.join('\n').toStdString();
    // Monitor is item 000002 of contract C2 and must not slip into the profile of C'1.
    EXPECT_FALSE(lines.join('\n').contains("Monitor"));

    auto& licences = open<Software>("Software");
    ASSERT_TRUE(licences.GoToKey("L'1"));
    lines = printed(licences);
    EXPECT_TRUE(lines.contains("Software License Profile")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("License No: L'1")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Product Code: OFF Product Name: Office suite")) << lines.join('\n').toStdString();
}

// The subject is built from the record's key, while the recipient is left for the user to fill in
// and local delivery is already selected.
TEST_F(ContractWindowsTest, AMessageNamesTheRecordAndNoRecipient)
{
    deskSettings().ApplicationPreview = 1;
    const struct {
        const char* window;
        const char* key;
        const char* subject;
    } cases[] = {
        {"Contracts", "C'1", "Service Contract No: C'1"},
        {"Software", "L2", "Software License: L2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        RecordWindow& w = open<RecordWindow>(c.window);
        ASSERT_TRUE(w.GoToKey(c.key));
        QString subject;
        // Starts as a word no form would show, so the empty text found later proves that the form
        // was opened and read.
        QString recipient = "unset";
        bool local = false;
        // The handler runs during the click below and writes into the variables above, which the
        // checks then read.
        script.Dialog("SendForm", [&](QWidget* shown) {
            auto* form = static_cast<SendForm*>(shown);
            subject = form->SubjectText()->text();
            recipient = form->SendName()->text();
            local = form->DeliveryOption(0)->isChecked();
        });
        w.toolbutton(5)->click();
        EXPECT_EQ(subject, c.subject);
        EXPECT_EQ(recipient, "");
        EXPECT_TRUE(local);
    }
}

TEST_F(ContractWindowsTest, TheMenuTheListingsAndTheTipsReachBothWindows)
{
    for (const char* name : {"Contracts", "Software"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(FindWindowOpener(name), nullptr);
        const RecordWindowLink* link = FindRecordWindow(name);
        ASSERT_NE(link, nullptr);
        // Stops the test here if the link has no add function, since calling an empty one further
        // down would throw.
        ASSERT_TRUE(link->addNew);
    }
    // Open from a listing finds the record, a key with a quote included.
    EXPECT_TRUE(OpenRecordWindowOnKey("Contracts", nullptr, "C'1"));
    // Finds the window opened by the line before, so the key box shows which record the listing's
    // route landed on.
    auto* contracts = OpenRecordWindowAs<Contracts>("Contracts");
    ASSERT_NE(contracts, nullptr);
    EXPECT_EQ(contracts->ContractNo()->text(), "C'1");
    EXPECT_TRUE(OpenRecordWindowOnKey("Software", nullptr, "L'1"));
    auto* licences = OpenRecordWindowAs<Software>("Software");
    ASSERT_NE(licences, nullptr);
    EXPECT_EQ(licences->LicenseNo()->text(), "L'1");
    // Add from a listing starts a new record.
    const RecordWindowLink* link = FindRecordWindow("Software");
    // The window is showing L'1 at this point; adding turns that same window to a new record.
    link->addNew(*licences);
    EXPECT_TRUE(licences->IsAdding());
    licences->toolbutton(6)->click();

    ASSERT_NE(contracts->ToolTips(), nullptr);
    // Tips 9 and 10 belong to the two item buttons, and the leading blank is part of the text. The
    // licence window has no such buttons, so its tip 9 is empty.
    EXPECT_EQ(contracts->ToolTips()->Caption(9), " Add item to current contract");
    EXPECT_EQ(contracts->ToolTips()->Caption(10), " Delete item from current contract");
    EXPECT_EQ(licences->ToolTips()->Caption(8), " Delete current license");
    EXPECT_EQ(licences->ToolTips()->Caption(9), "");
}

// The listings' Open and Add buttons on the real windows.
TEST_F(ContractWindowsTest, TheListingsOpenAndAddThroughBothWindows)
{
    const struct {
        const char* table;
        const char* window;
        const char* keyBox;
    } cases[] = {{"Contracts", "Contracts", "ContractNo"}, {"Software_Licenses", "Software", "LicenseNo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Set before the listing is made, because it names the table the listing is to show.
        session().CurrentTableName = c.table;
        auto* listing = new TableListing;
        listing->LoadForm();
        listing->ShowModeless();
        listing->NotifyActivated();
        // Each listed row in turn, the one with a quote in its key included.
        for (int row : {0, 1}) {
            ui::Grid* grid = listing->TDBGrid1();
            grid->setCurrentIndex(grid->model()->index(row, 0));
            // The key is taken from the listing's own current row, so the test does not depend on
            // the order in which the rows are listed.
            const QString key = listing->Data1()->Recordset()->Text(0);
            listing->Toolbar()->PressButton(1);
            RecordWindow* w = OpenRecordWindowNamed(c.window);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->CurrentKey(), key);
            // The key the window holds and the key its box shows are compared separately, as one
            // could move on without the other.
            EXPECT_EQ(w->BoxText(c.keyBox), key);
        }
        listing->Toolbar()->PressButton(0);
        RecordWindow* w = OpenRecordWindowNamed(c.window);
        EXPECT_TRUE(w->IsAdding());
        // The window was just showing the last listed record; its key must not remain in the box
        // of the new one.
        EXPECT_EQ(w->BoxText(c.keyBox), "");
        w->toolbutton(6)->click();
        listing->UnloadForm();
    }
    EXPECT_TRUE(script.Messages().empty());
}

// A contract item button's tip ends 60 twips left of the pointer, below the
// button's top; the window's background hides it.
TEST_F(ContractWindowsTest, AnItemButtonTipEndsLeftOfThePointer)
{
    auto& w = open<Contracts>("Contracts");
    RecordToolTip* tips = w.ToolTips();
    ASSERT_NE(tips, nullptr);
    QToolButton* button = w.ItemButton(1);
    // Counted from the button's own corner; mapToGlobal and mapTo below turn the same point into
    // screen and window positions.
    const QPoint at(10, 6);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), button->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    // Item button 1 has tip 10, the number its caption is stored under.
    EXPECT_EQ(tips->Kind(), 10);
    // Called directly in place of the timer, so the tip appears without the test having to wait.
    tips->Tick();
    QLabel* panel = tips->Panel();
    ASSERT_TRUE(panel->isVisibleTo(&w));
    EXPECT_EQ(panel->text(), " Delete item from current contract");
    // 2600 twips wide, or wider when the font needs it: the text is never cut.
    EXPECT_EQ(panel->width(), std::max(ui::Twips::ToPixelsX(2600), panel->sizeHint().width()));
    EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(panel->text()));
    // Pointer and tip are compared in window coordinates, because the tip is placed in the window
    // and not in the button.
    const QPoint pointer = button->mapTo(&w, at);
    const double endTwips = ui::Twips::FromPixelsX(panel->x() + panel->width());
    // Positions are whole pixels, so two pixels of rounding are allowed. At 96 dots per inch a
    // pixel is 15 twips: the gap of 60 is 4 pixels, give or take 30 twips.
    EXPECT_NEAR(ui::Twips::FromPixelsX(pointer.x()) - endTwips, 60, 2 * ui::Twips::PerPixelX());
    EXPECT_NEAR(ui::Twips::FromPixelsY(panel->y()), ui::Twips::FromPixelsY(button->mapTo(&w, QPoint()).y()) + 60,
                ui::Twips::PerPixelY());
    // A point just inside the lower left corner, on the window's bare background and away from the
    // buttons.
    QMouseEvent away(QEvent::MouseMove, QPointF(2, w.height() - 2), w.mapToGlobal(QPointF(2, w.height() - 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &away);
    EXPECT_FALSE(panel->isVisibleTo(&w));
}

} // namespace
