/*
 * Checks how line amounts become a document's total and tax, and how those amounts are shown as
 * text. The first tests feed LineAmounts to CalculateTotals in memory and compare the two texts it
 * yields. The stored tests add lines to a real order with AddItemLine, then compare the totals in
 * the order's row with a fresh calculation. Both groups turn on one rule: lines are summed
 * unrounded, and rounding happens once for each of the two totals.
 */
#include "PurchasingFixture.h"

#include "desk/purchasing/PurchaseLines.h"
#include "desk/purchasing/PurchaseTotals.h"

using namespace orvane::purchasing;

namespace {

struct TotalsCase {
    const char* name;
    // Each line is unit price, quantity and tax rate in percent, in that order.
    std::vector<LineAmounts> lines;
    // The total includes the tax: 2 x 10.00 at 10 % gives 22.00, of which 2.00 is tax.
    const char* total;
    const char* tax;
};

} // namespace

TEST(PurchaseTotals, SumsKeepEachLineWholeAndRoundOnlyTheTwoTotals)
{
    // An invalid QVariant plays the part of a field that holds no value.
    const QVariant null;
    // Three lines of 0.334 make 1.002, shown as 1.00; rounded line by line they would make 0.99.
    // The fractional case is 49.975 plus 8.745625 tax, so 58.720625 becomes 58.72, while adding
    // the two rounded parts would give 58.73.
    const std::vector<TotalsCase> cases{
        {"no lines", {}, "0.00", "0.00"},
        {"2 x 10.00 at 10 %", {{10.0, 2, 10}}, "22.00", "2.00"},
        {"three lines of 1 x 0.334", {{0.334, 1, 0}, {0.334, 1, 0}, {0.334, 1, 0}}, "1.00", "0.00"},
        {"one line of 3 x 0.334", {{0.334, 3, null}}, "1.00", "0.00"},
        {"missing quantity adds nothing", {{10.0, null, 10}, {5.0, 1, 0}}, "5.00", "0.00"},
        {"missing rate adds the value untaxed", {{10.0, 2, null}}, "20.00", "0.00"},
        {"missing price", {{null, 4, 10}}, "0.00", "0.00"},
        // 1.005 is below 1.005 as a binary double; as the decimal it is, the
        // half cent goes up.
        {"a half cent goes up", {{1.005, 1, 0}}, "1.01", "0.00"},
        {"tax of a half cent", {{0.05, 1, 10}}, "0.06", "0.01"},
        {"a fractional quantity", {{19.99, 2.5, 17.5}}, "58.72", "8.75"},
        {"a credit line", {{10.0, -1, 10}, {30.0, 1, 10}}, "22.00", "2.00"},
    };
    for (const TotalsCase& c : cases) {
        const DocumentTotals t = CalculateTotals(c.lines);
        EXPECT_EQ(t.totalText(), c.total) << c.name;
        EXPECT_EQ(t.taxText(), c.tax) << c.name;
    }
}

TEST(PurchaseTotals, AThousandLinesAddUpWithoutDrift)
{
    // 0.10 and 0.01 have no exact binary form; added a thousand times as
    // doubles they drift below the true sums.
    std::vector<LineAmounts> tenths(1000, LineAmounts{0.1, 1, 0});
    EXPECT_EQ(CalculateTotals(tenths).totalText(), "100.00");
    // Rounding each half cent up before adding would give 10.00 here.
    std::vector<LineAmounts> halfCents(1000, LineAmounts{0.0005, 10, 0}); // 0.005 each
    EXPECT_EQ(CalculateTotals(halfCents).totalText(), "5.00");
    // Each line's tax is 0.00525; rounded line by line to 0.01 it would add up to 9.99.
    std::vector<LineAmounts> taxed(999, LineAmounts{0.07, 1, 7.5});
    // 999 x 0.07 = 69.93, tax 5.24475 -> 5.24; total 75.17475 -> 75.17
    const DocumentTotals t = CalculateTotals(taxed);
    EXPECT_EQ(t.taxText(), "5.24");
    EXPECT_EQ(t.totalText(), "75.17");
}

TEST(PurchaseTotals, AmountsAreShownWithTwoDecimals)
{
    // A missing value, empty text and text that is no number are all shown as zero.
    const std::vector<std::pair<QVariant, const char*>> cases{
        {QVariant(), "0.00"},           {QString(), "0.00"},       {QStringLiteral("abc"), "0.00"},
        {QStringLiteral("0"), "0.00"},  {1.5, "1.50"},             {QStringLiteral("22"), "22.00"},
        {772.8, "772.80"},              {-3.456, "-3.46"},         {0.0049, "0.00"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(AmountText(value), text) << value.toString().toStdString();
    // CentsText takes whole cents, so 5 needs a zero put in before it.
    EXPECT_EQ(CentsText(-150), "-1.50");
    EXPECT_EQ(CentsText(5), "0.05");
}

class StoredTotalsTest : public PurchasingDbTest {};

TEST_F(StoredTotalsTest, TotalsAreStoredWithTheOrderAndReadBackAsShown)
{
    addOrder(1);
    // The braces here hold quantity, tax rate, then price, unlike LineAmounts, where the price
    // comes first.
    AddItemLine(*m_db, DocKind::Order, 1, {0, "", "Cable", 2, 10, 10.0});
    EXPECT_EQ(AmountText(m_db->QueryValue("SELECT TotalCost FROM Orders WHERE OrderNo = 1").value()), "22.00");
    EXPECT_EQ(AmountText(m_db->QueryValue("SELECT SalesTax FROM Orders WHERE OrderNo = 1").value()), "2.00");
    // Two more lines of 0.334 add 0.668. Rounded singly they would add 0.66 and the total would
    // end at 22.66.
    for (int i = 0; i < 2; ++i)
        AddItemLine(*m_db, DocKind::Order, 1, {0, "", "Plug", 1, 0, 0.334});
    // 22.668 -> 22.67, the stored Currency value shows the same text.
    EXPECT_EQ(AmountText(m_db->QueryValue("SELECT TotalCost FROM Orders WHERE OrderNo = 1").value()), "22.67");
    EXPECT_EQ(CalculateOrderTotals(*m_db, DocKind::Order, 1).totalText(), "22.67");
}
