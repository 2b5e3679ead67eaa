/*
 * Checks the means by which tests answer message boxes, input boxes, file dialogs and modal
 * dialogs without a user. A MessageScript takes over these static ui calls from its construction
 * until it is destroyed, when the script around it takes over again. Replies are queued first; the
 * calls then use them up in order and are recorded. A call that finds no fitting reply gets a
 * harmless one and is listed as unexpected, so a test fails with a report instead of waiting on a
 * window.
 */
#include "ui/FileDialog.h"
#include "ui/InputBox.h"
#include "ui/MessageScript.h"
#include "ui/Modal.h"
#include "ui/Msg.h"
#include "ui/testing/ScriptExpect.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using ui::Msg;
using ui::MessageScript;

class SeamsTest : public ::testing::Test {};

TEST_F(SeamsTest, MessagesAreAnsweredInOrderAndRecorded)
{
    MessageScript script;
    script.Answer(Msg::Answer::Yes).Answer(Msg::Answer::Cancel);

    EXPECT_EQ(Msg::Show(nullptr, "Use current login session?", Msg::Buttons::YesNo, Msg::Icon::Question,
                        "Orvane Login"),
              Msg::Answer::Yes);
    EXPECT_EQ(Msg::Show(nullptr, "Second", Msg::Buttons::OkCancel, Msg::Icon::Exclamation, "T2"),
              Msg::Answer::Cancel);

    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "Use current login session?");
    EXPECT_EQ(asked[0].title, "Orvane Login");
    EXPECT_EQ(asked[0].buttons, Msg::Buttons::YesNo);
    EXPECT_EQ(asked[0].icon, Msg::Icon::Question);
    EXPECT_EQ(asked[1].icon, Msg::Icon::Exclamation);
    EXPECT_TRUE(ui::testing::NoUnexpected(script));
    // Both queued answers were used; one left over would mean that an expected box never appeared.
    EXPECT_EQ(script.PendingAnswers(), 0);
}

TEST_F(SeamsTest, AnUnexpectedBoxIsRecordedAndGetsTheHarmlessAnswer)
{
    struct Row {
        Msg::Buttons buttons;
        Msg::Answer expected;
    };
    // The reply without a script is the one that commits to least: No where there is no Cancel,
    // Cancel where there is one, and Ok where nothing else is offered.
    const Row rows[] = {
        {Msg::Buttons::Ok, Msg::Answer::Ok},
        {Msg::Buttons::YesNo, Msg::Answer::No},
        {Msg::Buttons::YesNoCancel, Msg::Answer::Cancel},
        {Msg::Buttons::RetryCancel, Msg::Answer::Cancel},
    };
    for (const Row& row : rows) {
        // A new script for each row, so the count of unexpected boxes starts from zero.
        MessageScript script;
        EXPECT_EQ(Msg::Show(nullptr, "Surprise", row.buttons, Msg::Icon::Stop, "Title"), row.expected);
        ASSERT_EQ(script.Unexpected().size(), 1u);
        EXPECT_FALSE(ui::testing::NoUnexpected(script));
        EXPECT_TRUE(script.Report().contains("Surprise"));
    }
}

TEST_F(SeamsTest, ScriptsNestAndRestoreTheOuterOne)
{
    MessageScript outer;
    // Queued before the inner script exists. The inner one must neither use it up nor pass its own
    // message out, so it is still there for the "outer" box.
    outer.Answer(Msg::Answer::Retry);
    {
        MessageScript inner;
        inner.Answer(Msg::Answer::Yes);
        EXPECT_EQ(Msg::Show(nullptr, "inner", Msg::Buttons::YesNo), Msg::Answer::Yes);
    }
    EXPECT_EQ(Msg::Show(nullptr, "outer", Msg::Buttons::RetryCancel), Msg::Answer::Retry);
    ASSERT_EQ(outer.Messages().size(), 1u);
    EXPECT_EQ(outer.Messages()[0].text, "outer");
}

TEST_F(SeamsTest, InputAndFileAnswers)
{
    MessageScript script;
    // Inputs and files are queued by kind: two of each here, so the third Ask below finds nothing
    // left.
    script.Input("SELECT 1").CancelInput().File("/tmp/x.txt").File("");
    // The scripted text comes back, not the default "SELECT" passed as the last argument.
    EXPECT_EQ(ui::InputBox::Ask(nullptr, "Prompt", "Selection Error", "SELECT"), std::optional<QString>("SELECT 1"));
    EXPECT_EQ(ui::InputBox::Ask(nullptr, "Prompt", "Selection Error"), std::nullopt);
    EXPECT_EQ(ui::FileDialog::GetSaveFileName(nullptr, "Export"), "/tmp/x.txt");
    EXPECT_EQ(ui::FileDialog::GetOpenFileName(nullptr, "Open"), "");
    EXPECT_EQ(ui::InputBox::Ask(nullptr, "Unasked", "T"), std::nullopt);   // unexpected
    ASSERT_EQ(script.Unexpected().size(), 1u);
    EXPECT_EQ(script.Unexpected()[0].text, "Unasked");
}

// A dialog with an edit box and OK, as a caller would build one.
struct SmallDialog {
    // Scripts find the dialog and its children by object name, so the names set here must match
    // those used in the handlers. The children belong to the dialog, which deletes them.
    SmallDialog()
    {
        dialog.setObjectName("InputForm");
        text = new QLineEdit(&dialog);
        text->setObjectName("Text1");
        ok = new QPushButton("&OK", &dialog);
        ok->setObjectName("okf");
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    }
    QDialog dialog;
    QLineEdit* text;
    QPushButton* ok;
};

TEST_F(SeamsTest, AModalDialogIsDrivenByTheScriptInsteadOfBlocking)
{
    MessageScript script;
    // The handler receives the dialog that Exec was given. Its click on OK accepts the dialog, and
    // that becomes the result of Exec.
    script.Dialog("InputForm", [](QWidget* d) {
        d->findChild<QLineEdit*>("Text1")->setText("typed");
        d->findChild<QPushButton*>("okf")->click();
    });
    SmallDialog small;
    EXPECT_EQ(ui::Modal::Exec(&small.dialog), QDialog::Accepted);
    EXPECT_EQ(small.text->text(), "typed");
    EXPECT_FALSE(small.dialog.isVisible());
    EXPECT_TRUE(ui::testing::NoUnexpected(script));
}

TEST_F(SeamsTest, AnUnscriptedOrMisnamedDialogIsRejectedAndReported)
{
    MessageScript script;
    // If this handler ran in spite of the other name, Exec would return Accepted.
    script.Dialog("SomethingElse", [](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
    SmallDialog first;
    EXPECT_EQ(ui::Modal::Exec(&first.dialog), QDialog::Rejected);
    EXPECT_FALSE(first.dialog.isVisible());
    ASSERT_EQ(script.Unexpected().size(), 1u);
    EXPECT_EQ(script.Unexpected()[0].text, "InputForm");
    // Drops the recorded box and the handler still queued. Without it the last count would be 2,
    // and the second dialog would not meet an empty queue.
    script.Clear();

    SmallDialog second;   // nothing queued at all
    EXPECT_EQ(ui::Modal::Exec(&second.dialog), QDialog::Rejected);
    EXPECT_EQ(script.Unexpected().size(), 1u);
}

// The script used below is a member of the base fixture, which also checks it once the test body
// is done.
class ScriptedFixtureTest : public ui::testing::ScriptedTest {};

TEST_F(ScriptedFixtureTest, TheFixtureChecksTheScriptAfterTheTest)
{
    script.Answer(Msg::Answer::Ok);
    Msg::Warn(nullptr, "Database locks released.", "Release Database Locks");
    ASSERT_EQ(script.Messages().size(), 1u);
    // Warn takes no icon from its caller; it sets the exclamation mark itself.
    EXPECT_EQ(script.Messages()[0].icon, Msg::Icon::Exclamation);
}

} // namespace
