/*
 * Runs the MsgDest dialog through scripted clicks and checks its captions and the string it leaves
 * in session slot DialogValues[1]. A click script is queued under the dialog's name, ShowModal
 * runs it, and the slot is read afterwards.
 */
#include "MailFixture.h"

#include "common/MsgDest.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

class MsgDestTest : public MailWindowTest {};

TEST_F(MsgDestTest, ResultOfEachWayOut)
{
    struct Row {
        const char* name;
        int option;        // -1: none chosen
        bool ok;
        QString expected;
    };
    const std::vector<Row> rows = {
        {"user", 0, true, QStringLiteral("0")},
        {"escalation list", 2, true, QStringLiteral("2")},
        {"other", 3, true, QStringLiteral("3")},
        {"OK without a choice", -1, true, QString()},
        {"Cancel after a choice", 1, false, QString()},
    };
    for (const Row& row : rows) {
        // Holds a value that no row expects, so a dialog that left the slot untouched would fail,
        // even on the rows expecting an empty string.
        orvane::session().DialogValues[1] = QStringLiteral("stale");
        auto* dialog = new orvane::MsgDest;
        dialog->LoadForm();
        // The caption is altered after loading, yet the first row still expects "0": the result is
        // the option's index, not its text.
        dialog->SendOption(0)->setText(dialog->SendOption(0)->text() + QStringLiteral(" [U1]"));
        script.Dialog(QStringLiteral("MsgDest"), [&](QWidget* w) {
            auto* d = static_cast<orvane::MsgDest*>(w);
            if (row.option >= 0)
                d->SendOption(row.option)->click();
            (row.ok ? d->OkButton() : d->CancelButton())->click();
        });
        dialog->ShowModal();
        EXPECT_EQ(orvane::session().DialogValues[1], row.expected) << row.name;
    }
}

TEST_F(MsgDestTest, Captions)
{
    auto* dialog = new orvane::MsgDest;
    dialog->LoadForm();
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Select Message Destination"));
    EXPECT_EQ(dialog->SendOption(1)->text(), QStringLiteral("&Person who has been allocated the request"));
    EXPECT_EQ(dialog->findChild<QRadioButton*>(QStringLiteral("SendOption(2)"))->text(),
              QStringLiteral("People on the &escalation list"));
    dialog->UnloadForm();
}

} // namespace
