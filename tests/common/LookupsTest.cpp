/*
 * Checks the look-up of one field by its key, and the loading of a table's keys for a drop-down
 * list, against a real database. LookupFieldValue works on the session's database and answers with
 * an empty text when there is nothing to give. LoadDropDownValues reports filled, empty or failed,
 * and carries the engine's message on failure. Later tests change rows and columns between
 * look-ups, partly through a second connection, to show that a look-up follows the data and
 * structure as they are now.
 */
#include "CommonFixture.h"

#include "common/Lookups.h"

using namespace orvane;

namespace {

class LookupsTest : public CommonDbTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, because the inserts below need its m_db.
        CommonDbTest::SetUp();
        // The priorities go in as P2, P1, a-low, the reverse of their key order, so the drop-down
        // test cannot pass on insertion order.
        m_db->Execute("INSERT INTO Priority (Priority, Description, LeadTime, NewPriority, Colour) "
                      "VALUES ('P2', 'High', 4.5, 'P1', 12)");
        m_db->Execute("INSERT INTO Priority (Priority, Description, LeadTime) VALUES ('P1', 'Urgent', 2)");
        m_db->Execute("INSERT INTO Priority (Priority, Description) VALUES ('a-low', 'Low')");
        m_db->Execute("INSERT INTO Personnel (Name, WorkGroup, AutoNotify, Available) "
                      "VALUES ('Tom Becker', 'DESKTOP', True, False)");
        m_db->Execute("INSERT INTO Current_Requests (RequestNo, Description) VALUES (42, 'No mail')");
    }
};

} // namespace

TEST_F(LookupsTest, LookupFieldValue)
{
    struct Case {
        const char* table;
        const char* key;
        int column;
        const char* expected;
    };
    // Columns count from 0 in the table's own field order. Priority has six, so 5 is the last and
    // 6 is already out of range. For a numeric key the text is converted first: 4.2e1 finds
    // request 42, while 42.5 matches no whole number and finds nothing.
    const Case cases[] = {
        {"Priority", "P2", 1, "High"},
        {"Priority", "P2", 2, "4.5"},
        {"Priority", "P2", 5, "12"},
        {"Priority", "P1", 0, "P1"},
        {"Priority", "p1", 1, "Urgent"},        // keys compare without case
        {"Priority", "P1", 5, ""},              // empty column
        {"Priority", "P9", 1, ""},              // no such row
        {"Priority", "", 1, ""},
        {"Priority", "P2", 6, ""},              // beyond the last column
        {"Priority", "P2", -1, ""},
        {"Personnel", "Tom Becker", 3, "True"}, // yes/no reads as words
        {"Personnel", "Tom Becker", 7, "False"},
        {"Current_Requests", "42", 7, "No mail"}, // the key text taken as a number
        {"Current_Requests", " 42 ", 7, "No mail"},
        {"Current_Requests", "abc", 7, ""},
        {"Current_Requests", "42.5", 7, ""},
        {"Current_Requests", "4.2e1", 7, "No mail"},               // any number form
        {"Current_Requests", "99999999999999999999", 7, ""},       // beyond any whole number
        {"No_Such_Table", "P1", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupFieldValue(c.table, c.key, c.column), c.expected)
            << c.table << " " << c.key << " " << c.column;
}

TEST_F(LookupsTest, LookupWithoutDatabaseIsEmpty)
{
    // Without a database the look-up must give an empty text, not throw.
    session().AppDatabase.reset();
    EXPECT_EQ(LookupFieldValue("Priority", "P2", 1), "");
}

TEST_F(LookupsTest, LookupLeavesNoLockBehind)
{
    // Another connection can write at once after a look-up.
    EXPECT_EQ(LookupFieldValue("Priority", "P2", 1), "High");
    db::Database::Options options;
    // With no waiting time, a read lock left over from the look-up would make the update fail at
    // once.
    options.busyTimeoutMs = 0;
    auto other = db::Database::Open(dbFile(), options);
    EXPECT_NO_THROW(other->Execute("UPDATE Priority SET Description = 'Higher' WHERE Priority = 'P2'"));
    other->Close();
    // The second look-up has to see the other connection's change, so an earlier answer must not
    // be kept and reused.
    EXPECT_EQ(LookupFieldValue("Priority", "P2", 1), "Higher");
}

TEST_F(LookupsTest, DropDownGivesKeysInKeyOrder)
{
    const DropDownValues v = LoadDropDownValues("Priority");
    EXPECT_EQ(v.outcome, DropDownValues::Outcome::Filled);
    // The order ignores case. By character code the capital P would sort before the small a, and
    // a-low would come last.
    EXPECT_EQ(v.keys, QStringList({"a-low", "P1", "P2"}));
}

TEST_F(LookupsTest, DropDownOfEmptyTableSaysSo)
{
    const DropDownValues v = LoadDropDownValues("Status");
    // An empty table is an outcome of its own, with no error text, so callers can tell it from a
    // failure.
    EXPECT_EQ(v.outcome, DropDownValues::Outcome::Empty);
    EXPECT_TRUE(v.keys.isEmpty());
    EXPECT_TRUE(v.errorText.isEmpty());
}

TEST_F(LookupsTest, DropDownOfMissingTableFailsWithTheEngineText)
{
    const DropDownValues v = LoadDropDownValues("No_Such_Table");
    EXPECT_EQ(v.outcome, DropDownValues::Outcome::Failed);
    EXPECT_TRUE(v.errorText.contains("3078")) << v.errorText.toStdString();
    // The message names the table and the field, then adds the engine's text unchanged after a
    // blank line.
    EXPECT_EQ(DropDownErrorText("No_Such_Table", "Priority", v.errorText),
              "An error occurred trying to setup drop down lists for current table: "
              "No_Such_Table (Field: Priority).\n\n"
                  + v.errorText);
}

TEST_F(LookupsTest, KeyOfSeveralFieldsGivesTheFirstRowInTheIndexOrder)
{
    db::TableDef t;
    t.name = "Shift_Rota";
    db::FieldDef team, week, person;
    team.name = "Team";
    team.size = 10;
    week.name = "Week";
    week.type = db::FieldType::Long;
    person.name = "Person";
    person.size = 30;
    t.fields = {team, week, person};
    db::IndexDef pk;
    pk.name = "PrimaryKey";
    pk.primary = pk.unique = true;
    // The minus sign makes Week descending, so the rows for Desk run 3, 2, 1 in the index.
    pk.fields = {"Team", "-Week"};   // the latest week first
    t.indexes = {pk};
    m_db->CreateTable(t);
    m_db->Execute("INSERT INTO Shift_Rota VALUES ('Desk', 1, 'Ann')");
    m_db->Execute("INSERT INTO Shift_Rota VALUES ('Desk', 3, 'Cal')");
    m_db->Execute("INSERT INTO Shift_Rota VALUES ('Desk', 2, 'Bea')");
    m_db->Execute("INSERT INTO Shift_Rota VALUES ('Lab', 9, 'Dov')");
    // Only the first key field is compared. Cal, week 3, was inserted second of the three, so
    // neither the first nor the last row added would be right.
    EXPECT_EQ(LookupFieldValue("Shift_Rota", "Desk", 2), "Cal");
    EXPECT_EQ(LookupFieldValue("Shift_Rota", "desk", 1), "3");
    EXPECT_EQ(LookupFieldValue("Shift_Rota", "Lab", 2), "Dov");
    EXPECT_EQ(LookupFieldValue("Shift_Rota", "Ops", 2), "");
}

TEST_F(LookupsTest, LookupFollowsChangesOfStructureByAnyConnection)
{
    EXPECT_EQ(LookupFieldValue("Priority", "P2", 1), "High");
    EXPECT_EQ(LookupFieldValue("Priority", "P2", 2), "4.5");
    auto other = db::Database::Open(dbFile());
    other->DeleteField("Priority", "Description");   // the later columns move up one
    EXPECT_EQ(LookupFieldValue("Priority", "P2", 1), "4.5");
    // The field count before the append is the index of the appended field: six fields less
    // Description is five, so Shade gets index 5.
    const int last = int(m_db->GetTableDef("Priority").fields.size());
    other->AppendField("Priority", [] {
        db::FieldDef f;
        f.name = "Shade";
        f.size = 10;
        return f;
    }());
    other->Execute("UPDATE Priority SET Shade = 'Amber' WHERE Priority = 'P2'");
    other->Close();
    EXPECT_EQ(LookupFieldValue("Priority", "P2", last), "Amber");
    // This time the change comes from the test's own connection. Shade moves down from 5 to 4,
    // which leaves index 5 out of range.
    m_db->DeleteField("Priority", "LeadTime");
    EXPECT_EQ(LookupFieldValue("Priority", "P2", 1), "P1");   // NewPriority
    EXPECT_EQ(LookupFieldValue("Priority", "P2", last - 1), "Amber");
    EXPECT_EQ(LookupFieldValue("Priority", "P2", last), "");
}
