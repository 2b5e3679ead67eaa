/*
 * Checks how the main window starts, which rows and buttons it shows, what its buttons open and
 * how it lays itself out. Settings and rows are written first, then start() loads the window, and
 * the tests read its controls, the recorded messages and the session's database. A message answer
 * or dialog handler is queued in script before the step that needs it, because the load or click
 * does not return until the message or modal window is done with.
 */
#include "UserAccessFixture.h"

#include "common/ShowList.h"
#include "ui/Grid.h"
#include "ui/Twips.h"
#include "useraccess/UserAccess.h"

#include <QLabel>
#include <QPushButton>

namespace {

using testsupport::UserAccessTest;

TEST_F(UserAccessTest, TheCaptionNamesTheUserOrShowsTheIdWithoutAUsersRow)
{
    // Each row holds the two settings, then the expected caption and listed keys. With NetUser
    // empty and company "jbrown", the id becomes "jbrown"; the fixture gives that id no Users row,
    // so the caption shows the id itself and the list holds only request 6.
    struct Case {
        const char* name;
        const char* netUser;
        const char* company;
        const char* caption;
        QStringList listed;
    };
    const Case cases[] = {
        {"a user with a Users row", "rpatel", "", "Orvane 3.3 User Access - Ravi Patel", {"5", "7"}},
        {"a user without one", "jbrown", "Acme", "Orvane 3.3 User Access - jbrown", {"6"}},
        {"company stands in for an empty NetUser", "", "jbrown", "Orvane 3.3 User Access - jbrown", {"6"}},
        {"user ids compare without letter case", "RPATEL", "", "Orvane 3.3 User Access - Ravi Patel", {"5", "7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are written in every pass, so a value from the case before cannot decide
        // the result. The third case depends on NetUser really being empty.
        setting("NetUser", QString::fromLatin1(c.netUser));
        setting("company", QString::fromLatin1(c.company));
        auto& w = start();
        ASSERT_TRUE(w.Started());
        EXPECT_EQ(w.Caption(), c.caption);
        // The tag keeps the id as it was set, even where the caption shows a name: "RPATEL" stays
        // in capitals here although its Users row is found as "rpatel".
        EXPECT_EQ(w.Tag(), c.netUser[0] ? c.netUser : c.company);
        EXPECT_EQ(listed(), c.listed);
        EXPECT_EQ(w.Combo1()->currentText(), "Current_Requests");
        // Unloading must also release the session's database, so the next pass starts with none
        // open.
        w.UnloadForm();
        EXPECT_FALSE(orvane::session().AppDatabase);
    }
}

TEST_F(UserAccessTest, WithoutAnyUserTheProgramSaysSoAndEnds)
{
    setting("NetUser", "");
    setting("company", "");
    // Queued before start(), because the message comes up while the window loads.
    script.Answer(ui::Msg::Answer::Ok);
    auto& w = start();
    EXPECT_FALSE(w.Started());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(script.Messages()[0].text.startsWith("No user id is set for this workstation.\n\nSet NetUser in section [Orvane] of "));
    EXPECT_EQ(script.Messages()[0].title, "Orvane 3.3 User Access");
    EXPECT_FALSE(orvane::session().AppDatabase);
}

TEST_F(UserAccessTest, ADatabaseThatCannotBeOpenedIsReportedAndTheProgramEnds)
{
    const QString missing = m_dir.filePath("nowhere");
    setting("DBPath", missing);
    script.Answer(ui::Msg::Answer::Ok);
    auto& w = start();
    EXPECT_FALSE(w.Started());
    ASSERT_EQ(script.Messages().size(), 1u);
    const auto asked = script.Messages()[0];
    // This local hides the fixture's start() for the rest of the test, so the window has to be
    // started above it.
    const QString start = "An error occurred trying to open database: " + orvane::DatabaseFile(missing) + " (";
    EXPECT_TRUE(asked.text.startsWith(start)) << asked.text.toStdString();
    EXPECT_TRUE(asked.text.endsWith(").")) << asked.text.toStdString();
    // The text is the prefix, a reason and the two closing characters. A length of exactly prefix
    // plus 2 would mean empty brackets, so a greater one proves that a reason is given.
    EXPECT_GT(asked.text.size(), start.size() + 2);
    EXPECT_EQ(asked.title, "Orvane 3.3 User Access");
    EXPECT_EQ(asked.icon, ui::Msg::Icon::None);
}

TEST_F(UserAccessTest, AUserIdWithAQuoteListsOnlyThatUsersRows)
{
    // Both ids contain quotes, and the second would alter a criterion that took the id in
    // unescaped. Expecting only request 8 shows that the whole id is compared as plain text.
    request(8, "o'neil", "Monitor flickers", "HARDWARE", QString());
    request(9, "o'neil' OR ''='", "Injected", "HARDWARE", QString());
    execute("INSERT INTO Requisitions (RequisitionNo, UserId, Comments) VALUES (5, 'o''neil', 'Desk lamp')");
    setting("NetUser", "o'neil");
    auto& w = start();
    EXPECT_EQ(w.Caption(), "Orvane 3.3 User Access - o'neil");
    EXPECT_EQ(listed(), QStringList{"8"});
    w.ChooseTable(1);
    EXPECT_EQ(listed(), QStringList{"5"});
}

TEST_F(UserAccessTest, TheTableChoiceSwitchesTheListAndTheButtons)
{
    auto& w = start();
    // Collects the captions of the visible buttons in a fixed order, so one comparison checks both
    // visibility and text. isVisible() is true only while the window itself is shown, which
    // start() sees to.
    const auto shown = [&] {
        QStringList captions;
        for (int i = 0; i < 3; ++i)
            if (w.CmdButton(i)->isVisible())
                captions << w.CmdButton(i)->text();
        if (w.Closef()->isVisible())
            captions << w.Closef()->text();
        return captions;
    };
    EXPECT_EQ(shown(), QStringList({"&New Request", "&Activities", "&Solutions", "&Close"}));
    // Setting the index from code does not emit activated(), which Qt keeps for a choice made by
    // the user, so the test emits it itself.
    w.Combo1()->setCurrentIndex(1);
    emit w.Combo1()->activated(1);
    EXPECT_EQ(listed(), QStringList{"3"});
    // Finding the new key in column 0 shows that the grid took over the other table's columns and
    // not just its rows.
    EXPECT_EQ(w.TDBGrid1()->ColumnIndex("RequisitionNo"), 0);
    EXPECT_EQ(shown(), QStringList({"&New Requisition", "&Close"}));
    w.Combo1()->setCurrentIndex(0);
    emit w.Combo1()->activated(0);
    EXPECT_EQ(listed(), QStringList({"5", "7"}));
    EXPECT_EQ(w.TDBGrid1()->ColumnIndex("RequestNo"), 0);
    EXPECT_EQ(shown(), QStringList({"&New Request", "&Activities", "&Solutions", "&Close"}));
}

TEST_F(UserAccessTest, ActivitiesListTheHighlightedRequestsActivities)
{
    execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description) VALUES (7, 1, 'Checked the mailbox')");
    execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description) VALUES (7, 2, 'Raised the quota')");
    execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description) VALUES (5, 1, 'Not this one')");
    auto& w = start();
    // Moves from the two listed requests, 5 and 7, to the last one. The activity of request 5
    // would turn up in the rows if the highlighted request were ignored.
    w.Data1()->MoveLast();
    QString caption;
    QStringList rows;
    // Runs inside the click below while the list is open. Caption and rows are copied to locals
    // because they are compared after the window has closed, and the Escape key is what lets the
    // click return.
    script.Dialog("ShowList", [&](QWidget* shown) {
        auto* list = static_cast<orvane::ShowList*>(shown);
        caption = list->Caption();
        for (int r = 0; r < list->TDBGrid1()->model()->rowCount(); ++r)
            rows << list->TDBGrid1()->CellText(r, list->TDBGrid1()->ColumnIndex("Description"));
        QTest::keyClick(list, Qt::Key_Escape);
    });
    w.CmdButton(1)->click();
    EXPECT_EQ(caption, "Activity List for Request: 7");
    EXPECT_EQ(rows, QStringList({"Checked the mailbox", "Raised the quota"}));
}

TEST_F(UserAccessTest, ActivitiesWithoutARequestSayWhatToDoAndOpenNothing)
{
    // No request belongs to this id, so the list is empty and no row can be highlighted.
    setting("NetUser", "nobody");
    auto& w = start();
    ASSERT_TRUE(listed().isEmpty());
    script.Answer(ui::Msg::Answer::Ok);
    w.CmdButton(1)->click();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "You MUST select a service request to display a list of activities.");
    EXPECT_EQ(script.Messages()[0].title, "Select Activities");
    EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::Exclamation);
}

TEST_F(UserAccessTest, BindingKeepsEachDataControlsOwnSource)
{
    auto& w = start();
    ui::Form window;
    auto* requests = new ui::DataControl(&window);
    requests->SetRecordSource("Current_Requests");
    auto* requisitions = new ui::DataControl(&window);
    requisitions->SetRecordSource("Requisitions");
    // Needs the database that start() opened for the session; both controls are bound to that one
    // database.
    orvane::useraccess::BindDataControls(window);
    EXPECT_EQ(requests->RecordSource(), "Current_Requests");
    EXPECT_EQ(requisitions->RecordSource(), "Requisitions");
    ASSERT_TRUE(requests->Recordset() && requisitions->Recordset());
    // The name of the first field tells the two recordsets apart, so a source given to the wrong
    // control would show here.
    EXPECT_EQ(requests->Recordset()->FieldName(0), "RequestNo");
    EXPECT_EQ(requisitions->Recordset()->FieldName(0), "RequisitionNo");
    EXPECT_EQ(requests->Database(), orvane::session().AppDatabase);
    // A window without data controls is left as it was.
    ui::Form bare;
    orvane::useraccess::BindDataControls(bare);
    EXPECT_TRUE(bare.DataControls().isEmpty());
    EXPECT_TRUE(w.Started());
}

TEST_F(UserAccessTest, TheLayoutFollowsAResizeAtTheNextTick)
{
    auto& w = start();
    w.resize(ui::Twips::ToPixels(9000, 6000));
    w.Tick();
    // The expected sizes follow from the window's inner size in twips. For 9000 by 6000 this gives
    // 9120 and 6405, so the grid should be 8565 wide and 4545 high and the buttons should sit at
    // 5405. The tolerance of 30 absorbs rounding to whole pixels, which are 15 twips each at 96
    // dpi.
    const double width = ui::Twips::FromPixelsX(w.width()) + 120;
    const double height = ui::Twips::FromPixelsY(w.height()) + 405;
    EXPECT_NEAR(ui::Twips::FromPixelsX(w.TDBGrid1()->width()), width - 555, 30);
    EXPECT_NEAR(ui::Twips::FromPixelsY(w.TDBGrid1()->height()), height - 1860, 30);
    for (QWidget* b : {static_cast<QWidget*>(w.CmdButton(0)), static_cast<QWidget*>(w.Closef())})
        EXPECT_NEAR(ui::Twips::FromPixelsY(b->y()), height - 1000, 30);

    // Minimised, nothing moves; restored, the next tick lays it out again.
    w.showMinimized();
    const QRect before = w.TDBGrid1()->geometry();
    // Called directly, so that the layout routine itself is shown to leave a minimised window
    // alone.
    w.ArrangeUserWindow();
    EXPECT_EQ(w.TDBGrid1()->geometry(), before);
    w.showNormal();
    w.resize(ui::Twips::ToPixels(7000, 5000));
    w.Tick();
    // For a height of 5000 twips the grid should come to 5000 + 405 - 1860 = 3545.
    EXPECT_NEAR(ui::Twips::FromPixelsY(w.TDBGrid1()->height()), ui::Twips::FromPixelsY(w.height()) + 405 - 1860, 30);
}

} // namespace
