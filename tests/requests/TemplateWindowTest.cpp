/*
 * Drives the template window through its own fields, buttons and data controls, then reads the
 * Templates and Templates_Activity tables to see what was stored. Each test starts with the one
 * template and two activities that SetUp inserts. Message boxes and dialogs are met by the
 * fixture's script object, so an answer or dialog handler has to be given before the call that
 * brings the box up. Activities belong to a template by its name alone, which is why renaming and
 * deleting are checked on both tables.
 */
#include "RequestsFixture.h"

#include "common/DeskSettings.h"
#include "common/SendForm.h"
#include "desk/listings/RecordWindows.h"
#include "desk/requests/TActivity.h"
#include "desk/requests/Template.h"
#include "desk/shell/WindowOpeners.h"
#include "common/RecordToolTip.h"
#include "common/IniManager.h"
#include "ui/Grid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <functional>

using orvane::Template;

namespace {

// One template "Printer" with two activities, besides the request fixture.
class TemplateWindowTest : public testsupport::RequestsTest {
protected:
    void SetUp() override
    {
        RequestsTest::SetUp();
        execute("INSERT INTO Templates (TemplateName, Priority, Description) VALUES ('Printer', '2', 'Jammed')");
        // Gives ActNo 1 "Step 1" and ActNo 2 "Step 2", so a description still tells which activity
        // a row was after its number changes.
        for (int n : {1, 2})
            execute("INSERT INTO Templates_Activity (TemplateName, ActNo, Description) VALUES ('Printer', ?, ?)",
                    {n, QString("Step %1").arg(n)});
    }
    // Activation is signalled by hand before a test touches the window, and tests that need a
    // given record still call GoToKey themselves.
    Template& openTemplates()
    {
        Template* w = orvane::ShowTemplateWindow(nullptr);
        w->NotifyActivated();
        return *w;
    }
    // "Name|ActNo|Description" of every template activity in name, number order.
    QStringList templateActivities()
    {
        QStringList rows;
        // There is no filter on the name, so a row left behind under an old template name shows up
        // in the comparison. The fixed order lets tests compare whole lists.
        auto rs = readDb()->OpenRecordset("SELECT TemplateName, ActNo, Description FROM Templates_Activity "
                                          "ORDER BY TemplateName, ActNo");
        for (; !rs->AtEOF(); rs->MoveNext())
            rows << QStringList{rs->Text(0), rs->Text(1), rs->Text(2)}.join("|");
        return rows;
    }
};

TEST_F(TemplateWindowTest, ANewTemplateWithoutANameIsNotStored)
{
    Template& w = openTemplates();
    w.AddNewTemplate();
    // Adding a template fills in the entry date by itself, before anything is typed.
    EXPECT_FALSE(w.EntryDate()->text().isEmpty());
    type(w.Description(), "No name");
    // The answer is queued first because the message box comes up inside SaveTemplate.
    script.Answer(ui::Msg::Answer::Ok);
    EXPECT_FALSE(w.SaveTemplate());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text,
              "Unable to save template.\n\nYou must first enter a name for the current template.");
    EXPECT_EQ(script.Messages()[0].title, "Save Template");
    // Still only "Printer" from SetUp.
    EXPECT_EQ(count("Templates"), 1);
    // Named, it saves and shows the saved caption.
    type(w.TemplateName(), "Network");
    // The refused save leaves the new record open with its description, so typing a name is enough
    // for the second try to store "No name".
    EXPECT_TRUE(w.SaveTemplate());
    EXPECT_EQ(w.Data1()->Caption(), "Template Network saved.");
    EXPECT_EQ(scalar("SELECT Description FROM Templates WHERE TemplateName = 'Network'"), "No name");
}

TEST_F(TemplateWindowTest, RenamingAndDeletingATemplateTakeItsActivitiesAlong)
{
    Template& w = openTemplates();
    ASSERT_TRUE(w.GoToKey("Printer"));
    EXPECT_EQ(w.TDBGrid1()->model()->rowCount(), 2);
    // With the old name selected, the typed text replaces it instead of joining it.
    w.TemplateName()->selectAll();
    type(w.TemplateName(), "Laser printer");
    ASSERT_TRUE(w.SaveTemplate());
    // Both activity rows must carry the new name, as the name is their only tie to the template.
    EXPECT_EQ(templateActivities(), (QStringList{"Laser printer|1|Step 1", "Laser printer|2|Step 2"}));
    EXPECT_EQ(count("Templates", "TemplateName = 'Printer'"), 0);

    script.Answer(ui::Msg::Answer::Yes);
    w.DeleteTemplate();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Deleting template: Laser printer from database.\n\nAre you sure?");
    EXPECT_EQ(count("Templates"), 0);
    EXPECT_EQ(templateActivities(), QStringList{});
}

TEST_F(TemplateWindowTest, ActivitiesAreAddedAfterTheLastAndRenumberedOnDelete)
{
    Template& w = openTemplates();
    ASSERT_TRUE(w.GoToKey("Printer"));
    // The handler runs while the click below is still being handled, so it must be registered
    // first and has to close the dialog's work itself by pressing SaveDetails.
    script.Dialog("TActivity", [](QWidget* shown) {
        auto* dialog = static_cast<orvane::TActivity*>(shown);
        // The highest number so far is 2, so the new activity is offered 3.
        EXPECT_EQ(dialog->ActivityNo()->text(), "3");
        EXPECT_EQ(dialog->TemplateName()->text(), "Printer");
        dialog->Description()->setPlainText("Step 3");
        dialog->Duration()->setText("1.5h");
        dialog->SaveDetails()->click();
    });
    w.ActivityButton(0)->click();
    EXPECT_EQ(templateActivities(), (QStringList{"Printer|1|Step 1", "Printer|2|Step 2", "Printer|3|Step 3"}));
    // The typed "1.5h" is stored as the bare number 1.5.
    EXPECT_EQ(scalar("SELECT Duration FROM Templates_Activity WHERE ActNo = 3"), "1.5");

    // Asked first; No keeps the activity.
    w.Data2()->MoveFirst();
    // Going to the first row and then one further picks "Step 2", wherever the add left the
    // current row.
    w.Data2()->MoveNext();
    answerNoToTheActivityDelete(w.ActivityButton(2));
    EXPECT_EQ(templateActivities(), (QStringList{"Printer|1|Step 1", "Printer|2|Step 2", "Printer|3|Step 3"}));

    // The row is picked anew, so the second delete does not depend on where the refused one left
    // the grid.
    w.Data2()->MoveFirst();
    w.Data2()->MoveNext();
    script.Answer(ui::Msg::Answer::Yes);
    w.ActivityButton(2)->click();
    // "Step 2" is gone and "Step 3" moves from number 3 to 2, leaving no gap.
    EXPECT_EQ(templateActivities(), (QStringList{"Printer|1|Step 1", "Printer|2|Step 3"}));
}

TEST_F(TemplateWindowTest, ActivityButtonsTellWhatIsMissing)
{
    // The button numbers are 0 for add, 1 for edit and 2 for delete; newTemplate chooses between
    // an unsaved template and the stored "Empty".
    struct Case {
        const char* name;
        bool newTemplate;
        int button;
        const char* title;
        const char* firstLine;
    };
    const std::vector<Case> cases{
        {"add to an unsaved template", true, 0, "Add Activity to Template", "Unable to add new activity."},
        {"edit with none selected", false, 1, "Edit Template Activity",
         "Unable to edit activity.  There are no activities currently selected."},
        {"delete with none selected", false, 2, "Delete Template Activity",
         "Unable to delete activity.  There are no activities currently selected."},
    };
    // A stored template without activities gives edit and delete nothing to work on.
    execute("INSERT INTO Templates (TemplateName) VALUES ('Empty')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Template& w = openTemplates();
        if (c.newTemplate)
            w.AddNewTemplate();
        else
            ASSERT_TRUE(w.GoToKey("Empty"));
        script.Answer(ui::Msg::Answer::Ok);
        w.ActivityButton(c.button)->click();
        ASSERT_EQ(script.Messages().size(), 1u);
        EXPECT_EQ(script.Messages()[0].title, c.title);
        // Only the text before the first blank line is compared; a message without one is compared
        // whole.
        EXPECT_EQ(script.Messages()[0].text.section("\n\n", 0, 0), c.firstLine);
        // Undoing drops the unsaved template of the first case, and clearing the script lets the
        // next case again expect exactly one message.
        w.UndoChanges();
        script.Clear();
    }
    EXPECT_EQ(count("Templates_Activity"), 2);
}

TEST_F(TemplateWindowTest, SendMessageOpensTheMessageWindowOnTheTemplate)
{
    // The desk settings outlive the window, so the old value is kept here and put back after the
    // click.
    const auto preview = orvane::deskSettings().ApplicationPreview;
    orvane::deskSettings().ApplicationPreview = 1;
    Template& w = openTemplates();
    ASSERT_TRUE(w.GoToKey("Printer"));
    QString subject;
    bool local = false;
    // The handler copies what it sees into locals, so the checks can wait until the setting is
    // restored.
    script.Dialog("SendForm", [&](QWidget* shown) {
        auto* form = static_cast<orvane::SendForm*>(shown);
        subject = form->SubjectText()->text();
        local = form->DeliveryOption(0)->isChecked();
    });
    w.toolbutton(5)->click();
    orvane::deskSettings().ApplicationPreview = preview;
    EXPECT_EQ(subject, "Template: Printer");
    EXPECT_TRUE(local);
    EXPECT_EQ(count("Templates"), 1);
}

TEST_F(TemplateWindowTest, TheMenuAndTheListingsReachTheWindow)
{
    // Registration comes first, since both lookups below search for what it adds.
    orvane::RegisterTemplateWindows();
    EXPECT_NE(orvane::FindWindowOpener("Template"), nullptr);
    const orvane::RecordWindowLink* link = orvane::FindRecordWindow("Template");
    ASSERT_NE(link, nullptr);
    ui::Form* form = link->load();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "Template");
    EXPECT_EQ(form->windowTitle(), "Manage Templates");
}

} // namespace

namespace {

TEST_F(TemplateWindowTest, ClosingOnANewTemplateWithoutANameDropsItQuietly)
{
    Template& w = openTemplates();
    w.AddNewTemplate();
    type(w.Description(), "Half done");
    w.UnloadForm();
    // No answer is scripted: closing drops the nameless template without the message that
    // SaveTemplate shows for the same state.
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_EQ(count("Templates"), 1);
}

TEST_F(TemplateWindowTest, ActivityButtonsHaveTheirTipsAndTheGridKeepsItsLayout)
{
    Template& w = openTemplates();
    orvane::RecordToolTip* tips = w.findChild<orvane::RecordToolTip*>();
    ASSERT_TRUE(tips);
    const std::pair<int, const char*> cases[] = {
        {0, " Add activity for current template"},
        {1, " Edit current template activity"},
        {2, " Delete current template activity"},
    };
    for (const auto& [button, caption] : cases) {
        // Hiding first clears the tip of the previous button, so each caption comes from its own
        // Arm call.
        tips->HideTip();
        tips->Arm(w.ActivityButton(button), 10, 10);
        EXPECT_EQ(tips->Caption(tips->Kind()), caption);
    }
    tips->HideTip();

    // First shown, the description is the wide column; a column the user
    // made wider is as wide when the window is opened again.
    ui::Grid* grid = w.TDBGrid1();
    const int description = grid->ColumnIndex("Description");
    ASSERT_GE(description, 0);
    // The tolerance of 20 accepts widths from 3180 to 3220.
    EXPECT_NEAR(grid->ColumnWidth(description), 3200, 20);
    EXPECT_NEAR(grid->ColumnWidth(grid->ColumnIndex("ActNo")), 750, 20);
    grid->SetColumnWidth(description, 4321);
    // Closing the window stores the widths, so the stored value is checked before the window is
    // opened again.
    w.UnloadForm();
    EXPECT_FALSE(orvane::ReadIniValue("Templates_Activity", "Widths", "S").isEmpty());
    Template& again = openTemplates();
    EXPECT_NEAR(again.TDBGrid1()->ColumnWidth(description), 4321, 20);
}

TEST_F(TemplateWindowTest, ARenameStoredByAMoveOrTheCloseTakesTheActivitiesAlong)
{
    // A second template gives the move case another record in the table.
    execute("INSERT INTO Templates (TemplateName, Description) VALUES ('Network', 'Down')");
    // Each case is one way to get a typed name stored; closes says whether that way has already
    // unloaded the window.
    const struct {
        const char* road;
        std::function<void(Template&)> store;
        bool closes;
    } cases[] = {
        {"save", [](Template& w) { ASSERT_TRUE(w.SaveTemplate()); }, false},
        {"move to the last", [](Template& w) { w.Data1()->NavigationButton(ui::DataAction::MoveLast)->click(); }, false},
        {"close", [](Template& w) { w.UnloadForm(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        Template& w = openTemplates();
        ASSERT_TRUE(w.GoToKey("Printer"));
        w.TemplateName()->selectAll();
        type(w.TemplateName(), "Laser");
        c.store(w);
        EXPECT_EQ(count("Templates", "TemplateName = 'Laser'"), 1);
        EXPECT_EQ(count("Templates", "TemplateName = 'Printer'"), 0);
        EXPECT_EQ(templateActivities(), (QStringList{"Laser|1|Step 1", "Laser|2|Step 2"}));
        EXPECT_TRUE(script.Messages().empty());
        // The window is closed before the tables are changed behind it, so the next case opens on
        // fresh data.
        if (!c.closes)
            w.UnloadForm();
        execute("UPDATE Templates SET TemplateName = 'Printer' WHERE TemplateName = 'Laser'");
        // No condition is needed, because the only activities are the two that were just renamed.
        execute("UPDATE Templates_Activity SET TemplateName = 'Printer'");
    }
}

} // namespace
