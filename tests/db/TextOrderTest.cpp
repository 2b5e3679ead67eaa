// Text in Jet's order: letter case ignored, an accented letter after its base
// letter; Like with Jet's wildcards in that order; a prefix Like reading an
// index; files whose text columns were NOCASE brought over.

#include "DbCoreFixture.h"

#include "db/Database.h"
#include "db/Recordset.h"
#include "db/TextCollation.h"

#include <QFile>
#include <sqlite3.h>

using db::FieldType;
using db::RecordsetType;
namespace err = db::err;
using dbtest::ErrorOf;
using dbtest::F;
using dbtest::I;

namespace {

// Accented literals have to come through here. QLatin1String reads each byte as one character, so
// the two UTF-8 bytes of É would become two wrong letters; the tests keep it for plain ASCII such
// as lists of ids.
QString Utf8(const char* s)
{
    return QString::fromUtf8(s);
}

// Each pair is compared both ways round, so a row also checks that swapping the arguments flips
// the sign. A comparison that broke this could not keep an index in order.
TEST(TextCollation, ComparesCaseBlindWithAccentsAfterTheirLetter)
{
    struct Case {
        const char* a;
        const char* b;
        // Matched exactly, so CompareText has to return -1, 0 or 1 and not just a value of the
        // right sign.
        int order;   // a against b
    };
    // Base letters are weighed over the whole text before any accent counts. "Émile" against
    // "Emile Zola" gives -1 because the base letters of the first run out, although its É alone
    // would come after E. In the row with "e\xcc\x81" "a" the literal is split because a is a hex
    // digit and would otherwise be read as part of the \x81 escape.
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"apple", "Banana", -1},                    // case-blind, unlike BINARY
        {"_x", "Zoo", -1},                          // ASCII punctuation as NOCASE had it
        {"", "a", -1},
        {"ab", "abc", -1},
        {"Émile", "zoo", -1},                       // NOCASE put this after zoo
        {"émile", "ÉMILE", 0},
        {"Emile", "Émile", -1},                     // the accent breaks the tie
        {"Émile", "Emilf", -1},                     // the base letters come first
        {"Émile", "Emile Zola", -1},
        {"eá", "éa", -1},                           // the first accent decides
        {"e\xcc\x81mile", "Émile", 0},              // a combining accent as the letter
        {"e\xcc\x81", "e", 1},
        {"e\xcc\x81" "a", "eb", -1},            // the accent belongs to the e before it
        {"Straße", "Strasse", 1},                   // ß after ss ...
        {"Straße", "Strasset", -1},                 // ... and before what follows ss
        {"øl", "ol", 1},
        {"øl", "pa", -1},
        {"ΣΟΦΙΑ", "σοφια", 0},
        {"naïve", "naive", 1},
        {"naïve", "naivf", -1},
    };
    for (const Case& c : cases) {
        const QString a = Utf8(c.a);
        const QString b = Utf8(c.b);
        EXPECT_EQ(db::detail::CompareText(a, b), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(db::detail::CompareText(b, a), -c.order) << c.b << " / " << c.a;
    }
}

// The rewrite returns an optional, and no value means the statement can stand as it is. The
// unclosed quote gives no value even though a COLLATE NOCASE comes before it, so a statement that
// cannot be read to its end is not changed in part.
TEST(TextCollation, RewritesOnlyTheNocaseCollationOutsideQuotes)
{
    struct Case {
        const char* name;
        const char* sql;
        const char* expected;   // nullptr: nothing to rewrite
    };
    // Apart from the collation name the text must come back character for character: the line
    // break after collate and the odd case of Collate survive, while a quoted "NoCase" loses its
    // quotes along with its name.
    const Case cases[] = {
        {"columns", "CREATE TABLE \"t\" (\"a\" TEXT(50) COLLATE NOCASE, \"b\" MEMO TEXT COLLATE NOCASE DEFAULT 'x')",
         "CREATE TABLE \"t\" (\"a\" TEXT(50) COLLATE JETTEXT, \"b\" MEMO TEXT COLLATE JETTEXT DEFAULT 'x')"},
        {"any case and spacing", "create table t (a text collate\n  nocase, b text Collate \"NoCase\")",
         "create table t (a text collate\n  JETTEXT, b text Collate JETTEXT)"},
        {"quoted look-alikes stay", "CREATE TABLE t (\"x COLLATE NOCASE\" TEXT COLLATE NOCASE DEFAULT 'COLLATE NOCASE')",
         "CREATE TABLE t (\"x COLLATE NOCASE\" TEXT COLLATE JETTEXT DEFAULT 'COLLATE NOCASE')"},
        {"comments stay", "CREATE TABLE t (a TEXT /* COLLATE NOCASE */ COLLATE NOCASE)",
         "CREATE TABLE t (a TEXT /* COLLATE NOCASE */ COLLATE JETTEXT)"},
        {"other collations stay", "CREATE TABLE t (a TEXT COLLATE BINARY, b TEXT COLLATE RTRIM)", nullptr},
        {"a column named nocase", "CREATE TABLE t (nocase TEXT, collated TEXT)", nullptr},
        {"an unclosed quote", "CREATE TABLE t (a TEXT COLLATE NOCASE, 'b", nullptr},
    };
    for (const Case& c : cases) {
        const auto out = db::detail::WithTextCollation(QString::fromUtf8(c.sql));
        // An absent result where a rewrite is expected turns into an empty string below, so the
        // case fails with both texts shown and the loop goes on to the next one.
        if (!c.expected)
            EXPECT_FALSE(out.has_value()) << c.name;
        else
            EXPECT_EQ(out.value_or(QString()), QString::fromUtf8(c.expected)) << c.name;
    }
}

// People with accented names, a text index, a number key.
class TextOrderTest : public dbtest::DbCoreTest {
protected:
    // Call once per test, as it creates the table. The index on Name is not unique, so names that
    // compare equal, such as Émile written with one character or with a combining accent, can
    // stand in separate rows. Notes is left Null.
    void MakePeople(const std::vector<std::pair<int, const char*>>& rows)
    {
        db::TableDef t;
        t.name = QStringLiteral("People");
        t.fields = {F("Id", FieldType::Long), F("Name", FieldType::Text, 50), F("Notes", FieldType::Memo)};
        t.indexes = {I("PrimaryKey", {"Id"}, true), I("Name", {"Name"})};
        m_db->CreateTable(t);
        Transaction(rows);
    }
    // All rows go in under one transaction. The names are bound as parameters, so O'Brien needs no
    // doubled quote here, unlike in the criteria that tests build as text.
    void Transaction(const std::vector<std::pair<int, const char*>>& rows)
    {
        db::Transaction tr(*m_db);
        for (const auto& [id, name] : rows)
            m_db->Execute("INSERT INTO People (Id, Name) VALUES (?, ?)", {id, Utf8(name)});
        tr.Commit();
    }

    // Puts a whole result into one string, so a single comparison checks both the rows and their
    // order. No rows gives an empty string, which is what the cases that must find nothing expect.
    QString Column(const QString& sql, int column = 0)
    {
        QStringList out;
        auto rs = m_db->OpenRecordset(sql, RecordsetType::Snapshot);
        for (; !rs->AtEOF(); rs->MoveNext())
            out << rs->Text(column);
        return out.join(QLatin1Char(','));
    }

    // SQLite is asked directly here, so the Jet statement is translated first. The question goes
    // through the database's own connection because the plan depends on the collations known to
    // it.
    QString Plan(const QString& jetSql)
    {
        const QByteArray sql = ("EXPLAIN QUERY PLAN " + m_db->TranslateSql(jetSql)).toUtf8();
        sqlite3_stmt* s = nullptr;
        // If the statement does not prepare, s stays null: the failure is recorded, the loop is
        // skipped, finalizing null does nothing, and the plan comes back empty.
        EXPECT_EQ(sqlite3_prepare_v2(m_db->handle(), sql.constData(), -1, &s, nullptr), SQLITE_OK);
        QString plan;
        // Column 3 of EXPLAIN QUERY PLAN is the readable detail, such as SEARCH or SCAN with the
        // index used. A plan can have several steps, so they are joined with semicolons.
        while (s && sqlite3_step(s) == SQLITE_ROW)
            plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))) + QLatin1Char(';');
        sqlite3_finalize(s);
        return plan;
    }
};

// Covers the stored order, criteria, finds and seeks over the same eight names, since each could
// go through a different comparison.
TEST_F(TextOrderTest, TextColumnsSortAndCompareInJetsOrder)
{
    MakePeople({{1, "zoo"}, {2, "Émile"}, {3, "emile"}, {4, "Eve"}, {5, "apple"}, {6, "Zebra"}, {7, "éclair"},
                {8, "Ecole"}});
    // éclair comes before Ecole because l precedes o at the third base letter, accent or not.
    // emile and Émile tie on base letters, and there the accent puts Émile second.
    EXPECT_EQ(Column("SELECT Name FROM People ORDER BY Name"),
              Utf8("apple,éclair,Ecole,emile,Émile,Eve,Zebra,zoo"));
    // No two of these names compare equal, so descending order has to be the exact reverse.
    EXPECT_EQ(Column("SELECT Name FROM People ORDER BY Name DESC"),
              Utf8("zoo,Zebra,Eve,Émile,emile,Ecole,éclair,apple"));

    struct Case {
        const char* criteria;
        const char* ids;
    };
    // Between 'e' And 'émile' shows both bounds at work: Émile equals the upper one and is in,
    // emile, éclair and Ecole lie below it, and Eve is out because v comes after m. In the third
    // row Émile is dropped as equal, and apple stays because the criteria set no lower bound.
    const Case cases[] = {
        {"Name = 'éMILE'", "2"},
        {"Name = 'EMILE'", "3"},
        {"Name <> 'ÉMILE' AND Name < 'f'", "3,4,5,7,8"},
        {"Name Between 'e' And 'émile'", "2,3,7,8"},
        {"Name In ('ÉCLAIR', 'zoo')", "1,7"},
        {"UCase(Name) = 'ÉMILE'", "2"},   // computed text compares the same way
        {"Left(Name, 1) In ('é')", "2,7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Column(QStringLiteral("SELECT Id FROM People WHERE %1 ORDER BY Id").arg(Utf8(c.criteria))),
                  QLatin1String(c.ids))
            << c.criteria;

    // Finds and seeks go the same way.
    auto rs = m_db->OpenRecordset(QStringLiteral("SELECT * FROM People ORDER BY Name"));
    // The criteria differ from the stored name in case alone, so the find must pass over emile,
    // which comes earlier in this order, and stop at Émile.
    rs->FindFirst(QStringLiteral("Name = 'ÉMILE'"));
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Value("Id").toInt(), 2);
    auto table = m_db->OpenRecordset(QStringLiteral("People"), RecordsetType::Table);
    // Seek looks in the index that is current, so it has to be chosen first.
    table->SetIndex(QStringLiteral("Name"));
    // emile equals the key sought, so it is not greater. The next index entry is Émile, which is
    // greater by its accent alone.
    table->Seek(QStringLiteral(">"), Utf8("EMILE"));
    ASSERT_FALSE(table->NoMatch());
    EXPECT_EQ(table->Value("Name").toString(), Utf8("Émile"));
}

// The unique index uses the same order as comparisons do: texts that compare as 0 are one key, and
// texts that differ by an accent are two.
TEST_F(TextOrderTest, KeysAreUniqueCaseBlindButNotAccentBlind)
{
    MakeUsers();
    m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES (?, 'a')", {Utf8("émile")});
    // ÉMILE folds to the émile already stored, which takes case folding beyond ASCII, so the
    // insert must raise the duplicate key error.
    EXPECT_EQ(ErrorOf([&] { m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES (?, 'b')", {Utf8("ÉMILE")}); }),
              err::DuplicateKey);
    m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES ('Emile', 'c')");
    // The refused insert left nothing behind: émile and Emile are the two rows.
    EXPECT_EQ(dbtest::RowsIn(*m_db, QStringLiteral("Users")), 2);
}

// AppendField changes a table that already has rows, a different path from CreateTable, and the
// new column must get the same collation.
TEST_F(TextOrderTest, ColumnsAddedLaterTakeTheSameOrder)
{
    MakePeople({{1, "x"}, {2, "y"}});
    m_db->AppendField(QStringLiteral("People"), F("Town", FieldType::Text, 30));
    m_db->Execute("UPDATE People SET Town = ? WHERE Id = 1", {Utf8("Zürich")});
    m_db->Execute("UPDATE People SET Town = ? WHERE Id = 2", {Utf8("Évian")});
    EXPECT_EQ(Column("SELECT Id FROM People WHERE Town = 'ZÜRICH'"), QStringLiteral("1"));
    // Compared by bytes, the first byte of É is higher than Z and Évian would come last.
    EXPECT_EQ(Column("SELECT Town FROM People ORDER BY Town"), Utf8("Évian,Zürich"));
}

// A table made from a query has no field definitions handed to it, so its text columns, the
// computed one included, must still be given the text order.
TEST_F(TextOrderTest, TablesMadeBySelectIntoKeepTheTextOrder)
{
    MakePeople({{1, "zoo"}, {2, "Émile"}, {3, "emile"}});
    m_db->Execute("SELECT Id, Name, Left(Name, 1) AS Initial INTO [Copy of People] FROM People");
    m_db->Execute("INSERT INTO [Copy of People] (Id, Name, Initial) VALUES (4, ?, ?)", {Utf8("ÉMILE"), Utf8("É")});
    // The initials are z, É and e from the copied rows and É from the added one. Sorting by Id
    // after Initial fixes the order of the two equal É rows.
    EXPECT_EQ(Column("SELECT Initial FROM [Copy of People] ORDER BY Initial, Id"), Utf8("e,É,É,z"));
    // Groups follow equality in the text order: emile alone, Émile with ÉMILE, then zoo, hence
    // 1,2,1.
    EXPECT_EQ(Column("SELECT Count(*) FROM [Copy of People] GROUP BY Name ORDER BY Name"), QStringLiteral("1,2,1"));
    // The join compares a copied column with an original one. People's row 2 is Émile, which meets
    // both Émile and ÉMILE in the copy but not emile.
    EXPECT_EQ(Column("SELECT c.Id FROM [Copy of People] c INNER JOIN People p ON c.Name = p.Name WHERE p.Id = 2 ORDER BY c.Id"),
              QStringLiteral("2,4"));
    EXPECT_EQ(Column("SELECT Id FROM [Copy of People] WHERE Id = 4"), QStringLiteral("4"));   // numbers stay numbers
    EXPECT_EQ(m_db->GetTableDef(QStringLiteral("Copy of People")).fields.size(), 3u);
}

// Jet's wildcards, case-blind, accents as the text order has them; each
// pattern read through the prefix range where it has one, and by a full
// scan (a computed left side), giving the same rows.
TEST_F(TextOrderTest, LikeKeepsJetsMeaningWithOrWithoutTheIndex)
{
    // Rows 1 and 12 are the same name spelled with one character and with a combining accent. Rows
    // 13 to 15 hold a digit, a bracket and a star, so that the wildcard characters can also be
    // looked for as plain text.
    MakePeople({{1, "Émile"}, {2, "emile"}, {3, "Emilie"}, {4, "Eve"}, {5, "ÉMILE Zola"}, {6, "éclair"},
                {7, "Straße"}, {8, "Strasse"}, {9, "zoo"}, {10, "Øl"}, {11, "O'Brien"}, {12, "e\xcc\x81mile"},
                {13, "4 printers"}, {14, "printer [urgent]"}, {15, "*star"}});
    struct Case {
        const char* pattern;
        const char* ids;
    };
    // A range over the index cannot decide the match by itself. Émile sorts between emile and Eve,
    // so a range that holds both of those for e* holds Émile too, yet it must not be returned; the
    // pattern still has to be tested on the rows read. Likewise stra* finds Straße because ß
    // begins as ss does, while strasse does not equal it. In print*[[]* the brackets make the
    // inner [ a plain character.
    const Case cases[] = {
        {"émile*", "1,5,12"},        // case-blind; the combining accent is the same letter
        {"emile*", "2"},             // accents count
        {"EMIL*", "2,3"},
        {"É*", "1,5,6,12"},
        {"e*", "2,3,4"},
        {"EVE", "4"},                // no wildcard: the whole text
        {"e", ""},
        {"?mile", "1,2,12"},
        {"[a-f]*", "1,2,3,4,5,6,12"},   // é sorts between e and f ...
        {"[a-e]*", "2,3,4"},            // ... so after e
        {"[!a-f]*", "7,8,9,10,11,13,14,15"},
        {"[é]*", "1,5,6,12"},
        {"Stra?e", "7"},             // ß is one letter
        {"strasse", "8"},
        {"stra*", "7,8"},
        {"*zola", "5"},
        {"*ZOLA*", "5"},
        {"ø*", "10"},
        {"o*", "11"},
        {"O'B*", "11"},
        {"#*", "13"},
        {"*print*", "13,14"},
        {"print*[[]*", "14"},
        {"print*[[]urgent]", "14"},
        {"[*]*", "15"},
        {"*", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"},
    };
    for (const Case& c : cases) {
        QString pattern = Utf8(c.pattern);
        // The pattern goes inside a quoted literal, so O'B* has to be written O''B* there.
        pattern.replace(QLatin1Char('\''), QLatin1String("''"));
        const QString where = QStringLiteral("SELECT Id FROM People WHERE %1 Like '%2' ORDER BY Id");
        EXPECT_EQ(Column(where.arg(QStringLiteral("Name"), pattern)), QLatin1String(c.ids)) << c.pattern;
        // Joining an empty text leaves the name as it is but makes the left side an expression,
        // which the index on Name cannot serve.
        EXPECT_EQ(Column(where.arg(QStringLiteral("(Name & '')"), pattern)), QLatin1String(c.ids))
            << c.pattern << " (scan)";
        // Finds take the criteria's literals as bound values.
        const QString criteria = QStringLiteral("Name Like '%1'").arg(pattern);
        // Opened anew for each pattern, in Id order, so the ids found come out in the same order
        // as the expected list.
        auto rs = m_db->OpenRecordset(QStringLiteral("SELECT * FROM People ORDER BY Id"));
        QStringList found;
        // FindNext goes on from the row last found, and NoMatch turns true when no further row
        // fits, which ends the loop. A pattern that matches nothing ends it at once.
        for (rs->FindFirst(criteria); !rs->NoMatch(); rs->FindNext(criteria))
            found << rs->Text(QStringLiteral("Id"));
        EXPECT_EQ(found.join(QLatin1Char(',')), QLatin1String(c.ids)) << c.pattern << " (find)";
    }
    // A number reads as its text: a prefix of digits is no range over text.
    EXPECT_EQ(Column("SELECT Id FROM People WHERE Id Like '1*' ORDER BY Id"), QStringLiteral("1,10,11,12,13,14,15"));
    // Not Like is the complement, Null aside.
    EXPECT_EQ(Column("SELECT Id FROM People WHERE Name Not Like 'e*' AND Id < 6 ORDER BY Id"), QStringLiteral("1,5"));
    // As a value, Like is Jet's True or False.
    EXPECT_EQ(Column("SELECT Name Like 'zo*' FROM People WHERE Id In (8, 9) ORDER BY Id"), QStringLiteral("0,-1"));
}

// Like reads a date as Jet shows it, not as it is stored: a beginning a date
// can have is no range over the stored text.
TEST_F(TextOrderTest, LikeOnADateMatchesItsShownForm)
{
    // The expected ids rest on the times the fixture gives to requests 1, 2 and 3, so a change to
    // those times there changes the answers here.
    MakeRequests();
    for (int no = 1; no <= 3; ++no)
        AddRequest(no, QStringLiteral("Hardware"), QStringLiteral("Open"));   // 1/1/2026 10:00 AM, 11:00 AM, 12:00 PM
    struct Case {
        const char* pattern;
        const char* ids;
    };
    // 1/1/2026 1* fits all three because their hours, 10, 11 and 12, begin with 1. 2026* must find
    // nothing, since the shown form begins with the month.
    const Case cases[] = {
        {"1/1/2026 1*", "1,2,3"},
        {"1/1/2026 11:00:00 AM", "2"},
        {"*PM", "3"},
        {"2026*", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Column(QStringLiteral("SELECT RequestNo FROM Current_Requests WHERE Requested Like '%1' ORDER BY RequestNo")
                             .arg(QLatin1String(c.pattern))),
                  QLatin1String(c.ids))
            << c.pattern;
}

// Right rows alone would not show that the index is used, because a full scan gives the same ones,
// so this test looks at the plan.
TEST_F(TextOrderTest, PrefixLikeReadsTheIndex)
{
    MakePeople({{1, "printer"}, {2, "Printers"}, {3, "scanner"}});
    // The two statements cover a plain and a bracketed column name, and a plain and an accented
    // prefix.
    for (const QString& jet : {QStringLiteral("SELECT Id FROM People WHERE Name Like 'print*'"),
                              Utf8("SELECT Id FROM People WHERE [Name] Like 'Émi*'")}) {
        const QString plan = Plan(jet);
        // Both bounds must be there. With the lower one alone, SQLite would read from the prefix
        // to the end of the index.
        EXPECT_TRUE(plan.contains(QStringLiteral("SEARCH People USING INDEX People:Name (Name>? AND Name<?)")))
            << plan.toStdString();
    }
    // A pattern that starts with a wildcard has nothing to narrow.
    EXPECT_FALSE(Plan("SELECT Id FROM People WHERE Name Like '*print*'").contains(QStringLiteral("SEARCH")));
    // The range is built from the capitals of the pattern and must still take in printer and
    // Printers, which works because the bounds are compared case-blind as well.
    EXPECT_EQ(Column("SELECT Id FROM People WHERE Name Like 'PRINT*' ORDER BY Id"), QStringLiteral("1,2"));
}

// What a tool outside the suite sees, and the extension that gives it the
// order.
TEST_F(TextOrderTest, OutsideToolsNeedTheExtensionToUseTheTextOrder)
{
    MakePeople({{1, "zoo"}, {2, "Émile"}, {3, "emile"}});
    sqlite3* h = nullptr;
    // A plain SQLite connection to the same file. Collations belong to a connection and not to the
    // file, so this one does not know JETTEXT although the schema names it.
    ASSERT_EQ(sqlite3_open(Path().toUtf8().constData(), &h), SQLITE_OK);
    // Gives the first column of the rows joined by commas, or the error as text, so refusals and
    // results can be checked the same way. A statement that fails to prepare returns early, with
    // nothing to finalize.
    auto run = [&](const char* sql) {
        QStringList out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK)
            return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(h));
        int rc = 0;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        // A step can also fail after some rows have come; then the error is returned and those
        // rows are dropped.
        return rc == SQLITE_DONE ? out.join(QLatin1Char(',')) : QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(h));
    };
    const QString missing = QStringLiteral("error: no such collation sequence: JETTEXT");
    EXPECT_EQ(run("SELECT Name FROM People ORDER BY Name"), missing);
    // The new row has to be placed in the index on Name, which takes a comparison, so writing is
    // refused as well as sorting.
    EXPECT_EQ(run("INSERT INTO People (Id, Name) VALUES (4, 'x')"), missing);
    // Reading around it: a collation named in the statement.
    EXPECT_EQ(run("SELECT Name FROM People ORDER BY Name COLLATE NOCASE"), Utf8("emile,zoo,Émile"));
    // A COLLATE written in the statement takes precedence over the one the column declares, so
    // JETTEXT is not needed for this comparison.
    EXPECT_EQ(run("SELECT Id FROM People WHERE Name = 'ZOO' COLLATE NOCASE"), QStringLiteral("1"));

    // SQLite refuses to load extensions until the connection allows it, so this comes before the
    // load.
    sqlite3_enable_load_extension(h, 1);
    char* message = nullptr;
    ASSERT_EQ(sqlite3_load_extension(h, ORVANE_JETTEXT_EXTENSION, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    EXPECT_EQ(run("SELECT Name FROM People ORDER BY Name"), Utf8("emile,Émile,zoo"));
    // An insert returns no rows, so an empty string means it succeeded.
    EXPECT_EQ(run("INSERT INTO People (Id, Name) VALUES (4, 'Éclair')"), QString());
    // The check walks the indexes and compares neighbouring keys, so an entry the extension had
    // put in the wrong place would show here.
    EXPECT_EQ(run("PRAGMA integrity_check"), QStringLiteral("ok"));
    sqlite3_close(h);
    // Read back through the suite's own connection: Éclair, emile, Émile. The row written with the
    // extension stands where the suite's order looks for it.
    EXPECT_EQ(Column("SELECT Id FROM People WHERE Name < 'f' ORDER BY Name"), QStringLiteral("4,3,2"));
}

// A file whose text columns are COLLATE NOCASE, as this suite made them
// before: opened for writing, it is brought over with its values.
class NocaseFileTest : public ::testing::Test {
protected:
    // Builds the file with SQLite alone, because opening it through db::Database would already
    // bring it over. Each test makes that first open itself.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(Path().toUtf8().constData(), &h), SQLITE_OK);
        // Changing Id from 4 to 5 makes row 4's Id differ from its rowid, so a copy that took one
        // for the other would show. Id is declared LONG INTEGER and not as the primary key, so it
        // is not an alias of the rowid.
        const char* sql =
            "PRAGMA journal_mode = WAL;"
            "CREATE TABLE MSysOrvaneFields (tbl TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE, "
            "type INTEGER NOT NULL, size INTEGER NOT NULL, required INTEGER NOT NULL, "
            "allow_zero INTEGER NOT NULL, auto_inc INTEGER NOT NULL, PRIMARY KEY (tbl, name));"
            "CREATE TABLE MSysOrvaneIndexes (tbl TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE, "
            "sql_name TEXT NOT NULL, is_primary INTEGER NOT NULL, is_unique INTEGER NOT NULL, "
            "fields TEXT NOT NULL, PRIMARY KEY (tbl, name));"
            "CREATE TABLE \"People\" (\"Id\" LONG INTEGER, \"Name\" TEXT(50) COLLATE NOCASE, "
            "\"Notes\" MEMO TEXT COLLATE NOCASE);"
            "CREATE UNIQUE INDEX \"People:PrimaryKey\" ON \"People\" (\"Id\");"
            "CREATE INDEX \"People:Name\" ON \"People\" (\"Name\");"
            "INSERT INTO People VALUES (1, 'zoo', 'z'), (2, 'Émile', 'É'), (3, 'emile', NULL), (4, 'Apple', 'a');"
            "UPDATE People SET Id = 5 WHERE Id = 4;"
            // Under NOCASE these two differ; in Jet's order they are one key.
            "CREATE TABLE \"Codes\" (\"Code\" TEXT(10) COLLATE NOCASE);"
            "CREATE UNIQUE INDEX \"Codes:PrimaryKey\" ON \"Codes\" (\"Code\");"
            "INSERT INTO Codes VALUES ('é1'), ('É1');";
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
        // Closed before a test opens the file, so the setup's connection holds no lock on it.
        sqlite3_close(h);
    }

    QString Path() const { return m_dir.filePath(QStringLiteral("orvane3.mdb")); }

    // Reads the CREATE TABLE text SQLite keeps, which is where the collation of a column is
    // recorded. A table that is not found gives an empty string, so the checks for a collation
    // name fail on it.
    static QString Declared(db::Database& db, const char* table)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db.handle(), "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC);
        QString sql;
        if (sqlite3_step(s) == SQLITE_ROW)
            sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return sql;
    }
    // A sound file gives the single row ok; otherwise each problem is a row, and they are joined
    // so the failure message shows them together.
    static QString Integrity(db::Database& db)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db.handle(), "PRAGMA integrity_check", -1, &s, nullptr);
        QStringList out;
        while (sqlite3_step(s) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return out.join(QLatin1Char(';'));
    }
    // Fields are parted by | and rows by commas. A Null shows as empty, so emile with its Null
    // note reads 3|3|emile| with nothing after the last bar.
    static QString Rows(db::Database& db, const QString& sql)
    {
        QStringList out;
        auto rs = db.OpenRecordset(sql, RecordsetType::Snapshot);
        for (; !rs->AtEOF(); rs->MoveNext()) {
            QStringList cols;
            for (int i = 0; i < rs->FieldCount(); ++i)
                cols << rs->Text(i);
            out << cols.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(','));
    }

    // The directory is removed with the fixture, after the databases opened as locals in a test
    // body have been closed.
    QTemporaryDir m_dir;
};

TEST_F(NocaseFileTest, OpeningBringsTablesOverAndKeepsValuesRowidsAndIndexes)
{
    // Opening for writing is all it takes: the conversion happens inside Open, before the first
    // query below.
    auto db = db::Database::Open(Path());
    // The whole declaration is compared, so types, sizes and quoting must come through with the
    // collation as the one change.
    EXPECT_EQ(Declared(*db, "People"),
              QStringLiteral("CREATE TABLE \"People\" (\"Id\" LONG INTEGER, \"Name\" TEXT(50) COLLATE JETTEXT, "
                             "\"Notes\" MEMO TEXT COLLATE JETTEXT)"));
    // The last row, 4|5|Apple|a, has rowid 4 beside Id 5, and the third keeps its Null note.
    EXPECT_EQ(Rows(*db, QStringLiteral("SELECT rowid, Id, Name, Notes FROM People ORDER BY rowid")),
              Utf8("1|1|zoo|z,2|2|Émile|É,3|3|emile|,4|5|Apple|a"));
    EXPECT_EQ(Rows(*db, QStringLiteral("SELECT Name FROM People ORDER BY Name")), Utf8("Apple,emile,Émile,zoo"));
    EXPECT_EQ(Rows(*db, QStringLiteral("SELECT Id FROM People WHERE Name = 'éMILE'")), QStringLiteral("2"));
    // The index on Name was built in NOCASE's order, with Émile after zoo. It has to be rebuilt in
    // the new order or this check would report it.
    EXPECT_EQ(Integrity(*db), QStringLiteral("ok"));
    // The layer's own tables hold names and keep NOCASE.
    EXPECT_TRUE(Declared(*db, "MSysOrvaneFields").contains(QStringLiteral("COLLATE NOCASE")));

    // The table whose keys would clash stays as it was, values and all, and
    // still answers.
    EXPECT_TRUE(Declared(*db, "Codes").contains(QStringLiteral("COLLATE NOCASE")));
    EXPECT_EQ(Rows(*db, QStringLiteral("SELECT Code FROM Codes ORDER BY rowid")), Utf8("é1,É1"));
    // Both é1 and É1 answer to É1, so the comparison follows Jet's order even though the column is
    // still declared NOCASE. NOCASE folds ASCII letters alone and would count one.
    EXPECT_EQ(Rows(*db, QStringLiteral("SELECT count(*) FROM Codes WHERE Code = 'É1'")), QStringLiteral("2"));

    // Another connection, and a later open, see the new order at once.
    auto second = db::Database::Open(Path());
    EXPECT_EQ(Rows(*second, QStringLiteral("SELECT Name FROM People WHERE Name < 'f' ORDER BY Name")),
              Utf8("Apple,emile,Émile"));
    // Written through one connection and read through the other while both are open, so the two
    // must agree on where the name belongs in the index.
    second->Execute("INSERT INTO People (Id, Name) VALUES (6, ?)", {Utf8("Éclair")});
    EXPECT_EQ(Rows(*db, QStringLiteral("SELECT Name FROM People ORDER BY Name")), Utf8("Apple,Éclair,emile,Émile,zoo"));
    EXPECT_EQ(Integrity(*db), QStringLiteral("ok"));
}

// Failing to convert must not stop a file from being opened. Each block closes its connection
// before the next one opens, so the last open finds the file free.
TEST_F(NocaseFileTest, AFileOpenedReadOnlyOrLockedIsLeftForALaterOpen)
{
    {
        db::Database::Options o;
        o.readOnly = true;
        auto ro = db::Database::Open(Path(), o);
        EXPECT_TRUE(Declared(*ro, "People").contains(QStringLiteral("COLLATE NOCASE")));
        // The file cannot be changed, yet the comparison finds Émile by éMILE, as it does in a
        // converted file.
        EXPECT_EQ(Rows(*ro, QStringLiteral("SELECT Id FROM People WHERE Name = 'éMILE'")), QStringLiteral("2"));
    }
    {
        // Another program holds the write lock: the open goes on without it.
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(Path().toUtf8().constData(), &h), SQLITE_OK);
        // Takes the write lock at once without changing anything. The file is in WAL mode, so
        // others can still read while it is held.
        ASSERT_EQ(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        db::Database::Options o;
        // Keeps the wait for the held lock short, so the open gives up on converting soon.
        o.busyTimeoutMs = 50;
        auto db = db::Database::Open(Path(), o);
        EXPECT_TRUE(Declared(*db, "People").contains(QStringLiteral("COLLATE NOCASE")));
        EXPECT_EQ(Rows(*db, QStringLiteral("SELECT Name FROM People ORDER BY Name")), Utf8("Apple,emile,zoo,Émile"))
            << "still NOCASE's order";
        // The lock must be gone before the open below, which is expected to convert the file.
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
    // The two earlier opens must not have left anything behind that keeps this one from
    // converting.
    auto db = db::Database::Open(Path());
    EXPECT_TRUE(Declared(*db, "People").contains(QStringLiteral("COLLATE JETTEXT")));
    EXPECT_EQ(Rows(*db, QStringLiteral("SELECT Name FROM People ORDER BY Name")), Utf8("Apple,emile,Émile,zoo"));
}

} // namespace
