/*
 * Lets three processes save requests into one database at the same time and checks that no request
 * number is given twice. The parent test starts its own executable once per worker, with a filter
 * that picks the worker test, and passes the role and paths in environment variables. The workers
 * wait for a common go file, save their requests and write the numbers they got to a file each.
 * The parent reads these after the workers end and compares them with the tables and the stored
 * counter.
 */
#include "UserAccessFixture.h"

#include "desk/requests/RequestWindows.h"
#include "desk/requests/SRequest.h"
#include "ui/BoundCombo.h"
#include "ui/BoundMemo.h"
#include "ui/WindowRegistry.h"
#include "useraccess/RegisterRequest.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <filesystem>

namespace {

using testsupport::UserAccessTest;

// Requests saved by each worker; the three together add 45.
constexpr int kEach = 15;

// One program of the test below, run as a process of this test program:
// an end user registering requests through the register window, or a desk
// program saving new requests through its request window. It writes the
// numbers its requests were saved under, one a line.
TEST(RegisterWorker, RegisterRequests)
{
    const QString role = qEnvironmentVariable("ORVANE_UA_ROLE");
    // In an ordinary run of the whole test program no role is set, so the worker skips itself.
    if (role.isEmpty())
        GTEST_SKIP() << "run by UserAccessTest.TwoProgramsAndADeskRegisterAtOnceWithoutSharingANumber";
    ui::WindowRegistry::SetFolder(qEnvironmentVariable("ORVANE_UA_WINDOWS"));
    const QString go = qEnvironmentVariable("ORVANE_UA_GO");
    QByteArray numbers;
    // Set up before the first window, so that a message box cannot hold up a process that nobody
    // watches.
    ui::MessageScript script;
    // The parent creates the file after all three have started, so the saves overlap instead of
    // running one after another.
    while (!QFileInfo::exists(go))
        QThread::msleep(1);
    if (role == "user") {
        orvane::useraccess::MainForm main;
        main.LoadForm();
        ASSERT_TRUE(main.Started());
        main.ShowModeless();
        main.NotifyActivated();
        for (int i = 0; i < kEach; ++i) {
            // Queued before the click below, which opens the register window and runs this handler
            // inside the click. It captures the loop variable by reference, which holds because it
            // runs within the same round.
            script.Dialog("register", [&](QWidget* shown) {
                auto* r = static_cast<orvane::useraccess::RegisterRequest*>(shown);
                if (!r->FirstActivationDone())
                    r->NotifyActivated();
                r->requesttype()->SetText("HARDWARE");
                r->Description()->setPlainText(QStringLiteral("%1 %2").arg(main.UserId()).arg(i));
                // A save that fails adds no number, and the parent then sees fewer than kEach
                // lines.
                if (r->RegisterRow())
                    numbers += QByteArray::number(r->SavedNumber()) + '\n';
            });
            main.CmdButton(0)->click();
        }
        main.UnloadForm();
    } else {
        // The desk role has no login here, so the session is filled by hand. The database must be
        // open and shared before the request window is created.
        auto& s = orvane::session();
        s.DatabasePath = qEnvironmentVariable("ORVANE_UA_DATA");
        s.AppDatabase = db::Database::Open(orvane::DatabaseFile(s.DatabasePath));
        s.LoginUserId = "ann";
        ui::DataControl::ShareDatabase(s.AppDatabase);
        orvane::SRequest* w = orvane::ShowRequestWindow(nullptr);
        w->NotifyActivated();
        for (int i = 0; i < kEach; ++i) {
            w->AddNewRequest();
            w->Description()->setPlainText(QStringLiteral("desk %1").arg(i));
            if (w->SaveRequest())
                numbers += QByteArray::number(w->CurrentRequestNo) + '\n';
        }
        // The window is unloaded before the database it works on is closed.
        w->UnloadForm(ui::UnloadMode::AppEnding);
        s.AppDatabase->Close();
        s.AppDatabase.reset();
    }
    // Stricter than a check for unexpected boxes: no message at all may have come up, such as one
    // about a failed save.
    EXPECT_TRUE(script.Messages().empty()) << script.Report().toStdString();
    QFile out(qEnvironmentVariable("ORVANE_UA_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(numbers);
}

TEST_F(UserAccessTest, TwoProgramsAndADeskRegisterAtOnceWithoutSharingANumber)
{
    execute("INSERT INTO Users (UserId, UserName, Department) VALUES ('jbrown', 'Julia Brown', 'FIN')");
    // The path of the running executable, as Linux gives it.
    const QString self = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string());
    const QString go = m_dir.filePath("go");
    struct Worker {
        const char* role;
        const char* user;
    };
    // The desk worker has no network user, and its empty name skips the NetUser setting below.
    const Worker roles[] = {{"user", "rpatel"}, {"user", "jbrown"}, {"desk", ""}};
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int p = 0; p < 3; ++p) {
        // Each end user's workstation has its own settings file.
        const QString config = m_dir.filePath(QStringLiteral("config%1").arg(p));
        QDir().mkpath(config);
        QFile::copy(orvane::IniFilePath(), config + "/ORVANE3.INI");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config);
        if (*roles[p].user) {
            // The folder is switched in this process just for the setting() call, so that NetUser
            // goes into the worker's copy of the settings, and is then put back for the parent.
            qputenv("XDG_CONFIG_HOME", config.toUtf8());
            setting("NetUser", QString::fromLatin1(roles[p].user));
            qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        }
        env.insert("ORVANE_UA_ROLE", roles[p].role);
        env.insert("ORVANE_UA_DATA", dataFolder());
        env.insert("ORVANE_UA_GO", go);
        env.insert("ORVANE_UA_OUT", m_dir.filePath(QStringLiteral("out%1").arg(p)));
        // Separate window folders keep the workers from counting one another's windows.
        env.insert("ORVANE_UA_WINDOWS", m_dir.filePath(QStringLiteral("windows%1").arg(p)));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        auto proc = std::make_unique<QProcess>();
        proc->setProcessEnvironment(env);
        proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc->start(self, {"--gtest_filter=RegisterWorker.RegisterRequests"});
        ASSERT_TRUE(proc->waitForStarted());
        workers.push_back(std::move(proc));
    }
    // The temporary QFile creates the empty file and closes it at once; its existence is the
    // signal.
    QFile(go).open(QIODevice::WriteOnly);

    QSet<qint64> numbers;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(roles[p].role);
        ASSERT_TRUE(workers[size_t(p)]->waitForFinished(120000));
        EXPECT_EQ(workers[size_t(p)]->exitCode(), 0);
        QFile f(m_dir.filePath(QStringLiteral("out%1").arg(p)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        int taken = 0;
        for (const QByteArray& line : f.readAll().split('\n')) {
            // Each number ends with a newline, so the split leaves an empty piece at the end.
            if (line.isEmpty())
                continue;
            ++taken;
            EXPECT_FALSE(numbers.contains(line.toLongLong())) << "number " << line.toStdString() << " given twice";
            numbers.insert(line.toLongLong());
        }
        EXPECT_EQ(taken, kEach);
    }
    // Every registration is there under its own number, after the old ones.
    EXPECT_EQ(numbers.size(), 3 * kEach);
    // The fixture's 3 requests and 45 new ones make 48.
    EXPECT_EQ(count("Current_Requests"), 3 + 3 * kEach);
    EXPECT_EQ(count("Current_Requests", "RequestNo > 7"), 3 * kEach);
    // The highest old number is 7, so the counter must stand at 7 + 45 = 52. A higher value would
    // mean that numbers were taken and not used.
    EXPECT_EQ(counter("Current_Requests"), QString::number(7 + 3 * kEach));
    // The descriptions start with the user's id, so this also shows that no request was saved
    // under the other user.
    EXPECT_EQ(count("Current_Requests", "UserId = 'rpatel' And Description Like 'rpatel *'"), kEach);
    EXPECT_EQ(count("Current_Requests", "UserId = 'jbrown' And Description Like 'jbrown *'"), kEach);
    EXPECT_EQ(count("Current_Requests", "Description Like 'desk *'"), kEach);
}

} // namespace
