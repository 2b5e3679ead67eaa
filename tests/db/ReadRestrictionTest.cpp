/*
 * Checks which statements compile while a db::ReadRestriction is alive, which are refused with
 * err::NoReadPermission, and what works again once it ends. A restriction is built on a database
 * object with a set of rules, and until its destructor runs it also governs statements run
 * directly through that database, not just those passed to Check. The table-driven test goes
 * through Run, which checks a statement and then reads its rows. The other tests build
 * restrictions themselves, because scope and the order of calls are what they test.
 */
#include "DbCoreFixture.h"

#include "db/ReadRestriction.h"

using namespace dbtest;
namespace err = db::err;

namespace {

class ReadRestrictionTest : public DbCoreTest {
protected:
    // The base SetUp comes first because m_db is used right after it. The System_Users password
    // starts with '$', so the pattern '$*' in the Exists case would find a row if the sub-select
    // were let through. RequestView reads nothing but Current_Requests, so its refusal cannot be
    // put down to the table behind it.
    void SetUp() override
    {
        DbCoreTest::SetUp();
        MakeRequests();
        AddRequest(1, "PC", "Open");
        AddRequest(2, "PC", "Hold");
        db::TableDef users;
        users.name = "System_Users";
        users.fields = {F("UserId", db::FieldType::Text, 20), F("UserPassword", db::FieldType::Text, 255)};
        m_db->CreateTable(users);
        m_db->Execute("INSERT INTO System_Users (UserId, UserPassword) VALUES ('admin', '$argon2id$secret')");
        m_db->Execute("CREATE VIEW RequestView AS SELECT * FROM Current_Requests");
    }

    // The number the statement fails with under rules (0: it compiled), and
    // the rows it gives when it does.
    int Run(const db::ReadRestriction::Rules& rules, const QString& sql, int* rows = nullptr)
    {
        // The restriction lives until Run returns, so opening the record set and walking its rows
        // happen under it too. A refusal that came only while rows are fetched would still show as
        // an error number.
        db::ReadRestriction restriction(*m_db, rules);
        return ErrorOf([&] {
            restriction.Check(sql);
            auto rs = m_db->OpenRecordset(sql, db::RecordsetType::Dynaset);
            int n = 0;
            for (; !rs->AtEOF(); rs->MoveNext())
                ++n;
            if (rows)
                *rows = n;
        });
    }
};

TEST_F(ReadRestrictionTest, StatementsReadOnlyTheAllowedTable)
{
    struct Case {
        const char* name;
        QString sql;
        // With false, a statement may hold several selects as long as they read the allowed table;
        // with true, a second select is refused even on that table. "RequestNo In (Select
        // RequestNo From Current_Requests)" gives 0 with false and err::NoReadPermission with
        // true.
        bool singleSelect;
        int error;
    };
    const Case cases[] = {
        {"own table", "Select * From [Current_Requests] Where [Status] = 'Open'", false, 0},
        {"own table in another letter case", "Select * From current_requests", false, 0},
        {"sub-select on another table", "Select * From [Current_Requests] Where Exists (Select * From System_Users "
                                        "Where UserPassword Like '$*')", false, err::NoReadPermission},
        {"scalar sub-select", "Select * From Current_Requests Where Status = (Select Max(UserId) From System_Users)",
         false, err::NoReadPermission},
        {"join", "Select * From Current_Requests, System_Users", false, err::NoReadPermission},
        {"union", "Select RequestType From Current_Requests Union Select UserPassword From System_Users", false,
         err::NoReadPermission},
        {"through a view", "Select * From RequestView", false, err::NoReadPermission},
        {"sub-select on the own table", "Select * From Current_Requests Where RequestNo In (Select RequestNo From "
                                        "Current_Requests)", false, 0},
        {"sub-select on the own table, one select only", "Select * From Current_Requests Where RequestNo In "
                                                         "(Select RequestNo From Current_Requests Where Status "
                                                         "= 'Hold')", true,
         err::NoReadPermission},
        {"union of the own table, one select only", "Select RequestNo From Current_Requests Union Select RequestNo "
                                                    "From Current_Requests", true, err::NoReadPermission},
        // Answered from the index alone: the engine never compiles it as a select.
        {"indexed sub-select of the own table without a Where, one select only",
         "Select * From Current_Requests Where 34 In (Select RequestNo From Current_Requests)", true,
         err::NoReadPermission},
        {"indexed In of the own table's key, one select only",
         "Select * From Current_Requests Where RequestNo In (Select RequestNo From Current_Requests)", true,
         err::NoReadPermission},
        {"Exists of the own table, one select only",
         "Select * From Current_Requests Where Exists (Select RequestNo From Current_Requests)", true,
         err::NoReadPermission},
        {"the word select in a text, one select only",
         "Select * From Current_Requests Where Status = 'Select' Or [Notes] Like '*(select*'", true, 0},
        {"plain select, one select only", "Select * From Current_Requests Where (Status = 'Hold') And (RequestNo > 0) "
                                          "Order By RequestNo", true, 0},
    };
    for (const Case& c : cases) {
        db::ReadRestriction::Rules rules;
        rules.tables = QStringList{"Current_Requests"};
        rules.singleSelect = c.singleSelect;
        EXPECT_EQ(Run(rules, c.sql), c.error) << c.name;
    }
}

TEST_F(ReadRestrictionTest, ARefusalNamesTheTableAndEndsWithTheRestriction)
{
    {
        db::ReadRestriction restriction(*m_db, {QStringList{"Current_Requests"}, false, std::nullopt});
        // Caught by hand because ErrorOf gives back the number alone, and the text matters here:
        // it must name the table of the sub-select, not the allowed one outside it.
        try {
            restriction.Check("Select * From Current_Requests Where Exists (Select * From System_Users)");
            FAIL() << "compiled";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.number(), err::NoReadPermission);
            EXPECT_EQ(e.text(), "Record(s) can't be read; no read permission on 'System_Users'.");
        }
        // Check takes a bare table name, with or without brackets, as well as a Select. This is
        // the restriction that has just refused a statement, so a refusal does not end it.
        EXPECT_NO_THROW(restriction.Check("Current_Requests"));
        EXPECT_EQ(ErrorOf([&] { restriction.Check("[System_Users]"); }), err::NoReadPermission);
    }
    // The block above destroyed the restriction, so a statement that reads both tables opens
    // again.
    EXPECT_FALSE(db::ReadRestriction::Active(*m_db));
    auto rs = m_db->OpenRecordset("Select * From System_Users Where Exists (Select * From Current_Requests)");
    EXPECT_EQ(rs->Text("UserId"), "admin");
}

TEST_F(ReadRestrictionTest, WithoutNamedTablesTheFirstTableReadIsTheOnlyOne)
{
    // Empty rules name no table, so the order of the two checks matters: the first one settles on
    // System_Users, and Current_Requests is refused from then on.
    db::ReadRestriction restriction(*m_db, {});
    EXPECT_NO_THROW(restriction.Check("Select * From System_Users"));
    EXPECT_EQ(restriction.TablesRead(), QStringList{"System_Users"});
    EXPECT_EQ(ErrorOf([&] { restriction.Check("Select * From Current_Requests"); }), err::NoReadPermission);
}

TEST_F(ReadRestrictionTest, NothingIsWrittenAttachedOrSetAndOnlyNamedFunctionsRun)
{
    // The third member lists functions by the engine's name, not the one written in the SQL:
    // 'jet_ucase' lets UCase through, while LCase is refused although its table is allowed.
    db::ReadRestriction::Rules rules{QStringList{"Current_Requests"}, false, QStringList{"jet_ucase"}};
    db::ReadRestriction restriction(*m_db, rules);
    // Execute is called without Check, so the refusal comes from the database itself. Being named
    // in the rules gives Current_Requests read access, not write access.
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("UPDATE Current_Requests SET Status = 'X'"); }), err::NoReadPermission);
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("DELETE FROM Current_Requests"); }), err::NoReadPermission);
    // For these two any failure will do; the number is left open.
    EXPECT_NE(ErrorOf([&] { m_db->Execute("ATTACH DATABASE ':memory:' AS other"); }), 0);
    EXPECT_NE(ErrorOf([&] { m_db->Execute("PRAGMA writable_schema = 1"); }), 0);
    EXPECT_NO_THROW(restriction.Check("Select UCase(Status) From Current_Requests"));
    EXPECT_EQ(ErrorOf([&] { restriction.Check("Select LCase(Status) From Current_Requests"); }), err::NoReadPermission);
}

TEST_F(ReadRestrictionTest, RestrictionsNestAndTheOuterOneComesBack)
{
    db::ReadRestriction outer(*m_db, {QStringList{"Current_Requests"}, false, std::nullopt});
    {
        // The inner rules replace the outer ones instead of adding to them: Current_Requests,
        // allowed outside, is refused in this block. The braces end inner before outer, whose own
        // list then applies again.
        db::ReadRestriction inner(*m_db, {QStringList{"System_Users"}, false, std::nullopt});
        EXPECT_NO_THROW(inner.Check("System_Users"));
        EXPECT_EQ(ErrorOf([&] { inner.Check("Current_Requests"); }), err::NoReadPermission);
    }
    EXPECT_NO_THROW(outer.Check("Current_Requests"));
    EXPECT_EQ(ErrorOf([&] { outer.Check("System_Users"); }), err::NoReadPermission);
}

} // namespace
