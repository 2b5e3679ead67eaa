/*
 * Translates record selections between typed text, a tree of conditions and SQL with parameters.
 * Lex cuts the text into tokens that remember their place, Parser checks them against the table's
 * definition and builds the conditions, and Write turns those into a where text with a ? for each
 * bound value. In the other direction, WriteCondition and AppendCondition compose text for the
 * same lexer and parser, and ToEngineNotation rewrites bracketed fields and #dates# into that
 * notation. Reading and writing share the date, number and yes/no readers, so a change to an
 * accepted form has to suit both.
 */
#include "reporting/Selection.h"

#include "db/JetValue.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace orvane::reporting {

namespace {

const QString kBadDate = QStringLiteral("The entered date/time is invalid.  Please try again.");
const QString kBadNumber = QStringLiteral("The entered value is not a number.  Please try again.");

// One piece of the selection. The text is the content without its delimiters, while start and
// length cover the whole piece in the source, delimiters included. Error messages quote the source
// by these positions and ToEngineNotation cuts by them, so they hold for the exact string that was
// lexed.
struct Token {
    enum class Kind { Field, Text, Date, Open, Close, Op, Word };
    Kind kind = Kind::Word;
    QString text;      // field: "Table.Field" or "Field"; text: unquoted; date: inside the #s; op; word
    bool braces = false; // a field written {Table.Field}
    qsizetype start = 0;
    qsizetype length = 0;
};

// The tokens count when ok is true. After an error they may hold the pieces read before it.
struct Lexed {
    bool ok = false;
    QString error;
    std::vector<Token> tokens;
};

bool IsWordChar(QChar c)
{
    return !c.isSpace() && !QStringLiteral("{}[]()'\"#=<>").contains(c);
}

// Reads the text from left to right, with the first character of a piece deciding its kind. Field
// names and value types are not checked here. The first unclosed bracket, quote or # ends the
// reading with an error that shows up to 20 characters from where the piece began.
Lexed Lex(const QString& text)
{
    Lexed out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.start = i;
        if (c == u'{' || c == u'[') {
            const QChar closing = c == u'{' ? u'}' : u']';
            // The name runs to the first matching closing sign, so brackets do not nest. Spaces
            // just inside them are trimmed, and { Orders.City } reads like {Orders.City}.
            const qsizetype end = text.indexOf(closing, i + 1);
            if (end < 0) {
                out.error = QStringLiteral("the field name that starts at \"%1\" is not closed with \"%2\".")
                                .arg(text.mid(i, 20), closing);
                return out;
            }
            t.kind = Token::Kind::Field;
            t.braces = c == u'{';
            t.text = text.mid(i + 1, end - i - 1).trimmed();
            i = end + 1;
        } else if (c == u'\'' || c == u'"') {
            QString value;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text.at(j) == c) {
                    // A quote doubled inside the text stands for one quote: 'O''Brien' gives
                    // O'Brien. Just the kind that opened the text counts, so an apostrophe between
                    // double quotes needs no doubling.
                    if (j + 1 < n && text.at(j + 1) == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += text.at(j++);
            }
            if (!closed) {
                out.error = QStringLiteral("the text that starts at %1 has no closing quote.").arg(text.mid(i, 20));
                return out;
            }
            t.kind = Token::Kind::Text;
            t.text = value;
            i = j + 1;
        } else if (c == u'#') {
            const qsizetype end = text.indexOf(u'#', i + 1);
            if (end < 0) {
                out.error = QStringLiteral("the date that starts at %1 has no closing #.").arg(text.mid(i, 20));
                return out;
            }
            t.kind = Token::Kind::Date;
            t.text = text.mid(i + 1, end - i - 1).trimmed();
            i = end + 1;
        } else if (c == u'(' || c == u')') {
            t.kind = c == u'(' ? Token::Kind::Open : Token::Kind::Close;
            t.text = c;
            ++i;
        } else if (c == u'=' || c == u'<' || c == u'>') {
            t.kind = Token::Kind::Op;
            // Two characters are tried before one; otherwise >= would split into > and = and the
            // parser would find an operator where it expects a value. At the very end of the text
            // mid() simply returns one character.
            const QString two = text.mid(i, 2);
            if (two == u"<>" || two == u">=" || two == u"<=") {
                t.text = two;
                i += 2;
            } else {
                t.text = c;
                ++i;
            }
        } else {
            qsizetype j = i;
            while (j < n && IsWordChar(text.at(j)))
                ++j;
            t.kind = Token::Kind::Word;
            t.text = text.mid(i, j - i);
            i = j;
        }
        // Measured after the position has moved past the closing sign: [City] at position 0 has
        // length 6 although its text has 4 characters.
        t.length = i - t.start;
        out.tokens.push_back(t);
    }
    out.ok = true;
    return out;
}

// Compares without regard to case. The kind is tested too, so a quoted 'And' remains a value and
// does not join conditions.
bool IsWord(const Token& t, const char* word)
{
    return t.kind == Token::Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Year first with four digits, month and day with one or two: 2024/3/5 matches and 5/3/2024 does
// not. The expression is static, so it is built once.
const QRegularExpression& DatePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$"));
    return pattern;
}

// Seconds are optional, as in 9:05 or 09:05:30. The pattern looks at shape alone; 25:00 matches
// and is turned down later by the QTime check.
const QRegularExpression& TimePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    return pattern;
}

// yyyy/mm/dd with an optional hh:mm[:ss]; nothing when the text is not one.
std::optional<QDateTime> ReadSelectionDate(const QString& datePart, const QString& timePart)
{
    const auto d = DatePattern().match(datePart);
    if (!d.hasMatch())
        return std::nullopt;
    // The pattern admits impossible days such as 2024/02/30, so the calendar has to be asked as
    // well.
    const QDate date(d.captured(1).toInt(), d.captured(2).toInt(), d.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // Without a time part the result is midnight, the start of the day that Write counts from.
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        const auto t = TimePattern().match(timePart);
        if (!t.hasMatch())
            return std::nullopt;
        time = QTime(t.captured(1).toInt(), t.captured(2).toInt(), t.captured(3).isEmpty() ? 0 : t.captured(3).toInt());
        if (!time.isValid())
            return std::nullopt;
    }
    return db::jet::WallClock(date, time);
}

// A date as typed or stored: the selection's own form first, then the
// forms the desk reads.
std::optional<QDateTime> ReadAnyDate(const QString& text, bool* hasTime)
{
    const QString trimmed = text.trimmed();
    // A colon anywhere in the text counts as a time. The flag is set before parsing, so it tells
    // something about the date just when one is returned.
    if (hasTime)
        *hasTime = trimmed.contains(u':');
    // The first space parts date from time: 2024/03/05 14:30 is tried as 2024/03/05 and 14:30. If
    // that form does not fit, the whole trimmed text goes to ParseDate.
    const qsizetype space = trimmed.indexOf(u' ');
    if (auto own = ReadSelectionDate(space < 0 ? trimmed : trimmed.left(space),
                                     space < 0 ? QString() : trimmed.mid(space + 1).trimmed()))
        return own;
    return db::jet::ParseDate(trimmed);
}

// The C locale makes the decimal sign a point whatever the desktop's language. Words such as inf
// and nan can convert to a double, so the finite check turns them away.
std::optional<double> ReadNumber(const QString& text)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Accepts the usual words in either case, and -1 and 0 as the numeric forms. Other text, 1
// included, gives nothing, which callers report as an error.
std::optional<bool> ReadYesNo(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* yes : {"True", "Yes", "On", "-1"})
        if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    for (const char* no : {"False", "No", "Off", "0"})
        if (t.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    return std::nullopt;
}

// Serves the wording of messages through TypeWord; Parser::Value sends the types it has no case
// for to its number branch.
bool IsNumberType(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Byte:
    case db::FieldType::Integer:
    case db::FieldType::Long:
    case db::FieldType::Currency:
    case db::FieldType::Single:
    case db::FieldType::Double:
        return true;
    default:
        return false;
    }
}

QString TypeWord(db::FieldType type)
{
    if (type == db::FieldType::Date)
        return QStringLiteral("a date");
    if (type == db::FieldType::Boolean)
        return QStringLiteral("True or False");
    if (IsNumberType(type))
        return QStringLiteral("a number");
    return QStringLiteral("a text");
}

// Reads the tokens by recursive descent: List calls Item, and Item calls List again for a
// bracketed group or Single for one comparison. All share m_pos, the next unread token, and
// m_error. A method that returns false has set m_error first, and its callers pass the failure up
// untouched. The tokens, source and table are held by reference and must outlive the parser.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, const QString& source, const db::TableDef& table)
        : m_tokens(tokens), m_source(source), m_table(table)
    {
    }

    ParsedSelection Run()
    {
        ParsedSelection out;
        // Empty or blank text is a valid selection with no conditions.
        if (m_tokens.empty()) {
            out.ok = true;
            return out;
        }
        if (!List(out.conditions))
            return Fail(out);
        // List stops at the first token that is not And or Or, so anything left over is an error.
        // A closing bracket here has no partner, since Item takes the ones that belong to a group.
        if (m_pos < m_tokens.size()) {
            m_error = m_tokens[m_pos].kind == Token::Kind::Close
                ? QStringLiteral("there is a \")\" without its \"(\".")
                : QStringLiteral("And or Or is expected before %1.").arg(Near(m_pos));
            return Fail(out);
        }
        out.ok = true;
        return out;
    }

private:
    ParsedSelection Fail(ParsedSelection& out)
    {
        out.ok = false;
        // Conditions read before the error are dropped, so a failed selection cannot be used in
        // part.
        out.conditions.clear();
        out.error = QStringLiteral("Unable to read the record selection: ") + m_error;
        return out;
    }

    // Quotes up to 30 characters of the source from the token on, so the user sees the text as
    // typed. A position past the last token reads as the end.
    QString Near(size_t pos) const
    {
        if (pos >= m_tokens.size())
            return QStringLiteral("the end");
        const Token& t = m_tokens[pos];
        return QLatin1Char('"') + m_source.mid(t.start, 30).trimmed() + QLatin1Char('"');
    }

    // Reads conditions joined by And or Or into one flat list. Each keeps the joiner that stands
    // before it: A And B Or C is stored as None, And, Or. No precedence is worked out here; Write
    // keeps the order, and SQL then binds AND tighter than OR. A list that succeeds holds at least
    // one condition.
    bool List(std::vector<Condition>& into)
    {
        Condition::Joiner joiner = Condition::Joiner::None;
        for (;;) {
            Condition item;
            if (!Item(item))
                return false;
            item.joiner = joiner;
            into.push_back(std::move(item));
            if (m_pos >= m_tokens.size())
                return true;
            if (IsWord(m_tokens[m_pos], "And"))
                joiner = Condition::Joiner::And;
            else if (IsWord(m_tokens[m_pos], "Or"))
                joiner = Condition::Joiner::Or;
            else
                return true;
            // Stepping past the joiner commits to another condition, so a trailing And fails in
            // Single with a field expected at the end.
            ++m_pos;
        }
    }

    bool Item(Condition& item)
    {
        if (m_pos < m_tokens.size() && m_tokens[m_pos].kind == Token::Kind::Open) {
            ++m_pos;
            // List needs at least one condition, so () is refused and an accepted group is not
            // empty. Write depends on this, as it tells a group from a comparison by that test.
            if (!List(item.group))
                return false;
            if (m_pos >= m_tokens.size() || m_tokens[m_pos].kind != Token::Kind::Close) {
                m_error = QStringLiteral("a \"(\" is not closed.");
                return false;
            }
            ++m_pos;
            return true;
        }
        return Single(item);
    }

    bool Single(Condition& item)
    {
        if (m_pos >= m_tokens.size() || m_tokens[m_pos].kind != Token::Kind::Field) {
            m_error = QStringLiteral("a field such as {%1.Field} is expected at %2.").arg(m_table.name, Near(m_pos));
            return false;
        }
        const Token& fieldToken = m_tokens[m_pos++];
        QString name = fieldToken.text;
        // The braced form must name the selection's own table, in any case, before its first dot,
        // so {City} alone is refused. A name in square brackets is taken whole as the field.
        if (fieldToken.braces) {
            const qsizetype dot = name.indexOf(u'.');
            const QString table = dot < 0 ? QString() : name.left(dot).trimmed();
            if (dot < 0 || table.compare(m_table.name, Qt::CaseInsensitive) != 0) {
                m_error = QStringLiteral("{%1} is not a field of the table %2.").arg(name, m_table.name);
                return false;
            }
            name = name.mid(dot + 1).trimmed();
        }
        const db::FieldDef* field = m_table.field(name);
        if (!field || field->type == db::FieldType::Binary || field->type == db::FieldType::LongBinary) {
            m_error = QStringLiteral("%1 is not a field of the table %2.").arg(name, m_table.name);
            return false;
        }
        // The name is stored as the table spells it, not as typed: {orders.CITY} on a field City
        // gives City. Column puts this stored name into the SQL.
        item.field = field->name;
        item.type = field->type;

        if (m_pos < m_tokens.size() && m_tokens[m_pos].kind == Token::Kind::Op) {
            item.op = m_tokens[m_pos++].text;
        } else if (m_pos < m_tokens.size() && IsWord(m_tokens[m_pos], "Like")) {
            item.op = QStringLiteral("Like");
            ++m_pos;
        } else {
            m_error = QStringLiteral("an operator (=, <>, >, >=, <, <=, Like) is expected after {%1.%2}.")
                          .arg(m_table.name, item.field);
            return false;
        }
        return Value(item);
    }

    // Takes one value and converts it to the field's type. Quoted text, a #date# or a bare word
    // can stand here, and the type then decides which of them suit.
    bool Value(Condition& item)
    {
        if (m_pos >= m_tokens.size() || m_tokens[m_pos].kind == Token::Kind::Field
            || m_tokens[m_pos].kind == Token::Kind::Op || m_tokens[m_pos].kind == Token::Kind::Open
            || m_tokens[m_pos].kind == Token::Kind::Close) {
            m_error = QStringLiteral("a value is expected after {%1.%2} %3.").arg(m_table.name, item.field, item.op);
            return false;
        }
        const Token& t = m_tokens[m_pos++];
        QString text = t.text;
        bool timeJoined = false;
        // A date written bare takes the time that follows it.
        if (t.kind == Token::Kind::Word && DatePattern().match(text).hasMatch() && m_pos < m_tokens.size()
            && m_tokens[m_pos].kind == Token::Kind::Word && TimePattern().match(m_tokens[m_pos].text).hasMatch()) {
            // The lexer splits at the space, so 2024/03/05 14:30 arrives as two words. Joining
            // them here stops the time from being reported as a missing And or Or.
            text += u' ' + m_tokens[m_pos++].text;
            timeJoined = true;
        }
        // Spans the source from the first token to the end of the last one used, so the message
        // shows the value with its quotes or # signs.
        const QString shown = m_source.mid(t.start, (timeJoined ? m_tokens[m_pos - 1].start + m_tokens[m_pos - 1].length
                                                               : t.start + t.length) - t.start);
        const auto mismatch = [&] {
            m_error = QStringLiteral("the value %1 does not suit the field %2 (%3 is expected).")
                          .arg(shown, item.field, TypeWord(item.type));
            return false;
        };

        // Like compares as text on a field of any type, so the type checks are skipped and the
        // pattern is kept as a string. Bound makes the matching choice.
        if (item.op == u"Like") {
            item.value = text;
            return true;
        }
        switch (item.type) {
        case db::FieldType::Text:
        case db::FieldType::Memo:
            // A #date# is refused for a text field, while a bare word or number is taken as text
            // without quotes.
            if (t.kind == Token::Kind::Date)
                return mismatch();
            item.value = text;
            return true;
        case db::FieldType::Date: {
            if (t.kind == Token::Kind::Word && !DatePattern().match(text.section(u' ', 0, 0)).hasMatch()
                && !db::jet::ParseDate(text))
                return mismatch();
            bool hasTime = false;
            const auto when = ReadAnyDate(text, &hasTime);
            if (!when)
                return mismatch();
            item.value = *when;
            // Marks a date typed without a time, which Write widens to the whole day. 2024/03/05
            // 00:00 has a colon and therefore stays an exact moment.
            item.dateOnly = !hasTime;
            return true;
        }
        case db::FieldType::Boolean: {
            const auto yes = ReadYesNo(text);
            // The token's kind is tested as well as its text, since #0# would otherwise read as
            // False.
            if (!yes || t.kind == Token::Kind::Date)
                return mismatch();
            item.value = *yes;
            return true;
        }
        default: {
            // Quotes do not matter for a number, so '12' and 12 both give 12.
            const auto number = ReadNumber(text);
            if (!number || t.kind == Token::Kind::Date)
                return mismatch();
            item.value = *number;
            return true;
        }
        }
    }

    const std::vector<Token>& m_tokens;
    const QString& m_source;
    const db::TableDef& m_table;
    size_t m_pos = 0;
    QString m_error;
};

QString Column(const QString& field)
{
    // The name comes from the table's definition, never from the text typed.
    return QLatin1Char('[') + field + QLatin1Char(']');
}

// Like needs its pattern as a string even on a date or number field; other values are converted
// for the field's type.
QVariant Bound(const Condition& c, const QVariant& value)
{
    if (c.op == u"Like")
        return value.toString();
    return db::jet::ToStorage(value, c.type);
}

// Appends the where text and its parameters to the same out through all levels of groups, so the
// n-th ? belongs to the n-th parameter. Any branch that adds a ? has to add its value in the same
// order. The brackets around each condition keep the two-part date tests from mixing with the
// neighbouring AND and OR.
void Write(const std::vector<Condition>& conditions, SelectionSql& out)
{
    for (const Condition& c : conditions) {
        if (c.joiner == Condition::Joiner::And)
            out.where += QStringLiteral(" AND ");
        else if (c.joiner == Condition::Joiner::Or)
            out.where += QStringLiteral(" OR ");
        out.where += QLatin1Char('(');
        if (!c.group.empty()) {
            Write(c.group, out);
        } else if (c.dateOnly && c.op != u"Like") {
            // A date without a time stands for the whole day.
            const QDateTime day = c.value.toDateTime();
            // The start of the following day serves as an open upper limit, so the last moments of
            // the day count without having to be named.
            const QDateTime next = day.addDays(1);
            const QString col = Column(c.field);
            if (c.op == u"=") {
                // A record stamped 2024/03/05 14:30 meets = 2024/03/05, because the test runs from
                // 2024/03/05 00:00 up to but not including 2024/03/06 00:00.
                out.where += col + QStringLiteral(" >= ? AND ") + col + QStringLiteral(" < ?");
                out.params << Bound(c, day) << Bound(c, next);
            } else if (c.op == u"<>") {
                // The reverse of the equal case: before the day starts, or from the next day on.
                out.where += col + QStringLiteral(" < ? OR ") + col + QStringLiteral(" >= ?");
                out.params << Bound(c, day) << Bound(c, next);
            } else if (c.op == u">") {
                // Later than a day means from the next midnight on: > 2024/03/05 becomes >=
                // 2024/03/06 00:00, which leaves out the afternoon of the 5th.
                out.where += col + QStringLiteral(" >= ?");
                out.params << Bound(c, next);
            } else if (c.op == u"<=") {
                // Up to and including a day means before the next midnight, so the whole of the
                // last day is kept.
                out.where += col + QStringLiteral(" < ?");
                out.params << Bound(c, next);
            } else {
                // For < and >= the day's own midnight is already the right limit.
                out.where += col + u' ' + c.op + QStringLiteral(" ?");
                out.params << Bound(c, day);
            }
        } else {
            // The operator can go into the SQL as text because Parser takes it from the lexer's
            // six signs or sets it to Like itself. The value goes in as a parameter.
            out.where += Column(c.field) + u' ' + c.op + QStringLiteral(" ?");
            out.params << Bound(c, c.value);
        }
        out.where += QLatin1Char(')');
    }
}

// Doubles single quotes so that Lex reads the same text back: O'Brien is written 'O''Brien'.
QString Quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

} // namespace

ParsedSelection ParseSelection(const QString& text, const db::TableDef& table)
{
    const Lexed lexed = Lex(text);
    if (!lexed.ok) {
        ParsedSelection out;
        out.error = QStringLiteral("Unable to read the record selection: ") + lexed.error;
        return out;
    }
    // The parser gets the same text that was lexed, since its messages cut from it by token
    // position.
    return Parser(lexed.tokens, text, table).Run();
}

// A failed selection gives an empty where text, just as an empty selection does, so callers must
// check ok before taking the result to mean no conditions.
SelectionSql ToSql(const ParsedSelection& selection, const db::TableDef& table)
{
    SelectionSql out;
    if (selection.ok)
        Write(selection.conditions, out);
    return out;
}

// Rewrites fields in square brackets and dates between # signs, and copies all else, spacing and
// quoted text included. On a table Orders, [city] >= 'A' And [Due] = #2024/3/5# becomes
// {Orders.City} >= 'A' And {Orders.Due} = 2024/03/05. Text already in this notation comes out
// unchanged, so a filter can pass through here again on Select. Text that cannot be lexed is
// returned as it is, for ParseSelection to report.
QString ToEngineNotation(const QString& text, const db::TableDef& table)
{
    const Lexed lexed = Lex(text);
    if (!lexed.ok)
        return text;
    QString out;
    // The first source position not yet copied to the output. Each replacement first copies the
    // gap before it and then moves this past the old token.
    qsizetype copied = 0;
    for (const Token& t : lexed.tokens) {
        QString replacement;
        if (t.kind == Token::Kind::Field && !t.braces) {
            // An unknown name still gets the table and braces, so the parser can name it in its
            // message.
            const db::FieldDef* field = table.field(t.text);
            replacement = QLatin1Char('{') + table.name + QLatin1Char('.') + (field ? field->name : t.text)
                + QLatin1Char('}');
        } else if (t.kind == Token::Kind::Date) {
            bool hasTime = false;
            if (const auto when = ReadAnyDate(t.text, &hasTime))
                replacement = SelectionDate(*when, hasTime);
        }
        // A null replacement means the token stays as written, and that includes a #date# that
        // could not be read.
        if (replacement.isNull())
            continue;
        out += text.mid(copied, t.start - copied) + replacement;
        copied = t.start + t.length;
    }
    out += text.mid(copied);
    return out;
}

// Writes one condition from the values of the entry boxes, or gives the message for a value that
// does not suit the field. Dates are put in the selection's own form and yes/no words become True
// or False, so On is written as True.
ConditionText WriteCondition(const QString& table, const db::FieldDef& field, const QString& op,
                             const QString& value)
{
    ConditionText out;
    QString written;
    if (op == u"Like" || field.type == db::FieldType::Text || field.type == db::FieldType::Memo) {
        // Like is quoted on fields of any type, matching Parser::Value, which takes its pattern as
        // plain text.
        written = Quoted(value);
    } else if (field.type == db::FieldType::Date) {
        bool hasTime = false;
        const auto when = ReadAnyDate(value, &hasTime);
        if (!when) {
            out.error = kBadDate;
            return out;
        }
        written = SelectionDate(*when, hasTime);
    } else if (field.type == db::FieldType::Boolean) {
        const auto yes = ReadYesNo(value);
        if (!yes) {
            out.error = QStringLiteral("The entered value is not True or False.  Please try again.");
            return out;
        }
        written = *yes ? QStringLiteral("True") : QStringLiteral("False");
    } else {
        if (!ReadNumber(value)) {
            out.error = kBadNumber;
            return out;
        }
        // The number is checked but written as typed, so no digits are lost on a trip through a
        // double.
        written = value.trimmed();
    }
    out.ok = true;
    out.text = QLatin1Char('{') + table + QLatin1Char('.') + field.name + QStringLiteral("} ") + op + u' ' + written;
    return out;
}

// The first condition stands alone; later ones start a new line with their joiner. No brackets are
// added, so a condition joined by And binds to the one before it even when an Or stands earlier in
// the text.
QString AppendCondition(const QString& criteria, const QString& condition, Condition::Joiner joiner)
{
    if (criteria.isEmpty())
        return condition;
    return criteria + QLatin1Char('\n') + (joiner == Condition::Joiner::Or ? QStringLiteral(" Or ") : QStringLiteral("And "))
        + condition;
}

// Writes the form that DatePattern and TimePattern accept, on a 24-hour clock. Seconds are written
// even when zero: 2024/3/5 14:30 becomes 2024/03/05 14:30:00. Without a time the text has no
// colon, which keeps its whole-day meaning when read again.
QString SelectionDate(const QDateTime& when, bool withTime)
{
    QString text = when.date().toString(QStringLiteral("yyyy/MM/dd"));
    if (withTime)
        text += u' ' + when.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

} // namespace orvane::reporting
