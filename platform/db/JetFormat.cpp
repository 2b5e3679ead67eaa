// VB's Format function with US-style defaults.

#include "JetValue.h"
#include "JetValueDetail.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QTime>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace db::jet {

namespace {

// Indexed by month less one. The three-letter forms are cut from these names, so they need no
// table of their own.
const char* const MonthNames[] = {"January", "February", "March", "April", "May", "June", "July",
                                  "August", "September", "October", "November", "December"};
// Starts at Sunday so that Weekday() less one is the index.
const char* const DayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0, so Sunday gives 1,
// Monday 2 and Saturday 7.
int Weekday(const QDate& d) // 1 = Sunday
{
    return d.dayOfWeek() % 7 + 1;
}

// 30 December 1899 is serial number 0 in VB's dates. A value on that day is taken as a time
// without a date.
bool IsDayZero(const QDate& d)
{
    return d == QDate(1899, 12, 30);
}

// The usual range of 0 to 99 is built from two characters directly, which spares the slower arg()
// formatting; other numbers take that path and may come out longer.
QString TwoDigits(int n)
{
    if (n < 0 || n > 99)
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    const QChar digits[2] = {QChar(u'0' + n / 10), QChar(u'0' + n % 10)};
    return QString(digits, 2);
}

// ---- dates ----------------------------------------------------------------

QString TimeAmPm(const QTime& t, bool seconds, bool padHour)
{
    // Hours 0 and 12 both leave 0 here and must show as 12, so 0:05 is 12:05 AM and 12:05 is 12:05
    // PM.
    int h = t.hour() % 12;
    if (h == 0)
        h = 12;
    QString s = padHour ? TwoDigits(h) : QString::number(h);
    s += QLatin1Char(':') + TwoDigits(t.minute());
    if (seconds)
        s += QLatin1Char(':') + TwoDigits(t.second());
    s += t.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM");
    return s;
}

QString ShortDate(const QDate& d)
{
    return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
}

QString LongDate(const QDate& d)
{
    // Both names go into one arg() call, which fills %1 and %2 together; the day and the year then
    // take the lowest markers left, so the order of the calls matters.
    return QStringLiteral("%1, %2 %3, %4")
        .arg(QLatin1String(DayNames[Weekday(d) - 1]), QLatin1String(MonthNames[d.month() - 1]))
        .arg(d.day())
        .arg(d.year());
}

// Leaves out the part that carries nothing: a time on day zero shows alone, a date at midnight
// shows without its time, and other values show both.
QString GeneralDate(const QDateTime& dt)
{
    const bool noTime = dt.time() == QTime(0, 0);
    if (IsDayZero(dt.date()))
        return noTime ? QStringLiteral("12:00:00 AM") : TimeAmPm(dt.time(), true, false);
    if (noTime)
        return ShortDate(dt.date());
    return ShortDate(dt.date()) + QLatin1Char(' ') + TimeAmPm(dt.time(), true, false);
}

// Week of the year, the week with 1 January being week 1, weeks from Sunday.
int WeekOfYear(const QDate& d)
{
    const QDate jan1(d.year(), 1, 1);
    // The days before 1 January in its own week are added, then whole weeks counted. In 2024,
    // which starts on a Monday, 6 January gives (5 + 1) / 7 + 1 = 1 and Sunday the 7th gives (6 +
    // 1) / 7 + 1 = 2.
    return (d.dayOfYear() - 1 + Weekday(jan1) - 1) / 7 + 1;
}

struct DateToken {
    enum Kind { Literal, Code } kind;
    QString text; // the literal, or the code in lower case ("dd", "mmm", "ampm", ...)
};

// Splits a pattern into literals and codes in one pass, then settles in a second pass which "m"
// codes mean minutes, as that depends on the neighbouring codes on both sides.
std::vector<DateToken> TokenizeDatePattern(const QString& f)
{
    std::vector<DateToken> out;
    // Adjoining literals are joined into one token, so the text between two codes costs a single
    // append when formatting.
    auto literal = [&out](const QString& s) {
        if (!out.empty() && out.back().kind == DateToken::Literal)
            out.back().text += s;
        else
            out.push_back({DateToken::Literal, s});
    };
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"')) {
            // A quote that is never closed takes the rest of the pattern as literal text.
            const int end = f.indexOf(QLatin1Char('"'), i + 1);
            literal(f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1));
            i = end < 0 ? f.size() : end + 1;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < f.size())
                literal(QString(f[i + 1]));
            // Steps over the backslash and the character it protects. A backslash at the very end
            // adds nothing.
            i += 2;
        } else if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            // The half-day markers are tried before the letter runs, or the "m" in them would be
            // read as a month. The spelling sets the case of the output: an all lower-case marker
            // gives lower case, any other mix gives capitals.
            out.push_back({DateToken::Code, f.mid(i, 5) == QLatin1String("am/pm") ? QStringLiteral("am/pm")
                                                                                   : QStringLiteral("AM/PM")});
            i += 5;
        } else if (f.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out.push_back({DateToken::Code, f.mid(i, 3) == QLatin1String("a/p") ? QStringLiteral("a/p")
                                                                                 : QStringLiteral("A/P")});
            i += 3;
        } else if (f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            // Stored in the slashed form, because FormatDatePattern knows a twelve-hour pattern by
            // the slash in a code.
            out.push_back({DateToken::Code, QStringLiteral("AM/PM")});
            i += 4;
        } else if (QStringLiteral("dmyhnswqct").contains(lc)) {
            // A run of one letter in either case is a single code, and its length chooses the
            // form: "d" is 5, "dd" is 05, "ddd" a short day name.
            int j = i;
            while (j < f.size() && f[j].toLower() == lc)
                ++j;
            out.push_back({DateToken::Code, f.mid(i, j - i).toLower()});
            i = j;
        } else {
            literal(QString(c));
            ++i;
        }
    }
    // "m" right after an hour code, or right before a seconds code, is minutes.
    int lastCode = -1;
    for (int k = 0; k < int(out.size()); ++k) {
        if (out[k].kind != DateToken::Code)
            continue;
        DateToken& t = out[k];
        if ((t.text == QLatin1String("m") || t.text == QLatin1String("mm"))) {
            // Literals between the codes don't count, so the colon in "hh:mm" is no obstacle. In
            // "mm/dd/yyyy hh:mm" the first "mm" has "dd" as its next code and stays a month, while
            // the second follows "hh" and becomes "nn".
            bool minutes = lastCode >= 0 && out[lastCode].text.startsWith(QLatin1Char('h'));
            for (int n = k + 1; !minutes && n < int(out.size()); ++n) {
                if (out[n].kind == DateToken::Code) {
                    minutes = out[n].text.startsWith(QLatin1Char('s'));
                    break;
                }
            }
            if (minutes)
                t.text = t.text == QLatin1String("m") ? QStringLiteral("n") : QStringLiteral("nn");
        }
        lastCode = k;
    }
    return out;
}

// A report formats every row's dates with the same few patterns: each is
// read once (per thread) and its reading kept.
const std::vector<DateToken>& DatePatternTokens(const QString& pattern)
{
    // The reference returned points into this table, so it holds only until the next call on the
    // same thread, which may clear or rehash it. FormatDatePattern makes no such call while it
    // loops over the tokens.
    thread_local QHash<QString, std::vector<DateToken>> read;
    if (const auto it = read.constFind(pattern); it != read.constEnd())
        return *it;
    // Emptying the whole table at 64 patterns bounds its memory without tracking which entries are
    // in use.
    if (read.size() >= 64)
        read.clear();
    return *read.insert(pattern, TokenizeDatePattern(pattern));
}

QString FormatDatePattern(const QDateTime& dt, const QString& pattern)
{
    const std::vector<DateToken>& tokens = DatePatternTokens(pattern);
    // The marker usually comes after the hour, so the whole pattern is searched before any output.
    // Only the half-day markers among the codes contain a slash.
    bool twelveHour = false;
    for (const auto& t : tokens)
        if (t.kind == DateToken::Code && t.text.contains(QLatin1Char('/')))
            twelveHour = true;
    const QDate d = dt.date();
    const QTime tm = dt.time();
    QString out;
    for (const auto& t : tokens) {
        if (t.kind == DateToken::Literal) {
            out += t.text;
            continue;
        }
        const QString& c = t.text;
        const int hour12 = tm.hour() % 12 == 0 ? 12 : tm.hour() % 12;
        const int hour = twelveHour ? hour12 : tm.hour();
        // Exact lengths are tested before the open-ended prefixes of the same letter, as a prefix
        // test placed first would swallow the shorter codes. Longer runs than a letter has forms
        // for act like its longest form, so "hhh" is "hh".
        if (c == QLatin1String("d"))
            out += QString::number(d.day());
        else if (c == QLatin1String("dd"))
            out += TwoDigits(d.day());
        else if (c == QLatin1String("ddd"))
            out += QLatin1String(DayNames[Weekday(d) - 1]).left(3);
        else if (c == QLatin1String("dddd"))
            out += QLatin1String(DayNames[Weekday(d) - 1]);
        else if (c == QLatin1String("ddddd"))
            out += ShortDate(d);
        else if (c.startsWith(QLatin1String("dddddd")))
            out += LongDate(d);
        else if (c == QLatin1String("m"))
            out += QString::number(d.month());
        else if (c == QLatin1String("mm"))
            out += TwoDigits(d.month());
        else if (c == QLatin1String("mmm"))
            out += QLatin1String(MonthNames[d.month() - 1]).left(3);
        else if (c.startsWith(QLatin1String("mmmm")))
            out += QLatin1String(MonthNames[d.month() - 1]);
        else if (c == QLatin1String("y"))
            out += QString::number(d.dayOfYear());
        else if (c == QLatin1String("yy"))
            out += TwoDigits(d.year() % 100);
        else if (c.startsWith(QLatin1String("yyy")))
            out += QString::number(d.year());
        else if (c == QLatin1String("h"))
            out += QString::number(hour);
        else if (c.startsWith(QLatin1String("hh")))
            out += TwoDigits(hour);
        else if (c == QLatin1String("n"))
            out += QString::number(tm.minute());
        else if (c.startsWith(QLatin1String("nn")))
            out += TwoDigits(tm.minute());
        else if (c == QLatin1String("s"))
            out += QString::number(tm.second());
        else if (c.startsWith(QLatin1String("ss")))
            out += TwoDigits(tm.second());
        else if (c == QLatin1String("w"))
            out += QString::number(Weekday(d));
        else if (c.startsWith(QLatin1String("ww")))
            out += QString::number(WeekOfYear(d));
        else if (c.startsWith(QLatin1Char('q')))
            out += QString::number((d.month() - 1) / 3 + 1);
        else if (c.startsWith(QLatin1Char('c')))
            out += GeneralDate(dt);
        else if (c.startsWith(QLatin1String("ttttt")))
            out += TimeAmPm(tm, true, false);
        else if (c == QLatin1String("AM/PM"))
            out += tm.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        else if (c == QLatin1String("am/pm"))
            out += tm.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
        else if (c == QLatin1String("A/P"))
            out += tm.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
        else if (c == QLatin1String("a/p"))
            out += tm.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
        else
            out += c; // a run of "t" shorter than five is text
    }
    return out;
}

// ---- numbers ----------------------------------------------------------------

// |a| rounded half away from zero at the given decimals, from its 15
// significant digits (as VB's Format does, so 2.675 gives 2.68).
// Returns the integer digits (no leading zeros, "" for 0) and the decimals.
std::pair<QString, QString> RoundDecimal(double a, int decimals)
{
    a = std::fabs(a);
    if (a == 0 || !std::isfinite(a))
        return {QString(), QString(decimals, QLatin1Char('0'))};
    // 14 decimals in exponent form are 15 significant digits, which hides the binary error: 2.675
    // is stored slightly below that value but prints as 2.67500000000000e+00.
    const QString e = QString::number(a, 'e', 14);
    const int ePos = e.indexOf(QLatin1Char('e'));
    // A zero is put in front so that a carry has somewhere to go: 9.99 at one decimal is held as
    // 0999..., cut to 099 and raised to 100, which reads as 10.0.
    QString digits = QLatin1Char('0') + e.left(1) + e.mid(2, ePos - 2);
    int intDigits = e.mid(ePos + 1).toInt() + 2; // the guard zero counts
    const int keep = intDigits + decimals;
    // The first dropped digit lies beyond even the guard zero, so the value is less than half a
    // unit of the last decimal and rounds to zero; 0.05 at no decimals gives keep = 0.
    if (keep <= 0)
        return {QString(), QString(decimals, QLatin1Char('0'))};
    if (keep < digits.size()) {
        const bool up = digits[keep] >= QLatin1Char('5');
        digits.truncate(keep);
        // Carries to the left: a 9 becomes 0 and passes the carry on, any other digit takes it and
        // ends the loop. For 2.675 at two decimals, 0267 becomes 0268.
        for (int i = keep - 1; up && i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
    } else {
        // Numbers with more places than the 15 digits known are filled up with zeros.
        digits += QString(keep - digits.size(), QLatin1Char('0'));
    }
    QString intPart = intDigits > 0 ? digits.left(intDigits) : QString();
    // A negative intDigits means zeros stand between the point and the first digit held. 0.007 at
    // two decimals has intDigits -1 and is rounded to "1", so one zero goes in front and the
    // result is "01".
    QString frac = intDigits >= 0 ? digits.mid(intDigits) : QString(-intDigits, QLatin1Char('0')) + digits;
    frac = frac.left(decimals);
    while (!intPart.isEmpty() && intPart[0] == QLatin1Char('0'))
        intPart.remove(0, 1);
    return {intPart, frac};
}

// Puts a comma wherever the count of digits still to come is a multiple of three, so 1234567 gets
// one before the 2 and one before the 5. It expects bare digits with no sign or point.
QString Group(const QString& digits)
{
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// What one section of a number format asks for. ParseNumberPattern fills it and
// FormatNumberSection applies it.
struct NumberPattern {
    QString prefix, suffix;   // literals before the first and after the last placeholder
    int intZeros = 0;         // '0' placeholders before the point
    int intPlaces = 0;        // all placeholders before the point
    bool point = false;
    // fracPlaces is where the value is rounded; fracZeros is how many decimals stay even when they
    // are zeros.
    int fracZeros = 0, fracPlaces = 0;
    bool grouping = false;
    // Number of percent signs; each multiplies the value by 100.
    int percent = 0;
    bool scientific = false;
    bool expPlusSign = false;
    QChar expChar = QLatin1Char('E');
    // Least number of exponent digits, padded with zeros.
    int expZeros = 0;
    QString middle;           // literals between the integer and decimal placeholders
};

// Reads a section from left to right. Text before the first placeholder is the prefix; later text
// waits in pendingLiteral until either another placeholder follows or the section ends and it
// becomes the suffix.
NumberPattern ParseNumberPattern(const QString& f)
{
    NumberPattern p;
    bool seenPlaceholder = false;
    bool inExp = false;
    QString pendingLiteral; // literal text after the latest placeholder
    auto addLiteral = [&](const QString& s) {
        if (!seenPlaceholder)
            p.prefix += s;
        else
            pendingLiteral += s;
    };
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == QLatin1Char('"')) {
            const int end = f.indexOf(QLatin1Char('"'), i + 1);
            addLiteral(f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1));
            // The loop's own increment steps past the closing quote.
            i = end < 0 ? f.size() : end;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < f.size())
                addLiteral(QString(f[++i]));
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (seenPlaceholder && !pendingLiteral.isEmpty() && !inExp)
                p.middle += pendingLiteral;
            pendingLiteral.clear();
            seenPlaceholder = true;
            if (inExp) {
                if (c == QLatin1Char('0'))
                    ++p.expZeros;
            } else if (p.point) {
                ++p.fracPlaces;
                if (c == QLatin1Char('0'))
                    ++p.fracZeros;
            } else {
                ++p.intPlaces;
                if (c == QLatin1Char('0'))
                    ++p.intZeros;
            }
        } else if (c == QLatin1Char('.') && !p.point && !inExp) {
            p.point = true;
            if (!seenPlaceholder)
                seenPlaceholder = true; // ".00" has no integer placeholder
        } else if (c == QLatin1Char(',') && seenPlaceholder && !p.point && !inExp) {
            p.grouping = true;
        } else if (c == QLatin1Char('%')) {
            // The sign scales the value and is also printed where it stands, so 0.256 under
            // "0.00%" gives 25.60%.
            ++p.percent;
            addLiteral(QStringLiteral("%"));
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < f.size()
                   && (f[i + 1] == QLatin1Char('+') || f[i + 1] == QLatin1Char('-')) && seenPlaceholder) {
            p.scientific = true;
            inExp = true;
            p.expChar = c;
            p.expPlusSign = f[i + 1] == QLatin1Char('+');
            pendingLiteral.clear();
            ++i;
        } else {
            addLiteral(QString(c));
        }
    }
    p.suffix = pendingLiteral;
    return p;
}

// Tells a number format from other text. Quoted or escaped 0 and # are literals and don't count.
bool HasPlaceholder(const QString& f)
{
    bool quoted = false;
    for (int i = 0; i < f.size(); ++i) {
        if (f[i] == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && f[i] == QLatin1Char('\\'))
            ++i;
        else if (!quoted && (f[i] == QLatin1Char('0') || f[i] == QLatin1Char('#')))
            return true;
    }
    return false;
}

// One section applied to |x| (the caller handles the sign).
QString FormatNumberSection(double x, const QString& section)
{
    const NumberPattern p = ParseNumberPattern(section);
    double a = std::fabs(x) * std::pow(100.0, p.percent);
    int exponent = 0;
    // Zero is left out because it has no logarithm; it keeps exponent 0.
    if (p.scientific && a != 0) {
        // The integer placeholders set how many digits stand before the point. 12345 under
        // "0.00E+00" has exponent 4 and becomes 1.2345, printed as 1.23E+04; under "00.00E+00" the
        // exponent is 3, giving 12.35E+03.
        const int lead = std::max(1, p.intPlaces);
        exponent = int(std::floor(std::log10(a))) - (lead - 1);
        a /= std::pow(10.0, exponent);
        // rounding may carry into one more digit: 9.999 -> 10.00
        if (RoundDecimal(a, p.fracPlaces).first.size() > lead) {
            a /= 10;
            ++exponent;
        }
    }
    auto [intDigits, frac] = RoundDecimal(a, p.fracPlaces);
    // RoundDecimal gives no integer digits below 1, so it is the pattern's zeros that bring them
    // back: 0.5 is 0.50 under "0.00" but .50 under "#.00".
    if (intDigits.size() < p.intZeros)
        intDigits = QString(p.intZeros - intDigits.size(), QLatin1Char('0')) + intDigits;
    // Optional places lose their trailing zeros: 1.5 under "0.0##" is rounded to 500 and cut back
    // to 5.
    while (frac.size() > p.fracZeros && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // Grouping comes after the padding, so the added zeros are grouped too: 5 under "0,000" is
    // 0,005.
    QString out = p.prefix + (p.grouping ? Group(intDigits) : intDigits) + p.middle;
    // The point stays even when no decimals are left, so 5 under "#.##" is "5.".
    if (p.point)
        out += QLatin1Char('.') + frac;
    if (p.scientific) {
        out += p.expChar;
        if (exponent < 0)
            out += QLatin1Char('-');
        else if (p.expPlusSign)
            out += QLatin1Char('+');
        QString e = QString::number(std::abs(exponent));
        if (e.size() < p.expZeros)
            e = QString(p.expZeros - e.size(), QLatin1Char('0')) + e;
        out += e;
    }
    return out + p.suffix;
}

// Splits at semicolons outside quotes. Quotes and backslashes are kept in the pieces, since
// ParseNumberPattern reads them again. The list has at least one entry, which the callers' use of
// sections[0] relies on.
QStringList SplitSections(const QString& f)
{
    QStringList sections;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('\\') && i + 1 < f.size()) {
            cur += c;
            cur += f[++i];
            continue;
        }
        if (!quoted && c == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;
    return sections;
}

// Tells whether rounding has left anything of a negative number to carry a minus.
bool AnyNonZeroDigit(const QString& s)
{
    for (QChar c : s)
        if (c.isDigit() && c != QLatin1Char('0'))
            return true;
    return false;
}

QString FormatNumberPatternOnce(double x, const QString& f)
{
    const QStringList sections = SplitSections(f);
    // A section that is missing or empty falls back to the first.
    auto section = [&](int i) { return i < sections.size() && !sections[i].isEmpty() ? sections[i] : sections[0]; };
    if (x == 0 && sections.size() >= 3)
        return FormatNumberSection(0, section(2));
    // No minus is added here: a section written for negatives shows the sign in its own way, such
    // as with brackets.
    if (x < 0 && sections.size() >= 2)
        return FormatNumberSection(x, section(1));
    const QString body = FormatNumberSection(x, sections[0]);
    // -0.001 under "0.00" rounds to 0.00 and is shown without a minus.
    if (x < 0 && AnyNonZeroDigit(body))
        return QLatin1Char('-') + body;
    return body;
}

// A report formats its amounts and hours row after row with one pattern,
// and the same values come again and again: the texts made are kept (per
// thread), by pattern and value.
QString FormatNumberPattern(double x, const QString& f)
{
    struct Key {
        QString pattern;
        // The value is compared by its bits, not as a double, so a NaN finds its own entry again
        // and 0 and -0 are kept apart.
        quint64 bits;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return qHash(k.pattern) ^ std::hash<quint64>()(k.bits); }
    };
    thread_local std::unordered_map<Key, QString, KeyHash> made;
    Key key{f, 0};
    std::memcpy(&key.bits, &x, sizeof x);
    if (const auto it = made.find(key); it != made.end())
        return it->second;
    if (made.size() >= 4096)
        made.clear();
    QString text = FormatNumberPatternOnce(x, f);
    made.emplace(std::move(key), text);
    return text;
}

// True when a date letter stands outside quotes and escapes. Number formats can hold such letters
// too, as in "0 days", so Format also checks that there is no placeholder.
bool IsDatePattern(const QString& f)
{
    bool quoted = false;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('\\'))
            ++i;
        else if (!quoted && QStringLiteral("dmyhnswqc").contains(c.toLower()))
            return true;
    }
    return false;
}

// The order matters: Format takes everything from GeneralDate to ShortTime as a date format by
// comparing positions.
enum class Named { None, GeneralDate, LongDate, MediumDate, ShortDate, LongTime, MediumTime, ShortTime,
                   GeneralNumber, Currency, Fixed, Standard, Percent, Scientific, YesNo, TrueFalse, OnOff };

Named NamedFormat(const QString& f)
{
    static const std::pair<const char*, Named> names[] = {
        {"general date", Named::GeneralDate}, {"long date", Named::LongDate},
        {"medium date", Named::MediumDate},   {"short date", Named::ShortDate},
        {"long time", Named::LongTime},       {"medium time", Named::MediumTime},
        {"short time", Named::ShortTime},     {"general number", Named::GeneralNumber},
        {"currency", Named::Currency},        {"fixed", Named::Fixed},
        {"standard", Named::Standard},        {"percent", Named::Percent},
        {"scientific", Named::Scientific},    {"yes/no", Named::YesNo},
        {"true/false", Named::TrueFalse},     {"on/off", Named::OnOff},
    };
    // Case and outer spaces are ignored, so " Short Date " is found.
    const QString key = f.trimmed().toLower();
    for (const auto& [name, kind] : names)
        if (key == QLatin1String(name))
            return kind;
    return Named::None;
}

std::optional<double> NumberValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        // True is -1 in VB, whereas Qt's own conversion would give 1.
        return v.toBool() ? -1.0 : 0.0;
    case QMetaType::QString:
        return detail::ParseNumber(v.toString());
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        // Dates are held back here so that Format can turn them into serial numbers itself.
        return std::nullopt;
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    }
}

QString FormatDateNamed(const QDateTime& dt, Named kind)
{
    switch (kind) {
    case Named::GeneralDate:
        return GeneralDate(dt);
    case Named::LongDate:
        return LongDate(dt.date());
    case Named::MediumDate:
        return FormatDatePattern(dt, QStringLiteral("dd-mmm-yy"));
    case Named::ShortDate:
        return ShortDate(dt.date());
    case Named::LongTime:
        return TimeAmPm(dt.time(), true, false);
    case Named::MediumTime:
        return TimeAmPm(dt.time(), false, true);
    case Named::ShortTime:
        // The pattern has no half-day marker, so the hour runs from 00 to 23.
        return FormatDatePattern(dt, QStringLiteral("hh:nn"));
    default:
        return {};
    }
}

} // namespace

// Picks the route for a value: plain text and case changes first, then dates, then numbers. A
// value that doesn't fit its format is shown as its ordinary text instead of raising an error.
QString Format(const QVariant& value, const QString& format)
{
    if (value.isNull())
        return {};
    if (format.isEmpty())
        return ToJetText(value);
    if (format == QLatin1String(">"))
        return ToJetText(value).toUpper();
    if (format == QLatin1String("<"))
        return ToJetText(value).toLower();

    // Names are looked up before the pattern is searched for date letters, because names such as
    // "Yes/No" and "Standard" contain some.
    const Named named = NamedFormat(format);
    const bool dateFormat = named >= Named::GeneralDate && named <= Named::ShortTime;
    const std::optional<double> number = NumberValue(value);

    if (dateFormat || (named == Named::None && IsDatePattern(format) && !HasPlaceholder(format))) {
        const auto dt = detail::DateOf(value);
        if (!dt)
            return ToJetText(value);
        return named == Named::None ? FormatDatePattern(*dt, format) : FormatDateNamed(*dt, named);
    }

    if (!number) {
        // A date under a number format shows as its serial number, as in VB.
        if (auto dt = detail::DateOf(value); dt && value.typeId() != QMetaType::QString)
            return Format(ToSerial(*dt), format);
        return ToJetText(value);
    }
    const double x = *number;
    switch (named) {
    case Named::GeneralNumber:
        return detail::GeneralNumber(x);
    case Named::Currency:
        // The second section writes negatives in brackets, so -1234.5 is ($1,234.50). Standard has
        // one section and gives -1,234.50.
        return FormatNumberPattern(x, QStringLiteral("$#,##0.00;($#,##0.00)"));
    case Named::Fixed:
        return FormatNumberPattern(x, QStringLiteral("0.00"));
    case Named::Standard:
        return FormatNumberPattern(x, QStringLiteral("#,##0.00"));
    case Named::Percent:
        return FormatNumberPattern(x, QStringLiteral("0.00%"));
    case Named::Scientific:
        return FormatNumberPattern(x, QStringLiteral("0.00E+00"));
    case Named::YesNo:
        // Any number other than zero counts as true, so both VB's -1 and a plain 1 give Yes.
        return x != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    case Named::TrueFalse:
        return x != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Named::OnOff:
        return x != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    default:
        break;
    }
    if (!HasPlaceholder(format) && !format.contains(QLatin1Char('.')))
        return format; // a pattern of literals only shows itself
    return FormatNumberPattern(x, format);
}

} // namespace db::jet
