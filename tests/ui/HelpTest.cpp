#include "ui/Help.h"
#include "ui/MessageScript.h"
#include "ui/testing/ScriptExpect.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override { ui::Help::SetFolder(dir.path()); }
    void TearDown() override
    {
        if (QWidget* viewer = ui::Help::Viewer())
            viewer->close();
        ui::Help::SetFolder(QString());
    }
    QTemporaryDir dir;
};

TEST_F(HelpTest, AMissingHelpFileIsToldInAMessage)
{
    ui::MessageScript script;
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok);
    EXPECT_FALSE(ui::Help::ShowCommand(nullptr, "orvane32.hlp", 3));
    EXPECT_FALSE(ui::Help::ShowCommand(nullptr, "orvane32.hlp", 257));
    EXPECT_FALSE(ui::Help::ShowCommand(nullptr, "orvane32.hlp", 1, 24016));
    ASSERT_EQ(script.Messages().size(), 3u);
    EXPECT_TRUE(script.Messages()[0].text.contains("orvane32.html"));
    EXPECT_EQ(ui::Help::Viewer(), nullptr);
}

TEST_F(HelpTest, AnExistingHelpFileOpensInTheViewer)
{
    QFile file(dir.filePath("ovstats.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body><h1>Contents</h1><a name=\"ctx24016\"></a><p>Outstanding</p></body></html>");
    file.close();
    ui::MessageScript script;
    EXPECT_EQ(ui::Help::HtmlFile("Ovstats.hlp"), dir.filePath("ovstats.html"));
    EXPECT_TRUE(ui::Help::ShowCommand(nullptr, "Ovstats.hlp", 1, 24016));
    ASSERT_NE(ui::Help::Viewer(), nullptr);
    auto* text = ui::Help::Viewer()->findChild<QTextBrowser*>("HelpText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("Outstanding"));
    EXPECT_TRUE(ui::testing::NoUnexpected(script));
}

} // namespace
