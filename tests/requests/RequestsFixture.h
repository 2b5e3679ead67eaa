#pragma once

#include "desk/requests/RequestWindows.h"
#include "desk/requests/SRequest.h"
#include "support/WorkstationTest.h"
#include "ui/BoundCheck.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QTest>

namespace testsupport {

// A logged-in desk program with a few lookup rows and three outstanding
// requests (1, 2, 3; counter at 3), and the request window on demand.
class RequestsTest : public WorkstationTest {
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        openSession("ann");
        ui::DataControl::ShareDatabase(m_db);
        for (const char* p : {"1", "2", "3"})
            execute("INSERT INTO Priority (Priority, Description) VALUES (?, ?)", {p, QString("Level ") + p});
        for (const char* s : {"Open", "Hold"})
            execute("INSERT INTO Status (Status) VALUES (?)", {s});
        execute("INSERT INTO Work_Groups (WorkGroup, GroupName) VALUES ('NET', 'Network')");
        execute("INSERT INTO Personnel (Name, WorkGroup, Telephone) VALUES ('Bob', 'NET', '555')");
        for (int n = 1; n <= 3; ++n)
            addRequest(n, n == 2 ? "Bob" : "Cy");
        setCounter(3);
    }

    void addRequest(int number, const QString& personnel)
    {
        execute("INSERT INTO Current_Requests (RequestNo, Requested, Priority, Status, Description, Personnel) "
                "VALUES (?, #3/2/2026 10:00:00#, '1', 'Open', ?, ?)",
                {number, QString("Request %1").arg(number), personnel});
    }
    void setCounter(const QVariant& last)
    {
        execute("DELETE FROM Counters WHERE FileName = 'Current_Requests'");
        execute("INSERT INTO Counters (FileName, LastNumber) VALUES ('Current_Requests', ?)", {last});
    }
    QString counter() { return scalar("SELECT LastNumber FROM Counters WHERE FileName = 'Current_Requests'"); }

    // The window as the main menu opens it, after its first activation.
    orvane::SRequest& open()
    {
        orvane::SRequest* w = orvane::ShowRequestWindow(nullptr);
        w->NotifyActivated();
        return *w;
    }
    static void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    // Presses an activity delete button, answers its one question with No
    // and checks the question: the request and the template window ask it
    // alike.
    void answerNoToTheActivityDelete(QAbstractButton* deleteButton)
    {
        script.Clear();
        script.Answer(ui::Msg::Answer::No);
        deleteButton->click();
        ASSERT_EQ(script.Messages().size(), 1u);
        EXPECT_EQ(script.Messages()[0].text, "Deleting selected activity from database.\n\nAre you sure?");
        EXPECT_EQ(script.Messages()[0].title, "Delete Activity");
        EXPECT_EQ(script.Messages()[0].buttons, ui::Msg::Buttons::YesNo);
        EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::Question);
    }
    // Presses "Show Outstanding..." with no user id and checks its one
    // warning: the request and the completed-request window give it alike.
    void expectShowOutstandingNeedsAUser(orvane::SRequest& w)
    {
        script.Clear();
        w.UserId()->clear();
        script.Answer(ui::Msg::Answer::Ok);
        w.ShowRequests()->click();
        ASSERT_EQ(script.Messages().size(), 1u);
        EXPECT_EQ(script.Messages()[0].title, "Show User's Requests");
        EXPECT_EQ(script.Messages()[0].text, "Unable to show outstanding requests for user.\n\nNo user id specified.");
        EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::Exclamation);
    }
};

} // namespace testsupport
