// The user satisfaction survey: its follow-up time, the dialog, the request
// window's survey button and the close rule that waits for a survey.
#include "RequestsFixture.h"

#include "common/IniManager.h"
#include "common/SurveyOption.h"
#include "desk/requests/Survey.h"
#include "ui/MessageScript.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using orvane::SRequest;
using orvane::Survey;
using orvane::SurveyFollowUpText;

namespace {

// Text that does not fit the pattern gives an invalid date and no error, so case times must be
// written exactly this way.
QDateTime At(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd hh:mm");
}

// The completion time is turned into a date by the test, while the survey time stays text in the
// form a user types, because the function under test reads that text itself.
struct FollowUpCase {
    const char* name;
    const char* completed;   // "" for a request not completed
    const char* surveyed;
    const char* shown;
};

// Tests a plain function, so it needs neither the database nor the request window.
class SurveyFollowUpTest : public ::testing::TestWithParam<FollowUpCase> {};

TEST_P(SurveyFollowUpTest, BusinessHoursFromCompletionToSurvey)
{
    const FollowUpCase& c = GetParam();
    // An invalid date stands for a request that is not completed.
    const QDateTime completed = *c.completed ? At(c.completed) : QDateTime();
    // Hours count from 9:00 to 17:00 on working days: Friday 16:00 to Monday 10:00 gives 1 + 1 =
    // 2.00. An earlier time on the same day gives a negative result, 12:00 to 11:00 being -1.00,
    // but an earlier date gives 0.00.
    EXPECT_EQ(SurveyFollowUpText(completed, QString::fromLatin1(c.surveyed)), c.shown);
}

// 2026-03-03 is a Tuesday, 2026-03-06 a Friday.
INSTANTIATE_TEST_SUITE_P(
    Times, SurveyFollowUpTest,
    ::testing::Values(FollowUpCase{"SameMorning", "2026-03-03 10:00", "3/3/2026 12:30:00 PM", "2.50"},
                      FollowUpCase{"OverAWeekend", "2026-03-06 16:00", "3/9/2026 10:00:00 AM", "2.00"},
                      FollowUpCase{"EarlierSameDay", "2026-03-03 12:00", "3/3/2026 11:00:00 AM", "-1.00"},
                      FollowUpCase{"EarlierDate", "2026-03-03 12:00", "3/2/2026 3:00:00 PM", "0.00"},
                      FollowUpCase{"NotCompleted", "", "3/3/2026 12:30:00 PM", "0.00"},
                      FollowUpCase{"NoDate", "2026-03-03 10:00", "next week", "0.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Request 2 gets contact details and a completion time, a Friday at 16:00, but stays among the
// current requests, so it can be surveyed and then closed. Request 3 is left without a completion
// time for the opposite case.
class SurveyTest : public testsupport::RequestsTest {
protected:
    void SetUp() override
    {
        RequestsTest::SetUp();
        // Written before a test opens the window, because this setting decides whether the survey
        // button is shown.
        orvane::WriteIniValue("Orvane", "UserSurvey", "1");
        execute("UPDATE Current_Requests SET UserId = 'U7', Contact = 'Dee Park', Telephone = '4411', "
                "Department = 'FIN', [Sub-Department] = 'PAY', Location = 'HQ', "
                "Completed = #3/6/2026 4:00:00 PM#, Resolution = 'toner' WHERE RequestNo = 2");
    }
    // The survey row of a request: "Operator|Satisfaction|Comments|FollowupTime|Surveyed".
    QString surveyRow(int number)
    {
        auto rs = readDb()->OpenRecordset("SELECT Operator, Satisfaction, Comments, FollowupTime, Surveyed FROM Survey "
                                          "WHERE RequestNo = ?",
                                          db::RecordsetType::Snapshot, {number});
        // Tells a missing survey from one whose columns are empty, which would give bars with
        // nothing between them.
        if (rs->AtEOF())
            return "<none>";
        QStringList values;
        for (int i = 0; i < 5; ++i)
            values << rs->Text(i);
        return values.join('|');
    }
    // Answers the next survey dialog with `action`.
    void onSurvey(std::function<void(Survey&)> action)
    {
        // Copies the action, because the handler runs later, when the survey button is clicked.
        script.Dialog("Survey", [action](QWidget* d) {
            auto* dialog = qobject_cast<Survey*>(d);
            ASSERT_NE(dialog, nullptr);
            action(*dialog);
        });
    }
};

TEST_F(SurveyTest, SavedSurveyLetsTheRequestClose)
{
    // Turns on the close rule in the database, apart from the workstation setting that offers the
    // button.
    orvane::SetSurveyRequired(*openDb(), -1);
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("2"));
    ASSERT_TRUE(w.toolbutton(12)->isVisibleTo(&w));

    w.SSTab1()->setCurrentIndex(4);
    // Answers the refusal of the first attempt to close, made while no survey is stored.
    script.Answer(ui::Msg::Answer::Ok);
    w.Closef()->click();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Unable to close the current request.\n\n"
                                         "The user satisfaction survey has not been completed by the help desk staff.");
    EXPECT_EQ(count("Current_Requests", "RequestNo = 2"), 1);

    QStringList shown;
    // The click on the survey button returns after the dialog has closed, so the handler can fill
    // the local list and the checks below can read it.
    onSurvey([&](Survey& s) {
        shown << s.Caption() << s.UserId()->text() << s.ContactName()->text() << s.TelephoneNo()->text()
              << s.Department()->text() << s.SubDepartment()->text() << s.Location()->text()
              << s.RequestNo()->text() << s.Requested()->text() << s.Description()->text() << s.Completed()->text()
              << s.Resolution()->text() << s.SurveyedBy()->text() << QString::number(s.LevelOption(0)->isChecked());
        // Sets the time without leaving the box; the 2.5 hours found in the stored row show that
        // saving works out the follow-up time itself.
        s.Surveyed()->setText("3/9/2026 10:30:00 AM");
        s.LevelOption(2)->setChecked(true);
        s.Comments()->setPlainText("slow at first");
        s.savef()->click();
    });
    w.toolbutton(12)->click();

    EXPECT_EQ(shown.join(" / "), "User Satisfaction Survey / U7 / Dee Park / 4411 / FIN / PAY / HQ / 2 / "
                                 "3/2/2026 10:00:00 AM / Request 2 / 3/6/2026 4:00:00 PM / toner / ann / 1");
    // Friday 16:00 to Monday 10:30: one hour and an hour and a half.
    EXPECT_EQ(surveyRow(2), "ann|2|slow at first|2.5|3/9/2026 10:30:00 AM");

    w.Closef()->click();
    // The count still includes the first refusal, so 1 means that the second attempt raised no
    // message.
    EXPECT_EQ(script.Messages().size(), 1u) << script.Report().toStdString();
    // Closing moves the row from one table to the other, so both sides are checked.
    EXPECT_EQ(count("Current_Requests", "RequestNo = 2"), 0);
    EXPECT_EQ(count("Completed_Requests", "RequestNo = 2"), 1);
}

TEST_F(SurveyTest, TakenAgainShowsTheStoredSurveyAndKeepsOneRow)
{
    // Operator, level and comment differ from what a new survey would start with, so the values
    // shown can have come only from this row.
    execute("INSERT INTO Survey (RequestNo, Surveyed, Operator, Satisfaction, Comments, FollowupTime) "
            "VALUES (2, #3/10/2026 9:30:00 AM#, 'bob', 3, 'never again', 9.5)");
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("2"));
    QStringList shown;
    onSurvey([&](Survey& s) {
        shown << s.Surveyed()->text() << s.SurveyedBy()->text() << QString::number(s.LevelOption(3)->isChecked())
              << s.Comments()->toPlainText() << s.FollowUpTime()->text();
        // Changes the level alone; the stored row must keep bob as the operator, the comment and
        // the time.
        s.LevelOption(1)->setChecked(true);
        s.savef()->click();
    });
    w.toolbutton(12)->click();

    // Friday 16:00 to Tuesday 9:30: 1 + 8 + 0.5 hours.
    EXPECT_EQ(shown.join(" / "), "3/10/2026 9:30:00 AM / bob / 1 / never again / 9.50");
    EXPECT_EQ(surveyRow(2), "bob|1|never again|9.5|3/10/2026 9:30:00 AM");
    // Saving again updates the existing row and does not add a second one.
    EXPECT_EQ(count("Survey"), 1);
}

TEST_F(SurveyTest, LeavingTheSurveyTimeRecomputesOrRefuses)
{
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("2"));
    QStringList steps;
    // One answer for the invalid date when the box is left and one for the refused save; the empty
    // text is accepted without a message.
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok);
    onSurvey([&](Survey& s) {
        // Calls the leave handler directly and notes its result, the follow-up label and the text,
        // to show which of the three changed.
        auto leave = [&](const QString& typed) {
            s.Surveyed()->setText(typed);
            const bool left = s.SurveyedLeft();
            steps << QString::number(left) + " [" + s.FollowUpTime()->text() + "] " + s.Surveyed()->text();
        };
        // Friday 16:00 to 17:00 and Monday 9:00 to 11:00 make 3.00.
        leave("3/9/2026 11:00:00 AM");
        // An empty time is accepted and clears the label, which is why the refused date after it
        // still shows an empty one.
        leave("");
        // Not re-formatted, and the follow-up label stays as it was.
        leave("2/31/2026 10:00");
        // Saving without a valid survey time stores nothing.
        s.savef()->click();
        // The refused save leaves the dialog open, so it has to be closed explicitly for the
        // button's click to return.
        steps << QString::number(s.IsLoaded());
        s.closef()->click();
    });
    w.toolbutton(12)->click();

    EXPECT_EQ(steps, (QStringList{"1 [3.00] 3/9/2026 11:00:00 AM", "1 [] ", "0 [] 2/31/2026 10:00", "1"}));
    const auto shown = script.Messages();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& message : shown) {
        EXPECT_EQ(message.text, "Entered value is not a valid date/time.");
        EXPECT_EQ(message.title, "Validate Field");
    }
    EXPECT_EQ(surveyRow(2), "<none>");
}

TEST_F(SurveyTest, RequestNotCompletedFollowsUpInNoTime)
{
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("3"));
    QStringList shown;
    onSurvey([&](Survey& s) {
        // Without a completion time the label starts at 0.00 and stays there after a survey time
        // is entered.
        shown << s.Completed()->text() << s.FollowUpTime()->text();
        s.Surveyed()->setText("3/9/2026 11:00:00 AM");
        s.SurveyedLeft();
        shown << s.FollowUpTime()->text();
        s.Comments()->clear();
        s.savef()->click();
    });
    w.toolbutton(12)->click();
    EXPECT_EQ(shown, (QStringList{"", "0.00", "0.00"}));
    // No comment is stored as none.
    EXPECT_EQ(surveyRow(3), "ann|0||0|3/9/2026 11:00:00 AM");
    // surveyRow shows Null and empty text alike, so the Null needs a query of its own.
    EXPECT_EQ(count("Survey", "RequestNo = 3 AND Comments Is Null"), 1);
}

TEST_F(SurveyTest, NewRequestIsNotFoundAndOpensNoDialog)
{
    SRequest& w = open();
    w.AddNewRequest();
    // A new request has no stored row and counts as number 0, so the look-up fails before a dialog
    // is made and the message is all there is to answer.
    script.Answer(ui::Msg::Answer::Ok);
    w.toolbutton(12)->click();
    const auto shown = script.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Unable to locate request 0 in Current_Requests table.");
    EXPECT_EQ(shown[0].title, "Load Survey Form");
    EXPECT_EQ(shown[0].icon, ui::Msg::Icon::Exclamation);
}

TEST_F(SurveyTest, MissingSurveyTableIsMadeWhenTheDialogOpens)
{
    // Removed before the window opens, so the row found at the end must be in a newly made table.
    openDb()->DeleteTable("Survey");
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("2"));
    // Saves the dialog untouched, which works because its survey time is already filled in; a
    // missing one would be refused with a message.
    onSurvey([](Survey& s) { s.savef()->click(); });
    w.toolbutton(12)->click();
    EXPECT_TRUE(script.Messages().empty()) << script.Report().toStdString();
    EXPECT_EQ(count("Survey", "RequestNo = 2"), 1);
}

struct ButtonCase {
    const char* name;
    const char* setting;   // UserSurvey in the settings file; nullptr: none
    // Stands for the user support edition, which hides the button even where the setting offers
    // it.
    bool userSupport;
    bool shown;
};

// Built on the general request fixture and not on SurveyTest, whose SetUp writes the UserSurvey
// setting and would spoil the case without one.
class SurveyButtonTest : public testsupport::RequestsTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(SurveyButtonTest, ShownOnlyWhereTheWorkstationOffersIt)
{
    const ButtonCase& c = GetParam();
    if (c.setting)
        orvane::WriteIniValue("Orvane", "UserSurvey", c.setting);
    // The close rule of the database does not decide the button.
    orvane::SetSurveyRequired(*openDb(), -1);
    // Has to be set before open(), like the setting above, as the button's state is checked right
    // after the window opens.
    orvane::session().UserSupportEdition = c.userSupport;
    SRequest& w = open();
    // Asks whether the button would show if the window did, so the result does not depend on the
    // window being on screen.
    EXPECT_EQ(w.toolbutton(12)->isVisibleTo(&w), c.shown);
}

// Both 1 and -1 count as on, and a missing setting counts as off, the same as 0.
INSTANTIATE_TEST_SUITE_P(Settings, SurveyButtonTest,
                         ::testing::Values(ButtonCase{"Offered", "1", false, true},
                                           ButtonCase{"OfferedAsMinusOne", "-1", false, true},
                                           ButtonCase{"NotOffered", "0", false, false},
                                           ButtonCase{"NoSetting", nullptr, false, false},
                                           ButtonCase{"UserSupportEdition", "1", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
