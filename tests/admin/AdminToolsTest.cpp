/*
 * Checks that the four administration tools open from the main window's menu, centred and with the
 * right title, and that only one opens without the right. RegisterAdminTools puts their openers in
 * place before each test, and the script stands in for the user at each dialog.
 */
#include "AdminFixture.h"

#include "desk/shell/AdminTools.h"
#include "desk/shell/MainForm.h"
#include "desk/shell/WindowOpeners.h"

#include <QAction>

using namespace orvane;

namespace {

// The three arrays run in parallel: index 1 is the tool GlobalChanges, its menu item and its
// window title, "Replace".
const char* const kTools[] = {"Mandatory", "GlobalChanges", "CField", "Archive"};
const char* const kItems[] = {"Set &Mandatory Fields...", "&Global Database Changes...", "Custom &Fields...",
                              "&Archive Requests..."};
const char* const kCaptions[] = {"Set Mandatory Fields", "Replace", "Custom Field Maintenance",
                                 "Orvane 3.3 - Archiving"};

class AdminToolsTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        RegisterAdminTools();
    }
    void TearDown() override
    {
        // Taken out again so that no opener stays registered for the next test.
        for (const char* tool : kTools)
            UnregisterWindowOpener(tool);
        AdminTest::TearDown();
    }
    MainForm* openMain()
    {
        auto* main = new MainForm;
        main->ShowModeless();
        // If showing the window did not bring its first activation, it is given by hand, so that
        // the menu is tested in the state that follows it.
        if (!main->FirstActivationDone())
            main->NotifyActivated();
        return main;
    }
};

TEST_F(AdminToolsTest, TheSystemAdminItemsOpenTheirTools)
{
    MainForm* main = openMain();
    for (int i = 0; i < 4; ++i) {
        QAction* item = main->MenuItem(kItems[i]);
        ASSERT_TRUE(item) << kItems[i];
        EXPECT_TRUE(item->isEnabled()) << kItems[i];
        QString caption;
        QPoint at, centred;
        // The values are copied while the dialog is up and compared after trigger returns.
        script.Dialog(kTools[i], [&](QWidget* dialog) {
            caption = dialog->windowTitle();
            at = dialog->pos();
            centred = CentredAt(dialog);
        });
        // The custom-fields and mandatory-fields tools warn when they come up.
        if (QString(kTools[i]) == "CField" || QString(kTools[i]) == "Mandatory")
            script.Answer(ui::Msg::Answer::Ok);
        item->trigger();
        EXPECT_EQ(caption, kCaptions[i]);
        // Centred at the size it shows with, not the size it had before its layout ran.
        EXPECT_EQ(at, centred) << kTools[i];
        // Drops what is left of this tool's script, so that it cannot answer for the next one.
        script.Clear();
    }
}

TEST_F(AdminToolsTest, WithoutTheRightOnlyTheCustomFieldsToolOpens)
{
    dropAdminRight();
    for (const char* tool : kTools) {
        const WindowOpener* opener = FindWindowOpener(tool);
        ASSERT_TRUE(opener) << tool;
        bool shown = false;
        // Only CField gets a script. If another tool opened a dialog, the fixture would fail the
        // test for it.
        if (QString(tool) == "CField") {
            script.Dialog(tool, [&shown](QWidget*) { shown = true; });
            script.Answer(ui::Msg::Answer::Ok);
        }
        (*opener)(OpenRequest{});
        EXPECT_EQ(shown, QString(tool) == "CField") << tool;
        script.Clear();
    }
}

} // namespace
