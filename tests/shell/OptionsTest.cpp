/*
 * Drives the Options dialog through its widgets and checks where each choice ends up: the INI
 * file, the in-memory deskSettings(), the session or the database. A test hands runDialog a lambda
 * that finds controls by object name, sets them and clicks savef or cancelf. Once runDialog has
 * returned, the test reads the stores, and some tests open a second dialog to see the values shown
 * again. Saving can raise a warning, so a test either avoids that combination of boxes or scripts
 * the answer beforehand.
 */
#include "ShellFixture.h"

#include "common/SurveyOption.h"
#include "desk/shell/Options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace orvane;

namespace {

class OptionsTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The base step comes first because it writes the INI entries and closes the fixture's own
        // database handle before LoadSettings and openDb run.
        ShellTest::SetUp();
        LoadSettings();
        Session& s = session();
        s.DatabasePath = dataFolder();
        s.LoginUserId = "admin";
        // With -1 the dialog shows MandatorySurvey and saves it; the test for a missing right puts
        // 0 here instead.
        s.TablesAccess = -1;
        s.AppDatabase = openDb();
        execute("INSERT INTO Templates (TemplateName) VALUES ('Printer')");
        execute("INSERT INTO Templates (TemplateName) VALUES ('Password Reset')");
    }
    // Opens the dialog, lets act work on it, and leaves it as act did.
    void runDialog(const std::function<void(QWidget*)>& act)
    {
        // The script has to know the dialog before ShowModal, because one it was not told about
        // fails the test.
        script.Dialog("Options", act);
        Options dialog;
        dialog.ShowModal();
    }
    // The name must match the Qt object name exactly: findChild returns null for an unknown one,
    // and the callers use the result at once.
    static QCheckBox* box(QWidget* dialog, const char* name) { return dialog->findChild<QCheckBox*>(name); }
};

// Every check box, the key it is written to, and its section.
struct CheckKey {
    const char* box;
    const char* section;
    const char* key;
};
// MandatorySurvey has no row because its value is kept in the database and read with
// GetSurveyRequired, not under an INI key.
const CheckKey kCheckKeys[] = {
    {"ShortMail", "mail", "ShortMessage"},
    {"SendActivity", "mail", "IncludeActivity"},
    {"PreviewMailApp", "mail", "ApplicationPreview"},
    {"PreviewMailMail", "mail", "MailPreview"},
    {"AutoRespondMsg", "mail", "AutoRespondMsg"},
    {"HideTBar", "Orvane", "HideToolBar"},
    {"LookupFormsFlag", "Orvane", "LookupForms"},
    {"ShowDividerLines", "Orvane", "ShowDividers"},
    {"ShowActivities", "Help Desk", "ShowActivities"},
    {"LoadRequestList", "Help Desk", "AutoLoadRequestList"},
    {"SelectContactTab", "Help Desk", "AutoSelectContactTab"},
    {"BlankActivityDates", "Help Desk", "ClearActivityDates"},
    {"ItemPrintOption(0)", "Inventory", "ShowConnections"},
    {"ItemPrintOption(1)", "Inventory", "ShowSubItems"},
    {"ItemPrintOption(2)", "Inventory", "ShowHistory"},
    {"ItemPrintOption(3)", "Inventory", "ShowCurrent"},
    {"RequisBudgetItems", "Purchasing", "ShowRequisBudgets"},
    {"OrderBudgetItems", "Purchasing", "ShowOrderBudgets"},
    {"SurveyOption", "Orvane", "UserSurvey"},
};

TEST_F(OptionsTest, SaveWritesEveryKeyAndTheDialogReadsThemBack)
{
    // Tick every box in turn on its own: a key written to the wrong place
    // or a box shown from the wrong value shows up as a mismatch.
    for (const CheckKey& tick : kCheckKeys) {
        SCOPED_TRACE(tick.box);
        runDialog([&](QWidget* dialog) {
            // Both references point into the same array, so equal addresses mean the same row.
            // When tick is the HideTBar row, HideToolBar must read 1 and the other eighteen keys
            // 0.
            for (const CheckKey& c : kCheckKeys)
                box(dialog, c.box)->setChecked(&c == &tick);
            // Most passes save with SurveyOption off. Requiring the survey as well would raise the
            // warning, and a message box that was not scripted fails the test.
            box(dialog, "MandatorySurvey")->setChecked(false);
            dialog->findChild<QRadioButton*>("EMailType(1)")->setChecked(true);
            dialog->findChild<QComboBox*>("TemplateList")->setEditText("Printer");
            dialog->findChild<QPushButton*>("savef")->click();
        });
        for (const CheckKey& c : kCheckKeys)
            EXPECT_EQ(ReadIniValue(c.section, c.key, "A"), &c == &tick ? "1" : "0") << c.key;
        EXPECT_EQ(ReadIniValue("mail", "MailType", "A"), "VIM");
        EXPECT_EQ(ReadIniValue("Help Desk", "DefaultTemplate", "A"), "Printer");

        // A new Options object carries over no widget state, so what it shows comes from the saved
        // values. It is left through cancelf so that looking does not write again.
        runDialog([&](QWidget* dialog) {
            for (const CheckKey& c : kCheckKeys)
                EXPECT_EQ(box(dialog, c.box)->isChecked(), &c == &tick) << c.box;
            EXPECT_TRUE(dialog->findChild<QRadioButton*>("EMailType(1)")->isChecked());
            EXPECT_EQ(dialog->findChild<QComboBox*>("TemplateList")->currentText(), "Printer");
            dialog->findChild<QPushButton*>("cancelf")->click();
        });
    }
    // The save must also update the settings in memory; the test never calls LoadSettings after
    // its dialogs.
    EXPECT_EQ(deskSettings().MailType, "VIM");
    EXPECT_EQ(deskSettings().DefaultTemplate, "Printer");
}

TEST_F(OptionsTest, EachMailTypeIsWrittenAndShownAgain)
{
    const std::pair<const char*, const char*> types[] = {
        {"EMailType(0)", "MAPI"}, {"EMailType(1)", "VIM"}, {"EMailType(2)", ""}};
    for (const auto& [option, written] : types) {
        SCOPED_TRACE(option);
        runDialog([&](QWidget* dialog) {
            dialog->findChild<QRadioButton*>(option)->setChecked(true);
            dialog->findChild<QPushButton*>("savef")->click();
        });
        // The section is spelled Mail here and mail in the other tests, so both spellings must
        // reach the same key.
        EXPECT_EQ(ReadIniValue("Mail", "MailType", "A"), written);
        EXPECT_EQ(deskSettings().MailType, written);
        runDialog([&](QWidget* dialog) {
            EXPECT_TRUE(dialog->findChild<QRadioButton*>(option)->isChecked());
            dialog->findChild<QPushButton*>("cancelf")->click();
        });
    }
}

TEST_F(OptionsTest, UserIdIsWrittenButTheSessionKeepsItsUser)
{
    runDialog([&](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLabel*>("DBLocation")->text(), dataFolder());
        dialog->findChild<QLineEdit*>("OVWSUser")->setText("newuser");
        dialog->findChild<QRadioButton*>("EMailType(2)")->setChecked(true);
        dialog->findChild<QPushButton*>("savef")->click();
    });
    EXPECT_EQ(ReadIniValue("Orvane", "NetUser", "A"), "newuser");
    EXPECT_EQ(ReadIniValue("mail", "MailType", "A"), "");
    // NetUser in the file has changed from the admin written by the fixture to newuser, but the
    // running session must keep the user and folder it started with.
    EXPECT_EQ(session().LoginUserId, "admin");
    EXPECT_EQ(session().DatabasePath, dataFolder());
}

TEST_F(OptionsTest, BothPreviewsSetShowOnlyTheMailSystemsAndSaveThat)
{
    WriteIniValue("mail", "ApplicationPreview", "1");
    WriteIniValue("mail", "MailPreview", "1");
    // SetUp has already loaded the settings, so they are loaded again to take in the two values
    // just written.
    LoadSettings();
    runDialog([&](QWidget* dialog) {
        EXPECT_FALSE(box(dialog, "PreviewMailApp")->isChecked());
        EXPECT_TRUE(box(dialog, "PreviewMailMail")->isChecked());
        // Uses click rather than setChecked, because only click emits the clicked signal as a user
        // would. Application and mail preview go from 0 and 1 to 1 and 0, and the second click
        // brings them back to 0 and 1, which is what gets saved.
        box(dialog, "PreviewMailApp")->click();
        EXPECT_FALSE(box(dialog, "PreviewMailMail")->isChecked());
        box(dialog, "PreviewMailMail")->click();
        dialog->findChild<QPushButton*>("savef")->click();
    });
    EXPECT_EQ(ReadIniValue("mail", "ApplicationPreview", "A"), "0");
    EXPECT_EQ(ReadIniValue("mail", "MailPreview", "A"), "1");
}

TEST_F(OptionsTest, CancelWritesNothing)
{
    runDialog([&](QWidget* dialog) {
        // The box is changed first so that an unwanted save would leave a 1 in the file.
        box(dialog, "HideTBar")->setChecked(true);
        dialog->findChild<QPushButton*>("cancelf")->click();
    });
    EXPECT_EQ(ReadIniValue("Orvane", "HideToolBar", "A"), "");
}

TEST_F(OptionsTest, TheSurveyRuleIsSavedByAnAdministrator)
{
    runDialog([&](QWidget* dialog) {
        EXPECT_FALSE(box(dialog, "MandatorySurvey")->isHidden());
        // Ticked together with the rule, so that the save raises no warning.
        box(dialog, "SurveyOption")->setChecked(true);
        box(dialog, "MandatorySurvey")->setChecked(true);
        dialog->findChild<QPushButton*>("savef")->click();
    });
    EXPECT_EQ(GetSurveyRequired(*session().AppDatabase), -1);
}

TEST_F(OptionsTest, WithoutTheRightTheSurveyRuleIsHiddenAndKept)
{
    // The rule starts switched on, so a save that wrote the cleared box would show up as a changed
    // value.
    SetSurveyRequired(*session().AppDatabase, -1);
    session().TablesAccess = 0;   // as in a continued session
    runDialog([&](QWidget* dialog) {
        EXPECT_TRUE(box(dialog, "MandatorySurvey")->isHidden());
        box(dialog, "SurveyOption")->setChecked(true);
        // setChecked works on a hidden widget too, so the box really differs from the stored rule
        // when savef is clicked.
        box(dialog, "MandatorySurvey")->setChecked(false);
        dialog->findChild<QPushButton*>("savef")->click();
    });
    EXPECT_EQ(GetSurveyRequired(*session().AppDatabase), -1);
}

TEST_F(OptionsTest, DroppingTheSurveyButtonWhileItIsRequiredWarns)
{
    const QString warning =
        "WARNING: you have indicated that you dont want the operator to have access to the user survey function, "
        "but the user survey results are required before a request can be closed.\n\n"
        "You will not be able to close any service requests if you leave the options as they are.";
    // Cancel has to come first: deskSettings() carries over between passes, and an earlier OK
    // would already have set HideToolBar to 1.
    for (const auto answer : {ui::Msg::Answer::Cancel, ui::Msg::Answer::Ok}) {
        // Drops the previous pass's message, so that the count below covers this pass alone.
        script.Clear();
        script.Answer(answer);
        // Taken inside the lambda, because the dialog object is gone once runDialog returns.
        bool stillOpen = false;
        runDialog([&](QWidget* dialog) {
            box(dialog, "SurveyOption")->setChecked(false);
            box(dialog, "MandatorySurvey")->setChecked(true);
            box(dialog, "HideTBar")->setChecked(true);
            dialog->findChild<QPushButton*>("savef")->click();
            stillOpen = dialog->isVisible();
        });
        // Stops the test here if there is no message, since the next lines index the first one.
        ASSERT_EQ(script.Messages().size(), 1u);
        EXPECT_EQ(script.Messages()[0].text, warning);
        EXPECT_EQ(script.Messages()[0].title, "Set Options");
        EXPECT_EQ(stillOpen, answer == ui::Msg::Answer::Cancel);
        // Written before the question either way; applied only after OK.
        EXPECT_EQ(ReadIniValue("Orvane", "HideToolBar", "A"), "1");
        EXPECT_EQ(deskSettings().HideToolBar, answer == ui::Msg::Answer::Ok ? 1 : 0);
    }
}

} // namespace
