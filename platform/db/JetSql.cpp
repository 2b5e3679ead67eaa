// Jet SQL → SQLite: a tokenizer and a recursive-descent parser that writes
// SQLite text as it goes. Expressions are parsed with Jet's precedence and
// written with the parentheses SQLite's own precedence needs.

#include "JetSql.h"

#include "DbError.h"
#include "JetLike.h"
#include "JetValue.h"
#include "TextCollation.h"

#include <QByteArrayView>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace db::jet {

namespace {

// ---- tokens -----------------------------------------------------------------

enum class Tok { End, Ident, Bracket, String, Number, Date, Param, Op, LParen, RParen, Comma, Dot, Semicolon };

// One unit of the source. The text is already decoded, so the parser only has to quote it again
// for SQLite; pos is the offset in the source from which error messages quote.
struct Token {
    Tok kind = Tok::End;
    QString text; // identifier/op as typed; the name of a bracket; the value of a string; a date's storage text
    int pos = 0;
};

// Reports errors by exception. Being noreturn, it lets a function that must return a value end in
// a call to it.
[[noreturn]] void Fail(int number, const QString& text)
{
    throw Error(number, text);
}

// Writes a value as an SQL string literal by doubling the quotes inside: O'Brien becomes
// 'O''Brien'. LikeRange undoes exactly this, so the two must change together.
QString Quoted(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// Writes a name in SQLite's double quotes, so blanks and keywords in it do no harm: the Jet name
// [Order Date] becomes "Order Date".
QString QuoteName(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Splits the source in one pass, taking the longest token at each position. It keeps a reference
// to the text, which must outlive it. The list it returns always ends in an End token, and
// Parser::Peek depends on that.
class Lexer {
public:
    explicit Lexer(const QString& text) : m_text(text) {}

    std::vector<Token> Run()
    {
        std::vector<Token> out;
        const QString& s = m_text;
        int i = 0;
        while (true) {
            while (i < s.size() && s[i].isSpace())
                ++i;
            if (i >= s.size())
                break;
            const int start = i;
            const QChar c = s[i];
            if (c.isLetter() || c == QLatin1Char('_')) {
                while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_')))
                    ++i;
                if (i < s.size() && s[i] == QLatin1Char('$'))
                    ++i; // Left$, Format$, ...
                out.push_back({Tok::Ident, s.mid(start, i - start), start});
            } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < s.size() && s[i + 1].isDigit()
                                       && (out.empty() || !IsNameEnd(out.back())))) {
                // For ".5" this loop reads nothing and the next step takes the dot and its digits.
                // A dot that follows a name or a closing parenthesis does not come here: it is a
                // Dot token, the separator in a qualified name.
                while (i < s.size() && s[i].isDigit())
                    ++i;
                if (i < s.size() && s[i] == QLatin1Char('.')) {
                    ++i;
                    while (i < s.size() && s[i].isDigit())
                        ++i;
                }
                if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                    // Looks ahead with j and moves i only once a digit is found, so "1.5e-3" is
                    // one number, while in "2e" the letter stays unread and the check below
                    // refuses it.
                    int j = i + 1;
                    if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
                        ++j;
                    if (j < s.size() && s[j].isDigit()) {
                        i = j;
                        while (i < s.size() && s[i].isDigit())
                            ++i;
                    }
                }
                // Refuses "12abc" here; otherwise it would fall apart into a number and a name.
                if (i < s.size() && (s[i].isLetter() || s[i] == QLatin1Char('_')))
                    Fail(err::SyntaxErrorInExpression, MissingOperator());
                out.push_back({Tok::Number, s.mid(start, i - start), start});
            } else if (c == QLatin1Char('[')) {
                // The first "]" ends the name, as there is no way to write one inside it.
                const int end = s.indexOf(QLatin1Char(']'), i + 1);
                if (end < 0)
                    Fail(err::SyntaxErrorInExpression,
                         QStringLiteral("Invalid bracketing of name '%1'.").arg(s.mid(i)));
                const QString name = s.mid(i + 1, end - i - 1);
                // A name of blanks alone is refused, but blanks around a real name are kept, since
                // the trimmed copy serves this test only.
                if (name.trimmed().isEmpty() || name.contains(QLatin1Char('[')))
                    Fail(err::SyntaxErrorInExpression,
                         QStringLiteral("Invalid bracketing of name '%1'.").arg(s.mid(i, end - i + 1)));
                out.push_back({Tok::Bracket, name, start});
                i = end + 1;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                QString value;
                ++i;
                bool closed = false;
                while (i < s.size()) {
                    // Only the quote that opened the string can close it, and doubled it stands
                    // for itself: 'it''s' is it's, and "it's" needs no doubling.
                    if (s[i] == c) {
                        if (i + 1 < s.size() && s[i + 1] == c) {
                            value += c;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    value += s[i++];
                }
                if (!closed)
                    Fail(err::SyntaxErrorInExpression,
                         QStringLiteral("Syntax error in string in query expression '%1'.").arg(s.mid(start).trimmed()));
                out.push_back({Tok::String, value, start});
            } else if (c == QLatin1Char('#')) {
                const int end = s.indexOf(QLatin1Char('#'), i + 1);
                // A missing second "#" and a date that ParseDate does not take end in the same
                // error. A good date is turned into its storage text at once, so from here on it
                // is handled as a literal like a string.
                const auto date = end < 0 ? std::nullopt : ParseDate(s.mid(i + 1, end - i - 1));
                if (!date)
                    Fail(err::SyntaxErrorInExpression,
                         QStringLiteral("Syntax error in date in query expression '%1'.").arg(s.mid(start).trimmed()));
                out.push_back({Tok::Date, StorageDate(*date), start});
                i = end + 1;
            } else {
                ++i;
                Tok kind = Tok::Op;
                QString op(c);
                switch (c.unicode()) {
                case '(': kind = Tok::LParen; break;
                case ')': kind = Tok::RParen; break;
                case ',': kind = Tok::Comma; break;
                case '.': kind = Tok::Dot; break;
                case ';': kind = Tok::Semicolon; break;
                case '?': kind = Tok::Param; break;
                case '<':
                    // The second character must follow directly: "< =" with a blank between gives
                    // two operators, which the parser then refuses.
                    if (i < s.size() && (s[i] == QLatin1Char('>') || s[i] == QLatin1Char('=')))
                        op += s[i++];
                    break;
                case '>':
                case '!':
                    if (i < s.size() && s[i] == QLatin1Char('='))
                        op += s[i++];
                    if (op == QLatin1String("!"))
                        Fail(err::SyntaxErrorInExpression, MissingOperator());
                    break;
                case '=': case '+': case '-': case '*': case '/': case '\\': case '^': case '&':
                    break;
                default:
                    Fail(err::SyntaxErrorInExpression, MissingOperator());
                }
                // The parser knows a single spelling of "not equal".
                if (op == QLatin1String("!="))
                    op = QStringLiteral("<>");
                out.push_back({kind, op, start});
            }
        }
        // Marks the end of the source. The parser can look at it again and again but does not step
        // over it.
        out.push_back({Tok::End, {}, int(s.size())});
        return out;
    }

private:
    static bool IsNameEnd(const Token& t)
    {
        return t.kind == Tok::Ident || t.kind == Tok::Bracket || t.kind == Tok::RParen;
    }
    QString MissingOperator() const
    {
        return QStringLiteral("Syntax error (missing operator) in query expression '%1'.").arg(m_text.trimmed());
    }

    const QString& m_text;
};

// ---- expressions ------------------------------------------------------------

// SQLite's binding strengths, weakest first.
enum Prec { P_Or = 1, P_And, P_Not, P_Equal, P_Compare, P_Add = 7, P_Mul, P_Concat, P_Collate, P_Unary, P_Primary };

// What the parser knows of a value's type from the text alone. Columns, parameters and subqueries
// are Unknown, as no table definition is read here. The type decides whether SQLite's own operator
// will do or a jet_* function must look at the values at run time.
enum class VType { Unknown, Number, Text, Date };

// A piece of finished SQLite text with what its user must know to embed it. prec is the strength
// of its outermost operator; too low a value here loses nothing but adds parentheses, too high a
// value changes the meaning. Values are built by position all over the parser ({sql, prec, type,
// column, textLiteral, numberLiteral}), so the order of the fields matters.
struct Expr {
    QString sql;
    int prec = P_Primary;
    VType type = VType::Unknown;
    bool column = false;     // a plain (possibly qualified) name
    bool textLiteral = false;
    // Also set for the constants True and False, which are written as -1 and 0.
    bool numberLiteral = false;
    bool condition = false;  // a comparison or logical operation in parentheses
};

const QSet<QString>& SqliteKeywords()
{
    static const QSet<QString> words = [] {
        const char* list =
            "ABORT ACTION ADD AFTER ALL ALTER ALWAYS ANALYZE AND AS ASC ATTACH AUTOINCREMENT BEFORE BEGIN BETWEEN BY "
            "CASCADE CASE CAST CHECK COLLATE COLUMN COMMIT CONFLICT CONSTRAINT CREATE CROSS CURRENT CURRENT_DATE "
            "CURRENT_TIME CURRENT_TIMESTAMP DATABASE DEFAULT DEFERRABLE DEFERRED DELETE DESC DETACH DISTINCT DO DROP "
            "EACH ELSE END ESCAPE EXCEPT EXCLUDE EXCLUSIVE EXISTS EXPLAIN FAIL FILTER FIRST FOLLOWING FOR FOREIGN FROM "
            "FULL GENERATED GLOB GROUP GROUPS HAVING IF IGNORE IMMEDIATE IN INDEX INDEXED INITIALLY INNER INSERT "
            "INSTEAD INTERSECT INTO IS ISNULL JOIN KEY LAST LEFT LIKE LIMIT MATCH MATERIALIZED NATURAL NO NOT NOTHING "
            "NOTNULL NULL NULLS OF OFFSET ON OR ORDER OTHERS OUTER OVER PARTITION PLAN PRAGMA PRECEDING PRIMARY QUERY "
            "RAISE RANGE RECURSIVE REFERENCES REGEXP REINDEX RELEASE RENAME REPLACE RESTRICT RETURNING RIGHT ROLLBACK "
            "ROW ROWS SAVEPOINT SELECT SET TABLE TEMP TEMPORARY THEN TIES TO TRANSACTION TRIGGER UNBOUNDED UNION "
            "UNIQUE UPDATE USING VACUUM VALUES VIEW VIRTUAL WHEN WHERE WINDOW WITH WITHOUT";
        QSet<QString> s;
        // Splits at single blanks, which is why the pieces of the list above end in a blank,
        // except the last. The words must be in upper case, as the lookup in BareName is.
        for (const QString& w : QString::fromLatin1(list).split(QLatin1Char(' ')))
            s.insert(w);
        return s;
    }();
    return words;
}

// Words that end an expression or a name list; never a bare column name.
const QSet<QString>& JetReserved()
{
    // LEFT, RIGHT and ASC are functions too. NameOrCall looks for a "(" after the word before it
    // consults this list, so Left(x, 2) is still a call.
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("AND"),
        QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("LIKE"), QStringLiteral("BETWEEN"),
        QStringLiteral("IN"), QStringLiteral("IS"), QStringLiteral("ORDER"), QStringLiteral("GROUP"),
        QStringLiteral("BY"), QStringLiteral("HAVING"), QStringLiteral("ON"), QStringLiteral("JOIN"),
        QStringLiteral("INNER"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("OUTER"),
        QStringLiteral("AS"), QStringLiteral("UNION"), QStringLiteral("INTO"), QStringLiteral("VALUES"),
        QStringLiteral("SET"), QStringLiteral("DELETE"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
        QStringLiteral("DISTINCT"), QStringLiteral("DISTINCTROW"), QStringLiteral("TOP"), QStringLiteral("ASC"),
        QStringLiteral("DESC"), QStringLiteral("MOD"), QStringLiteral("XOR"), QStringLiteral("PERCENT"),
    };
    return words;
}

// Quotes a name only when SQLite would read it as a keyword: Index becomes "Index", Customer stays
// as typed.
QString BareName(const QString& word)
{
    return SqliteKeywords().contains(word.toUpper()) ? QuoteName(word) : word;
}

// The result type belongs to the function, not to its arguments; Call makes an exception for Min,
// Max, First and Last.
struct FunctionInfo {
    const char* sqlName;
    VType type;
};

// Jet's functions and the SQL function each becomes. IIf, Nz, IsNull,
// Date, Now and Time are written by hand below.
const QHash<QString, FunctionInfo>& Functions()
{
    // Keys are in upper case and without the "$", the form in which Call looks them up. A wrong
    // type here is not harmless: a function marked Number is added with SQLite's plain + instead
    // of jet_add.
    static const QHash<QString, FunctionInfo> map = {
        {QStringLiteral("FORMAT"), {"jet_format", VType::Text}},
        {QStringLiteral("DATEVALUE"), {"jet_datevalue", VType::Date}},
        {QStringLiteral("TIMEVALUE"), {"jet_timevalue", VType::Date}},
        {QStringLiteral("YEAR"), {"jet_year", VType::Number}},
        {QStringLiteral("MONTH"), {"jet_month", VType::Number}},
        {QStringLiteral("DAY"), {"jet_day", VType::Number}},
        {QStringLiteral("HOUR"), {"jet_hour", VType::Number}},
        {QStringLiteral("MINUTE"), {"jet_minute", VType::Number}},
        {QStringLiteral("SECOND"), {"jet_second", VType::Number}},
        {QStringLiteral("WEEKDAY"), {"jet_weekday", VType::Number}},
        {QStringLiteral("DATEPART"), {"jet_datepart", VType::Number}},
        {QStringLiteral("DATEDIFF"), {"jet_datediff", VType::Number}},
        {QStringLiteral("DATEADD"), {"jet_dateadd", VType::Date}},
        {QStringLiteral("DATESERIAL"), {"jet_dateserial", VType::Date}},
        {QStringLiteral("TIMESERIAL"), {"jet_timeserial", VType::Date}},
        {QStringLiteral("LEFT"), {"jet_left", VType::Text}},
        {QStringLiteral("RIGHT"), {"jet_right", VType::Text}},
        {QStringLiteral("MID"), {"jet_mid", VType::Text}},
        {QStringLiteral("INSTR"), {"jet_instr", VType::Number}},
        {QStringLiteral("UCASE"), {"jet_ucase", VType::Text}},
        {QStringLiteral("LCASE"), {"jet_lcase", VType::Text}},
        {QStringLiteral("LEN"), {"jet_len", VType::Number}},
        {QStringLiteral("TRIM"), {"jet_trim", VType::Text}},
        {QStringLiteral("LTRIM"), {"jet_ltrim", VType::Text}},
        {QStringLiteral("RTRIM"), {"jet_rtrim", VType::Text}},
        {QStringLiteral("VAL"), {"jet_val", VType::Number}},
        {QStringLiteral("CSTR"), {"jet_cstr", VType::Text}},
        {QStringLiteral("CLNG"), {"jet_clng", VType::Number}},
        {QStringLiteral("CINT"), {"jet_cint", VType::Number}},
        {QStringLiteral("CDBL"), {"jet_cdbl", VType::Number}},
        {QStringLiteral("CSNG"), {"jet_csng", VType::Number}},
        {QStringLiteral("CCUR"), {"jet_ccur", VType::Number}},
        {QStringLiteral("CBOOL"), {"jet_cbool", VType::Number}},
        {QStringLiteral("CDATE"), {"jet_cdate", VType::Date}},
        {QStringLiteral("CVDATE"), {"jet_cdate", VType::Date}},
        {QStringLiteral("STR"), {"jet_str", VType::Text}},
        {QStringLiteral("INT"), {"jet_int", VType::Number}},
        {QStringLiteral("FIX"), {"jet_fix", VType::Number}},
        {QStringLiteral("ABS"), {"jet_abs", VType::Number}},
        {QStringLiteral("SGN"), {"jet_sgn", VType::Number}},
        {QStringLiteral("SQR"), {"jet_sqr", VType::Number}},
        {QStringLiteral("ROUND"), {"jet_round", VType::Number}},
        {QStringLiteral("SPACE"), {"jet_space", VType::Text}},
        {QStringLiteral("STRING"), {"jet_string", VType::Text}},
        {QStringLiteral("CHR"), {"jet_chr", VType::Text}},
        {QStringLiteral("ASC"), {"jet_asc", VType::Number}},
        {QStringLiteral("ISDATE"), {"jet_isdate", VType::Number}},
        {QStringLiteral("ISNUMERIC"), {"jet_isnumeric", VType::Number}},
        {QStringLiteral("FIRST"), {"jet_first", VType::Unknown}},
        {QStringLiteral("LAST"), {"jet_last", VType::Unknown}},
        {QStringLiteral("COUNT"), {"count", VType::Number}},
        {QStringLiteral("SUM"), {"sum", VType::Number}},
        {QStringLiteral("AVG"), {"avg", VType::Number}},
        {QStringLiteral("MIN"), {"min", VType::Unknown}},
        {QStringLiteral("MAX"), {"max", VType::Unknown}},
    };
    return map;
}

// Recursive descent over the token list with a single position, m_pos. Each method reads its own
// part, leaves m_pos at the first token it did not use and returns SQLite text. An object
// translates one text, to which it keeps a reference, and after an error it is not fit for further
// use, since depth and position stay where they were.
class Parser {
public:
    Parser(const QString& text, std::vector<Token> tokens) : m_text(text), m_tokens(std::move(tokens)) {}

    QString Statement();
    QString WholeExpression();

private:
    // tokens
    const Token& Peek(int ahead = 0) const
    {
        // Looking past the end gives the End token, so callers may test two words ahead without
        // checking the length.
        const size_t i = std::min(m_pos + size_t(ahead), m_tokens.size() - 1);
        return m_tokens[i];
    }
    const Token& Next()
    {
        // Returns the current token and steps on, but stays on End. The reference remains valid
        // after further steps, because the list does not change while parsing.
        const Token& t = m_tokens[m_pos];
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
        return t;
    }
    bool IsWord(const char* word, int ahead = 0) const
    {
        // Only a bare word counts as a keyword: [Select] in brackets is a name. Letter case is
        // ignored.
        const Token& t = Peek(ahead);
        return t.kind == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool AcceptWord(const char* word)
    {
        if (!IsWord(word))
            return false;
        Next();
        return true;
    }
    bool IsOp(const char* op, int ahead = 0) const
    {
        const Token& t = Peek(ahead);
        return t.kind == Tok::Op && t.text == QLatin1String(op);
    }
    bool Accept(Tok kind)
    {
        if (Peek().kind != kind)
            return false;
        Next();
        return true;
    }
    bool IsReservedHere() const
    {
        return Peek().kind == Tok::Ident && JetReserved().contains(Peek().text.toUpper());
    }

    // errors
    [[noreturn]] void ExpressionError() const
    {
        // Quotes from the start of the clause being read to the end of the source, or the whole
        // text when no clause has begun.
        const int from = m_exprStart < 0 ? 0 : m_exprStart;
        Fail(err::SyntaxErrorInExpression,
             QStringLiteral("Syntax error (missing operator) in query expression '%1'.")
                 .arg(m_text.mid(from).trimmed()));
    }
    [[noreturn]] void MissingParen() const
    {
        const int from = m_exprStart < 0 ? 0 : m_exprStart;
        Fail(err::SyntaxErrorInExpression,
             QStringLiteral("Missing ), ], or Item in query expression '%1'.").arg(m_text.mid(from).trimmed()));
    }
    [[noreturn]] static void ClauseError(const char* text) { Fail(err::SyntaxError, QString::fromLatin1(text)); }
    // Limits nesting so that deep input ends in an error and not in an exhausted stack. A
    // parenthesis costs two levels, its own and that of the Expression inside. In a criteria 99
    // nested parentheses reach level 199; one more reaches 201 and fails. Each normal way out must
    // call Leave.
    void Enter()
    {
        if (++m_depth > 200)
            Fail(err::SyntaxErrorInExpression,
                 QStringLiteral("Expression too complex in query expression '%1'.").arg(m_text.trimmed()));
    }
    void Leave() { --m_depth; }

    // expressions, weakest first
    Expr Expression();
    Expr XorExpr();
    Expr OrExpr();
    Expr AndExpr();
    Expr NotExpr();
    Expr Comparison();
    Expr ConcatExpr();
    Expr Additive();
    Expr ModExpr();
    Expr IntDivExpr();
    Expr Multiplicative();
    Expr Unary();
    Expr Power();
    Expr Primary();
    Expr NameOrCall();
    Expr Call(const QString& name);
    std::pair<QString, QString> InList(const Expr& left);
    QString Name(); // a possibly qualified name, for tables and targets

    // statements
    QString Select(bool topLevel);
    QString SelectCore(QString* limit, QString* into, QString* topPercentCount, bool* distinctRow);
    QString SelectItem(int& exprNo);
    QString FromList(int* tableCount);
    QString TableRef(int* tableCount);
    QString TablePrimary(int* tableCount);
    QString OrderTerms();
    QString Insert();
    QString Update();
    QString Delete();
    QString Passthrough();
    void EndOfStatement();

    const QString& m_text;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_depth = 0;
    // Offset in the source of the clause being read, for error messages only; -1 until the first
    // clause. Set it before each call of Expression that starts a new clause, or a message quotes
    // the wrong part.
    int m_exprStart = -1;
};

// A comparison or a logical operation is a yes/no value: Jet's True is -1,
// SQLite's 1. Where such a result is used as a value (arithmetic, a
// function's argument, a column of the result) it reads as Jet's.
bool IsCondition(const Expr& e)
{
    // Comparisons and logical operators have a strength up to P_Compare. Parentheses raise the
    // strength to P_Primary, so there the condition flag carries the knowledge on.
    return e.prec <= P_Compare || e.condition;
}

QString AsValue(const Expr& e)
{
    return IsCondition(e) ? QStringLiteral("-(") + e.sql + QLatin1Char(')') : e.sql;
}

// Makes a piece fit as the operand of an operator that needs at least minPrec. A condition under
// arithmetic becomes a Jet value first: (a = 1) + 1 is written -((a = 1)) + 1. A weaker piece gets
// parentheses, others go in unchanged.
QString Operand(const Expr& e, int minPrec)
{
    if (minPrec > P_Compare && IsCondition(e))
        return AsValue(e);
    return e.prec < minPrec ? QLatin1Char('(') + e.sql + QLatin1Char(')') : e.sql;
}

// A text literal compared with anything compares in Jet's text order (case
// ignored, accents after their letter): text columns carry that collation
// themselves, function results do not.
QString CompareOperand(const Expr& e, int minPrec)
{
    // COLLATE binds more tightly than a comparison, so the literal needs no parentheses. An
    // explicit collation on one operand governs the whole comparison in SQLite.
    if (e.textLiteral)
        return e.sql + db::detail::CollateText();
    return Operand(e, minPrec);
}

// The range of text, in the text order, that holds every text a Like
// pattern (an SQL literal) can match: from the base letters the pattern
// begins with to the next such run ('Émile*' is 'emile' to 'emilf'), each
// bound carrying the collation. Only for a beginning in ASCII letters that a
// number or a date shown as Jet shows it cannot have: Like reads those as
// their text, which the range in stored values would miss.
std::optional<std::pair<QString, QString>> LikeRange(const QString& literal)
{
    // Expects the text as Quoted writes it; the next step removes the outer quotes and the
    // doubling.
    if (literal.size() < 2 || !literal.startsWith(QLatin1Char('\'')))
        return std::nullopt;
    const QString pattern = literal.mid(1, literal.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    std::u32string base = db::detail::BaseLetters(db::jet::detail::LikePrefix(pattern));
    // A pattern that begins with a wildcard, such as '*son', has no beginning to search for.
    if (base.empty())
        return std::nullopt;
    bool word = false;
    for (const char32_t c : base) {
        // Keeps to characters below 0x7F, so that raising the last one below still gives an ASCII
        // character.
        if (c >= 0x7F)
            return std::nullopt;
        // One character that numbers and dates do not use is enough. 'smith*' qualifies at its s;
        // '12*' and 'am*' consist of listed characters only and get no range.
        word = word || !QByteArrayView("0123456789 .,:;/+-aemp").contains(char(c));
    }
    if (!word)
        return std::nullopt;
    const QString low = QString::fromStdU32String(base);
    // The upper bound is the same run with its last character raised by one: 'smith' gives
    // 'smiti'. The comparison with it must be "less than", as the bound itself lies outside.
    ++base.back();
    const QString high = QString::fromStdU32String(base);
    return std::pair{Quoted(low) + db::detail::CollateText(), Quoted(high) + db::detail::CollateText()};
}

// Writes a call and turns conditions among the arguments into -1 or 0 on the way. Arguments need
// no parentheses of their own, as the commas keep them apart.
QString FunctionCall(const char* name, const std::vector<Expr>& args)
{
    QStringList parts;
    for (const Expr& a : args)
        parts << AsValue(a);
    return QLatin1String(name) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The entry for a complete expression, at the top and inside parentheses, lists and calls. From
// here each level calls the next stronger one for its operands, so the chain of methods is the
// table of precedence.
Expr Parser::Expression()
{
    Enter();
    Expr e = XorExpr();
    Leave();
    return e;
}

Expr Parser::XorExpr()
{
    Expr left = OrExpr();
    while (AcceptWord("XOR")) {
        const Expr right = OrExpr();
        // Comparing each side with 0 first makes -1 and 1 count as the same truth: a = 1 Xor b = 2
        // gives ((a = 1) <> 0) <> ((b = 2) <> 0). Null on either side stays Null. Both texts go in
        // with one call of arg, so a "%2" inside a literal of the first is not taken for a
        // placeholder.
        left.sql = QStringLiteral("(%1 <> 0) <> (%2 <> 0)").arg(Operand(left, P_Compare), Operand(right, P_Compare));
        left.prec = P_Equal;
        left.type = VType::Number;
        // left is changed in place, unlike in the other operators, so flags of the old operand
        // must be cleared by hand.
        left.column = left.textLiteral = left.numberLiteral = false;
    }
    return left;
}

// A chain of Or or And appends to the text written so far (a long list of
// conditions is read in linear time, not copied once per term).
Expr Chained(Expr& left, const Expr& right, int prec, const QString& op)
{
    Expr next;
    // A left side of the same strength needs no parentheses, so a Or b Or c stays flat however
    // long the chain.
    next.sql = Operand(left, prec);
    left.sql.clear();   // the chain's text now has one owner: appends do not copy it
    next.sql += op;
    next.sql += Operand(right, prec);
    next.prec = prec;
    next.type = VType::Number;
    return next;
}

Expr Parser::OrExpr()
{
    Expr left = AndExpr();
    while (AcceptWord("OR")) {
        const Expr right = AndExpr();
        left = Chained(left, right, P_Or, QStringLiteral(" OR "));
    }
    return left;
}

Expr Parser::AndExpr()
{
    Expr left = NotExpr();
    while (AcceptWord("AND")) {
        const Expr right = NotExpr();
        left = Chained(left, right, P_And, QStringLiteral(" AND "));
    }
    return left;
}

Expr Parser::NotExpr()
{
    // Not binds more weakly than a comparison in both languages, so Not a = 1 is written NOT a =
    // 1. A Like with an index range is an And chain and gets parentheses here, or the NOT would
    // reach its first part only.
    if (AcceptWord("NOT")) {
        Enter();
        const Expr inner = NotExpr();
        Leave();
        return {QStringLiteral("NOT ") + Operand(inner, P_Not), P_Not, VType::Number};
    }
    return Comparison();
}

// Reads comparisons from left to right, with each result the left side of the next: a = b = c is
// written -(a = b) = c, so that c is compared with Jet's -1 or 0. A token that continues no
// comparison is left for the caller.
Expr Parser::Comparison()
{
    Expr left = ConcatExpr();
    while (true) {
        const Token& t = Peek();
        if (t.kind == Tok::Op && (t.text == QLatin1String("=") || t.text == QLatin1String("<>")
                                  || t.text == QLatin1String("<") || t.text == QLatin1String(">")
                                  || t.text == QLatin1String("<=") || t.text == QLatin1String(">="))) {
            // Takes a copy of the operator, then reads the right side one level stronger; a
            // further comparison is thus left to this loop.
            const QString op = Next().text;
            const Expr right = ConcatExpr();
            left = {CompareOperand(left, P_Add) + QLatin1Char(' ') + op + QLatin1Char(' ') + CompareOperand(right, P_Add),
                    P_Equal, VType::Number};
            continue;
        }
        bool negated = false;
        // A Not after the left side belongs to Like, Between or In. It is taken only when one of
        // them follows, so that another Not stays unread and the caller reports it.
        if (IsWord("NOT") && (IsWord("LIKE", 1) || IsWord("BETWEEN", 1) || IsWord("IN", 1))) {
            Next();
            negated = true;
        }
        if (AcceptWord("LIKE")) {
            const Expr pattern = ConcatExpr();
            // The pattern is the first argument and the text the second, the same order as in
            // SQLite's own like function.
            const QString call = QStringLiteral("jet_like(%1, %2)").arg(pattern.sql, left.sql);
            // A negated Like gets no range, since the rows outside the range are among those it
            // wants. A range also needs a plain column on the left and a literal pattern, as the
            // bounds are worked out now and not at run time.
            if (negated) {
                left = {QStringLiteral("NOT ") + call, P_Not, VType::Number};
            } else if (const auto range = left.column && pattern.textLiteral ? LikeRange(pattern.sql) : std::nullopt) {
                // The range lets SQLite read a column's index; Like still
                // decides each row.
                left = {QStringLiteral("%1 >= %2 AND %1 < %3 AND %4").arg(left.sql, range->first, range->second, call),
                        P_And, VType::Number};
            } else {
                left = {call, P_Primary, VType::Number};
            }
            continue;
        }
        if (AcceptWord("BETWEEN")) {
            // The bounds are read below the level of And, so the And between them is left for this
            // method to take.
            const Expr low = ConcatExpr();
            if (!AcceptWord("AND"))
                ExpressionError();
            const Expr high = ConcatExpr();
            left = {CompareOperand(left, P_Add) + (negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN "))
                        + CompareOperand(low, P_Add) + QStringLiteral(" AND ") + CompareOperand(high, P_Add),
                    P_Equal, VType::Number};
            continue;
        }
        if (AcceptWord("IN")) {
            // The left side comes back rewritten, because its collation depends on what the list
            // holds.
            const auto [lhs, list] = InList(left);
            left = {lhs + (negated ? QStringLiteral(" NOT IN ") : QStringLiteral(" IN ")) + list, P_Equal, VType::Number};
            continue;
        }
        if (negated)
            ExpressionError();
        if (AcceptWord("IS")) {
            const bool isNot = AcceptWord("NOT");
            // Null is the one word accepted after Is; comparing two values with Is is an error.
            if (!AcceptWord("NULL"))
                ExpressionError();
            left = {Operand(left, P_Add) + (isNot ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL")),
                    P_Equal, VType::Number};
            continue;
        }
        return left;
    }
}

// The left side as it is to be written, and the list.
std::pair<QString, QString> Parser::InList(const Expr& left)
{
    if (!Accept(Tok::LParen))
        ExpressionError();
    Enter();
    QString list;
    // Set when the list holds a text literal or a function known to return text. A subquery leaves
    // it false, so a computed left side gets the collation for written lists only. UCase(x) In
    // ('a', 'b') gets it; a column keeps its own, and with it the use of its index.
    bool anyText = false;
    if (IsWord("SELECT")) {
        list = QLatin1Char('(') + Select(false) + QLatin1Char(')');
    } else {
        QStringList items;
        // An empty list fails in Expression, as at least one item is read.
        do {
            const Expr item = Expression();
            anyText = anyText || item.textLiteral || item.type == VType::Text;
            items << item.sql;
        } while (Accept(Tok::Comma));
        list = QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (!Accept(Tok::RParen))
        MissingParen();
    Leave();
    // IN compares with the left side's collation: give a computed left side
    // Jet's case-blind compare.
    const QString lhs = (anyText && !left.column) ? Operand(left, P_Collate) + db::detail::CollateText()
                                                  : Operand(left, P_Add);
    return {lhs, list};
}

// "&" is weaker than + and -, so 'No. ' & 1 + 2 joins the text with the sum.
Expr Parser::ConcatExpr()
{
    Expr first = Additive();
    if (!IsOp("&"))
        return first;
    // Gathers the whole chain into one call: a & b & c becomes jet_concat(a, b, c), not two nested
    // calls.
    std::vector<Expr> parts{first};
    while (IsOp("&")) {
        Next();
        parts.push_back(Additive());
    }
    return {FunctionCall("jet_concat", parts), P_Primary, VType::Text};
}

// Chooses between SQLite's operator and a function. SQLite's + would make a number of two texts,
// where Jet joins them, so the plain operator is written only if both sides are known to be
// numbers: Len(a) + 1 gives jet_len(a) + 1, but Price + 1 with a column gives jet_add(Price, 1).
Expr Parser::Additive()
{
    Expr left = ModExpr();
    while (IsOp("+") || IsOp("-")) {
        const bool plus = Next().text == QLatin1String("+");
        const Expr right = ModExpr();
        if (left.type == VType::Number && right.type == VType::Number) {
            left = {Operand(left, P_Add) + (plus ? QStringLiteral(" + ") : QStringLiteral(" - ")) + Operand(right, P_Mul),
                    P_Add, VType::Number};
            continue;
        }
        // The result type lets later operators decide in their turn. Unknown is the careful
        // answer: it leads to the functions, which see the real values.
        VType type = VType::Unknown;
        if (plus) {
            if (left.type == VType::Date || right.type == VType::Date)
                type = VType::Date;
            else if (left.type == VType::Text && right.type == VType::Text)
                type = VType::Text;
        } else if (left.type == VType::Date) {
            // Date minus date is a number of days, and date minus number is a date; with another
            // right side the type stays open.
            type = right.type == VType::Date ? VType::Number : (right.type == VType::Number ? VType::Date : VType::Unknown);
        }
        left = {FunctionCall(plus ? "jet_add" : "jet_sub", {left, right}), P_Primary, type};
    }
    return left;
}

Expr Parser::ModExpr()
{
    // Mod is weaker than the other divisions and multiplication: 10 Mod 3 * 2 becomes jet_mod(10,
    // 3 * 2). The braces guarantee that left is copied before the right operand is read.
    Expr left = IntDivExpr();
    while (AcceptWord("MOD"))
        left = {FunctionCall("jet_mod", {left, IntDivExpr()}), P_Primary, VType::Number};
    return left;
}

Expr Parser::IntDivExpr()
{
    Expr left = Multiplicative();
    while (IsOp("\\")) {
        Next();
        left = {FunctionCall("jet_intdiv", {left, Multiplicative()}), P_Primary, VType::Number};
    }
    return left;
}

Expr Parser::Multiplicative()
{
    Expr left = Unary();
    while (IsOp("*") || IsOp("/")) {
        const bool times = Next().text == QLatin1String("*");
        const Expr right = Unary();
        // Multiplication has one meaning in both languages and stays an operator. Division does
        // not: SQLite makes 7 / 2 into 3 when both are integers, so it goes through jet_div.
        if (times)
            left = {Operand(left, P_Mul) + QStringLiteral(" * ") + Operand(right, P_Unary), P_Mul, VType::Number};
        else
            left = {FunctionCall("jet_div", {left, right}), P_Primary, VType::Number}; // Jet's / never truncates
    }
    return left;
}

// The sign is read before the power and so applies to its result: -2 ^ 2 becomes -jet_pow(2, 2).
Expr Parser::Unary()
{
    if (IsOp("-") || IsOp("+")) {
        const bool minus = Next().text == QLatin1String("-");
        Enter();
        Expr inner = Unary();
        Leave();
        // A plus sign changes nothing and is dropped; the operand keeps its type and flags.
        if (!minus)
            return inner;
        // A sign before a number becomes part of the literal. If the number has one already, the
        // second sign is written outside parentheses, - -5 as -(-5), because "--" starts a comment
        // in SQL.
        if (inner.numberLiteral && !inner.sql.startsWith(QLatin1Char('-')))
            return {QLatin1Char('-') + inner.sql, P_Unary, VType::Number, false, false, true};
        return {QLatin1Char('-') + Operand(inner, P_Unary + 1), P_Unary,
                inner.type == VType::Number ? VType::Number : VType::Unknown};
    }
    return Power();
}

Expr Parser::Power()
{
    Expr left = Primary();
    // Powers group from the left: 2 ^ 3 ^ 2 is jet_pow(jet_pow(2, 3), 2), that is 64 and not 512.
    while (IsOp("^")) {
        Next();
        Expr right;
        // A sign is allowed directly after "^" although Unary is the weaker level; without this
        // case the exponent's sign would be a syntax error.
        if (IsOp("-") || IsOp("+"))
            right = Unary(); // 2^-1
        else
            right = Primary();
        left = {FunctionCall("jet_pow", {left, right}), P_Primary, VType::Number};
    }
    return left;
}

Expr Parser::Primary()
{
    // The reference may be used after Next, since the token itself stays in the list.
    const Token& t = Peek();
    switch (t.kind) {
    case Tok::Number: {
        Next();
        return {t.text, P_Primary, VType::Number, false, false, true};
    }
    case Tok::String: {
        Next();
        // Jet takes both kinds of quote around a text; SQLite reads double quotes as a name, so
        // single ones are written whatever was typed.
        return {Quoted(t.text), P_Primary, VType::Text, false, true};
    }
    case Tok::Date:
        Next();
        // The storage text of a date is a literal in SQLite, but it is marked Date and not
        // textLiteral, so comparisons add no text collation to it.
        return {Quoted(t.text), P_Primary, VType::Date};
    case Tok::Param:
        Next();
        // The type of a parameter is not known until it is bound, so arithmetic on it goes through
        // the jet_* functions.
        return {QStringLiteral("?"), P_Primary, VType::Unknown};
    case Tok::LParen: {
        Next();
        Enter();
        Expr e;
        if (IsWord("SELECT")) {
            e = {QLatin1Char('(') + Select(false) + QLatin1Char(')'), P_Primary, VType::Unknown};
        } else {
            const Expr inner = Expression();
            // The typed parentheses are kept and make the piece a primary. Type and condition pass
            // through them, the column and literal flags do not.
            e = {QLatin1Char('(') + inner.sql + QLatin1Char(')'), P_Primary, inner.type};
            e.condition = IsCondition(inner);
        }
        if (!Accept(Tok::RParen))
            MissingParen();
        Leave();
        return e;
    }
    case Tok::Ident:
    case Tok::Bracket:
        return NameOrCall();
    default:
        ExpressionError();
    }
}

Expr Parser::NameOrCall()
{
    const Token t = Peek();
    if (t.kind == Tok::Ident) {
        const QString upper = t.text.toUpper();
        // Jet's true value is -1. Its strength is P_Unary because of the sign, so a place that
        // needs a primary puts parentheses around it. On is a constant only where an operand is
        // expected; the On of a join is taken by TableRef.
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("YES") || upper == QLatin1String("ON")) {
            Next();
            return {QStringLiteral("-1"), P_Unary, VType::Number, false, false, true};
        }
        if (upper == QLatin1String("FALSE") || upper == QLatin1String("NO") || upper == QLatin1String("OFF")) {
            Next();
            return {QStringLiteral("0"), P_Primary, VType::Number, false, false, true};
        }
        if (upper == QLatin1String("NULL")) {
            Next();
            return {QStringLiteral("NULL"), P_Primary, VType::Unknown};
        }
        // Without a "(" after it, Exists is treated as a name like other words.
        if (upper == QLatin1String("EXISTS") && Peek(1).kind == Tok::LParen) {
            Next();
            Next();
            Enter();
            if (!IsWord("SELECT"))
                ExpressionError();
            const QString sub = Select(false);
            if (!Accept(Tok::RParen))
                MissingParen();
            Leave();
            return {QStringLiteral("EXISTS (") + sub + QLatin1Char(')'), P_Primary, VType::Number};
        }
        // Must come before the test for reserved words, because Left and Right are both join words
        // and functions.
        if (Peek(1).kind == Tok::LParen) {
            Next();
            return Call(t.text);
        }
        // Catches a missing operand: in "a = And b = 1" the And stands where a value should.
        if (JetReserved().contains(upper))
            ExpressionError();
    }
    // A name, possibly qualified: [Table].[Field], Table.Field, Table.*
    QString sql;
    // Reserved words are tested for the first part only, so after a dot they may be names: t.Order
    // is written t."Order". A star is accepted after a dot and ends the name.
    while (true) {
        const Token part = Next();
        if (part.kind == Tok::Bracket)
            sql += QuoteName(part.text);
        else if (part.kind == Tok::Ident)
            sql += BareName(part.text);
        else if (part.kind == Tok::Op && part.text == QLatin1String("*") && !sql.isEmpty()) {
            sql += QLatin1Char('*');
            break;
        } else
            ExpressionError();
        if (Peek().kind != Tok::Dot)
            break;
        Next();
        sql += QLatin1Char('.');
    }
    // The column flag also covers t.*, which lets SelectItem pass it on without an alias.
    return {sql, P_Primary, VType::Unknown, true};
}

Expr Parser::Call(const QString& typedName)
{
    // Left$ and Left are the same function. The name as typed is kept apart for the error message.
    QString name = typedName.toUpper();
    if (name.endsWith(QLatin1Char('$')))
        name.chop(1);
    Next(); // (
    Enter();
    std::vector<Expr> args;
    if (!Accept(Tok::RParen)) {
        do {
            // A star is an argument only when the closing parenthesis follows, as in Count(*);
            // elsewhere it is left to Expression, which refuses it.
            if (IsOp("*") && (Peek(1).kind == Tok::RParen)) {
                Next();
                args.push_back({QStringLiteral("*"), P_Primary});
            } else {
                args.push_back(Expression());
            }
        } while (Accept(Tok::Comma));
        if (!Accept(Tok::RParen))
            MissingParen();
    }
    Leave();

    // Fail throws, so the checks below need no return after calling this.
    auto wrongCount = [this]() {
        const int from = m_exprStart < 0 ? 0 : m_exprStart;
        Fail(err::SyntaxErrorInExpression,
             QStringLiteral("Wrong number of arguments used with function in query expression '%1'.")
                 .arg(m_text.mid(from).trimmed()));
    };
    if (name == QLatin1String("IIF")) {
        if (args.size() != 3)
            wrongCount();
        // The type is known only if both branches agree. In the CASE a Null condition counts as
        // not true and selects the third argument.
        const VType type = args[1].type == args[2].type ? args[1].type : VType::Unknown;
        return {QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(args[0].sql, args[1].sql, args[2].sql),
                P_Primary, type};
    }
    if (name == QLatin1String("NZ")) {
        if (args.empty() || args.size() > 2)
            wrongCount();
        // With one argument, Nz puts an empty text in place of Null. The added argument is also
        // necessary, as SQLite's coalesce does not accept fewer than two.
        if (args.size() == 1)
            args.push_back({QStringLiteral("''"), P_Primary, VType::Text});
        return {FunctionCall("coalesce", args), P_Primary, args[0].type};
    }
    if (name == QLatin1String("ISNULL")) {
        if (args.size() != 1)
            wrongCount();
        return {QStringLiteral("CASE WHEN %1 IS NULL THEN -1 ELSE 0 END").arg(args[0].sql), P_Primary, VType::Number};
    }
    // These are functions only with parentheses: Date() becomes jet_date(), while the bare word
    // Date is read as a column name.
    if (name == QLatin1String("DATE") || name == QLatin1String("NOW") || name == QLatin1String("TIME")) {
        if (!args.empty())
            wrongCount();
        return {QStringLiteral("jet_%1()").arg(name.toLower()), P_Primary, VType::Date};
    }
    // Names written by hand above are decided before this lookup; adding one of them to the table
    // would have no effect.
    const auto it = Functions().constFind(name);
    if (it == Functions().constEnd()) {
        // Only Jet's functions, the layer's own jet_* and orvane_* ones and a few of
        // SQLite's plain ones that the suite's statements use may be called;
        // the others (randomblob, zeroblob, printf, load_extension, ...) are
        // not a typed criteria's to run.
        static const QSet<QString> plain = {QStringLiteral("TYPEOF"), QStringLiteral("HEX"), QStringLiteral("STRFTIME"),
                                            QStringLiteral("JULIANDAY"), QStringLiteral("SUBSTR"), QStringLiteral("LENGTH"),
                                            QStringLiteral("LOWER"), QStringLiteral("UPPER"), QStringLiteral("COALESCE"),
                                            QStringLiteral("IFNULL"), QStringLiteral("NULLIF"), QStringLiteral("TOTAL")};
        // The name is in upper case at this point, so the prefixes and the list must be too. The
        // error shows the spelling the user typed.
        if (!name.startsWith(QLatin1String("JET_")) && !name.startsWith(QLatin1String("ORVANE_")) && !plain.contains(name))
            Fail(err::UndefinedFunction, QStringLiteral("Undefined function '%1' in expression.").arg(typedName));
        QStringList parts;
        for (const Expr& a : args)
            parts << a.sql;
        return {BareName(typedName) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')'),
                P_Primary, VType::Unknown};
    }
    // With one argument these return one of the values given, so the argument's type holds for the
    // result: Max(Len(a)) + 1 can use the plain +.
    VType type = it->type;
    if ((name == QLatin1String("MIN") || name == QLatin1String("MAX") || name == QLatin1String("FIRST")
         || name == QLatin1String("LAST")) && args.size() == 1)
        type = args[0].type;
    return {FunctionCall(it->sqlName, args), P_Primary, type};
}

// Translates a criteria, that is the text of a condition without its Where. All tokens must be
// used, so "a = 1 b" is an error. The result has no outer parentheses: whoever joins it to another
// condition with AND must add them, or an Or inside would be torn apart.
QString Parser::WholeExpression()
{
    if (Peek().kind == Tok::End)
        Fail(err::SyntaxErrorInExpression,
             QStringLiteral("Syntax error (missing operator) in query expression '%1'.").arg(m_text.trimmed()));
    m_exprStart = 0;
    const Expr e = Expression();
    if (Peek().kind != Tok::End)
        ExpressionError();
    return e.sql;
}

// ---- statements -------------------------------------------------------------

QString Parser::Name()
{
    // Returns an empty text instead of throwing, so that each statement can report the error in
    // its own words. Tokens may have been used by then, so an empty result is not a point from
    // which to try another reading.
    QString sql;
    while (true) {
        const Token& t = Peek();
        if (t.kind == Tok::Bracket)
            sql += QuoteName(t.text);
        else if (t.kind == Tok::Ident && !JetReserved().contains(t.text.toUpper()))
            sql += BareName(t.text);
        else
            return {};
        Next();
        // Goes on only when a name follows the dot. For t.* it returns t and leaves the dot and
        // the star to the caller, which Delete makes use of.
        if (Peek().kind != Tok::Dot || (Peek(1).kind != Tok::Ident && Peek(1).kind != Tok::Bracket))
            return sql;
        Next();
        sql += QLatin1Char('.');
    }
}

void Parser::EndOfStatement()
{
    // One closing semicolon is allowed and is not written out. Text after it is refused, so a
    // second statement cannot ride along.
    Accept(Tok::Semicolon);
    if (Peek().kind != Tok::End)
        ClauseError("Characters found after end of SQL statement.");
}

// Chooses by the first word. Data definition returns directly, because Passthrough checks the end
// of the statement itself; the others share the check below.
QString Parser::Statement()
{
    if (Peek().kind == Tok::End)
        ClauseError("Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.");
    QString sql;
    if (IsWord("SELECT"))
        sql = Select(true);
    else if (IsWord("INSERT"))
        sql = Insert();
    else if (IsWord("UPDATE"))
        sql = Update();
    else if (IsWord("DELETE"))
        sql = Delete();
    else if (IsWord("CREATE") || IsWord("DROP") || IsWord("ALTER"))
        return Passthrough();
    else
        ClauseError("Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.");
    EndOfStatement();
    return sql;
}

// Reads a whole query with its unions, order and limit, for the top level and for subqueries.
// SelectCore hands TOP and INTO back instead of writing them, because SQLite wants them elsewhere:
// the limit at the very end, the new table at the very front.
QString Parser::Select(bool topLevel)
{
    Enter();
    QString limit, into, topPercent;
    bool distinctRow = false;
    QString sql = SelectCore(&limit, topLevel ? &into : nullptr, &topPercent, &distinctRow);
    while (IsWord("UNION")) {
        Next();
        const bool all = AcceptWord("ALL");
        if (!IsWord("SELECT"))
            ClauseError("Syntax error in union query.");
        QString subLimit, subTop;
        bool subDistinctRow = false;
        sql += (all ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION "))
               + SelectCore(&subLimit, nullptr, &subTop, &subDistinctRow);
        // SQLite takes LIMIT after the last part of a union, where it would cut the whole result
        // and not one part; a TOP count in one of the parts is therefore an error.
        if (!subLimit.isEmpty() || !limit.isEmpty())
            ClauseError("Syntax error in union query.");
    }
    // Keeps the query as it is before its order is added. The count for TOP ... PERCENT runs over
    // this copy, as sorting would not change the number of rows.
    const QString unordered = sql;
    if (IsWord("ORDER") && IsWord("BY", 1)) {
        Next();
        Next();
        sql += QStringLiteral(" ORDER BY ") + OrderTerms();
    }
    // Adding 99 before the integer division rounds up: TOP 10 PERCENT of 25 rows is (250 + 99) /
    // 100, which is 3 rows.
    if (!topPercent.isEmpty())
        sql += QStringLiteral(" LIMIT (SELECT (COUNT(*) * %1 + 99) / 100 FROM (%2))").arg(topPercent, unordered);
    else if (!limit.isEmpty())
        sql += QStringLiteral(" LIMIT ") + limit;
    // Comes last, so that order and limit also decide what goes into the new table.
    if (!into.isEmpty())
        sql = QStringLiteral("CREATE TABLE ") + into + QStringLiteral(" AS ") + sql;
    Leave();
    return sql;
}

// Reads one SELECT up to its HAVING. The results that belong elsewhere go out through the
// pointers; a null into means that no INTO is allowed here, as in subqueries and later parts of a
// union.
QString Parser::SelectCore(QString* limit, QString* into, QString* topPercent, bool* distinctRow)
{
    Next(); // SELECT
    QString quantifier;
    // DISTINCTROW is only noted, because what it becomes depends on the number of tables, known
    // after FROM.
    if (AcceptWord("DISTINCT"))
        quantifier = QStringLiteral("DISTINCT ");
    else if (AcceptWord("DISTINCTROW"))
        *distinctRow = true;
    else
        AcceptWord("ALL");
    if (AcceptWord("TOP")) {
        // The count must be a number in the text; neither a parameter nor an expression is taken.
        if (Peek().kind != Tok::Number)
            ClauseError("The SELECT statement includes a reserved word or an argument name that is misspelled or missing, or the punctuation is incorrect.");
        const QString n = Next().text;
        if (AcceptWord("PERCENT"))
            *topPercent = n;
        else
            *limit = n;
    }

    // The numbering starts again in each SELECT, so a subquery does not shift the names of the
    // outer columns.
    int exprNo = 1000;
    QStringList items;
    do {
        items << SelectItem(exprNo);
    } while (Accept(Tok::Comma));

    QString target;
    // INTO stands between the columns and FROM, and so must be looked for here.
    if (IsWord("INTO")) {
        if (!into)
            ClauseError("Syntax error in FROM clause.");
        Next();
        target = Name();
        if (target.isEmpty())
            ClauseError("Syntax error in query.  Incomplete query clause.");
        *into = target;
    }

    QString sql;
    // Counts the tables of this SELECT alone; a subquery in FROM has a counter of its own and adds
    // one here.
    int tableCount = 0;
    QString from;
    if (AcceptWord("FROM"))
        from = QStringLiteral(" FROM ") + FromList(&tableCount);
    // DISTINCTROW keeps whole source rows apart: over one table every row is
    // distinct already; over a join it comes closest to DISTINCT.
    if (*distinctRow && tableCount > 1)
        quantifier = QStringLiteral("DISTINCT ");
    sql = QStringLiteral("SELECT ") + quantifier + items.join(QStringLiteral(", ")) + from;

    if (AcceptWord("WHERE")) {
        // Errors from here on quote the text after Where. The condition is written without the
        // change to -1, since SQLite takes a value other than 0 as true.
        m_exprStart = Peek().pos;
        sql += QStringLiteral(" WHERE ") + Expression().sql;
    }
    if (IsWord("GROUP") && IsWord("BY", 1)) {
        Next();
        Next();
        QStringList terms;
        do {
            m_exprStart = Peek().pos;
            const Expr e = Expression();
            // A column groups by its own collation and a number needs none. Other terms get Jet's,
            // so that a computed "Ab" and "AB" fall into one group. P_Collate makes Operand set
            // parentheses where COLLATE would bind to the last part only.
            terms << ((e.column || e.numberLiteral || e.type == VType::Number)
                          ? e.sql
                          : Operand(e, P_Collate) + db::detail::CollateText());
        } while (Accept(Tok::Comma));
        sql += QStringLiteral(" GROUP BY ") + terms.join(QStringLiteral(", "));
    }
    if (AcceptWord("HAVING")) {
        m_exprStart = Peek().pos;
        sql += QStringLiteral(" HAVING ") + Expression().sql;
    }
    return sql;
}

QString Parser::SelectItem(int& exprNo)
{
    // A lone star is taken before Expression, which would see a multiplication without a left
    // side. t.* comes through Expression as a name.
    if (IsOp("*")) {
        Next();
        return QStringLiteral("*");
    }
    m_exprStart = Peek().pos;
    const Expr e = Expression();
    if (AcceptWord("AS")) {
        // After As, reserved words will do as well, since the alias is always written in quotes. A
        // comparison in the list becomes Jet's value: a = 1 As x gives -(a = 1) AS "x".
        const Token& alias = Next();
        if (alias.kind == Tok::Bracket || alias.kind == Tok::String || alias.kind == Tok::Ident)
            return AsValue(e) + QStringLiteral(" AS ") + QuoteName(alias.text);
        ExpressionError();
    }
    // A plain column keeps its name; an alias would also be wrong for t.*, which goes through
    // here.
    if (e.column)
        return e.sql;
    // Jet names an unnamed expression column Expr1000, Expr1001, ...
    return AsValue(e) + QStringLiteral(" AS \"Expr%1\"").arg(exprNo++);
}

QString Parser::FromList(int* tableCount)
{
    QStringList refs;
    do {
        refs << TableRef(tableCount);
    } while (Accept(Tok::Comma));
    return refs.join(QStringLiteral(", "));
}

// Reads a table and the joins that follow it, from left to right. Joins grouped by parentheses
// come back here through TablePrimary.
QString Parser::TableRef(int* tableCount)
{
    QString sql = TablePrimary(tableCount);
    while (true) {
        QString join;
        if (IsWord("INNER") && IsWord("JOIN", 1)) {
            Next();
            join = QStringLiteral(" INNER JOIN ");
        } else if ((IsWord("LEFT") || IsWord("RIGHT")) && (IsWord("JOIN", 1) || (IsWord("OUTER", 1) && IsWord("JOIN", 2)))) {
            // The kind must be read before Next moves past the word. After this branch, as after
            // the other two, the current token is JOIN, which the common step below takes.
            join = IsWord("LEFT") ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" RIGHT JOIN ");
            Next();
            AcceptWord("OUTER");
        } else if (IsWord("JOIN")) {
            join = QStringLiteral(" INNER JOIN ");
        } else {
            return sql;
        }
        Next(); // JOIN
        const QString right = TablePrimary(tableCount);
        // Each join needs its own On; a cross join is written with a comma.
        if (!AcceptWord("ON"))
            ClauseError("Syntax error in JOIN operation.");
        m_exprStart = Peek().pos;
        sql += join + right + QStringLiteral(" ON ") + Expression().sql;
    }
}

// Reads a table name, a subquery or a join in parentheses, each with an optional alias. A name and
// a subquery add one to the count; a join in parentheses leaves the counting to the calls inside.
QString Parser::TablePrimary(int* tableCount)
{
    Enter();
    QString sql;
    if (Accept(Tok::LParen)) {
        if (IsWord("SELECT")) {
            sql = QLatin1Char('(') + Select(false) + QLatin1Char(')');
            ++*tableCount;
        } else {
            sql = QLatin1Char('(') + TableRef(tableCount) + QLatin1Char(')');
        }
        if (!Accept(Tok::RParen))
            ClauseError("Syntax error in FROM clause.");
    } else {
        sql = Name();
        if (sql.isEmpty())
            ClauseError("Syntax error in FROM clause.");
        ++*tableCount;
    }
    const bool as = AcceptWord("AS");
    // Without As, a word is an alias unless it is reserved. That keeps the Where in "FROM
    // Customers WHERE" from becoming one; after As the reserved words are accepted too.
    if (as || Peek().kind == Tok::Bracket || (Peek().kind == Tok::Ident && !IsReservedHere())) {
        const Token& alias = Next();
        if (alias.kind != Tok::Bracket && alias.kind != Tok::Ident)
            ClauseError("Syntax error in FROM clause.");
        sql += QStringLiteral(" AS ") + QuoteName(alias.text);
    }
    Leave();
    return sql;
}

QString Parser::OrderTerms()
{
    QStringList terms;
    do {
        // Set for each term, so that an error in the second term does not quote the first.
        m_exprStart = Peek().pos;
        const Expr e = Expression();
        // Columns sort by their own collation (and keep their index);
        // computed text sorts without regard to case, as Jet sorts.
        QString term = (e.column || e.numberLiteral || e.type == VType::Number)
                           ? Operand(e, P_Or)
                           : Operand(e, P_Collate) + db::detail::CollateText();
        // DESC is written after the collation, the order in which SQLite expects them. ASC is the
        // default and is dropped.
        if (AcceptWord("DESC"))
            term += QStringLiteral(" DESC");
        else
            AcceptWord("ASC");
        terms << term;
    } while (Accept(Tok::Comma));
    return terms.join(QStringLiteral(", "));
}

QString Parser::Insert()
{
    Next(); // INSERT
    // Jet's form without INTO is not taken.
    if (!AcceptWord("INTO"))
        ClauseError("Syntax error in INSERT INTO statement.");
    const QString target = Name();
    if (target.isEmpty())
        ClauseError("Syntax error in INSERT INTO statement.");
    QString sql = QStringLiteral("INSERT INTO ") + target;
    // The column list is optional; without it the values go to the table's columns in their order.
    if (Accept(Tok::LParen)) {
        QStringList columns;
        do {
            QString column = Name();
            if (column.isEmpty())
                ClauseError("Syntax error in INSERT INTO statement.");
            columns << column.section(QLatin1Char('.'), -1); // SQLite takes no table prefix here
        } while (Accept(Tok::Comma));
        if (!Accept(Tok::RParen))
            ClauseError("Syntax error in INSERT INTO statement.");
        sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // VALUES takes one row here, as EndOfStatement refuses a comma after it. Several rows need the
    // SELECT form.
    if (AcceptWord("VALUES")) {
        if (!Accept(Tok::LParen))
            ClauseError("Syntax error in INSERT INTO statement.");
        QStringList values;
        do {
            m_exprStart = Peek().pos;
            values << Expression().sql;
        } while (Accept(Tok::Comma));
        if (!Accept(Tok::RParen))
            ClauseError("Syntax error in INSERT INTO statement.");
        return sql + QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // The query is read as a nested one, so an INTO inside it is an error.
    if (IsWord("SELECT"))
        return sql + QLatin1Char(' ') + Select(false);
    ClauseError("Syntax error in INSERT INTO statement.");
}

// Takes one table name directly before SET; an alias or a join there ends in the clause error.
QString Parser::Update()
{
    Next(); // UPDATE
    const QString table = Name();
    if (table.isEmpty() || !AcceptWord("SET"))
        ClauseError("Syntax error in UPDATE statement.");
    QStringList sets;
    do {
        const QString column = Name();
        if (column.isEmpty() || !IsOp("="))
            ClauseError("Syntax error in UPDATE statement.");
        // Name has read the target alone, so this "=" is the assignment. It must be taken here, as
        // Expression would find no operand before it.
        Next();
        m_exprStart = Peek().pos;
        sets << column.section(QLatin1Char('.'), -1) + QStringLiteral(" = ") + Expression().sql;
    } while (Accept(Tok::Comma));
    QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (AcceptWord("WHERE")) {
        m_exprStart = Peek().pos;
        sql += QStringLiteral(" WHERE ") + Expression().sql;
    }
    return sql;
}

QString Parser::Delete()
{
    Next(); // DELETE
    // DELETE * FROM t, DELETE t.* FROM t, DELETE FROM t
    if (IsOp("*")) {
        Next();
    } else if (!IsWord("FROM")) {
        // The name before FROM is read and dropped, as the table is named again after FROM. Name
        // stops before ".*", and the next two steps take that.
        Name();
        if (Peek().kind == Tok::Dot && IsOp("*", 1)) {
            Next();
            Next();
        }
    }
    if (!AcceptWord("FROM"))
        ClauseError("Syntax error in DELETE statement.");
    const QString table = Name();
    if (table.isEmpty())
        ClauseError("Syntax error in FROM clause.");
    QString sql = QStringLiteral("DELETE FROM ") + table;
    // Without a Where the whole table is emptied, as in Jet.
    if (AcceptWord("WHERE")) {
        m_exprStart = Peek().pos;
        sql += QStringLiteral(" WHERE ") + Expression().sql;
    }
    return sql;
}

// Data definition: names and literals translated, the rest as written.
QString Parser::Passthrough()
{
    QString sql;
    bool space = false;
    int depth = 0;
    while (Peek().kind != Tok::End && Peek().kind != Tok::Semicolon) {
        // Words are written as typed and not checked against SQLite's keywords, because here most
        // of them are meant as keywords. A column named like one must stand in brackets to be
        // quoted.
        const Token& t = Next();
        QString piece;
        switch (t.kind) {
        case Tok::Bracket: piece = QuoteName(t.text); break;
        case Tok::String:
        case Tok::Date: piece = Quoted(t.text); break;
        case Tok::LParen: ++depth; piece = t.text; break;
        case Tok::RParen:
            // Tested at each closing parenthesis, so that ")(" fails although its count is even at
            // the end.
            if (--depth < 0)
                ClauseError("Syntax error in CREATE TABLE statement.");
            piece = t.text;
            break;
        default: piece = t.text; break;
        }
        // Blanks of the source are gone, so they are set anew: none before a comma, a closing
        // parenthesis or a dot, none after an opening one or a dot. CREATE TABLE [My Table] (ID
        // INTEGER, Name TEXT(50)) comes out as CREATE TABLE "My Table" (ID INTEGER, Name TEXT
        // (50)).
        const bool tight = t.kind == Tok::Comma || t.kind == Tok::RParen || t.kind == Tok::Dot;
        if (space && !tight && !sql.isEmpty())
            sql += QLatin1Char(' ');
        sql += piece;
        space = t.kind != Tok::LParen && t.kind != Tok::Dot;
    }
    if (depth != 0)
        ClauseError("Syntax error in CREATE TABLE statement.");
    EndOfStatement();
    return sql;
}

} // namespace

// Translates one complete statement or throws db::Error. The source is split into tokens as a
// whole before parsing begins, so an unclosed string near the end is reported before a misplaced
// word at the start. Lexer and parser refer to jetSql and do not outlive the call.
QString TranslateStatement(const QString& jetSql)
{
    Parser parser(jetSql, Lexer(jetSql).Run());
    return parser.Statement();
}

// The same for a bare condition. A leading WHERE is an error, as it is a reserved word where an
// operand is expected.
QString TranslateExpression(const QString& jetCriteria)
{
    Parser parser(jetCriteria, Lexer(jetCriteria).Run());
    return parser.WholeExpression();
}

} // namespace db::jet
