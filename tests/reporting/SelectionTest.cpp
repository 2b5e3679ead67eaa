/*
 * Checks the path of a record selection from what a user types to SQL with bound values.
 * WriteCondition and AppendCondition build the text, ToEngineNotation rewrites a saved filter into
 * the same notation, ParseSelection reads it against a table definition, and ToSql turns the
 * parsed result into a where clause and its parameters. The cases are tables of input and expected
 * output, checked against the real definition of Current_Requests and without a database. Values
 * must come out as parameters and column names must come from the table, so nothing typed reaches
 * the SQL text itself.
 */
#include "common/Schema.h"
#include "reporting/Selection.h"
#include "support/QStringPrint.h"

#include <gtest/gtest.h>

namespace {

using orvane::reporting::Condition;
using orvane::reporting::ParseSelection;
using orvane::reporting::ToEngineNotation;
using orvane::reporting::ToSql;
using orvane::reporting::WriteCondition;

// Finds the table in the shared schema once and keeps it for the whole run, so references to it
// and to its fields stay valid between tests.
const db::TableDef& requests()
{
    static const db::TableDef def = [] {
        for (const db::TableDef& t : orvane::schema::SharedTables())
            if (t.name == "Current_Requests")
                return t;
        // If the schema has no such table, the tests get a definition without fields.
        return db::TableDef{};
    }();
    return def;
}

const db::FieldDef& field(const QString& name)
{
    // The name must be a column of the table, because the result of the lookup is used without a
    // check.
    return *requests().field(name);
}

// --- conditions as the selection window writes them -------------------------

struct WriteCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    QString field;
    QString op;
    QString value;
    QString expected; // "" when the value is refused
};

// googletest finds this overload through the type of its argument and prints the name in place of
// the raw bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteConditionTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteConditionTest, WritesTheValueForTheFieldsType)
{
    const WriteCase& c = GetParam();
    const auto written = WriteCondition("Current_Requests", field(c.field), c.op, c.value);
    // A refused value must bring a message as well, so that the user can be told why.
    if (c.expected.isEmpty()) {
        EXPECT_FALSE(written.ok);
        EXPECT_FALSE(written.error.isEmpty());
    } else {
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        EXPECT_EQ(written.text, c.expected);
    }
}

// Dates are read month first, so 12/3/1999 is 3 December and is written as 1999/12/03. A date
// typed without a time stays without one, which matters later: the parser takes it as the whole
// day. Text gets quotes with inner ones doubled, spaces around a number are dropped, and yes
// becomes True.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteConditionTest,
    ::testing::Values(
        WriteCase{"DateAlone", "Requested", "=", "12/3/1999", "{Current_Requests.Requested} = 1999/12/03"},
        WriteCase{"DateInWords", "Requested", ">=", "3 December 1999", "{Current_Requests.Requested} >= 1999/12/03"},
        WriteCase{"DateWithTime", "Requested", "<", "12/3/1999 14:30",
                  "{Current_Requests.Requested} < 1999/12/03 14:30:00"},
        WriteCase{"DateOwnForm", "Scheduled", "=", "1999/12/03 14:30:00",
                  "{Current_Requests.Scheduled} = 1999/12/03 14:30:00"},
        WriteCase{"NotADate", "Requested", "=", "soon", ""},
        WriteCase{"TextQuoted", "Status", "=", "OPEN", "{Current_Requests.Status} = 'OPEN'"},
        WriteCase{"TextWithQuote", "Contact", "=", "O'Brien", "{Current_Requests.Contact} = 'O''Brien'"},
        WriteCase{"Like", "Description", "Like", "*printer*", "{Current_Requests.Description} Like '*printer*'"},
        WriteCase{"Number", "RequestNo", ">", " 42 ", "{Current_Requests.RequestNo} > 42"},
        WriteCase{"NotANumber", "RequestNo", ">", "forty", ""},
        WriteCase{"YesNo", "DownFlag", "=", "yes", "{Current_Requests.DownFlag} = True"},
        WriteCase{"HyphenedField", "Sub-Department", "<>", "SALES", "{Current_Requests.Sub-Department} <> 'SALES'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppendCondition, JoinsWithAndOrOrOnANewLine)
{
    using orvane::reporting::AppendCondition;
    // With nothing to join to, the joiner is left out.
    QString text = AppendCondition("", "{T.a} = 1", Condition::Joiner::And);
    EXPECT_EQ(text, "{T.a} = 1");
    // " Or" gets a leading space so that it is as wide as "And" and the conditions line up.
    text = AppendCondition(text, "{T.b} = 2", Condition::Joiner::Or);
    text = AppendCondition(text, "{T.c} = 3", Condition::Joiner::And);
    EXPECT_EQ(text, "{T.a} = 1\n Or {T.b} = 2\nAnd {T.c} = 3");
}

// --- the parser and its SQL ------------------------------------------------------

struct SqlCase {
    const char* name;
    QString selection;
    QString where;
    // The values stand in the order of the question marks in where.
    QVariantList params;
};

void PrintTo(const SqlCase& c, std::ostream* os) { *os << c.name; }

class SelectionSqlTest : public ::testing::TestWithParam<SqlCase> {};

// Parses each selection against the table, then compares both halves of the SQL: the clause with
// its question marks and the list of values.
TEST_P(SelectionSqlTest, BecomesBoundSqlOnTheTablesOwnColumns)
{
    const SqlCase& c = GetParam();
    const auto parsed = ParseSelection(c.selection, requests());
    ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
    const auto sql = ToSql(parsed, requests());
    EXPECT_EQ(sql.where, c.where);
    EXPECT_EQ(sql.params, c.params);
}

// A date alone covers its day: "= 1999/12/03" becomes a range from midnight up to, but not
// including, the next midnight, and "> 1999/12/03" starts at 4 December. A date with a time is
// compared as it stands. Column names take the table's own spelling, True is bound as -1, and
// blank text gives an empty clause. And and Or get no brackets beyond those typed, so the
// database's own precedence decides how they group.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionSqlTest,
    ::testing::Values(
        SqlCase{"Empty", "  \n ", "", {}},
        SqlCase{"OneText", "{Current_Requests.Status} = 'OPEN'", "([Status] = ?)", {"OPEN"}},
        SqlCase{"QuotesStayInTheValue", "{Current_Requests.Description} = 'It''s \"down\"; DROP TABLE Users --'",
                "([Description] = ?)", {"It's \"down\"; DROP TABLE Users --"}},
        SqlCase{"BracesInAValue", "{Current_Requests.Contact} = '{Current_Requests.UserId}'", "([Contact] = ?)",
                {"{Current_Requests.UserId}"}},
        SqlCase{"FieldCaseFollowsTheTable", "{current_requests.status} <> 'X'", "([Status] <> ?)", {"X"}},
        SqlCase{"AndOr", "{Current_Requests.Status} = 'OPEN'\nAnd {Current_Requests.RequestNo} >= 10\n Or "
                         "{Current_Requests.Priority} like '1*'",
                "([Status] = ?) AND ([RequestNo] >= ?) OR ([Priority] Like ?)", {"OPEN", 10.0, "1*"}},
        SqlCase{"Brackets", "({Current_Requests.Status} = \"OPEN\" or {Current_Requests.Status} = 'HELD') and "
                            "{Current_Requests.DownFlag} = True",
                "(([Status] = ?) OR ([Status] = ?)) AND ([DownFlag] = ?)", {"OPEN", "HELD", qint64(-1)}},
        SqlCase{"DateIsTheWholeDay", "{Current_Requests.Requested} = 1999/12/03",
                "([Requested] >= ? AND [Requested] < ?)", {"1999-12-03 00:00:00", "1999-12-04 00:00:00"}},
        SqlCase{"DateAfterTheDay", "{Current_Requests.Requested} > 1999/12/03", "([Requested] >= ?)",
                {"1999-12-04 00:00:00"}},
        SqlCase{"DateTime", "{Current_Requests.Requested} < 1999/12/03 14:30:00", "([Requested] < ?)",
                {"1999-12-03 14:30:00"}},
        SqlCase{"DeskDate", "{Current_Requests.Scheduled} >= #03-Dec-99#", "([Scheduled] >= ?)",
                {"1999-12-03 00:00:00"}},
        SqlCase{"DeskField", "[Status] = 'OPEN'", "([Status] = ?)", {"OPEN"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    // Text that the parser must refuse as a whole, even where its first part could be read.
    QString selection;
    QString says; // part of the message
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class SelectionErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SelectionErrorTest, NamesWhatDoesNotParse)
{
    const ErrorCase& c = GetParam();
    const auto parsed = ParseSelection(c.selection, requests());
    EXPECT_FALSE(parsed.ok);
    // Conditions read before the error are dropped too. The Injection case starts with a complete
    // condition, and that one must not survive alone.
    EXPECT_TRUE(parsed.conditions.empty());
    EXPECT_TRUE(parsed.error.startsWith("Unable to read the record selection: ")) << parsed.error.toStdString();
    EXPECT_TRUE(parsed.error.contains(c.says)) << parsed.error.toStdString();
    // A blank selection gives an empty clause as well, and there it means all records. Callers
    // therefore have to look at ok before they use the clause.
    EXPECT_TRUE(ToSql(parsed, requests()).where.isEmpty());
}

// After a complete condition only a joiner, a closing bracket that has its opening one, or the end
// may follow, so the semicolon in the Injection case is reported as a missing And or Or.
// 1999/13/45 has the form of a date but no such month exists, so it fails as a value for its
// field. A bare column name without braces or brackets is not taken as a field.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionErrorTest,
    ::testing::Values(
        ErrorCase{"UnknownField", "{Current_Requests.Colour} = 'red'", "Colour is not a field of the table Current_Requests"},
        ErrorCase{"OtherTable", "{Items.ItemId} = '1'", "{Items.ItemId} is not a field of the table Current_Requests"},
        ErrorCase{"NoOperator", "{Current_Requests.Status} 'OPEN'", "an operator"},
        ErrorCase{"NoValue", "{Current_Requests.Status} =", "a value is expected"},
        ErrorCase{"OpenQuote", "{Current_Requests.Status} = 'OPEN", "no closing quote"},
        ErrorCase{"NumberField", "{Current_Requests.RequestNo} = 'ten'", "does not suit the field RequestNo"},
        ErrorCase{"DateField", "{Current_Requests.Requested} = 1999/13/45", "does not suit the field Requested"},
        ErrorCase{"NoJoiner", "{Current_Requests.Status} = 'A' {Current_Requests.Status} = 'B'", "And or Or is expected"},
        ErrorCase{"Injection", "{Current_Requests.Status} = 'A'; DELETE FROM Users", "And or Or is expected"},
        ErrorCase{"SqlText", "Status = 'OPEN'", "a field such as {Current_Requests.Field}"},
        ErrorCase{"UnclosedBracket", "({Current_Requests.Status} = 'A'", "is not closed"},
        ErrorCase{"StrayBracket", "{Current_Requests.Status} = 'A')", "without its"},
        ErrorCase{"UnclosedField", "{Current_Requests.Status = 'A'", "is not closed"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- a saved filter's notation ----------------------------------------------------

TEST(EngineNotation, DeskFieldsBecomeTableFieldsButNotInsideQuotedValues)
{
    // A doubled quote does not end a value, so [Status] after O''Brien is still inside it and
    // stays. Dates between # signs are rewritten in year, month, day order, with 99 read as 1999.
    // Text already in the report notation passes through unchanged, and so does text with an
    // unclosed quote, where it cannot be told what is value and what is field.
    const struct {
        QString desk;
        QString engine;
    } cases[] = {
        {"[Status] = 'OPEN'", "{Current_Requests.Status} = 'OPEN'"},
        {"[status] = '[Status] is [Priority]'\r\nAnd [Priority] <> \"[x]\"",
         "{Current_Requests.Status} = '[Status] is [Priority]'\r\nAnd {Current_Requests.Priority} <> \"[x]\""},
        {"[Description] Like '*[Status]*' Or [Contact] = 'O''Brien [Status]'",
         "{Current_Requests.Description} Like '*[Status]*' Or {Current_Requests.Contact} = 'O''Brien [Status]'"},
        {"[Requested] >= #03-Dec-99# And [Requested] < #12/3/1999 14:30#",
         "{Current_Requests.Requested} >= 1999/12/03 And {Current_Requests.Requested} < 1999/12/03 14:30:00"},
        {"[Sub-Department] = 'A'", "{Current_Requests.Sub-Department} = 'A'"},
        {"{Current_Requests.Status} = 'OPEN'", "{Current_Requests.Status} = 'OPEN'"},
        {"[Status] = 'unclosed", "[Status] = 'unclosed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToEngineNotation(c.desk, requests()), c.engine) << c.desk.toStdString();
}

TEST(EngineNotation, AConvertedFilterParsesToTheSameConditions)
{
    // The filter has a field name both outside and inside quotes, plus a Windows line break, which
    // the parser must take as plain space.
    const QString desk = "[Status] = 'OPEN [Status]'\r\nAnd [RequestNo] > 5";
    const auto parsed = ParseSelection(ToEngineNotation(desk, requests()), requests());
    ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
    const auto sql = ToSql(parsed, requests());
    EXPECT_EQ(sql.where, "([Status] = ?) AND ([RequestNo] > ?)");
    // The quoted [Status] arrives in the bound value as typed, and the number is bound as a
    // double.
    EXPECT_EQ(sql.params, QVariantList({"OPEN [Status]", 5.0}));
}

} // namespace
