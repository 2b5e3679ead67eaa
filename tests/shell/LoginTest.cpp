/*
 * Drives the login from the loading of its window to the exit of the program, and checks the
 * places where a login leaves its mark: the Logins row, the SessionId in the ini file, the shared
 * session and the main window. Window tests call openLogin() to load and show it and login() to
 * type and press the button, with the answers to messages queued on the script before the step
 * that raises them. Tests that need no window call the login steps directly with RecordingPrompts.
 * Other tests cover continuing a running session, choosing another database folder and the order
 * of the Tab key.
 */
#include "ShellFixture.h"

#include "common/ChangeDB.h"
#include "common/LoginSession.h"
#include "common/OrvaneLogin.h"
#include "common/PasswordHash.h"
#include "common/SampleData.h"
#include "common/Schema.h"
#include "desk/shell/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QCheckBox>
#include <QDateTime>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QPointer>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

using namespace orvane;

namespace {

class LoginTest : public ShellTest {
protected:
    // The desk program's login window, loaded (settings read) and shown.
    OrvaneLogin* openLogin(bool show = true)
    {
        // The login window gets its follow-up from outside: after a successful login it calls
        // showMainWindow, which brings up the MainForm that mainForm() looks for.
        LoginProgram program;
        program.showMainWindow = ShowDeskMainWindow;
        auto* login = new OrvaneLogin(program);
        // LoadForm reads the ini file, so a test must write its settings before it calls
        // openLogin().
        login->LoadForm();
        if (show) {
            login->ShowModeless();
            QCoreApplication::processEvents();
            // The first activation is the step that offers a running session. If the platform has
            // not sent it by now, it is called by hand, but not a second time.
            if (!login->FirstActivationDone())
                login->NotifyActivated();
        }
        return login;
    }
    void login(OrvaneLogin* window, const QString& user, const QString& password)
    {
        window->findChild<QLineEdit*>("userid")->setText(user);
        window->findChild<QLineEdit*>("password")->setText(password);
        // click() runs the whole login, messages included, before it returns; the answers must be
        // on the script by then.
        window->findChild<QPushButton*>("loginf")->click();
    }
    MainForm* mainForm() { return qobject_cast<MainForm*>(ui::Forms::FindByName("MainForm")); }
    QString iniSessionId() { return ReadIniValue("Orvane", "SessionId", "A"); }
    QString rowSessionId(const QString& user = "admin")
    {
        return scalar("SELECT SessionId FROM Logins WHERE UserName = ?", {user});
    }
    void addLoginRow(const QString& user, const QString& sessionId)
    {
        execute("INSERT INTO Logins (UserName, LoginTime, SessionId, LastActivity) VALUES (?, ?, ?, ?)",
                {user, QDateTime::currentDateTime(), sessionId, QDateTime::currentDateTime()});
    }
};

TEST_F(LoginTest, LoadShowsTheWorkstationUserAndFolder)
{
    OrvaneLogin* window = openLogin();
    EXPECT_EQ(window->Caption(), "Orvane 3.3 Login");
    EXPECT_EQ(window->findChild<QLineEdit*>("userid")->text(), "admin");
    EXPECT_EQ(window->findChild<QLineEdit*>("userid")->maxLength(), 20);
    EXPECT_EQ(window->findChild<QLineEdit*>("password")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window->findChild<QLabel*>("DbLocation")->text(), dataFolder());
}

TEST_F(LoginTest, CompanyStandsInForAnEmptyNetUser)
{
    WriteIniValue("Orvane", "NetUser", "");
    WriteIniValue("Orvane", "company", "Acme");
    OrvaneLogin* window = openLogin(false);
    EXPECT_EQ(window->findChild<QLineEdit*>("userid")->text(), "Acme");
}

TEST_F(LoginTest, SuccessWritesTheLoginsRowAndShowsTheMainWindow)
{
    OrvaneLogin* window = openLogin();
    // A successful login closes this window and may delete it, so it is watched through a QPointer
    // and not touched directly afterwards.
    QPointer<OrvaneLogin> guard(window);
    login(window, "ADMIN", "secret");   // the key finds the id in any letter case

    MainForm* main = mainForm();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(guard.isNull() || !guard->IsLoaded());
    // The caption keeps the id as typed, while the row below is found under admin.
    EXPECT_TRUE(QRegularExpression(R"(^Orvane 3\.3  \[ADMIN\] \S.* \d\d:\d\d$)").match(main->Caption()).hasMatch())
        << main->Caption().toStdString();

    const QString id = rowSessionId();
    EXPECT_TRUE(QRegularExpression(R"(^\d{12}$)").match(id).hasMatch()) << id.toStdString();
    // Row, ini file and session must carry one id: a later login window looks up the ini id among
    // the rows to continue the session.
    EXPECT_EQ(iniSessionId(), id);
    EXPECT_EQ(session().SessionId, id);
    // -1 is the administration right, 0 is none; the menu entry and the button checked below
    // depend on it.
    EXPECT_EQ(session().TablesAccess, -1);
    ASSERT_TRUE(session().AppDatabase);
    EXPECT_EQ(session().AppDatabase->Name(), dbFile());

    main->NotifyActivated();
    EXPECT_TRUE(main->MenuItem("Manage &Counters...")->isVisible());
    EXPECT_FALSE(main->ModuleButton(3)->isHidden());
}

// Ends the refusals over an id or password. A missing database ends with other advice.
const QString kContact = "Contact your system administrator for your correct user id and password.";

struct FailedLogin {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* user;
    const char* password;
    bool missingDatabase;
    QString expected;   // the whole text; for a missing database its fixed start
};

class LoginFailureTest : public LoginTest, public ::testing::WithParamInterface<FailedLogin> {};

// A refusal must leave no trace: no row, no ini id, no right and no open database, even where the
// password check had to read the user's profile first.
TEST_P(LoginFailureTest, ShowsTheMessageAndWritesNothing)
{
    const FailedLogin& c = GetParam();
    QString folder = dataFolder();
    if (c.missingDatabase) {
        // The folder is only named, not created, and goes into the ini file before the window
        // loads.
        folder = m_dir.filePath("elsewhere");
        WriteIniValue("Orvane", "DBPath", folder);
    }
    OrvaneLogin* window = openLogin();
    script.Answer(ui::Msg::Answer::Ok);
    login(window, c.user, c.password);

    const auto messages = script.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Login User");
    EXPECT_EQ(messages[0].icon, ui::Msg::Icon::Exclamation);
    if (c.missingDatabase) {
        // The reason between the fixed start and end comes from opening the file, so only the two
        // ends are compared.
        const QString start = "Unable to login.\n\nCould not open database: " + folder + "/orvane3.mdb\n\n";
        EXPECT_TRUE(messages[0].text.startsWith(start)) << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.endsWith(").\n\nUse Change Database Location to locate ORVANE3.MDB file."));
    } else {
        EXPECT_EQ(messages[0].text, c.expected);
    }
    EXPECT_TRUE(window->IsLoaded());
    EXPECT_EQ(mainForm(), nullptr);
    EXPECT_EQ(count("Logins"), 0);
    EXPECT_EQ(iniSessionId(), "");
    EXPECT_EQ(session().TablesAccess, 0);
    EXPECT_FALSE(session().AppDatabase);
}

// The id is matched without regard to letter case, the password with it: "Secret" is refused for
// "secret". An empty id goes through the same lookup and leaves a gap in the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginFailureTest,
    ::testing::Values(
        FailedLogin{"WrongPassword", "admin", "wrong", false,
                    "Unable to login.\n\nIncorrect password.\n\n" + kContact},
        FailedLogin{"PasswordLetterCase", "admin", "Secret", false,
                    "Unable to login.\n\nIncorrect password.\n\n" + kContact},
        FailedLogin{"UnknownUser", "nobody", "secret", false,
                    "Unable to login.\n\nCould not find user profile for user: nobody.\n\n" + kContact},
        FailedLogin{"EmptyUserId", "", "secret", false,
                    "Unable to login.\n\nCould not find user profile for user: .\n\n" + kContact},
        FailedLogin{"MissingDatabase", "admin", "secret", true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// After a refused password its text is selected: what is typed replaces it.
TEST_F(LoginTest, ARefusedPasswordIsSelectedSoRetypingReplacesIt)
{
    OrvaneLogin* window = openLogin();
    script.Answer(ui::Msg::Answer::Ok);
    login(window, "admin", "wrong");
    auto* box = window->findChild<QLineEdit*>("password");
    EXPECT_EQ(box->selectedText(), "wrong");
    // Without the selection the box would now read "wrongsecret".
    QTest::keyClicks(box, "secret");
    EXPECT_EQ(box->text(), "secret");
    EXPECT_EQ(box->maxLength(), kMaxPasswordLength);
}

TEST_F(LoginTest, DecliningTheOverrideKeepsTheRunningSession)
{
    addLoginRow("admin", "111111111111");
    // The ini file holds the row's id too, but no other suite window is open, so the login asks
    // about overriding and not about continuing.
    WriteIniValue("Orvane", "SessionId", "111111111111");
    OrvaneLogin* window = openLogin();
    script.Answer(ui::Msg::Answer::No);
    login(window, "admin", "secret");

    const auto messages = script.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Check Login");
    EXPECT_EQ(messages[0].text, "A login entry already exists for your user id.\n\n"
                                "Do you want to override the existing login entry?");
    EXPECT_EQ(messages[0].buttons, ui::Msg::Buttons::YesNo);
    EXPECT_EQ(rowSessionId(), "111111111111");
    // The workstation can still continue the session the row belongs to.
    EXPECT_EQ(iniSessionId(), "111111111111");
    EXPECT_TRUE(window->IsLoaded());
    EXPECT_EQ(mainForm(), nullptr);
}

TEST_F(LoginTest, OverridingGivesTheRowTheNewSessionId)
{
    addLoginRow("admin", "111111111111");
    OrvaneLogin* window = openLogin();
    script.Answer(ui::Msg::Answer::Yes);
    login(window, "admin", "secret");

    // The row is taken over, not joined by a second one: still one row, with a new id that the ini
    // file shares.
    EXPECT_EQ(count("Logins"), 1);
    EXPECT_NE(rowSessionId(), "111111111111");
    EXPECT_EQ(rowSessionId(), iniSessionId());
    EXPECT_NE(mainForm(), nullptr);
}

TEST_F(LoginTest, SessionIdsAreTwelveRandomDigitsKeptOutOfTheFileUntilTheRowCarriesThem)
{
    const QString first = MakeSessionId();
    const QString second = MakeSessionId();
    EXPECT_TRUE(QRegularExpression(R"(^\d{12}$)").match(first).hasMatch());
    EXPECT_NE(first, second);
    // Each call replaces the id in the session; the ini file stays empty, as these calls write no
    // row.
    EXPECT_EQ(session().SessionId, second);
    EXPECT_EQ(iniSessionId(), "");
}

// The login steps, without a window, for what a window cannot bring about.
class RecordingPrompts : public LoginPrompts {
public:
    // Title and text are joined with "|", so one comparison covers both; the icon is dropped.
    void Tell(const QString& title, const QString& text, Icon) override { told.push_back(title + "|" + text); }
    bool AskYesNo(const QString&, const QString&) override { return false; }
    void FocusField(Field) override {}
    std::vector<QString> told;
};

TEST_F(LoginTest, ALoginWhoseDatabaseDoesNotOpenStopsWithTheError)
{
    RecordingPrompts prompts;
    // The folder does not exist; the second argument of OpenAppDatabase becomes the first line of
    // the message.
    const QString folder = m_dir.filePath("gone");
    EXPECT_FALSE(OpenAppDatabase(folder, "Unable to login.", prompts));
    ASSERT_EQ(prompts.told.size(), 1u);
    EXPECT_TRUE(prompts.told[0].startsWith("Login User|Unable to login.\n\nCould not open database: " + folder));
    EXPECT_FALSE(session().AppDatabase);
}

TEST_F(LoginTest, TheAccountWithoutTheRightLogsInWithout)
{
    // The clerk gets a copy of the admin's stored password, so "secret" fits both accounts and
    // only the right differs.
    execute("INSERT INTO System_Users (UserId, UserPassword, TablesAccess) VALUES (?, ?, ?)",
            {"clerk", scalar("SELECT UserPassword FROM System_Users WHERE UserId = 'admin'"), 0});
    RecordingPrompts prompts;
    EXPECT_TRUE(CheckUserPassword({"clerk", "secret", dataFolder()}, prompts));
    EXPECT_EQ(session().TablesAccess, 0);
    EXPECT_TRUE(CheckUserPassword({"admin", "secret", dataFolder()}, prompts));
    EXPECT_EQ(session().TablesAccess, -1);
    EXPECT_TRUE(prompts.told.empty());
}

// Sets up a session under way on this workstation: the row and the ini file share an id and a
// second suite window is registered. Opening the login window then asks whether to continue; the
// tests vary the answer or one of these conditions.
class ContinueTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        addLoginRow("admin", "222222222222");
        WriteIniValue("Orvane", "SessionId", "222222222222");
        m_other = openOtherSuiteWindow("Orvane 3.3  [admin] 01/02/03 10:00");
        // Moved far back, so that a fresh stamp differs from it even if the clock gives the same
        // second.
        execute("UPDATE Logins SET LastActivity = ?", {QDateTime(QDate(2000, 1, 1), QTime(8, 0))});
        m_oldActivity = lastActivity();
    }
    QString lastActivity() { return scalar("SELECT LastActivity FROM Logins WHERE UserName = 'admin'"); }
    int m_other = 0;
    QString m_oldActivity;
};

TEST_F(ContinueTest, YesContinuesWithoutTheAdministrationRight)
{
    script.Answer(ui::Msg::Answer::Yes);
    // No password is typed: the question comes up while openLogin() runs the first activation.
    openLogin();

    const auto messages = script.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Orvane Login");
    EXPECT_EQ(messages[0].text, "You are already running Orvane 3.3 on this workstation.\n\nUse current login session?");
    EXPECT_EQ(messages[0].icon, ui::Msg::Icon::Question);

    MainForm* main = mainForm();
    ASSERT_NE(main, nullptr);
    // The admin account has -1, but that comes with the password check, which is skipped here, so
    // a continued session runs with 0.
    EXPECT_EQ(session().TablesAccess, 0);
    EXPECT_EQ(session().LoginUserId, "admin");
    EXPECT_TRUE(session().AppDatabase);
    main->NotifyActivated();
    EXPECT_FALSE(main->MenuItem("Manage &Counters...")->isVisible());
    EXPECT_FALSE(main->MenuItem("Manage Completed Requests...")->isVisible());
    EXPECT_TRUE(main->MenuItem("Manage Sol&utions...")->isVisible());
    EXPECT_TRUE(main->ModuleButton(3)->isHidden());
    EXPECT_FALSE(main->ModuleButton(4)->isHidden());
    EXPECT_EQ(rowSessionId(), "222222222222");
    // The continued session is stamped in its row.
    EXPECT_NE(lastActivity(), m_oldActivity);
}

TEST_F(ContinueTest, ARowOfAnotherWorkstationCannotBeContinued)
{
    // The ini file still says 222222222222, so the lookup for that id finds no row. The first
    // answer is for the question, the second for the error.
    execute("UPDATE Logins SET SessionId = '333333333333'");
    script.Answer(ui::Msg::Answer::Yes).Answer(ui::Msg::Answer::Ok);
    OrvaneLogin* window = openLogin();

    const auto messages = script.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].title, "Login User");
    EXPECT_EQ(messages[1].text, "Unable to use existing session.\n\nCould not find session id in Logins table.");
    EXPECT_TRUE(window->IsLoaded());
    EXPECT_EQ(mainForm(), nullptr);
    EXPECT_FALSE(session().AppDatabase);
    EXPECT_EQ(lastActivity(), m_oldActivity);   // a failed continuation writes nothing
}

TEST_F(ContinueTest, NoLeavesTheLoginWindowForANormalLogin)
{
    script.Answer(ui::Msg::Answer::No);
    OrvaneLogin* window = openLogin();
    EXPECT_TRUE(window->IsLoaded());
    EXPECT_EQ(mainForm(), nullptr);
}

TEST_F(ContinueTest, OnlyTheLoginWindowAsksNothing)
{
    // Row and ini id still match, but with no second window registered that alone raises no
    // question. This must come before openLogin(), which consults the registry.
    ui::WindowRegistry::Unregister(m_other);
    openLogin();   // the script fails the test on any question
    EXPECT_EQ(mainForm(), nullptr);
}

TEST_F(LoginTest, ExitDeletesTheRowOnlyWhenNoOtherSuiteWindowIsOpen)
{
    // The first pass ends with its row deleted, so the second pass starts from an empty table and
    // its login meets no override question.
    for (const bool otherOpen : {false, true}) {
        SCOPED_TRACE(otherOpen ? "another suite window open" : "last suite window");
        const int other = otherOpen ? openOtherSuiteWindow() : 0;
        if (otherOpen)
            script.Answer(ui::Msg::Answer::No);   // not the running session: a login of its own
        login(openLogin(), "admin", "secret");
        MainForm* main = mainForm();
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(count("Logins"), 1);

        main->MenuItem("E&xit Orvane")->trigger();
        // A window deleted with deleteLater() stays until this event is delivered, and no event
        // loop runs here to do it. The old windows must be gone before the next pass looks for a
        // MainForm by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(count("Logins"), otherOpen ? 1 : 0);
        EXPECT_FALSE(session().AppDatabase);
        if (other)
            ui::WindowRegistry::Unregister(other);
    }
}

TEST_F(LoginTest, ChangeDatabaseLocationPicksAFolderThatHoldsTheFile)
{
    // The folder exists but holds no database file, which gives another message than a file that
    // cannot be opened.
    const QString empty = m_dir.filePath("empty");
    QDir().mkpath(empty);
    WriteIniValue("Orvane", "DBPath", empty);
    OrvaneLogin* window = openLogin(false);

    // First OK on a folder without the file, then on the data folder.
    script.Dialog("ChangeDB", [&](QWidget* dialog) {
        auto* dir = dialog->findChild<DirList*>("Dir1");
        ASSERT_EQ(dir->Path(), empty);
        dialog->findChild<QPushButton*>("okf")->click();
        // The failed OK must leave the dialog open for a second try; its message has been answered
        // from the script by now.
        ASSERT_TRUE(dialog->isVisible());
        dir->SetPath(dataFolder());
        dialog->findChild<QPushButton*>("okf")->click();
    });
    // Queued after the dialog handler but before the click that opens the dialog, so it is there
    // when the first OK fails.
    script.Answer(ui::Msg::Answer::Ok);
    window->findChild<QPushButton*>("ChangeDatabase")->click();

    const auto messages = script.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Change Database Location");
    EXPECT_EQ(messages[0].text, "Unable to locate file: " + empty + "/orvane3.mdb");
    EXPECT_EQ(window->findChild<QLabel*>("DbLocation")->text(), dataFolder());
    EXPECT_EQ(session().DatabasePath, dataFolder());
    // Not made the default: the file keeps its folder.
    EXPECT_EQ(ReadIniValue("Orvane", "DBPath", "A"), empty);
}

TEST_F(LoginTest, ChangeDatabaseLocationAsDefaultWritesTheFolder)
{
    WriteIniValue("Orvane", "DBPath", "");
    OrvaneLogin* window = openLogin(false);
    script.Dialog("ChangeDB", [&](QWidget* dialog) {
        dialog->findChild<DirList*>("Dir1")->SetPath(dataFolder());
        dialog->findChild<QCheckBox*>("default")->setChecked(true);
        dialog->findChild<QPushButton*>("okf")->click();
    });
    window->findChild<QPushButton*>("ChangeDatabase")->click();
    EXPECT_EQ(ReadIniValue("Orvane", "DBPath", "A"), dataFolder());
}

TEST_F(LoginTest, ClosingTheLocationDialogChangesNothing)
{
    OrvaneLogin* window = openLogin(false);
    script.Dialog("ChangeDB", [&](QWidget* dialog) {
        dialog->findChild<DirList*>("Dir1")->SetPath(m_dir.path());
        dialog->findChild<QPushButton*>("closef")->click();
    });
    window->findChild<QPushButton*>("ChangeDatabase")->click();
    EXPECT_EQ(window->findChild<QLabel*>("DbLocation")->text(), dataFolder());
    // The dialog hands its folder back through this slot; empty means nothing was chosen.
    EXPECT_EQ(session().DialogValues[1], "");
}

TEST_F(LoginTest, AFileThatIsNoDatabaseIsRefusedAndCloseThenChangesNothing)
{
    const QString bad = m_dir.filePath("bad");
    QDir().mkpath(bad);
    QFile junk(DatabaseFile(bad));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file exists, so the dialog finds it, but its 4096 bytes are no database and opening it
    // fails.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // No default folder: the dialog opens at the current folder and its volume.
    WriteIniValue("Orvane", "DBPath", "");
    OrvaneLogin* window = openLogin(false);
    script.Dialog("ChangeDB", [&](QWidget* dialog) {
        auto* dir = dialog->findChild<DirList*>("Dir1");
        auto* drive = dialog->findChild<QComboBox*>("Drive1");
        EXPECT_EQ(dir->Path(), QDir::cleanPath(QDir::currentPath()));
        EXPECT_EQ(drive->currentData().toString(), QStorageInfo(QDir::currentPath()).rootPath());
        // Choosing a drive moves the folder list to it.
        emit drive->activated(drive->currentIndex());
        // The signal was sent by hand because QComboBox emits activated only for a user's choice,
        // not when code sets the index.
        EXPECT_EQ(dir->Path(), QDir::cleanPath(drive->currentData().toString()));
        dir->SetPath(bad);
        dialog->findChild<QPushButton*>("okf")->click();
        EXPECT_TRUE(dialog->isVisible());
        dialog->findChild<QPushButton*>("closef")->click();
    });
    script.Answer(ui::Msg::Answer::Ok);
    window->findChild<QPushButton*>("ChangeDatabase")->click();

    const auto messages = script.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Change Database");
    EXPECT_EQ(messages[0].icon, ui::Msg::Icon::Exclamation);
    const QString start = "An error occurred while trying to open database: " + bad + "/orvane3.mdb\n\n";
    EXPECT_TRUE(messages[0].text.startsWith(start) && messages[0].text.size() > start.size())
        << messages[0].text.toStdString();
    EXPECT_EQ(window->findChild<QLabel*>("DbLocation")->text(), "");
    EXPECT_EQ(session().DatabasePath, "");
    EXPECT_EQ(session().DialogValues[1], "");
    EXPECT_EQ(ReadIniValue("Orvane", "DBPath", "A"), "");
}

TEST_F(LoginTest, ClosingTheLocationDialogOffersTheRunningSessionAgain)
{
    addLoginRow("admin", "222222222222");
    WriteIniValue("Orvane", "SessionId", "222222222222");
    // Opened before the second window is registered, so the first activation asks nothing. The one
    // question counted below comes after the dialog closes.
    OrvaneLogin* window = openLogin();
    openOtherSuiteWindow();
    script.Dialog("ChangeDB", [&](QWidget* dialog) { dialog->findChild<QPushButton*>("closef")->click(); });
    script.Answer(ui::Msg::Answer::No);
    window->findChild<QPushButton*>("ChangeDatabase")->click();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].title, "Orvane Login");
}

} // namespace

// An account of an older database holds its password in clear, or none.
TEST_F(LoginTest, AClearOrEmptyStoredPasswordIsCheckedOnceAndThenKeptAsItsHash)
{
    struct Case {
        const char* name;
        QVariant stored;
        QString typed;
        bool ok;
    };
    const Case cases[] = {
        {"clear text", "Tulip7", "Tulip7", true},
        {"clear text in another letter case", "Tulip7", "tulip7", false},
        {"clear text, wrong", "Tulip7", "Tulip", false},
        {"empty accepts an empty box", "", "", true},
        {"empty refuses a typed one", "", "x", false},
        {"Null accepts an empty box", QVariant(), "", true},
        {"Null refuses a typed one", QVariant(), "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new row, since a successful one leaves a hash behind.
        execute("DELETE FROM System_Users WHERE UserId = 'clerk'");
        execute("INSERT INTO System_Users (UserId, UserPassword, TablesAccess) VALUES (?, ?, ?)", {"clerk", c.stored, 0});
        // New prompts for each case, so the count of 1 below covers this case alone.
        RecordingPrompts prompts;
        EXPECT_EQ(CheckUserPassword({"clerk", c.typed, dataFolder()}, prompts), c.ok);
        const QVariant now = scalar("SELECT UserPassword FROM System_Users WHERE UserId = 'clerk'");
        if (c.ok) {
            // A successful check replaces the clear or empty value by its hash; an empty password
            // gets one too.
            EXPECT_TRUE(IsPasswordHash(now.toString())) << now.toString().toStdString();
            EXPECT_TRUE(VerifyPassword(now.toString(), c.typed));
            // The hash logs in from now on; the old clear value is gone.
            EXPECT_TRUE(CheckUserPassword({"clerk", c.typed, dataFolder()}, prompts));
        } else {
            // A refused attempt must not change the stored value, and tells the user once.
            EXPECT_EQ(now.toString(), c.stored.toString());
            EXPECT_EQ(prompts.told.size(), 1u);
        }
    }
}

TEST_F(LoginTest, AnEmptyDatabaseFolderNeverOpensTheWorkingDirectorysFile)
{
    const QString here = m_dir.filePath("working");
    ASSERT_TRUE(QDir().mkpath(here));
    {
        db::Database::Options create;
        create.create = true;
        // A complete database in which admin and secret would log in: if an empty folder meant the
        // working directory, the login would succeed. The block closes the database before that.
        auto stray = db::Database::Open(here + "/orvane3.mdb", create);
        schema::CreateMissingTables(*stray, schema::SharedTables());
        ASSERT_TRUE(AddAdministrator(*stray, "admin", "secret"));
    }
    const QString before = QDir::currentPath();
    QDir::setCurrent(here);
    RecordingPrompts prompts;
    const bool loggedIn = CheckUserPassword({"admin", "secret", ""}, prompts);
    // The working directory belongs to the whole process, so it is put back before a failing check
    // can leave the test.
    QDir::setCurrent(before);
    EXPECT_FALSE(loggedIn);
    ASSERT_EQ(prompts.told.size(), 1u);
    // An empty folder plus "/orvane3.mdb" names a file in the root of the file system, not a
    // relative path.
    EXPECT_TRUE(prompts.told[0].startsWith("Login User|Unable to login.\n\nCould not open database: /orvane3.mdb\n\n"))
        << prompts.told[0].toStdString();
}

TEST_F(LoginTest, AnotherProgramsDatabaseIsRefusedAndLeftByteForByte)
{
    const QString other = m_dir.filePath("other");
    QDir().mkpath(other);
    // Made as that program would leave it: no tables of ours, not in WAL mode.
    QFile::remove(DatabaseFile(other));
    {
        QProcess sqlite;
        // Needs python3 on the path. An outside program writes the file, so nothing in it comes
        // from the application's own database code.
        sqlite.start("python3", {"-c", "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                                        "c.execute('create table notes(id integer primary key, body text)'); "
                                        "c.execute(\"insert into notes(body) values('x')\"); c.commit(); c.close()",
                                  DatabaseFile(other)});
        ASSERT_TRUE(sqlite.waitForFinished(30000));
        ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
    }
    QFile file(DatabaseFile(other));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are taken before the dialog touches the file and compared afterwards: a refusal
    // must come before anything is written.
    const QByteArray before = file.readAll();
    file.close();

    OrvaneLogin* window = openLogin(false);
    script.Dialog("ChangeDB", [&](QWidget* dialog) {
        dialog->findChild<DirList*>("Dir1")->SetPath(other);
        dialog->findChild<QPushButton*>("okf")->click();
        EXPECT_TRUE(dialog->isVisible());
        dialog->findChild<QPushButton*>("closef")->click();
    });
    script.Answer(ui::Msg::Answer::Ok);
    window->findChild<QPushButton*>("ChangeDatabase")->click();

    const auto messages = script.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Change Database");
    EXPECT_EQ(messages[0].text, "An error occurred while trying to open database: " + other + "/orvane3.mdb\n\n"
                                    "Unrecognized database format '" + other + "/orvane3.mdb'.");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // SQLite keeps a -wal file beside a database in WAL mode; one here would show that the mode
    // had been switched.
    EXPECT_FALSE(QFile::exists(DatabaseFile(other) + "-wal"));
    EXPECT_EQ(window->findChild<QLabel*>("DbLocation")->text(), dataFolder());
}

TEST_F(LoginTest, TabFollowsTheLayoutFromTheFieldsToTheButtonsLeftToRight)
{
    OrvaneLogin* window = openLogin(false);
    QStringList order;
    QWidget* w = window->findChild<QLineEdit*>("userid");
    for (int i = 0; i < 5; ++i) {
        order << w->objectName();
        w = w->nextInFocusChain();
        // The chain also holds labels and other widgets that Tab skips. isVisibleTo() is used as
        // the window is not shown, and isVisible() would be false for them all.
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(window))
            w = w->nextInFocusChain();
    }
    EXPECT_EQ(order, (QStringList{"userid", "password", "ChangeDatabase", "loginf", "cancelf"}));
}

TEST_F(LoginTest, TabAndShiftTabMoveTheFocusInTheLayoutsOrder)
{
    OrvaneLogin* window = openLogin();
    // The application's focus goes to a widget of the active window, so the window is made active
    // before setFocus().
    QApplication::setActiveWindow(window);
    auto* userId = window->findChild<QLineEdit*>("userid");
    userId->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), userId);
    const QStringList forward{"password", "ChangeDatabase", "loginf", "cancelf", "userid"};
    QStringList reached;
    for (int i = 0; i < forward.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    EXPECT_EQ(reached, forward);
    reached.clear();
    for (int i = 0; i < forward.size(); ++i) {
        // Qt reports Shift+Tab as Key_Backtab. From userid the first step wraps round to cancelf.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        reached << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    EXPECT_EQ(reached, (QStringList{"cancelf", "loginf", "ChangeDatabase", "password", "userid"}));
}

// An account the administrator gave a password with `ovsetup passwd` logs in
// through the window, under its own rights.
TEST_F(LoginTest, AnAccountGivenItsPasswordByTheSetUpToolLogsInThroughTheWindow)
{
    execute("INSERT INTO System_Users (UserId, UserPassword, TablesAccess) VALUES ('lchen', 'before', 0)");
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool looks for its settings below the test's folder and not in those of the user running
    // the tests.
    env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(ORVANE_OVSETUP_PATH), {"passwd", dataFolder(), "lchen"});
    // The password goes in through standard input, ended by the newline; the space belongs to it.
    // Closing the channel marks the end, so the tool does not wait for more.
    tool.write("Tulip 7\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    OrvaneLogin* window = openLogin();
    QPointer<OrvaneLogin> guard(window);
    script.Answer(ui::Msg::Answer::Ok);
    login(window, "lchen", "before");
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Unable to login.\n\nIncorrect password.\n\n" + kContact)
        << "the old password is gone";
    EXPECT_EQ(mainForm(), nullptr);

    // The same window takes the second attempt. The script holds no further answer, so another
    // message would fail the test.
    login(window, "lchen", "Tulip 7");
    MainForm* main = mainForm();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(guard.isNull() || !guard->IsLoaded());
    EXPECT_TRUE(main->Caption().startsWith("Orvane 3.3  [lchen] ")) << main->Caption().toStdString();
    EXPECT_EQ(session().LoginUserId, "lchen");
    EXPECT_EQ(session().TablesAccess, 0);
    EXPECT_EQ(rowSessionId("lchen"), iniSessionId());
}
