// Closing the request shown in the request window with its Close button.
#include "RequestsFixture.h"

#include "common/SurveyOption.h"
#include "db/Database.h"
#include "ui/MessageScript.h"

#include <QToolButton>
#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>

using orvane::SRequest;

namespace {

class SRequestCloseTest : public testsupport::RequestsTest {
protected:
    QString count(const QString& table, int number)
    {
        return scalar("SELECT COUNT(*) FROM " + table + " WHERE RequestNo = ?", {number});
    }
    // The window on request `number`, with a resolution typed on the Close tab.
    SRequest& openOn(int number)
    {
        SRequest& w = open();
        EXPECT_TRUE(w.GoToKey(QString::number(number)));
        w.SSTab1()->setCurrentIndex(4);
        w.Resolution()->setFocus();
        w.Resolution()->SetText("cable replaced");
        return w;
    }
    // Picks a code from the drop-down, which fills itself when it opens.
    static void chooseCode(SRequest& w, const QString& code)
    {
        w.ResolutionCode()->setFocus();
        w.ResolutionCode()->showPopup();
        w.ResolutionCode()->hidePopup();
        w.ResolutionCode()->SetText(code);
        ASSERT_EQ(w.ResolutionCode()->Text(), code);
    }
};

TEST_F(SRequestCloseTest, CloseButtonMovesTheRequestAndShowsTheNextOne)
{
    ui::MessageScript script;
    SRequest& w = openOn(2);

    w.Closef()->click();

    EXPECT_TRUE(script.Messages().empty()) << script.Report().toStdString();
    EXPECT_EQ(count("Current_Requests", 2), "0");
    EXPECT_EQ(scalar("SELECT Status FROM Completed_Requests WHERE RequestNo = 2"), "Closed");
    EXPECT_EQ(scalar("SELECT Resolution FROM Completed_Requests WHERE RequestNo = 2"), "cable replaced");
    EXPECT_EQ(scalar("SELECT Description FROM Completed_Requests WHERE RequestNo = 2"), "Request 2");
    // Showing the Close tab stamped the completion time; the save before the
    // move records that as a change, and the move its one "Closed" row.
    const QStringList rows = audit(2);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith("Updated|")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("Closed|Code: ; Desc: cable replaced Date/Time: ")) << rows[1].toStdString();
    EXPECT_EQ(rows[1].mid(rows[1].indexOf("Date/Time: ") + 11),
              scalar("SELECT Completed FROM Completed_Requests WHERE RequestNo = 2"));
    EXPECT_EQ(w.RequestNo()->text(), "3");
    EXPECT_EQ(w.Data1()->Caption(), "Request 2 has been successfully closed.");
}

TEST_F(SRequestCloseTest, ResolutionGivenOnScreenStillWritesOneClosedRow)
{
    execute("INSERT INTO Resolution_Codes (ResolutionCode, Description) VALUES ('HW', 'Hardware')");
    ui::MessageScript script;
    SRequest& w = openOn(2);
    chooseCode(w, "HW");
    w.Completed()->selectAll();
    type(w.Completed(), "3/3/2026 12:00:00 PM");

    w.Closef()->click();

    // Completion time, code and resolution together: the save alone would
    // record "Closed" too; the close writes the only one.
    EXPECT_TRUE(script.Messages().empty()) << script.Report().toStdString();
    EXPECT_EQ(count("Current_Requests", 2), "0");
    EXPECT_EQ(audit(2), QStringList{"Closed|Code: HW; Desc: cable replaced Date/Time: 3/3/2026 12:00:00 PM"});
    EXPECT_EQ(scalar("SELECT Completed FROM Completed_Requests WHERE RequestNo = 2"), "3/3/2026 12:00:00 PM");
}

TEST_F(SRequestCloseTest, UserNoticeComesAfterTheMoveAndAnUnsentOneRecordsNothing)
{
    // The test workstation cannot send: the notice is tried, after the move,
    // and fails with the sender's own report.
    execute("UPDATE Current_Requests SET NotifyUser = True WHERE RequestNo = 2");
    ui::MessageScript script;
    SRequest& w = openOn(2);

    w.Closef()->click();

    const auto shown = script.Messages();
    ASSERT_EQ(shown.size(), 1u) << script.Report().toStdString();
    EXPECT_NE(shown[0].title, "Close Request");
    // The close stands although the notice did not go out.
    EXPECT_EQ(count("Current_Requests", 2), "0");
    EXPECT_EQ(count("Completed_Requests", 2), "1");
    for (const QString& row : audit(2))
        EXPECT_FALSE(row.startsWith("Message|")) << row.toStdString();
}

TEST_F(SRequestCloseTest, ClosingTheLastRequestShowsTheOneBefore)
{
    ui::MessageScript script;
    SRequest& w = openOn(3);
    w.Closef()->click();
    EXPECT_EQ(count("Current_Requests", 3), "0");
    EXPECT_EQ(w.RequestNo()->text(), "2");
}

TEST_F(SRequestCloseTest, SurveyRuleRefusesUntilASurveyIsSaved)
{
    orvane::SetSurveyRequired(*openDb(), -1);
    ui::MessageScript script;
    SRequest& w = openOn(2);

    w.Closef()->click();

    const auto shown = script.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Unable to close the current request.\n\n"
                             "The user satisfaction survey has not been completed by the help desk staff.");
    EXPECT_EQ(shown[0].title, "Close Request");
    EXPECT_EQ(shown[0].icon, ui::Msg::Icon::Exclamation);
    EXPECT_EQ(count("Current_Requests", 2), "1");
    EXPECT_EQ(count("Completed_Requests", 2), "0");
    // The survey the close waits for can be taken at once.
    EXPECT_TRUE(w.toolbutton(12)->isVisibleTo(&w));

    execute("INSERT INTO Survey (RequestNo, Operator, Satisfaction) VALUES (2, 'ann', 5)");
    w.Closef()->click();
    EXPECT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(count("Current_Requests", 2), "0");
    EXPECT_EQ(count("Completed_Requests", 2), "1");
}

TEST_F(SRequestCloseTest, RefusedCopyReportsAndLeavesTheRequestOutstanding)
{
    openDb()->SetFieldRequired("Completed_Requests", "RefNo", true);
    execute("INSERT INTO Resolution_Codes (ResolutionCode, Description) VALUES ('HW', 'Hardware')");
    ui::MessageScript script;
    SRequest& w = openOn(2);
    chooseCode(w, "HW");

    w.Closef()->click();

    const auto shown = script.Messages();
    ASSERT_EQ(shown.size(), 1u);
    // Named as the window labels the box, not in the database's words.
    EXPECT_EQ(shown[0].text, "Unable to close the current request.\n\nRef No must be filled in before the request is "
                             "closed.");
    EXPECT_EQ(shown[0].title, "Close Request");
    EXPECT_EQ(count("Current_Requests", 2), "1");
    EXPECT_EQ(count("Completed_Requests", 2), "0");
    EXPECT_EQ(w.RequestNo()->text(), "2");
    // The save before the close kept the typed resolution; no "Closed" row,
    // also when both resolution boxes were filled.
    EXPECT_EQ(scalar("SELECT Resolution FROM Current_Requests WHERE RequestNo = 2"), "cable replaced");
    for (const QString& row : audit(2))
        EXPECT_FALSE(row.startsWith("Closed|")) << row.toStdString();
}

TEST_F(SRequestCloseTest, ASaveRefusedForARequiredFieldStopsTheClose)
{
    // Request 2 was stored before its type became required: the save that
    // comes first in the close is refused, and the close goes no further.
    openDb()->SetFieldRequired("Current_Requests", "RequestType", true);
    ui::MessageScript script;
    script.Answer(ui::Msg::Answer::Ok);
    SRequest& w = openOn(2);

    w.Closef()->click();

    const auto shown = script.Messages();
    ASSERT_EQ(shown.size(), 1u) << script.Report().toStdString();
    EXPECT_EQ(shown[0].title, "Save Request");
    EXPECT_TRUE(shown[0].text.startsWith("An error occurred while trying to save the current request details.\n\n"))
        << shown[0].text.toStdString();
    EXPECT_EQ(count("Current_Requests", 2), "1");
    EXPECT_EQ(count("Completed_Requests", 2), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Completed_Requests"), "0");
    EXPECT_EQ(scalar("SELECT Resolution FROM Current_Requests WHERE RequestNo = 2"), "");
    EXPECT_EQ(w.RequestNo()->text(), "2");
    EXPECT_NE(w.Data1()->Caption(), "Request 2 has been successfully closed.");
    for (const QString& row : audit(2))
        EXPECT_FALSE(row.startsWith("Closed|")) << row.toStdString();
    // The refused edit is dropped, so the window unloads without trying it again.
    w.Data1()->CancelUpdate();
    w.UndoChanges();
}

TEST_F(SRequestCloseTest, ASaveRefusedForARequiredFieldNamesTheBoxOnEveryRoad)
{
    // Request 2 was stored before its type became required; each road
    // tries to store the typed resolution.
    openDb()->SetFieldRequired("Current_Requests", "RequestType", true);
    const QString refused = "An error occurred while trying to save the current request details.\n\n"
                            "Type must be filled in before the request is saved.";
    struct Road {
        const char* name;
        std::function<void(SRequest&)> take;
        int messages;   // the refusal said this many times
    };
    const Road roads[] = {
        {"toolbar Save", [](SRequest& w) { w.toolbutton(1)->click(); }, 1},
        {"move to another record",
         [](SRequest& w) { w.Data1()->NavigationButton(ui::DataAction::MovePrevious)->click(); }, 1},
        {"closing the window", [](SRequest& w) { w.UnloadForm(); }, 1},
        // The close is stopped by the refused save; closing the window then
        // tries it once more and says so in the same words.
        {"close, then closing the window",
         [](SRequest& w) {
             w.Closef()->click();
             w.UnloadForm();
         },
         2},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ui::MessageScript script;
        script.Answer(ui::Msg::Answer::Ok);
        SRequest& w = openOn(2);

        road.take(w);

        const auto shown = script.Messages();
        ASSERT_EQ(shown.size(), size_t(road.messages)) << script.Report().toStdString();
        for (const auto& message : shown) {
            EXPECT_EQ(message.text, refused);
            EXPECT_EQ(message.title, "Save Request");
            EXPECT_EQ(message.icon, ui::Msg::Icon::Exclamation);
        }
        EXPECT_EQ(scalar("SELECT Resolution FROM Current_Requests WHERE RequestNo = 2"), "");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM Completed_Requests"), "0");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM Current_Requests"), "3");
        if (orvane::SRequest* open = orvane::OpenRequestWindow()) {
            open->Data1()->CancelUpdate();
            open->UndoChanges();
            open->UnloadForm();
        }
    }
}

struct LinkedAnswer {
    const char* name;
    int closing;            // the request closed in the window
    ui::Msg::Answer answer;
    const char* linkedLeft;
    const char* shownAfter;
};

// The row's name in test listings.
void PrintTo(const LinkedAnswer& row, std::ostream* os)
{
    *os << row.name;
}

class SRequestLinkedCloseTest : public SRequestCloseTest, public ::testing::WithParamInterface<LinkedAnswer> {};

TEST_P(SRequestLinkedCloseTest, LinkedRequestsCloseOnYesAndStayOnNo)
{
    const LinkedAnswer& c = GetParam();
    addRequest(4, "Cy");
    addRequest(5, "Cy");
    execute("UPDATE Current_Requests SET LinkId = 'L1' WHERE RequestNo IN (1, 3, 4, 5)");
    ui::MessageScript script;
    script.Answer(c.answer);
    SRequest& w = openOn(c.closing);

    w.Closef()->click();

    // The others of the group are found below and above the one closed.
    const auto shown = script.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "3 linked request(s) have been found.\n\nClose all linked requests?");
    EXPECT_EQ(shown[0].title, "Close Linked Requests");
    EXPECT_EQ(shown[0].buttons, ui::Msg::Buttons::YesNo);
    EXPECT_EQ(count("Current_Requests", c.closing), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Current_Requests WHERE LinkId = 'L1'"), c.linkedLeft);
    EXPECT_EQ(count("Current_Requests", 2), "1");
    if (c.answer == ui::Msg::Answer::Yes)
        for (int n : {1, 3, 4, 5})
            EXPECT_EQ(scalar("SELECT Resolution FROM Completed_Requests WHERE RequestNo = ?", {n}), "cable replaced")
                << n;
    else
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM Completed_Requests"), "1");
    EXPECT_EQ(w.RequestNo()->text(), c.shownAfter);
}

INSTANTIATE_TEST_SUITE_P(Answers, SRequestLinkedCloseTest,
                         ::testing::Values(LinkedAnswer{"Yes", 1, ui::Msg::Answer::Yes, "0", "2"},
                                           LinkedAnswer{"No", 1, ui::Msg::Answer::No, "3", "2"},
                                           LinkedAnswer{"YesFromTheMiddle", 4, ui::Msg::Answer::Yes, "0", "2"},
                                           LinkedAnswer{"NoFromTheMiddle", 4, ui::Msg::Answer::No, "3", "5"},
                                           LinkedAnswer{"YesFromTheHighest", 5, ui::Msg::Answer::Yes, "0", "2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SRequestCloseTest, AddSolutionMakesASolutionRowAndIsUnticked)
{
    ui::MessageScript script;
    SRequest& w = openOn(2);
    w.AddSolution()->setChecked(true);
    w.Closef()->click();
    EXPECT_EQ(scalar("SELECT Resolution FROM Solutions WHERE Description = 'Request 2'"), "cable replaced");
    EXPECT_FALSE(w.AddSolution()->isChecked());
}

} // namespace
