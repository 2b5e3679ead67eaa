// The Jet SQL translator: the text it writes, and what the written text
// answers on a real SQLite connection with the Jet functions registered.

#include "db/DbError.h"
#include "db/JetSql.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

using db::jet::TranslateExpression;
using db::jet::TranslateStatement;

namespace {

// One translation case: the Jet text goes in and the SQLite text must come out exactly. The name
// also becomes part of the test's name, so it has to stay unique within its table.
struct Row {
    const char* name;
    const char* jet;
    const char* sqlite;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Row. Without it a failing parameter is printed as raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// ---- the text written -------------------------------------------------------

class TranslateStatementText : public ::testing::TestWithParam<Row> {};

// Runs once per entry of StatementRows. The whole text is compared, so spacing, the case of
// keywords and the quoting of names are all part of what is fixed here; a harmless change in the
// writer's layout still fails these cases.
TEST_P(TranslateStatementText, WritesSqliteDialect)
{
    const Row& r = GetParam();
    // Both sides compare as UTF-8 text, which GoogleTest prints readably, and the Jet source is
    // added because the expected text alone does not show what was translated.
    EXPECT_EQ(TranslateStatement(QString::fromUtf8(r.jet)).toStdString(), r.sqlite) << r.jet;
}

// Bracketed names and aliases come out in double quotes; bare names stay bare unless they are
// SQLite keywords such as Action. A text literal in a comparison carries COLLATE JETTEXT, but one
// in an IN list does not, as SQLite takes that collation from the left operand. TOP n PERCENT
// rounds up: with 4 rows, 10 percent gives (40 + 99) / 100 = 1 row. LIKE with a fixed prefix also
// gets a range that an index can serve: '_001/' up to '_0010', since '0' is the character after
// '/'. A SET target loses its table qualifier, because SQLite accepts only a bare column there.
const Row StatementRows[] = {
    {"plain select", "SELECT * FROM CURRENT_REQUESTS ORDER BY REQUESTNO",
     "SELECT * FROM CURRENT_REQUESTS ORDER BY REQUESTNO"},
    {"bracketed names with hyphen and slash", "Select [Sub-Department], [Date/Time] From [Request_Activities]",
     "SELECT \"Sub-Department\", \"Date/Time\" FROM \"Request_Activities\""},
    {"bracketed name with blanks", "SELECT * FROM [Request Charge Rates] ORDER BY [Hourly Rate] DESC",
     "SELECT * FROM \"Request Charge Rates\" ORDER BY \"Hourly Rate\" DESC"},
    {"qualified names", "SELECT [Items].[ItemId], Items.* FROM Items",
     "SELECT \"Items\".\"ItemId\", Items.* FROM Items"},
    {"numeric criterion", "SELECT * FROM REQUEST_ACTIVITIES WHERE REQUESTNO=42",
     "SELECT * FROM REQUEST_ACTIVITIES WHERE REQUESTNO = 42"},
    {"text literal compares without case", "SELECT * FROM ITEMS WHERE ITEMID = '000042' ORDER BY ITEMID",
     "SELECT * FROM ITEMS WHERE ITEMID = '000042' COLLATE JETTEXT ORDER BY ITEMID"},
    {"double-quoted literal", "SELECT * FROM Options WHERE Option=\"UserSurveyRequired\"",
     "SELECT * FROM Options WHERE Option = 'UserSurveyRequired' COLLATE JETTEXT"},
    {"quotes inside literals doubled", "SELECT * FROM Items WHERE Location = 'O''Brien''s' OR Location = \"say \"\"hi\"\"\"",
     "SELECT * FROM Items WHERE Location = 'O''Brien''s' COLLATE JETTEXT OR Location = 'say \"hi\"' COLLATE JETTEXT"},
    {"literal with wildcards and ampersand untouched", "SELECT * FROM Items WHERE Notes = 'a*b#c&d[e]'",
     "SELECT * FROM Items WHERE Notes = 'a*b#c&d[e]' COLLATE JETTEXT"},
    {"date literal m/d/yyyy", "SELECT * FROM Completed_Requests WHERE Requested >= #12/31/2026#",
     "SELECT * FROM Completed_Requests WHERE Requested >= '2026-12-31 00:00:00'"},
    {"date literal with time", "SELECT * FROM t WHERE d < #2026-12-31 13:05#",
     "SELECT * FROM t WHERE d < '2026-12-31 13:05:00'"},
    {"medium date literal", "SELECT * FROM t WHERE d = #31-Dec-26#", "SELECT * FROM t WHERE d = '2026-12-31 00:00:00'"},
    {"booleans", "SELECT * FROM t WHERE DownFlag = True AND NotifyUser <> No",
     "SELECT * FROM t WHERE DownFlag = -1 AND NotifyUser <> 0"},
    {"delete star", "DELETE * FROM ESCALATION", "DELETE FROM ESCALATION"},
    {"delete from with where", "DELETE FROM [Item_Connect] WHERE ItemId = ?",
     "DELETE FROM \"Item_Connect\" WHERE ItemId = ?"},
    {"delete table star", "DELETE Workfile.* FROM Workfile;", "DELETE FROM Workfile"},
    {"distinctrow on one table is dropped", "SELECT DISTINCTROW Status FROM Current_Requests",
     "SELECT Status FROM Current_Requests"},
    {"distinctrow over a join is distinct", "SELECT DISTINCTROW a.x FROM a INNER JOIN b ON a.k = b.k",
     "SELECT DISTINCT a.x FROM a INNER JOIN b ON a.k = b.k"},
    {"select distinct", "select Distinct [Status] from [Current_Requests]",
     "SELECT DISTINCT \"Status\" FROM \"Current_Requests\""},
    {"top n", "SELECT TOP 5 * FROM Solutions ORDER BY SolutionId DESC",
     "SELECT * FROM Solutions ORDER BY SolutionId DESC LIMIT 5"},
    {"top n percent", "SELECT TOP 10 PERCENT * FROM t ORDER BY x",
     "SELECT * FROM t ORDER BY x LIMIT (SELECT (COUNT(*) * 10 + 99) / 100 FROM (SELECT * FROM t))"},
    {"like", "SELECT * FROM ITEMS WHERE ITEMID LIKE '_001/*'",
     "SELECT * FROM ITEMS WHERE ITEMID >= '_001/' COLLATE JETTEXT AND ITEMID < '_0010' COLLATE JETTEXT "
     "AND jet_like('_001/*', ITEMID)"},
    {"not like", "SELECT * FROM t WHERE x Not Like '*net*'", "SELECT * FROM t WHERE NOT jet_like('*net*', x)"},
    {"is null and is not null", "SELECT * FROM Items WHERE CONTRACTID <> 'C1' OR CONTRACTID IS NULL",
     "SELECT * FROM Items WHERE CONTRACTID <> 'C1' COLLATE JETTEXT OR CONTRACTID IS NULL"},
    {"between dates", "SELECT * FROM t WHERE d Between #1/1/2026# And #1/31/2026# AND x = 1",
     "SELECT * FROM t WHERE d BETWEEN '2026-01-01 00:00:00' AND '2026-01-31 00:00:00' AND x = 1"},
    {"in list", "SELECT * FROM t WHERE Status In ('Open', 'Held')",
     "SELECT * FROM t WHERE Status IN ('Open', 'Held')"},
    {"not in subquery", "SELECT * FROM a WHERE k Not In (SELECT k FROM b)",
     "SELECT * FROM a WHERE k NOT IN (SELECT k FROM b)"},
    {"ampersand concatenation", "SELECT [First] & ' ' & [Last] AS FullName FROM Personnel",
     "SELECT jet_concat(\"First\", ' ', \"Last\") AS \"FullName\" FROM Personnel"},
    {"unnamed expressions named as Jet does", "SELECT Count(*), Max(x) FROM t",
     "SELECT count(*) AS \"Expr1000\", max(x) AS \"Expr1001\" FROM t"},
    {"iif and nz", "SELECT IIf(Nz([Cost],0)>100,'High','Low') AS Band FROM t",
     "SELECT CASE WHEN coalesce(\"Cost\", 0) > 100 THEN 'High' ELSE 'Low' END AS \"Band\" FROM t"},
    {"function names are case-blind and keep $", "SELECT * FROM t WHERE uCaSe(Left$(x, 2)) = 'AB'",
     "SELECT * FROM t WHERE jet_ucase(jet_left(x, 2)) = 'AB' COLLATE JETTEXT"},
    {"year and format", "SELECT * FROM t WHERE Year(Requested) = 2026 AND Format(Requested, 'mmm') = 'Dec'",
     "SELECT * FROM t WHERE jet_year(Requested) = 2026 AND jet_format(Requested, 'mmm') = 'Dec' COLLATE JETTEXT"},
    {"date functions", "SELECT * FROM t WHERE DateDiff('d', Requested, Now()) > 7 AND Completed < Date()",
     "SELECT * FROM t WHERE jet_datediff('d', Requested, jet_now()) > 7 AND Completed < jet_date()"},
    {"a plain SQLite function the suite uses passes through", "SELECT hex(x) AS y FROM t", "SELECT hex(x) AS \"y\" FROM t"},
    {"mod, integer division, power", "SELECT a Mod 3 AS m, a \\ 2 AS d, 2 ^ 3 AS p FROM t",
     "SELECT jet_mod(a, 3) AS \"m\", jet_intdiv(a, 2) AS \"d\", jet_pow(2, 3) AS \"p\" FROM t"},
    {"division is never integer division", "SELECT a / b AS q FROM t", "SELECT jet_div(a, b) AS \"q\" FROM t"},
    {"number arithmetic stays native", "SELECT * FROM t WHERE x = 1 + 2 * 3",
     "SELECT * FROM t WHERE x = 1 + 2 * 3"},
    {"plus on columns keeps Jet's meaning", "SELECT a + b AS s FROM t", "SELECT jet_add(a, b) AS \"s\" FROM t"},
    {"date minus days", "SELECT * FROM t WHERE Requested < Date() - 7",
     "SELECT * FROM t WHERE Requested < jet_sub(jet_date(), 7)"},
    {"ampersand binds looser than plus", "SELECT 1 + 2 & 'x' AS v FROM t",
     "SELECT jet_concat(1 + 2, 'x') AS \"v\" FROM t"},
    {"not binds looser than comparison", "SELECT * FROM t WHERE Not a = 1 And b = 2",
     "SELECT * FROM t WHERE NOT a = 1 AND b = 2"},
    {"parentheses kept", "SELECT * FROM t Where (Status = 'Open' ) And (a = 1  Or b = 2 )",
     "SELECT * FROM t WHERE (Status = 'Open' COLLATE JETTEXT) AND (a = 1 OR b = 2)"},
    {"unary minus", "SELECT * FROM t WHERE x > -5 AND y = -z", "SELECT * FROM t WHERE x > -5 AND y = -z"},
    {"parameters pass through", "SELECT * FROM Current_Requests WHERE UserId = ? AND RequestNo > ?",
     "SELECT * FROM Current_Requests WHERE UserId = ? AND RequestNo > ?"},
    {"nested joins as Jet writes them",
     "SELECT * FROM (a INNER JOIN b ON a.k = b.k) LEFT JOIN c ON b.j = c.j",
     "SELECT * FROM (a INNER JOIN b ON a.k = b.k) LEFT JOIN c ON b.j = c.j"},
    {"right outer join and aliases", "SELECT x.a FROM t AS x RIGHT OUTER JOIN [u v] y ON x.k = y.k",
     "SELECT x.a FROM t AS \"x\" RIGHT JOIN \"u v\" AS \"y\" ON x.k = y.k"},
    {"group by and having", "SELECT Status, Count(*) AS n FROM t GROUP BY Status HAVING Count(*) > 1 ORDER BY Status",
     "SELECT Status, count(*) AS \"n\" FROM t GROUP BY Status HAVING count(*) > 1 ORDER BY Status"},
    {"computed text sorts without case", "SELECT * FROM t ORDER BY Left(Name, 3), 2",
     "SELECT * FROM t ORDER BY jet_left(Name, 3) COLLATE JETTEXT, 2"},
    {"union", "SELECT a FROM t UNION SELECT a FROM u ORDER BY a",
     "SELECT a FROM t UNION SELECT a FROM u ORDER BY a"},
    {"insert values", "INSERT INTO [Request_AuditTrail] ([RequestNo], AuditUser) VALUES (5, 'SMITH');",
     "INSERT INTO \"Request_AuditTrail\" (\"RequestNo\", AuditUser) VALUES (5, 'SMITH')"},
    {"insert select", "INSERT INTO Archived_Requests SELECT * FROM Completed_Requests WHERE RequestNo = 3",
     "INSERT INTO Archived_Requests SELECT * FROM Completed_Requests WHERE RequestNo = 3"},
    {"update", "UPDATE [Current_Requests] SET [Status] = 'Closed', t.Priority = Priority + 1 WHERE LinkId = 7",
     "UPDATE \"Current_Requests\" SET \"Status\" = 'Closed', Priority = jet_add(Priority, 1) WHERE LinkId = 7"},
    {"select into", "SELECT * INTO Backup FROM Items WHERE ProductCode Is Not Null",
     "CREATE TABLE Backup AS SELECT * FROM Items WHERE ProductCode IS NOT NULL"},
    {"sqlite keyword used as a name", "SELECT Action, [Key] FROM t", "SELECT \"Action\", \"Key\" FROM t"},
    {"exists subquery", "SELECT * FROM a WHERE Exists (SELECT * FROM b WHERE b.k = a.k)",
     "SELECT * FROM a WHERE EXISTS (SELECT * FROM b WHERE b.k = a.k)"},
    {"data definition names translated", "DROP TABLE [Work File]", "DROP TABLE \"Work File\""},
};

// Every entry becomes a test of its own under Jet/TranslateStatementText, so one wrong translation
// does not hide the others.
INSTANTIATE_TEST_SUITE_P(Jet, TranslateStatementText, ::testing::ValuesIn(StatementRows),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, and the names must be unique. "top n percent"
                             // becomes "top_n_percent"; two names that differ only in punctuation
                             // would collide after this step.
                             QString n = QString::fromUtf8(info.param.name);
                             for (QChar& c : n)
                                 if (!c.isLetterOrNumber())
                                     c = QLatin1Char('_');
                             return n.toStdString();
                         });

// TranslateExpression takes a bare criterion with no statement around it and follows the same
// rules for names, literals and operators as the statements above.
TEST(TranslateExpressionText, CriteriaOfFindFirst)
{
    EXPECT_EQ(TranslateExpression(QStringLiteral("RequestNo=42")), QStringLiteral("RequestNo = 42"));
    // The fixed prefix 'Sm' becomes the range from 'sm' up to but not including 'sn', as n follows
    // m. Lower case loses nothing because JETTEXT ignores case. The jet_like call still decides
    // the match; the range only narrows the rows it has to look at.
    EXPECT_EQ(TranslateExpression(QStringLiteral("[UserName] Like 'Sm*'")),
              QStringLiteral("\"UserName\" >= 'sm' COLLATE JETTEXT AND \"UserName\" < 'sn' COLLATE JETTEXT "
                             "AND jet_like('Sm*', \"UserName\")"));
    // IsNull is a function in Jet and so gives a yes/no value, which has to be -1 or 0 rather than
    // SQLite's own 1 or 0.
    EXPECT_EQ(TranslateExpression(QStringLiteral("IsNull([Completed])")),
              QStringLiteral("CASE WHEN \"Completed\" IS NULL THEN -1 ELSE 0 END"));
    // SQLite has no Xor operator. Each side is first reduced to true or false with <> 0, since two
    // different nonzero numbers are both true in Jet and must not count as unequal.
    EXPECT_EQ(TranslateExpression(QStringLiteral("A Xor B")), QStringLiteral("(A <> 0) <> (B <> 0)"));
}

// ---- errors -----------------------------------------------------------------

struct ErrorRow {
    const char* name;
    const char* jet;
    // The expected db::err constant. Callers can tell error kinds apart by this number, so it is
    // compared exactly, while the message only has to be present.
    int number;
};

void PrintTo(const ErrorRow& r, std::ostream* os) { *os << r.name; }

// A separate fixture type because a TEST_P suite has one parameter type, and these cases carry an
// error number instead of an expected text.
class TranslateErrors : public ::testing::TestWithParam<ErrorRow> {};

// Each entry must end in a db::Error with the number given. An exception of another type is not
// caught here and GoogleTest reports it as a failure.
TEST_P(TranslateErrors, GiveJetsNumber)
{
    const ErrorRow& r = GetParam();
    try {
        const QString out = TranslateStatement(QString::fromUtf8(r.jet));
        // FAIL records the failure and returns from the test without throwing, so the catch below
        // never sees it. The translated text is printed to show what the bad input was taken for.
        FAIL() << "translated to " << out.toStdString();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), r.number) << e.text().toStdString();
        EXPECT_FALSE(e.text().isEmpty());
    }
}

// A fault inside an expression, or in a token such as an unclosed quote or bracket, gives
// SyntaxErrorInExpression; a fault in the shape of the statement gives SyntaxError. That is why
// the two parenthesis cases differ: "(a = 1" ends while the expression is still open, whereas in
// "a = 1)" the expression is complete and the leftover ")" is stray text after the statement. A
// second statement after a semicolon is refused in the same way, so one call translates one
// statement.
const ErrorRow ErrorRows[] = {
    {"empty", "", db::err::SyntaxError},
    {"blanks only", "   \n ", db::err::SyntaxError},
    {"not a statement", "FETCH ALL", db::err::SyntaxError},
    {"open quote", "SELECT * FROM t WHERE a = 'abc", db::err::SyntaxErrorInExpression},
    {"open double quote", "SELECT * FROM t WHERE a = \"abc", db::err::SyntaxErrorInExpression},
    {"open bracket", "SELECT [Status FROM t", db::err::SyntaxErrorInExpression},
    {"empty bracket", "SELECT [] FROM t", db::err::SyntaxErrorInExpression},
    {"lone hash", "SELECT * FROM t WHERE d = #", db::err::SyntaxErrorInExpression},
    {"hash that is no date", "SELECT * FROM t WHERE d = #hello#", db::err::SyntaxErrorInExpression},
    {"open parenthesis", "SELECT * FROM t WHERE (a = 1", db::err::SyntaxErrorInExpression},
    {"extra close parenthesis", "SELECT * FROM t WHERE a = 1)", db::err::SyntaxError},
    {"missing operand", "SELECT * FROM t WHERE a =", db::err::SyntaxErrorInExpression},
    {"two operators", "SELECT * FROM t WHERE a = = 1", db::err::SyntaxErrorInExpression},
    {"missing table", "SELECT * FROM WHERE a = 1", db::err::SyntaxError},
    {"join without on", "SELECT * FROM a INNER JOIN b", db::err::SyntaxError},
    {"between without and", "SELECT * FROM t WHERE a Between 1", db::err::SyntaxErrorInExpression},
    {"is without null", "SELECT * FROM t WHERE a Is 5", db::err::SyntaxErrorInExpression},
    {"iif with two arguments", "SELECT IIf(a, b) FROM t", db::err::SyntaxErrorInExpression},
    {"text after the statement", "SELECT * FROM t; DROP TABLE t", db::err::SyntaxError},
    {"insert without values", "INSERT INTO t (a, b)", db::err::SyntaxError},
    {"update without set", "UPDATE t WHERE a = 1", db::err::SyntaxError},
    {"delete without from", "DELETE * t", db::err::SyntaxError},
    {"stray character", "SELECT * FROM t WHERE a = @b", db::err::SyntaxErrorInExpression},
    {"number run into a word", "SELECT * FROM t WHERE a = 12abc", db::err::SyntaxErrorInExpression},
    {"unknown function", "SELECT Foo(x) AS y FROM t", db::err::UndefinedFunction},
};

INSTANTIATE_TEST_SUITE_P(Jet, TranslateErrors, ::testing::ValuesIn(ErrorRows), [](const auto& info) {
    // The same conversion as for StatementRows: whatever is not a letter or digit turns into an
    // underscore, and the results must stay unique within this table.
    QString n = QString::fromUtf8(info.param.name);
    for (QChar& c : n)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    return n.toStdString();
});

// The table-driven cases run under the suite name Jet/TranslateErrors, so this plain TEST and
// those below can use TranslateErrors without clashing with them.
TEST(TranslateErrors, ExpressionErrorsQuoteTheExpression)
{
    try {
        TranslateExpression(QStringLiteral("Status = 'Open"));
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), db::err::SyntaxErrorInExpression);
        // The message has to repeat the source text, so that a user who typed the criterion can
        // find the open quote in it.
        EXPECT_TRUE(e.text().contains(QStringLiteral("'Open"))) << e.text().toStdString();
    }
    // An empty criterion is an error and not a condition that is true for all rows. A caller
    // without a criterion must not ask for a translation.
    EXPECT_THROW(TranslateExpression(QString()), db::Error);
    // After "a = 1" the expression is complete, and the text that is left over must be refused
    // instead of being dropped.
    EXPECT_THROW(TranslateExpression(QStringLiteral("a = 1 b = 2")), db::Error);
}

TEST(TranslateErrors, DeepNestingIsRefusedNotACrash)
{
    // 100000 nested parentheses around a single 1. The input is balanced and valid in form, so
    // only a limit on depth can refuse it. A parser that took one stack frame per level without
    // such a limit could overflow the stack, which ends the whole test process and not just this
    // test.
    const QString deep = QStringLiteral("SELECT * FROM t WHERE ") + QString(100000, QLatin1Char('(')) + QLatin1Char('1')
                         + QString(100000, QLatin1Char(')'));
    try {
        TranslateStatement(deep);
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), db::err::SyntaxErrorInExpression);
    }
    // Prefix operators nest as parentheses do: each minus takes the rest of the text as its
    // operand. They need the depth limit too, although no bracket is involved.
    EXPECT_THROW(TranslateExpression(QString(50000, QLatin1Char('-')) + QLatin1Char('1')), db::Error);
    // Replacing each of 50000 blanks by "Not " builds "Not Not ... 1", the same check for the word
    // operator.
    EXPECT_THROW(TranslateExpression(QString(50000, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("Not "))
                                     + QLatin1Char('1')),
                 db::Error);
}

// Cut valid statements at every length and scramble them: each attempt
// either translates or throws a numbered syntax error, and never anything else.
TEST(TranslateErrors, TruncatedAndRandomInputNeverCrashes)
{
    // The samples together cover joins, brackets, date and text literals, Like, Between, In,
    // subqueries, grouping and three kinds of action statement, so that cuts and edits land in
    // many different parts of the grammar.
    const QStringList samples = {
        QStringLiteral("SELECT TOP 3 [a-b], x & 'y*#&' AS z FROM (t INNER JOIN [u/v] ON t.k = [u/v].k) "
                       "WHERE d Between #12/31/2026# And #1/1/2027 1:05 PM# AND s Not Like '[!a-c]*' "
                       "GROUP BY x HAVING Count(*) > 1 ORDER BY IIf(a Is Null, 1, Nz(b, 2)) DESC;"),
        QStringLiteral("UPDATE [Current_Requests] SET Status = \"Closed\" WHERE RequestNo In (1, 2, ?) Or Not x"),
        QStringLiteral("INSERT INTO t (a, [b c]) SELECT a Mod 2, b \\ 3 ^ -2 FROM u WHERE Exists (SELECT * FROM w)"),
        QStringLiteral("DELETE * FROM Workfile WHERE Format(Requested, \"dd/mm/yyyy\") = '31/12/2026'"),
    };
    // Tries one text both as a statement and as an expression. A successful translation is as good
    // as a syntax error here, since a damaged text may still be valid; only a different error
    // number or another kind of exception counts as a failure.
    auto check = [](const QString& text) {
        try {
            TranslateStatement(text);
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.number() == db::err::SyntaxError || e.number() == db::err::SyntaxErrorInExpression
                        || e.number() == db::err::UndefinedFunction)
                << e.number() << " for " << text.toStdString();
        }
        // A separate try block, so that an error from the statement attempt does not skip the
        // expression attempt.
        try {
            TranslateExpression(text);
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.number() == db::err::SyntaxError || e.number() == db::err::SyntaxErrorInExpression
                        || e.number() == db::err::UndefinedFunction);
        }
    };
    for (const QString& s : samples) {
        // The undamaged sample has to translate. Otherwise the cuts below could all fail at one
        // early fault and exercise little of the parser.
        EXPECT_NO_THROW(TranslateStatement(s)) << s.toStdString();
        // Cuts at every position: left(n) loses the end of the text and mid(n) the beginning. At n
        // = 0 these are the empty text and the whole sample.
        for (int n = 0; n < s.size(); ++n) {
            check(s.left(n));
            check(s.mid(n));
        }
    }
    // The fixed seed gives the same sequence of edits on every run, so a failing text comes up
    // again when the test is repeated. Changing the samples, the alphabet or the order of the
    // draws changes all texts that follow.
    QRandomGenerator rng(20261231);
    // Quotes, brackets, # and operators are listed beside letters and digits because they open or
    // close tokens; a single one inserted can change how the rest of the text is read.
    const QString alphabet = QStringLiteral("abAB01 ,.;()[]'\"#&*?!<>=+-/\\^_%@SELECTFROMWHERE");
    for (int i = 0; i < 3000; ++i) {
        const QString& base = samples[int(rng.bounded(samples.size()))];
        QString s = base;
        // bounded(4) gives 0 to 3, so each text gets one to four edits and stays close to valid
        // SQL. Pure noise would mostly be refused at the first word.
        const int edits = 1 + int(rng.bounded(4));
        for (int e = 0; e < edits; ++e) {
            // The + 1 allows the position just past the last character, where text can be
            // appended.
            const int at = int(rng.bounded(s.size() + 1));
            // Half of the edits remove one to three characters and the rest insert one. At the end
            // of the text there is nothing to remove, so an insert is made there whatever the draw
            // says; QString::remove stops at the end if fewer characters are left.
            if (rng.bounded(2) == 0 && at < s.size())
                s.remove(at, 1 + int(rng.bounded(3)));
            else
                s.insert(at, alphabet[int(rng.bounded(alphabet.size()))]);
        }
        check(s);
    }
}

// ---- what the translated text answers --------------------------------------

// An in-memory SQLite connection with Jet's functions and a small table laid
// out as the layer stores it (text in its collation, yes/no -1/0, dates as text).
class JetOnSqlite : public ::testing::Test {
protected:
    // Every test gets a fresh database, so tests may create tables and change rows without
    // affecting each other. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        // Has to come before the table is created: its columns and the index name the JETTEXT
        // collation, which SQLite must know by then.
        db::jet::RegisterFunctions(m_db);
        Exec("CREATE TABLE \"Current_Requests\" (RequestNo INTEGER PRIMARY KEY, Requested TEXT, "
             "Status TEXT COLLATE JETTEXT, \"Sub-Department\" TEXT COLLATE JETTEXT, Description TEXT COLLATE JETTEXT, "
             "DownFlag INTEGER, HoursWorked REAL, Completed TEXT)");
        // TextCriteriaKeepTheIndex looks for this name in the query plan. The index takes over the
        // JETTEXT collation of its column.
        Exec("CREATE INDEX ix_status ON Current_Requests(Status)");
        // The expected keys below depend on these rows. 'OPEN' and 'open' are equal only when case
        // is ignored, request 3 holds the Nulls in Sub-Department and HoursWorked, only request 2
        // is completed, and the descriptions contain *, %, _, # and brackets as plain characters
        // to set against the wildcards.
        Exec("INSERT INTO Current_Requests VALUES "
             "(1, '2026-12-31 13:05:00', 'OPEN', 'IT-Ops/East', 'Network down in *east* wing', -1, 2.5, NULL),"
             "(2, '2026-12-30 09:00:00', 'Closed', 'HR', 'Printer jam; toner 50% low', 0, 3, '2027-01-02 10:00:00'),"
             "(3, '2025-06-01 00:00:00', 'open', NULL, 'Ethernet cable A_1 & B#2', 0, NULL, NULL),"
             "(4, '2027-01-01 08:30:00', 'Held', 'IT-Ops/West', 'new PC [urgent]', -1, 1.25, NULL)");
    }
    // GoogleTest calls this even when SetUp failed. sqlite3_close accepts a null handle, and a
    // handle from a failed open has to be closed as well.
    void TearDown() override { sqlite3_close(m_db); }

    // Sends SQLite text directly, without translation, for setup that Jet SQL cannot express, such
    // as COLLATE JETTEXT. ASSERT_EQ returns only from this helper: the caller carries on after a
    // failure.
    void Exec(const char* sql)
    {
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    }

    // Rows of a Jet statement, each row its columns' texts joined by "|".
    QStringList Rows(const QString& jet)
    {
        // Lets a db::Error from the translator pass through, so a Jet text that does not translate
        // fails the calling test as an unexpected exception.
        const QString sql = TranslateStatement(jet);
        sqlite3_stmt* stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        // A statement that SQLite cannot prepare means that the translator wrote invalid SQL,
        // which is a test failure in its own right. Errors at run time are handled differently
        // further down.
        if (sqlite3_prepare_v2(m_db, utf8.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(m_db) << " in " << utf8.constData();
            return {};
        }
        QStringList rows;
        int rc;
        // Functions run while the statement is stepped, so a failing one such as a division by
        // zero ends this loop with an error code and not with SQLITE_DONE. Statements that change
        // data return no rows but need this step too, as it is what executes them.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList cols;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // Checked before the text is read, so that Null shows as "<null>" and can be told
                // from an empty text. Nz(Null), for example, is expected to give the empty text.
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
                    cols << QStringLiteral("<null>");
                else
                    cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            }
            rows << cols.join(QLatin1Char('|'));
        }
        // A run-time error is recorded instead of reported, because some tests expect one. Success
        // clears the field, so an error of an earlier call is not mistaken for one of this call.
        if (rc != SQLITE_DONE)
            m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        else
            m_lastError.clear();
        sqlite3_finalize(stmt);
        return rows;
    }

    // The request numbers that a Jet criterion selects, in key order.
    QString Where(const QString& criteria)
    {
        // The criterion goes in without parentheses, which is sound because nothing else stands in
        // the WHERE part. The ORDER BY makes the joined keys comparable as one text, such as
        // "1,3".
        QStringList keys = Rows(QStringLiteral("SELECT RequestNo FROM Current_Requests WHERE ") + criteria
                                + QStringLiteral(" ORDER BY RequestNo"));
        return keys.join(QLatin1Char(','));
    }

    // One Jet expression's value as text.
    QString Value(const QString& expr)
    {
        // There is no FROM, so the expression is evaluated once and gives one row. If it fails
        // while running, no row arrives: the result is "<no row>" and m_lastError holds the
        // reason.
        const QStringList rows = Rows(QStringLiteral("SELECT ") + expr + QStringLiteral(" AS v"));
        return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first();
    }

    sqlite3* m_db = nullptr;
    // The SQLite message of the last statement that Rows stepped, empty if it ran to its end.
    QString m_lastError;
};

// Goes through the whole chain, from translation over SQLite to the registered functions, and
// checks which of the four requests a criterion selects. This catches text that looks right but
// means something else in SQLite.
TEST_F(JetOnSqlite, CriteriaSelectJetsRows)
{
    struct Case {
        const char* criteria;
        // The selected request numbers joined by commas; an empty text means that no row
        // qualifies.
        const char* keys;
    };
    // Dates without a time mean midnight, so an upper bound has to name a time to take in its last
    // day: 12/31/2026 23:59 includes request 1 at 13:05, and plain #12/31/2026# would not. "Less
    // than 1:05 PM" leaves request 1 out because it is equal. Null compares to nothing, so request
    // 3 drops out of HoursWorked + 1 > 3 while Nz turns its Null into 0. A bare DownFlag is a
    // condition of its own. Not Like '*e*' selects nothing, as every description contains an e.
    const Case cases[] = {
        {"Status = 'open'", "1,3"},               // case-blind on a NOCASE column
        {"Status = 'ABC' Or Status='HELD'", "4"},
        {"UCase(Status) = 'open'", "1,3"},         // also on a computed text
        {"Left(Status, 1) In ('o', 'h')", "1,3,4"},
        {"Status > 'K'", "1,3"},
        {"Status Between 'a' And 'K'", "2,4"},
        {"Left(Status, 1) Between 'a' And 'h'", "2,4"},
        {"Description Like '*net*'", "1,3"},       // "Network", "Ethernet"
        {"Description Like 'NET*'", "1"},
        {"Description Like '*[*]*'", "1"},         // a bracketed * is a plain star
        {"Description Like '*50%*'", "2"},         // % is no wildcard
        {"Description Like '*A_1*'", "3"},         // _ is no wildcard
        {"Description Like '*A%1*'", ""},
        {"Description Like '*B[#]#*'", "3"},
        {"Description Like '*[[]urgent]'", "4"},
        {"Description Like '?etwork*'", "1"},
        {"Description Like '[!n]*'", "2,3"},
        {"Description Like '[a-f]*'", "3"},
        {"Description Not Like '*e*'", ""},
        {"[Sub-Department] Like 'IT-Ops/*'", "1,4"},
        {"[Sub-Department] Is Null", "3"},
        {"Not [Sub-Department] Is Null And DownFlag = True", "1,4"},
        {"DownFlag = False", "2,3"},
        {"DownFlag", "1,4"},
        {"Not DownFlag", "2,3"},
        {"Requested >= #12/31/2026#", "1,4"},
        {"Requested < #12/31/2026 1:05 PM#", "2,3"},
        {"Requested Between #12/30/2026# And #12/31/2026 23:59#", "1,2"},
        {"DateValue(Requested) = #12/31/2026#", "1"},
        {"Year(Requested) = 2026 And Month(Requested) = 12", "1,2"},
        {"Format(Requested, 'mmm yyyy') = 'DEC 2026'", "1,2"},
        {"DateDiff('d', Requested, Completed) = 3", "2"},
        {"Completed Is Not Null", "2"},
        {"Nz(HoursWorked, 0) = 0", "3"},
        {"HoursWorked + 1 > 3", "1,2"},
        {"HoursWorked / 2 = 1.25", "1"},
        {"RequestNo Mod 2 = 0", "2,4"},
        {"RequestNo \\ 2 = 1", "2,3"},
        {"Status & '-' & [Sub-Department] = 'open-'", "3"},   // Null joins as ""
        {"IIf(DownFlag, 'Down', 'Up') = 'down'", "1,4"},
        {"InStr(Description, 'TONER') > 0", "2"},
        {"Mid(Description, 2, 3) = 'ETW'", "1"},
        {"Len(Trim(Status)) = 4", "1,3,4"},
        {"Description = 'Ethernet cable A_1 & B#2'", "3"},     // the literal stays as written
        {"RequestNo In (SELECT RequestNo FROM Current_Requests WHERE Status = 'held')", "4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Where(QString::fromUtf8(c.criteria)).toStdString(), c.keys) << c.criteria;
}

TEST_F(JetOnSqlite, ExpressionsGiveJetsValues)
{
    struct Case {
        const char* expr;
        const char* value;
    };
    // DateDiff counts the boundaries crossed and not the time elapsed: 23:59 to 00:01 is one day.
    // 'ww' counts Sundays, so Saturday 1/3/2026 to Sunday 1/4 is 1, while 'w' counts full weeks,
    // so 13 days are 1. DateAdd keeps to the end of a shorter month, January 31 to February 28,
    // but DateSerial carries over: month 13 is next January and day 0 the last day of the month
    // before. Halves round to the even neighbour in Round, CLng and CInt, so 2.5 gives 2 and 3.5
    // gives 4. Int goes down to -3 for -2.5, Fix cuts to -2.
    const Case cases[] = {
        {"7 / 2", "3.5"},
        {"7 \\ 2", "3"},
        {"7.5 Mod 2", "0"},      // operands round to even first: 8 Mod 2
        {"-7 Mod 3", "-1"},
        {"2 ^ 10", "1024.0"},
        {"1 + 2 & 'x'", "3x"},
        {"'a' & Null & 'b'", "ab"},
        {"Null & Null", "<null>"},
        {"2.5 & ''", "2.5"},
        {"'ab' + 'cd'", "abcd"},
        {"'1' + 2", "3.0"},
        {"True", "-1"},
        {"Not True", "0"},
        {"IIf('abc' = 'ABC', 'same', 'differs')", "same"},
        {"IIf(Null, 'y', 'n')", "n"},
        {"Nz(Null)", ""},
        {"Nz(Null, 5)", "5"},
        {"IsNull(Null)", "-1"},
        {"Format(#12/31/2026 1:05 PM#, 'General Date')", "12/31/2026 1:05:00 PM"},
        {"Format(#12/31/2026#, 'General Date')", "12/31/2026"},
        {"Format(#12/31/2026#, 'Long Date')", "Thursday, December 31, 2026"},
        {"Format(#12/31/2026 13:05#, 'hh:mm')", "13:05"},
        {"Format(3.14159, '0.00')", "3.14"},
        {"Format(42, '000000')", "000042"},
        {"Format(1234.5, 'Currency')", "$1,234.50"},
        {"Format(-1, 'Yes/No')", "Yes"},
        {"Year(#12/31/2026#)", "2026"},
        {"Month('2026-12-31 13:05:00')", "12"},
        {"Day(#2/28/2026#)", "28"},
        {"Hour(#1:05 PM#)", "13"},
        {"Minute(#12/31/2026 13:05:09#)", "5"},
        {"Second(#12/31/2026 13:05:09#)", "9"},
        {"Weekday(#12/31/2026#)", "5"},
        {"DatePart('q', #8/1/2026#)", "3"},
        {"DatePart('ww', #1/3/2026#)", "1"},
        {"DatePart('ww', #1/4/2026#)", "2"},
        {"DateDiff('yyyy', #12/31/2026#, #1/1/2027#)", "1"},
        {"DateDiff('m', #1/31/2026#, #2/1/2026#)", "1"},
        {"DateDiff('d', #12/31/2026 23:59#, #1/1/2027 00:01#)", "1"},
        {"DateDiff('h', #1/1/2026 1:59#, #1/1/2026 2:00#)", "1"},
        {"DateDiff('n', #1/1/2026 10:00:59#, #1/1/2026 10:01:00#)", "1"},
        {"DateDiff('s', #1/1/2026#, #1/2/2026#)", "86400"},
        {"DateDiff('w', #1/1/2026#, #1/14/2026#)", "1"},
        {"DateDiff('ww', #1/3/2026#, #1/4/2026#)", "1"},
        {"DateDiff('d', #1/10/2026#, #1/1/2026#)", "-9"},
        {"DateAdd('m', 1, #1/31/2026#)", "2026-02-28 00:00:00"},
        {"DateAdd('d', -1, #1/1/2026#)", "2025-12-31 00:00:00"},
        {"DateAdd('h', 25, #12/31/2026 13:05#)", "2027-01-01 14:05:00"},
        {"DateSerial(2026, 13, 1)", "2027-01-01 00:00:00"},
        {"DateSerial(26, 3, 0)", "2026-02-28 00:00:00"},
        {"#12/31/2026# + 1", "2027-01-01 00:00:00"},
        {"#1/2/2027# - #12/31/2026#", "2.0"},
        {"#12/31/2026 18:00# - 0.25", "2026-12-31 12:00:00"},
        {"TimeValue('1:05 PM')", "1899-12-30 13:05:00"},
        {"Left('abcdef', 2) & Right('abcdef', 2)", "abef"},
        {"Mid('abcdef', 3)", "cdef"},
        {"InStr(3, 'abcabc', 'B')", "5"},
        {"InStr(1, 'abcabc', 'B', 0)", "0"},
        {"UCase('straße')", "STRASSE"},
        {"LCase('ÉCOLE')", "école"},
        {"Len(12345)", "5"},
        {"Trim('  a b  ') & '|'", "a b|"},
        {"LTrim('  a ') & '|'", "a |"},
        {"Val(' 12 34abc')", "1234.0"},
        {"Val('abc')", "0.0"},
        {"CStr(2.50)", "2.5"},
        {"CStr(#12/31/2026#)", "12/31/2026"},
        {"CLng('2.5')", "2"},
        {"CLng(3.5)", "4"},
        {"CInt(-2.5)", "-2"},
        {"CDbl('1,234.5')", "1234.5"},
        {"CDate('Dec 21, 2026')", "2026-12-21 00:00:00"},
        {"Str(5)", " 5"},
        {"Str(-5)", "-5"},
        {"Int(-2.5)", "-3"},
        {"Fix(-2.5)", "-2"},
        {"Abs(-3)", "3"},
        {"Round(2.5)", "2.0"},
        {"Round(3.5)", "4.0"},
        {"Round(1.25, 1)", "1.2"},
        {"Space(3) & '|'", "   |"},
        {"String(3, '*')", "***"},
        {"IsDate('12/31/2026')", "-1"},
        {"IsNumeric('1e3')", "-1"},
    };
    // EXPECT_EQ goes on after a mismatch, so one run lists all expressions that are wrong, each
    // with its source text.
    for (const Case& c : cases)
        EXPECT_EQ(Value(QString::fromUtf8(c.expr)).toStdString(), c.value) << c.expr;
}

// A comparison used as a value is Jet's yes/no: True is -1.
TEST_F(JetOnSqlite, ConditionsUsedAsValuesAreMinusOneOrZero)
{
    struct Case {
        const char* expr;
        const char* value;
    };
    // SQLite itself gives 1 for a true comparison. With Jet's -1, (2 > 1) + 1 is -1 + 1 = 0, where
    // SQLite's value would make it 2. A comparison with Null must stay Null and not turn into 0.
    const Case cases[] = {
        {"1 > 0", "-1"},
        {"1 = 2", "0"},
        {"'a' = 'A'", "-1"},
        {"(2 > 1) + 1", "0"},
        {"Abs(3 > 2)", "1"},
        {"Not 0", "-1"},
        {"1 > 0 And 2 > 1", "-1"},
        {"IIf(3 > 2, 'y', 'n')", "y"},
        {"Null > 1", "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(QString::fromLatin1(c.expr)), QString::fromLatin1(c.value)) << c.expr;

    // Jet's way of counting rows that meet a condition.
    EXPECT_EQ(Rows("SELECT -Sum(Status = 'Open') AS n FROM Current_Requests"), QStringList({"2"}));
    // In a Where part the condition stays as it is, so its index serves it.
    EXPECT_EQ(Where("Status = 'Open' And RequestNo > 1"), QStringLiteral("3"));
}

// A bad argument has to come back as an SQLite error while the statement runs. The text is still
// valid SQL, so these expressions must translate and prepare without trouble; a failure in prepare
// would be reported by Rows.
TEST_F(JetOnSqlite, FunctionFailuresAreSqlErrorsNotCrashes)
{
    // 1e300 and 1e12 are ordinary doubles but far outside the range of dates. C++ leaves the
    // conversion of a double undefined when the target integer type cannot hold it, so the
    // functions have to check the range before converting. 2026 + 9000 gives the year 11026, which
    // no longer fits four digits, and 40000 is above the 32767 that CInt can hold.
    const char* failing[] = {
        "1 / 0", "5 Mod 0", "5 \\ 0", "Mid('abc', 0)", "Left('abc', -1)", "CInt(40000)", "CLng('abc')",
        "Year('not a date')", "DateAdd('x', 1, #1/1/2026#)", "DateDiff('d', 'abc', #1/1/2026#)",
        "'abc' Like '[a'", "Space(-1)",
        "DateAdd('d', 1e300, #1/1/2026#)", "DateAdd('yyyy', 9000, #1/1/2026#)", "#1/1/2026# + 1e12",
        "CDate(1e300)", "DateSerial(2026, 1e15, 1)", "TimeSerial(1e15, 0, 0)",
    };
    for (const char* expr : failing) {
        // The returned "<no row>" is ignored; what counts is the message that Rows leaves in
        // m_lastError. A successful call clears it, so each expression is judged by its own error.
        Value(QString::fromUtf8(expr));
        EXPECT_FALSE(m_lastError.isEmpty()) << expr;
    }
    // Null goes through every function without an error.
    EXPECT_EQ(Value(QStringLiteral("Year(Null)")), QStringLiteral("<null>"));
    EXPECT_EQ(Value(QStringLiteral("Left(Null, 2)")), QStringLiteral("<null>"));
    // The pattern '*' matches any text, yet Null is not a text: the answer is Null and not true.
    EXPECT_EQ(Value(QStringLiteral("Null Like '*'")), QStringLiteral("<null>"));
    EXPECT_EQ(Value(QStringLiteral("Format(Null, '0.00')")), QStringLiteral("<null>"));
}

// Runs complete statements in sequence on one database. The later steps build on the tables that
// the earlier ones create and fill, so their order matters.
TEST_F(JetOnSqlite, StatementsOfTheProgramsRun)
{
    // The names are written in upper case while the table has mixed case; SQLite compares the
    // names of tables and columns without regard to case.
    EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM CURRENT_REQUESTS ORDER BY REQUESTNO")).size(), 4);
    EXPECT_EQ(Rows(QStringLiteral("select Distinct [Status] from [Current_Requests]")).size(), 3); // OPEN/open once
    // Dates are stored as year-month-day text, so sorting the text also sorts by time: request 4
    // of 2027 comes first, then request 1.
    EXPECT_EQ(Rows(QStringLiteral("SELECT TOP 2 RequestNo FROM Current_Requests ORDER BY Requested DESC")),
              QStringList({QStringLiteral("4"), QStringLiteral("1")}));
    // With four rows the limit is (4 * 50 + 99) / 100 = 299 / 100, which integer division makes 2.
    EXPECT_EQ(Rows(QStringLiteral("SELECT TOP 50 PERCENT RequestNo FROM Current_Requests ORDER BY RequestNo")),
              QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Count(*) AS n FROM Current_Requests GROUP BY Status ORDER BY Status")),
              QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")})); // OPEN and open together
    // First and Last follow the order in which rows reach the aggregate. The subquery delivers
    // them from 4 down to 1, so First is 4 and Last is 1.
    EXPECT_EQ(Rows(QStringLiteral("SELECT First(RequestNo), Last(RequestNo) FROM "
                                  "(SELECT RequestNo FROM Current_Requests ORDER BY RequestNo DESC)")),
              QStringList({QStringLiteral("4|1")}));

    // Created through Exec because the Category columns need JETTEXT; the join further down relies
    // on it to match without case.
    Exec("CREATE TABLE Workfile (Category TEXT COLLATE JETTEXT, RequestNo INTEGER)");
    Exec("CREATE TABLE Cats (Category TEXT COLLATE JETTEXT, Title TEXT)");
    Exec("INSERT INTO Cats VALUES ('open', 'Outstanding')");
    // Rows is called only to translate and run the statement. 'closed' also excludes the stored
    // 'Closed', which leaves requests 1, 3 and 4.
    Rows(QStringLiteral("INSERT INTO Workfile (Category, RequestNo) SELECT Status, RequestNo FROM Current_Requests "
                        "WHERE Status <> 'closed'"));
    // The category 'open' in Cats matches both 'OPEN' and 'open' through the column's collation.
    // 'Held' has no partner there, and the LEFT JOIN keeps its row with a Null title.
    EXPECT_EQ(Rows(QStringLiteral("SELECT w.RequestNo, c.Title FROM (Workfile AS w INNER JOIN Current_Requests r "
                                  "ON w.RequestNo = r.RequestNo) LEFT JOIN Cats c ON w.Category = c.Category "
                                  "ORDER BY w.RequestNo")),
              QStringList({QStringLiteral("1|Outstanding"), QStringLiteral("3|Outstanding"),
                           QStringLiteral("4|<null>")}));
    Rows(QStringLiteral("UPDATE Workfile SET Category = Category & '!' WHERE RequestNo = 4"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Category FROM Workfile WHERE RequestNo = 4")),
              QStringList({QStringLiteral("Held!")}));
    Rows(QStringLiteral("DELETE * FROM WORKFILE"));
    EXPECT_TRUE(Rows(QStringLiteral("SELECT * FROM Workfile")).isEmpty());
    // SELECT INTO becomes CREATE TABLE ... AS, so the table must not exist before. Yes is stored
    // as -1, which picks requests 1 and 4.
    Rows(QStringLiteral("SELECT * INTO Snapshot FROM Current_Requests WHERE DownFlag = Yes"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT RequestNo FROM Snapshot ORDER BY RequestNo")),
              QStringList({QStringLiteral("1"), QStringLiteral("4")}));
}

// SQLite uses an index for a comparison only if both have the same collation. If the translator
// wrote another one the rows could still be right, but each lookup would scan the whole table,
// which only the query plan reveals.
TEST_F(JetOnSqlite, TextCriteriaKeepTheIndex)
{
    // The collation that a text literal carries matches the column's index.
    const QString sql = QStringLiteral("EXPLAIN QUERY PLAN ")
                        + TranslateStatement(QStringLiteral("SELECT * FROM Current_Requests WHERE Status = 'held'"));
    sqlite3_stmt* stmt = nullptr;
    // The UTF-8 buffer is a temporary that lives until this expression ends. That is long enough,
    // as SQLite keeps its own copy of the text it prepares.
    ASSERT_EQ(sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
    QString plan;
    // Column 3 of EXPLAIN QUERY PLAN holds the readable detail, in which SQLite names the index it
    // uses. The plan may take several rows, so they are joined before the search.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
    EXPECT_TRUE(plan.contains(QStringLiteral("ix_status"))) << plan.toStdString();
}

} // namespace

namespace {

// A column in the expression makes the translator write jet_add or jet_sub, as the statement table
// shows, so these cases test those functions at the limits of 64-bit integers. Signed overflow is
// undefined in C++ and has to be detected before the operation.
TEST_F(JetOnSqlite, IntegerOperatorsMoveToADoubleInsteadOfOverflowing)
{
    struct Case {
        const char* expr;
        const char* value;
    };
    // RequestNo is 1 here. 1 + 9223372036854775807 is one too many and becomes a double, while 1 +
    // 9223372036854775806 just fits and stays whole. In the second case the first subtraction
    // reaches the smallest 64-bit integer and only the second one leaves the range. Abs of that
    // smallest value has no positive integer counterpart, so it is a double too.
    const Case cases[] = {
        {"RequestNo + 9223372036854775807", "9.22337203685478e+18"},
        {"-9223372036854775807 - RequestNo - RequestNo", "-9.22337203685478e+18"},
        {"Abs(-9223372036854775807 - RequestNo)", "9.22337203685478e+18"},
        {"RequestNo + 9223372036854775806", "9223372036854775807"},   // still in range: whole
        {"RequestNo - 5", "-4"},
    };
    for (const Case& c : cases) {
        const QStringList rows = Rows(QStringLiteral("SELECT %1 FROM Current_Requests WHERE RequestNo = 1").arg(QLatin1String(c.expr)));
        // ASSERT, because first() on an empty list is not allowed; it ends the test at the first
        // expression that gives no row.
        ASSERT_EQ(rows.size(), 1) << c.expr << " " << m_lastError.toStdString();
        EXPECT_EQ(rows.first(), QLatin1String(c.value)) << c.expr;
    }
}

// A short expression could otherwise ask for gigabytes of text. The limit applies to the length of
// the result, whichever function or operator builds it.
TEST_F(JetOnSqlite, TextFunctionsRefuseToBuildHugeTexts)
{
    // 1048577 is one character over the limit. In the last two cases Space stays exactly at the
    // limit and the joined 'x' goes over it, so & and + need the check as well.
    for (const char* expr : {"String(2147483647, 'x')", "Space(2147483647)", "Space(1048577)",
                             "Space(1048576) & 'x'", "Space(1048576) + 'x'"}) {
        Value(QString::fromUtf8(expr));
        EXPECT_TRUE(m_lastError.contains(QLatin1String("1048576 characters"))) << expr << ": " << m_lastError.toStdString();
    }
    EXPECT_EQ(Value(QStringLiteral("Len(Space(1048576))")), QStringLiteral("1048576")) << "the cap itself is allowed";
    // Only the first character of the second argument is repeated, so 'ab' gives "aaa" and not
    // "ababab".
    EXPECT_EQ(Value(QStringLiteral("String(3, 'ab')")), QStringLiteral("aaa"));
}

// Function names are checked during translation, so a call to a function that is not on the list
// never reaches SQLite, even if SQLite has one of that name.
TEST(TranslateErrors, OnlyJetsFunctionsAndTheLayersOwnAreCallable)
{
    // The last criterion nests the call. Len and hex are both accepted, so it is refused only if
    // the arguments of accepted functions are checked too.
    for (const char* criteria : {"randomblob(500000000) = 1", "zeroblob(100) Is Null", "load_extension('x') = 1",
                                 "Status = printf('%s', 'x')", "Len(hex(randomblob(9))) > 1"}) {
        try {
            const QString out = TranslateExpression(QString::fromUtf8(criteria));
            // ADD_FAILURE does not leave the test, so the remaining criteria are still tried after
            // one was let through.
            ADD_FAILURE() << criteria << " translated to " << out.toStdString();
        } catch (const db::Error& e) {
            EXPECT_EQ(e.number(), db::err::UndefinedFunction) << criteria;
            EXPECT_TRUE(e.text().startsWith(QLatin1String("Undefined function '"))) << e.text().toStdString();
        }
    }
    // Only a name followed by an opening parenthesis is a call. Without one it is a column,
    // whatever SQLite function shares its name.
    EXPECT_EQ(TranslateExpression(QStringLiteral("randomblob = 1")), QStringLiteral("randomblob = 1"))
        << "a field of that name is no call";
    // Nested calls to listed functions have to pass, including IIf and Nz, which are written as
    // CASE and coalesce and not as calls to registered functions.
    EXPECT_NO_THROW(TranslateExpression(QStringLiteral("Len(UCase(Nz(Status))) > IIf(DownFlag, 1, 2)")));
}

} // namespace

namespace {

// A megabyte of criteria (a pasted list of numbers) translates in one pass:
// building the text by copying what was written so far per term took
// seconds.
TEST(TranslateExpressionText, AMegabyteOfCriteriaTranslates)
{
    // Each further term adds 16 characters and its number, so 69999 of them bring the text to
    // about 1.46 million characters.
    QString criteria = QStringLiteral("RequestNo = 0");
    for (int i = 1; i < 70000; ++i)
        criteria += QStringLiteral(" Or RequestNo = %1").arg(i);
    // Guards the test itself: with fewer or shorter terms the input could shrink until it no
    // longer shows how the translator copes with size.
    ASSERT_GT(criteria.size(), 1000000);
    // 70000 terms joined by Or are more than the 50000 prefix operators refused in
    // DeepNestingIsRefusedNotACrash. A flat chain must therefore not count as nesting, or long
    // criteria would be rejected by the depth limit.
    const QString sql = TranslateExpression(criteria);
    // Looking at both ends shows that the terms kept their order and that nothing was cut off,
    // without building a second megabyte of expected text.
    EXPECT_TRUE(sql.startsWith(QStringLiteral("RequestNo = 0 OR RequestNo = 1 OR "))) << sql.left(80).toStdString();
    EXPECT_TRUE(sql.endsWith(QStringLiteral(" OR RequestNo = 69999"))) << sql.right(80).toStdString();
}

} // namespace
