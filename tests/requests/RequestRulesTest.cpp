/*
 * Tests the rules behind the request window directly on a test database: numbering and deleting
 * activities, cost totals, priority colours and the allocation of a support person.
 * ActivityNumbersTest supplies an insert helper and a compact reading of the stored activities,
 * and the tests pass m_db, or a connection opened for the case, to the functions they check. The
 * priority lookups and the allocation rules use the same fixture only for its database. The
 * allocation test is one continuous visit, so its calls depend on the order in which they stand.
 */
#include "desk/requests/RequestActivities.h"
#include "desk/requests/RequestAllocation.h"
#include "desk/requests/RequestCost.h"
#include "support/WorkstationTest.h"

using namespace orvane::requests;

namespace {

class ActivityNumbersTest : public testsupport::DatabaseTest {
protected:
    // Writes the row by plain SQL and not through the code under test, so a test can choose any
    // numbers, gaps included.
    void add(qint64 request, int actNo, const QString& description, double duration = 1, double rate = 10)
    {
        execute("INSERT INTO Request_Activities (RequestNo, ActNo, Description, Duration, ChargeRate) "
                "VALUES (?, ?, ?, ?, ?)",
                {request, actNo, description, duration, rate});
    }
    // "number:description" of a request's activities in number order.
    QStringList activities(qint64 request)
    {
        QStringList out;
        // The number order comes from the query itself, which takes the request number as its one
        // parameter; the loop does not sort.
        auto rs = m_db->OpenRecordset(ActivityListSql(), db::RecordsetType::Snapshot, {request});
        for (; !rs->AtEOF(); rs->MoveNext())
            out << rs->Text(QStringLiteral("ActNo")) + QLatin1Char(':') + rs->Text(QStringLiteral("Description"));
        return out;
    }
};

} // namespace

TEST_F(ActivityNumbersTest, NextNumberIsAfterTheHighest)
{
    EXPECT_EQ(NextActNo(*m_db, 7), 1);
    for (int n = 1; n <= 4; ++n)
        add(7, n, QStringLiteral("a%1").arg(n));
    EXPECT_EQ(NextActNo(*m_db, 7), 5);
    // A gap left by another program: the row count (3) would repeat 4.
    execute("DELETE FROM Request_Activities WHERE RequestNo=7 AND ActNo=2");
    EXPECT_EQ(NextActNo(*m_db, 7), 5);
    // Numbers are counted for each request on its own, so the rows of request 7 do not matter to
    // request 8.
    EXPECT_EQ(NextActNo(*m_db, 8), 1);
}

TEST_F(ActivityNumbersTest, DeleteRenumbersInOrderAndCostDrops)
{
    add(7, 1, "first", 1.5, 10);
    add(7, 2, "second", 2, 20);
    add(7, 3, "third", 0.5, 30);
    add(8, 1, "other request", 9, 99);
    {
        // The inner scope releases this list before the delete below works on the same connection.
        auto list = m_db->OpenRecordset(ActivityListSql(), db::RecordsetType::Dynaset, {7});
        // 1.5 x 10 + 2 x 20 + 0.5 x 30 = 15 + 40 + 15 = 70; the 9 x 99 of request 8 stays out.
        EXPECT_EQ(CalculateRequestCost(*list).costText, QStringLiteral("$70.00"));
    }

    EXPECT_TRUE(DeleteActivity(*m_db, 7, 2));
    EXPECT_EQ(activities(7), (QStringList{"1:first", "2:third"}));
    EXPECT_EQ(activities(8), (QStringList{"1:other request"}));
    EXPECT_EQ(NextActNo(*m_db, 7), 3);

    auto list = m_db->OpenRecordset(ActivityListSql(), db::RecordsetType::Dynaset, {7});
    // Put on the last row first, so that the check at the end can tell whether the calculation
    // moved the list.
    list->MoveLast();
    const RequestCostTotals after = CalculateRequestCost(*list);
    // What is left is 1.5 + 0.5 hours, costing 15 + 15.
    EXPECT_EQ(after.hoursText, QStringLiteral("2.00"));
    EXPECT_EQ(after.costText, QStringLiteral("$30.00"));
    // The clone leaves the list where it was.
    EXPECT_EQ(list->Text(QStringLiteral("Description")), QStringLiteral("third"));
}

TEST_F(ActivityNumbersTest, DeleteOfTheFirstAndOfAMissingOne)
{
    add(7, 1, "first");
    add(7, 3, "third");
    add(7, 6, "sixth");
    EXPECT_TRUE(DeleteActivity(*m_db, 7, 1));
    // Older gaps are closed too: 3 and 6 become 1 and 2, not 2 and 5.
    EXPECT_EQ(activities(7), (QStringList{"1:third", "2:sixth"}));
    EXPECT_FALSE(DeleteActivity(*m_db, 7, 9));
    EXPECT_EQ(activities(7), (QStringList{"1:third", "2:sixth"}));
}

// Another program holds the database: the delete fails as a whole and every
// number stays as it was.
TEST_F(ActivityNumbersTest, FailedDeleteChangesNothing)
{
    add(7, 1, "first");
    add(7, 2, "second");
    add(7, 3, "third");
    db::Database::Options quick;
    // A short wait, so that the blocked delete gives up soon instead of holding up the test.
    quick.busyTimeoutMs = 50;
    auto mine = db::Database::Open(dbFile(), quick);
    auto other = openDb();
    other->BeginTrans();
    // Request 8 has no activities here, so this changes no row; the insert after it gives the open
    // transaction a real change to hold.
    other->Execute("UPDATE Request_Activities SET Description='held' WHERE RequestNo=8");
    other->Execute("INSERT INTO Request_Activities (RequestNo, ActNo) VALUES (9, 1)");
    EXPECT_THROW(DeleteActivity(*mine, 7, 2), db::Error);
    other->Rollback();
    EXPECT_EQ(activities(7), (QStringList{"1:first", "2:second", "3:third"}));
}

TEST(PriorityColour, Palette)
{
    struct Row {
        int n;
        int r, g, b;
    };
    // Red counts 4, green 2 and blue 1, at level 128 below 7 and at 255 from 9 on: 5 = 4 + 1 is
    // (128, 0, 128) and 13 = 8 + 5 is (255, 0, 255). The two greys 7 and 8 do not follow this.
    const Row rows[] = {{0, 0, 0, 0},       {1, 0, 0, 128},      {2, 0, 128, 0},     {3, 0, 128, 128},
                        {4, 128, 0, 0},     {5, 128, 0, 128},    {6, 128, 128, 0},   {7, 192, 192, 192},
                        {8, 128, 128, 128}, {9, 0, 0, 255},      {10, 0, 255, 0},    {11, 0, 255, 255},
                        {12, 255, 0, 0},    {13, 255, 0, 255},   {14, 255, 255, 0},  {15, 255, 255, 255}};
    for (const Row& row : rows) {
        const auto c = MarkerColour(row.n);
        ASSERT_TRUE(c.has_value()) << row.n;
        EXPECT_EQ(*c, QColor(row.r, row.g, row.b)) << row.n;
    }
    EXPECT_FALSE(MarkerColour(16).has_value());
    EXPECT_FALSE(MarkerColour(-1).has_value());

    struct Text {
        const char* text;
        int n;
    };
    // Only the leading whole number counts: " 9 red" gives 9, "3.7" gives 3 without rounding, and
    // a text that starts with no number gives 0. A minus sign is kept.
    const Text texts[] = {{"12", 12}, {" 9 red", 9}, {"", 0}, {"red", 0}, {"3.7", 3}, {"-2", -2}};
    for (const Text& t : texts)
        EXPECT_EQ(ColourNumber(QString::fromLatin1(t.text)), t.n) << t.text;
}

TEST_F(ActivityNumbersTest, PriorityLookups)
{
    execute("INSERT INTO Priority (Priority, Escalation, Colour) VALUES ('P1', 'ESC1', 12)");
    execute("INSERT INTO Priority (Priority, Escalation, Colour) VALUES ('P2', Null, Null)");
    execute("INSERT INTO Priority (Priority, Colour) VALUES ('P9', 20)");
    EXPECT_EQ(PriorityEscalationId(*m_db, "P1"), QStringLiteral("ESC1"));
    // A Null escalation and a priority without a row look the same to the caller, an empty text.
    EXPECT_EQ(PriorityEscalationId(*m_db, "P2"), QString());
    EXPECT_EQ(PriorityEscalationId(*m_db, "NONE"), QString());
    EXPECT_EQ(PriorityColour(*m_db, "P1"), std::optional<QColor>(QColor(255, 0, 0)));
    // An empty colour and a priority without a row both show black.
    EXPECT_EQ(PriorityColour(*m_db, "P2"), std::optional<QColor>(QColor(0, 0, 0)));
    EXPECT_EQ(PriorityColour(*m_db, "NONE"), std::optional<QColor>(QColor(0, 0, 0)));
    // Outside the palette the marker keeps its colour.
    EXPECT_FALSE(PriorityColour(*m_db, "P9").has_value());
}

TEST_F(ActivityNumbersTest, AllocationRules)
{
    // Two opposite profiles, with -1 as yes: Bob is to be notified but is not available, Cy is
    // available but not to be notified and has no work group.
    execute("INSERT INTO Personnel (Name, WorkGroup, Telephone, AutoNotify, Available) "
            "VALUES ('Bob Smith', 'HW', '555-0202', -1, 0)");
    execute("INSERT INTO Personnel (Name, WorkGroup, AutoNotify, Available) VALUES ('Cy Noid', Null, 0, -1)");
    const PersonProfile bob = ReadPersonProfile(*m_db, "Bob Smith");
    EXPECT_EQ(bob.workGroup, QStringLiteral("HW"));
    EXPECT_EQ(bob.telephone, QStringLiteral("555-0202"));
    EXPECT_TRUE(AskAvailability(bob));
    const PersonProfile cy = ReadPersonProfile(*m_db, "Cy Noid");
    EXPECT_TRUE(cy.workGroup.isEmpty());
    EXPECT_FALSE(AskAvailability(cy));
    EXPECT_FALSE(AskAvailability(ReadPersonProfile(*m_db, "Nobody"))) << "no flag asks nothing";

    AllocationVisit visit;
    EXPECT_FALSE(AllocationChanges("Bob Smith", "Bob Smith", visit)) << "the stored person";
    // The picked name comes first and the stored one second; an emptied field is no change of
    // person.
    EXPECT_FALSE(AllocationChanges("", "Bob Smith", visit));
    EXPECT_TRUE(AllocationChanges("Bob Smith", "Cy Noid", visit));
    // The visit remembers Bob from here on, which is why the same question gets the opposite
    // answer below.
    TakeOverPerson(visit, "Bob Smith", bob);
    EXPECT_TRUE(visit.noticeDue);
    EXPECT_FALSE(AllocationChanges("Bob Smith", "Cy Noid", visit)) << "taken over already";
    EXPECT_TRUE(AllocationNoticeDueAtSave(visit));
    // Set by hand in place of a real sending; Bob's notice was due, and this mark alone now holds
    // back a second one.
    visit.noticeSent = true;
    EXPECT_FALSE(AllocationNoticeDueAtSave(visit)) << "once per visit";
    // Cy is not to be notified, so taking him over withdraws the notice that was due for Bob.
    TakeOverPerson(visit, "Cy Noid", cy);
    EXPECT_FALSE(visit.noticeDue);
    // Without the reset, a notice sent in one visit would hold back that of the next.
    visit.Reset();
    EXPECT_TRUE(visit.lastAllocatedPerson.isEmpty());
    EXPECT_FALSE(visit.noticeSent);

    // The allocation is stamped only while it has no time yet and a work group is really given.
    EXPECT_TRUE(WorkGroupStampsAllocation("", "HW"));
    EXPECT_FALSE(WorkGroupStampsAllocation("6/3/2024 9:30:00 AM", "HW"));
    EXPECT_FALSE(WorkGroupStampsAllocation("", ""));
    EXPECT_EQ(AvailabilityQuestion(),
              QStringLiteral("Selected support person is currently flagged as unavailable.\n\n"
                             "Are you sure that you want to allocate this request to the selected support person?"));
}
