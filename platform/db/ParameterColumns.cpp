/*
 * Pairs each bare '?' in an INSERT or UPDATE with the column it is assigned to. The SQL is first
 * cut into a flat token list, which a forward-only Reader then walks while Insert or Update checks
 * the expected shape. The Reader counts '?' tokens as it passes them, so every token has to be
 * consumed through Next for the parameter numbers to stay right. A shape that does not fit ends in
 * nullopt, with no attempt to step back.
 */
#include "ParameterColumns.h"

namespace db::detail {

namespace {

// Word is unquoted text, numbers included, and can match a keyword; Name was quoted and never
// does, so a column written [Set] is not taken for SET.
enum class Kind { Word, Name, Text, Param, LParen, RParen, Comma, Equals, Other };

struct Token {
    Kind kind;
    QString text; // a word or a name without its quotes
};

// One pass over the text; quoted strings and names are skipped whole.
std::vector<Token> Tokens(const QString& sql)
{
    std::vector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Starts on the opening quote and leaves i after the closing one, or at the end of the text if
    // none comes. A doubled quote stands for one: 'it''s' gives it's. A ']' has no doubled form
    // and ends the name at once.
    auto quoted = [&](QChar close) {
        QString value;
        ++i;
        while (i < n) {
            if (sql[i] == close) {
                if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                    value += close;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += sql[i++];
        }
        return value;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'')) {
            // The content is dropped, so a comma, parenthesis or '?' inside a string cannot pass
            // for syntax.
            quoted(c);
            out.push_back({Kind::Text, {}});
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            out.push_back({Kind::Name, quoted(c)});
        } else if (c == QLatin1Char('[')) {
            out.push_back({Kind::Name, quoted(QLatin1Char(']'))});
        } else if (c == QLatin1Char('?')) {
            ++i;
            // Digits after '?' belong to the same token; left over, they would form a Word and the
            // value would no longer count as a bare '?'.
            while (i < n && sql[i].isDigit())
                ++i;
            out.push_back({Kind::Param, {}});
        } else if (c == QLatin1Char('(')) {
            ++i;
            out.push_back({Kind::LParen, {}});
        } else if (c == QLatin1Char(')')) {
            ++i;
            out.push_back({Kind::RParen, {}});
        } else if (c == QLatin1Char(',')) {
            ++i;
            out.push_back({Kind::Comma, {}});
        } else if (c == QLatin1Char('=')) {
            ++i;
            out.push_back({Kind::Equals, {}});
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            const qsizetype start = i;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_') || sql[i] == QLatin1Char('$')))
                ++i;
            out.push_back({Kind::Word, sql.mid(start, i - start)});
        } else {
            ++i;
            out.push_back({Kind::Other, QString(c)});
        }
    }
    return out;
}

class Reader {
public:
    explicit Reader(std::vector<Token> tokens) : m_t(std::move(tokens)) {}

    bool AtEnd() const { return m_i >= m_t.size(); }
    const Token* Peek() const { return AtEnd() ? nullptr : &m_t[m_i]; }
    bool IsWord(const char* word) const
    {
        const Token* t = Peek();
        return t && t->kind == Kind::Word && t->text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool Is(Kind k) const { return Peek() && Peek()->kind == k; }
    bool AcceptWord(const char* word)
    {
        if (!IsWord(word))
            return false;
        Next();
        return true;
    }
    bool Accept(Kind k)
    {
        if (!Is(k))
            return false;
        Next();
        return true;
    }
    // The one place that moves the cursor and counts parameters; m_parameters is thus the number
    // of '?' before the current token, which is also the 0-based number of the next one.
    void Next()
    {
        if (!AtEnd() && m_t[m_i].kind == Kind::Param)
            ++m_parameters;
        ++m_i;
    }
    // A name: a word or a quoted name, optionally schema-qualified.
    std::optional<QString> Name()
    {
        if (!Is(Kind::Word) && !Is(Kind::Name))
            return std::nullopt;
        QString name = Peek()->text;
        Next();
        if (Is(Kind::Other) && Peek()->text == QLatin1String(".")) {
            Next();
            if (!Is(Kind::Word) && !Is(Kind::Name))
                return std::nullopt;
            // Only the last part is kept: main.Orders gives Orders.
            name = Peek()->text;
            Next();
        }
        return name;
    }
    // One value up to a comma or closing parenthesis at its own depth, or
    // (for SET) a WHERE; true when the value is a bare '?', whose number is
    // put in parameter.
    bool Value(int& parameter, bool stopAtWhere)
    {
        const std::size_t start = m_i;
        // Taken before the loop, since Next raises the count. In VALUES (?, max(?, 2), ?) the
        // values start at parameters 0, 1 and 2; the comma inside max lies at depth 1 and does not
        // end the second value.
        const int firstParameter = m_parameters;
        int depth = 0;
        while (!AtEnd()) {
            if (depth == 0 && (Is(Kind::Comma) || Is(Kind::RParen)))
                break;
            // Tested at depth 0 only, so a subquery in parentheses keeps its own FROM and WHERE.
            if (depth == 0 && stopAtWhere && (IsWord("WHERE") || IsWord("FROM") || IsWord("RETURNING")))
                break;
            if (Is(Kind::LParen))
                ++depth;
            else if (Is(Kind::RParen))
                --depth;
            Next();
        }
        parameter = firstParameter;
        // Exactly one token was consumed and it was a '?'; (?) or ? + 1 is longer and fails. The
        // length test comes first because m_t[start] does not exist when the tokens have run out.
        return m_i == start + 1 && m_t[start].kind == Kind::Param;
    }

private:
    std::vector<Token> m_t;
    std::size_t m_i = 0;
    int m_parameters = 0;
};

// Passes over OR and the word after it, as in INSERT OR REPLACE; true as well when there is no
// such clause, false when OR has no word behind it.
bool SkipConflictClause(Reader& r)
{
    if (!r.AcceptWord("OR"))
        return true;
    return r.Accept(Kind::Word);
}

std::optional<AssignedParameters> Insert(Reader& r)
{
    if (!SkipConflictClause(r) || !r.AcceptWord("INTO"))
        return std::nullopt;
    AssignedParameters out;
    const auto table = r.Name();
    if (!table)
        return std::nullopt;
    out.table = *table;
    std::vector<QString> columns;
    if (r.Accept(Kind::LParen)) {
        do {
            const auto column = r.Name();
            if (!column)
                return std::nullopt;
            columns.push_back(*column);
        } while (r.Accept(Kind::Comma));
        if (!r.Accept(Kind::RParen))
            return std::nullopt;
    }
    // An INSERT that takes its rows from a SELECT stops here with nullopt.
    if (!r.AcceptWord("VALUES") || !r.Accept(Kind::LParen))
        return std::nullopt;
    int position = 0;
    do {
        int parameter = 0;
        if (r.Value(parameter, false)) {
            AssignedParameter a;
            a.parameter = parameter;
            // Without a column list only the position is known: INSERT INTO t VALUES (1, ?) gives
            // parameter 0 at position 1, with column left empty.
            if (columns.empty())
                a.position = position;
            else if (std::size_t(position) < columns.size())
                a.column = columns[std::size_t(position)];
            else
                return std::nullopt;
            out.assigned.push_back(a);
        }
        // Counts values that are not a bare '?' too, or later ones would be paired with the wrong
        // column.
        ++position;
    } while (r.Accept(Kind::Comma));
    if (!r.Accept(Kind::RParen))
        return std::nullopt;
    return out;
}

std::optional<AssignedParameters> Update(Reader& r)
{
    if (!SkipConflictClause(r))
        return std::nullopt;
    AssignedParameters out;
    const auto table = r.Name();
    if (!table || !r.AcceptWord("SET"))
        return std::nullopt;
    out.table = *table;
    do {
        const auto column = r.Name();
        if (!column || !r.Accept(Kind::Equals))
            return std::nullopt;
        int parameter = 0;
        // UPDATE t SET a = a + 1, b = ? WHERE id = ? yields only parameter 0 for b: the first
        // value is no bare '?', and reading ends at WHERE.
        if (r.Value(parameter, true))
            out.assigned.push_back({parameter, *column, -1});
    } while (r.Accept(Kind::Comma));
    return out;
}

} // namespace

// A recognised statement without a bare '?' value still gives a result, with assigned empty;
// nullopt means the shape was not recognised.
std::optional<AssignedParameters> FindAssignedParameters(const QString& sql)
{
    Reader r(Tokens(sql));
    if (r.AcceptWord("INSERT"))
        return Insert(r);
    if (r.AcceptWord("UPDATE"))
        return Update(r);
    return std::nullopt;
}

} // namespace db::detail
