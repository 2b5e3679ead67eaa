/*
 * Turns the text of a Jet CREATE, DROP or ALTER statement into a DdlCommand, without touching a
 * database. ParseDdl looks at the leading words to choose a statement family, has Tokenize cut the
 * whole text into tokens, and walks them once with a Parser that never steps back. Text of no
 * known family gives nullopt, so the caller can treat it as another kind of statement; once a
 * family is recognised, anything unexpected throws that family's error instead.
 */
#include "DdlStatement.h"

#include "DbError.h"

namespace db::detail {

namespace {

// One number for each statement family. Tokenize and Parser are both given the same number and
// text, so an unclosed quote and a misplaced word reach the caller as the same error.
constexpr int CreateTableSyntax = 3290;
constexpr int CreateIndexSyntax = 3291;
constexpr int AlterTableSyntax = 3293;
constexpr int DropSyntax = 3295;

// Word and Name are kept apart so that a quoted name is never taken for a keyword: [Primary] is a
// Name and can be a column, while a bare PRIMARY begins a constraint.
struct Token {
    enum class Kind { Word, Name, Number, Punct, End };
    Kind kind = Kind::End;
    QString text;   // a word upper-cased; a [name] or "name" without its quotes
};

// Splits the text into tokens and drops white space. A character that fits no other kind becomes a
// one-character Punct, so an odd sign is not refused here but by the Parser, when it finds no rule
// that accepts it.
std::vector<Token> Tokenize(const QString& sql, int errorNumber, const QString& errorText)
{
    std::vector<Token> tokens;
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // Only the square bracket has a different closing sign; a double quote or backtick
            // closes with itself. Everything between is taken as it stands, spaces and punctuation
            // included.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int end = sql.indexOf(close, i + 1);
            if (end < 0)
                throw Error(errorNumber, errorText);
            tokens.push_back({Token::Kind::Name, sql.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c.isDigit()) {
            // A number is a run of digits with no sign or decimal point. A bare name that begins
            // with a digit falls apart: 3Items becomes the Number 3 and the Word Items, so it has
            // to be quoted.
            int j = i;
            while (j < n && sql.at(j).isDigit())
                ++j;
            tokens.push_back({Token::Kind::Number, sql.mid(i, j - i)});
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            // The word keeps the letter case it was written in, because it may turn out to be a
            // table or column name; IsWord ignores case when it compares.
            tokens.push_back({Token::Kind::Word, sql.mid(i, j - i)});
            i = j;
        } else {
            tokens.push_back({Token::Kind::Punct, QString(c)});
            ++i;
        }
    }
    // The closing End token lets the Parser look at the current token without checking bounds. No
    // Parser method steps past it, so the list must never be handed over without it.
    tokens.push_back({Token::Kind::End, {}});
    return tokens;
}

// A cursor over the tokens. The Is methods only look, the Take methods step forward only on a
// match and report it, and the Expect methods throw when there is no match. A failed Take leaves
// the cursor in place, which is what lets alternatives be tried one after another.
class Parser {
public:
    Parser(std::vector<Token> tokens, int errorNumber, QString errorText)
        : m_t(std::move(tokens)), m_error(errorNumber), m_errorText(std::move(errorText))
    {
    }

    [[noreturn]] void Fail() const { throw Error(m_error, m_errorText); }

    const Token& Peek() const { return m_t[m_i]; }
    // A semicolon counts as the end too, so loops over options stop before it; ExpectEnd then
    // consumes it.
    bool AtEnd() const { return Peek().kind == Token::Kind::End || (Peek().kind == Token::Kind::Punct && Peek().text == QLatin1String(";")); }

    bool IsWord(const char* w) const
    {
        return Peek().kind == Token::Kind::Word && Peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool TakeWord(const char* w)
    {
        if (!IsWord(w))
            return false;
        ++m_i;
        return true;
    }
    void ExpectWord(const char* w)
    {
        if (!TakeWord(w))
            Fail();
    }
    bool TakePunct(const char* p)
    {
        if (Peek().kind != Token::Kind::Punct || Peek().text != QLatin1String(p))
            return false;
        ++m_i;
        return true;
    }
    void ExpectPunct(const char* p)
    {
        if (!TakePunct(p))
            Fail();
    }
    // Accepts a bare word as well as a quoted name, with no check for reserved words. Callers must
    // therefore test for keywords such as CONSTRAINT before they ask for a name.
    QString Name()
    {
        const Token& t = Peek();
        if (t.kind != Token::Kind::Word && t.kind != Token::Kind::Name)
            Fail();
        ++m_i;
        return t.text;
    }
    int Number()
    {
        if (Peek().kind != Token::Kind::Number)
            Fail();
        return m_t[m_i++].text.toInt();
    }
    // Allows one semicolon and then nothing more, so "DROP TABLE A; DROP TABLE B" is refused as a
    // whole instead of running only its first half.
    void ExpectEnd()
    {
        TakePunct(";");
        if (Peek().kind != Token::Kind::End)
            Fail();
    }

    // A column: name, Jet type with an optional size, NOT NULL, and a
    // one-column constraint.
    FieldDef Field(std::vector<IndexDef>* indexes, const QString& table)
    {
        FieldDef f;
        f.name = Name();
        // Upper-cased because the look-up below compares exactly.
        const QString type = Name().toUpper();
        struct Map {
            const char* name;
            FieldType type;
            bool autoNumber;
        };
        // Several Jet spellings lead to one field type. INTEGER and INT are the four-byte Long,
        // while the two-byte Integer is reached through SHORT, SMALLINT or INTEGER2. COUNTER and
        // AUTOINCREMENT are a Long with the automatic number switched on.
        static const Map types[] = {
            {"TEXT", FieldType::Text, false},        {"CHAR", FieldType::Text, false},
            {"VARCHAR", FieldType::Text, false},     {"STRING", FieldType::Text, false},
            {"ALPHANUMERIC", FieldType::Text, false}, {"MEMO", FieldType::Memo, false},
            {"LONGTEXT", FieldType::Memo, false},    {"NOTE", FieldType::Memo, false},
            {"LONGCHAR", FieldType::Memo, false},    {"BYTE", FieldType::Byte, false},
            {"TINYINT", FieldType::Byte, false},     {"INTEGER1", FieldType::Byte, false},
            {"SHORT", FieldType::Integer, false},    {"SMALLINT", FieldType::Integer, false},
            {"INTEGER2", FieldType::Integer, false}, {"LONG", FieldType::Long, false},
            {"INT", FieldType::Long, false},         {"INTEGER", FieldType::Long, false},
            {"INTEGER4", FieldType::Long, false},    {"COUNTER", FieldType::Long, true},
            {"AUTOINCREMENT", FieldType::Long, true}, {"SINGLE", FieldType::Single, false},
            {"REAL", FieldType::Single, false},      {"FLOAT4", FieldType::Single, false},
            {"IEEESINGLE", FieldType::Single, false}, {"DOUBLE", FieldType::Double, false},
            {"FLOAT", FieldType::Double, false},     {"FLOAT8", FieldType::Double, false},
            {"NUMBER", FieldType::Double, false},    {"NUMERIC", FieldType::Double, false},
            {"IEEEDOUBLE", FieldType::Double, false}, {"CURRENCY", FieldType::Currency, false},
            {"MONEY", FieldType::Currency, false},   {"DATETIME", FieldType::Date, false},
            {"DATE", FieldType::Date, false},        {"TIME", FieldType::Date, false},
            {"TIMESTAMP", FieldType::Date, false},   {"YESNO", FieldType::Boolean, false},
            {"BIT", FieldType::Boolean, false},      {"LOGICAL", FieldType::Boolean, false},
            {"LOGICAL1", FieldType::Boolean, false}, {"BOOLEAN", FieldType::Boolean, false},
            {"BINARY", FieldType::Binary, false},    {"VARBINARY", FieldType::Binary, false},
            {"LONGBINARY", FieldType::LongBinary, false}, {"OLEOBJECT", FieldType::LongBinary, false},
            {"IMAGE", FieldType::LongBinary, false}, {"GENERAL", FieldType::LongBinary, false},
        };
        bool known = false;
        for (const Map& m : types) {
            if (type == QLatin1String(m.name)) {
                f.type = m.type;
                f.autoIncrement = m.autoNumber;
                known = true;
                break;
            }
        }
        if (!known)
            Fail();
        if (TakePunct("(")) {
            f.size = Number();
            if (TakePunct(","))   // COUNTER (seed, step)
                Number();
            ExpectPunct(")");
        }
        // Applies to TEXT and its synonyms only: "Code TEXT" gets 255, "Code TEXT(20)" keeps 20,
        // and a MEMO stays at size 0.
        if (f.type == FieldType::Text && f.size == 0)
            f.size = 255;   // Jet's DDL default
        // Column options may come in any order. The loop stops at the comma or closing bracket
        // without consuming it, since the caller needs that sign to tell whether another column
        // follows.
        while (!AtEnd() && !(Peek().kind == Token::Kind::Punct && (Peek().text == QLatin1String(",") || Peek().text == QLatin1String(")")))) {
            if (TakeWord("NOT")) {
                ExpectWord("NULL");
                // NULL on its own is accepted in the next branch and changes nothing, because a
                // column is not required unless NOT NULL says so.
                f.required = true;
            } else if (TakeWord("NULL")) {
            } else if (TakeWord("CONSTRAINT") || IsWord("PRIMARY") || IsWord("UNIQUE")) {
                IndexDef index;
                // After CONSTRAINT a name is read unless the kind follows directly. PRIMARY and
                // UNIQUE are only looked at in the conditions above, so they are still there to be
                // taken below.
                if (!IsWord("PRIMARY") && !IsWord("UNIQUE"))
                    index.name = Name();
                if (TakeWord("PRIMARY")) {
                    ExpectWord("KEY");
                    index.primary = index.unique = true;
                } else {
                    ExpectWord("UNIQUE");
                    index.unique = true;
                }
                // An unnamed constraint still needs a name for its index: a UNIQUE on Code in
                // table Orders becomes Orders_Code.
                if (index.name.isEmpty())
                    index.name = index.primary ? QStringLiteral("PrimaryKey") : table + QLatin1Char('_') + f.name;
                index.fields << f.name;
                if (!indexes)
                    Fail();
                indexes->push_back(index);
            } else if (TakeWord("WITH")) {
                // The option is read so that the statement parses, but nothing of it is kept in
                // the field.
                ExpectWord("COMPRESSION");
            } else {
                Fail();
            }
        }
        return f;
    }

    // Reads a bracketed list with at least one column. A descending column is marked by a leading
    // minus in its name, so "(A, B DESC)" gives "A" and "-B"; ASC is the default and leaves no
    // mark.
    QStringList IndexFields()
    {
        QStringList fields;
        ExpectPunct("(");
        do {
            const QString name = Name();
            bool desc = false;
            if (TakeWord("DESC"))
                desc = true;
            else
                TakeWord("ASC");
            fields << (desc ? QStringLiteral("-") : QString()) + name;
        } while (TakePunct(","));
        ExpectPunct(")");
        return fields;
    }

    // A table constraint: CONSTRAINT name PRIMARY KEY (..) | UNIQUE (..).
    IndexDef TableConstraint()
    {
        IndexDef index;
        if (TakeWord("CONSTRAINT"))
            index.name = Name();
        if (TakeWord("PRIMARY")) {
            ExpectWord("KEY");
            index.primary = index.unique = true;
        } else if (TakeWord("UNIQUE")) {
            index.unique = true;
        } else {
            Fail();
        }
        index.fields = IndexFields();
        // Without a name, UNIQUE (A, B) becomes Index_A_B. The name is made after the column list
        // is read, as it is built from it.
        if (index.name.isEmpty())
            index.name = index.primary ? QStringLiteral("PrimaryKey") : QStringLiteral("Index_") + index.fields.join(QLatin1Char('_'));
        return index;
    }

private:
    std::vector<Token> m_t;
    size_t m_i = 0;
    int m_error;
    QString m_errorText;
};

// Gives up to count leading words in upper case, joined by single spaces, so that line breaks and
// letter case do not affect the choice of family. It stops at the first character that is neither
// space nor letter: "create table [My Orders]" gives "CREATE TABLE".
QString FirstWords(const QString& sql, int count)
{
    QStringList words;
    int i = 0;
    const int n = int(sql.size());
    while (i < n && int(words.size()) < count) {
        while (i < n && sql.at(i).isSpace())
            ++i;
        int j = i;
        while (j < n && sql.at(j).isLetter())
            ++j;
        if (j == i)
            break;
        words << sql.mid(i, j - i).toUpper();
        i = j;
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

std::optional<DdlCommand> ParseDdl(const QString& jetSql)
{
    // Three words are needed to recognise CREATE UNIQUE INDEX; the shorter heads are matched as
    // prefixes, because the third word may then be part of a table name.
    const QString head = FirstWords(jetSql, 3);
    DdlCommand cmd;
    if (head.startsWith(QLatin1String("CREATE TABLE"))) {
        const QString text = QStringLiteral("Syntax error in CREATE TABLE statement.");
        Parser p(Tokenize(jetSql, CreateTableSyntax, text), CreateTableSyntax, text);
        p.ExpectWord("CREATE");
        p.ExpectWord("TABLE");
        cmd.kind = DdlCommand::Kind::CreateTable;
        cmd.table = p.Name();
        cmd.def.name = cmd.table;
        p.ExpectPunct("(");
        do {
            // Table constraints and columns share one comma-separated list and may be mixed. The
            // keyword test has to come first, since Field would take the word CONSTRAINT as a
            // column name. An empty list or a trailing comma fails, because each round demands an
            // item.
            if (p.IsWord("CONSTRAINT") || p.IsWord("PRIMARY") || p.IsWord("UNIQUE"))
                cmd.def.indexes.push_back(p.TableConstraint());
            else
                cmd.def.fields.push_back(p.Field(&cmd.def.indexes, cmd.table));
        } while (p.TakePunct(","));
        p.ExpectPunct(")");
        p.ExpectEnd();
        return cmd;
    }
    if (head.startsWith(QLatin1String("CREATE INDEX")) || head.startsWith(QLatin1String("CREATE UNIQUE INDEX"))) {
        const QString text = QStringLiteral("Syntax error in CREATE INDEX statement.");
        Parser p(Tokenize(jetSql, CreateIndexSyntax, text), CreateIndexSyntax, text);
        p.ExpectWord("CREATE");
        cmd.kind = DdlCommand::Kind::CreateIndex;
        cmd.index.unique = p.TakeWord("UNIQUE");
        p.ExpectWord("INDEX");
        cmd.index.name = p.Name();
        p.ExpectWord("ON");
        cmd.table = p.Name();
        cmd.index.fields = p.IndexFields();
        if (p.TakeWord("WITH")) {
            // Options follow one another without commas. The body runs before the end is tested,
            // so a bare WITH is an error.
            do {
                if (p.TakeWord("PRIMARY")) {
                    cmd.index.primary = cmd.index.unique = true;
                } else if (p.TakeWord("DISALLOW") || p.TakeWord("IGNORE")) {
                    p.ExpectWord("NULL");
                } else {
                    p.Fail();
                }
            } while (!p.AtEnd());
        }
        p.ExpectEnd();
        return cmd;
    }
    if (head.startsWith(QLatin1String("DROP INDEX")) || head.startsWith(QLatin1String("DROP TABLE"))) {
        const QString text = QStringLiteral("Syntax error in DROP TABLE or DROP INDEX.");
        Parser p(Tokenize(jetSql, DropSyntax, text), DropSyntax, text);
        p.ExpectWord("DROP");
        if (p.TakeWord("TABLE")) {
            cmd.kind = DdlCommand::Kind::DropTable;
            cmd.table = p.Name();
        } else {
            p.ExpectWord("INDEX");
            cmd.kind = DdlCommand::Kind::DropIndex;
            cmd.index.name = p.Name();
            // The table is required here because Jet index names are unique only within their
            // table.
            p.ExpectWord("ON");
            cmd.table = p.Name();
        }
        p.ExpectEnd();
        return cmd;
    }
    if (head.startsWith(QLatin1String("ALTER TABLE"))) {
        const QString text = QStringLiteral("Syntax error in ALTER TABLE statement.");
        Parser p(Tokenize(jetSql, AlterTableSyntax, text), AlterTableSyntax, text);
        p.ExpectWord("ALTER");
        p.ExpectWord("TABLE");
        cmd.table = p.Name();
        if (p.TakeWord("ADD")) {
            if (p.IsWord("CONSTRAINT") || p.IsWord("PRIMARY") || p.IsWord("UNIQUE")) {
                // ADD CONSTRAINT yields the same kind of command as CREATE INDEX, and DROP
                // CONSTRAINT the same as DROP INDEX, so the caller needs no separate case for
                // them.
                cmd.kind = DdlCommand::Kind::CreateIndex;
                cmd.index = p.TableConstraint();
            } else {
                p.TakeWord("COLUMN");
                cmd.kind = DdlCommand::Kind::AddColumn;
                std::vector<IndexDef> none;
                cmd.field = p.Field(&none, cmd.table);
                // An AddColumn command carries only the field. A constraint written with the new
                // column is refused here, as it would otherwise be lost without notice.
                if (!none.empty())
                    p.Fail();
            }
        } else if (p.TakeWord("DROP")) {
            if (p.TakeWord("CONSTRAINT")) {
                cmd.kind = DdlCommand::Kind::DropIndex;
                cmd.index.name = p.Name();
            } else {
                p.TakeWord("COLUMN");
                cmd.kind = DdlCommand::Kind::DropColumn;
                cmd.field.name = p.Name();
            }
        } else {
            p.Fail();
        }
        p.ExpectEnd();
        return cmd;
    }
    return std::nullopt;
}

} // namespace db::detail
