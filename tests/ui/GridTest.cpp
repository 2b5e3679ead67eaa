/*
 * Exercises the grid in its two uses: unbound, with rows added in memory, and bound to a data
 * control over a database table. The unbound tests check how column settings turn stored values
 * into text, colours and widths, with a fixed twips ratio so that pixel results can be worked out
 * by hand. In the bound tests records come from the database through the data control into a model
 * that fetches them in pages, and row moves and edits in the grid travel back the same way.
 */
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/RecordsetModel.h"
#include "ui/RowStoreModel.h"
#include "ui/Twips.h"

#include "db/Database.h"
#include "db/Recordset.h"

#include <QBrush>
#include <QFontMetrics>
#include <QStyle>
#include <QHeaderView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class UnboundGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the grid is filled, and global, so TearDown() has to lift it again for other
        // tests.
        ui::Twips::OverrideTwipsPerPixel(15);
        grid.setObjectName("TDBGrid1");
        grid.SetUnbound({"RequestNo", "Priority", "HoursWorked", "Done"});
        grid.Rows()->AddRow({120, "P1", 1.5, -1});
        grid.Rows()->AddRow({121, "P2", 12.25, 0});
        // "P10" contains "P1", which lets the style test tell a loose pattern from an anchored
        // one; the empty last value is a cell with nothing stored.
        grid.Rows()->AddRow({122, "P10", 0, QVariant()});
    }
    void TearDown() override { ui::Twips::OverrideTwipsPerPixel(0); }
    // A cell without a style also gives a colour here, the black of a default brush, so Styled()
    // is needed to tell whether one was set.
    QColor Foreground(int row, int column)
    {
        return grid.model()->index(row, column).data(Qt::ForegroundRole).value<QBrush>().color();
    }
    bool Styled(int row, int column, int role)
    {
        return grid.model()->index(row, column).data(role).isValid();
    }
    ui::Grid grid;
};

TEST_F(UnboundGridTest, CellStylesColourTheCellsWhoseTextMatches)
{
    // Looked up in lower case although the column is called "Priority": case does not matter.
    const int priority = grid.ColumnIndex("priority");
    ASSERT_EQ(priority, 1);
    grid.AddRegexCellStyle(priority, "P1", QColor(255, 0, 0));
    grid.AddRegexCellStyle(priority, "P2", QColor(0, 0, 128));
    EXPECT_EQ(Foreground(0, priority), QColor(255, 0, 0));
    EXPECT_EQ(Foreground(1, priority), QColor(0, 0, 128));
    // The pattern matches anywhere in the text, as the grid's regex styles did.
    EXPECT_EQ(Foreground(2, priority), QColor(255, 0, 0));
    EXPECT_FALSE(Styled(0, 0, Qt::ForegroundRole));   // other columns untouched
    EXPECT_FALSE(Styled(0, priority, Qt::BackgroundRole));

    grid.ClearCellStyles(priority);
    // Anchored at both ends, so "P1" matches and "P10" does not. The text colour is left invalid,
    // and only the background is given.
    grid.AddRegexCellStyle(priority, "^P1$", QColor(), QColor(255, 255, 0));
    EXPECT_TRUE(Styled(0, priority, Qt::BackgroundRole));
    EXPECT_FALSE(Styled(2, priority, Qt::BackgroundRole));
}

TEST_F(UnboundGridTest, FormatsValueItemsAndYesNoDecideTheShownText)
{
    grid.SetColumnNumberFormat(0, "000000");
    grid.SetColumnNumberFormat(2, "0.00");
    // Pairs a stored value with the text shown for it; values without a pair appear unchanged.
    grid.SetColumnValueItems(1, {{"P1", "Urgent"}, {"P2", "Normal"}}, true, true);
    grid.Column(3).yesNo = true;
    // The yes/no flag was written straight into the column's settings, so the grid has to be told.
    // After that -1 shows as "Yes" and 0 as "No".
    grid.ColumnsChanged();
    EXPECT_EQ(grid.CellText(0, 0), "000120");
    EXPECT_EQ(grid.CellText(1, 2), "12.25");
    EXPECT_EQ(grid.CellText(0, 2), "1.50");
    EXPECT_EQ(grid.CellText(0, 1), "Urgent");
    EXPECT_EQ(grid.CellText(2, 1), "P10");   // no item: the value itself
    EXPECT_EQ(grid.CellText(0, 3), "Yes");
    EXPECT_EQ(grid.CellText(1, 3), "No");
    // The stored value stays "P1" although the cell shows "Urgent".
    EXPECT_EQ(grid.CellValue(0, 1), QVariant("P1"));
}

TEST_F(UnboundGridTest, WidthsRowHeightOrderAndVisibilityInTwips)
{
    grid.SetColumnWidth(0, 1000.4);
    grid.SetColumnWidth(1, 2000.6);
    EXPECT_DOUBLE_EQ(grid.ColumnWidth(0), 1000.4);   // the fraction survives
    // 1000.4 / 15 = 66.7, rounded to 67 pixels. Reading the width back from pixels would give
    // 1005, so the twips are kept separately.
    EXPECT_EQ(grid.columnWidth(0), 67);
    grid.SetRowHeight(285);
    EXPECT_DOUBLE_EQ(grid.RowHeight(), 285);
    // 285 / 15 = 19 pixels.
    EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), 19);

    // Takes a column and its new position. Column 3 moves to the front and pushes column 0 to
    // position 1.
    grid.SetColumnOrder(3, 0);
    EXPECT_EQ(grid.ColumnOrder(3), 0);
    EXPECT_EQ(grid.ColumnOrder(0), 1);
    grid.SetColumnVisible(2, false);
    EXPECT_FALSE(grid.ColumnVisible(2));

    // Four columns make 0 to 3 the valid range; an index past either end throws.
    EXPECT_THROW(grid.SetColumnWidth(4, 100), std::out_of_range);
    EXPECT_THROW(grid.ColumnOrder(-1), std::out_of_range);

    grid.SetDividerStyle(0);
    EXPECT_FALSE(grid.showGrid());
    grid.SetDividerStyle(2);
    EXPECT_TRUE(grid.showGrid());
}

// A heading wider than the default width widens its column; a width the
// program set in twips, and a hidden column, are left as they are.
TEST_F(UnboundGridTest, DefaultWidthColumnsAreWideEnoughForTheirHeadings)
{
    QHeaderView* header = grid.horizontalHeader();
    // The header style's margin counts on both sides of the text.
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const auto fits = [&](int column) {
        const QString caption = grid.model()->headerData(column, Qt::Horizontal).toString();
        return QFontMetrics(header->font()).horizontalAdvance(caption) + margins <= header->sectionSize(column);
    };
    const QString longCaption = "Sub-Department Manager Telephone";
    grid.SetUnbound({"No", longCaption, longCaption, longCaption});
    // 900 / 15 = 60 pixels, too narrow for the heading on purpose: a width set by the program wins
    // over fitting.
    grid.SetColumnWidth(2, 900);
    grid.SetColumnVisible(3, false);
    EXPECT_TRUE(fits(0));
    EXPECT_EQ(header->sectionSize(0), header->defaultSectionSize());   // short headings keep the default
    EXPECT_TRUE(fits(1));
    EXPECT_EQ(grid.columnWidth(2), 60);
    EXPECT_FALSE(grid.ColumnVisible(3));

    grid.SetColumnCaption(0, longCaption);   // a heading given later
    EXPECT_TRUE(fits(0));
    EXPECT_EQ(grid.columnWidth(2), 60);
    EXPECT_FALSE(grid.ColumnVisible(3));

    // Emptying the rows resets the model: the widths set before stay.
    grid.Rows()->Clear();
    // A longer heading makes the fitting run once more after the reset, when forgotten settings
    // would show up as a widened column 2 or a visible column 3.
    grid.SetColumnCaption(1, longCaption + " Extension");
    EXPECT_EQ(grid.columnWidth(2), 60);
    EXPECT_FALSE(grid.ColumnVisible(3));
}

TEST_F(UnboundGridTest, SelectedRowsComeBackAsBookmarksInRowOrder)
{
    // Row 2 is selected before row 0, so getting 0 and then 2 back proves row order and not the
    // order of selection.
    grid.selectRow(2);
    grid.selectionModel()->select(grid.model()->index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QList<QByteArray> bookmarks = grid.SelectedBookmarks();
    ASSERT_EQ(bookmarks.size(), 2);
    EXPECT_EQ(grid.Model()->RowOfBookmark(bookmarks[0]), 0);
    EXPECT_EQ(grid.Model()->RowOfBookmark(bookmarks[1]), 2);
    grid.ClearSelectedBookmarks();
    EXPECT_TRUE(grid.SelectedBookmarks().isEmpty());
}

// A bound grid over a table of 1000 rows.
class BoundGridTest : public ::testing::Test {
protected:
    // Enough rows that the first page leaves some unread, which the paging test relies on.
    static constexpr int Rows = 1000;
    void SetUp() override
    {
        db::Database::Options options;
        options.create = true;
        database = db::Database::Open(dir.filePath("orvane3.mdb"), options);
        db::TableDef def;
        def.name = "Priority";
        def.fields = {{"Code", db::FieldType::Long}, {"Name", db::FieldType::Text, 30}};
        def.indexes = {{"PrimaryKey", true, true, {"Code"}}};
        database->CreateTable(def);
        database->BeginTrans();
        // Codes run from 1, so grid row n holds code n + 1. One transaction spans all the inserts
        // instead of a commit for each.
        for (int i = 1; i <= Rows; ++i)
            database->Execute("INSERT INTO Priority (Code, Name) VALUES (?, ?)", {i, QString("Name %1").arg(i)});
        database->CommitTrans();
        data.SetDatabase(database);
        data.SetRecordSource("SELECT * FROM Priority ORDER BY Code");
        data.Refresh();
        // Connected after the first Refresh(), so that loading the records is not recorded among
        // the actions.
        QObject::connect(&data, &ui::DataControl::Validate, [this](int& action, bool&) { actions.push_back(action); });
        grid.SetDataSource(&data);
    }
    // Members are destroyed in reverse order: the grid goes before the data control, and both
    // before the database and the folder holding its file.
    QTemporaryDir dir;
    std::shared_ptr<db::Database> database;
    ui::DataControl data;
    ui::Grid grid;
    std::vector<int> actions;
};

TEST_F(BoundGridTest, RowsAreFetchedInPagesAsTheViewAsks)
{
    ui::RecordsetModel* model = grid.BoundModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(grid.ColumnCount(), 2);
    EXPECT_EQ(grid.ColumnCaption(1), "Name");
    const int first = model->rowCount();
    EXPECT_LE(first, ui::RecordsetModel::PageSize);   // never the whole table at once
    EXPECT_TRUE(model->canFetchMore(QModelIndex()));
    model->fetchMore(QModelIndex());
    EXPECT_GT(model->rowCount(), first);
    // The row count covers just what has been fetched, so the total is known only once nothing
    // more can be fetched.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    EXPECT_EQ(model->rowCount(), Rows);
    EXPECT_EQ(grid.CellText(Rows - 1, 1), QString("Name %1").arg(Rows));
    // Reading never moved the data control.
    EXPECT_EQ(data.Recordset()->Value("Code").toInt(), 1);
}

TEST_F(BoundGridTest, TheCurrentRowFollowsTheDataControlBothWays)
{
    // The last record lies beyond the first page, so the grid must fetch up to it before it can
    // make that row current.
    data.MoveLast();
    EXPECT_EQ(grid.CurrentRow(), Rows - 1);

    // Forgets what MoveLast() reported, so the one action left is the grid's own move, made by
    // bookmark. Row 4 is code 5.
    actions.clear();
    grid.setCurrentIndex(grid.model()->index(4, 0));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], ui::DataAction::Bookmark);
    EXPECT_EQ(data.Recordset()->Value("Code").toInt(), 5);
}

TEST_F(BoundGridTest, AnEditedCellIsStoredWhenAnotherRowBecomesCurrent)
{
    grid.SetAllowUpdate(true);
    grid.setCurrentIndex(grid.model()->index(2, 1));
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(2, 1), "Changed", Qt::EditRole));
    EXPECT_EQ(grid.CellText(2, 1), "Changed");
    // Leaving the row is what stores the edit; until then the test has only seen the changed text
    // in the grid.
    grid.setCurrentIndex(grid.model()->index(3, 1));
    // Read through a separate recordset, so the value comes from the table and not from the grid.
    // Row 2 holds code 3.
    auto rs = database->OpenRecordset("SELECT Name FROM Priority WHERE Code = 3");
    EXPECT_EQ(rs->Text(0), "Changed");
}

TEST_F(BoundGridTest, ARefreshedDataControlRebuildsTheGrid)
{
    // Fewer columns and rows than before, so anything kept from the old query would show in the
    // counts.
    data.SetRecordSource("SELECT Name FROM Priority WHERE Code <= 3 ORDER BY Code");
    data.Refresh();
    EXPECT_EQ(grid.ColumnCount(), 1);
    while (grid.model()->canFetchMore(QModelIndex()))
        grid.model()->fetchMore(QModelIndex());
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.CellText(2, 0), "Name 3");
}

} // namespace
