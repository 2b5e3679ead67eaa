#include "ShellFixture.h"

#include "common/LoginSession.h"
#include "desk/shell/MainForm.h"
#include "desk/shell/WindowOpeners.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QToolButton>

using namespace orvane;

namespace {

// A main window over the test's database, as the login leaves it.
class MainFormTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Session& s = session();
        s.DatabasePath = dataFolder();
        s.LoginUserId = "admin";
        s.TablesAccess = -1;
        s.AppDatabase = openDb();
    }
    void TearDown() override
    {
        for (const char* name : {"TableListing", "DataEntry", "FormEntry", "SRequest", "Mandatory"})
            UnregisterWindowOpener(name);
        ShellTest::TearDown();
    }
    MainForm* openMain()
    {
        auto* main = new MainForm;
        main->ShowModeless();
        if (!main->FirstActivationDone())
            main->NotifyActivated();
        return main;
    }
    // Records what the window asked of an opener.
    void recordOpener(const QString& window)
    {
        RegisterWindowOpener(window, [this, window](const OpenRequest& request) {
            opened.push_back({window, request});
        });
    }
    std::vector<std::pair<QString, OpenRequest>> opened;
};

TEST_F(MainFormTest, ItemsWithoutTheirWindowAreShownDisabled)
{
    MainForm* main = openMain();
    QAction* requests = main->MenuItem("&Manage Service Requests...");
    QAction* listing = main->MenuItem("List &Completed Requests...");
    ASSERT_TRUE(requests && listing);
    EXPECT_TRUE(requests->isVisible());
    EXPECT_FALSE(requests->isEnabled());
    EXPECT_FALSE(listing->isEnabled());

    recordOpener("TableListing");
    main->UpdateMenuStates();
    EXPECT_TRUE(listing->isEnabled());
    EXPECT_FALSE(requests->isEnabled());
}

TEST_F(MainFormTest, AListingGetsItsTableCaptionAndHelpId)
{
    recordOpener("TableListing");
    MainForm* main = openMain();
    main->UpdateMenuStates();
    main->MenuItem("List &Outstanding Requests...")->trigger();
    main->MenuItem("List &Outstanding Requests...")->trigger();

    // Every listing item opens another window.
    ASSERT_EQ(opened.size(), 2u);
    const OpenRequest& r = opened[0].second;
    EXPECT_EQ(r.table, "Current_Requests");
    EXPECT_EQ(r.caption, "Outstanding Service Requests");
    EXPECT_EQ(r.helpContextId, 24016);
    EXPECT_TRUE(r.recordSource.isEmpty());   // the full program lists every row
    EXPECT_EQ(session().CurrentTableName, "Current_Requests");
}

TEST_F(MainFormTest, EditorsFollowLookupFormsAndTheGridOnlyItems)
{
    recordOpener("DataEntry");
    recordOpener("FormEntry");
    deskSettings().LookupForms = 1;
    MainForm* main = openMain();
    main->UpdateMenuStates();
    main->MenuItem("&Departments...")->trigger();
    main->MenuItem("Escalation Lists...")->trigger();
    main->MenuItem("Manage &Counters...")->trigger();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].first, "FormEntry");
    EXPECT_EQ(opened[0].second.table, "Departments");
    EXPECT_EQ(opened[0].second.caption, "Departments");
    EXPECT_EQ(opened[0].second.helpContextId, 24029);
    EXPECT_EQ(opened[1].first, "DataEntry");
    EXPECT_EQ(opened[1].second.table, "Escalation_List");
    EXPECT_EQ(opened[2].first, "DataEntry");
    EXPECT_EQ(opened[2].second.helpContextId, 24050);
}

TEST_F(MainFormTest, AnOpenWindowOfTheTableIsBroughtForwardInsteadOfAnEditor)
{
    recordOpener("DataEntry");
    MainForm* main = openMain();
    auto* listing = new ui::Form;
    listing->SetTag("Solutions");
    listing->SetCaption("Solutions");
    main->ShowChild(listing);
    main->UpdateMenuStates();

    main->MenuItem("Manage Sol&utions...")->trigger();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(MainForm::ActivateOpenWindow("Solutions"));
    EXPECT_FALSE(MainForm::ActivateOpenWindow("Priority"));
}

TEST_F(MainFormTest, WithoutTheRightAdministrationIsHiddenAndRefusedWhereItRuns)
{
    recordOpener("DataEntry");
    recordOpener("Mandatory");
    session().TablesAccess = 0;
    MainForm* main = openMain();
    main->UpdateMenuStates();

    for (const char* item : {"Manage &Counters...", "Manage &Logins...", "Manage System &Users...",
                             "Manage Completed Requests...", "Set &Mandatory Fields...",
                             "&Archive Requests...", "&Global Database Changes...",
                             "Manage Service &Contracts...", "Manage &Software Licenses...",
                             "List Service Contracts...", "List Software Licenses..."}) {
        EXPECT_FALSE(main->MenuItem(item)->isVisible()) << item;
    }
    for (const char* item : {"Custom &Fields...", "Manage Sol&utions...", "Manage &Templates...",
                             "List Tem&plates..."}) {
        EXPECT_TRUE(main->MenuItem(item)->isVisible()) << item;
    }
    EXPECT_TRUE(main->ModuleButton(3)->isHidden());
    EXPECT_FALSE(main->MenuItem("&Departments...")->parentWidget() == nullptr);

    // A hidden item reached anyway opens nothing.
    main->MenuItem("Manage &Counters...")->trigger();
    main->MenuItem("Set &Mandatory Fields...")->trigger();
    main->MenuItem("&Departments...")->trigger();
    EXPECT_TRUE(opened.empty());
    main->MenuItem("Manage Sol&utions...")->trigger();
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(MainFormTest, HideToolBarAndAutoLoadApplyAtTheFirstActivationOnly)
{
    recordOpener("TableListing");
    deskSettings().HideToolBar = 1;
    deskSettings().AutoLoadRequestList = 1;
    MainForm* main = openMain();
    EXPECT_TRUE(main->ModuleBar()->isHidden());
    EXPECT_FALSE(main->MenuItem("Show &Toolbar")->isChecked());
    main->NotifyActivated();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].second.table, "Current_Requests");

    main->MenuItem("Show &Toolbar")->trigger();
    EXPECT_FALSE(main->ModuleBar()->isHidden());
    EXPECT_TRUE(main->MenuItem("Show &Toolbar")->isChecked());
}

TEST_F(MainFormTest, TheToolTipShowsAtTheFirstTickAndGoesAtTheFourth)
{
    MainForm* main = openMain();
    QToolButton* button = main->ModuleButton(2);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &move);

    ASSERT_TRUE(main->isVisible());
    std::vector<bool> shown;
    for (int tick = 1; tick <= 4; ++tick) {
        main->TimerTick();
        shown.push_back(main->ToolTipPanel()->isVisible());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(main->ToolTipPanel()->text(), " Purchasing Management Facilities");
}

TEST_F(MainFormTest, CaptionCarriesUserDateAndTime)
{
    MainForm* main = openMain();
    EXPECT_TRUE(QRegularExpression(R"(^Orvane 3\.3  \[admin\] \S.* \d\d:\d\d$)").match(main->Caption()).hasMatch())
        << main->Caption().toStdString();
}

TEST_F(MainFormTest, ReleaseLocksAndAboutSayTheirTexts)
{
    MainForm* main = openMain();
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok);
    main->MenuItem("Release Database &Locks")->trigger();
    main->MenuItem("&About Orvane")->trigger();
    const auto messages = script.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Database locks released.");
    EXPECT_EQ(messages[0].title, "Release Database Locks");
    EXPECT_EQ(messages[1].title, "About Orvane v.3.3.10");
    EXPECT_TRUE(messages[1].text.startsWith("Orvane IT Help Desk and Facilities Management System\n\n"));
    EXPECT_EQ(messages[1].icon, ui::Msg::Icon::Information);
}

} // namespace
