/*
 * Turns the body of a mail into lists of column writes, without touching a database.
 * ReadRequestNumber reads the request number through LeadingWholeNumber and hands back the text
 * after its line, which is in the form ParseRequestFields splits into Set and Append writes.
 * ParseActivityFields is a separate, simpler grammar that makes no appends. Writes come out in
 * text order and must be applied in that order, since an Append builds on the Set before it.
 */
#include "FieldLines.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <limits>

namespace orvane {

namespace {

// Cuts a text into lines that each run up to and including a line feed;
// text after the last line feed is a line of its own.
QStringList SplitKeepingLineFeeds(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lf = text.indexOf(QLatin1Char('\n'), start);
        if (lf < 0) {
            lines << text.mid(start);
            break;
        }
        lines << text.mid(start, lf - start + 1);
        start = lf + 1;
    }
    return lines;
}

// In these columns the kept line end separates the first line from the lines appended after it; in
// others "Open" followed by a line "more" joins up as "Openmore".
bool KeepsLineEnd(const QString& nameAsWritten)
{
    // Exact spelling only: "description" loses its line end.
    return nameAsWritten == QLatin1String("Description") || nameAsWritten == QLatin1String("Notes")
        || nameAsWritten == QLatin1String("AllocateNotes")
        || nameAsWritten == QLatin1String("ScheduleNotes");
}

void ChopIfLast(QString& text, QChar c)
{
    if (!text.isEmpty() && text.back() == c)
        text.chop(1);
}

} // namespace

std::vector<FieldWrite> ParseRequestFields(const QString& text,
                                           const std::function<bool(const QString&)>& isColumn)
{
    std::vector<FieldWrite> writes;
    QString fieldName;
    QString lastWritten;
    QString pending;
    bool found = false;

    for (const QString& line : SplitKeepingLineFeeds(text)) {
        for (const QChar c : line) {
            if (c != QLatin1Char(':')) {
                pending += c;
                continue;
            }
            // For "Status:Open: now", with Status the one column, the first colon makes Status the
            // name; at the second, "Open" is no column and stays pending, so the value becomes
            // "Open now".
            if (!pending.isEmpty())
                found = isColumn(pending);
            // A colon right after a name's colon clears the name again, so
            // the rest of the line continues the column written last.
            if (found) {
                fieldName = pending;
                pending.clear();
            }
        }
        // Tested before the line end is cut: "Status:" with a line end still sets an empty value,
        // while "Status:" at the very end of the text writes nothing.
        if (!fieldName.isEmpty() && !pending.isEmpty()) {
            if (!KeepsLineEnd(fieldName)) {
                // A line ending in CR LF loses the LF at the second call and the CR at the third;
                // the first serves a last line that ends in a bare CR.
                ChopIfLast(pending, QLatin1Char('\r'));
                ChopIfLast(pending, QLatin1Char('\n'));
                ChopIfLast(pending, QLatin1Char('\r'));
            }
            writes.push_back({FieldWrite::Kind::Set, fieldName, pending});
            lastWritten = fieldName;
            fieldName.clear();
            pending.clear();
        } else if (fieldName.isEmpty() && !pending.isEmpty()) {
            // Text ahead of the first Set has no column to continue and is dropped.
            if (!lastWritten.isEmpty())
                writes.push_back({FieldWrite::Kind::Append, lastWritten, pending});
            pending.clear();
        }
    }
    return writes;
}

ActivityFields ParseActivityFields(const QString& text)
{
    ActivityFields out;
    QString fieldName;
    QString pending;
    for (const QChar c : text) {
        if (c == QLatin1Char(':')) {
            if (!pending.isEmpty()) {
                // A later colon moves the name on: "A:b:c" sets b to c.
                fieldName = pending;
                pending.clear();
            }
        } else if (c == QLatin1Char('\n')) {
            // Unlike in a request field line, a name with no value before the line feed writes
            // nothing.
            if (!fieldName.isEmpty() && !pending.isEmpty())
                out.writes.push_back({FieldWrite::Kind::Set, fieldName, pending});
            fieldName.clear();
            pending.clear();
        } else if (c != QLatin1Char('\r')) {
            pending += c;
        }
    }
    if (!fieldName.isEmpty() && !pending.isEmpty()) {
        out.writes.push_back({FieldWrite::Kind::Set, fieldName, pending});
        pending.clear();
    }
    out.trailingText = fieldName.isEmpty() && !pending.isEmpty();
    return out;
}

// A small state machine collects mantissa and exponent, then converts them together. Blanks are
// skipped even between digits, so "1 204.5 x" reads as 1204.5 and gives 1204.
int LeadingWholeNumber(const QString& text)
{
    enum class State { Start, Whole, Fraction, ExponentStart, Exponent };
    State state = State::Start;
    QString mantissa;
    QString exponent;
    bool mantissaDigits = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool sign = c == QLatin1Char('+') || c == QLatin1Char('-');
        // D marks an exponent as E does: "12 d3" gives 12000, but "12 days" stops at the "a" and
        // gives 12.
        const bool expMark = c == QLatin1Char('e') || c == QLatin1Char('E') || c == QLatin1Char('d')
            || c == QLatin1Char('D');
        bool taken = true;
        switch (state) {
        case State::Start:
            if (sign || digit)
                mantissa += c, state = State::Whole;
            else if (c == QLatin1Char('.'))
                mantissa += c, state = State::Fraction;
            else
                taken = false;
            break;
        case State::Whole:
        case State::Fraction:
            if (digit)
                mantissa += c;
            else if (c == QLatin1Char('.') && state == State::Whole)
                mantissa += c, state = State::Fraction;
            else if (expMark && mantissaDigits)
                state = State::ExponentStart;
            else
                taken = false;
            break;
        case State::ExponentStart:
            if (sign || digit)
                exponent += c, state = State::Exponent;
            else
                taken = false;
            break;
        case State::Exponent:
            if (digit)
                exponent += c;
            else
                taken = false;
            break;
        }
        if (!taken)
            break;
        if (digit && (state == State::Whole || state == State::Fraction))
            mantissaDigits = true;
    }
    if (!mantissaDigits)
        return 0;
    QString number = mantissa;
    // An exponent mark without digits is ignored, so "5e+" gives 5.
    if (exponent.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        number += QLatin1Char('e') + exponent;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value);  // the default mode: halves to even
    // Checked before the cast, because converting an out-of-range double to int is undefined.
    if (rounded > std::numeric_limits<int>::max() || rounded < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(rounded);
}

RequestNumberLine ReadRequestNumber(const QString& body)
{
    RequestNumberLine out;
    if (body.isEmpty()) {
        out.result = RequestNumberLine::Result::EmptyBody;
        return out;
    }
    static const QString keyword = QStringLiteral("REQUESTNO:");
    const qsizetype at = body.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (at < 0) {
        out.result = RequestNumberLine::Result::NoKeyword;
        return out;
    }
    const qsizetype from = at + keyword.size();
    qsizetype end = from;
    while (end < body.size() && body[end] != QLatin1Char('\r') && body[end] != QLatin1Char('\n'))
        ++end;
    out.number = LeadingWholeNumber(body.mid(from, end - from));
    // 0 also stands for a failed read, so "RequestNo:0" ends here as well, while a negative number
    // passes.
    if (out.number == 0) {
        out.result = RequestNumberLine::Result::NoNumber;
        return out;
    }
    // Taking mid past the end gives an empty text, so a body that stops right after the number is
    // still Ok.
    out.result = RequestNumberLine::Result::Ok;
    // The line end is taken as two characters, CR LF.
    out.fieldText = body.mid(end + 2);
    return out;
}

} // namespace orvane
