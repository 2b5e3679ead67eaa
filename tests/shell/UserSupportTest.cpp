/*
 * Tests how the main window restricts a session in the user-support edition. On its first
 * activation the window looks for a Personnel row whose UserId matches the login id and asks
 * whether to work as that person or as the workgroup. The answer becomes LoginFilterField and
 * LoginFilterValue in the session, which then narrow the list of outstanding requests. Profiles
 * and scripted answers must be in place before openMain, because the question comes up during that
 * call. Without a profile, or on Cancel, the window closes and no filter is set.
 */
#include "ShellFixture.h"

#include "common/LoginSession.h"
#include "desk/shell/MainForm.h"
#include "desk/shell/WindowOpeners.h"

#include <QAction>
#include <QPointer>
#include <QToolButton>

using namespace orvane;

namespace {

// The user-support edition's main window, logged in as admin.
class UserSupportTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Session& s = session();
        s.UserSupportEdition = true;
        s.DatabasePath = dataFolder();
        s.LoginUserId = "admin";
        s.TablesAccess = -1;
        s.AppDatabase = openDb();
        // Gives the exit a login row to remove; the test without a profile expects none to be
        // left.
        s.AppDatabase->Execute("INSERT INTO Logins (UserName, SessionId) VALUES ('admin', '123456789012')");
        // Records each request to open a listing instead of showing a window, so tests can inspect
        // the statement and its parameters.
        RegisterWindowOpener("TableListing", [this](const OpenRequest& r) { listings.push_back(r); });
    }
    void TearDown() override
    {
        // The opener captured this fixture, so it must be gone before the fixture is destroyed.
        UnregisterWindowOpener("TableListing");
        ShellTest::TearDown();
    }
    void addPerson(const QString& name, const QString& group, const QString& userId)
    {
        execute("INSERT INTO Personnel (Name, WorkGroup, UserId) VALUES (?, ?, ?)", {name, group, userId});
    }
    MainForm* openMain()
    {
        auto* main = new MainForm;
        main->ShowModeless();
        // Showing the window may or may not activate it, depending on the platform. Activation is
        // signalled by hand only if it has not happened, so the login question is asked once.
        if (!main->FirstActivationDone())
            main->NotifyActivated();
        return main;
    }
    std::vector<OpenRequest> listings;
};

// One answer to the login question with the filter it must produce: Yes gives Personnel and Ann
// O'Brien, No gives WorkGroup and Desk Team.
struct Choice {
    const char* name;
    ui::Msg::Answer answer;
    const char* field;
    const char* value;
};

class UserSupportChoiceTest : public UserSupportTest, public ::testing::WithParamInterface<Choice> {};

TEST_P(UserSupportChoiceTest, RestrictsTheSessionToThePersonOrGroup)
{
    const Choice& c = GetParam();
    addPerson("Ann O'Brien", "Desk Team", "ADMIN");   // the id matches in any letter case
    script.Answer(c.answer);
    MainForm* main = openMain();

    const auto messages = script.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "User Support Login");
    EXPECT_EQ(messages[0].buttons, ui::Msg::Buttons::YesNoCancel);
    EXPECT_EQ(messages[0].text, "Logging into User Support module as:\n\nPersonnel: Ann O'Brien\nWorkgroup: Desk Team"
                                "\n\nClick YES to login as Ann O'Brien or click NO to login as Desk Team.");
    EXPECT_EQ(session().LoginFilterField, c.field);
    EXPECT_EQ(session().LoginFilterValue, c.value);
    EXPECT_TRUE(main->Caption().endsWith(QString(" User Support [") + c.value + "]")) << main->Caption().toStdString();
    // Hidden whatever the account's right, and refused where they run.
    EXPECT_FALSE(main->MenuItem("Manage &Logins...")->isVisible());
    EXPECT_TRUE(main->ModuleButton(3)->isHidden());
    EXPECT_FALSE(HasAdminRight());

    // Menu states are refreshed first, because trigger does nothing on a disabled action.
    main->UpdateMenuStates();
    main->MenuItem("List &Outstanding Requests...")->trigger();
    main->MenuItem("List &Completed Requests...")->trigger();
    ASSERT_EQ(listings.size(), 2u);
    // The value travels as a parameter: an apostrophe cannot change the statement.
    EXPECT_EQ(listings[0].recordSource,
              QString("SELECT * FROM [Current_Requests] WHERE [%1] = ? ORDER BY [RequestNo]").arg(c.field));
    // In the Yes case the statement filters on [Personnel] and this list holds Ann O'Brien. The
    // column name has to be part of the text, since a placeholder can carry only a value.
    EXPECT_EQ(listings[0].parameters, QVariantList{c.value});
    EXPECT_TRUE(listings[1].recordSource.isEmpty());

    // Runs the recorded statement on real rows. Request 1 matches both the person and the group
    // and request 2 neither, so either case must find one row.
    execute("INSERT INTO Current_Requests (RequestNo, Personnel, WorkGroup) VALUES (1, ?, ?)",
            {"Ann O'Brien", "Desk Team"});
    execute("INSERT INTO Current_Requests (RequestNo, Personnel, WorkGroup) VALUES (2, 'Bob', 'Other')");
    auto rows = openDb()->OpenRecordset(listings[0].recordSource, db::RecordsetType::Snapshot, listings[0].parameters);
    rows->MoveLast();
    EXPECT_EQ(rows->RecordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, UserSupportChoiceTest,
                         ::testing::Values(Choice{"Yes", ui::Msg::Answer::Yes, "Personnel", "Ann O'Brien"},
                                           Choice{"No", ui::Msg::Answer::No, "WorkGroup", "Desk Team"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserSupportTest, OnlyTheFirstMatchingProfileInKeyOrderIsOffered)
{
    // Zed is inserted first, so getting Amy shows that insertion order does not decide. Both ids
    // match admin when letter case is ignored.
    addPerson("Zed", "Z Group", "admin");
    addPerson("Amy", "A Group", "Admin");
    script.Answer(ui::Msg::Answer::Yes);
    openMain();
    EXPECT_EQ(session().LoginFilterValue, "Amy");
}

TEST_F(UserSupportTest, NoProfileClosesTheProgramAsAnExitDoes)
{
    addPerson("Someone", "Group", "other");
    script.Answer(ui::Msg::Answer::Ok);
    // The QPointer turns null if closing deletes the window, so the later check never touches a
    // dead object.
    QPointer<MainForm> main = openMain();
    QCoreApplication::processEvents();
    // processEvents does not carry out deferred deletes when called outside a running event loop,
    // so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto messages = script.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "User Support Login");
    EXPECT_EQ(messages[0].text,
              "Unable to locate a Personnel profile for user id: admin\n\n"
              "To use this module you must have a Personnel profile (see Lookup Tables) with a UserId that matches "
              "your Orvane login id.\n\nEither change your login id or modify the appropriate Personnel profile.");
    EXPECT_TRUE(main.isNull() || !main->IsLoaded());
    EXPECT_EQ(count("Logins"), 0);
    EXPECT_TRUE(session().LoginFilterField.isEmpty());
}

TEST_F(UserSupportTest, CancelClosesTheProgram)
{
    addPerson("Ann", "Desk Team", "admin");
    script.Answer(ui::Msg::Answer::Cancel);
    QPointer<MainForm> main = openMain();
    QCoreApplication::processEvents();
    // Either outcome counts as closed: the window has been deleted, or it still exists but is no
    // longer loaded.
    EXPECT_TRUE(main.isNull() || !main->IsLoaded());
    EXPECT_TRUE(session().LoginFilterField.isEmpty());
}

} // namespace
