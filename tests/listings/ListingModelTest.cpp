/*
 * Checks how a listing counts its source and reads its rows in pages. The tests fill
 * Current_Requests through addRequests, then call CountRows directly or open a listing and look at
 * its model. They compare row counts, the number of rows cached and single values, with the
 * request number in column 0.
 */
#include "ListingsFixture.h"

using namespace orvane;

namespace {

class ListingModelTest : public ListingsTest {
protected:
    // Every third request is Ann's and the others are Bob's, so 30 rows give 10 and 20.
    void addRequests(int n)
    {
        db::Transaction t(*m_db);
        for (int i = 1; i <= n; ++i)
            m_db->Execute("INSERT INTO Current_Requests (RequestNo, Requested, Personnel, Description) "
                          "VALUES (?, #1/5/2026#, ?, ?)",
                          {i, i % 3 == 0 ? "Ann" : "Bob", QStringLiteral("Request %1").arg(i)});
        t.Commit();
    }
};

TEST_F(ListingModelTest, CountsAreTheDatabasesCountOfTheSource)
{
    addRequests(30);
    EXPECT_EQ(CountRows(*m_db, "Current_Requests"), 30);
    EXPECT_EQ(CountRows(*m_db, "SELECT * FROM Current_Requests WHERE Personnel = ? ORDER BY RequestNo", {"Ann"}), 10);
    EXPECT_EQ(CountRows(*m_db, "Select * From [Current_Requests] Where ([Personnel] = 'Bob' ) Order By [RequestNo];"), 20);
    // A source that cannot be counted gives -1, which keeps it apart from a real count of 0.
    EXPECT_EQ(CountRows(*m_db, "No_Such_Table"), -1);
    EXPECT_EQ(CountRows(*m_db, ""), -1);
}

TEST_F(ListingModelTest, AJumpToTheLastRowReadsOnlyThePagesShown)
{
    // More pages than the cache keeps, plus 7 rows over. With pages of 100 rows and 5 kept, this
    // would be 907.
    const int rows = ListingModel::RowsPerPage * (ListingModel::PagesKept + 4) + 7;
    addRequests(rows);
    TableListing* listing = openListing("Current_Requests");
    ListingModel* model = listing->Model();
    EXPECT_EQ(model->rowCount(), rows);
    EXPECT_EQ(countShown(listing), QString::number(rows));
    EXPECT_LE(model->CachedRows(), ListingModel::RowsPerPage);

    selectRow(listing, rows - 1);
    EXPECT_EQ(currentKey(listing), QString::number(rows));
    EXPECT_EQ(listing->TDBGrid1()->CellText(rows - 1, listing->TDBGrid1()->ColumnIndex("Description")),
              QStringLiteral("Request %1").arg(rows));
    // Touches one row in each page, so earlier pages must be dropped to stay within PagesKept.
    for (int row = 0; row < rows; row += ListingModel::RowsPerPage)
        model->RawValue(row, 0);
    EXPECT_LE(model->CachedRows(), ListingModel::RowsPerPage * ListingModel::PagesKept);
    // Back at the top after the cache moved on: read again, same values.
    EXPECT_EQ(model->RawValue(0, 0).toInt(), 1);
}

TEST_F(ListingModelTest, ARowDeletedByAnotherUserShowsEmptyUntilTheRefresh)
{
    addRequests(5);
    TableListing* listing = openListing("Current_Requests");
    openDb()->Execute("DELETE FROM Current_Requests WHERE RequestNo = 4");
    // Used again after the refresh, so the test relies on the listing keeping the same model
    // object.
    ListingModel* model = listing->Model();
    // Pages read before stay as read; a fresh listing counts again.
    EXPECT_EQ(model->rowCount(), 5);
    listing->Toolbar()->PressButton(6);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(countShown(listing), "4");
    EXPECT_EQ(model->RawValue(3, 0).toInt(), 5);
}

} // namespace
