/*
 * Drives the Activity dialog modally against a test database and checks both what its boxes show
 * and which rows end up stored. The fixture seeds request 42 with two activities, and dialog()
 * prepares a form as its caller would: load it, tag it with mode and numbers, propose an
 * allocation and lend it the activity list. Each test registers a script before calling ShowModal;
 * the script activates the form, works its boxes and finishes by clicking save or cancel, so that
 * the modal call can return. Stored values are then read back with separate queries rather than
 * from the form.
 */
#include "desk/requests/Activity.h"
#include "desk/requests/RequestActivities.h"
#include "desk/requests/RequestCost.h"
#include "db/JetValue.h"
#include "support/WorkstationTest.h"

#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace orvane;

namespace {

// Request 42 with two activities; people and groups to choose from.
class ActivityDialogTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so without this check
        // the inserts would run against a session that was never prepared.
        if (HasFatalFailure())
            return;
        openSession(QStringLiteral("desk"));
        execute("INSERT INTO Work_Groups (WorkGroup, GroupName) VALUES ('HW', 'Hardware')");
        execute("INSERT INTO Work_Groups (WorkGroup, GroupName) VALUES ('NET', 'Network')");
        execute("INSERT INTO Personnel (Name, WorkGroup) VALUES ('Bob Smith', 'HW')");
        execute("INSERT INTO Personnel (Name, WorkGroup) VALUES ('Nia Net', 'NET')");
        // The amounts feed the totals in the add test: 1.5 hours at 10 and 2 hours at 20 make 3.5
        // hours and 55 in cost.
        execute("INSERT INTO Request_Activities (RequestNo, ActNo, [Date/Time], Description, Duration, ChargeRate) "
                "VALUES (42, 1, '2024-06-03 10:00:00', 'Looked at it', 1.5, 10)");
        execute("INSERT INTO Request_Activities (RequestNo, ActNo, [Date/Time], Description, Duration, ChargeRate) "
                "VALUES (42, 2, '2024-06-03 11:00:00', 'Ordered parts', 2, 20)");
        reopenList();
    }
    // Opens a fresh recordset over the activities of request 42. The assignment replaces the
    // previous one, so no dialog may still be working with the pointer it was lent.
    void reopenList()
    {
        list = m_db->OpenRecordset(requests::ActivityListSql(), db::RecordsetType::Dynaset, {42});
    }
    // The dialog as the request window hands it over.
    QPointer<Activity> dialog(const QString& mode, int actNo, const QString& workGroup = {}, const QString& person = {})
    {
        // QPointer becomes null by itself when the form is deleted, which lets a test ask after
        // ShowModal whether the form still exists.
        QPointer<Activity> d = new Activity;
        d->LoadForm();
        d->SetTag(mode);
        d->RequestNo()->SetTag(QStringLiteral("42"));
        d->ActivityNo()->SetTag(QString::number(actNo));
        d->SetProposedAllocation(workGroup, person);
        // The form gets a bare pointer while the fixture keeps ownership, so list has to outlive
        // the dialog.
        d->SetCallerList(list.get());
        session().DialogValues[10] = QStringLiteral("Current");
        return d;
    }
    // Runs the first activation only if it has not happened yet, so a script works the same
    // whether or not the window system has already activated the form. The cast is unchecked: the
    // widget must be an Activity.
    static void activate(QWidget* w)
    {
        auto* form = static_cast<Activity*>(w);
        if (!form->FirstActivationDone())
            form->NotifyActivated();
    }
    // Reads one stored value of request 42 afresh. A column name cannot be a query parameter, so
    // it is placed in the text within brackets, while the activity number is bound.
    QString cell(int actNo, const QString& column)
    {
        return scalar(QStringLiteral("SELECT [%1] FROM Request_Activities WHERE RequestNo=42 AND ActNo=?").arg(column),
                      {actNo});
    }

    // Stands in for the request window's activity list; the edit test positions it, and the add
    // test computes the cost from it.
    std::unique_ptr<db::Recordset> list;
};

} // namespace

TEST_F(ActivityDialogTest, AddProposesAndStoresTheNextActivity)
{
    deskSettings().ClearActivityDates = 0;
    const int next = requests::NextActNo(*m_db, 42);
    ASSERT_EQ(next, 3);
    // The proposed group deliberately disagrees with the seeded one: Bob Smith belongs to HW, so
    // the group shown later reveals which source was used.
    auto d = dialog(QStringLiteral("Add"), next, QStringLiteral("NET"), QStringLiteral("Bob Smith"));
    script.Dialog(QStringLiteral("Activity"), [&](QWidget* w) {
        activate(w);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Request Activity Details"));
        EXPECT_EQ(d->RequestNo()->text(), QStringLiteral("42"));
        EXPECT_EQ(d->ActivityNo()->text(), QStringLiteral("3"));
        // The exact moment of opening is unknown to the test, so it only requires text that parses
        // as a date.
        EXPECT_TRUE(db::jet::ParseDate(d->DateTime()->text()).has_value()) << d->DateTime()->text().toStdString();
        // The person's own work group wins over the request's.
        EXPECT_EQ(d->WorkGroup()->currentText(), QStringLiteral("HW"));
        const QString today = db::jet::Format(QDateTime::currentDateTime(), QStringLiteral("Short Date"));
        EXPECT_EQ(d->Scheduled()->text(), today);
        EXPECT_EQ(d->Completed()->text(), today);
        d->Description()->SetText(QStringLiteral("Fitted the new roller"));
        d->Duration()->setText(QStringLiteral("0.5"));
        d->ChargeRate()->setText(QStringLiteral("30"));
        d->SaveDetails()->click();
    });
    d->ShowModal();
    // Deleted and merely unloaded both count as closed. The null test comes first so that IsLoaded
    // is not called on a deleted form.
    EXPECT_TRUE(d.isNull() || !d->IsLoaded());
    EXPECT_EQ(cell(3, "Description"), QStringLiteral("Fitted the new roller"));
    EXPECT_EQ(cell(3, "WorkGroup"), QStringLiteral("HW"));
    EXPECT_EQ(cell(3, "Personnel"), QStringLiteral("Bob Smith"));
    reopenList();
    // The new row adds 0.5 hours at 30, so hours are 1.5 + 2 + 0.5 = 4.00 and cost is 15 + 40 + 15
    // = 70.00.
    const auto totals = requests::CalculateRequestCost(*list);
    EXPECT_EQ(totals.hoursText, QStringLiteral("4.00"));
    EXPECT_EQ(totals.costText, QStringLiteral("$70.00"));
}

TEST_F(ActivityDialogTest, ClearedDatesStartEmpty)
{
    deskSettings().ClearActivityDates = 1;
    auto d = dialog(QStringLiteral("Add"), 3, QStringLiteral("HW"), QString());
    script.Dialog(QStringLiteral("Activity"), [&](QWidget* w) {
        activate(w);
        EXPECT_TRUE(d->Scheduled()->text().isEmpty());
        EXPECT_TRUE(d->Completed()->text().isEmpty());
        EXPECT_EQ(d->WorkGroup()->currentText(), QStringLiteral("HW"));
        d->Cancelf()->click();
    });
    d->ShowModal();
    EXPECT_EQ(count("Request_Activities", "RequestNo=42"), 2) << "a cancelled add stores nothing";
}

TEST_F(ActivityDialogTest, EditChangesTheCallersCurrentActivity)
{
    // Editing applies to the record the caller's list stands on, so the list must be on activity 2
    // before the dialog opens.
    list->MoveLast();
    auto d = dialog(QStringLiteral("Edit"), 2);
    script.Dialog(QStringLiteral("Activity"), [&](QWidget* w) {
        activate(w);
        EXPECT_EQ(d->ActivityNo()->text(), QStringLiteral("2"));
        EXPECT_EQ(d->Description()->Text(), QStringLiteral("Ordered parts"));
        d->Duration()->setText(QStringLiteral("3"));
        d->SaveDetails()->click();
    });
    d->ShowModal();
    EXPECT_EQ(cell(2, "Duration"), QStringLiteral("3"));
    // The untouched first row and the unchanged count show that the save updated one row and
    // neither spilled over nor added another.
    EXPECT_EQ(cell(1, "Duration"), QStringLiteral("1.5"));
    EXPECT_EQ(count("Request_Activities", "RequestNo=42"), 2);
}

TEST_F(ActivityDialogTest, LostFocusRules)
{
    auto d = dialog(QStringLiteral("Add"), 3);
    script.Dialog(QStringLiteral("Activity"), [&](QWidget* w) {
        activate(w);
        struct Amount {
            const char* typed;
            const char* shown;
        };
        // The leading number is kept, trailing text is dropped and the result has two decimals:
        // "2.5 hours" gives 2.50 and 1.234 gives 1.23. Text without a number, or no text, gives
        // 0.00.
        const Amount amounts[] = {{"abc", "0.00"}, {"2.5 hours", "2.50"}, {"", "0.00"}, {"12", "12.00"}, {"1.234", "1.23"}};
        for (const Amount& a : amounts) {
            // The box needs the focus first, because the rule runs when focus moves on to
            // ChargeRate; setting the text alone does not trigger it.
            d->Duration()->setFocus();
            d->Duration()->setText(QString::fromLatin1(a.typed));
            d->ChargeRate()->setFocus();
            EXPECT_EQ(d->Duration()->text(), QString::fromLatin1(a.shown)) << a.typed;
        }

        // "." in Scheduled is today, a typed date is re-formatted.
        d->Scheduled()->setFocus();
        d->Scheduled()->setText(QStringLiteral("."));
        d->Completed()->setFocus();
        EXPECT_EQ(d->Scheduled()->text(), db::jet::Format(QDateTime::currentDateTime(), QStringLiteral("Short Date")));
        // Completed already has the focus from the step before. The 24-hour time 14:30 has to come
        // back as 2:30:00 PM, so the time part survives the re-formatting.
        d->Completed()->setText(QStringLiteral("2024-06-05 14:30"));
        d->Scheduled()->setFocus();
        EXPECT_EQ(d->Completed()->text(), QStringLiteral("6/5/2024 2:30:00 PM"));

        // An empty date and time is refused.
        script.Answer(ui::Msg::Answer::Ok);
        d->DateTime()->setFocus();
        d->DateTime()->clear();
        d->Description()->setFocus();
        const auto shown = script.Messages();
        // Exactly one message also proves that the corrections made earlier in this script were
        // silent.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, QStringLiteral("The entered date/time is invalid.  Please try again."));
        EXPECT_EQ(shown[0].title, QStringLiteral("Validate Date Field"));
        d->Cancelf()->click();
    });
    d->ShowModal();
}

// The date boxes show the longest date and time whole, not cut at the right.
TEST_F(ActivityDialogTest, DateBoxesShowAWholeDateAndTime)
{
    auto d = dialog(QStringLiteral("Add"), 3);
    script.Dialog(QStringLiteral("Activity"), [&](QWidget* w) {
        activate(w);
        const QString longest = QStringLiteral("12/28/2026 12:59:59 PM");
        for (ui::BoundText* box : {d->Scheduled(), d->Completed()}) {
            box->setText(longest);
            // With the cursor at the end, the box would scroll to show the end of the text and
            // hide a cut at the left. Position 0 pins the start in view.
            box->setCursorPosition(0);
            // The point lies three pixels inside the right edge. The position found there equals
            // the text length only if the whole text ends before it.
            const QPoint rightEdge(box->width() - 3, box->height() / 2);
            EXPECT_EQ(box->cursorPositionAt(rightEdge), longest.size()) << box->objectName().toStdString();
        }
        d->Cancelf()->click();
    });
    d->ShowModal();
}

// A store the database refuses keeps the dialog open with what was typed.
TEST_F(ActivityDialogTest, FailedSaveKeepsTheDialogOpen)
{
    auto d = dialog(QStringLiteral("Add"), 2);   // number 2 is taken
    script.Dialog(QStringLiteral("Activity"), [&](QWidget* w) {
        activate(w);
        d->Description()->SetText(QStringLiteral("Collides"));
        script.Answer(ui::Msg::Answer::Ok);
        d->SaveDetails()->click();
        ASSERT_FALSE(d.isNull());
        EXPECT_TRUE(d->IsLoaded());
        EXPECT_EQ(d->Description()->Text(), QStringLiteral("Collides"));
        const auto shown = script.Messages();
        ASSERT_EQ(shown.size(), 1u);
        // Only the opening of the message is compared, since the database's own error text follows
        // the blank line.
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("An error occurred while trying to save record details.\n\n")))
            << shown[0].text.toStdString();
        EXPECT_EQ(shown[0].title, QStringLiteral("Save Activity"));
        // The failed save left the modal dialog running, so it takes a cancel to let ShowModal
        // return.
        d->Cancelf()->click();
    });
    d->ShowModal();
    EXPECT_EQ(cell(2, "Description"), QStringLiteral("Ordered parts"));
}
