/*
 * Checks what a request window does when another process changes the same database while an edit
 * is pending. Each test types into request 3, lets the peer program close or change that request,
 * and then tries to store the edit. The peer has ended before the test goes on, so the order of
 * the two writes is fixed.
 */
#include "RequestsFixture.h"

#include <QProcess>

namespace {

using orvane::SRequest;

class TwoDesksTest : public testsupport::RequestsTest {
protected:
    // The other desk program does its work and ends.
    void peer(const QString& what, int number)
    {
        QProcess other;
        other.start(QStringLiteral(ORVANE_REQUEST_PEER), {dbFile(), what, QString::number(number)});
        // A failed ASSERT leaves only this helper; the test is marked failed but its body runs on.
        ASSERT_TRUE(other.waitForFinished(20000));
        ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    }
    const QString closedText = "Service request has been closed by another user.\n\n"
                               "Request list will now be refreshed to reflect latest changes to database.";
};

TEST_F(TwoDesksTest, ARequestClosedElsewhereWhileEditedIsReportedAndTheListRefreshed)
{
    SRequest& w = open();
    ASSERT_EQ(w.RequestNo()->text(), "3");
    type(w.Notes(), "my notes");
    peer("close", 3);

    script.Answer(ui::Msg::Answer::Ok);
    EXPECT_FALSE(w.SaveRequest());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, closedText);
    EXPECT_EQ(script.Messages()[0].title, "Manage Service Requests");
    EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::Exclamation);

    // Their close stands; this desk shows the list as it now is.
    EXPECT_EQ(count("Completed_Requests", "RequestNo = 3"), 1);
    // The typed "my notes" must not reach the completed copy.
    EXPECT_EQ(scalar("SELECT Notes FROM Completed_Requests WHERE RequestNo = 3"), "");
    EXPECT_EQ(count("Current_Requests"), 2);
    EXPECT_NE(w.RequestNo()->text(), "3");
    EXPECT_FALSE(w.Data1()->HasChanges());
    EXPECT_EQ(count("Request_AuditTrail"), 0);
    w.Data1()->MoveLast();
    EXPECT_EQ(w.RequestNo()->text(), "2");
}

TEST_F(TwoDesksTest, AChangeElsewhereIsNotOverwrittenByMovingOn)
{
    SRequest& w = open();
    type(w.Notes(), "mine");
    peer("change", 3);

    script.Answer(ui::Msg::Answer::Ok);
    // Moving on tries to store the pending edit first, so the conflict shows up here without a
    // call to SaveRequest.
    w.Data1()->MovePrevious();
    ASSERT_EQ(script.Messages().size(), 1u);
    // The wording is the same as for a closed request, although this one is still open.
    EXPECT_EQ(script.Messages()[0].text, closedText);
    EXPECT_EQ(scalar("SELECT Description FROM Current_Requests WHERE RequestNo = 3"), "Changed by peer");
    EXPECT_EQ(scalar("SELECT Notes FROM Current_Requests WHERE RequestNo = 3"), "");
    // The move is given up and the window stays on request 3, reloaded.
    EXPECT_EQ(w.RequestNo()->text(), "3");
    EXPECT_EQ(w.Description()->Text(), "Changed by peer");
    EXPECT_EQ(count("Request_AuditTrail"), 0);

    // Now the edit starts from their version and stores.
    type(w.Notes(), "mine");
    EXPECT_TRUE(w.SaveRequest());
    EXPECT_EQ(scalar("SELECT Description & '|' & Notes FROM Current_Requests WHERE RequestNo = 3"), "Changed by peer|mine");
}

} // namespace
