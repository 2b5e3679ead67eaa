/*
 * Checks that archiving moves completed requests to Archived_Requests, that restoring brings them
 * back, and that a run which fails moves nothing. SetUp stores eleven requests on known days, so a
 * test can name the numbers a date range must catch. Some tests work the Archive window through
 * its boxes and buttons, with the script answering its messages; others call ArchiveRange and
 * RestoreRange directly with an observer. Tables are read back through a connection of the test's
 * own, so the comparisons see what a run has really saved.
 */
#include "AdminFixture.h"

#include "db/JetValue.h"
#include "desk/shell/Archive.h"
#include "desk/shell/ArchiveRequests.h"
#include "desk/shell/CustomFields.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace orvane;

namespace {

// Day one of the data; the ranges in the tests are counted from it.
const QDate kDay(2025, 3, 10);

class ArchiveTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        // Logged over five days, two a day; number 9 at the last minute of
        // 12 March, number 10 at the first of 13 March.
        for (int i = 1; i <= 8; ++i)
            addRequest("Completed_Requests", i, QDateTime(kDay.addDays((i - 1) / 2), QTime(9 + i, 15)));
        // By day the numbers are now 1 and 2 on the 10th, 3 and 4 on the 11th, 5, 6 and 9 on the
        // 12th, and 7, 8 and 10 on the 13th once the next line has run.
        addRequest("Completed_Requests", 9, QDateTime(kDay.addDays(2), QTime(23, 59, 59)));
        addRequest("Completed_Requests", 10, QDateTime(kDay.addDays(3), QTime(0, 0)));
        // addRequest always writes a date, so number 11 is stored with one and loses it in the
        // update that follows. No range may catch it.
        addRequest("Completed_Requests", 11, QDateTime(kDay, QTime(12, 0)));
        otherDb()->Execute("UPDATE Completed_Requests SET Requested = Null WHERE RequestNo = 11");
    }
    Archive* openArchive()
    {
        auto* form = new Archive;
        form->SetDeleteOnUnload(true);
        form->ShowModeless();
        return form;
    }
    static QString shortDate(const QDate& d)
    {
        return db::jet::Format(QDateTime(d, QTime()), QStringLiteral("Short Date"));
    }
    static void setDates(Archive* form, const QString& start, const QString& end)
    {
        form->findChild<QLineEdit*>("StartDate")->setText(start);
        form->findChild<QLineEdit*>("EndDate")->setText(end);
    }
    static void setDates(Archive* form, const QDate& start, const QDate& end)
    {
        setDates(form, shortDate(start), shortDate(end));
    }
    static QPushButton* button(Archive* form, const char* name) { return form->findChild<QPushButton*>(name); }
    // The request numbers of a table in ascending order, since rows sorts by the first column. A
    // cell is written as type, colon, value, so the number is what follows the colon; a Null cell
    // has no colon and would give 0.
    QList<int> numbers(const QString& table)
    {
        QList<int> out;
        for (const auto& row : rows(table))
            out << QString::fromStdString(row[0]).section(QLatin1Char(':'), 1).toInt();
        return out;
    }
};

// Archives the 11th and 12th, which hold five requests, and restores them.
TEST_F(ArchiveTest, ArchivingARangeAndRestoringItGivesBackTheSameRows)
{
    const auto before = rows("Completed_Requests");
    Archive* form = openArchive();
    setDates(form, kDay.addDays(1), kDay.addDays(2));
    button(form, "Archive")->click();
    EXPECT_EQ(form->StatusText(), "Archiving process complete. 5 requests archived...");
    EXPECT_EQ(numbers("Archived_Requests"), (QList<int>{3, 4, 5, 6, 9}));
    EXPECT_EQ(numbers("Completed_Requests"), (QList<int>{1, 2, 7, 8, 10, 11}));
    // Column for column, the archived rows are the completed ones.
    const auto archived = rows("Archived_Requests");
    // Rows are matched by their first cell, the request number, and then compared in full, types
    // included.
    for (const auto& row : archived) {
        const auto original = std::find_if(before.begin(), before.end(), [&](const auto& r) { return r[0] == row[0]; });
        ASSERT_NE(original, before.end());
        EXPECT_EQ(row, *original) << "request " << row[0];
    }

    // The restore asks for a wider range than was archived and must still report five, because the
    // archive holds no others.
    setDates(form, kDay, kDay.addDays(4));
    button(form, "Restore")->click();
    EXPECT_EQ(form->StatusText(), "Restore process complete. 5 requests restored...");
    // Compares the whole table, so a change to a request outside the range would show as well.
    EXPECT_EQ(rows("Completed_Requests"), before);
    EXPECT_EQ(count("Archived_Requests"), 0);
    EXPECT_TRUE(button(form, "Archive")->isEnabled());
}

TEST_F(ArchiveTest, OneDayRangeTakesTheLastMinuteAndNeverARequestWithoutADate)
{
    // Overrides nothing, so the run gets the base class's own answers.
    struct NullObserver : ArchiveObserver {} observer;
    // The range is the single day of the 12th. It must take 9, at 23:59:59, and leave 10, which is
    // at midnight and belongs to the 13th.
    EXPECT_EQ(ArchiveRange(appDb(), {kDay.addDays(2), kDay.addDays(2)}, observer), 3);
    EXPECT_EQ(numbers("Archived_Requests"), (QList<int>{5, 6, 9}));
    // Two centuries catch the seven requests that still have a date: 1, 2, 3, 4, 7, 8 and 10.
    // Number 11 stays.
    EXPECT_EQ(ArchiveRange(appDb(), {QDate(1900, 1, 1), QDate(2100, 1, 1)}, observer), 7);
    EXPECT_EQ(numbers("Completed_Requests"), QList<int>{11});
}

TEST_F(ArchiveTest, TheFirstRunBuildsTheArchiveTableWithTheCustomColumns)
{
    otherDb()->DeleteTable("Archived_Requests");
    // The column is added under the name of Current_Requests but must reach Completed_Requests
    // too, or the update below would fail.
    AddCustomColumn(appDb(), "Current_Requests", {"CostCentre", db::FieldType::Text, 20, false});
    otherDb()->Execute("UPDATE Completed_Requests SET CostCentre = 'CC-' & RequestNo");

    Archive* form = openArchive();
    setDates(form, kDay, kDay);
    // The archive table does not exist at this point; the run has to build it before it can move a
    // row.
    button(form, "Archive")->click();
    const db::TableDef completed = otherDb()->GetTableDef("Completed_Requests");
    const db::TableDef archive = otherDb()->GetTableDef("Archived_Requests");
    ASSERT_EQ(archive.fields.size(), completed.fields.size());
    // Order counts here: field i of the archive must be field i of the completed table.
    for (size_t i = 0; i < archive.fields.size(); ++i) {
        EXPECT_EQ(archive.fields[i].name, completed.fields[i].name);
        EXPECT_EQ(archive.fields[i].type, completed.fields[i].type);
        EXPECT_EQ(archive.fields[i].size, completed.fields[i].size);
        EXPECT_EQ(archive.fields[i].required, completed.fields[i].required);
    }
    ASSERT_TRUE(archive.primaryKey());
    EXPECT_EQ(archive.primaryKey()->name, "PrimaryKey");
    EXPECT_EQ(archive.primaryKey()->fields, QStringList{"RequestNo"});
    EXPECT_EQ(numbers("Archived_Requests"), (QList<int>{1, 2}));
    // Row 1 is request 2, and cell 37 is the one after the 37 standard columns, so this is the
    // custom column and its value has moved along with the row.
    EXPECT_EQ(rows("Archived_Requests")[1][37], "QString:CC-2");
}

TEST_F(ArchiveTest, AFailedArchiveRunMovesNothing)
{
    // Number 6 is archived already: the run stops there, and the rows of
    // the range visited before it stay in Completed_Requests as well.
    addRequest("Archived_Requests", 6, QDateTime(kDay, QTime(8, 0)));
    // Taken after the clash is set up and before the run, so equality afterwards means that rows
    // already visited came back.
    const auto before = rows("Completed_Requests");
    Archive* form = openArchive();
    setDates(form, kDay, kDay.addDays(4));
    script.Answer(ui::Msg::Answer::Ok);
    button(form, "Archive")->click();
    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Archive Requests");
    EXPECT_EQ(asked[0].icon, ui::Msg::Icon::None);
    EXPECT_TRUE(asked[0].text.startsWith("An error ocurred while archiving requests ("));
    EXPECT_TRUE(asked[0].text.endsWith(QString(" (%1).  Archive process stopped.").arg(db::err::DuplicateKey)));
    EXPECT_EQ(rows("Completed_Requests"), before);
    // The one row left is the one the test put there itself.
    EXPECT_EQ(numbers("Archived_Requests"), QList<int>{6});
    // The run must also have closed its transaction; left open, it would take in whatever this
    // connection does next.
    EXPECT_FALSE(appDb().InTransaction());
}

// The mirror of the failed archive run: the rows are archived first, then one of them is made
// impossible to restore.
TEST_F(ArchiveTest, AFailedRestoreRunMovesNothing)
{
    struct NullObserver : ArchiveObserver {} observer;
    ArchiveRange(appDb(), {kDay, kDay.addDays(4)}, observer);
    // The completed table now refuses request 7's empty contact: the
    // restore of 1..6 before it goes back too.
    otherDb()->Execute("UPDATE Archived_Requests SET Contact = Null WHERE RequestNo = 7");
    // Set only after the archiving, so that the rule meets the rows on their way back.
    otherDb()->SetFieldRequired("Completed_Requests", "Contact", true);
    const auto archivedBefore = rows("Archived_Requests");

    Archive* form = openArchive();
    setDates(form, kDay, kDay.addDays(4));
    script.Answer(ui::Msg::Answer::Ok);
    button(form, "Restore")->click();
    // The message ends with the error number, which shows that the run stopped at the required
    // field and not for another reason.
    EXPECT_EQ(AskedMessages(script).back(),
              QString("Response Requests|And error ocurred while restoring requests (%1).  Archive process stopped.")
                  .arg(db::err::FieldRequired));
    EXPECT_EQ(rows("Archived_Requests"), archivedBefore);
    EXPECT_EQ(numbers("Completed_Requests"), QList<int>{11});
}

// Restores two numbers that exist in both tables, once with consent and once without.
TEST_F(ArchiveTest, ANumberAlreadyCompletedIsReplacedOnlyWhenTheOperatorSaysSo)
{
    struct NullObserver : ArchiveObserver {} observer;
    ArchiveRange(appDb(), {kDay, kDay}, observer);
    const auto archived = rows("Archived_Requests");
    // Both numbers come back to Completed_Requests in another form meanwhile.
    addRequest("Completed_Requests", 1, QDateTime(kDay.addDays(9), QTime(9, 0)));
    addRequest("Completed_Requests", 2, QDateTime(kDay.addDays(9), QTime(9, 0)));
    // Rows come in number order, so index 1 is request 2, the one the operator will refuse to
    // replace.
    const auto second = rows("Completed_Requests")[1];

    Archive* form = openArchive();
    setDates(form, kDay, kDay);
    // The answers are used in the order given: Yes for request 1, No for request 2.
    script.Answer(ui::Msg::Answer::Yes).Answer(ui::Msg::Answer::No);
    button(form, "Restore")->click();
    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "Request 1 already exists in Completed Requests table.\n\nReplace with archived request?");
    EXPECT_EQ(asked[0].title, "Replace Completed Request");
    EXPECT_EQ(asked[0].buttons, ui::Msg::Buttons::YesNo);
    EXPECT_EQ(asked[0].icon, ui::Msg::Icon::Question);
    EXPECT_EQ(form->StatusText(), "Restore process complete. 1 requests restored...");

    // Request 1 now equals its archived form, while request 2 keeps the newer one and its archived
    // row stays in the archive. The run counts only the first as restored.
    EXPECT_EQ(rows("Completed_Requests")[0], archived[0]);
    EXPECT_EQ(rows("Completed_Requests")[1], second);
    EXPECT_EQ(numbers("Archived_Requests"), QList<int>{2});
}

// While the question is on the screen the run must hold no lock that keeps others from saving. The
// observer plays the other user: it writes through a second connection from inside the question.
TEST_F(ArchiveTest, AnotherUserSavesWhileTheReplaceQuestionWaits)
{
    struct NullObserver : ArchiveObserver {} observer;
    ArchiveRange(appDb(), {kDay, kDay}, observer);
    addRequest("Completed_Requests", 1, QDateTime(kDay.addDays(9), QTime(9, 0)));

    db::Database::Options quick;
    // A short wait, so that a locked database shows up as a failed save after a tenth of a second
    // and does not hold up the test.
    quick.busyTimeoutMs = 100;
    auto other = db::Database::Open(dbFile(), quick);
    struct Answering : ArchiveObserver {
        db::Database* other = nullptr;
        int failedSaves = 0;
        bool ReplaceCompleted(qint64) override
        {
            // Both saves share one try, so a question adds at most one to failedSaves. The error
            // is counted here and checked after the run, not thrown through RestoreRange.
            try {
                other->Execute("UPDATE Users SET UserName = 'saved meanwhile' WHERE UserId = 'u1'");
                other->Execute("INSERT INTO Logins (UserName, SessionId) VALUES ('someone', '123456789012')");
            } catch (const db::Error&) {
                ++failedSaves;
            }
            return true;
        }
    } answering;
    answering.other = other.get();
    // Request 1 is replaced and request 2 simply comes back, which makes two.
    EXPECT_EQ(RestoreRange(appDb(), {kDay, kDay}, answering), 2);
    EXPECT_EQ(answering.failedSaves, 0);
    // The other user's new row must still be there after the run has finished.
    EXPECT_EQ(count("Logins"), 1);
    other->Close();
}

// Mixes one replaced number with three new ones, to show that the question about number 2 does not
// make the run skip or lose its neighbours.
TEST_F(ArchiveTest, AReplacedNumberAmongNewOnesRestoresEveryRowOfTheRange)
{
    struct NullObserver : ArchiveObserver {} observer;
    const auto before = rows("Completed_Requests");
    ArchiveRange(appDb(), {kDay, kDay.addDays(1)}, observer);
    // Number 2 is completed again in another form; 1, 3 and 4 are not.
    addRequest("Completed_Requests", 2, QDateTime(kDay.addDays(9), QTime(9, 0)));

    Archive* form = openArchive();
    setDates(form, kDay, kDay.addDays(1));
    // One answer is enough, since only number 2 is in both tables; a second question would fail
    // the test.
    script.Answer(ui::Msg::Answer::Yes);
    button(form, "Restore")->click();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(form->StatusText(), "Restore process complete. 4 requests restored...");
    // The archived form of number 2 has taken the place of the newer one, so the table is just as
    // it was at the start.
    EXPECT_EQ(rows("Completed_Requests"), before);
    EXPECT_EQ(count("Archived_Requests"), 0);
}

// Records what a run reports to its observer and checks the order of the texts and the course of
// the percentages.
TEST_F(ArchiveTest, ARunTellsItsStepsAndFillsTheBarToAHundred)
{
    struct Recorder : ArchiveObserver {
        QStringList statuses;
        QList<int> progress;
        void Status(const QString& text) override { statuses << text; }
        void Progress(int percent) override { progress << percent; }
    } recorder;
    ArchiveRange(appDb(), {kDay, kDay.addDays(4)}, recorder);
    EXPECT_EQ(recorder.statuses, (QStringList{"Opening source table...", "Opening target table...",
                                              "Archiving selected requests...",
                                              "Archiving process complete. 10 requests archived..."}));
    // Must hold before the entry second from the end is read below.
    ASSERT_GE(recorder.progress.size(), 3);
    EXPECT_EQ(recorder.progress.front(), 0);
    // The run ends with -1, which is no percentage, so the last real value is the one before it.
    EXPECT_EQ(recorder.progress.back(), -1);
    // Moved rows leave the table: the bar is full before the last row.
    EXPECT_EQ(recorder.progress[recorder.progress.size() - 2], 100);
    // The closing -1 is left out of the comparison; up to there the bar may stand still but not go
    // back.
    EXPECT_TRUE(std::is_sorted(recorder.progress.begin(), recorder.progress.end() - 1));

    Recorder back;
    RestoreRange(appDb(), {kDay, kDay.addDays(4)}, back);
    // value gives an empty string when the list is too short, so a missing text fails the
    // comparison and does not stop the program.
    EXPECT_EQ(back.statuses.value(2), "Restoring selected requests...");
    EXPECT_EQ(back.statuses.back(), "Restore process complete. 10 requests restored...");
}

// One pair of date box texts and the outcome expected. The label becomes part of the test's name,
// so it has to be unique and made of letters and digits.
struct DatesCase {
    const char* label;
    const char* start;
    const char* end;
    const char* refusal;  // nullptr: accepted
};

class ArchiveDatesTest : public ArchiveTest, public ::testing::WithParamInterface<DatesCase> {};

TEST_P(ArchiveDatesTest, CheckArchiveDates)
{
    const DatesCase& c = GetParam();
    Archive* form = openArchive();
    setDates(form, c.start, c.end);
    // An answer is prepared only where a refusal is expected. A box in an accepted case therefore
    // fails the test.
    if (c.refusal)
        script.Answer(ui::Msg::Answer::Ok);
    EXPECT_EQ(form->CheckArchiveDates(), c.refusal == nullptr);
    if (c.refusal) {
        EXPECT_EQ(AskedMessages(script).back(), QStringLiteral("Process Archive|") + c.refusal);
        EXPECT_EQ(script.Messages().back().icon, ui::Msg::Icon::None);
    }
}

// Dates with slashes are read month first: 3/9/2025 is 9 March, one day before 10 March, and so
// refused as an end date. Equal dates make a valid range of one day, and the two boxes may use
// different forms. Text that is no date gets the same message as an empty box.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ArchiveDatesTest,
    ::testing::Values(DatesCase{"Equal", "3/10/2025", "3/10/2025", nullptr},
                      DatesCase{"InOrder", "3/10/2025", "2025-04-01", nullptr},
                      DatesCase{"EmptyStart", "", "3/10/2025", "Unable to process.  You must supply a start date and end date."},
                      DatesCase{"EmptyEnd", "3/10/2025", "", "Unable to process.  You must supply a start date and end date."},
                      DatesCase{"NoDate", "soon", "3/10/2025", "Unable to process.  You must supply a start date and end date."},
                      DatesCase{"EndBeforeStart", "3/10/2025", "3/9/2025", "Unable to process.  Invalid end date for operation."}),
    [](const auto& info) { return std::string(info.param.label); });

// Calls the handler directly, so the test does not depend on moving the focus. It covers three
// outcomes: a readable date is rewritten as a short date, an empty box gets today, and other text
// stays for CheckArchiveDates to refuse.
TEST_F(ArchiveTest, ADateBoxRewritesADateAndFillsTodayWhenLeftEmpty)
{
    Archive* form = openArchive();
    auto* start = form->findChild<QLineEdit*>("StartDate");
    start->setText("2025-03-10");
    form->DateLostFocus(start);
    EXPECT_EQ(start->text(), shortDate(kDay));
    start->clear();
    form->DateLostFocus(start);
    EXPECT_EQ(start->text(), shortDate(QDate::currentDate()));
    start->setText("soon");
    form->DateLostFocus(start);
    EXPECT_EQ(start->text(), "soon");
}

// Restores without an archive table, then archives from an empty table. The first has a message of
// its own; the second ends with the database's error for a missing current record.
TEST_F(ArchiveTest, NothingToReadStopsTheRunWithItsMessage)
{
    otherDb()->DeleteTable("Archived_Requests");
    Archive* form = openArchive();
    setDates(form, kDay, kDay);
    script.Answer(ui::Msg::Answer::Ok);
    button(form, "Restore")->click();
    EXPECT_EQ(AskedMessages(script).back(), "Restore Requests|Unable to restore requests.\n\nNo requests have been archived.");
    EXPECT_EQ(script.Messages().back().icon, ui::Msg::Icon::Exclamation);

    // The archive table is still missing here, so the run has to make one before it finds that
    // there is nothing to move.
    otherDb()->Execute("DELETE FROM Completed_Requests");
    script.Answer(ui::Msg::Answer::Ok);
    button(form, "Archive")->click();
    EXPECT_TRUE(script.Messages().back().text.endsWith(
        QString(" (%1).  Archive process stopped.").arg(db::err::NoCurrentRecord)));
    // The archive table the failed run made went with it.
    EXPECT_FALSE(otherDb()->TableExists("Archived_Requests"));
}

// The buttons can still be clicked without the right, so the refusal has to come from the run. The
// counts show that all eleven requests stayed where they were.
TEST_F(ArchiveTest, WithoutTheRightNothingMoves)
{
    dropAdminRight();
    Archive* form = openArchive();
    setDates(form, kDay, kDay.addDays(4));
    script.Answer(ui::Msg::Answer::Ok);
    button(form, "Archive")->click();
    EXPECT_TRUE(script.Messages().back().text.contains("administration right"));
    EXPECT_EQ(count("Completed_Requests"), 11);
    EXPECT_EQ(count("Archived_Requests"), 0);
}

} // namespace
