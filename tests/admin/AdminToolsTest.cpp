#include "AdminFixture.h"

#include "desk/shell/AdminTools.h"
#include "desk/shell/MainForm.h"
#include "desk/shell/WindowOpeners.h"

#include <QAction>

using namespace orvane;

namespace {

const char* const kTools[] = {"Mandatory", "GlobalChanges", "CField", "Archive"};
const char* const kItems[] = {"Set &Mandatory Fields...", "&Global Database Changes...", "Custom &Fields...",
                              "&Archive Requests..."};

class AdminToolsTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        RegisterAdminTools();
    }
    void TearDown() override
    {
        for (const char* tool : kTools)
            UnregisterWindowOpener(tool);
        AdminTest::TearDown();
    }
    MainForm* openMain()
    {
        auto* main = new MainForm;
        main->ShowModeless();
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
        script.Dialog(kTools[i], [&caption](QWidget* dialog) { caption = dialog->windowTitle(); });
        // The custom-fields and mandatory-fields tools warn when they come up.
        if (QString(kTools[i]) == "CField" || QString(kTools[i]) == "Mandatory")
            script.Answer(ui::Msg::Answer::Ok);
        item->trigger();
        EXPECT_FALSE(caption.isEmpty()) << kTools[i];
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
