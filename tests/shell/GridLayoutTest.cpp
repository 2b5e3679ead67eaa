/*
 * Checks that a grid's column widths, column order and row height survive a trip through the ini
 * section named after its table. SaveGridLayout writes the lists with a comma after every value;
 * LoadGridLayout reads them back into a grid and also sets the dividers from the desk settings.
 * Widths pass through whole pixels, so comparisons with a set value allow 15 twips, one pixel at
 * 96 dpi.
 */
#include "ShellFixture.h"

#include "common/GridLayout.h"
#include "ui/Grid.h"

using namespace orvane;

namespace {

class GridLayoutTest : public ShellTest {
protected:
    std::unique_ptr<ui::Grid> grid(int columns)
    {
        auto g = std::make_unique<ui::Grid>();
        QStringList captions;
        for (int i = 0; i < columns; ++i)
            captions << QString("C%1").arg(i);
        g->SetUnbound(captions);
        return g;
    }
};

TEST_F(GridLayoutTest, SaveWritesWholeTwipsForEveryColumn)
{
    auto g = grid(3);
    g->SetColumnWidth(0, 1000.4);
    g->SetColumnWidth(1, 2000.6);
    g->SetColumnWidth(2, 500);
    // Moving column 2 to the front pushes column 0 to place 1 and column 1 to place 2. The list
    // gives the place by column: "1,2,0,".
    g->SetColumnOrder(2, 0);
    g->SetRowHeight(300);
    SaveGridLayout(*g, "Current_Requests");

    // Widths are kept in twips through the pixel grid: read back what the
    // grid holds rather than the value set.
    QString widths;
    for (int i = 0; i < 3; ++i)
        widths += QString::number(qRound(g->ColumnWidth(i))) + ",";
    // The lower-case name finds the same section.
    EXPECT_EQ(ReadIniValue("current_requests", "Widths", "A"), widths);
    EXPECT_EQ(ReadIniValue("Current_Requests", "Order", "A"), "1,2,0,");
    EXPECT_EQ(ReadIniValue("Current_Requests", "RowHeight", "A"), QString::number(qRound(g->RowHeight())));
}

TEST_F(GridLayoutTest, TwoGridsOverOneTableShareTheLayout)
{
    auto first = grid(3);
    first->SetColumnWidth(0, 1500);
    first->SetColumnWidth(1, 3000);
    first->SetColumnOrder(0, 2);
    first->SetRowHeight(450);
    SaveGridLayout(*first, "Current_Requests");

    auto second = grid(3);
    EXPECT_TRUE(LoadGridLayout(*second, "Current_Requests"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(second->ColumnWidth(i), first->ColumnWidth(i), 15) << i;
        EXPECT_EQ(second->ColumnOrder(i), first->ColumnOrder(i)) << i;
    }
    EXPECT_NEAR(second->RowHeight(), first->RowHeight(), 15);
}

TEST_F(GridLayoutTest, ListsAreReadValueByCommaAndTheTailIsIgnored)
{
    // A value counts only when a comma ends it, so 900 is dropped; x becomes 0 and keeps its
    // place, so later values stay with their columns.
    EXPECT_EQ(ParseLayoutList("1200,900"), std::vector<int>{1200});
    EXPECT_EQ(ParseLayoutList("1200,x,900,"), (std::vector<int>{1200, 0, 900}));
    EXPECT_TRUE(ParseLayoutList("").empty());

    auto g = grid(2);
    g->SetColumnWidth(1, 2000);
    const double before = g->ColumnWidth(1);
    WriteIniValue("Items", "Widths", "1200,900");
    EXPECT_TRUE(LoadGridLayout(*g, "Items"));
    EXPECT_NEAR(g->ColumnWidth(0), 1200, 15);
    EXPECT_EQ(g->ColumnWidth(1), before);
}

TEST_F(GridLayoutTest, AMissingSectionChangesOnlyTheDividers)
{
    auto g = grid(2);
    g->SetColumnWidth(0, 1700);
    g->SetRowHeight(400);
    const double width = g->ColumnWidth(0);
    const double height = g->RowHeight();
    // 1 first, then 0: the second pass shows that the style is also set back.
    for (const int dividers : {1, 0}) {
        deskSettings().ShowDividers = dividers;
        EXPECT_TRUE(LoadGridLayout(*g, "Nowhere"));
        EXPECT_EQ(g->DividerStyle(), dividers ? 2 : 0);
        EXPECT_EQ(g->ColumnWidth(0), width);
        EXPECT_EQ(g->RowHeight(), height);
    }
}

TEST_F(GridLayoutTest, MoreValuesThanColumnsStopAfterTheColumnsThereAre)
{
    auto g = grid(2);
    WriteIniValue("Orders", "Widths", "1000,1100,1200,");
    // The third width has no column, so loading stops with false before it reaches the row height.
    WriteIniValue("Orders", "RowHeight", "500");
    const double height = g->RowHeight();
    EXPECT_FALSE(LoadGridLayout(*g, "Orders"));
    EXPECT_NEAR(g->ColumnWidth(0), 1000, 15);
    EXPECT_NEAR(g->ColumnWidth(1), 1100, 15);
    EXPECT_EQ(g->RowHeight(), height);
}

} // namespace
