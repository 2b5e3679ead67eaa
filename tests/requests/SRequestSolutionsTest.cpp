/*
 * Covers the two searches that fill in a request from elsewhere: past solutions, by way of the kb1
 * search window and the kb2 result list, and people, by way of the Skills dialog. Both put their
 * choice into the boxes of the open request, and it reaches the table only when the window moves
 * to another record. The tests therefore check the box first, then move and read the table.
 */
#include "RequestsFixture.h"

#include "common/Session.h"
#include "db/Recordset.h"
#include "desk/requests/Skills.h"
#include "desk/requests/kb1.h"
#include "desk/requests/kb2.h"
#include "ui/Forms.h"

#include <QAction>
#include <QTest>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

using orvane::kb1;
using orvane::kb2;
using orvane::SRequest;

class SRequestSolutionsTest : public testsupport::RequestsTest {
protected:
    void SetUp() override
    {
        RequestsTest::SetUp();
        // Request 3 is the one the window opens on, so its department is the one the search starts
        // with.
        execute("UPDATE Current_Requests SET Department = 'FIN' WHERE RequestNo = 3");
        // Of the two completed requests only 70 belongs to FIN and has a resolution, so it is row
        // 0 of a search on that department.
        execute("INSERT INTO Completed_Requests (RequestNo, Department, Description, ResolutionCode, Resolution) "
                "VALUES (70, 'FIN', 'Request 70', 'RESET', 'Reset the password')");
        execute("INSERT INTO Completed_Requests (RequestNo, Department, Description) VALUES (71, 'OPS', 'Request 71')");
    }
    // The search window stays open after the click returns, so it is looked up by name among the
    // open forms. The result is null when there is none or it is of another type, which callers
    // must check.
    static kb1* openSearch(SRequest& w)
    {
        w.toolbutton(8)->click();
        auto* search = qobject_cast<kb1*>(ui::Forms::FindByName("kb1"));
        return search;
    }
    void choose(int row)
    {
        script.Dialog("kb2", [row](QWidget* shown) {
            auto* results = static_cast<kb2*>(shown);
            // The results get their first activation by hand if it has not come yet, before the
            // rows are walked, and never a second one.
            if (!results->FirstActivationDone())
                results->NotifyActivated();
            // Rows count from 0, so `choose(0)` makes no move and takes the row the list opens on.
            for (int i = 0; i < row; ++i)
                results->Data1()->MoveNext();
            results->mnuSelect()->trigger();
        });
    }
};

TEST_F(SRequestSolutionsTest, AChosenSolutionFillsTheRequestAndIsSavedWithIt)
{
    SRequest& w = open();
    ASSERT_EQ(w.RequestNo()->text(), "3");
    kb1* search = openSearch(w);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->departments()->currentText(), "FIN");
    choose(0);
    search->findf()->click();
    EXPECT_EQ(w.ResolutionCode()->currentText(), "RESET");
    EXPECT_EQ(w.Resolution()->toPlainText(), "Reset the password");
    // Leaving the request is what saves it; before this move the solution is only on screen.
    w.Data1()->MoveFirst();
    EXPECT_EQ(scalar("SELECT ResolutionCode & '|' & Resolution FROM Current_Requests WHERE RequestNo = 3"),
              "RESET|Reset the password");
}

TEST_F(SRequestSolutionsTest, ClosingTheRequestWindowWhileTheSearchIsOpenIsSafe)
{
    SRequest& w = open();
    // A guarded pointer turns null if closing the request window also destroys the search, which
    // the second assertion would catch.
    QPointer<kb1> search = openSearch(w);
    ASSERT_TRUE(search);
    w.UnloadForm();
    // Deletions put off with deleteLater are carried out here, so the request window may be gone
    // afterwards. From this point the test uses only the search window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(search);
    search->SetAll()->click();
    EXPECT_EQ(search->departments()->currentText(), "");
    search->ClearAll()->click();
    choose(0);
    search->findf()->click();
    // With no request window left to receive it, the chosen solution is written to no request.
    EXPECT_EQ(scalar("SELECT Count(*) FROM Current_Requests WHERE ResolutionCode Is Not Null"), "0");
}

TEST_F(SRequestSolutionsTest, APersonFoundByTheSkillsSearchIsAllocated)
{
    // The skills hold the word in capitals within a list, while the search below types it in small
    // letters: the match ignores case and finds part of the text.
    execute("UPDATE Personnel SET Skills = 'Routers, NETWORK' WHERE Name = 'Bob'");
    SRequest& w = open();
    ASSERT_EQ(w.RequestNo()->text(), "3");
    script.Dialog("Skills", [](QWidget* shown) {
        auto* skills = static_cast<orvane::Skills*>(shown);
        skills->NotifyActivated();
        skills->searchstring()->setText("network");
        skills->Searchf()->click();
    });
    // The Yes is queued before the click because the question comes up while the click is still
    // being handled.
    script.Answer(ui::Msg::Answer::Yes);
    w.Skillsf()->click();
    EXPECT_EQ(w.Personnel()->currentText(), "Bob");
    w.Data1()->MoveFirst();
    EXPECT_EQ(scalar("SELECT Personnel FROM Current_Requests WHERE RequestNo = 3"), "Bob");
}

// Enter in the skills box searches, as the Search button does.
TEST_F(SRequestSolutionsTest, EnterInTheSkillsBoxSearches)
{
    execute("UPDATE Personnel SET Skills = 'Routers, NETWORK' WHERE Name = 'Bob'");
    SRequest& w = open();
    script.Dialog("Skills", [](QWidget* shown) {
        auto* skills = static_cast<orvane::Skills*>(shown);
        skills->NotifyActivated();
        // Qt gives a widget the keyboard focus only in the active window, so the dialog is made
        // active before the box asks for it.
        QApplication::setActiveWindow(skills);
        skills->searchstring()->setFocus();
        QTest::keyClicks(skills->searchstring(), "network");
        QTest::keyClick(skills->searchstring(), Qt::Key_Return);
    });
    script.Answer(ui::Msg::Answer::Yes);
    w.Skillsf()->click();
    EXPECT_EQ(w.Personnel()->currentText(), "Bob");
}

} // namespace
