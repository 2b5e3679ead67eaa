/*
 * Checks how an order's delivered goods are booked into the Items table and taken out again. Each
 * fixture test starts from order 123 as SetUp fills it and calls BookDeliveredGoods. The
 * BookingRun it returns carries the new unit keys and the problems, and CancelBooking needs that
 * same run to know what to undo. Results are read back from the database, so the tests pin what is
 * stored. The booking date is passed in, which keeps the expected dates independent of the clock.
 */
#include "PurchasingFixture.h"

#include "desk/purchasing/GoodsBooking.h"

using namespace orvane::purchasing;

namespace {

class BookingTest : public PurchasingDbTest {
protected:
    void SetUp() override
    {
        PurchasingDbTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // The true marks goods that are booked as single units, and 365 is the warranty in days.
        // The docking station has 0 days and so gets no expiry date; the cable is never booked.
        addProduct("P", "Laptop 14", true, 0, 0, 365, "LAPTOP", "LT-14");
        addProduct("R", "Docking station", true, 0, 0, 0, "DOCK", "WD19");
        addProduct("N", "Cable", false);
        addOrder(123, "COMPU");
        // Date literals in this SQL are month first, so this is 1 March 2026.
        m_db->Execute("UPDATE Orders SET Delivered = #3/1/2026# WHERE OrderNo = 123");
        addLine("Order_Items", {123, 1, "P", "Laptops", 2, 20, 899.5});
        addLine("Order_Items", {123, 2, "N", "Cables", 5, 20, 3});
        addLine("Order_Items", {123, 3, "R", "Docks", 3, 20, 150});
    }
    // "key product type model description order supplier delivered cost expiry"
    QStringList units(int order)
    {
        QStringList out;
        auto rs = m_db->OpenRecordset(GoodsListStatement(order), db::RecordsetType::Snapshot);
        for (; !rs->AtEOF(); rs->MoveNext()) {
            QStringList cells;
            // These are column positions in GoodsListStatement, so reordering its columns changes
            // what every expected row below means.
            for (int p : {0, 1, 2, 3, 4, 18, 19, 20, 21, 22})
                cells << rs->Text(p);
            out << cells.join(u'|');
        }
        return out;
    }
    bool booked(int order) { return IsBooked(*m_db, order); }
};

} // namespace

TEST(UnitKeys, KeysAndWholeUnits)
{
    // Order numbers are padded to three digits and unit numbers to two; longer numbers are kept
    // whole, as in _1234/105.
    EXPECT_EQ(UnitKey(7, 1), "_007/01");
    EXPECT_EQ(UnitKey(5, 3), "_005/03");
    EXPECT_EQ(UnitKey(12345, 1), "_12345/01");
    EXPECT_EQ(UnitKey(1234, 105), "_1234/105");
    EXPECT_EQ(UnitKeyPrefix(70), "_070/");
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Null and text that is no
    // number count as 0.
    const std::vector<std::pair<QVariant, int>> quantities{
        {2.5, 2}, {3.5, 4}, {2.4, 2}, {2.6, 3}, {1, 1}, {0.5, 0}, {QVariant(), 0}, {QStringLiteral("x"), 0}};
    for (const auto& [q, n] : quantities)
        EXPECT_EQ(WholeUnits(q), n) << q.toString().toStdString();
}

TEST_F(BookingTest, EachSerialisedUnitBecomesAnItemWithTheOrdersDetails)
{
    // The order has its own delivery date, so the June date passed here must not appear in any
    // unit.
    const BookingRun run = BookDeliveredGoods(*m_db, 123, QDate(2026, 6, 1));
    EXPECT_TRUE(run.problems.isEmpty()) << run.problems.join('\n').toStdString();
    // Numbering runs on across the order's lines: two laptops take 01 and 02, three docks 03 to
    // 05.
    EXPECT_EQ(run.unitKeys, QStringList({"_123/01", "_123/02", "_123/03", "_123/04", "_123/05"}));
    EXPECT_EQ(units(123), QStringList({
                              "_123/01|P|LAPTOP|LT-14|Laptop 14|123|COMPU|3/1/2026|899.5|3/1/2027",
                              "_123/02|P|LAPTOP|LT-14|Laptop 14|123|COMPU|3/1/2026|899.5|3/1/2027",
                              "_123/03|R|DOCK|WD19|Docking station|123|COMPU|3/1/2026|150|",
                              "_123/04|R|DOCK|WD19|Docking station|123|COMPU|3/1/2026|150|",
                              "_123/05|R|DOCK|WD19|Docking station|123|COMPU|3/1/2026|150|",
                          }));
    // The run itself marks the order booked; Accept keeps it so.
    EXPECT_TRUE(booked(123));
}

TEST_F(BookingTest, CancelRemovesExactlyThisRunsUnitsAndRestoresTheOrder)
{
    // Units of another order whose key a "_" wildcard would match, and a
    // unit of this order entered by hand.
    m_db->Execute("INSERT INTO Items (ItemId, OrderNo) VALUES ('X123/01', 123)");
    // This key begins with _123 too, so only the slash in the prefix keeps it apart from order
    // 123.
    m_db->Execute("INSERT INTO Items (ItemId, OrderNo) VALUES ('_1234/01', 1234)");
    m_db->Execute("INSERT INTO Items (ItemId, OrderNo, Delivered) VALUES ('000042', 123, #3/1/2026#)");
    const BookingRun first = BookDeliveredGoods(*m_db, 123, QDate(2026, 6, 1));
    ASSERT_EQ(first.unitKeys.size(), 5);
    EXPECT_EQ(units(123).size(), 5); // nothing of the other keys shows
    CancelBooking(*m_db, first);
    EXPECT_EQ(units(123), QStringList());
    EXPECT_FALSE(booked(123));
    // The three rows inserted by hand are left, including the two that carry order number 123.
    EXPECT_EQ(count("Items"), 3);

    // Accepted once, then booked again: the second run numbers on, Cancel
    // takes only its own units and the order stays booked.
    const BookingRun accepted = BookDeliveredGoods(*m_db, 123, QDate(2026, 6, 1));
    // The serial number marks the accepted row, so the check after the cancel would notice if it
    // had been removed or written anew.
    m_db->Execute("UPDATE Items SET SerialNo = 'SN-1' WHERE ItemId = '_123/01'");
    ASSERT_TRUE(booked(123));
    const BookingRun again = BookDeliveredGoods(*m_db, 123, QDate(2026, 6, 1));
    EXPECT_EQ(again.unitKeys.first(), "_123/06");
    EXPECT_EQ(again.unitKeys.last(), "_123/10");
    CancelBooking(*m_db, again);
    EXPECT_EQ(units(123).size(), 5);
    EXPECT_EQ(scalar("SELECT SerialNo FROM Items WHERE ItemId = '_123/01'"), "SN-1");
    // Cancel puts back the state from before its run, and before the second run the order was
    // already booked.
    EXPECT_TRUE(booked(123));
    EXPECT_EQ(count("Items"), 8);
}

TEST_F(BookingTest, AnEmptyDeliveryDateTakesTodayAndCancelEmptiesItAgain)
{
    m_db->Execute("UPDATE Orders SET Delivered = Null WHERE OrderNo = 123");
    const BookingRun run = BookDeliveredGoods(*m_db, 123, QDate(2026, 6, 1));
    EXPECT_EQ(scalar("SELECT Delivered FROM Orders WHERE OrderNo = 123"), "6/1/2026");
    // With no date on the order, the date passed in also starts the warranty: 1 June 2026 plus 365
    // days.
    EXPECT_EQ(scalar("SELECT Delivered & '|' & WarrantyExpiry FROM Items WHERE ItemId = '_123/01'"), "6/1/2026|6/1/2027");
    CancelBooking(*m_db, run);
    EXPECT_EQ(scalar("SELECT Delivered FROM Orders WHERE OrderNo = 123"), "");
}

TEST_F(BookingTest, WhatCannotBeBookedIsNamedAndTheRestIsBooked)
{
    addLine("Order_Items", {123, 4, "GONE", "Unknown", 1, 0, 1});
    // A model number longer than the item's column.
    addProduct("LONG", "Long model", true, 0, 0, 0, "X", "MODEL-NUMBER-OF-20C");
    addLine("Order_Items", {123, 5, "LONG", "Long", 1, 0, 1});
    // An empty quantity counts as zero units and is not reported, which is why only two problems
    // are expected below.
    addLine("Order_Items", {123, 6, "P", "No quantity", QVariant(), 0, 1});
    const BookingRun run = BookDeliveredGoods(*m_db, 123, QDate(2026, 6, 1));
    EXPECT_EQ(run.unitKeys.size(), 5);
    ASSERT_EQ(run.problems.size(), 2);
    EXPECT_EQ(run.problems[0], "Line 4: product GONE is not in the product list.");
    // Only the start is compared, because the reason after the colon is not fixed by this test.
    EXPECT_TRUE(run.problems[1].startsWith("Unit _123/06 of line 5 (LONG): ")) << run.problems[1].toStdString();
    EXPECT_TRUE(BookingProblemsText(run).startsWith("These goods of order 123 could not be booked into the inventory:\n\n"));
    EXPECT_TRUE(booked(123));
}

TEST_F(BookingTest, AnOrderWithoutSerialisedGoodsIsStillMarkedBooked)
{
    addOrder(5);
    addLine("Order_Items", {5, 1, "N", "Cables", 2.5, 0, 1});
    const BookingRun run = BookDeliveredGoods(*m_db, 5, QDate(2026, 6, 1));
    EXPECT_TRUE(run.unitKeys.isEmpty());
    EXPECT_TRUE(booked(5));
    // An order that does not exist throws instead of giving an empty run.
    EXPECT_THROW(BookDeliveredGoods(*m_db, 99, QDate(2026, 6, 1)), db::Error);
}
