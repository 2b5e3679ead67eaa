/*
 * Tests the two editors for lookup tables, a grid and a one-record form, and the main menu that
 * opens them. An editor learns its table from the session, so the name is stored there before the
 * editor is made. The tests then type into cells or controls, press the toolbar (0 adds, 1 saves,
 * 2 deletes) and compare the database with what the editor shows. Messages and the find dialog are
 * answered from script, which has to be filled before the action that raises them. The form and
 * menu fixtures build on the grid's fixture and share its session and helpers.
 */
#include "LookupsFixture.h"

#include "common/DeskSettings.h"
#include "common/FindValue.h"
#include "common/LoginSession.h"
#include "common/PasswordHash.h"
#include "desk/listings/DataEntry.h"
#include "desk/listings/FormEntry.h"
#include "desk/listings/ListToolbar.h"
#include "desk/shell/LookupEditors.h"
#include "desk/shell/MainForm.h"
#include "desk/shell/WindowOpeners.h"
#include "ui/BoundCheck.h"
#include "ui/BoundCombo.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvane;

namespace {

class EditorsTest : public LookupsTest {
protected:
    void SetUp() override
    {
        LookupsTest::SetUp();
        // Gives the session the administration right. A test that needs a refusal sets this to 0
        // after opening its editor.
        session().TablesAccess = -1;
    }

    // An editor as the main window's opener makes it, activated once.
    template <typename Editor>
    Editor* open(const QString& table)
    {
        // The editor is constructed and loaded without a table argument, so the session has to
        // hold the name before both steps.
        session().CurrentTableName = table;
        auto* editor = new Editor;
        editor->LoadForm();
        editor->SetCaption(table);
        editor->ShowModeless();
        // Showing the window may already have activated it. The check keeps the activation from
        // being sent a second time.
        if (!editor->FirstActivationDone())
            editor->NotifyActivated();
        return editor;
    }

    // Types a value into a cell, as the grid's editor hands it over.
    static void type(DataEntry* editor, int row, const QString& column, const QVariant& value)
    {
        // The column is looked up by name, so the tests do not depend on column order. A failed
        // ASSERT leaves this helper only; the calling test goes on with its next line.
        ui::Grid* grid = editor->TDBGrid1();
        const int c = grid->ColumnIndex(column);
        ASSERT_GE(c, 0) << column.toStdString();
        // The cell becomes current before its value is set, as it does when a person types into
        // it, so the grid stands on the record being edited.
        grid->setCurrentIndex(grid->model()->index(row, c));
        ASSERT_TRUE(grid->model()->setData(grid->model()->index(row, c), value, Qt::EditRole));
    }
    // The grid keeps its new-record row last, so the index is the row count less one. In an empty
    // table the new row is the only one and the index is 0.
    static int newRow(DataEntry* editor)
    {
        editor->MoveToNewRow();
        return editor->TDBGrid1()->model()->rowCount() - 1;
    }
    static QString shownCount(ListToolbar* toolbar) { return toolbar->RecordCnt()->text(); }
};

TEST_F(EditorsTest, PriorityOpensOnItsSecondColumnWithNamesForColours)
{
    addColours();
    addPriorities();
    auto* editor = open<DataEntry>("Priority");
    ui::Grid* grid = editor->TDBGrid1();
    // The editor does not start in column 0, although that is the first column.
    EXPECT_EQ(grid->CurrentColumn(), 1);
    EXPECT_EQ(shownCount(editor->Toolbar()), "3");
    const int colour = grid->ColumnIndex("Colour");
    // The table stores a number for the colour; the cell shows the name that belongs to it.
    EXPECT_EQ(grid->CellText(0, colour), "Light Red");
    EXPECT_TRUE(grid->Column(grid->ColumnIndex("Escalation")).dropDown);
    EXPECT_EQ(editor->Toolbar()->toolbutton(1)->toolTip().isEmpty(), true) << "tips are the window's own panel";

    // A colour picked by its name is stored as its number.
    type(editor, 2, "Colour", 14);
    editor->Toolbar()->PressButton(1);
    // Row 2 holds 3-NORMAL. Reading the table back shows that the save wrote the number 14 and not
    // the name the cell displays.
    EXPECT_EQ(scalar("SELECT Colour FROM Priority WHERE Priority = '3-NORMAL'"), "14");
}

TEST_F(EditorsTest, TheFindButtonOfNotifyUserFillsTheCell)
{
    rows("INSERT INTO Users (UserId, UserName) VALUES (?, ?)", {{"ann", "Ann"}, {"bob", "Bob"}});
    rows("INSERT INTO Work_Groups (WorkGroup, GroupName) VALUES (?, ?)", {{"NET", "Network"}});
    auto* editor = open<DataEntry>("Work_Groups");
    ui::Grid* grid = editor->TDBGrid1();
    const int notify = grid->ColumnIndex("NotifyUser");
    // The click below names only a column, so the row it fills is the one made current here.
    grid->setCurrentIndex(grid->model()->index(0, notify));
    // The finder holds up the click until it closes. What to do in it is therefore queued first
    // and runs while the dialog is shown. The queued name and the type in the cast have to agree,
    // as the cast itself checks nothing.
    script.Dialog("FindValue", [](QWidget* shown) {
        auto* finder = static_cast<FindValue*>(shown);
        if (!finder->FirstActivationDone())
            finder->NotifyActivated();
        EXPECT_EQ(finder->Caption(), "Find NotifyUser");
        finder->fieldvalue()->setText("bob");
        finder->selectf()->click();
    });
    editor->CellButtonClicked(notify);
    // The chosen value is in the cell as soon as the finder closes, but it reaches the table only
    // with the save that follows.
    EXPECT_EQ(grid->CellText(0, notify), "bob");
    editor->Toolbar()->PressButton(1);
    EXPECT_EQ(scalar("SELECT NotifyUser FROM Work_Groups"), "bob");
}

TEST_F(EditorsTest, AButtonlessPlainColumnSaysItHasNoList)
{
    rows("INSERT INTO Locations (Location) VALUES (?)", {{"HQ"}});
    auto* editor = open<DataEntry>("Locations");
    script.Answer(ui::Msg::Answer::Ok);
    // The click is sent straight to the column, since this one has no button to press. It must end
    // in one message and no list.
    editor->CellButtonClicked(1);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "No items found in drop down list.");
    EXPECT_EQ(script.Messages()[0].title, "Show Record List");
}

TEST_F(EditorsTest, ClosingTheEscalationListEditorRebuildsEscalation)
{
    // GONE has no line in the list table, so a rebuild has to drop it. MGMT has two lines there
    // and may give only one row.
    rows("INSERT INTO Escalation (EscalationId) VALUES (?)", {{"GONE"}});
    rows("INSERT INTO Escalation_List (EscalationId, UserId) VALUES (?, ?)", {{"MGMT", "ann"}, {"MGMT", "bob"}});
    auto* editor = open<DataEntry>("Escalation_List");
    const int row = newRow(editor);
    type(editor, row, "EscalationId", "NIGHT");
    type(editor, row, "UserId", "dee");
    editor->Toolbar()->PressButton(1);
    EXPECT_EQ(count("Escalation_List"), 3);
    EXPECT_EQ(count("Escalation"), 1) << "nothing is rebuilt while the editor is open";
    // Closing the editor is what starts the rebuild; saving a line does not.
    editor->UnloadForm();
    // The list now holds MGMT twice and NIGHT once, which gives two distinct codes. GONE has gone,
    // so the count moves from 1 to 2 and not to 3.
    EXPECT_EQ(count("Escalation"), 2);
    EXPECT_EQ(count("Escalation", "EscalationId = 'NIGHT'"), 1);
    EXPECT_EQ(count("Escalation", "EscalationId = 'GONE'"), 0);
}

// Lets the login check run without a screen. It keeps each message, so that a failed login can
// explain itself in the test output, answers No to questions and ignores requests to move the
// focus.
struct QuietPrompts : LoginPrompts {
    void Tell(const QString& title, const QString& text, Icon) override { told << title + ": " + text; }
    bool AskYesNo(const QString&, const QString&) override { return false; }
    void FocusField(Field) override {}
    QStringList told;
};

TEST_F(EditorsTest, AnAccountMadeInSystemUsersLogsInAndItsPasswordIsNeverShown)
{
    auto* editor = open<DataEntry>("System_Users");
    ui::Grid* grid = editor->TDBGrid1();
    const int row = newRow(editor);
    type(editor, row, "UserId", "carol");
    type(editor, row, "UserPassword", "pa55 word");
    type(editor, row, "UserName", "Carol Chen");
    editor->Toolbar()->PressButton(1);

    // An Argon2 hash carries its own random salt, so two hashes of one password differ. The stored
    // text is therefore checked by its prefix and by VerifyPassword, not against a second hash.
    const QString stored = scalar("SELECT UserPassword FROM System_Users WHERE UserId = 'carol'");
    EXPECT_TRUE(stored.startsWith("$argon2")) << stored.toStdString();
    EXPECT_TRUE(VerifyPassword(stored, "pa55 word"));
    const int password = grid->ColumnIndex("UserPassword");
    // The mask has eight stars although the password has nine characters, so it does not give away
    // the length.
    EXPECT_EQ(grid->CellText(0, password), "********");
    // The value handed to a cell editor is empty too, so opening the cell brings up neither the
    // password nor its hash.
    EXPECT_EQ(grid->model()->index(0, password).data(Qt::EditRole).toString(), "");

    QuietPrompts prompts;
    // The login check uses the account just saved in the data folder. The same password in
    // capitals must fail, so case counts.
    EXPECT_TRUE(CheckUserPassword({"carol", "pa55 word", dataFolder()}, prompts)) << prompts.told.join("\n").toStdString();
    EXPECT_FALSE(CheckUserPassword({"carol", "PA55 WORD", dataFolder()}, prompts));
    session().TablesAccess = -1;   // the check took carol's right

    // Changing the name keeps the password as it was.
    type(editor, 0, "UserName", "Carol M. Chen");
    editor->Toolbar()->PressButton(1);
    // The password cell offers an empty edit value, and saving the row must not take that for a
    // new password. The stored text has to be identical: hashing again would change the salt and
    // so the text.
    EXPECT_EQ(scalar("SELECT UserPassword FROM System_Users WHERE UserId = 'carol'"), stored);
}

// After "Add new record" the keyboard fills the new row from its first cell,
// also when a cell of another row was being typed into: nothing typed is
// lost, the first entry neither, and no other row takes the new row's text.
TEST_F(EditorsTest, AfterAddNewRecordTypingFillsTheNewRowFromItsFirstCell)
{
    rows("INSERT INTO System_Users (UserId, UserName) VALUES (?, ?)", {{"bea", "Bea"}});
    auto* editor = open<DataEntry>("System_Users");
    // Qt reports a focus widget only for the active window, and the key helper below sends its
    // keys to that widget.
    QApplication::setActiveWindow(editor);
    ui::Grid* grid = editor->TDBGrid1();
    // Each key goes where the focus is, as a typist's do.
    const auto typeKeys = [](const QString& text) {
        // The focus widget is asked for anew at each character, because the first key typed on a
        // cell can open an editor that then takes the focus.
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    };
    struct Case {
        const char* name;
        bool editingAnotherRow;   // a cell of bea's row open in its editor
        const char* id;
    };
    // Both cases use one editor and one table. The second starts with the row the first has saved,
    // so the two ids must differ.
    for (const Case& c : {Case{"from the listed rows", false, "dave"}, Case{"from an open cell", true, "erin"}}) {
        SCOPED_TRACE(c.name);
        if (c.editingAnotherRow) {
            grid->setFocus();
            // The row is searched by its id, because dave's row has joined the table by the time
            // this branch runs and the index could have changed.
            int bea = 0;
            while (bea < grid->model()->rowCount() && grid->CellText(bea, grid->ColumnIndex("UserId")) != "bea")
                ++bea;
            grid->setCurrentIndex(grid->model()->index(bea, grid->ColumnIndex("UserName")));
            // F2 opens the cell with its text in place and End puts the cursor behind it, so
            // typing adds to the name: Bea becomes Bea B. Without End the typed text could replace
            // the selected name.
            QTest::keyClick(grid, Qt::Key_F2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            typeKeys(" B.");
        }
        // In the second case a cell editor is still open at this click. Its text has to go to
        // bea's row before the focus moves to the new one.
        editor->Toolbar()->toolbutton(0)->click();
        // Lets queued focus changes take place before the focus is checked and the next keys are
        // sent.
        QApplication::processEvents();
        ASSERT_TRUE(grid->hasFocus());
        const int newRow = grid->model()->rowCount() - 1;
        EXPECT_EQ(grid->CurrentRow(), newRow);
        EXPECT_EQ(grid->CurrentColumn(), grid->ColumnIndex("UserId"));
        // Tab leads from UserId to UserPassword to UserName. The name is the id in capitals, so
        // dave is stored with the name DAVE and a value in the wrong column shows at once.
        for (const QString& typed : {QString(c.id), QString("pw 1"), QString(c.id).toUpper()}) {
            typeKeys(typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
        }
        // What was typed shows in the new row until it is saved.
        EXPECT_EQ(grid->CellText(newRow, grid->ColumnIndex("UserId")), c.id);
        editor->Toolbar()->PressButton(1);
        EXPECT_EQ(scalar("SELECT UserName FROM System_Users WHERE UserId = ?", {c.id}), QString(c.id).toUpper());
        EXPECT_TRUE(VerifyPassword(scalar("SELECT UserPassword FROM System_Users WHERE UserId = ?", {c.id}), "pw 1"));
    }
    // The text typed into the open cell was kept, and in its own row. The total of three is bea,
    // dave and erin, so no keystroke began a further row.
    EXPECT_EQ(scalar("SELECT UserName FROM System_Users WHERE UserId = 'bea'"), "Bea B.");
    EXPECT_EQ(count("System_Users"), 3);
}

// Text typed as a password is always hashed, also when it looks like a
// hash: another account's stored hash pasted in gives no one its password.
TEST_F(EditorsTest, ATypedPasswordThatLooksLikeAHashIsHashedToo)
{
    auto* editor = open<DataEntry>("System_Users");
    const int row = newRow(editor);
    type(editor, row, "UserId", "carol");
    type(editor, row, "UserPassword", "first");
    editor->Toolbar()->PressButton(1);
    const QString carols = scalar("SELECT UserPassword FROM System_Users WHERE UserId = 'carol'");
    ASSERT_TRUE(carols.startsWith("$argon2"));

    // A real hash of a password that carol's account never had.
    const QString others = HashPassword("the other one");
    // A text to type as the password, with a name for the test output. Two of the cases are
    // complete hashes and one is only the opening of one.
    struct Case {
        const char* name;
        QString typed;
    };
    const Case cases[] = {
        {"another account's hash", others},
        {"the account's own hash", carols},
        {"the start of a hash", "$argon2id$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Grid* grid = editor->TDBGrid1();
        int carol = 0;
        while (carol < grid->model()->rowCount() && grid->CellText(carol, grid->ColumnIndex("UserId")) != "carol")
            ++carol;
        type(editor, carol, "UserPassword", c.typed);
        editor->Toolbar()->PressButton(1);
        const QString stored = scalar("SELECT UserPassword FROM System_Users WHERE UserId = 'carol'");
        // What is stored must be a hash of the typed text, so the long text itself becomes the
        // password. Had the pasted hash been stored as it came, "the other one" would open carol's
        // account, which the last check rules out.
        EXPECT_NE(stored, c.typed);
        EXPECT_TRUE(VerifyPassword(stored, c.typed));
        EXPECT_FALSE(VerifyPassword(stored, "the other one"));
    }
}

TEST_F(EditorsTest, WithoutTheRightTheAdministrationTablesStayUnchanged)
{
    rows("INSERT INTO Counters (FileName, LastNumber) VALUES (?, ?)", {{"Current_Requests", 41}});
    auto* editor = open<DataEntry>("Counters");
    // The right is taken away after the editor has opened, so the refusal is shown to come from
    // the save itself and not from opening the table.
    session().TablesAccess = 0;
    type(editor, 0, "LastNumber", 1);
    script.Answer(ui::Msg::Answer::Ok);
    editor->Toolbar()->PressButton(1);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text,
              "Unable to process.  You need the administration right to change the Counters table.");
    EXPECT_EQ(scalar("SELECT LastNumber FROM Counters"), "41");

    script.Answer(ui::Msg::Answer::Ok);
    // Deleting needs the same right. An Ok is queued here instead of a Yes, and the row stays.
    editor->Toolbar()->PressButton(2);
    EXPECT_EQ(count("Counters"), 1);
}

TEST_F(EditorsTest, ASaveTheDatabaseRefusesSaysSoAndKeepsWhatWasTyped)
{
    rows("INSERT INTO Departments (Department, DepartmentName) VALUES (?, ?)", {{"IT", "Information Technology"}});
    auto* editor = open<DataEntry>("Departments");
    const int row = newRow(editor);
    // Differs from the existing IT only in case. The key ignores case, so the database refuses the
    // row as a duplicate.
    type(editor, row, "Department", "it");
    type(editor, row, "DepartmentName", "Second IT");
    script.Answer(ui::Msg::Answer::Ok);
    editor->Toolbar()->PressButton(1);
    ASSERT_EQ(script.Messages().size(), 1u);
    // Only the fixed opening and the number at the end are checked; the wording between them is
    // left open.
    EXPECT_TRUE(script.Messages()[0].text.startsWith("An error occurred while trying to save current record.\n\n"));
    EXPECT_TRUE(script.Messages()[0].text.endsWith(" (3022)."));
    EXPECT_EQ(script.Messages()[0].title, "Save Error");
    // The refused record stays in add mode with its values, so the user can correct the code and
    // save again without retyping the rest.
    EXPECT_EQ(editor->Data1()->Recordset()->EditMode(), db::EditMode::Add);
    EXPECT_EQ(editor->Data1()->Recordset()->Text("DepartmentName"), "Second IT");
    EXPECT_EQ(count("Departments"), 1);
    // Ends the pending add, so the refused record is not still waiting to be saved when the editor
    // goes away.
    editor->Data1()->CancelUpdate();
}

TEST_F(EditorsTest, DeletingTheOnlyRowBeginsANewOne)
{
    rows("INSERT INTO Owners (OwnerId) VALUES (?)", {{"FIN"}});
    auto* editor = open<DataEntry>("Owners");
    script.Answer(ui::Msg::Answer::Yes);
    editor->Toolbar()->PressButton(2);
    EXPECT_EQ(script.Messages().at(0).text,
              "This operation will delete the selected record from the database.\n\nAre you sure?");
    EXPECT_EQ(count("Owners"), 0);
    ui::Grid* grid = editor->TDBGrid1();
    // No stored row is left to stand on, so the grid moves to the row for a new record.
    EXPECT_EQ(grid->CurrentRow(), grid->model()->rowCount() - 1) << "on the new-record row";
}

// Adds the rows that tell the entry form which control each column gets, together with the lookup
// tables those controls read.
class FormEntryTest : public EditorsTest {
protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        rows("INSERT INTO Locations (Location, LocationName) VALUES (?, ?)", {{"HQ", "Head Office"}, {"WH", "Warehouse"}});
        rows("INSERT INTO Users (UserId, UserName) VALUES (?, ?)", {{"ann", "Ann Archer"}});
        // ColumnKind 2 with a lookup table gives a combo box, or a text field with a find button
        // when LookupByFind is true. ColumnKind 1 gives a check box. LookupColumn 1 picks the name
        // shown beside the code, so HQ shows Head Office.
        rows("INSERT INTO Table_Columns (OwnerTable, ColumnName, ColumnWidth, ColumnKind, LookupTable, LookupColumn, "
             "LookupByFind) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {{"Departments", "Location", 1200, 2, "Locations", 1, false},
              {"Work_Groups", "NotifyUser", 1200, 2, "Users", 1, true},
              {"Work_Groups", "AutoNotify", 0, 1, QVariant(), QVariant(), false}});
    }
};

TEST_F(FormEntryTest, TheFormShowsTheCodesNameBesideItAndFollowsTheRecord)
{
    rows("INSERT INTO Departments (Department, DepartmentName, Location) VALUES (?, ?, ?)",
         {{"FIN", "Finance", "HQ"}, {"OPS", "Operations", "WH"}});
    auto* editor = open<FormEntry>("Departments");
    // This refers to the editor's own controls, so later reads follow the current record without
    // fetching them again.
    const EntryFormControls& c = editor->Controls();
    // Of the three columns, Department and DepartmentName become text fields and Location,
    // described as a lookup, becomes the combo box.
    ASSERT_EQ(c.TextField.size(), 2);
    ASSERT_EQ(c.ComboField.size(), 1);
    EXPECT_EQ(c.TextField[1]->DataField(), "DepartmentName");
    EXPECT_EQ(c.TextField[1]->maxLength(), 50);
    EXPECT_EQ(c.TextField[0]->text(), "FIN");
    EXPECT_EQ(c.ComboLinkField[0]->text(), "Head Office");
    EXPECT_EQ(shownCount(editor->Toolbar()), "2");

    editor->Data1()->MoveNext();
    EXPECT_EQ(c.ComboLinkField[0]->text(), "Warehouse");
    // The name follows the text of the combo box at once, without a save. An empty code and a code
    // missing from Locations both give an empty name, so no earlier name such as Warehouse stays
    // beside a code it does not belong to.
    c.ComboField[0]->setEditText("");
    EXPECT_EQ(c.ComboLinkField[0]->text(), "");
    c.ComboField[0]->setEditText("NOWHERE");
    EXPECT_EQ(c.ComboLinkField[0]->text(), "");
}

TEST_F(FormEntryTest, AnEmptyTableOpensOnANewRecordThatSaves)
{
    auto* editor = open<FormEntry>("Work_Groups");
    const EntryFormControls& c = editor->Controls();
    // No add button was pressed: with no record to show, the form begins a new one when it opens.
    EXPECT_EQ(editor->Data1()->Recordset()->EditMode(), db::EditMode::Add);
    ASSERT_EQ(c.ExtTextField.size(), 1);
    ASSERT_EQ(c.CheckField.size(), 1);
    ASSERT_FALSE(c.multitext.isEmpty()) << "Comments, 255 characters, gets several lines";
    c.TextField[0]->setText("NET");
    script.Dialog("FindValue", [](QWidget* shown) {
        auto* finder = static_cast<FindValue*>(shown);
        if (!finder->FirstActivationDone())
            finder->NotifyActivated();
        finder->fieldvalue()->setText("ann");
        finder->selectf()->click();
    });
    // The click returns only when the finder has closed, so the code and the name beside it can be
    // checked straight away.
    c.ExtButton[0]->click();
    EXPECT_EQ(c.ExtTextField[0]->text(), "ann");
    EXPECT_EQ(c.ExtLinkField[0]->text(), "Ann Archer");
    c.CheckField[0]->setChecked(true);
    editor->Toolbar()->PressButton(1);
    // The & operator joins both columns into one text, so a single query shows that they were
    // saved in the same row.
    EXPECT_EQ(scalar("SELECT WorkGroup & '|' & NotifyUser FROM Work_Groups"), "NET|ann");
    EXPECT_EQ(scalar("SELECT AutoNotify FROM Work_Groups"), "True");
    EXPECT_EQ(shownCount(editor->Toolbar()), "1");
}

TEST_F(FormEntryTest, ADuplicateCodeIsRefusedInTheSaveErrorBoxAndStaysOnTheForm)
{
    rows("INSERT INTO Departments (Department) VALUES (?)", {{"FIN"}});
    auto* editor = open<FormEntry>("Departments");
    // The table already holds a record, so unlike on an empty table the form has to be told to
    // begin a new one.
    editor->Toolbar()->PressButton(0);
    const EntryFormControls& c = editor->Controls();
    // The same code as FIN in another case, which the key treats as a duplicate.
    c.TextField[0]->setText("fin");
    script.Answer(ui::Msg::Answer::Ok);
    editor->Toolbar()->PressButton(1);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].title, "Save Error");
    EXPECT_EQ(c.TextField[0]->text(), "fin");
    EXPECT_EQ(count("Departments"), 1);
    // The refused record is still being added; this drops it before the form closes.
    editor->Data1()->CancelUpdate();
}

TEST_F(FormEntryTest, ADeleteAsksRecountsAndTheLastOneGoneBeginsANewRecord)
{
    rows("INSERT INTO Departments (Department, DepartmentName) VALUES (?, ?)",
         {{"FIN", "Finance"}, {"OPS", "Operations"}});
    auto* editor = open<FormEntry>("Departments");
    const EntryFormControls& c = editor->Controls();
    // Moves to the second record, so the delete is tested on a record other than the one the form
    // opens on.
    editor->Data1()->MoveNext();
    ASSERT_EQ(c.TextField[0]->text(), "OPS");

    // No keeps the record.
    script.Answer(ui::Msg::Answer::No);
    editor->Toolbar()->PressButton(2);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text,
              "This operation will delete the selected record from the database.\n\nAre you sure?");
    EXPECT_EQ(script.Messages()[0].title, "Delete Current Record");
    EXPECT_EQ(script.Messages()[0].buttons, ui::Msg::Buttons::YesNo);
    EXPECT_EQ(count("Departments"), 2);
    EXPECT_EQ(shownCount(editor->Toolbar()), "2");
    EXPECT_EQ(c.TextField[0]->text(), "OPS");

    // Yes deletes it, and the count shows what is left.
    script.Answer(ui::Msg::Answer::Yes);
    editor->Toolbar()->PressButton(2);
    // The query reads one value, and that value is FIN: the delete took the current record OPS and
    // not the first. The form then shows the record that is left.
    EXPECT_EQ(scalar("SELECT Department FROM Departments"), "FIN");
    EXPECT_EQ(count("Departments"), 1);
    EXPECT_EQ(shownCount(editor->Toolbar()), "1");
    EXPECT_EQ(c.TextField[0]->text(), "FIN");

    // The last one gone, the form begins a new record.
    script.Answer(ui::Msg::Answer::Yes);
    editor->Toolbar()->PressButton(2);
    EXPECT_EQ(count("Departments"), 0);
    EXPECT_EQ(editor->Data1()->Recordset()->EditMode(), db::EditMode::Add);
    EXPECT_EQ(c.TextField[0]->text(), "");
    // The messages are not cleared between the steps, so the three are the one answered No and the
    // two answered Yes.
    EXPECT_EQ(script.Messages().size(), 3u);
}

} // namespace

namespace {

// Opens the editors through the main window's menus. The openers are registered by openMain and
// removed by the teardown, so other tests do not find them.
class EditorMenuTest : public EditorsTest {
protected:
    void TearDown() override
    {
        orvane::UnregisterWindowOpener("DataEntry");
        orvane::UnregisterWindowOpener("FormEntry");
        EditorsTest::TearDown();
    }
    // Registers the editors before the main window exists, then shows and activates it. The menu
    // states are updated last, because the tests check that an item is enabled before they trigger
    // it.
    orvane::MainForm* openMain()
    {
        orvane::RegisterLookupEditors();
        auto* main = new orvane::MainForm;
        main->ShowModeless();
        if (!main->FirstActivationDone())
            main->NotifyActivated();
        main->UpdateMenuStates();
        return main;
    }
};

TEST_F(EditorMenuTest, TheMenusOpenOneEditorPerTableAsTheSettingSays)
{
    // Asks for the form in place of the grid. The cases show that not every table follows:
    // Escalation_List, System_Users and Solutions still open in the grid.
    deskSettings().LookupForms = 1;
    orvane::MainForm* main = openMain();
    struct Case {
        const char* item;
        const char* table;
        const char* window;
        int helpId;
    };
    const Case cases[] = {
        {"&Departments...", "Departments", "FormEntry", 24029},
        {"Priority Codes...", "Priority", "FormEntry", 24041},
        {"Escalation Lists...", "Escalation_List", "DataEntry", 24057},
        {"Manage System &Users...", "System_Users", "DataEntry", 24052},
        {"Manage Sol&utions...", "Solutions", "DataEntry", 24053},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = main->MenuItem(c.item);
        ASSERT_TRUE(item && item->isEnabled());
        item->trigger();
        // The main window adds a newly opened editor at the end of its children, so the last one
        // belongs to the item just triggered.
        ui::Form* editor = main->Children().last();
        EXPECT_EQ(editor->objectName(), c.window);
        EXPECT_EQ(editor->Tag(), c.table);
        EXPECT_EQ(editor->Caption(), c.table);
        EXPECT_EQ(editor->HelpContextId(), c.helpId);
        // A second time brings the open one forward.
        const int open = main->Children().size();
        item->trigger();
        EXPECT_EQ(main->Children().size(), open);
    }
    // The setting is read when an editor opens, so the change works without a new main window.
    // Locations has not been opened before; an open table would only be brought forward in the
    // window it already has.
    deskSettings().LookupForms = 0;
    main->MenuItem("&Locations...")->trigger();
    EXPECT_EQ(main->Children().last()->objectName(), "DataEntry");
}

} // namespace

// Each column heading of an editor shows whole: a heading wider than the
// grid's default width widens its column instead of being cut off.
TEST_F(EditorsTest, EveryColumnHeadingFitsItsColumn)
{
    for (const char* table : {"Departments", "Sub-Departments", "Users", "Personnel", "Work_Groups", "Priority"}) {
        SCOPED_TRACE(table);
        auto* editor = open<DataEntry>(QString::fromLatin1(table));
        ui::Grid* grid = editor->TDBGrid1();
        QHeaderView* header = grid->horizontalHeader();
        const QFontMetrics metrics(header->font());
        // The style leaves a margin on both sides of the text. A caption 80 pixels wide with a
        // margin of 4 therefore needs a column of at least 88.
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // Without columns the loop below would check nothing and the test would still pass.
        ASSERT_GT(grid->ColumnCount(), 1);
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            // Qt gives a hidden section the size 0, so a hidden column would fail the width check
            // although no one sees its heading.
            if (!grid->ColumnVisible(i))
                continue;
            const QString caption = grid->model()->headerData(i, Qt::Horizontal).toString();
            EXPECT_LE(metrics.horizontalAdvance(caption) + margins, header->sectionSize(i)) << caption.toStdString();
        }
        // Each editor is closed before the next table's name goes into the session.
        editor->UnloadForm();
    }
}
