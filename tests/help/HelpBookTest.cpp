#include "desk/shell/ListingWindows.h"
#include "desk/shell/LookupEditors.h"
#include "desk/shell/MainForm.h"
#include "desk/shell/WindowOpeners.h"
#include "support/WorkstationTest.h"
#include "ui/Help.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <map>
#include <set>

using namespace orvane;

namespace {

const QString kHelpFile = QStringLiteral("orvane32.hlp");
const QString kContentsTitle = QStringLiteral("Orvane 3.3 Help");

// Every window the main window's menus can open.
const char* const kWindows[] = {"TableListing", "DataEntry", "FormEntry", "SRequest", "CRequest", "Iitems",
                                "Contracts", "Software", "Requis", "Order", "Template", "Mandatory",
                                "GlobalChanges", "CField", "Archive"};

// Every item of a menu and of the menus under it.
void Leaves(QMenu* menu, std::vector<QAction*>& out)
{
    for (QAction* a : menu->actions()) {
        if (a->menu())
            Leaves(a->menu(), out);
        else if (!a->isSeparator())
            out.push_back(a);
    }
}

// The desk program's main window for a logged-in administrator, with the
// book the test program carries beside it (as the desk program does).
class HelpBookTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        if (HasFatalFailure())
            return;
        openSession("admin");
        session().TablesAccess = -1;
        ui::Help::SetFolder(QString());
    }
    void TearDown() override
    {
        if (QWidget* viewer = ui::Help::Viewer())
            viewer->close();
        for (const char* name : kWindows)
            UnregisterWindowOpener(name);
        testsupport::WorkstationTest::TearDown();
    }
    MainForm* openMain()
    {
        auto* main = new MainForm;
        main->ShowModeless();
        if (!main->FirstActivationDone())
            main->NotifyActivated();
        main->UpdateMenuStates();
        return main;
    }
    static QMenu* FunctionsMenu(MainForm* main)
    {
        for (QAction* a : main->MenuBar()->actions())
            if (a->text() == "F&unctions")
                return a->menu();
        return nullptr;
    }
    static QString ViewerTitle() { return ui::Help::Viewer() ? ui::Help::Viewer()->windowTitle() : QString(); }
};

TEST_F(HelpBookTest, EveryHelpContextTheMenusGiveTheirWindowsHasItsOwnPage)
{
    // Every item of the Functions menus opens its window through an opener;
    // what each asks of its window is recorded.
    std::vector<std::pair<QString, OpenRequest>> opened;
    for (const char* window : kWindows)
        RegisterWindowOpener(window, [&opened, window](const OpenRequest& r) { opened.push_back({window, r}); });
    MainForm* main = openMain();
    QMenu* functions = FunctionsMenu(main);
    ASSERT_NE(functions, nullptr);
    std::vector<QAction*> items;
    Leaves(functions, items);
    ASSERT_FALSE(items.empty());
    // Lookup tables open in grids, or in forms by the desk setting.
    for (int forms : {0, 1}) {
        deskSettings().LookupForms = forms;
        main->UpdateMenuStates();
        for (QAction* item : items) {
            SCOPED_TRACE(item->text().toStdString());
            // An item whose window the walk does not know is disabled: the
            // walk must learn that window first.
            ASSERT_TRUE(item->isEnabled());
            const size_t before = opened.size();
            item->trigger();
            ASSERT_EQ(opened.size(), before + 1);
        }
    }

    const ui::HelpBook book = ui::Help::Book(kHelpFile);
    ASSERT_TRUE(book.Exists()) << book.ContentsFile().toStdString();
    std::map<int, std::set<QString>> captions;
    for (const auto& [window, request] : opened)
        captions[request.helpContextId].insert(request.caption);
    // The walk reached the listings and editors of every module.
    for (int id : {24016, 24026, 24046, 24029, 24050, 24054, 24057})
        EXPECT_TRUE(captions.count(id)) << id;

    std::set<QString> titles;
    for (const auto& [id, windowCaptions] : captions) {
        if (id == 0)
            continue;  // a window without a topic of its own opens the contents
        SCOPED_TRACE(id);
        const QString page = book.TopicFile(id);
        ASSERT_NE(page, book.ContentsFile());
        ASSERT_TRUE(QFileInfo(page).isFile());
        const QString title = ui::HelpBook::PageTitle(page);
        EXPECT_NE(title, QFileInfo(page).fileName()) << "no title";
        EXPECT_NE(title, kContentsTitle);
        EXPECT_TRUE(titles.insert(title).second) << "two topics titled " << title.toStdString();
        // The page is about the window that carries the id: it names the
        // window as its caption shows it.
        const QString text = ui::HelpBook::PageText(page);
        for (const QString& caption : windowCaptions)
            EXPECT_TRUE(text.contains(caption)) << caption.toStdString();
    }
}

TEST_F(HelpBookTest, F1InAListWindowShowsThePageOfItsWindow)
{
    RegisterListingWindows();
    RegisterLookupEditors();
    const struct {
        const char* item;
        int forms;
        const char* title;
    } cases[] = {
        {"List &Outstanding Requests...", 0, "Outstanding Service Requests"},
        {"List Orders...", 0, "Purchase Orders"},
        {"&Sub-Departments...", 0, "Sub-Departments"},
        {"Priority Codes...", 1, "Priority Codes"},
        {"Escalation Lists...", 1, "Escalation Lists"},
        {"Manage System &Users...", 0, "System Users"},
        // No topic of its own: the contents.
        {"List Acti&vities for All Requests", 0, "Orvane 3.3 Help"},
    };
    MainForm* main = openMain();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        deskSettings().LookupForms = c.forms;
        main->MenuItem(c.item)->trigger();
        ASSERT_EQ(main->Children().size(), 1);
        ui::Form* window = main->Children().first();
        QCoreApplication::processEvents();
        window->activateWindow();
        window->setFocus();
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, Qt::Key_F1);
        ASSERT_NE(ui::Help::Viewer(), nullptr);
        EXPECT_TRUE(ui::Help::Viewer()->isVisible());
        EXPECT_EQ(ViewerTitle(), c.title);
        ui::Help::Viewer()->close();
        window->UnloadForm(ui::UnloadMode::Code);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(HelpBookTest, ContentsAndSearchFromTheHelpMenuOpenTheBook)
{
    MainForm* main = openMain();
    main->MenuItem("&Contents")->trigger();
    ASSERT_NE(ui::Help::Viewer(), nullptr);
    EXPECT_EQ(ViewerTitle(), kContentsTitle);

    // Every link of the contents leads to a page of the book.
    const ui::HelpBook book = ui::Help::Book(kHelpFile);
    QFile contents(book.ContentsFile());
    ASSERT_TRUE(contents.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(contents.readAll());
    const QDir folder = QFileInfo(book.ContentsFile()).dir();
    QStringList linked;
    for (const auto& m : QRegularExpression(R"(href="([^"#]+))").globalMatch(source)) {
        SCOPED_TRACE(m.captured(1).toStdString());
        const QString page = folder.absoluteFilePath(m.captured(1));
        EXPECT_TRUE(QFileInfo(page).isFile());
        linked << QDir::cleanPath(page);
    }
    // And every page of the book can be reached from it, directly.
    for (const QString& page : book.Pages())
        if (page != book.ContentsFile())
            EXPECT_TRUE(linked.contains(QDir::cleanPath(page))) << page.toStdString();

    // Search Help For...: the box is ready; a word finds the pages about it.
    main->MenuItem("&Search Help For...")->trigger();
    QWidget* viewer = ui::Help::Viewer();
    ASSERT_NE(viewer, nullptr);
    auto* box = viewer->findChild<QLineEdit*>("HelpSearch");
    auto* results = viewer->findChild<QListWidget*>("HelpResults");
    ASSERT_TRUE(box && results);
    EXPECT_TRUE(box->text().isEmpty());
    QTest::keyClicks(box, "escalation");
    QTest::keyClick(box, Qt::Key_Return);
    QStringList found;
    for (int i = 0; i < results->count(); ++i)
        found << results->item(i)->text();
    EXPECT_TRUE(found.contains("Escalation Lists")) << found.join(", ").toStdString();
    EXPECT_TRUE(found.contains("Priority Codes")) << found.join(", ").toStdString();
    EXPECT_FALSE(found.contains("Counters")) << found.join(", ").toStdString();
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(ViewerTitle(), found.first());
}

// Runs the probe from a folder and reads its "key=value" lines.
std::map<QString, QString> RunProbe(const QString& program)
{
    QProcess probe;
    probe.start(program, {});
    EXPECT_TRUE(probe.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(probe.exitCode(), 0);
    std::map<QString, QString> lines;
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf('=');
        lines[line.left(eq)] = line.mid(eq + 1);
    }
    return lines;
}

bool CopyProbe(const QString& folder)
{
    QDir().mkpath(folder);
    const QString copy = QDir(folder).filePath("help_probe");
    return QFile::copy(ORVANE_HELP_PROBE, copy)
           && QFile::setPermissions(copy, QFile::permissions(ORVANE_HELP_PROBE));
}

TEST(HelpLayoutTest, TheBookIsFoundFromTheProgramsFolderInTheBuildTreeAndInstalled)
{
    QTemporaryDir prefix;
    QTemporaryDir bare;
    ASSERT_TRUE(prefix.isValid() && bare.isValid());
    // The install rules put the book where an installed program looks.
    QProcess install;
    install.start(ORVANE_CMAKE_COMMAND,
                  {"--install", ORVANE_BINARY_DIR, "--prefix", prefix.path(), "--component", "help"});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    ASSERT_TRUE(CopyProbe(prefix.filePath("bin")));
    ASSERT_TRUE(CopyProbe(QDir(bare.path()).filePath("bin")));

    const QString beside = QFileInfo(ORVANE_HELP_PROBE).absolutePath();
    const struct {
        const char* layout;
        QString program;
        QString folder;
        QString contents;
        QString topic;
    } cases[] = {
        {"build tree", ORVANE_HELP_PROBE, QDir(beside).filePath("help"), kContentsTitle,
         "Outstanding Service Requests"},
        {"installed", prefix.filePath("bin/help_probe"), prefix.filePath("share/orvane/help"), kContentsTitle,
         "Outstanding Service Requests"},
        {"no book", QDir(bare.path()).filePath("bin/help_probe"), QDir(bare.path()).filePath("share/orvane/help"),
         "missing", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        std::map<QString, QString> seen = RunProbe(c.program);
        EXPECT_EQ(seen["folder"], c.folder);
        EXPECT_EQ(seen["contents"], c.contents);
        EXPECT_EQ(seen["topic"], c.topic);
    }

    // The desk program's own build folder carries the book too.
    EXPECT_TRUE(QFileInfo(QDir(ORVANE_DESK_PROGRAM_DIR).filePath("help/orvane32.html")).isFile());
    EXPECT_TRUE(QFileInfo(QDir(ORVANE_DESK_PROGRAM_DIR).filePath("help/orvane32/24016.html")).isFile());
}

} // namespace
