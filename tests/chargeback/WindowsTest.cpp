/*
 * Runs the charge back windows with no one at the screen: a test queues answers and dialog
 * handlers in script, triggers the window, then reads the messages, grid cells and stored rows.
 * The queueing has to come first, because a message box or modal window is met inside the call
 * that raises it. Tests of the main window let it open the databases itself, while tests of the
 * other windows call openRun() beforehand. In both, LoadForm() comes before NotifyActivated(), and
 * the grids are read after that. The billing dialog supplies the period, and where it counts the
 * location, to the review windows built on it.
 */
#include "ChargeBackFixture.h"

#include "chargeback/Billing.h"
#include "chargeback/ChargeBacks.h"
#include "chargeback/ChargeStore.h"
#include "chargeback/DateBox.h"
#include "chargeback/RateWindows.h"
#include "chargeback/Reviews.h"
#include "common/Session.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/RecordsetModel.h"
#include "ui/testing/ScriptExpect.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <QAction>
#include <gtest/gtest.h>

using namespace chargeback;
using cbtest::Request;
using ui::Msg;

namespace {

// Stacks the charge back fixture on the scripted test base, so a test has the databases and the
// queued answers in one object.
class ChargeBackWindows : public cbtest::ChargeBack<ui::testing::ScriptedTest> {
protected:
    // Column names come from the table definition, so one helper fills lookup tables whose columns
    // are named differently. It relies on the first field being the code and the second its
    // description. Names go into the statement in brackets because parameters can stand only for
    // values, which are bound.
    void code(const char* table, const char* value)
    {
        const db::TableDef def = m_db->GetTableDef(QString::fromLatin1(table));
        m_db->Execute(QStringLiteral("INSERT INTO [%1] ([%2], [%3]) VALUES (?, ?)")
                          .arg(def.name, def.fields[0].name, def.fields[1].name),
                      {QString::fromUtf8(value), QStringLiteral("Description of %1").arg(QString::fromUtf8(value))});
    }
    // A billing dialog over March 2026.
    std::unique_ptr<Billing> billing(const char* location = "")
    {
        // The form is loaded before the boxes are filled, so the texts set here are the last ones
        // written. The location is put in as typed text, so it need not be in the list.
        auto dialog = std::make_unique<Billing>();
        dialog->LoadForm();
        dialog->StartDate()->setText("3/1/2026");
        dialog->EndDate()->setText("3/31/2026");
        dialog->Location()->setEditText(QString::fromUtf8(location));
        return dialog;
    }
    // Collects what the grid displays, not the stored values, from top to bottom. It follows
    // rowCount(), so on a grid with a new-row line that line would add an entry.
    static QStringList column(ui::Grid& grid, const char* field)
    {
        QStringList values;
        const int c = grid.ColumnIndex(QString::fromLatin1(field));
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            values << grid.CellText(r, c);
        return values;
    }
};

// The file is removed before the window exists, and the removal is asserted, since with the file
// in place there would be no error to report. Only the start of the message is compared; the text
// after the blank line is left open.
TEST_F(ChargeBackWindows, MissingChargeBackDatabaseIsToldAndEndsTheProgram)
{
    ASSERT_TRUE(QFile::remove(chargeFile()));
    script.Answer(Msg::Answer::Ok);
    ChargeBacks window;
    window.LoadForm();
    window.NotifyActivated();
    ASSERT_EQ(script.Messages().size(), 1u);
    const auto told = script.Messages().front();
    EXPECT_EQ(told.title, "Open Database");
    EXPECT_TRUE(told.text.startsWith("An error occurred while trying to open database: " + chargeFile() + "\n\n"))
        << told.text.toStdString();
    EXPECT_EQ(told.icon, Msg::Icon::Exclamation);
    EXPECT_FALSE(window.IsLoaded());
    EXPECT_FALSE(run().sharedDb) << "the shared database is not opened";
}

// Covers the path from setup tool to main window: the tool runs as a separate process on the same
// data folder, and the window must then open what it made.
TEST_F(ChargeBackWindows, SetupToolMakesTheChargeBackDatabaseTheProgramOpens)
{
    ASSERT_TRUE(QFile::remove(chargeFile()));
    QProcess tool;
    tool.start(QStringLiteral(ORVANE_OVSETUP_PATH), {"create-chargeback", dataFolder()});
    // False on a timeout of 60 seconds and also when the tool could not be started, so the exit
    // code is read only from a finished run.
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    ChargeBacks window;
    window.LoadForm();
    window.NotifyActivated();
    EXPECT_TRUE(window.IsLoaded());
    EXPECT_TRUE(window.Opened());
    EXPECT_TRUE(cb().TableExists("Request Charge Rates"));
    EXPECT_EQ(orvane::session().LoginUserId, "cbadmin");
    EXPECT_EQ(run().company, "Harbour Trading Ltd");
    // The window object is still alive at the next check, so it is the unloading that lets go of
    // the databases, not the destructor.
    window.UnloadForm();
    EXPECT_FALSE(run().chargeDb) << "closing the main window closes both databases";
}

// Both settings have to be written before openRun(), which is where the user is worked out. The
// name must reach the run and the session alike.
TEST_F(ChargeBackWindows, UserSettingStandsInForAnEmptyNetUser)
{
    orvane::WriteIniValue("Orvane", "NetUser", "");
    orvane::WriteIniValue("Orvane", "User", "clerk");
    openRun();
    EXPECT_EQ(run().userId, "clerk");
    EXPECT_EQ(orvane::session().LoginUserId, "clerk") << "the listings' footer";
}

TEST_F(ChargeBackWindows, MainWindowNamesItsButtonsAndMenus)
{
    ChargeBacks window;
    window.LoadForm();
    EXPECT_EQ(window.Caption(), "Orvane 3.3 Charge Back Accounting");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window.SSCommand1(i)->objectName(), QStringLiteral("SSCommand1(%1)").arg(i));
    for (const char* item : {"selectexit", "selectchargerates", "selectpersonnelrates", "selectbilling",
                             "selectbreporting", "selectsreporting", "selectabout"})
        EXPECT_TRUE(window.Item(QString::fromLatin1(item))) << item;
    EXPECT_EQ(window.Item("selectexit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    // The buttons open their windows modally.
    QStringList opened;
    // Handlers are registered before the clicks, because click() on a button with a modal window
    // returns only when that window has closed. Each handler notes the object name, so the list
    // proves both which window a button opens and the order.
    for (const char* name : {"ChargeRates", "PersonnelCharges", "Billing", "ReportB", "ReportS"})
        script.Dialog(QString::fromLatin1(name), [&](QWidget* w) { opened << w->objectName(); });
    window.NotifyActivated();
    for (int i = 0; i < 5; ++i)
        window.SSCommand1(i)->click();
    EXPECT_EQ(opened, QStringList({"ChargeRates", "PersonnelCharges", "Billing", "ReportB", "ReportS"}));
    script.Answer(Msg::Answer::Ok);
    window.ShowAbout();
    EXPECT_EQ(script.Messages().back().title, "About Charge Back Accounting");
    EXPECT_TRUE(script.Messages().back().text.startsWith("Orvane 3.3 Charge Back Accounting Module\n\n"));
}

TEST_F(ChargeBackWindows, ChargeRatesOffersTheLookupCodesAndYesNo)
{
    code("Departments", "FIN");
    code("Departments", "HR");
    code("Locations", "HQ");
    // Sub-Departments, Priority and Request_Types stay empty: no list, no message.
    openRun();
    // Only the department is given; the fixture's defaults fill the other fields, which is where
    // Yes, 00:00 and 23:59 in the cells below come from.
    rule({.department = "FIN"});
    ChargeRates window;
    window.LoadForm();
    window.NotifyActivated();
    ui::Grid& grid = *window.TDBGrid1();
    const ui::GridColumn& department = grid.Column(grid.ColumnIndex("Department"));
    // Two codes were stored, so two items are expected. FIN comes before HR both by insertion and
    // by alphabet, so this does not tell which of the two orders the list follows.
    ASSERT_EQ(department.valueItems.size(), 2u);
    EXPECT_EQ(department.valueItems[1].value.toString(), "HR");
    EXPECT_TRUE(department.dropDown);
    EXPECT_TRUE(grid.Column(grid.ColumnIndex("Sub-Department")).valueItems.empty());
    EXPECT_TRUE(grid.Column(grid.ColumnIndex("Include Weekends")).yesNo);
    EXPECT_EQ(grid.Column(grid.ColumnIndex("Hourly Rate")).numberFormat, "Currency");
    EXPECT_EQ(grid.Column(grid.ColumnIndex("Minimum Period")).numberFormat, "0.00");
    // Widths are looked up by position and not by field name, so adding or moving a column shifts
    // what these two lines measure.
    EXPECT_DOUBLE_EQ(grid.ColumnWidth(1), 1300);
    EXPECT_DOUBLE_EQ(grid.ColumnWidth(13), 900);
    EXPECT_EQ(grid.CellText(0, grid.ColumnIndex("Include Weekends")), "Yes");
    EXPECT_EQ(grid.CellText(0, grid.ColumnIndex("Start Time")), "00:00");
    EXPECT_EQ(grid.CellText(0, grid.ColumnIndex("End Time")), "23:59");
    EXPECT_EQ(window.Toolbar()->RecordCnt()->text(), "1");
}

TEST_F(ChargeBackWindows, DeleteAsksAndNoKeepsTheRow)
{
    openRun();
    rule({.department = "FIN"});
    ChargeRates window;
    window.LoadForm();
    window.NotifyActivated();
    // The same button is pressed twice with different answers. No must leave the count at 1; the
    // second press asks again, so it needs its own queued answer, and Yes brings both the table
    // and the label to 0.
    script.Answer(Msg::Answer::No);
    window.Press(2);
    EXPECT_EQ(script.Messages().back().text, "Deleting current record.\n\nAre you sure?");
    EXPECT_EQ(script.Messages().back().title, "Delete Current Record");
    auto rows = cb().QueryValue("SELECT Count(*) FROM [Request Charge Rates]");
    EXPECT_EQ(rows->toInt(), 1);
    script.Answer(Msg::Answer::Yes);
    window.Press(2);
    EXPECT_EQ(cb().QueryValue("SELECT Count(*) FROM [Request Charge Rates]")->toInt(), 0);
    EXPECT_EQ(window.Toolbar()->RecordCnt()->text(), "0");
}

TEST_F(ChargeBackWindows, PersonnelChargesAddsAZeroRateForEveryoneWithout)
{
    m_db->Execute("INSERT INTO Personnel (Name, WorkGroup) VALUES ('Tom Becker', 'DESKTOP')");
    m_db->Execute("INSERT INTO Personnel (Name, WorkGroup) VALUES ('Lena Fischer', 'NETWORK')");
    openRun();
    // Covers three situations: a rate whose person is not in Personnel, a person with a rate, and
    // Lena Fischer with none. Activation may add only the missing row, at 0, and must leave 55 and
    // 40 as they are.
    personRate("Gone Person", 55);
    personRate("Tom Becker", 40);
    PersonnelCharges window;
    window.LoadForm();
    window.NotifyActivated();
    EXPECT_EQ(window.Toolbar()->RecordCnt()->text(), "2") << "counted before the new rows";
    auto rates = cb().OpenRecordset("SELECT Personnel, [Charge Rate] FROM [Personnel Charge Rates] ORDER BY Personnel",
                                    db::RecordsetType::Snapshot);
    QStringList seen;
    for (; !rates->AtEOF(); rates->MoveNext())
        seen << rates->Text(0) + "=" + rates->Text(1);
    EXPECT_EQ(seen, QStringList({"Gone Person=55", "Lena Fischer=0", "Tom Becker=40"}));
    EXPECT_EQ(window.TDBGrid1()->Column(1).numberFormat, "Currency");
    EXPECT_EQ(window.TDBGrid1()->model()->rowCount(), 3 + 1) << "three rows and the new-row line";
    // Button 4 makes the label count again: it moves from 2 to 3, taking in the row added on
    // activation.
    window.Press(4);
    EXPECT_EQ(window.Toolbar()->RecordCnt()->text(), "3");
}

TEST_F(ChargeBackWindows, BillingRunAsksReportsProgressAndCompletes)
{
    openRun();
    rule({.base = 10});
    request({.no = 1});
    request({.no = 2});
    auto dialog = billing();
    // Answers are used in the order queued: Yes for the question before the run, Ok for the
    // completion message. Swapping them would answer the wrong box.
    script.Answer(Msg::Answer::Yes).Answer(Msg::Answer::Ok);
    EXPECT_TRUE(dialog->CalculateBilling());
    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "About to process 2 requests.\n\nAre you sure?");
    EXPECT_EQ(asked[0].buttons, Msg::Buttons::YesNo);
    EXPECT_EQ(asked[1].text, "Billing process complete!");
    EXPECT_EQ(dialog->SSPanel1()->value(), 100);
    // charge() gives the calculated amount, then the charged one. A rule with a base of 10 yields
    // 10 for both, and checking request 2 shows the run went past the first.
    EXPECT_EQ(charge(2), "10/10");
}

// One dialog goes through three ways of stopping, and CalculateBilling() returns false for each.
// The state carries over: the calculation type chosen for the second stop is still set when the
// bad date is tried.
TEST_F(ChargeBackWindows, BillingRunStopsOnNoOnAnEmptyPeriodAndOnABadDate)
{
    openRun();
    rule({.base = 10});
    request({.no = 1});
    auto dialog = billing();
    script.Answer(Msg::Answer::No);
    EXPECT_FALSE(dialog->CalculateBilling());
    // This text means that the request has no charge row, so answering No came before anything was
    // written.
    EXPECT_EQ(charge(1), "<none>");

    // Switches the run from requests to activities. The test stored no activity, so the count is
    // zero and the window gives a notice in place of the Yes/No question; one Ok is enough.
    dialog->CalcType(1)->setChecked(true);
    script.Answer(Msg::Answer::Ok);
    EXPECT_FALSE(dialog->CalculateBilling());
    EXPECT_EQ(script.Messages().back().text, "No matching activities found to process.\n\nProcess cancelled.");

    // Text that is no date surfaces as a message box and a false result; no exception leaves the
    // call.
    dialog->StartDate()->setText("soon");
    script.Answer(Msg::Answer::Ok);
    EXPECT_FALSE(dialog->CalculateBilling());
    EXPECT_EQ(script.Messages().back().title, "Calculate Billing");
    EXPECT_TRUE(script.Messages().back().text.startsWith("An error occurred while trying to process statement: "));
}

// Tidy() has three outcomes: a readable date is rewritten in the short form, so 2027-01-02 becomes
// 1/2/2027; an empty box gets today's date; unreadable text stays as typed. The limit of 10
// characters just fits 12/31/2026.
TEST_F(ChargeBackWindows, DateBoxesKeepFourDigitYears)
{
    DateBox box("StartDate");
    EXPECT_EQ(box.text(), ShortDateToday());
    EXPECT_EQ(box.maxLength(), 10);
    box.setText("12/31/2026");
    box.Tidy();
    EXPECT_EQ(box.text(), "12/31/2026");
    box.setText("2027-01-02");
    box.Tidy();
    EXPECT_EQ(box.text(), "1/2/2027");
    box.setText("");
    box.Tidy();
    EXPECT_EQ(box.text(), ShortDateToday());
    box.setText("someday");
    box.Tidy();
    EXPECT_EQ(box.text(), "someday");
}

TEST_F(ChargeBackWindows, RequestReviewSelectsALocationWithAnApostropheExactly)
{
    openRun();
    // Requests 1 and 4 share the location being looked for and differ in priority, which must not
    // matter. Request 3 has quotes and an OR in its location and must stay out, as must HQ.
    request({.no = 1, .location = "O'Brien House"});
    request({.no = 2, .location = "HQ"});
    request({.no = 3, .location = "x' OR 'x'='x"});
    request({.no = 4, .location = "O'Brien House", .priority = "1-URGENT"});
    auto dialog = billing("O'Brien House");
    QStringList numbers;
    script.Answer(Msg::Answer::Yes).Dialog("ReviewR", [&](QWidget* w) {
        // The cast relies on the handler's name, ReviewR, matching the window's class. Grid and
        // label are read here while the window is open, and only the numbers are carried out.
        auto* review = static_cast<ReviewR*>(w);
        review->NotifyActivated();
        numbers = column(*review->TDBGrid1(), "RequestNo");
        EXPECT_EQ(review->Toolbar()->RecordCnt()->text(), "2");
    });
    dialog->ReviewRequests();
    EXPECT_EQ(numbers, QStringList({"1", "4"}));
    EXPECT_TRUE(script.Messages().front().text.startsWith(
        "This function will display completed requests for the selected period."));
}

TEST_F(ChargeBackWindows, HeaderSortAsksAndOrdersByTheColumn)
{
    openRun();
    // Stored so that number order and priority order are opposite: 1, 2 before the sort and 2, 1
    // after it. A sort that did nothing could not pass.
    request({.no = 1, .priority = "3-NORMAL"});
    request({.no = 2, .priority = "1-URGENT"});
    // Declared before the review that receives its bare pointer, so it is destroyed after it.
    auto dialog = billing();
    ReviewR review(dialog.get(), "Completed_Requests");
    review.LoadForm();
    review.NotifyActivated();
    const int priority = review.TDBGrid1()->ColumnIndex("Priority");
    script.Answer(Msg::Answer::No);
    EXPECT_FALSE(review.SortByColumn(priority));
    EXPECT_EQ(script.Messages().back().text, "Sorting current request list by: Priority\n\nAre you sure?");
    EXPECT_EQ(column(*review.TDBGrid1(), "RequestNo"), QStringList({"1", "2"}));
    script.Answer(Msg::Answer::Yes);
    EXPECT_TRUE(review.SortByColumn(priority));
    EXPECT_EQ(column(*review.TDBGrid1(), "RequestNo"), QStringList({"2", "1"}));
}

TEST_F(ChargeBackWindows, ChargesReviewShowsAndStoresCorrections)
{
    openRun();
    request({.no = 1});
    request({.no = 2});
    // Only request 1 gets a charge row. Request 2 therefore shows blank amounts and tests the case
    // where an edit has to create the row.
    cb().Execute("INSERT INTO [Request Charges] VALUES (1, 40, 40)");
    auto dialog = billing();
    script.Answer(Msg::Answer::Yes);  // completed requests
    ReviewC review(dialog.get());
    review.LoadForm();
    review.NotifyActivated();
    ui::Grid& grid = *review.TDBGrid1();
    EXPECT_EQ(grid.ColumnCaption(review.CalculatedColumn()), "Calculated Amount");
    EXPECT_EQ(grid.CellText(0, review.CalculatedColumn()), "$40.00");
    EXPECT_EQ(grid.CellText(1, review.ChargedColumn()), "") << "no row: blank";
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, review.CalculatedColumn())) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
    // The edit goes through the model as a typed one would and is in the table as soon as
    // setData() returns; nothing is closed or saved before charge() reads it. The second edit
    // shows that an amount with a currency sign is accepted.
    EXPECT_TRUE(grid.model()->setData(grid.model()->index(0, review.ChargedColumn()), "35.5", Qt::EditRole));
    EXPECT_TRUE(grid.model()->setData(grid.model()->index(1, review.ChargedColumn()), "$12.00", Qt::EditRole));
    EXPECT_EQ(charge(1), "40/35.5");
    EXPECT_EQ(charge(2), "0/12") << "the edit made the row";
    EXPECT_EQ(grid.CellText(1, review.ChargedColumn()), "$12.00");
    // Text that is no amount raises one message, makes setData() return false and leaves the
    // stored 35.5 alone.
    script.Answer(Msg::Answer::Ok);
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, review.ChargedColumn()), "lots", Qt::EditRole));
    EXPECT_EQ(charge(1), "40/35.5");
    // A click on an added column sorts nothing and asks nothing.
    EXPECT_FALSE(review.SortByColumn(review.ChargedColumn()));
}

TEST_F(ChargeBackWindows, ActivityReviewStoresHoursAndWritesThemBackOnClose)
{
    openRun();
    request({.no = 1, .hours = 9});
    request({.no = 2, .hours = 9});
    // Request 1 has one activity outside March and one inside, so the grid shows two of the three
    // rows. The February one still matters when the window closes.
    activity(1, 1, "2026-02-20 10:00:00", "Tom Becker", 2.0);   // before the period
    activity(1, 2, "2026-03-04 10:00:00", "Tom Becker", 1.0);
    activity(2, 1, "2026-03-04 10:00:00", "Tom Becker", 4.0);
    auto dialog = billing("HQ");   // the location plays no part here
    auto review = std::make_unique<ReviewA>(dialog.get());
    review->LoadForm();
    review->NotifyActivated();
    ui::Grid& grid = *review->TDBGrid1();
    ASSERT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.CellText(0, review->ChargedHoursColumn()), "1.00") << "the Duration without a correction";
    EXPECT_TRUE(grid.model()->setData(grid.model()->index(0, review->ChargedHoursColumn()), "0.5", Qt::EditRole));
    // Corrections are kept under request number and activity number together, and this one is
    // stored before the window closes.
    EXPECT_EQ(LoadChargedHours(cb()).value({1, 2}), 0.5);
    EXPECT_EQ(review->EditedRequests(), QSet<int>({1}));
    // Unloading totals the hours of the edited requests over all their activities, not just those
    // in the period: for request 1, 2.0 from February plus the corrected 0.5 gives 2.5. Request 2
    // keeps its 9 although its activity says 4, because it was not edited.
    review->UnloadForm();
    EXPECT_EQ(scalar("SELECT HoursWorked FROM Completed_Requests WHERE RequestNo = 1"), "2.5");
    EXPECT_EQ(scalar("SELECT HoursWorked FROM Completed_Requests WHERE RequestNo = 2"), "9") << "not edited";
}

} // namespace
