/*
 * Tests request templates from their stored rows up to the request window. Some tests call the
 * template functions directly on the database; others drive an SRequest, with message boxes and
 * the pick list answered by a script prepared beforehand. A template reaches a request in two
 * steps: its filled columns go into the record on screen at once, while its activities are added
 * at the next save, numbered after the request's own. The stored rows are then read back by SQL to
 * see what was really saved.
 */
#include "RequestsFixture.h"

#include "common/DeskSettings.h"
#include "common/SelList.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/requests/RequestTemplates.h"
#include "ui/Grid.h"

#include <QPushButton>

using orvane::SRequest;
namespace requests = orvane::requests;

namespace {

// Two templates: "Printer" (request type, priority 2, a description, a No
// in NotifyUser, 0 hours, an empty status and two activities) and "Bare"
// (nothing filled, no activities).
class RequestTemplatesTest : public testsupport::RequestsTest {
protected:
    void SetUp() override
    {
        RequestsTest::SetUp();
        // The settings are shared by the whole process, so a default template set by one test
        // would reach the next one if TearDown did not put this back.
        m_savedDefault = orvane::deskSettings().DefaultTemplate;
        execute("INSERT INTO Templates (TemplateName, EntryDate, RequestType, Priority, Status, Description, "
                "NotifyUser, HoursWorked, WorkGroup) VALUES ('Printer', #1/5/2026#, 'HW', '2', '', "
                "'Printer jammed', False, 0, 'NET')");
        execute("INSERT INTO Templates (TemplateName) VALUES ('Bare')");
        // Number 5 goes in before 2, with gaps around them, so that a copy in number order differs
        // from one in order of entry and new numbers differ from copied ones.
        addTemplateActivity("Printer", 5, "Check paper path", 0.5);
        addTemplateActivity("Printer", 2, "Power cycle", 0.25);
    }
    void TearDown() override
    {
        orvane::deskSettings().DefaultTemplate = m_savedDefault;
        RequestsTest::TearDown();
    }
    void addTemplateActivity(const QString& name, int actNo, const QString& description, double hours)
    {
        // Every template activity is charged at 40, so Printer's 0.5 and 0.25 hours make 0.75
        // hours and $30.00, the totals the window tests expect.
        execute("INSERT INTO Templates_Activity (TemplateName, ActNo, WorkGroup, Personnel, Description, Duration, "
                "ChargeRate) VALUES (?, ?, 'NET', 'Bob', ?, ?, 40)",
                {name, actNo, description, hours});
    }
    void addActivity(int requestNo, int actNo, const QString& description)
    {
        // Duration and rate stay Null, so a request's own activities add nothing to its hours and
        // cost.
        execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description) VALUES (?, ?, ?)",
                {requestNo, actNo, description});
    }
    // "ActNo|Description|Personnel|Duration|Date/Time" in number order.
    QStringList activities(int requestNo)
    {
        QStringList rows;
        auto rs = readDb()->OpenRecordset(
            "SELECT ActNo, Description, Personnel, Duration, [Date/Time] FROM Request_Activities "
            "WHERE RequestNo = ? ORDER BY ActNo",
            db::RecordsetType::Snapshot, {requestNo});
        // Null columns read as empty text, so a row with only a description ends in bare bars, as
        // in "1|own|||".
        for (; !rs->AtEOF(); rs->MoveNext())
            rows << QStringList{rs->Text(0), rs->Text(1), rs->Text(2), rs->Text(3), rs->Text(4)}.join("|");
        return rows;
    }
    QString m_savedDefault;
};

TEST_F(RequestTemplatesTest, OnlyTheFilledColumnsOfATemplateAreRead)
{
    const auto values = requests::ReadTemplate(*openDb(), "Printer");
    ASSERT_TRUE(values.has_value());
    QStringList read;
    for (const auto& v : *values)
        read << QString("%1 %2").arg(v.position).arg(v.column);
    // The empty Status and every Null column are left out; No and 0 count,
    // and a yes/no column always holds one of its two values.
    EXPECT_EQ(read, (QStringList{"2 RequestType", "5 Priority", "7 Description", "16 NotifyUser", "17 DownFlag",
                                 "19 WorkGroup", "32 HoursWorked"}));

    const auto bare = requests::ReadTemplate(*openDb(), "Bare");
    ASSERT_TRUE(bare.has_value());
    // Even a template with nothing filled yields its two yes/no columns, so it can be told from a
    // missing one, which yields no value at all.
    ASSERT_EQ(bare->size(), 2u);
    EXPECT_EQ((*bare)[0].column, "NotifyUser");
    EXPECT_EQ((*bare)[1].column, "DownFlag");
    EXPECT_FALSE(requests::ReadTemplate(*openDb(), "Nowhere").has_value());
}

TEST_F(RequestTemplatesTest, ASavedRequestChangesOnlyInTheTemplatesColumns)
{
    // Status is empty in the template and Contact is not filled there, so both must survive;
    // Priority is filled there and must change from 3 to 2.
    execute("UPDATE Current_Requests SET Status = 'Hold', Contact = 'Dee', Priority = '3' WHERE RequestNo = 2");
    const QString requested = scalar("SELECT Requested FROM Current_Requests WHERE RequestNo = 2");
    auto database = openDb();
    auto rs = database->OpenRecordset("SELECT * FROM Current_Requests WHERE RequestNo = 2",
                                      db::RecordsetType::Dynaset);
    // This only fills the fields of the current row; storing them is left to the caller's
    // Update().
    requests::ApplyTemplate(*rs, *requests::ReadTemplate(*database, "Printer"));
    rs->Update();
    rs.reset();
    // The first three values come from the template, the last three are the request's own.
    EXPECT_EQ(scalar("SELECT Priority & '|' & Description & '|' & RequestType & '|' & Status & '|' & Contact & '|' "
                     "& Personnel FROM Current_Requests WHERE RequestNo = 2"),
              "2|Printer jammed|HW|Hold|Dee|Bob");
    EXPECT_EQ(scalar("SELECT Requested FROM Current_Requests WHERE RequestNo = 2"), requested);
}

TEST_F(RequestTemplatesTest, ActivitiesAreNumberedAfterTheRequestsOwn)
{
    struct Case {
        const char* name;
        std::vector<int> existing;
        QStringList expected;
    };
    // The template's numbers 2 and 5 only decide the order. With 1 and 3 present the highest is 3,
    // so the copies become 4 and 5 and the gap at 2 stays open.
    const std::vector<Case> cases{
        {"none yet", {},
         {"1|Power cycle|Bob|0.25|", "2|Check paper path|Bob|0.5|"}},
        {"a gap below the highest", {1, 3},
         {"1|own 1|||", "3|own 3|||", "4|Power cycle|Bob|0.25|", "5|Check paper path|Bob|0.5|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the rows of the one before, which would raise the highest
        // number.
        execute("DELETE FROM Request_Activities");
        for (int n : c.existing)
            addActivity(1, n, QString("own %1").arg(n));
        // The result is the number of activities copied, 0 for a template that has none.
        EXPECT_EQ(requests::CopyTemplateActivities(*openDb(), "Printer", 1), 2);
        EXPECT_EQ(activities(1), c.expected);
    }
    EXPECT_EQ(requests::CopyTemplateActivities(*openDb(), "Bare", 2), 0);
    EXPECT_EQ(count("Request_Activities", "RequestNo = 2"), 0);
}

TEST_F(RequestTemplatesTest, ATemplateNameWithQuotesIsMatchedAsTyped)
{
    // The doubled quote is SQL's way of writing one, so the stored name is O'Neil "*".
    execute("INSERT INTO Templates (TemplateName, Priority) VALUES ('O''Neil \"*\"', '3')");
    addTemplateActivity("O'Neil \"*\"", 1, "Quoted", 1);
    // A name with the same start, whose activity must not come along: quotes and star have to be
    // matched as plain characters.
    addTemplateActivity("O'Neil x", 1, "Not this", 1);
    EXPECT_EQ(requests::CopyTemplateActivities(*openDb(), "O'Neil \"*\"", 3), 1);
    EXPECT_EQ(activities(3), QStringList{"1|Quoted|Bob|1|"});
    // The values come in column order, and Priority stands before the two yes/no columns, so it is
    // the first one.
    EXPECT_EQ(requests::ReadTemplate(*openDb(), "O'Neil \"*\"")->at(0).value, "3");
}

TEST_F(RequestTemplatesTest, ADefaultTemplateFillsANewRequestAndItsFirstSaveGetsTheActivities)
{
    // Spaces around the name in the settings are dropped when it is read.
    orvane::deskSettings().DefaultTemplate = " Printer ";
    EXPECT_EQ(requests::DefaultTemplate(orvane::deskSettings()), "Printer");
    orvane::deskSettings().DefaultTemplate = "Printer";
    SRequest& w = open();
    w.AddNewRequest();
    EXPECT_EQ(w.Priority()->currentText(), "2");
    EXPECT_EQ(w.Description()->toPlainText(), "Printer jammed");
    EXPECT_EQ(w.WorkGroup()->currentText(), "NET");
    // The template has no such column among its values, so the new record fills this one itself.
    EXPECT_FALSE(w.Requested()->text().isEmpty());
    ASSERT_TRUE(w.SaveRequest());
    // The highest request of the fixture is 3.
    EXPECT_EQ(w.RequestNo()->text(), "4");
    EXPECT_EQ(scalar("SELECT Priority & '|' & RequestType & '|' & Description FROM Current_Requests "
                     "WHERE RequestNo = 4"),
              "2|HW|Printer jammed");
    EXPECT_EQ(activities(4), (QStringList{"1|Power cycle|Bob|0.25|", "2|Check paper path|Bob|0.5|"}));
    // The copied activities' hours and cost (40 an hour) are the request's.
    EXPECT_EQ(w.HoursWorked()->text(), "0.75");
    EXPECT_EQ(w.TotalCost()->text(), "$30.00");
    // The activities belong to the first save only; a second save that copied them again would
    // leave 4 rows.
    type(w.Description(), " again");
    ASSERT_TRUE(w.SaveRequest());
    EXPECT_EQ(count("Request_Activities"), 2);
}

TEST_F(RequestTemplatesTest, ADefaultTemplateThatNamesNoTemplateLeavesTheNewRequestEmpty)
{
    // A name that matches no template must not stop the new request: it starts empty, can be saved
    // and gets no activities.
    orvane::deskSettings().DefaultTemplate = "Gone";
    SRequest& w = open();
    w.AddNewRequest();
    EXPECT_EQ(w.Priority()->currentText(), "");
    EXPECT_FALSE(w.Requested()->text().isEmpty());
    type(w.Description(), "Typed");
    ASSERT_TRUE(w.SaveRequest());
    EXPECT_EQ(count("Request_Activities"), 0);
}

// The pick list answered by a test: the named template chosen, or Cancel.
TEST_F(RequestTemplatesTest, SelectTemplateAsksOnASavedRequestAndActsOnTheAnswer)
{
    // pick has three meanings: null when no list may appear, an empty text when the list is shown
    // and cancelled, and otherwise the template to choose.
    struct Case {
        const char* name;
        ui::Msg::Answer answer;
        const char* pick;   // nullptr: the list is not shown
        bool adds;
        QString description;
    };
    const std::vector<Case> cases{
        {"cancel changes nothing", ui::Msg::Answer::Cancel, nullptr, false, "Request 3"},
        {"no applies to the request on screen", ui::Msg::Answer::No, "Printer", false, "Printer jammed"},
        {"yes and a cancelled list leaves a bare new record", ui::Msg::Answer::Yes, "", true, ""},
        {"yes applies to a new record", ui::Msg::Answer::Yes, "Printer", true, "Printer jammed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SRequest& w = open();
        // Goes to request 3, whose own description has to be still there after Cancel.
        w.Data1()->MoveLast();
        // The answer and the list's handler must be in place before SelectTemplate(), which asks
        // and shows the list within that one call.
        script.Answer(c.answer);
        if (c.pick)
            script.Dialog("SelList", [&](QWidget* shown) {
                auto* list = static_cast<orvane::SelList*>(shown);
                // The list may not have had its first activation yet when the script gets it; it
                // is given here, but not a second time.
                if (!list->FirstActivationDone())
                    list->NotifyActivated();
                EXPECT_EQ(list->windowTitle(), "Select Template for Request Registration");
                if (QString(c.pick).isEmpty()) {
                    list->Cancelf()->click();
                    return;
                }
                // Select takes the row the list stands on, so the row is found first. The name
                // goes into the criterion as it is, which suits only names without a quote.
                list->Data1()->FindFirst(QString("[TemplateName]='%1'").arg(c.pick));
                list->Selectf()->click();
            });
        w.SelectTemplate();
        // Exactly one question for each case; the checks below read the first entry and need it to
        // exist.
        ASSERT_EQ(script.Messages().size(), 1u);
        EXPECT_EQ(script.Messages()[0].title, "Show Templates");
        EXPECT_EQ(script.Messages()[0].text,
                  "Templates are normally used to log new requests.\n\n"
                  "Do you want to register a new request using a pre-defined template?");
        EXPECT_EQ(script.Messages()[0].buttons, ui::Msg::Buttons::YesNoCancel);
        EXPECT_EQ(w.IsNewRecord(), c.adds);
        EXPECT_EQ(w.Description()->toPlainText(), c.description);
        // Drops the unsaved template values or the new record, and clears the messages, so that
        // the next case again counts from one.
        w.UndoChanges();
        script.Clear();
    }
}

TEST_F(RequestTemplatesTest, ATemplateChosenForASavedRequestAddsItsActivitiesAfterTheOwnOnesAtTheSave)
{
    // An activity already there, so that the template's two have to start at 2.
    addActivity(3, 1, "own");
    SRequest& w = open();
    w.Data1()->MoveLast();
    ASSERT_EQ(w.RequestNo()->text(), "3");
    // No means that the template is applied to the request on screen and not to a new one.
    script.Answer(ui::Msg::Answer::No);
    script.Dialog("SelList", [](QWidget* shown) {
        auto* list = static_cast<orvane::SelList*>(shown);
        if (!list->FirstActivationDone())
            list->NotifyActivated();
        list->Data1()->FindFirst("[TemplateName]='Printer'");
        list->Selectf()->click();
    });
    w.SelectTemplate();
    ASSERT_TRUE(w.SaveRequest());
    EXPECT_EQ(activities(3),
              (QStringList{"1|own|||", "2|Power cycle|Bob|0.25|", "3|Check paper path|Bob|0.5|"}));
    // The request's own activity has no duration, so only the copied 0.25 and 0.5 hours count.
    EXPECT_EQ(w.HoursWorked()->text(), "0.75");
    EXPECT_EQ(w.TotalCost()->text(), "$30.00");
    // Cy stays, because the template names no person for the request; the Bob above belongs to the
    // copied activities.
    EXPECT_EQ(scalar("SELECT Description & '|' & Personnel FROM Current_Requests WHERE RequestNo = 3"),
              "Printer jammed|Cy");
}

TEST_F(RequestTemplatesTest, AbandonedTemplateActivitiesDoNotGoToAnotherRequest)
{
    orvane::deskSettings().DefaultTemplate = "Printer";
    SRequest& w = open();
    w.AddNewRequest();
    // Undoing the new record must also forget the activities waiting for its save; otherwise the
    // next save, of an existing request, would take them.
    w.UndoChanges();
    ASSERT_FALSE(w.IsNewRecord());
    const QString shown = w.RequestNo()->text();
    type(w.Description(), " edited");
    ASSERT_TRUE(w.SaveRequest());
    EXPECT_EQ(count("Request_Activities"), 0) << shown.toStdString();
}

TEST_F(RequestTemplatesTest, DeletingOrRenamingATemplateTakesItsActivitiesAlong)
{
    // Gives Bare an activity that has to survive the deletion of Printer and then follow the new
    // name.
    addTemplateActivity("Bare", 1, "Kept", 1);
    EXPECT_TRUE(requests::DeleteTemplate(*openDb(), "Printer"));
    EXPECT_EQ(count("Templates", "TemplateName = 'Printer'"), 0);
    EXPECT_EQ(count("Templates_Activity", "TemplateName = 'Printer'"), 0);
    EXPECT_FALSE(requests::DeleteTemplate(*openDb(), "Printer"));

    requests::RenameTemplate(*openDb(), "Bare", "Bare 2");
    EXPECT_EQ(count("Templates", "TemplateName = 'Bare 2'"), 1);
    // Printer's activities are gone by now, so the single row left can be read without a
    // condition.
    EXPECT_EQ(scalar("SELECT TemplateName & '|' & Description FROM Templates_Activity"), "Bare 2|Kept");

    // A name already taken is refused, and the activities stay where they were.
    execute("INSERT INTO Templates (TemplateName) VALUES ('Taken')");
    // Template and activities are renamed together or not at all; activities moved alone would end
    // up under the other template's name.
    EXPECT_THROW(requests::RenameTemplate(*openDb(), "Bare 2", "Taken"), db::Error);
    EXPECT_EQ(scalar("SELECT TemplateName FROM Templates_Activity"), "Bare 2");
    EXPECT_FALSE(openDb()->InTransaction());
}

TEST_F(RequestTemplatesTest, DeletingATemplateActivityNumbersTheRestAgain)
{
    addTemplateActivity("Printer", 9, "Last", 1);   // 2, 5, 9
    // Counted from the highest number, 9, and not from the three rows; a template without
    // activities starts at 1.
    EXPECT_EQ(requests::NextTemplateActNo(*openDb(), "Printer"), 10);
    EXPECT_EQ(requests::NextTemplateActNo(*openDb(), "Bare"), 1);
    EXPECT_TRUE(requests::DeleteTemplateActivity(*openDb(), "Printer", 5));
    // Two rows with lowest number 1 and highest 2 leave no gap: 2 became 1 and 9 became 2.
    EXPECT_EQ(scalar("SELECT Count(*) & '|' & Min(ActNo) & '|' & Max(ActNo) FROM Templates_Activity"), "2|1|2");
    EXPECT_EQ(scalar("SELECT Description FROM Templates_Activity WHERE ActNo = 2"), "Last");
    // A number that is not there is reported by the result, not by an exception.
    EXPECT_FALSE(requests::DeleteTemplateActivity(*openDb(), "Printer", 7));
}

} // namespace
