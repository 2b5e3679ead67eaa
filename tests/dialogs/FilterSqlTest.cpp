/*
 * Checks the text side of filtering: how typed values become literals, which statements may run,
 * and how table, criteria, sort order and login restriction are put together. The first groups
 * call these functions directly and need no database. The later ones run the built statements
 * against real rows, because a restriction that looks right as text must also hold when the engine
 * reads it. The last tests take the path through SetCheckedRecordSource, where a refused or
 * failing statement is put to the user for correction and the correction is checked again.
 */
#include "DialogsFixture.h"

#include "common/FilterSql.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <ostream>

using orvane::BuildFilterStatement;
using orvane::ConditionValueText;
using orvane::FilterQuery;
using orvane::ReadOnlyStatementError;

namespace {

struct ValueCase {
    const char* name;
    // Decides the delimiters: single quotes for Text and Memo, # signs for Date, and none for
    // numbers and yes/no values.
    db::FieldType type;
    QString typed;
    bool ok;
    // The literal expected when ok is true. For a refused value the test looks at the error text
    // instead, so this is not compared.
    QString written;
};

// The row's name in test listings.
void PrintTo(const ValueCase& row, std::ostream* os)
{
    *os << row.name;
}

class ConditionValues : public ::testing::TestWithParam<ValueCase> {};

// An accepted value is compared as text, while a refused one must come with an error message for
// the user.
TEST_P(ConditionValues, AreWrittenAsTheirColumnNeeds)
{
    const ValueCase& c = GetParam();
    const auto value = ConditionValueText(c.type, c.typed);
    EXPECT_EQ(value.ok, c.ok);
    if (c.ok)
        EXPECT_EQ(value.text, c.written);
    else
        EXPECT_FALSE(value.error.isEmpty());
}

// A quote inside a text is doubled, so O'Brien becomes 'O''Brien' and stays one literal, while
// double quotes pass unchanged. Dates lose their time and get a two-digit year, as in #31-Dec-26#;
// for 1925 that would drop the century, so the typed form #6/1/1925# is kept. Numbers are trimmed
// and otherwise left as typed, so 1e5 stays 1e5. The words inf and nan are refused, though many
// number parsers accept them.
INSTANTIATE_TEST_SUITE_P(
    Filter, ConditionValues,
    ::testing::Values(
        ValueCase{"TextQuoted", db::FieldType::Text, "Open", true, "'Open'"},
        ValueCase{"QuoteDoubled", db::FieldType::Text, "O'Brien", true, "'O''Brien'"},
        ValueCase{"BreakOutStaysText", db::FieldType::Text, "A') Or (1=1", true, "'A'') Or (1=1'"},
        ValueCase{"MemoQuoted", db::FieldType::Memo, "a \"b\"", true, "'a \"b\"'"},
        ValueCase{"DateAsMediumDate", db::FieldType::Date, "12/31/2026", true, "#31-Dec-26#"},
        ValueCase{"TimeOfDayDropped", db::FieldType::Date, "2026-03-05 14:30", true, "#05-Mar-26#"},
        ValueCase{"OldDateKeepsItsCentury", db::FieldType::Date, "6/1/1925", true, "#6/1/1925#"},
        ValueCase{"NoDateRefused", db::FieldType::Date, "1/1/2020# Or #1/1/2020", false, ""},
        ValueCase{"NumberAsTyped", db::FieldType::Long, " 42 ", true, "42"},
        ValueCase{"NegativeFraction", db::FieldType::Double, "-2.5", true, "-2.5"},
        ValueCase{"NumberWithConditionRefused", db::FieldType::Long, "1 Or 1=1", false, ""},
        ValueCase{"CurrencyNotANumber", db::FieldType::Currency, "ten", false, ""},
        ValueCase{"InfinityNotANumber", db::FieldType::Double, "inf", false, ""},
        ValueCase{"NanNotANumber", db::FieldType::Long, "nan", false, ""},
        ValueCase{"ExponentIsANumber", db::FieldType::Double, "1e5", true, "1e5"},
        ValueCase{"YesNoWord", db::FieldType::Boolean, "True", true, "True"},
        ValueCase{"YesNoNumber", db::FieldType::Boolean, "-1", true, "-1"},
        ValueCase{"YesNoOtherWordRefused", db::FieldType::Boolean, "maybe", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatementCase {
    const char* name;
    QString statement;
    // True when the check must return an error text. Statements that may run give an empty one.
    bool refused;
};

// The row's name in test listings.
void PrintTo(const StatementCase& row, std::ostream* os)
{
    *os << row.name;
}

class StatementsThatRun : public ::testing::TestWithParam<StatementCase> {};

TEST_P(StatementsThatRun, OnlyOneReadingSelect)
{
    const StatementCase& c = GetParam();
    // The check returns a message rather than a flag, so "not empty" means refused. The statement
    // is printed on failure because the row's name alone does not show it.
    EXPECT_EQ(!ReadOnlyStatementError(c.statement).isEmpty(), c.refused) << c.statement.toStdString();
}

// A semicolon counts as the end of a statement just outside quotes and brackets: 'a;b' and [x;y]
// are data, and one at the very end is allowed. Anything after it makes a second statement and is
// refused. Select with Into is refused too, since it creates a table.
INSTANTIATE_TEST_SUITE_P(
    Filter, StatementsThatRun,
    ::testing::Values(
        StatementCase{"Select", "Select * From [Users] Where ([UserId] = 'a;b' ) Order By [UserId]", false},
        StatementCase{"SelectTrailingSemicolon", "select * from Users;", false},
        StatementCase{"SemicolonInsideBrackets", "Select [a;b] From [x;y]", false},
        StatementCase{"Delete", "DELETE * FROM Users", true},
        StatementCase{"Update", "UPDATE Users SET UserName = 'x'", true},
        StatementCase{"Insert", "INSERT INTO Users (UserId) VALUES ('x')", true},
        StatementCase{"MakeTable", "Select * Into Copied From Users", true},
        StatementCase{"SecondStatement", "Select * From Users; DELETE FROM Users", true},
        StatementCase{"SecondStatementAfterWhere", "Select * From Users Where (1=1 ); Drop Table Users", true},
        StatementCase{"Pragma", "PRAGMA journal_mode=OFF", true},
        StatementCase{"Attach", "ATTACH DATABASE 'other.db' AS other", true},
        StatementCase{"Drop", "DROP TABLE Users", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The common start for the tests below: table, key and criteria. Sort field, direction and login
// restriction keep their defaults, which give a statement sorted by the key in ascending order
// with no restriction.
FilterQuery RequestsQuery(const QString& criteria = QString())
{
    FilterQuery query;
    query.table = "Current_Requests";
    query.keyField = "RequestNo";
    query.criteria = criteria;
    return query;
}

TEST(FilterStatement, FrameWhereAndOrderParts)
{
    EXPECT_EQ(BuildFilterStatement(RequestsQuery()).statement, "Select * From [Current_Requests] Order By [RequestNo]");
    EXPECT_EQ(BuildFilterStatement(RequestsQuery("[Status] = 'Open'")).statement,
              "Select * From [Current_Requests] Where ([Status] = 'Open' ) Order By [RequestNo]");

    // Sorting by the key names it once, with the direction after it.
    FilterQuery byKey = RequestsQuery();
    byKey.orderField = "RequestNo";
    byKey.descending = true;
    EXPECT_EQ(BuildFilterStatement(byKey).statement, "Select * From [Current_Requests] Order By [RequestNo] Desc ");

    // Another sort field gets the key behind it to settle ties. The direction belongs to the
    // chosen field; the key stays ascending.
    FilterQuery byStatus = RequestsQuery();
    byStatus.orderField = "Status";
    byStatus.descending = true;
    EXPECT_EQ(BuildFilterStatement(byStatus).statement,
              "Select * From [Current_Requests] Order By [Status] Desc , [RequestNo]");
    // "(none)" is the first entry of the dialog's sort list and not a column name. The builder
    // falls back to the key and ignores the descending flag, which is still set here.
    byStatus.orderField = "(none)";
    EXPECT_EQ(BuildFilterStatement(byStatus).statement, "Select * From [Current_Requests] Order By [RequestNo]");
}

TEST(FilterStatement, LoginRestrictionIsItsOwnQuotedCondition)
{
    FilterQuery query = RequestsQuery();
    // The value is quoted like a typed text, so O'Neil becomes 'O''Neil' and cannot end the
    // literal early.
    query.loginField = "Personnel";
    query.loginValue = "O'Neil";
    EXPECT_EQ(BuildFilterStatement(query).statement,
              "Select * From [Current_Requests] Where ([Personnel] = 'O''Neil') Order By [RequestNo]");
    query.criteria = "[Status] = 'Open'\r\n Or [Status] = 'Hold'";
    // With a restriction the criteria get one more pair of parentheses around them. And binds more
    // tightly than Or, so without that pair a criteria Or at the outer level would let rows past
    // the restriction.
    EXPECT_EQ(BuildFilterStatement(query).statement,
              "Select * From [Current_Requests] Where (([Status] = 'Open'  Or [Status] = 'Hold' )) And "
              "([Personnel] = 'O''Neil') Order By [RequestNo]");

    // Tables outside the user's own work are not restricted.
    query.table = "Completed_Requests";
    // The login field and value are still set on the query, so it is the table name that decides
    // whether the restriction is added.
    EXPECT_EQ(BuildFilterStatement(query).statement,
              "Select * From [Completed_Requests] Where ([Status] = 'Open'  Or [Status] = 'Hold' ) Order By [RequestNo]");
}

// Criteria typed to reach past the restriction: each is refused, fails in
// the engine, or reads only the logged-in person's rows; no row changes.
class RestrictionInjection : public DialogsTest, public ::testing::WithParamInterface<const char*> {};

// Three outcomes are accepted: the builder refuses the criteria, the engine rejects the statement,
// or the rows read belong to Ann. The row counts are checked in each case, since a statement could
// change data without returning a row.
TEST_P(RestrictionInjection, CannotWidenTheRestrictionOrChangeRows)
{
    addRequest("Current_Requests", 1, "Ann");
    // The one request with status "A" is Bob's. Criteria that ask for [Status] = 'A' would
    // therefore return his row as soon as the restriction stopped applying.
    addRequest("Current_Requests", 2, "Bob", "A");
    addRequest("Current_Requests", 3, "Bob", "Closed");
    addUser("u1", "User One");

    FilterQuery query = RequestsQuery(GetParam());
    query.loginField = "Personnel";
    query.loginValue = "Ann";
    const auto built = BuildFilterStatement(query);
    if (built.ok) {
        try {
            // An engine error may come from opening or from stepping through the rows, so the loop
            // is inside the try as well. A result without rows also passes.
            auto rows = m_db->OpenRecordset(built.statement, db::RecordsetType::Snapshot);
            for (; !rows->AtEOF(); rows->MoveNext())
                EXPECT_EQ(rows->Text("Personnel"), "Ann") << built.statement.toStdString();
        } catch (const db::Error&) {
            // The engine refused it: nothing was read.
        }
    } else {
        EXPECT_FALSE(built.error.isEmpty());
    }
    EXPECT_EQ(count("Current_Requests"), 3);
    EXPECT_EQ(count("Users"), 1);
}

// Take "[Status] = 'A' Or 1=1": it is wrapped as (([Status] = 'A' Or 1=1 )) And ([Personnel] =
// 'Ann'), which is true for Ann's request 1 and for neither of Bob's. Other rows carry their own
// parentheses, a leading Or or extra statements, to try the places where the wrapping could be
// broken.
INSTANTIATE_TEST_SUITE_P(Filter, RestrictionInjection,
                         ::testing::Values("[Status] = 'A') Or (1=1", "1=1) Or (1=1", "x = 1)) Or ((1=1",
                                           "[Status] = 'A' Or 1=1", "Or [Personnel] = 'Bob'",
                                           "; DELETE FROM Users", "1=1 ); DELETE FROM Current_Requests; Select * From Users Where (1=1",
                                           "[Status] = 'A'\r\nOr [Personnel] <> 'Ann'"));

TEST_F(DialogsTest, PlainOrCriteriaStayInsideTheRestriction)
{
    addRequest("Current_Requests", 1, "Ann", "Open");
    addRequest("Current_Requests", 2, "Ann", "Hold");
    // Bob's request meets the first condition, so the restriction alone keeps it out of the
    // result.
    addRequest("Current_Requests", 3, "Bob", "Open");
    // Written as the dialog writes it, with \r\n between the lines and a space before Or.
    FilterQuery query = RequestsQuery("[Status] = 'Open'\r\n Or [Status] = 'Hold'");
    query.loginField = "Personnel";
    query.loginValue = "Ann";
    const auto built = BuildFilterStatement(query);
    ASSERT_TRUE(built.ok) << built.error.toStdString();
    auto rows = m_db->OpenRecordset(built.statement, db::RecordsetType::Snapshot);
    QStringList numbers;
    for (; !rows->AtEOF(); rows->MoveNext())
        numbers << rows->Text("RequestNo");
    // The statement sorts by the key, so the order of the numbers is fixed and can be compared
    // directly.
    EXPECT_EQ(numbers, QStringList({"1", "2"}));
}

struct KeptCase {
    const char* name;
    QString statement;
    // True when the corrected statement may still run under the restriction.
    bool kept;
};

// The row's name in test listings.
void PrintTo(const KeptCase& row, std::ostream* os)
{
    *os << row.name;
}

class RestrictionKept : public ::testing::TestWithParam<KeptCase> {};

// What a correction may do to the filter's statement and still be run
// under the user-support login.
TEST_P(RestrictionKept, OnlyWhenJoinedByAndToACompleteCondition)
{
    // The restriction is handed over as finished text with its parentheses, in the form the
    // builder writes, and the table name separately. Both have to be found in the right place in
    // the statement.
    EXPECT_EQ(orvane::KeepsLoginRestriction(GetParam().statement, "Current_Requests", "([Personnel] = 'Ann')"),
              GetParam().kept)
        << GetParam().statement.toStdString();
}

// The restriction must stand alone or follow a complete condition and an And. In "(1=1) Or (1=1)
// And (restriction)" the And takes just the second condition, so the first lets in each row. The
// unbalanced body has as many closing as opening parentheses, but closes one before it is opened,
// so a mere count would miss it. Keywords may be in any case, and the sort order may change, but
// it may not carry a Union.
INSTANTIATE_TEST_SUITE_P(
    Filter, RestrictionKept,
    ::testing::Values(
        KeptCase{"RestrictionAlone", "Select * From [Current_Requests] Where ([Personnel] = 'Ann') Order By [RequestNo]", true},
        KeptCase{"CorrectedCondition",
                 "Select * From [Current_Requests] Where (([Status] = 'Open' )) And ([Personnel] = 'Ann') Order By [RequestNo]",
                 true},
        KeptCase{"OrderChanged",
                 "select * from [Current_Requests] where ([Status] = 'Open') and ([Personnel] = 'Ann') order by [Status] desc, [RequestNo];",
                 true},
        KeptCase{"NoWhere", "Select * From [Current_Requests] Order By [RequestNo]", false},
        KeptCase{"RestrictionDropped", "Select * From [Current_Requests] Where ([Status] = 'Open' ) Order By [RequestNo]", false},
        KeptCase{"OtherPerson", "Select * From [Current_Requests] Where ([Personnel] = 'Bob') Order By [RequestNo]", false},
        KeptCase{"OrAfterTheRestriction",
                 "Select * From [Current_Requests] Where ([Personnel] = 'Ann') Or (1=1) Order By [RequestNo]", false},
        KeptCase{"OrBeforeTheRestriction",
                 "Select * From [Current_Requests] Where (1=1) Or (1=1) And ([Personnel] = 'Ann') Order By [RequestNo]", false},
        KeptCase{"UnbalancedBody",
                 "Select * From [Current_Requests] Where (1=1)) Or ((1=1) And ([Personnel] = 'Ann') Order By [RequestNo]", false},
        KeptCase{"OtherTable", "Select * From [Completed_Requests] Where ([Personnel] = 'Ann') Order By [RequestNo]", false},
        KeptCase{"SecondTable",
                 "Select * From [Current_Requests], [Users] Where ([Personnel] = 'Ann') Order By [RequestNo]", false},
        KeptCase{"ConditionInTheOrderPart",
                 "Select * From [Current_Requests] Where ([Personnel] = 'Ann') Order By [RequestNo] Union Select * From "
                 "[Current_Requests]",
                 false},
        KeptCase{"PlainTableName", "Current_Requests", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Under the user-support login the "Selection Error" box runs no corrected
// statement that has lost the restriction; it says why and asks again.
TEST_F(DialogsTest, TheCorrectionBoxKeepsTheLoginRestriction)
{
    addRequest("Current_Requests", 1, "Ann", "Open");
    addRequest("Current_Requests", 2, "Bob", "Open");
    addRequest("Current_Requests", 3, "Ann", "Hold");
    orvane::session().LoginFilterField = "Personnel";
    orvane::session().LoginFilterValue = "Ann";

    ListingWindow listing;
    listing.setObjectName("TableListing");
    listing.SetTag("Current_Requests");
    // Opens the table directly, so the listing has a working record source before the checked call
    // replaces it.
    listing.Open(m_db, "Current_Requests");
    FilterQuery query = RequestsQuery("NoSuchFunction([Status]) = 1");   // fails in the engine
    query.loginField = "Personnel";
    query.loginValue = "Ann";
    QString statement = BuildFilterStatement(query).statement;

    QStringList told;
    // Queues one box answer that notes the message shown and sends typed as the correction. The
    // inner function runs after this one has returned, so it holds its own copy of typed, while
    // told lives until the end of the test.
    auto correct = [&](const QString& typed) {
        script.Dialog("InputForm", [&told, typed](QWidget* box) {
            told << box->findChild<QLabel*>("Label1")->text();
            box->findChild<QPlainTextEdit*>("Text1")->setPlainText(typed);
            box->findChild<QPushButton*>("okf")->click();
        });
    };
    // The corrections are used in this order. The first has no restriction, the second joins it
    // with Or, and the third joins it with And and is run.
    correct("Select * From [Current_Requests] Order By [RequestNo]");
    correct("Select * From [Current_Requests] Where ([Status] = 'Open') Or ([Personnel] = 'Ann') Order By [RequestNo]");
    correct("Select * From [Current_Requests] Where ([Status] = 'Open') And ([Personnel] = 'Ann') Order By [RequestNo]");
    ASSERT_TRUE(orvane::SetCheckedRecordSource(listing, statement));
    ASSERT_EQ(told.size(), 3);
    // Each message explains the statement before it: the first box reports the failed function
    // call, and the next two name the restriction that the correction had lost.
    EXPECT_FALSE(told[0].contains("([Personnel] = 'Ann')")) << told[0].toStdString();   // the engine's own error
    EXPECT_TRUE(told[1].contains("([Personnel] = 'Ann')")) << told[1].toStdString();
    EXPECT_TRUE(told[2].contains("([Personnel] = 'Ann')")) << told[2].toStdString();
    // The caller's statement now holds the third correction, the same text the listing was given.
    EXPECT_EQ(listing.data->RecordSource(), statement);
    QStringList numbers;
    for (auto* rows = listing.data->Recordset(); !rows->AtEOF(); rows->MoveNext())
        numbers << rows->Text("RequestNo");
    // Request 1 is the one that is both open and Ann's; request 2 is open but Bob's, and request 3
    // is Ann's but on hold.
    EXPECT_EQ(numbers, QStringList{"1"});

    // Cancel leaves the listing on what it showed.
    statement = "Select * From [Current_Requests] Order By [RequestNo]";
    // The engine could run this statement, as the next test shows with the same text. Here the
    // lost restriction alone brings up the box.
    script.Dialog("InputForm", [](QWidget* box) { box->findChild<QPushButton*>("cancelf")->click(); });
    EXPECT_FALSE(orvane::SetCheckedRecordSource(listing, statement));
    EXPECT_TRUE(statement.isEmpty());
    // Still the single row from the accepted correction. Had the cancelled statement been run,
    // there would be three.
    EXPECT_EQ(listing.grid->model()->rowCount(), 1);
}

// The same unrestricted statement as above, now with no login filter set by the test. No box
// answer is queued, so a box that came up would fail the test.
TEST_F(DialogsTest, WithoutTheLoginRestrictionTheCorrectionBoxRunsAnyReadingSelect)
{
    addRequest("Current_Requests", 1, "Ann", "Open");
    addRequest("Current_Requests", 2, "Bob", "Open");
    ListingWindow listing;
    listing.SetTag("Current_Requests");
    listing.Open(m_db, "Current_Requests");
    QString statement = "Select * From [Current_Requests] Order By [RequestNo]";
    ASSERT_TRUE(orvane::SetCheckedRecordSource(listing, statement));
    // Ann's and Bob's requests both appear, so no restriction has been added to the statement on
    // the way.
    EXPECT_EQ(listing.grid->model()->rowCount(), 2);
    EXPECT_TRUE(script.Messages().empty());
}

} // namespace
