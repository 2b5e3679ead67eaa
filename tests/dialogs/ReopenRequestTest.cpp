/*
 * Checks that reopening a request moves one whole row from Completed_Requests to Current_Requests,
 * or changes nothing. SetUp fills request 123 in every column and opens the shared listing on it,
 * since ReopenRequest works on the listing's current row. The tests then compare table contents
 * read back through another user's access, together with the messages raised. The failure cases
 * prepare a refused write or a vanished row before the call and expect both tables to stay
 * consistent.
 */
#include "DialogsFixture.h"

#include "common/ReopenRequest.h"
#include "db/JetValue.h"

#include <QDateTime>
#include <gtest/gtest.h>

using orvane::ReopenRequest;

namespace {

// A completed-requests listing whose current row is request 123 with a
// value in every column, custom column included.
class ReopenTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        // The same extra column goes into both tables before the row is written, so the move is
        // also tested on a column added after the tables were made.
        const db::FieldDef custom{"CostCentre", db::FieldType::Text, 20};
        m_db->AppendField("Current_Requests", custom);
        m_db->AppendField("Completed_Requests", custom);
        auto completed = m_db->OpenRecordset("Completed_Requests", db::RecordsetType::Table);
        completed->AddNew();
        // Going by FieldCount and the column's type fills the custom column too. An empty column
        // could be lost in the move without a test noticing.
        for (int i = 0; i < completed->FieldCount(); ++i)
            completed->SetValue(i, SampleValue(completed->FieldTypeAt(i), i));
        completed->Update();
        // A second row shows that only the current request is moved, and gives the listing
        // something to display afterwards.
        m_db->Execute("INSERT INTO Completed_Requests (RequestNo, Status) VALUES (124, 'Closed')");
        listing.Open(m_db, "Completed_Requests");
        listing.grid->SetColumnWidth(7, 2400);
        // The tests depend on 123 being the current row; with 124 first they would reopen the
        // wrong request.
        ASSERT_EQ(listing.data->Recordset()->Value(0).toInt(), 123);
    }

    // Values depend on the position, so that most swapped columns show up: a Long at position 3
    // gives 1003, a Date at 30 gives 3 May 09:30. The apostrophe in the texts would break SQL
    // built by plain quoting.
    static QVariant SampleValue(db::FieldType type, int position)
    {
        switch (type) {
        case db::FieldType::Long: return position == 0 ? 123 : 1000 + position;
        case db::FieldType::Date: return QDateTime(QDate(2024, 5, 1 + position % 28), QTime(9, position % 60));
        case db::FieldType::Boolean: return qint64(-1);
        case db::FieldType::Double: return position + 0.25;
        case db::FieldType::Currency: return 12.5;
        default: return position == 6 ? QString("Closed") : QString("v%1 it's").arg(position);
        }
    }

    // Returns the row's texts in column order, or an empty list when the table has no such
    // request.
    QStringList Row(const QString& table, int number)
    {
        auto rows = otherUser()->OpenRecordset(QString("SELECT * FROM [%1] WHERE RequestNo = ?").arg(table),
                                               db::RecordsetType::Snapshot, {number});
        QStringList texts;
        if (!rows->AtEOF())
            for (int i = 0; i < rows->FieldCount(); ++i)
                texts << rows->Text(i);
        return texts;
    }

    ListingWindow listing;
};

TEST_F(ReopenTest, MovesTheRowWithEveryColumnInPlace)
{
    const QStringList before = Row("Completed_Requests", 123);
    // Two empty lists would compare equal below, so the row must be proved present first.
    ASSERT_EQ(before.size(), 38);
    EXPECT_TRUE(ReopenRequest(listing));
    EXPECT_EQ(Row("Current_Requests", 123), before);
    EXPECT_TRUE(Row("Completed_Requests", 123).isEmpty());
    EXPECT_EQ(count("Completed_Requests"), 1);
    // The listing shows what is left and keeps its column layout.
    EXPECT_EQ(listing.grid->model()->rowCount(), 1);
    EXPECT_EQ(listing.grid->CellText(0, 0), "124");
    EXPECT_DOUBLE_EQ(listing.grid->ColumnWidth(7), 2400);
}

TEST_F(ReopenTest, ANumberAlreadyOutstandingIsReplacedByTheCompletedRow)
{
    // This row differs from the completed one in Description, so a kept or merged row would fail
    // the comparison.
    m_db->Execute("INSERT INTO Current_Requests (RequestNo, Status, Description) VALUES (123, 'Open', 'new work')");
    const QStringList completed = Row("Completed_Requests", 123);
    EXPECT_TRUE(ReopenRequest(listing));
    // The replacement happens without asking: no answer is scripted and no message may appear.
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_EQ(Row("Current_Requests", 123), completed);
    EXPECT_EQ(count("Current_Requests", "RequestNo = 123"), 1);
    EXPECT_TRUE(Row("Completed_Requests", 123).isEmpty());
}

TEST_F(ReopenTest, NoCurrentRowDoesNothing)
{
    // Covers both ways to have no current row: a record source that matches nothing, and a window
    // never opened on a source.
    ListingWindow empty;
    empty.Open(m_db, "SELECT * FROM Completed_Requests WHERE RequestNo = 0");
    EXPECT_FALSE(ReopenRequest(empty));
    ListingWindow unbound;
    EXPECT_FALSE(ReopenRequest(unbound));
    EXPECT_EQ(count("Completed_Requests"), 2);
    EXPECT_EQ(count("Current_Requests"), 0);
}

TEST_F(ReopenTest, AWriteThatFailsLeavesBothTablesAsTheyWere)
{
    // The outstanding table refuses the row: a column it requires is empty
    // in the completed request.
    m_db->Execute("UPDATE Completed_Requests SET Contact = Null WHERE RequestNo = 123");
    // Rereads the row so that the listing holds the Null Contact before the column becomes
    // required.
    listing.data->Refresh();
    m_db->SetFieldRequired("Current_Requests", "Contact", true);
    const QStringList completed = Row("Completed_Requests", 123);
    // The answer is queued before the call, because the error box appears while ReopenRequest is
    // still running.
    script.Answer(ui::Msg::Answer::Ok);
    EXPECT_FALSE(ReopenRequest(listing));
    ASSERT_EQ(script.Messages().size(), 1u);
    const QString text = script.Messages()[0].text;
    EXPECT_TRUE(text.startsWith("An error occurred while trying to write record to Current_Requests table.\n\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString(" (%1).").arg(db::err::FieldRequired))) << text.toStdString();
    EXPECT_EQ(count("Current_Requests"), 0);
    EXPECT_EQ(Row("Completed_Requests", 123), completed);
}

TEST_F(ReopenTest, ARowRemovedMeanwhileIsNotCopiedEither)
{
    // Another user archives the request after the listing read it: the
    // copy is rolled back with the failed removal.
    otherUser()->Execute("DELETE FROM Completed_Requests WHERE RequestNo = 123");
    script.Answer(ui::Msg::Answer::Ok);
    EXPECT_FALSE(ReopenRequest(listing));
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(script.Messages()[0].text.startsWith(
        "An error occurred while trying to remove record from Completed_Requests table."));
    // Zero here shows that the copy did not survive; the one completed row left is 124.
    EXPECT_EQ(count("Current_Requests"), 0);
    EXPECT_EQ(count("Completed_Requests"), 1);
}

} // namespace
