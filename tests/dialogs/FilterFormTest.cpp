/*
 * Drives the filter dialog through its own widgets, then checks the statement it hands back, the
 * session values it sets and the rows it stores in Filters. The dialog's Tag carries data both
 * ways: a table name goes in, and a Select statement comes out, or nothing when the dialog is
 * closed without a run. Later tests pass such a statement to SetCheckedRecordSource together with
 * a listing window; a refused statement brings up an input box that takes a correction. Answers to
 * message boxes and dialogs must be queued in script before the click or call that brings the box
 * up.
 */
#include "DialogsFixture.h"

#include "common/FilterForm.h"
#include "common/FilterSql.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <ostream>
#include <functional>

using orvane::FilterForm;
using orvane::session;

namespace {

// The three requests differ in status, and two of them belong to Ann, so a filter on Personnel
// gives two rows and a filter on one of these statuses gives one. Tests that count rows or list
// people rely on this mix.
class FilterFormTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        addRequest("Current_Requests", 1, "Ann", "Open");
        addRequest("Current_Requests", 2, "Bob", "Hold");
        addRequest("Current_Requests", 3, "Ann", "Closed");
    }

    // Loads the dialog for table as a caller does, shows it and lets action
    // work it while it is up.
    void Run(FilterForm& dialog, const QString& table, const std::function<void(FilterForm&)>& action,
             const QString& lastFilter = QString())
    {
        dialog.LoadForm();
        dialog.SetTag(table);
        dialog.SetFiltersTag(lastFilter);
        // Queued before ShowModal, because the modal call does not return until the dialog is done
        // and the action has to run inside it. Capturing action by reference works for the same
        // reason: Run is still on the stack when the script calls it.
        script.Dialog("FilterForm", [&](QWidget* shown) { action(*static_cast<FilterForm*>(shown)); });
        dialog.ShowModal();
    }

    // Writes the field list's selection as one digit per row, so "101" means that the second of
    // three fields is deselected. This is the same form that the Filters table keeps in
    // FilterFields, which lets one expected string check both.
    static QString Shown(const FilterForm& dialog)
    {
        QString flags;
        for (int i = 0; i < dialog.lstShowFields()->count(); ++i)
            flags += dialog.lstShowFields()->item(i)->isSelected() ? '1' : '0';
        return flags;
    }

    static QStringList Names(const QComboBox* list)
    {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->itemText(i);
        return names;
    }
};

TEST_F(FilterFormTest, ShowsTheTablesFieldsAndChoosesTheStartingState)
{
    FilterForm dialog;
    Run(dialog, "Users", [](FilterForm& f) {
        EXPECT_EQ(f.Caption(), "Filter Record List");
        EXPECT_EQ(f.cboField()->currentText(), "UserId");
        EXPECT_EQ(f.cboOrderByField()->itemText(0), "(none)");
        // Twelve fields and the "(none)" entry in front of them. That entry shifts the positions:
        // a field at row n of lstShowFields is at index n + 1 here.
        EXPECT_EQ(f.cboOrderByField()->count(), 13);
        EXPECT_EQ(f.cboOrderByField()->currentIndex(), 0);
        EXPECT_EQ(f.cboOperator()->currentText(), "=");
        EXPECT_EQ(f.cboOperator()->count(), 7);
        EXPECT_TRUE(f.optOrder(0)->isChecked());
        EXPECT_EQ(Shown(f), "111111111111");
        f.cmdClose()->click();
    });
    // Run put "Users" into the tag, so an empty tag shows that closing does not hand the table
    // name back as if it were a statement to run.
    EXPECT_TRUE(dialog.Tag().isEmpty());
}

TEST_F(FilterFormTest, RunWithoutCriteriaIsClearedAndWithCriteriaIsTheFilteredStatement)
{
    FilterForm dialog;
    Run(dialog, "Current_Requests", [](FilterForm& f) {
        // An empty value leaves no pending condition. With a value here, the run would add a
        // condition of its own, because the criteria box is empty as well.
        f.cboValue()->setEditText(QString());
        f.cmdRunQuery()->click();
    });
    EXPECT_EQ(dialog.Tag(), "Select * From [Current_Requests] Order By [RequestNo]");
    // The run records in this session value whether a filter is in force: "Cleared" for a
    // statement without conditions, an empty text for a filtered one. The second half of the test
    // starts from "Cleared", so it also proves that the value is reset.
    EXPECT_EQ(session().DialogValues[1], "Cleared");

    FilterForm second;
    Run(second, "Current_Requests", [](FilterForm& f) {
        f.txtCriteria()->setPlainText("[Status] = 'Open'");
        f.cmdRunQuery()->click();
    });
    EXPECT_EQ(second.Tag(), "Select * From [Current_Requests] Where ([Status] = 'Open' ) Order By [RequestNo]");
    EXPECT_EQ(session().DialogValues[1], "");
}

TEST_F(FilterFormTest, ConditionsAreBuiltFromTheBoxesByColumnType)
{
    FilterForm dialog;
    Run(dialog, "Current_Requests", [&](FilterForm& f) {
        // A pending condition counts when the criteria box is empty...
        f.cboField()->setCurrentText("Status");
        f.cboValue()->setEditText("O'Pen");
        // The first condition goes in without a joining word, whichever button adds it. From the
        // second one on, the button clicked supplies the Or or And in front of the new condition.
        f.cmdOr()->click();
        f.cboField()->setCurrentText("Requested");
        f.cboOperator()->setCurrentText(">=");
        // Typed with the month first and with a time of day; the condition keeps just the date, as
        // #31-Dec-26#.
        f.cboValue()->setEditText("12/31/2026 10:00");
        f.cmdOr()->click();
        f.cboField()->setCurrentText("RequestNo");
        f.cboOperator()->setCurrentText("<");
        f.cboValue()->setEditText("7");
        f.cmdAnd()->click();
        EXPECT_EQ(f.CriteriaText(), "[Status] = 'O''Pen'\r\n Or [Requested] >= #31-Dec-26#\r\nAnd [RequestNo] < 7");

        // ...a value its column cannot hold is refused and adds nothing.
        script.Answer(ui::Msg::Answer::Ok);
        // The leading 7 is not enough for a number column: the text must be a number as a whole.
        // The criteria stay as they were, and the answer queued above serves the message box.
        f.cboValue()->setEditText("7 Or 1=1");
        f.cmdAnd()->click();
        EXPECT_EQ(f.CriteriaText(), "[Status] = 'O''Pen'\r\n Or [Requested] >= #31-Dec-26#\r\nAnd [RequestNo] < 7");
        f.cmdRunQuery()->click();
    });
    // One message, although the refused value is still in the value box when Run is clicked. The
    // criteria box is not empty by then, so the run neither adds nor checks the pending value.
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "The entered value is not a number.  Please try again.");
    // A line that starts with And opens a new parenthesis, while an Or line stays in the current
    // one. The three lines thus become (Status Or Requested) And (RequestNo), not the reading in
    // which And binds more tightly than Or. Each line is followed by a space, which gives the two
    // spaces before Or and the one before each closing parenthesis.
    EXPECT_EQ(dialog.Tag(), "Select * From [Current_Requests] Where ([Status] = 'O''Pen'  Or [Requested] >= #31-Dec-26# ) "
                            "And ([RequestNo] < 7 ) Order By [RequestNo]");
}

TEST_F(FilterFormTest, RunAddsAPendingConditionOnlyToEmptyCriteria)
{
    FilterForm dialog;
    Run(dialog, "Current_Requests", [](FilterForm& f) {
        f.cboField()->setCurrentText("Personnel");
        f.cboValue()->setEditText("Ann");
        f.cmdRunQuery()->click();
    });
    EXPECT_EQ(dialog.Tag(), "Select * From [Current_Requests] Where ([Personnel] = 'Ann' ) Order By [RequestNo]");

    FilterForm second;
    Run(second, "Current_Requests", [](FilterForm& f) {
        // With criteria already typed, the pending Personnel condition is left out. The expected
        // statement holds the Status condition alone.
        f.txtCriteria()->setPlainText("[Status] = 'Hold'");
        f.cboField()->setCurrentText("Personnel");
        f.cboValue()->setEditText("Ann");
        f.cmdRunQuery()->click();
    });
    EXPECT_EQ(second.Tag(), "Select * From [Current_Requests] Where ([Status] = 'Hold' ) Order By [RequestNo]");
}

TEST_F(FilterFormTest, SavedFilterIsSavedReloadedAndDeleted)
{
    FilterForm dialog;
    Run(dialog, "Current_Requests", [](FilterForm& f) {
        f.filters()->setEditText("Ann's open");
        f.txtCriteria()->setPlainText("[Personnel] = 'Ann'\nAnd [Status] = 'Open'");
        // Deselects the second field, so the flags read 1, 0 and then 35 times 1 for the 37 fields
        // of this table. The statement still starts with "Select *"; the choice is visible in the
        // stored FilterFields.
        f.lstShowFields()->item(1)->setSelected(false);
        f.cboOrderByField()->setCurrentIndex(7);   // Status
        // Button 0 saves and button 1 deletes, both under the name in the filters box. The
        // apostrophe in the name has to survive the save, the reload and the deletion.
        f.filterbutton(0)->click();
        EXPECT_EQ(Names(f.filters()), QStringList{"Ann's open"});
        f.cmdRunQuery()->click();
    });
    EXPECT_EQ(dialog.FiltersTag(), "Ann's open");
    // Sorting by a field other than the key adds the key as a second sort field, so rows with
    // equal status keep a fixed order.
    EXPECT_EQ(dialog.Tag(), "Select * From [Current_Requests] Where ([Personnel] = 'Ann' ) And ([Status] = 'Open' ) "
                            "Order By [Status], [RequestNo]");
    const QString fields = "1" + QString(35, '1');
    // The first ten characters of Current_Requests. A lookup by the full table name would not find
    // this row.
    EXPECT_EQ(scalar("SELECT FilterTable FROM Filters"), "Current_Re");
    // The line break typed as \n is stored as \r\n, the form that CriteriaText also returns.
    EXPECT_EQ(scalar("SELECT FilterCriteria FROM Filters"), "[Personnel] = 'Ann'\r\nAnd [Status] = 'Open'");
    EXPECT_EQ(scalar("SELECT FilterFields FROM Filters"), "10" + QString(35, '1'));
    EXPECT_EQ(scalar("SELECT FilterOrder FROM Filters"), "7");

    // The window hands back the name it used last; the dialog loads it.
    FilterForm again;
    Run(again, "Current_Requests", [&](FilterForm& f) {
        EXPECT_EQ(f.filters()->currentText(), "Ann's open");
        EXPECT_EQ(f.CriteriaText(), "[Personnel] = 'Ann'\r\nAnd [Status] = 'Open'");
        EXPECT_EQ(Shown(f), "10" + QString(35, '1'));
        EXPECT_EQ(f.cboOrderByField()->currentText(), "Status");

        // Deleting empties the criteria and takes the name off the list, but the name stays in the
        // edit box. That is what lets the second click ask for a filter that no longer exists.
        f.filterbutton(1)->click();
        EXPECT_TRUE(Names(f.filters()).isEmpty());
        EXPECT_TRUE(f.CriteriaText().isEmpty());
        EXPECT_EQ(f.filters()->currentText(), "Ann's open");

        // Meant for the second deletion. The first one succeeds without a message, and so the test
        // expects a single message at the end.
        script.Answer(ui::Msg::Answer::Ok);
        f.filterbutton(1)->click();
        f.cmdClose()->click();
    }, "Ann's open");
    EXPECT_EQ(count("Filters"), 0);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].title, "Delete Filter");
    EXPECT_EQ(script.Messages()[0].text, "Could not find filter: Ann's open for table: Current_Requests in current database."
                                         "\n\nDelete process cancelled.");
}

TEST_F(FilterFormTest, SavingNeedsANameAndOverwritesWithoutAsking)
{
    FilterForm dialog;
    Run(dialog, "Requisitions", [&](FilterForm& f) {
        // The one answer is for the save without a name. Overwriting "mine" further down has no
        // answer queued, so a question at that point would fail the test.
        script.Answer(ui::Msg::Answer::Ok);
        f.txtCriteria()->setPlainText("[Status] = 'New'");
        f.filterbutton(0)->click();
        EXPECT_EQ(count("Filters"), 0);

        f.filters()->setEditText("mine");
        f.filterbutton(0)->click();
        f.txtCriteria()->setPlainText("[Status] = 'Old'");
        // Names match without regard to case: "MINE" replaces the criteria of "mine", and the list
        // keeps the spelling of the first save.
        f.filters()->setEditText("MINE");
        f.filterbutton(0)->click();
        EXPECT_EQ(Names(f.filters()), QStringList{"mine"});
        f.cmdClose()->click();
    });
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text,
              "Unable to save filter details.  You must specify a name for the current filter.");
    EXPECT_EQ(count("Filters"), 1);
    EXPECT_EQ(scalar("SELECT FilterCriteria FROM Filters"), "[Status] = 'Old'");

    // Ten characters of the table name are kept: the requisitions' items
    // share the requisitions' filters.
    FilterForm items;
    // Requisitions and Requisition_Items both shorten to "Requisitio", so the filter saved above
    // is offered here too.
    Run(items, "Requisition_Items", [](FilterForm& f) {
        EXPECT_EQ(Names(f.filters()), QStringList{"mine"});
        f.cmdClose()->click();
    });
}

TEST_F(FilterFormTest, ListPossibleValuesSkipsEmptyValuesAndSorts)
{
    // The text "Zed" is on the first row and "Alpha" on the last, so reading the rows in order
    // would list them the wrong way round. Row 2 holds just spaces and has to count as empty.
    m_db->Execute("UPDATE Current_Requests SET [Sub-Department] = 'Zed' WHERE RequestNo = 1");
    m_db->Execute("UPDATE Current_Requests SET [Sub-Department] = '  ' WHERE RequestNo = 2");
    addRequest("Current_Requests", 4, "Cy");
    m_db->Execute("UPDATE Current_Requests SET [Sub-Department] = 'Alpha' WHERE RequestNo = 4");
    FilterForm dialog;
    Run(dialog, "Current_Requests", [](FilterForm& f) {
        f.cboField()->setCurrentText("Sub-Department");
        // Fills the value list from the chosen column and puts the first value into the edit box,
        // ready for use as a condition.
        f.cmdGetValues()->click();
        EXPECT_EQ(Names(f.cboValue()), QStringList({"Alpha", "Zed"}));
        EXPECT_EQ(f.cboValue()->currentText(), "Alpha");
        f.cmdClose()->click();
    });
}

TEST_F(FilterFormTest, NoFieldsMeansNothingToRun)
{
    FilterForm dialog;
    // A table that does not exist gives an empty field list. The run is then refused with a
    // message and the dialog stays up, so the test has to close it itself.
    Run(dialog, "NoSuchTable", [&](FilterForm& f) {
        script.Answer(ui::Msg::Answer::Ok);
        f.cmdRunQuery()->click();
        EXPECT_TRUE(f.isVisible());
        f.cmdClose()->click();
    });
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Unable to process query. No fields selected for display.");
    EXPECT_EQ(script.Messages()[0].title, "Run Filter");
    EXPECT_TRUE(dialog.Tag().isEmpty());
}

TEST_F(FilterFormTest, UnderTheLoginRestrictionCriteriaCannotReachOtherPeoplesRows)
{
    // Set before the dialog runs, because the statement it builds takes its restriction from these
    // session fields.
    session().LoginFilterField = "Personnel";
    session().LoginFilterValue = "Ann";
    FilterForm dialog;
    Run(dialog, "Current_Requests", [&](FilterForm& f) {
        script.Answer(ui::Msg::Answer::Ok);
        // Unbalanced: it would close the restriction's parenthesis.
        f.txtCriteria()->setPlainText("x = 1)) Or ((1=1");
        f.cmdRunQuery()->click();
        EXPECT_TRUE(f.isVisible());
        // A refused run leaves the tag empty, so a caller that reads it gets neither a statement
        // nor the table name.
        EXPECT_TRUE(f.Tag().isEmpty());
        // Balanced once it is wrapped, so this one is accepted: (([Status] = 'A') Or (1=1 )) And
        // ([Personnel] = 'Ann'). The Or stays inside the outer pair, and 1=1 lets through each of
        // Ann's rows but none of Bob's.
        f.txtCriteria()->setPlainText("[Status] = 'A') Or (1=1");
        f.cmdRunQuery()->click();
    });
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].title, "Run Filter");
    ListingWindow listing;
    listing.SetTag("Current_Requests");   // as the listing tags itself
    listing.Open(m_db, "Current_Requests");
    QString statement = dialog.Tag();
    ASSERT_TRUE(orvane::SetCheckedRecordSource(listing, statement));
    EXPECT_EQ(listing.data->RecordSource(), dialog.Tag());
    QStringList people;
    for (auto* rows = listing.data->Recordset(); !rows->AtEOF(); rows->MoveNext())
        people << rows->Text("Personnel");
    // Requests 1 and 3. Bob's request 2 would appear here if the restriction applied to just one
    // side of the Or.
    EXPECT_EQ(people, QStringList({"Ann", "Ann"}));
}

TEST_F(FilterFormTest, TheListingsRecordSourceBecomesTheFilteredStatement)
{
    ListingWindow listing;
    listing.Open(m_db, "Current_Requests");
    FilterForm dialog;
    Run(dialog, "Current_Requests", [](FilterForm& f) {
        f.txtCriteria()->setPlainText("[Personnel] = 'Ann'");
        // Option 1 sorts in descending order; option 0, ascending, is the starting choice.
        f.optOrder(1)->setChecked(true);
        f.cboOrderByField()->setCurrentText("RequestNo");
        f.cmdRunQuery()->click();
    });
    QString statement = dialog.Tag();
    ASSERT_TRUE(orvane::SetCheckedRecordSource(listing, statement));
    // The key is the sort field itself here, so it is not added a second time. The space after
    // Desc belongs to the statement and has to match.
    EXPECT_EQ(listing.data->RecordSource(),
              "Select * From [Current_Requests] Where ([Personnel] = 'Ann' ) Order By [RequestNo] Desc ");
    EXPECT_EQ(listing.grid->model()->rowCount(), 2);
    // Ann has requests 1 and 3. With 3 in the first row, the descending order has reached the
    // grid.
    EXPECT_EQ(listing.grid->CellText(0, 0), "3");
}

struct Correction {
    // Also becomes the last part of the test's name, for which GoogleTest accepts letters, digits
    // and underscores and requires each name to be unique.
    const char* name;
    QString typed;
};

// The row's name in test listings.
void PrintTo(const Correction& row, std::ostream* os)
{
    *os << row.name;
}

// Takes WithParamInterface rather than TestWithParam, because the fixture already derives from
// GoogleTest's Test class and TestWithParam would bring in a second copy of it.
class SelectionErrorBox : public FilterFormTest, public ::testing::WithParamInterface<Correction> {};

// A statement that would change anything is not run, neither as given nor
// as corrected: the box says why and asks again.
TEST_P(SelectionErrorBox, RefusesStatementsThatWrite)
{
    ListingWindow listing;
    listing.Open(m_db, "Users");
    addUser("u1", "One");
    QString statement = GetParam().typed;
    QStringList shownMessages;
    // The two box answers are used in the order queued. The first sends the refused statement back
    // unchanged, which must bring up the box again; the second replaces it with one that may run.
    script.Dialog("InputForm", [&](QWidget* box) {
        shownMessages << box->findChild<QLabel*>("Label1")->text();
        box->findChild<QPushButton*>("okf")->click();   // the same statement again
    });
    script.Dialog("InputForm", [&](QWidget* box) {
        shownMessages << box->findChild<QLabel*>("Label1")->text();
        box->findChild<QPlainTextEdit*>("Text1")->setPlainText("Select * From [Users]");
        box->findChild<QPushButton*>("okf")->click();
    });
    ASSERT_TRUE(orvane::SetCheckedRecordSource(listing, statement));
    // The statement is passed by reference and comes back as the text that was run, so the caller
    // knows what the listing now shows.
    EXPECT_EQ(statement, "Select * From [Users]");
    ASSERT_EQ(shownMessages.size(), 2);
    EXPECT_TRUE(shownMessages[0].contains("Only a single Select statement")) << shownMessages[0].toStdString();
    EXPECT_EQ(count("Users"), 1);
    EXPECT_EQ(count("Current_Requests"), 3);
    // The make-table row names Copied as its target. The check uses a second connection, so it
    // does not depend on what the first one holds.
    EXPECT_EQ(otherUser()->TableExists("Copied"), false);
}

// The box closed without OK or Cancel (its title bar, or a script that
// leaves it to the default) is Cancel: the refused statement is not run
// again and again.
TEST_P(SelectionErrorBox, ClosingTheBoxCancels)
{
    ListingWindow listing;
    listing.Open(m_db, "Users");
    QString statement = GetParam().typed;
    int shown = 0;
    script.Dialog("InputForm", [&](QWidget* box) {
        ++shown;
        box->close();
    });
    // Only reached when the closed box was taken as OK.
    script.Dialog("InputForm", [&](QWidget* box) {
        ++shown;
        box->findChild<QPushButton*>("cancelf")->click();
    });
    EXPECT_FALSE(orvane::SetCheckedRecordSource(listing, statement));
    EXPECT_EQ(shown, 1);
    // Cancelling empties the caller's statement, which keeps the refused text from being used
    // later.
    EXPECT_TRUE(statement.isEmpty());
    // Drops the second box answer, which stays unused when closing counts as Cancel.
    script.Clear();
}

// Each row runs through both tests above, ten tests in all. SecondStatement and MakeTable begin
// with Select, so looking at the first word alone would let them pass.
INSTANTIATE_TEST_SUITE_P(Filter, SelectionErrorBox,
                         ::testing::Values(Correction{"Delete", "DELETE * FROM Users"},
                                           Correction{"Update", "UPDATE Current_Requests SET Personnel = 'Ann'"},
                                           Correction{"SecondStatement", "Select * From Users; DELETE FROM Users"},
                                           Correction{"MakeTable", "Select * Into Copied From Users"},
                                           Correction{"Pragma", "PRAGMA writable_schema = 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
