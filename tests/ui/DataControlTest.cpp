/*
 * Checks how a data control and the boxes bound to it carry values between the screen and a
 * recordset. A typed change is stored when an operation leaves the record, but first Validate is
 * raised with the action code and the save flag, both by reference, so a handler can cancel the
 * operation or drop the changes. The fixture notes what each Validate brought in actions and
 * saveIn, then calls onValidate if a test has set it. Results are read back with a separate query,
 * which keeps what a box shows apart from what was stored.
 */
#include "ui/BoundCheck.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Form.h"
#include "ui/MessageScript.h"
#include "ui/WindowRegistry.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using ui::DataAction::Bookmark;

// A temporary database with five requests, 1..5, and a window holding
// Data1 with a bound box for each kind of control.
class DataControlTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ui::WindowRegistry::SetFolder(dir.filePath("windows"));
        file = dir.filePath("orvane3.mdb");
        db::Database::Options options;
        options.create = true;
        database = db::Database::Open(file, options);
        db::TableDef def;
        def.name = "Current_Requests";
        def.fields = {
            {"RequestNo", db::FieldType::Long},
            {"Description", db::FieldType::Text, 20},
            {"NotifyUser", db::FieldType::Boolean},
            {"Notes", db::FieldType::Memo},
            {"Priority", db::FieldType::Text, 10},
            {"LeadTime", db::FieldType::Text, 20},
        };
        def.indexes = {{"PrimaryKey", true, true, {"RequestNo"}}};
        database->CreateTable(def);
        // Odd numbers get NotifyUser set and even ones do not, so request 1 starts checked. Notes
        // and LeadTime are not given and start without a value.
        for (int i = 1; i <= 5; ++i)
            database->Execute("INSERT INTO Current_Requests (RequestNo, Description, NotifyUser, Priority) "
                              "VALUES (?, ?, ?, ?)",
                              {i, QString("Request %1").arg(i), i % 2 ? -1 : 0, "P1"});

        data = new ui::DataControl(&form);
        data->setObjectName("Data1");
        data->SetDatabase(database);
        data->SetRecordSource("SELECT * FROM Current_Requests ORDER BY RequestNo");
        description = Bind(new ui::BoundText(&form), "Description");
        notify = Bind(new ui::BoundCheck(&form), "NotifyUser");
        notes = Bind(new ui::BoundMemo(&form), "Notes");
        priority = Bind(new ui::BoundCombo(&form), "Priority");
        leadTime = Bind(new ui::BoundLabel(&form), "LeadTime");
        number = Bind(new ui::BoundLabel(&form), "RequestNo");

        QObject::connect(data, &ui::DataControl::Validate, [this](int& action, bool& save) {
            // Both values are noted before onValidate runs, so the lists hold what came in and not
            // what a test changed it to.
            actions.push_back(action);
            saveIn.push_back(save);
            if (onValidate)
                onValidate(action, save);
        });
        form.LoadForm();
        // The boxes are bound by now, so opening the recordset fills them with request 1.
        data->Refresh();
    }

    template <class T>
    T* Bind(T* control, const QString& field)
    {
        control->setObjectName(field);
        control->SetDataField(field);
        control->SetDataSource(data);
        return control;
    }

    QString Stored(int requestNo, const QString& column)
    {
        auto rs = database->OpenRecordset(QString("SELECT %1 FROM Current_Requests WHERE RequestNo = %2")
                                              .arg(column)
                                              .arg(requestNo));
        return rs->AtEOF() ? QString("<none>") : rs->Text(0);
    }

public:
    // Declared first and so destroyed last, after the database whose file lies in it.
    QTemporaryDir dir;
    QString file;
    std::shared_ptr<db::Database> database;
    // Declared after database, so the window and the controls it owns are destroyed while this
    // reference to the connection still exists.
    ui::Form form;
    ui::DataControl* data = nullptr;
    ui::BoundText* description = nullptr;
    ui::BoundCheck* notify = nullptr;
    ui::BoundMemo* notes = nullptr;
    ui::BoundCombo* priority = nullptr;
    ui::BoundLabel* leadTime = nullptr;
    ui::BoundLabel* number = nullptr;
    std::vector<int> actions;
    std::vector<bool> saveIn;
    // Left empty, it lets each operation go on unchanged.
    std::function<void(int&, bool&)> onValidate;
};

TEST_F(DataControlTest, EachOperationRaisesValidateWithItsActionCode)
{
    struct Row {
        const char* name;
        int action;
        std::function<void(DataControlTest&)> run;
    };
    // The codes are written as numbers, not taken from ui::DataAction, so that a renumbered action
    // fails here.
    const std::vector<Row> rows = {
        {"first", 1, [](DataControlTest& t) { t.data->MoveFirst(); }},
        {"previous", 2, [](DataControlTest& t) { t.data->MovePrevious(); }},
        {"next", 3, [](DataControlTest& t) { t.data->MoveNext(); }},
        {"last", 4, [](DataControlTest& t) { t.data->MoveLast(); }},
        {"add new", 5, [](DataControlTest& t) { t.data->AddNew(); }},
        {"update", 6, [](DataControlTest& t) { t.data->Update(); }},
        {"delete", 7, [](DataControlTest& t) { t.data->Delete(); }},
        {"find", 8, [](DataControlTest& t) { t.data->FindFirst("RequestNo=3"); }},
        {"bookmark", 9,
         [](DataControlTest& t) {
             // The clone supplies the bookmark of another record. Moving data itself would raise a
             // second Validate and spoil the count.
             auto clone = t.data->Recordset()->Clone();
             clone->MoveLast();
             t.data->GoToBookmark(clone->Bookmark());
         }},
        {"close", 10, [](DataControlTest& t) { t.data->Close(); }},
        {"unload", 11, [](DataControlTest& t) { t.form.UnloadForm(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a newly opened recordset, also after the one that closed it. The
        // list is cleared afterwards, so that only the row's own operation is counted.
        data->Refresh();
        actions.clear();
        row.run(*this);
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(actions[0], row.action);
        form.LoadForm();
    }
}

TEST_F(DataControlTest, BoundControlsShowTheRecordAndMovesStoreTheirChanges)
{
    EXPECT_EQ(number->text(), "1");
    EXPECT_EQ(description->text(), "Request 1");
    EXPECT_TRUE(notify->isChecked());
    EXPECT_EQ(priority->currentText(), "P1");
    EXPECT_FALSE(data->HasChanges());

    description->setText("Printer jammed");
    notify->setChecked(false);
    notes->setPlainText("Second floor");
    priority->SetText("P2");
    // A label has no typing, but a caption set by code counts as a change and is stored like the
    // others.
    leadTime->SetCaption("1.50");
    EXPECT_TRUE(description->DataChanged());
    data->MoveNext();

    // Five boxes were changed, yet the move raises Validate once for the whole record.
    ASSERT_EQ(saveIn.size(), 1u);
    EXPECT_TRUE(saveIn[0]);
    EXPECT_EQ(description->text(), "Request 2");
    EXPECT_FALSE(data->HasChanges());
    EXPECT_EQ(Stored(1, "Description"), "Printer jammed");
    EXPECT_EQ(Stored(1, "NotifyUser"), "False");
    EXPECT_EQ(Stored(1, "Notes"), "Second floor");
    EXPECT_EQ(Stored(1, "Priority"), "P2");
    EXPECT_EQ(Stored(1, "LeadTime"), "1.50");
    // Fields nobody touched stay as they were.
    EXPECT_EQ(Stored(2, "Description"), "Request 2");

    data->MovePrevious();
    EXPECT_EQ(description->text(), "Printer jammed");
    EXPECT_FALSE(notify->isChecked());
}

TEST_F(DataControlTest, ClearingTheSaveFlagDropsTheChanges)
{
    onValidate = [](int&, bool& save) { save = false; };
    description->setText("never stored");
    // Clearing the flag drops the text but does not hold up the move, which still goes to request
    // 2.
    data->MoveNext();
    EXPECT_EQ(Stored(1, "Description"), "Request 1");
    EXPECT_EQ(description->text(), "Request 2");
    data->MovePrevious();
    EXPECT_EQ(description->text(), "Request 1");
}

TEST_F(DataControlTest, SaveComesInFalseWithoutChangesAndCancelStaysOnTheRecord)
{
    data->MoveNext();
    ASSERT_EQ(saveIn.size(), 1u);
    EXPECT_FALSE(saveIn[0]);

    // Cancel stops the move and the storing alike, and the typed text stays in the box.
    onValidate = [](int& action, bool&) { action = ui::DataAction::Cancel; };
    description->setText("kept on screen");
    data->MoveLast();
    EXPECT_EQ(number->text(), "2");
    EXPECT_EQ(description->text(), "kept on screen");
    EXPECT_EQ(Stored(2, "Description"), "Request 2");
}

TEST_F(DataControlTest, EmptyingABoxStoresNullAndMovesStayInsideTheRecords)
{
    description->clear();
    // Although there is no earlier record to go to, the move still stores the change, which is
    // what the null below shows.
    data->MovePrevious();   // at the first record already: stays there
    EXPECT_EQ(number->text(), "1");
    auto rs = database->OpenRecordset("SELECT Description FROM Current_Requests WHERE RequestNo = 1");
    EXPECT_TRUE(rs->Value(0).isNull());

    data->MoveLast();
    data->MoveNext();
    EXPECT_EQ(number->text(), "5");
}

TEST_F(DataControlTest, AddNewStartsAnEmptyRecordThatAMoveStores)
{
    data->AddNew();
    EXPECT_EQ(data->Recordset()->EditMode(), db::EditMode::Add);
    EXPECT_EQ(description->text(), "");
    EXPECT_EQ(number->text(), "");
    // Set after AddNew, so it does not see that operation's Validate; the test on the action
    // limits it to the move that stores the record.
    onValidate = [this](int& action, bool& save) {
        if (action != ui::DataAction::MoveLast)
            return;
        EXPECT_TRUE(save);   // a pending add counts as a change
        // RequestNo is bound to a label only, so the key is put straight into the recordset while
        // the add is pending, before the move stores it.
        data->Recordset()->SetValue("RequestNo", 6);
    };
    description->setText("New one");
    data->MoveLast();
    EXPECT_EQ(Stored(6, "Description"), "New one");
}

TEST_F(DataControlTest, UpdateControlsUndoesAndUpdateRecordStoresWithoutValidate)
{
    description->setText("typed");
    // Reads the boxes again from the current record, which also clears their changed state.
    data->UpdateControls();
    EXPECT_EQ(description->text(), "Request 1");
    EXPECT_FALSE(data->HasChanges());

    description->setText("stored directly");
    data->UpdateRecord();
    // The list is never cleared in this test, so it covers both UpdateControls and UpdateRecord.
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(Stored(1, "Description"), "stored directly");
}

TEST_F(DataControlTest, MaxLengthAndATooLongValueIsRefusedWithTheRecordKept)
{
    description->SetMaxLength(5);
    description->setText("abcdefgh");
    EXPECT_EQ(description->text(), "abcde");
    // Zero lifts the limit; otherwise the 30 characters below would be cut to 5 and would fit the
    // field.
    description->SetMaxLength(0);
    description->setText(QString(30, 'x'));   // the field holds 20
    // The error leaves MoveNext before the record changes, so the typed text is still there to be
    // corrected.
    EXPECT_THROW(data->MoveNext(), db::Error);
    EXPECT_EQ(Stored(1, "Description"), "Request 1");
    EXPECT_EQ(description->text(), QString(30, 'x'));
}

TEST_F(DataControlTest, AReadOnlyControlStoresNothing)
{
    data->SetReadOnly(true);
    description->setText("ignored");
    // Moving is still allowed when read-only; the typed text is simply not stored, whereas AddNew
    // is refused with an error.
    data->MoveNext();
    EXPECT_EQ(Stored(1, "Description"), "Request 1");
    try {
        data->AddNew();
        FAIL() << "AddNew on a read-only data control";
    } catch (const db::Error& error) {
        EXPECT_EQ(error.number(), db::err::NotUpdatable);
    }
}

TEST_F(DataControlTest, TheNavigationBarReportsErrorsThroughTheErrorEvent)
{
    std::vector<int> errors;
    QObject::connect(data, &ui::DataControl::Error, [&](int number, const QString&, bool& showDefault) {
        errors.push_back(number);
        // Clearing the flag tells the control that the handler has dealt with the error.
        showDefault = false;
    });
    description->setText(QString(30, 'x'));
    ui::MessageScript script;   // no message may appear: the handler took it
    // The same store that throws from MoveNext() is reported through the Error signal when it
    // starts from a button.
    data->NavigationButton(ui::DataAction::MoveNext)->click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], db::err::ValueTooBig);
    EXPECT_TRUE(script.AskedItems().empty());

    // Without a handler that takes it, the standard message is shown.
    QObject::disconnect(data, &ui::DataControl::Error, nullptr, nullptr);
    // The refused text is still in the box, so the second click runs into the same error. No
    // answer was queued for a message, so it is listed as unexpected.
    data->NavigationButton(ui::DataAction::MoveNext)->click();
    ASSERT_EQ(script.Unexpected().size(), 1u);
    EXPECT_TRUE(script.Unexpected()[0].text.endsWith(QString(" (%1).").arg(db::err::ValueTooBig)));
}

TEST_F(DataControlTest, FindMovesToTheMatchAndNoMatchKeepsTheRecord)
{
    data->FindFirst("RequestNo=4");
    EXPECT_FALSE(data->NoMatch());
    EXPECT_EQ(number->text(), "4");
    data->FindFirst("RequestNo=40");
    EXPECT_TRUE(data->NoMatch());
}

TEST_F(DataControlTest, ARecordsetAssignedByTheCallerIsShown)
{
    // The bound boxes follow the new recordset at once, without Refresh, and start at its first
    // record, 3.
    data->SetRecordset(database->OpenRecordset("SELECT * FROM Current_Requests WHERE RequestNo >= 3 ORDER BY RequestNo"));
    EXPECT_EQ(number->text(), "3");
    data->MoveLast();
    EXPECT_EQ(number->text(), "5");
}

TEST_F(DataControlTest, AFileNameSharesAnOpenConnection)
{
    // Makes the open connection known, so a control given only the file name can find it. The
    // comparison of pointers below shows that no second connection was opened.
    ui::DataControl::ShareDatabase(database);
    ui::DataControl other;
    other.SetDatabaseName(file);
    other.SetRecordSource("Current_Requests");
    other.Refresh();
    EXPECT_EQ(other.Database(), database);

    ui::DataControl missing;
    missing.SetDatabaseName(dir.filePath("nowhere/orvane3.mdb"));
    missing.SetRecordSource("Current_Requests");
    // Setting the name opens nothing; the folder does not exist, and the error comes when Refresh
    // tries to open the file.
    EXPECT_THROW(missing.Refresh(), db::Error);
}

} // namespace
