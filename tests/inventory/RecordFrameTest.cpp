// The record-window frame as the standard windows use it, on a small window
// over Items with the items window's setup: the key rule, save, undo,
// delete with child rows, and the openers.
#include "common/RecordWindow.h"
#include "common/RecordWindowKinds.h"
#include "common/RecordToolTip.h"
#include "db/DbError.h"
#include "desk/listings/RecordWindows.h"
#include "desk/shell/RecordWindowOpeners.h"
#include "desk/shell/WindowOpeners.h"
#include "support/WorkstationTest.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvane;
using Answer = ui::Msg::Answer;

namespace {

// The items window's frame with two boxes of its own.
class FrameWindow : public RecordWindow {
public:
    explicit FrameWindow(RecordWindowSetup setup) : RecordWindow(std::move(setup), nullptr)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(Toolbar());
        for (const char* name : {"ItemId", "Description"}) {
            auto* box = new ui::BoundText(this);
            // The object name equals the field name, so box("Description") finds the box bound to
            // that column.
            box->setObjectName(QString::fromLatin1(name));
            box->SetDataField(QString::fromLatin1(name));
            // Both boxes hang on the same data control, so moving it to another record changes
            // them together.
            box->SetDataSource(Data1());
            layout->addWidget(box);
        }
        layout->addWidget(Data1());
    }
    ui::BoundText* box(const char* name) const { return findChild<ui::BoundText*>(QString::fromLatin1(name)); }
};

// Registers FrameWindow under the name FrameTest, so the tests open it through the openers by
// name. The counter starts at 41, which makes 000042 the next number drawn.
class RecordFrameTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        openSession("ann");
        // Has to come before a window is opened; the test that replaces m_db shares the new one
        // again.
        ui::DataControl::ShareDatabase(m_db);
        setCounter(41);
        RecordWindowType type;
        // m_setup is read when a window is created, not when the type is registered, so a test can
        // change it up to its call of open().
        type.create = [this] { return new FrameWindow(m_setup); };
        RegisterRecordWindowType(QStringLiteral("FrameTest"), std::move(type));
    }
    void TearDown() override
    {
        // The registered lambda holds this fixture's address, so it must be gone before the
        // fixture is. Registering also made a window opener of the same name, which is removed
        // separately.
        UnregisterRecordWindow(QStringLiteral("FrameTest"));
        UnregisterWindowOpener(QStringLiteral("FrameTest"));
        testsupport::WorkstationTest::TearDown();
    }
    void addItem(const QString& id)
    {
        execute("INSERT INTO Items (ItemId, Description) VALUES (?, ?)", {id, "Item " + id});
    }
    void setCounter(int last)
    {
        // Removing the old row first leaves a single counter row for Items, however often a test
        // sets it.
        execute("DELETE FROM Counters WHERE FileName = 'Items'");
        execute("INSERT INTO Counters (FileName, LastNumber) VALUES ('Items', ?)", {last});
    }
    QString counter() { return scalar("SELECT LastNumber FROM Counters WHERE FileName = 'Items'"); }
    // The setup the next opened window takes (the items window's).
    RecordWindowSetup m_setup = StandardRecordWindow(QStringLiteral("Iitems"));
    FrameWindow& open()
    {
        auto* w = ShowRecordWindowAs<FrameWindow>(QStringLiteral("FrameTest"), nullptr);
        // Reports the activation directly, so a test does not depend on the window system to
        // deliver it.
        w->NotifyActivated();
        return *w;
    }
    void close()
    {
        // Finds nothing when the test has already unloaded the window, as the "close" case does,
        // so calling this twice does no harm.
        if (RecordWindow* w = OpenRecordWindowNamed(QStringLiteral("FrameTest")))
            w->UnloadForm();
        // Objects released with deleteLater would otherwise wait for an event loop; sending the
        // deletes now clears them before the next case opens a window under the same name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Sends key presses as a user would, so text is added to what the box holds and its length
    // limit applies.
    static void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
};

// What becomes of a new item by what the user does next, with the counter
// Items at 41: stored under 000042, dropped without a number, or stored
// under the key typed.
TEST_F(RecordFrameTest, TheKeyRuleDrawsANumberOnlyWhenANewItemIsFirstWritten)
{
    struct Case {
        const char* name;
        // An empty string leaves the key box untouched, so the item has no key of its own.
        const char* typedKey;
        std::function<void(FrameWindow&)> act;
        const char* storedAs;   // "<none>": nothing stored
        const char* counterAfter;
        // An item already stored under the counter's next number, and
        // whether the window passes over taken numbers (as the request
        // windows do).
        const char* taken = "";
        bool passOver = false;
    };
    // Moving next, moving previous and saving write the new item and draw 42. Moving first, adding
    // another and closing drop it while its key is empty, with the counter still at 41. With K1
    // typed, moving first stores the item under K1 and draws no number.
    const Case cases[] = {
        {"move next", "", [](FrameWindow& w) { w.Data1()->MoveNext(); }, "000042", "42"},
        {"move previous", "", [](FrameWindow& w) { w.Data1()->MovePrevious(); }, "000042", "42"},
        {"save", "", [](FrameWindow& w) { EXPECT_TRUE(w.SaveRecord()); }, "000042", "42"},
        {"move first", "", [](FrameWindow& w) { w.Data1()->MoveFirst(); }, "<none>", "41"},
        {"move first with a typed key", "K1", [](FrameWindow& w) { w.Data1()->MoveFirst(); }, "K1", "41"},
        {"add another", "", [](FrameWindow& w) { w.AddNewRecord(); }, "<none>", "41"},
        {"close", "", [](FrameWindow& w) { w.UnloadForm(); }, "<none>", "41"},
        // The write on moving on fails (too long for the column) after 42
        // was drawn; undone, the record is dropped and 42 goes back.
        {"a failed write on moving on, then undo", "",
         [](FrameWindow& w) {
             // Widens the box so that all 60 characters get in and the failure comes from the
             // store, not from the box.
             w.box("Description")->setMaxLength(200);
             w.box("Description")->setText(QString(60, QLatin1Char('x')));
             // A failed write comes out of MoveNext as an exception, whereas SaveRecord reports it
             // in a message and returns false.
             EXPECT_THROW(w.Data1()->MoveNext(), db::Error);
             // The record must still be a new one after the failure, or the undo below would have
             // nothing to drop.
             EXPECT_TRUE(w.IsAdding());
             w.UndoChanges();
         },
         "<none>", "41"},
        {"a counter behind the table passes over the taken number", "",
         [](FrameWindow& w) { EXPECT_TRUE(w.SaveRecord()); }, "000043", "43", "000042", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows, counter and setup are put back for each case, so none depends on the one before
        // it.
        execute("DELETE FROM Items");
        addItem("000010");
        addItem("000020");
        if (*c.taken)
            addItem(QString::fromLatin1(c.taken));
        setCounter(41);
        m_setup = StandardRecordWindow(QStringLiteral("Iitems"));
        // Set before open(), because the window takes its setup when it is created.
        m_setup.takenNumbersPassedOver = c.passOver;
        FrameWindow& w = open();
        w.AddNewRecord();
        ASSERT_TRUE(w.IsAdding());
        if (*c.typedKey)
            type(w.box("ItemId"), QString::fromLatin1(c.typedKey));
        type(w.box("Description"), "New one");
        // The window may be gone after this, as in the "close" case, so the checks below read the
        // database and not w.
        c.act(w);
        EXPECT_EQ(scalar("SELECT ItemId FROM Items WHERE Description = 'New one'"), c.storedAs);
        EXPECT_EQ(counter(), c.counterAfter);
        close();
    }
}

TEST_F(RecordFrameTest, AFailedSaveSaysSoAndGivesItsNumberBack)
{
    addItem("000010");
    FrameWindow& w = open();
    w.AddNewRecord();
    // Longer than the column: the store fails, is said, and 42 goes back.
    w.box("Description")->setMaxLength(200);
    type(w.box("Description"), QString(60, QLatin1Char('x')));
    // The answer is queued before the save, since the message is shown and answered inside
    // SaveRecord.
    script.Answer(Answer::Ok);
    EXPECT_FALSE(w.SaveRecord());
    ASSERT_EQ(script.Messages().size(), 1u);
    // Only the opening of the message is compared; the rest of its text is left open.
    EXPECT_TRUE(script.Messages()[0].text.startsWith(
        "An error occurred while trying to save the current inventory item.\n\n"))
        << script.Messages()[0].text.toStdString();
    EXPECT_EQ(script.Messages()[0].title, "Save Item");
    EXPECT_EQ(counter(), "41");
    EXPECT_TRUE(w.IsAdding());
    // The key box is emptied along with the returned number, so the next save draws 42 afresh
    // instead of keeping a key the counter no longer covers.
    EXPECT_TRUE(w.box("ItemId")->text().isEmpty());
    // Corrected, the record takes the number after all.
    w.box("Description")->setText("Fits now");
    ASSERT_TRUE(w.SaveRecord());
    EXPECT_EQ(w.Data1()->Caption(), "Item 000042 saved.");
    EXPECT_EQ(w.CurrentKey(), "000042");
    EXPECT_EQ(scalar("SELECT ItemId FROM Items WHERE Description = 'Fits now'"), "000042");
    EXPECT_EQ(counter(), "42");
}

TEST_F(RecordFrameTest, UndoDropsANewRecordAndRestoresAStoredOne)
{
    addItem("000010");
    addItem("000020");
    FrameWindow& w = open();
    ASSERT_TRUE(w.GoToKey("000010"));
    // Typing adds to the text, so without the selection the box would not hold just "Changed".
    w.box("Description")->selectAll();
    type(w.box("Description"), "Changed");
    // Button 6 undoes, 0 starts a new record and 7 deletes. On a stored record the undo brings the
    // old text back and leaves the row as it was.
    w.toolbutton(6)->click();
    EXPECT_EQ(w.box("Description")->text(), "Item 000010");
    EXPECT_EQ(scalar("SELECT Description FROM Items WHERE ItemId = '000010'"), "Item 000010");

    w.toolbutton(0)->click();
    ASSERT_TRUE(w.IsAdding());
    type(w.box("Description"), "Never");
    w.toolbutton(6)->click();
    EXPECT_FALSE(w.IsAdding());
    EXPECT_EQ(w.CurrentKey(), "000020");   // the last record
    // The dropped item left no row behind and the counter below has not moved, so the number was
    // not drawn when the record was begun.
    EXPECT_EQ(count("Items"), 2);
    EXPECT_EQ(counter(), "41");
}

TEST_F(RecordFrameTest, DeleteTakesChildRowsAndLinksAndLandsOnTheNextItem)
{
    for (const char* id : {"000041", "000042", "000043"})
        addItem(id);
    // Item 000042 is the parent in this row and the child in the next, so the delete has to look
    // at both columns. The third row names neither and must stay.
    execute("INSERT INTO Item_Connect (ItemId, ChildItem) VALUES ('000042', '000041')");
    execute("INSERT INTO Item_Connect (ItemId, ChildItem) VALUES ('000043', '000042')");
    execute("INSERT INTO Item_Connect (ItemId, ChildItem) VALUES ('000043', '000041')");
    execute("INSERT INTO Item_Configuration (ItemId, SubItemNo) VALUES ('000042', 1)");
    execute("INSERT INTO Object_Links (TableName, RecordKey) VALUES ('Items', '000042')");
    // Carries the same key under another table, so a delete that went by RecordKey alone would
    // take it too.
    execute("INSERT INTO Object_Links (TableName, RecordKey) VALUES ('Orders', '000042')");
    FrameWindow& w = open();
    ASSERT_TRUE(w.GoToKey("000042"));
    // Answers the confirmation, which comes up while the click below is still running.
    script.Answer(Answer::Yes);
    w.toolbutton(7)->click();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Deleting item: 000042 from database.\n\nAre you sure?");
    EXPECT_EQ(script.Messages()[0].title, "Delete Item");
    EXPECT_EQ(w.CurrentKey(), "000043");
    EXPECT_EQ(w.Data1()->Caption(), "Item 000042 deleted.");
    EXPECT_EQ(count("Items"), 2);
    EXPECT_EQ(count("Item_Connect"), 1);   // only 000043 -> 000041 stays
    EXPECT_EQ(count("Item_Configuration"), 0);
    EXPECT_EQ(count("Object_Links"), 1);   // the order's link is not the item's
}

TEST_F(RecordFrameTest, DeletingAnUnsavedNewItemStoresNothingAndDrawsNoNumber)
{
    addItem("000010");
    FrameWindow& w = open();
    w.toolbutton(0)->click();
    type(w.box("Description"), "Unsaved");
    // No answer is queued for this click, unlike for the delete of the stored item further down.
    w.toolbutton(7)->click();
    EXPECT_FALSE(w.IsAdding());
    EXPECT_EQ(count("Items"), 1);
    EXPECT_EQ(counter(), "41");
    // The only item deleted: a new, empty record takes its place.
    script.Answer(Answer::Yes);
    w.toolbutton(7)->click();
    EXPECT_EQ(count("Items"), 0);
    EXPECT_TRUE(w.IsAdding());
    EXPECT_EQ(w.Data1()->Caption(), "Item 000010 deleted.");
}

TEST_F(RecordFrameTest, ADeleteThatCannotFinishLeavesEverything)
{
    for (const char* id : {"000041", "000042"})
        addItem(id);
    execute("INSERT INTO Item_Connect (ItemId, ChildItem) VALUES ('000042', '000041')");
    execute("INSERT INTO Item_Configuration (ItemId, SubItemNo) VALUES ('000042', 1)");
    // A lock held by another program is given up on quickly here.
    m_db->Close();
    db::Database::Options options;
    options.busyTimeoutMs = 50;
    // The shorter wait is an option given on opening, so the database is closed and opened again.
    // The session and the shared database are then set up anew on the new connection.
    m_db = db::Database::Open(dbFile(), options);
    openSession("ann");
    ui::DataControl::ShareDatabase(m_db);
    FrameWindow& w = open();
    ASSERT_TRUE(w.GoToKey("000042"));
    // Another program holds the database while the delete runs.
    auto other = openDb();
    other->BeginTrans();
    other->Execute("UPDATE Current_Requests SET Description = 'held' WHERE ItemId = '000042'");
    // Adds a row whether or not the UPDATE above matched one, so the open transaction holds an
    // uncommitted write when the delete starts.
    other->Execute("INSERT INTO Status (Status) VALUES ('Held')");
    // Used in order: Yes confirms the delete, Ok closes the message that it failed.
    script.Answer(Answer::Yes).Answer(Answer::Ok);
    w.toolbutton(7)->click();
    // Releases the lock before the tables are counted. The counts then show that neither the item
    // nor its child rows went, so no half of the delete remained.
    other->Rollback();
    ASSERT_EQ(script.Messages().size(), 2u);
    EXPECT_EQ(script.Messages()[1].text, "Unable to delete item: 000042.\nIt is locked by another user.");
    EXPECT_EQ(script.Messages()[1].title, "Delete Item");
    EXPECT_EQ(count("Items"), 2);
    EXPECT_EQ(count("Item_Connect"), 1);
    EXPECT_EQ(count("Item_Configuration"), 1);
}

TEST_F(RecordFrameTest, ShowAllUnderTheLoginFilterBindsTheValue)
{
    execute("INSERT INTO Items (ItemId, Personnel) VALUES ('000001', 'Bob')");
    execute("INSERT INTO Items (ItemId, Personnel) VALUES ('000002', 'O''Hara')");
    // The filter is set before the window opens, so it already holds for the first listing: one
    // item, 000002.
    session().LoginFilterField = "Personnel";
    session().LoginFilterValue = "O'Hara";
    FrameWindow& w = open();
    EXPECT_EQ(w.RecordCountHint(), 1);
    EXPECT_EQ(w.CurrentKey(), "000002");
    QVariantList values;
    // The statement carries a question mark and the value comes back through the list, so the
    // quote in O'Hara needs no doubling.
    EXPECT_EQ(w.ShowAllStatement(&values), "SELECT * FROM [Items] WHERE [Personnel] = ? ORDER BY [ItemId]");
    EXPECT_EQ(values, QVariantList{"O'Hara"});
    // Clearing the field name is enough to lift the filter, although the value is still set;
    // ShowAll then lists both items.
    session().LoginFilterField.clear();
    w.ShowAll();
    w.Data1()->MoveLast();
    EXPECT_EQ(w.RecordCountHint(), 2);
}

TEST_F(RecordFrameTest, TheListingsAndTheMenuOpenTheRegisteredWindow)
{
    addItem("000010");
    addItem("000020");
    const RecordWindowLink* link = FindRecordWindow(QStringLiteral("FrameTest"));
    // The callbacks are checked together before use, since a missing one would make the addNew
    // call below fail.
    ASSERT_TRUE(link && link->load && link->show && link->addNew && link->showAll);
    ASSERT_NE(FindWindowOpener(QStringLiteral("FrameTest")), nullptr);
    // Opens the window straight on a key, without open() and its activation, so the activation can
    // be tried separately below.
    EXPECT_TRUE(OpenRecordWindowOnKey(QStringLiteral("FrameTest"), nullptr, "000010"));
    auto* w = OpenRecordWindowAs<FrameWindow>(QStringLiteral("FrameTest"));
    ASSERT_NE(w, nullptr);
    // The first activation stays on the opened record.
    w->NotifyActivated();
    EXPECT_EQ(w->CurrentKey(), "000010");
    link->addNew(*w);
    EXPECT_TRUE(w->IsAdding());
    // Opening a record drops the unsaved new one.
    EXPECT_TRUE(OpenRecordWindowOnKey(QStringLiteral("FrameTest"), nullptr, "000020"));
    EXPECT_EQ(w->CurrentKey(), "000020");
    EXPECT_EQ(count("Items"), 2);
    // A key with no record is answered with false.
    EXPECT_FALSE(OpenRecordWindowOnKey(QStringLiteral("FrameTest"), nullptr, "nope"));
}

} // namespace
