// Start-up of the desk program on a sample database: the login window from
// nothing to shown, and a login click to the main window shown.
// Run with QT_QPA_PLATFORM=offscreen (or under Xvfb).
#include "common/IniManager.h"
#include "common/OrvaneLogin.h"
#include "common/SampleData.h"
#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "desk/shell/MainForm.h"
#include "ui/Forms.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Held by pointer so that main can remove the folder at a chosen moment, after the windows are
// closed.
QTemporaryDir* g_dir = nullptr;

// Builds a workstation in the temporary folder. The config variable is set before the first ini
// value is written, so that a config path derived from it lies in that folder. The account added
// here, the NetUser value and the password typed in BM_LoginClickToMainWindow have to agree for
// the login to succeed.
void PrepareWorkstation()
{
    g_dir = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", g_dir->filePath("config").toUtf8());
    ui::WindowRegistry::SetFolder(g_dir->filePath("windows"));
    QDir(g_dir->path()).mkpath("data");
    db::Database::Options options;
    options.create = true;
    auto database = db::Database::Open(orvane::DatabaseFile(g_dir->filePath("data")), options);
    orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
    orvane::AddSampleData(*database);
    orvane::AddAdministrator(*database, "admin", "secret");
    database->Close();
    orvane::WriteIniValue("Orvane", "DBPath", g_dir->filePath("data"));
    orvane::WriteIniValue("Orvane", "NetUser", "admin");
}

orvane::OrvaneLogin* ShowLogin()
{
    orvane::LoginProgram program;
    program.showMainWindow = orvane::ShowDeskMainWindow;
    auto* login = new orvane::OrvaneLogin(program);
    login->ShowModeless();
    // Delivers the pending show and paint events, since no event loop is running.
    QCoreApplication::processEvents();
    return login;
}

void CloseAll()
{
    for (ui::Form* form : ui::Forms::all())
        form->UnloadForm(ui::UnloadMode::AppEnding);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    orvane::session() = orvane::Session{};
}

void BM_LoginWindowShown(benchmark::State& state)
{
    for (auto _ : state) {
        ShowLogin();
        state.PauseTiming();
        CloseAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoginWindowShown)->Unit(benchmark::kMillisecond);

void BM_LoginClickToMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Showing the login window and filling in the password are untimed, so the figure covers
        // the click and the events that follow it. findChild looks children up by object name and
        // gives null when a name has changed.
        orvane::OrvaneLogin* login = ShowLogin();
        login->findChild<QLineEdit*>("password")->setText("secret");
        state.ResumeTiming();
        login->findChild<QPushButton*>("loginf")->click();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(ui::Forms::FindByName("MainForm"));
        state.PauseTiming();
        CloseAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoginClickToMainWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PrepareWorkstation();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseAll();
    // QTemporaryDir deletes its folder here, so CloseAll has to have closed the windows and reset
    // the session first.
    delete g_dir;
    return 0;
}
