/*
 * Tests the FindValue picker by running it modally and acting on it from a script handler. Choose
 * plays the caller: it puts the start text in the main window's tag and the index name in
 * DialogValues[1], shows the dialog, and reads the result from that same slot. The tests cover
 * type-ahead, the list, refusal, the ways to close, and adding a user through the nested
 * UserProfile dialog. Five users are present at the start of each test.
 */
#include "DialogsFixture.h"

#include "common/FindValue.h"
#include "common/UserProfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

using orvane::FindValue;
using orvane::session;

namespace {

class FindValueTest : public DialogsTest {
protected:
    // The main window is named and loaded first because the picker takes its start text from
    // there. Ids and names sort in the same order, so both indexes list the five users alike.
    void SetUp() override
    {
        DialogsTest::SetUp();
        main.setObjectName("MainForm");
        main.LoadForm();
        addUser("ABB", "Abbott, Jim");
        addUser("ADA", "Adams, Ann");
        addUser("BAK", "Baker, Sue");
        addUser("BRO", "Brown, Tom");
        addUser("CAR", "Carter, Lee");
    }

    // The caller's side: start text in the main window's tag, table and
    // captions on the dialog, the index in slot 1.
    QString Choose(const QString& table, const QString& index, const QString& start,
                   const std::function<void(FindValue&)>& action)
    {
        // The tag and the slot must be set before ShowModal, as the dialog reads them when it
        // starts up. LoadForm comes before the captions, which are written to controls of the
        // loaded form.
        main.SetTag(start);
        FindValue dialog;
        dialog.LoadForm();
        dialog.SetTag(table);
        dialog.fieldname()->setText(index == "PrimaryKey" ? "User Id" : "User Name");
        dialog.SetCaption("Find " + dialog.fieldname()->text());
        // Slot 1 carries the index name in and the chosen key out. A dialog that left it alone
        // would make Choose return "PrimaryKey" or "User Name" as if it were a result.
        session().DialogValues[1] = index;
        script.Dialog("FindValue", [&](QWidget* shown) {
            auto* finder = static_cast<FindValue*>(shown);
            // The first activation is triggered by hand if it has not happened yet; the check
            // keeps it from running twice.
            if (!finder->FirstActivationDone())
                finder->NotifyActivated();
            action(*finder);
        });
        dialog.ShowModal();
        // The key picked, or an empty string when the dialog was closed without a choice.
        return session().DialogValues[1];
    }

    // The shown entries from top to bottom, so that a test can compare the whole list and its
    // order at once.
    static QStringList Listed(const FindValue& f)
    {
        QStringList entries;
        for (int i = 0; i < f.List1()->count(); ++i)
            entries << f.List1()->item(i)->text();
        return entries;
    }

    ui::Form main;
};

TEST_F(FindValueTest, TypeAheadOnTheUserNameIndexCompletesAUniquePrefix)
{
    // Case is ignored when matching, and the completed text takes the spelling of the key: "bR"
    // becomes "Brown, Tom". The added part is selected, so the next key typed replaces it.
    const QString chosen = Choose("Users", "User Name", "", [](FindValue& f) {
        EXPECT_EQ(Listed(f), QStringList({"Abbott, Jim", "Adams, Ann", "Baker, Sue", "Brown, Tom", "Carter, Lee"}));
        // Two names begin with "A": the text stays as typed.
        QTest::keyClicks(f.fieldvalue(), "a");
        EXPECT_EQ(f.fieldvalue()->text(), "a");
        // One listed name begins with "ad": the box is completed to it, and
        // the list runs on from the first key not smaller than the text.
        QTest::keyClicks(f.fieldvalue(), "d");
        EXPECT_EQ(f.fieldvalue()->text(), "Adams, Ann");
        EXPECT_EQ(f.fieldvalue()->selectedText(), "ams, Ann");
        EXPECT_EQ(Listed(f), QStringList({"Adams, Ann", "Baker, Sue", "Brown, Tom", "Carter, Lee"}));
        // Needed before new typing: only the tail "ams, Ann" is selected, so a "b" typed now would
        // give "Adb".
        f.fieldvalue()->clear();
        QTest::keyClicks(f.fieldvalue(), "bR");
        EXPECT_EQ(f.fieldvalue()->text(), "Brown, Tom");
        EXPECT_EQ(f.fieldvalue()->selectedText(), "own, Tom");
        // Beyond the last key the list stays as it was.
        f.fieldvalue()->setText("zzz");
        EXPECT_EQ(Listed(f), QStringList({"Brown, Tom", "Carter, Lee"}));
        f.fieldvalue()->setText("Brown, Tom");
        f.selectf()->click();
    });
    // By name, the result is still the user id.
    EXPECT_EQ(chosen, "BRO");
}

TEST_F(FindValueTest, TypingAWholeIdAfterACompletionEndsOnThatId)
{
    // No other id begins with "l" or "n", so the very first key already completes the text.
    addUser("lchen", "Chen, Li");
    addUser("newuser1", "New User");
    Choose("Users", "PrimaryKey", "", [](FindValue& f) {
        f.fieldvalue()->clear();
        // After "l" the box holds "lchen" with "chen" selected; "c" replaces that tail and the
        // text is completed anew. Repeated for each key, this must end on the id with no letters
        // doubled or left over.
        QTest::keyClicks(f.fieldvalue(), "lchen");
        EXPECT_EQ(f.fieldvalue()->text(), "lchen");
        f.fieldvalue()->clear();
        QTest::keyClicks(f.fieldvalue(), "ne");
        EXPECT_EQ(f.fieldvalue()->text(), "newuser1");
        EXPECT_EQ(f.fieldvalue()->selectedText(), "wuser1");
        f.closef()->click();
    });
}

TEST_F(FindValueTest, StartsFromTheMainWindowsTagAndShowsAtMostFifty)
{
    // Ids are padded to two digits, Z00 to Z59, so that their text order is their number order.
    for (int i = 0; i < 60; ++i)
        addUser(QString("Z%1").arg(i, 2, 10, QChar('0')), QString("Zed %1").arg(i));
    const QString chosen = Choose("Users", "PrimaryKey", "CAR", [](FindValue& f) {
        EXPECT_EQ(f.fieldvalue()->text(), "CAR");
        // From CAR onwards there are 61 keys, but the list stops at 50: CAR and then Z00 to Z48,
        // which puts Z48 at index 49 and Z01 at index 2.
        EXPECT_EQ(f.List1()->count(), 50);
        EXPECT_EQ(f.List1()->item(0)->text(), "CAR");
        EXPECT_EQ(f.List1()->item(49)->text(), "Z48");
        // A click takes the entry; a double click acts as OK.
        QListWidgetItem* item = f.List1()->item(2);
        f.List1()->itemDoubleClicked(item);
    });
    EXPECT_EQ(chosen, "Z01");
}

TEST_F(FindValueTest, AValueThatIsNotThereIsRefusedAndCloseGivesNothing)
{
    const QString chosen = Choose("Users", "PrimaryKey", "", [&](FindValue& f) {
        // The answer has to be waiting before OK is pressed, since the message comes up during the
        // click.
        script.Answer(ui::Msg::Answer::Ok);
        f.fieldvalue()->setText("NOPE");
        f.selectf()->click();
        // A refusal leaves the dialog open for another try; only Close ends it, and the refused
        // text is not returned.
        EXPECT_TRUE(f.IsLoaded());
        f.closef()->click();
    });
    EXPECT_EQ(chosen, "");
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].title, "Select User Id");
    EXPECT_EQ(script.Messages()[0].text, "Invalid selection.\n\nNOPE does not exist in the current table.");
}

TEST_F(FindValueTest, ClosingTheWindowItselfGivesNothingNotTheIndexName)
{
    for (const char* index : {"PrimaryKey", "User Name"}) {
        SCOPED_TRACE(index);
        const QString chosen = Choose("Users", index, "", [&](FindValue& f) {
            // Text in the box does not count as a choice when the window is closed without OK.
            f.fieldvalue()->setText("Z01");
            f.close();
        });
        EXPECT_EQ(chosen, "");
    }
}

TEST_F(FindValueTest, AListTableThatCannotOpenIsReportedOnce)
{
    // No answer is queued for the error, so it is found under Unexpected(). The dialog still opens
    // and can be closed.
    const QString chosen = Choose("Users", "No Such Index", "", [&](FindValue& f) { f.closef()->click(); });
    EXPECT_EQ(chosen, "");
    ASSERT_EQ(script.Unexpected().size(), 1u);
    // Only the fixed start is compared; the text after the blank line is left open.
    EXPECT_TRUE(script.Unexpected()[0].text.startsWith(
        "An error occurred opening the list table: Users with index: No Such Index.\n\n"));
    EXPECT_EQ(script.Unexpected()[0].title, "Open List Table");
    script.Clear();
}

TEST_F(FindValueTest, ANewUserAddedThroughTheProfileBecomesTheResult)
{
    // Two departments, to be found in the profile's drop-down list once it has been opened.
    m_db->Execute("INSERT INTO Departments (Department) VALUES ('FIN')");
    m_db->Execute("INSERT INTO Departments (Department) VALUES ('IT')");
    const QString chosen = Choose("Users", "User Name", "", [&](FindValue& f) {
        // Queued inside the finder's handler, before the add button is pressed, because the
        // profile runs nested in that click.
        script.Dialog("UserProfile", [&](QWidget* shown) {
            auto* profile = static_cast<orvane::UserProfile*>(shown);
            EXPECT_EQ(profile->Caption(), "User Profile");
            // An existing id: the saving error, the form stays with its entries.
            script.Answer(ui::Msg::Answer::Ok);
            profile->UserId()->setText("ABB");
            profile->UserName()->setText("Newman, Ned");
            profile->Savef()->click();
            EXPECT_TRUE(profile->IsLoaded());
            EXPECT_EQ(profile->UserName()->text(), "Newman, Ned");

            // Only the id is replaced; the name is still there from the failed save and goes into
            // the new row.
            profile->UserId()->setText("NEW");
            profile->Department()->showPopup();
            EXPECT_EQ(profile->Department()->count(), 2);
            profile->Department()->setCurrentText("IT");
            profile->TelephoneNo()->setText("555 0101");
            // The apostrophe would end a quoted SQL text early if it were pasted into the
            // statement as it is.
            profile->Comments()->setPlainText("O'Brien's desk");
            profile->EmailAddress()->setText("ned@example.org");
            profile->AutoNotify()->setChecked(true);
            profile->Savef()->click();
        });
        f.addbutton()->click();
    });
    // OK was not pressed in the finder: the saved profile ends it, and the result is the new id
    // although the list ran by name.
    EXPECT_EQ(chosen, "NEW");
    // Only the duplicate id gave a message; the second save is silent.
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(script.Messages()[0].text.startsWith(
        "Unable to save.\n\nAn error occurred while saving the record details: "));
    EXPECT_EQ(script.Messages()[0].title, "Save User Details");

    // Reads the stored row back from the table, not from the form's controls.
    auto row = otherUser()->OpenRecordset("SELECT * FROM Users WHERE UserId = 'NEW'", db::RecordsetType::Snapshot);
    ASSERT_FALSE(row->AtEOF());
    const QStringList expected{"NEW", "Newman, Ned", "IT", "", "", "555 0101", "", "True", "", "", "O'Brien's desk",
                               "ned@example.org"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(row->Text(i), expected[i]) << "column " << i;
    // Text() gives an empty string for null as well, so the loop cannot tell them apart. This
    // field was left blank and must be stored as null.
    EXPECT_TRUE(row->Value(3).isNull());
}

TEST_F(FindValueTest, TheProfileNeedsAnIdAndTheAddButtonIsForUsersOnly)
{
    Choose("Users", "PrimaryKey", "", [&](FindValue& f) {
        script.Dialog("UserProfile", [&](QWidget* shown) {
            auto* profile = static_cast<orvane::UserProfile*>(shown);
            script.Answer(ui::Msg::Answer::Ok);
            profile->Savef()->click();
            // hasFocus() is false in a window that is not active, so the focus is required only
            // when the profile is active.
            EXPECT_TRUE(profile->UserId()->hasFocus() || !profile->isActiveWindow());
            profile->Cancelf()->click();
        });
        f.addbutton()->click();
        EXPECT_TRUE(f.IsLoaded());   // nothing added: the finder stays
        f.closef()->click();
    });
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Unable to save.\n\nYou must supply a user id.");
    // The five users from SetUp: neither the refused save nor Cancel added a row.
    EXPECT_EQ(count("Users"), 5);

    m_db->Execute("INSERT INTO Locations (Location) VALUES ('HQ')");
    const QString chosen = Choose("Locations", "PrimaryKey", "", [](FindValue& f) {
        f.addbutton()->click();   // no profile for other tables
        EXPECT_TRUE(f.IsLoaded());
        // No text was entered, yet OK returns HQ, the one row in the table.
        f.selectf()->click();
    });
    EXPECT_EQ(chosen, "HQ");
}

} // namespace
