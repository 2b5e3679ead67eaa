/*
 * Runs the service request window's searches against a small test database: the filter dialog, the
 * correction box for a failing statement, the quick number box, the refresh and the find dialog. A
 * test queues an answer for each dialog first, then clicks the toolbar button that opens it, and
 * reads the result from the window and the tables. The helpers share the window's record position,
 * which `numbers` moves to the end of the list, so anything tied to the position or the bar's
 * caption has to be checked before calling it.
 */
#include "RequestsFixture.h"

#include "common/FilterForm.h"
#include "common/FindRecord.h"
#include "common/Session.h"
#include "db/Recordset.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

using orvane::FilterForm;
using orvane::SRequest;

class SRequestSearchTest : public testsupport::RequestsTest {
protected:
    void SetUp() override
    {
        RequestsTest::SetUp();
        // One request on hold among open ones lets a filter on the status pick out exactly one
        // row, or leave out exactly one.
        execute("UPDATE Current_Requests SET Status = 'Hold' WHERE RequestNo = 2");
    }
    void filterWith(const QString& criteria)
    {
        // The criteria are captured by value because the handler runs later, when the button click
        // brings up the dialog and this call has long returned.
        script.Dialog("FilterForm", [criteria](QWidget* shown) {
            auto* f = static_cast<FilterForm*>(shown);
            EXPECT_FALSE(f->lstShowFields()->isVisibleTo(f));
            EXPECT_FALSE(f->showcommand(0)->isVisibleTo(f));
            f->txtCriteria()->setPlainText(criteria);
            f->cboValue()->setEditText(QString());
            f->cmdRunQuery()->click();
        });
    }
    // The correction box answered with a statement, or cancelled.
    void correctWith(const QString& statement, QStringList* told = nullptr)
    {
        // The statement is copied into the handler but `told` is kept as a bare pointer, so the
        // caller's list must live until the box has been answered.
        script.Dialog("InputForm", [statement, told](QWidget* box) {
            if (told)
                *told << box->findChild<QLabel*>("Label1")->text();
            // An empty statement stands for Cancel, so this helper cannot send an empty
            // correction.
            if (statement.isEmpty()) {
                box->findChild<QPushButton*>("cancelf")->click();
                return;
            }
            box->findChild<QPlainTextEdit*>("Text1")->setPlainText(statement);
            box->findChild<QPushButton*>("okf")->click();
        });
    }
    static QStringList numbers(SRequest& w)
    {
        QStringList shown;
        // Walks from the first request until a move leaves the number unchanged, which marks the
        // end. With only request 2 in the list it notes "2", moves, still reads "2" and stops.
        // Neighbouring rows must therefore differ in number, and the guard ends the walk after 20
        // rows.
        w.Data1()->MoveFirst();
        for (int guard = 0; guard < 20; ++guard) {
            shown << w.RequestNo()->text();
            const QString before = w.RequestNo()->text();
            w.Data1()->MoveNext();
            if (w.RequestNo()->text() == before)
                break;
        }
        return shown;
    }
};

TEST_F(SRequestSearchTest, AFilterGivesTheYellowBarWithItsStatementAndClearedThePaleOne)
{
    SRequest& w = open();
    filterWith("[Status] = 'Hold'");
    w.toolbutton(3)->click();
    // The criteria come back inside brackets with a blank before the closing one. The comparison
    // is exact, so a change in how the statement is put together shows up here.
    const QString statement = "Select * From [Current_Requests] Where ([Status] = 'Hold' ) Order By [RequestNo]";
    EXPECT_EQ(w.Data1()->Caption(), statement);
    EXPECT_EQ(w.Data1()->BackColor(), QColor(255, 255, 0));
    EXPECT_EQ(numbers(w), QStringList{"2"});
    // Moving on empties the caption and keeps the colour.
    EXPECT_EQ(w.Data1()->Caption(), "");
    EXPECT_EQ(w.Data1()->BackColor(), QColor(255, 255, 0));

    // Empty criteria lift the filter: the bar turns pale again and all three requests return.
    filterWith("");
    w.toolbutton(3)->click();
    EXPECT_EQ(w.Data1()->Caption(), "");
    EXPECT_EQ(w.Data1()->BackColor(), QColor(255, 255, 192));
    EXPECT_EQ(numbers(w), (QStringList{"1", "2", "3"}));
}

TEST_F(SRequestSearchTest, AStatementThatWritesIsRefusedAndNothingIsDeleted)
{
    SRequest& w = open();
    // The unknown function makes the first query fail, and that failure is what brings up the
    // correction box.
    filterWith("NoSuchFunction([Status]) = 1");
    QStringList told;
    // Each refused statement opens the box again, so the three answers are used in this order. The
    // text noted at index 2 is thus the reply to the second statement, the one on System_Users.
    correctWith("DELETE FROM Current_Requests", &told);
    correctWith("Select * From [System_Users]", &told);
    correctWith("", &told);
    w.toolbutton(3)->click();
    ASSERT_EQ(told.size(), 3);
    EXPECT_TRUE(told[2].contains("no read permission on 'System_Users'")) << told[2].toStdString();
    EXPECT_EQ(count("Current_Requests"), 3);
    EXPECT_EQ(w.Data1()->Caption(), "");
    EXPECT_EQ(numbers(w), (QStringList{"1", "2", "3"}));
}

TEST_F(SRequestSearchTest, TheUserSupportEditionReachesOnlyItsRowsAlsoAfterACorrection)
{
    // The session is set before the window opens because its first list must already be restricted
    // to Bob's request.
    orvane::session().UserSupportEdition = true;
    orvane::session().LoginFilterField = "Personnel";
    orvane::session().LoginFilterValue = "Bob";
    SRequest& w = open();
    EXPECT_EQ(w.RequestNo()->text(), "2");
    EXPECT_EQ(numbers(w), QStringList{"2"});

    filterWith("NoSuchFunction([Status]) = 1");
    QStringList told;
    // This statement is valid but lacks the restriction on Personnel. It is not run; the second
    // box shows the condition instead, and cancelling leaves the restricted list in place.
    correctWith("Select * From [Current_Requests] Order By [RequestNo]", &told);
    correctWith("", &told);
    w.toolbutton(3)->click();
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[1].contains("([Personnel] = 'Bob')")) << told[1].toStdString();
    EXPECT_EQ(numbers(w), QStringList{"2"});

    // ShowAllRequests keeps the restriction; its value is a parameter.
    orvane::session().LoginFilterValue = "Bob' OR 'x'='x";
    w.ShowAllRequests();
    // Pasted into the statement, this value would make the condition true for every row. As a
    // parameter it is compared as one whole text, which no request has in Personnel, so the list
    // is empty.
    EXPECT_TRUE(w.Data1()->Recordset()->AtEOF());
}

TEST_F(SRequestSearchTest, TheQuickBoxTakesOnlyAWholeNumberThatIsInTheList)
{
    SRequest& w = open();
    w.show();
    QTest::mouseDClick(w.RequestNo(), Qt::LeftButton);
    ASSERT_TRUE(w.FindRequest()->isVisible());
    struct Case {
        const char* typed;
        bool found;
    };
    // The misses come first because a miss leaves the box open with its text, ready for the next
    // case, and the window on request 3. "2.5" fails although request 2 exists, and 99 is a whole
    // number without a request. The hit closes the box, so it must be last.
    for (const Case c : {Case{"abc", false}, Case{"1 OR 1=1", false}, Case{"2.5", false}, Case{"99", false},
                         Case{"1", true}}) {
        w.FindRequest()->setText(c.typed);
        QTest::keyClick(w.FindRequest(), Qt::Key_Return);
        EXPECT_EQ(w.FindRequest()->isVisible(), !c.found) << c.typed;
        EXPECT_EQ(w.RequestNo()->text(), c.found ? "1" : "3") << c.typed;
        if (!c.found)
            EXPECT_EQ(w.FindRequest()->text(), c.typed);
    }
}

TEST_F(SRequestSearchTest, RefreshKeepsTheFilterAndTheCurrentRequest)
{
    SRequest& w = open();
    // Standing on request 2 rather than the last one shows whether the refresh returns to the same
    // request.
    w.Data1()->MovePrevious();
    addRequest(4, "Cy");
    w.toolbutton(11)->click();
    EXPECT_EQ(w.RequestNo()->text(), "2");
    w.Data1()->MoveLast();
    EXPECT_EQ(w.RequestNo()->text(), "4");

    filterWith("[Status] = 'Open'");
    w.toolbutton(3)->click();
    addRequest(5, "Cy");
    w.RefreshRecordList();
    // Request 5 appears because the filter is run again on the refresh, while request 2 stays out
    // with its status Hold.
    EXPECT_EQ(numbers(w), (QStringList{"1", "3", "4", "5"}));
}

TEST_F(SRequestSearchTest, FindMovesToTheMatchingRequestAndCancelStaysPut)
{
    SRequest& w = open();
    script.Dialog("FindRecord", [](QWidget* shown) {
        auto* f = static_cast<orvane::FindRecord*>(shown);
        f->findstring()->setText("request 1");
        f->where()->setCurrentIndex(1);
        f->findf()->click();
    });
    // After the first match a second dialog offers to go on; cancelling it leaves the window on
    // the request found.
    script.Dialog("FindRecord2", [](QWidget* shown) { shown->findChild<QPushButton*>("cancelf")->click(); });
    w.toolbutton(2)->click();
    EXPECT_EQ(w.RequestNo()->text(), "1");

    script.Dialog("FindRecord", [](QWidget* shown) { static_cast<orvane::FindRecord*>(shown)->closef()->click(); });
    w.toolbutton(2)->click();
    EXPECT_EQ(w.RequestNo()->text(), "1");
}

} // namespace
