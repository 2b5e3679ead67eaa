// Jet's functions and operators as SQLite functions (jet_*), for the text
// that JetSql writes. Dates travel as their stored text.

#include "GroupTally.h"
#include "JetLike.h"
#include "JetSql.h"
#include "TextCollation.h"

#include "JetValue.h"
#include "JetValueDetail.h"

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <cmath>
#include <limits>
#include <sqlite3.h>
#include <vector>

namespace db::jet {

namespace {

using Args = std::vector<QVariant>;

// A function's failure, reported through sqlite3_result_error.
struct FunctionError {
    // Becomes the SQLite error message. CallEntry and LikeFunction catch the throw, so it never
    // unwinds through SQLite's C frames.
    QString text;
};

// Never returns, which lets callers such as NumOrFail go on as if the value were there once the
// check is past.
[[noreturn]] void Mismatch()
{
    throw FunctionError{QStringLiteral("Data type mismatch in criteria expression.")};
}

[[noreturn]] void InvalidCall()
{
    throw FunctionError{QStringLiteral("Invalid procedure call or argument.")};
}

[[noreturn]] void Overflow()
{
    throw FunctionError{QStringLiteral("Overflow.")};
}

// Yields a qint64, a double, a QString, a QByteArray or a null QVariant. The type checks further
// down rely on this: integers are tested as LongLong, and a date arrives as plain text.
QVariant FromSqlite(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        return {};
    }
}

// Counterpart of FromSqlite. The functions may also return a QDateTime, which goes back to its
// stored text here, so a date result can be the argument of another jet_* call.
void SetResult(sqlite3_context* ctx, const QVariant& r)
{
    if (r.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (r.typeId()) {
    case QMetaType::Bool:
        // True is -1 in Jet, so comparisons with -1 hold.
        sqlite3_result_int64(ctx, r.toBool() ? -1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        sqlite3_result_int64(ctx, r.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(ctx, r.toDouble());
        break;
    case QMetaType::QDateTime:
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which sit in a temporary that is gone at
        // the end of this statement.
        sqlite3_result_text(ctx, StorageDate(r.toDateTime()).toUtf8().constData(), -1, SQLITE_TRANSIENT);
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = r.toByteArray();
        sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = r.toString().toUtf8();
        sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// Tells a stored date from other text by its shape, as in "2024-03-05 14:30:00": dashes at 4 and
// 7, a space at 10, a colon at 13. These cheap tests come before the parse, since this runs for
// nearly every text argument. A text without the time part does not count as a date here.
bool IsStorageDate(const QVariant& v)
{
    if (v.typeId() != QMetaType::QString)
        return false;
    const QString s = v.toString();
    return s.size() == 19 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-') && s[10] == QLatin1Char(' ')
           && s[13] == QLatin1Char(':') && detail::StorageToDate(s).has_value();
}

// A value as a number: numbers as they are, numeric text read, else nullopt.
std::optional<double> Num(const QVariant& v)
{
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
        return v.toDouble();
    if (v.typeId() == QMetaType::QString)
        return detail::ParseNumber(v.toString());
    // Nulls and blobs end here, so callers that want null in, null out must test for null before
    // they ask for a number.
    return std::nullopt;
}

// Num for callers that cannot go on without a number. A null is a mismatch too.
double NumOrFail(const QVariant& v)
{
    const auto n = Num(v);
    if (!n)
        Mismatch();
    return *n;
}

// Reads a date from its stored text or from a serial number. Text is settled in the first branch:
// if StorageToDate refuses it, the call fails, and it is not tried as a number.
QDateTime DateOrFail(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        if (auto d = detail::StorageToDate(v.toString().trimmed()))
            return *d;
        Mismatch();
    }
    if (auto n = Num(v)) {
        const QDateTime dt = FromSerial(*n);
        if (dt.isValid())
            return dt;
    }
    Mismatch();
}

// The text of a value as Jet's string functions see it.
QString Text(const QVariant& v)
{
    // A date is measured, cut and joined as it is displayed, not as its 19 stored characters.
    if (IsStorageDate(v))
        return Format(*detail::StorageToDate(v.toString()), QStringLiteral("General Date"));
    return ToJetText(v);
}

// Gives whole results back as integers, so that Int(2.7) is 2 and not 2.0. Below 9.0e15 a double
// still holds every whole number exactly (the limit is 2^53, about 9.007e15); larger values stay
// doubles.
QVariant Number(double x)
{
    if (x == std::trunc(x) && std::fabs(x) < 9.0e15)
        return qint64(x);
    return x;
}

bool AnyNull(const Args& a)
{
    for (const QVariant& v : a)
        if (v.isNull())
            return true;
    return false;
}

// The longest text an expression may build: far above any field's size
// (a Memo typed by hand holds 65,535 characters), far below what would take
// the program seconds and gigabytes.
constexpr qint64 MaxBuiltText = 1 << 20;

[[noreturn]] void TooLong()
{
    throw FunctionError{QStringLiteral("The text an expression builds may not pass %1 characters.").arg(MaxBuiltText)};
}

// Hands its argument back by reference, so it can wrap an expression. In Add that argument is a
// temporary, which lives until the result has been built from it.
const QString& CappedText(const QString& text)
{
    if (text.size() > MaxBuiltText)
        TooLong();
    return text;
}

// Rounds rather than cuts: 2.7 becomes 3. The bound of 9.0e18 lies below the qint64 limit of about
// 9.22e18, so the cast is defined, and negating the result or dividing it by -1 cannot overflow.
qint64 WholeArg(const QVariant& v)
{
    const double x = detail::RoundHalfEven(NumOrFail(v));
    if (std::fabs(x) > 9.0e18)
        Overflow();
    return qint64(x);
}

// ---- operators --------------------------------------------------------------

QVariant Concat(const Args& a)
{
    // Keeps "all arguments null" apart from "joined to an empty text": Null & Null is null, while
    // "" & Null is an empty text.
    bool anyValue = false;
    QString out;
    for (const QVariant& v : a) {
        if (v.isNull())
            continue;
        anyValue = true;
        out += Text(v);
        // Checked after each part, so a long argument list stops at the first part that passes the
        // cap.
        CappedText(out);
    }
    return anyValue ? QVariant(out) : QVariant();
}

// Tries dates, then numbers, then text. Dates must come first because they arrive as text, and two
// of them would otherwise reach the joining branch.
QVariant Add(const Args& a)
{
    if (AnyNull(a))
        return {};
    const bool d0 = IsStorageDate(a[0]), d1 = IsStorageDate(a[1]);
    if (d0 || d1) {
        // Each side becomes a number of days, so a date plus 1.5 is a day and a half later. A sum
        // that FromSerial cannot turn into a date is an overflow.
        const double sum = (d0 ? ToSerial(DateOrFail(a[0])) : NumOrFail(a[0]))
                           + (d1 ? ToSerial(DateOrFail(a[1])) : NumOrFail(a[1]));
        const QDateTime r = FromSerial(sum);
        if (!r.isValid())
            Overflow();
        return r;
    }
    const auto n0 = Num(a[0]), n1 = Num(a[1]);
    if (n0 && n1) {
        qint64 sum = 0;
        // Two integers stay an integer. If one side is a double or numeric text the sum is a
        // double: "5" + 3 gives 8.0.
        if (a[0].typeId() == QMetaType::LongLong && a[1].typeId() == QMetaType::LongLong
            && !__builtin_add_overflow(a[0].toLongLong(), a[1].toLongLong(), &sum))
            return sum;   // past the integer range Jet goes on in a double
        return *n0 + *n1;
    }
    if (a[0].typeId() == QMetaType::QString && a[1].typeId() == QMetaType::QString)
        return CappedText(a[0].toString() + a[1].toString()); // Jet's + joins two texts
    // Reached by a number beside text that is not numeric, and by blobs.
    Mismatch();
}

// Two dates give a plain number of days, a date less a number gives a date, and all else gives a
// number.
QVariant Subtract(const Args& a)
{
    if (AnyNull(a))
        return {};
    const bool d0 = IsStorageDate(a[0]), d1 = IsStorageDate(a[1]);
    if (d0 && d1)
        return ToSerial(DateOrFail(a[0])) - ToSerial(DateOrFail(a[1]));
    if (d0) {
        const QDateTime r = FromSerial(ToSerial(DateOrFail(a[0])) - NumOrFail(a[1]));
        if (!r.isValid())
            Overflow();
        return r;
    }
    // The first operand is no date here, since both cases with d0 have returned. Both operands are
    // read as doubles up front, so a bad one fails before the integer path, and the doubles are
    // ready if the integer difference overflows.
    const double n0 = NumOrFail(a[0]);
    const double n1 = d1 ? ToSerial(DateOrFail(a[1])) : NumOrFail(a[1]);
    qint64 difference = 0;
    if (a[0].typeId() == QMetaType::LongLong && a[1].typeId() == QMetaType::LongLong
        && !__builtin_sub_overflow(a[0].toLongLong(), a[1].toLongLong(), &difference))
        return difference;
    return n0 - n1;
}

// The result is a double even for whole operands: 6 / 4 is 1.5. The null test comes first, so Null
// / 0 is null and not an error.
QVariant Divide(const Args& a)
{
    if (AnyNull(a))
        return {};
    const double d = NumOrFail(a[1]);
    if (d == 0)
        throw FunctionError{QStringLiteral("Division by zero.")};
    return NumOrFail(a[0]) / d;
}

QVariant IntDivide(const Args& a)
{
    if (AnyNull(a))
        return {};
    const qint64 d = WholeArg(a[1]);
    // Tested after the rounding, so a divisor of 0.4 counts as zero.
    if (d == 0)
        throw FunctionError{QStringLiteral("Division by zero.")};
    return WholeArg(a[0]) / d;
}

// Rounds like IntDivide. The sign follows the first operand: -7 Mod 3 is -1, and 7.6 Mod 2.6 is 8
// % 3, which is 2.
QVariant Modulo(const Args& a)
{
    if (AnyNull(a))
        return {};
    const qint64 d = WholeArg(a[1]);
    if (d == 0)
        throw FunctionError{QStringLiteral("Division by zero.")};
    return WholeArg(a[0]) % d;
}

QVariant Power(const Args& a)
{
    if (AnyNull(a))
        return {};
    const double r = std::pow(NumOrFail(a[0]), NumOrFail(a[1]));
    // Catches a negative base with a fractional exponent (not a number), zero to a negative power
    // (infinite) and results past the range of a double, such as 10 ^ 400.
    if (!std::isfinite(r))
        InvalidCall();
    return r;
}

// ---- Like -------------------------------------------------------------------

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 2) {
        sqlite3_result_error(ctx, "Wrong number of arguments used with function in query expression.", -1);
        return;
    }
    // A null on either side gives null, not false, so Not Like leaves the row out as well.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    using detail::LikePattern;
    try {
        // The pattern is compiled once per statement, not once per row.
        auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
        // Holds the compiled pattern on the stack for this call, in case SQLite does not keep the
        // heap copy, which can happen when the pattern is not constant.
        std::optional<LikePattern> once;
        if (!pattern) {
            once = LikePattern::Compile(Text(FromSqlite(argv[0])));
            if (!once)
                throw FunctionError{QStringLiteral("Invalid pattern string.")};
            // SQLite owns this copy from here on and frees it through the lambda; it must not be
            // deleted here.
            sqlite3_set_auxdata(ctx, 0, new LikePattern(*once), [](void* p) { delete static_cast<LikePattern*>(p); });
            pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0)); // SQLite may have freed it already
            if (!pattern)
                pattern = &*once;
        }
        bool match = false;
        sqlite3_value* v = argv[1];
        // Plain text is matched straight on SQLite's UTF-8 bytes, which spares a QString for each
        // row. Numbers and dates need converting through Text first.
        if (sqlite3_value_type(v) == SQLITE_TEXT) {
            const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const int bytes = sqlite3_value_bytes(v);
            // A stored date reads as Jet shows dates, other text as it is:
            // text of the stored date's shape (as IsStorageDate first
            // checks it) goes the long way, through Text.
            const bool maybeDate = bytes == 19 && text[4] == '-' && text[7] == '-';
            match = maybeDate ? pattern->Matches(Text(FromSqlite(v))) : pattern->MatchesUtf8(text, bytes);
        } else {
            match = pattern->Matches(Text(FromSqlite(v)));
        }
        sqlite3_result_int64(ctx, match ? -1 : 0);
    } catch (const FunctionError& e) {
        sqlite3_result_error(ctx, e.text.toUtf8().constData(), -1);
    }
}

// ---- dates ------------------------------------------------------------------

int WeekdayOf(const QDate& d, int firstDay) // 1..7 counted from firstDay (1 = Sunday)
{
    // Qt counts Monday as 1 and Sunday as 7; this turns it into Sunday 1, Monday 2, up to Saturday
    // 7.
    const int sundayBased = d.dayOfWeek() % 7 + 1;
    // Adding 7 keeps the remainder from going negative. A Wednesday is 4 from Sunday; with
    // firstDay 2 it is (4 - 2 + 7) % 7 + 1 = 3, the third day from Monday.
    return (sundayBased - firstDay + 7) % 7 + 1;
}

// Reads the optional first day of the week at position i. Missing, null and 0 all mean Sunday, and
// the result is always 1 to 7, as WeekdayOf needs.
int FirstDayArg(const Args& a, size_t i)
{
    if (a.size() <= i || a[i].isNull())
        return 1;
    const int f = int(WholeArg(a[i]));
    if (f == 0)
        return 1; // "use the system's setting": Sunday here
    if (f < 1 || f > 7)
        InvalidCall();
    return f;
}

// Returns the interval code trimmed and in lower case, so callers compare exactly. Unknown codes
// fail here, which is why DatePartOf, DateDiffFn and DateAddFn can treat their last branch as the
// one code left. A null interval reads as empty text and fails too.
QString Interval(const QVariant& v)
{
    const QString s = v.toString().trimmed().toLower();
    static const QStringList known = {QStringLiteral("yyyy"), QStringLiteral("q"), QStringLiteral("m"),
                                      QStringLiteral("y"), QStringLiteral("d"), QStringLiteral("w"),
                                      QStringLiteral("ww"), QStringLiteral("h"), QStringLiteral("n"),
                                      QStringLiteral("s")};
    if (!known.contains(s))
        InvalidCall();
    return s;
}

// Negative before 1899-12-30, and still rising with time: 23:00 on the day before is -86400 +
// 82800 = -3600. Milliseconds are dropped.
qint64 SecondsSinceDayZero(const QDateTime& dt)
{
    return QDate(1899, 12, 30).daysTo(dt.date()) * 86400 + dt.time().msecsSinceStartOfDay() / 1000;
}

// Rounds down where C++ rounds toward zero. For -1 and 60 the plain quotient is 0 and the
// correction makes it -1, so the second before day zero falls in its own minute and DateDiffFn
// sees the boundary.
qint64 FloorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Week 1 is the one holding January 1, and a new week begins at each firstDay. In 2024 January 1
// is a Monday, weekday 2 from Sunday: January 6 gives (5 + 1) / 7 + 1 = 1, and January 7, a
// Sunday, gives (6 + 1) / 7 + 1 = 2.
int WeekOfYear(const QDate& d, int firstDay)
{
    const QDate jan1(d.year(), 1, 1);
    return (d.dayOfYear() - 1 + WeekdayOf(jan1, firstDay) - 1) / 7 + 1;
}

QVariant DatePartOf(const QString& iv, const QDateTime& dt, int firstDay)
{
    const QDate d = dt.date();
    if (iv == QLatin1String("yyyy")) return qint64(d.year());
    // The integer division groups the months by three: May is (5 - 1) / 3 + 1 = 2.
    if (iv == QLatin1String("q")) return qint64((d.month() - 1) / 3 + 1);
    if (iv == QLatin1String("m")) return qint64(d.month());
    if (iv == QLatin1String("y")) return qint64(d.dayOfYear());
    if (iv == QLatin1String("d")) return qint64(d.day());
    if (iv == QLatin1String("w")) return qint64(WeekdayOf(d, firstDay));
    if (iv == QLatin1String("ww")) return qint64(WeekOfYear(d, firstDay));
    if (iv == QLatin1String("h")) return qint64(dt.time().hour());
    if (iv == QLatin1String("n")) return qint64(dt.time().minute());
    // Only "s" is left, as Interval has let no other code through.
    return qint64(dt.time().second());
}

QVariant DatePartFn(const Args& a)
{
    if (a[1].isNull())
        return {};
    return DatePartOf(Interval(a[0]), DateOrFail(a[1]), FirstDayArg(a, 2));
}

// Jet counts the interval boundaries crossed between the two dates.
QVariant DateDiffFn(const Args& a)
{
    if (a[1].isNull() || a[2].isNull())
        return {};
    const QString iv = Interval(a[0]);
    const QDateTime t1 = DateOrFail(a[1]), t2 = DateOrFail(a[2]);
    const QDate d1 = t1.date(), d2 = t2.date();
    // The time between does not matter: from December 31 to January 1 is one year.
    if (iv == QLatin1String("yyyy"))
        return qint64(d2.year() - d1.year());
    // Numbers the quarters through all years (year * 4 plus 0 to 3), so the difference is right
    // across a year's end. Months work likewise below.
    if (iv == QLatin1String("q"))
        return qint64((d2.year() * 4 + (d2.month() - 1) / 3) - (d1.year() * 4 + (d1.month() - 1) / 3));
    if (iv == QLatin1String("m"))
        return qint64((d2.year() * 12 + d2.month()) - (d1.year() * 12 + d1.month()));
    if (iv == QLatin1String("y") || iv == QLatin1String("d"))
        return qint64(d1.daysTo(d2));
    // Unlike "ww", this counts full spans of seven days from the first date and cuts the rest: 13
    // days give 1.
    if (iv == QLatin1String("w"))
        return qint64(d1.daysTo(d2) / 7);
    if (iv == QLatin1String("ww")) {
        // From a Saturday to the next day, weeks beginning on Sunday, the Saturday goes back 6
        // days and the Sunday stays put. That is 7 days apart, so the result is 1, where "w" gives
        // 0.
        const int firstDay = FirstDayArg(a, 3);
        // days back to the first day of each one's week, then whole weeks between
        const QDate w1 = d1.addDays(1 - WeekdayOf(d1, firstDay));
        const QDate w2 = d2.addDays(1 - WeekdayOf(d2, firstDay));
        return qint64(w1.daysTo(w2) / 7);
    }
    const qint64 s1 = SecondsSinceDayZero(t1), s2 = SecondsSinceDayZero(t2);
    // Each side is brought down to its own hour before subtracting, so 10:59 to 11:01 is 1
    // although two minutes passed.
    if (iv == QLatin1String("h"))
        return FloorDiv(s2, 3600) - FloorDiv(s1, 3600);
    if (iv == QLatin1String("n"))
        return FloorDiv(s2, 60) - FloorDiv(s1, 60);
    return s2 - s1;
}

// Years, quarters, months and days move the date and keep the time of day; "y", "d" and "w" all
// add days. Hours, minutes and seconds are added as fractions of a day to the serial.
QVariant DateAddFn(const Args& a)
{
    if (AnyNull(a))
        return {};
    const QString iv = Interval(a[0]);
    // The count is cut, not rounded as WholeArg would: 1.9 adds 1.
    const double count = std::trunc(NumOrFail(a[1]));
    // The limit is four million days in seconds, more than the years 100 to 9999 span. It comes
    // before the cast, which would be undefined for a huge double.
    if (std::fabs(count) > 4.0e6 * 86400.0)
        InvalidCall();
    const qint64 n = qint64(count);
    // For the calendar units 120000 is ten thousand years in months, and it keeps n * 3 within an
    // int.
    if ((iv == QLatin1String("yyyy") || iv == QLatin1String("q") || iv == QLatin1String("m")) && std::llabs(n) > 120000)
        InvalidCall();
    const QDateTime dt = DateOrFail(a[2]);
    QDateTime r;
    // Qt moves a day the target month lacks back to that month's last day, so January 31 plus one
    // month is the end of February.
    if (iv == QLatin1String("yyyy"))
        r = WallClock(dt.date().addYears(int(n)), dt.time());
    else if (iv == QLatin1String("q"))
        r = WallClock(dt.date().addMonths(int(n * 3)), dt.time());
    else if (iv == QLatin1String("m"))
        r = WallClock(dt.date().addMonths(int(n)), dt.time());
    else if (iv == QLatin1String("ww"))
        r = WallClock(dt.date().addDays(n * 7), dt.time());
    else if (iv == QLatin1String("y") || iv == QLatin1String("d") || iv == QLatin1String("w"))
        r = WallClock(dt.date().addDays(n), dt.time());
    else
        r = FromSerial(ToSerial(dt) + double(n) / (iv == QLatin1String("h") ? 24.0 : iv == QLatin1String("n") ? 1440.0 : 86400.0));
    // Years 100 to 9999 are the range kept for built dates here and in DateSerialFn.
    if (!r.isValid() || r.date().year() < 100 || r.date().year() > 9999)
        InvalidCall();
    return r;
}

QVariant DateSerialFn(const Args& a)
{
    if (AnyNull(a))
        return {};
    // Short years are completed with a turn at 30: 29 becomes 2029 and 30 becomes 1930.
    qint64 y = WholeArg(a[0]);
    if (y >= 0 && y < 30)
        y += 2000;
    else if (y >= 30 && y < 100)
        y += 1900;
    const qint64 m = WholeArg(a[1]), d = WholeArg(a[2]);
    // Bounds the parts before they are cast to int and given to the date arithmetic. Month and day
    // may still lie outside the calendar.
    if (y < 100 || y > 9999 || std::llabs(m) > 120000 || std::llabs(d) > 4000000)
        InvalidCall();
    // Starts from January 1 and shifts, so odd parts carry over: (2024, 14, 0) goes 13 months on
    // to 2025-02-01, then back one day to 2025-01-31. The months move from a first of the month,
    // so no day is clipped.
    const QDate date = QDate(int(y), 1, 1).addMonths(int(m - 1)).addDays(d - 1);
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        InvalidCall();
    return WallClock(date);
}

QVariant TimeSerialFn(const Args& a)
{
    if (AnyNull(a))
        return {};
    // Parts may be negative or over their usual range: (1, -15, 0) is 3600 - 900 = 2700 seconds,
    // the serial 0.03125. Doubles keep large hours from overflowing.
    const double secs = double(WholeArg(a[0])) * 3600 + double(WholeArg(a[1])) * 60 + double(WholeArg(a[2]));
    const QDateTime r = FromSerial(secs / 86400.0);
    if (!r.isValid())
        InvalidCall();
    return r;
}

QVariant DateValueFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    return WallClock(DateOrFail(a[0]).date());
}

// A time alone is stored on 1899-12-30, day zero of the serials, and TimeFn does the same.
QVariant TimeValueFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    return WallClock(QDate(1899, 12, 30), DateOrFail(a[0]).time());
}

// Part is fixed at compile time, so each field gets a plain function whose address fits Entry::fn.
// The numbers 0 to 5 must match the rows in Entries.
template <int Part>
QVariant DateField(const Args& a)
{
    if (a[0].isNull())
        return {};
    const QDateTime dt = DateOrFail(a[0]);
    switch (Part) {
    case 0: return qint64(dt.date().year());
    case 1: return qint64(dt.date().month());
    case 2: return qint64(dt.date().day());
    case 3: return qint64(dt.time().hour());
    case 4: return qint64(dt.time().minute());
    default: return qint64(dt.time().second());
    }
}

QVariant WeekdayFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    return qint64(WeekdayOf(DateOrFail(a[0]).date(), FirstDayArg(a, 1)));
}

// Cuts the milliseconds, so the value holds whole seconds. The clock is read once, so the date and
// time belong to the same instant.
QVariant NowFn(const Args&)
{
    const QDateTime now = Now();
    return WallClock(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

QVariant DateFn(const Args&)
{
    return WallClock(Now().date());
}

QVariant TimeFn(const Args&)
{
    const QTime t = Now().time();
    return WallClock(QDate(1899, 12, 30), QTime(t.hour(), t.minute(), t.second()));
}

// ---- text -------------------------------------------------------------------

qint64 CountArg(const QVariant& v)
{
    const qint64 n = WholeArg(v);
    // The upper bound lets callers cast the count to int.
    if (n < 0 || n > std::numeric_limits<int>::max())
        InvalidCall();
    return n;
}

// The length of a text a function is asked to build (Space, String).
qint64 TextLengthArg(const QVariant& v)
{
    // A negative count is an invalid call, a count over the cap gets its own message. Both are
    // settled before memory is taken.
    const qint64 n = CountArg(v);
    if (n > MaxBuiltText)
        TooLong();
    return n;
}

// A count past the end gives the whole text. A null text gives null, but a null count is a
// mismatch, since WholeArg needs a number.
QVariant LeftFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    return Text(a[0]).left(int(CountArg(a[1])));
}

QVariant RightFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    return Text(a[0]).right(int(CountArg(a[1])));
}

// Positions count from 1, hence the start - 1. A missing or null length takes the rest of the
// text.
QVariant MidFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    const qint64 start = WholeArg(a[1]);
    if (start < 1 || start > std::numeric_limits<int>::max())
        InvalidCall();
    const QString s = Text(a[0]);
    if (a.size() < 3 || a[2].isNull())
        return s.mid(int(start - 1));
    return s.mid(int(start - 1), int(CountArg(a[2])));
}

QVariant InStrFn(const Args& a)
{
    // InStr([start,] text, find[, compare]); compare 0 is binary, else case-blind.
    size_t i = 0;
    qint64 start = 1;
    // With three or more arguments the first is the start, so the two texts move up by one.
    // Compare is therefore only read in the form with four.
    if (a.size() >= 3) {
        if (a[0].isNull())
            return {};
        start = WholeArg(a[0]);
        if (start < 1)
            InvalidCall();
        i = 1;
    }
    if (a[i].isNull() || a[i + 1].isNull())
        return {};
    const bool binary = a.size() == 4 && !a[3].isNull() && WholeArg(a[3]) == 0;
    const QString text = Text(a[i]);
    const QString find = Text(a[i + 1]);
    // Comes before the test for an empty find, so looking for nothing past the end gives 0, not
    // the start.
    if (start > text.size())
        return qint64(0);
    if (find.isEmpty())
        return start;
    // indexOf counts from 0 and gives -1 when nothing is found, so adding 1 yields Jet's position
    // or 0. Finding "a" in "abcabc" from 3 searches from index 2, hits index 3 and returns 4.
    return qint64(text.indexOf(find, int(start - 1), binary ? Qt::CaseSensitive : Qt::CaseInsensitive) + 1);
}

QVariant UCaseFn(const Args& a) { return a[0].isNull() ? QVariant() : QVariant(Text(a[0]).toUpper()); }
QVariant LCaseFn(const Args& a) { return a[0].isNull() ? QVariant() : QVariant(Text(a[0]).toLower()); }
QVariant LenFn(const Args& a) { return a[0].isNull() ? QVariant() : QVariant(qint64(Text(a[0]).size())); }

// Strips only the space character; tabs and line breaks stay, which QString::trimmed would take.
// Text made of spaces ends with b equal to e, giving an empty text.
QString TrimSpaces(const QString& s, bool left, bool right)
{
    int b = 0, e = int(s.size());
    while (left && b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (right && e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

QVariant TrimFn(const Args& a) { return a[0].isNull() ? QVariant() : QVariant(TrimSpaces(Text(a[0]), true, true)); }
QVariant LTrimFn(const Args& a) { return a[0].isNull() ? QVariant() : QVariant(TrimSpaces(Text(a[0]), true, false)); }
QVariant RTrimFn(const Args& a) { return a[0].isNull() ? QVariant() : QVariant(TrimSpaces(Text(a[0]), false, true)); }

// Val reads the number at the start of a text, blanks ignored: "12abc" is 12.
QVariant ValFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    // Numbers come back unchanged, with their type.
    if (a[0].typeId() != QMetaType::QString)
        return a[0];
    // Takes the raw text, not Text(), so a stored date gives its year: reading stops at the first
    // dash.
    QString s = a[0].toString();
    // Blanks inside the number go as well: "1 2" reads as 12.
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\t'));
    // Reads hexadecimal: "&H1F" is 31. No digits, or more than a qint64 holds, gives 0.
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        int n = 2;
        while (n < s.size() && isxdigit(s[n].toLatin1()))
            ++n;
        bool ok = false;
        const qlonglong v = s.mid(2, n - 2).toLongLong(&ok, 16);
        return ok ? QVariant(qint64(v)) : QVariant(qint64(0));
    }
    int n = 0;
    if (n < s.size() && (s[n] == QLatin1Char('+') || s[n] == QLatin1Char('-')))
        ++n;
    while (n < s.size() && s[n].isDigit())
        ++n;
    if (n < s.size() && s[n] == QLatin1Char('.')) {
        ++n;
        while (n < s.size() && s[n].isDigit())
            ++n;
    }
    // An exponent counts only if a digit follows: "1e3x" is 1000, while "12e" keeps n before the
    // letter and is 12.
    if (n < s.size() && (s[n] == QLatin1Char('e') || s[n] == QLatin1Char('E'))) {
        int m = n + 1;
        if (m < s.size() && (s[m] == QLatin1Char('+') || s[m] == QLatin1Char('-')))
            ++m;
        if (m < s.size() && s[m].isDigit()) {
            while (m < s.size() && s[m].isDigit())
                ++m;
            n = m;
        }
    }
    bool ok = false;
    const double v = s.left(n).toDouble(&ok);
    // Text that does not begin with a number gives 0 and not an error, unlike NumOrFail.
    return ok ? v : 0.0;
}

QVariant CStrFn(const Args& a) { return a[0].isNull() ? QVariant() : QVariant(Text(a[0])); }

QVariant CLngFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    const double r = detail::RoundHalfEven(NumOrFail(a[0]));
    if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        Overflow();
    return qint64(r);
}

// The range is tested after the rounding, as in CLngFn: 32767.4 gives 32767, while 32767.6 rounds
// to 32768 and overflows.
QVariant CIntFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    const double r = detail::RoundHalfEven(NumOrFail(a[0]));
    if (r < -32768 || r > 32767)
        Overflow();
    return qint64(r);
}

QVariant CDblFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    return IsStorageDate(a[0]) ? ToSerial(DateOrFail(a[0])) : NumOrFail(a[0]); // a date gives its serial
}

// Goes through float and then seven significant digits, which drops the tail float leaves when
// widened: 0.1 would come out as about 0.1000000015, and stays 0.1.
QVariant CSngFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    return QString::number(double(float(NumOrFail(a[0]))), 'g', 7).toDouble();
}

// Keeps four decimals: 1.23456 becomes 12345.6, rounds to 12346 and returns 1.2346.
QVariant CCurFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    return detail::RoundHalfEven(NumOrFail(a[0]) * 10000.0) / 10000.0;
}

QVariant CBoolFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    // Words are tried first. Other text must be numeric, so "0" is false and "maybe" a mismatch.
    if (a[0].typeId() == QMetaType::QString) {
        const QString t = a[0].toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("on"))
            return qint64(-1);
        if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("off"))
            return qint64(0);
    }
    return qint64(NumOrFail(a[0]) != 0 ? -1 : 0);
}

QVariant CDateFn(const Args& a) { return a[0].isNull() ? QVariant() : QVariant(DateOrFail(a[0])); }

// A number that is not negative gets a space where the sign would stand: 5 gives " 5", -5 gives
// "-5".
QVariant StrFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    const double x = NumOrFail(a[0]);
    const QString s = detail::GeneralNumber(x);
    return x >= 0 ? QLatin1Char(' ') + s : s;
}

// Int goes down and Fix goes toward zero: for -2.5 they give -3 and -2.
QVariant IntFn(const Args& a) { return a[0].isNull() ? QVariant() : Number(std::floor(NumOrFail(a[0]))); }
QVariant FixFn(const Args& a) { return a[0].isNull() ? QVariant() : Number(std::trunc(NumOrFail(a[0]))); }

QVariant AbsFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    // The lowest qint64 has no positive counterpart, so it goes on to the double path.
    if (a[0].typeId() == QMetaType::LongLong && a[0].toLongLong() != std::numeric_limits<qint64>::min())
        return std::llabs(a[0].toLongLong());
    return std::fabs(NumOrFail(a[0]));
}

QVariant SgnFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    const double x = NumOrFail(a[0]);
    return qint64(x > 0 ? 1 : x < 0 ? -1 : 0);
}

QVariant SqrFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    const double x = NumOrFail(a[0]);
    if (x < 0)
        InvalidCall();
    return std::sqrt(x);
}

QVariant RoundFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    const qint64 places = a.size() > 1 && !a[1].isNull() ? WholeArg(a[1]) : 0;
    if (places < 0 || places > 15)
        InvalidCall();
    // Whole numbers have no decimals to round. They return unchanged, but only after places has
    // been checked.
    if (a[0].typeId() == QMetaType::LongLong)
        return a[0];
    const double scale = std::pow(10.0, double(places));
    // Scales up, rounds and scales back: 3.14159 to 2 places goes 314.159, 314, 3.14.
    return detail::RoundHalfEven(NumOrFail(a[0]) * scale) / scale;
}

QVariant SpaceFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    return QString(int(TextLengthArg(a[0])), QLatin1Char(' '));
}

// Repeats one character: text gives its first, so (3, "ab") is "aaa". A number is a character code
// taken modulo 256, so 321 is 65, "A".
QVariant StringFn(const Args& a)
{
    if (AnyNull(a))
        return {};
    const qint64 n = TextLengthArg(a[0]);
    QChar c;
    if (a[1].typeId() == QMetaType::QString) {
        const QString s = a[1].toString();
        if (s.isEmpty())
            InvalidCall();
        c = s[0];
    } else {
        const qint64 code = WholeArg(a[1]);
        c = QChar(char16_t(code & 0xFF));
    }
    return QString(int(n), c);
}

QVariant ChrFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    const qint64 code = WholeArg(a[0]);
    if (code < 0 || code > 0xFFFF)
        InvalidCall();
    return QString(QChar(char16_t(code)));
}

// Gives the UTF-16 code of the first character, the inverse of ChrFn for codes up to 0xFFFF.
QVariant AscFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    const QString s = Text(a[0]);
    if (s.isEmpty())
        InvalidCall();
    return qint64(s[0].unicode());
}

// Answers null with 0 instead of null, as IsNumericFn does. A number is no date here, although
// DateOrFail would accept it as a serial.
QVariant IsDateFn(const Args& a)
{
    if (a[0].isNull())
        return qint64(0);
    if (a[0].typeId() != QMetaType::QString)
        return qint64(0);
    return qint64(detail::StorageToDate(a[0].toString().trimmed()) ? -1 : 0);
}

QVariant IsNumericFn(const Args& a)
{
    if (a[0].isNull())
        return qint64(0);
    return qint64(Num(a[0]) ? -1 : 0);
}

QVariant FormatFn(const Args& a)
{
    if (a[0].isNull())
        return {};
    QVariant v = a[0];
    // Turned into a QDateTime so that Format gets a date and not a text.
    if (IsStorageDate(v))
        v = *detail::StorageToDate(v.toString());
    const QString fmt = a.size() > 1 && !a[1].isNull() ? Text(a[1]) : QString();
    return Format(v, fmt);
}

// ---- registration -----------------------------------------------------------

struct Entry {
    const char* name;
    QVariant (*fn)(const Args&);
    // CallEntry holds every call to these bounds. A function may therefore index arguments below
    // minArgs freely, and must check the size for those above, as MidFn does.
    int minArgs;
    int maxArgs;
    // False for functions that read the clock, so SQLite does not treat their results as fixed by
    // their arguments.
    bool deterministic;
};

// Each row's address is given to SQLite as user data, so the table must live as long as the
// connections that use it, which its static storage ensures.
const Entry Entries[] = {
    {"jet_concat", Concat, 1, 127, true},
    {"jet_add", Add, 2, 2, true},
    {"jet_sub", Subtract, 2, 2, true},
    {"jet_div", Divide, 2, 2, true},
    {"jet_intdiv", IntDivide, 2, 2, true},
    {"jet_mod", Modulo, 2, 2, true},
    {"jet_pow", Power, 2, 2, true},
    {"jet_format", FormatFn, 1, 2, true},
    {"jet_datevalue", DateValueFn, 1, 1, true},
    {"jet_timevalue", TimeValueFn, 1, 1, true},
    {"jet_date", DateFn, 0, 0, false},
    {"jet_now", NowFn, 0, 0, false},
    {"jet_time", TimeFn, 0, 0, false},
    {"jet_year", DateField<0>, 1, 1, true},
    {"jet_month", DateField<1>, 1, 1, true},
    {"jet_day", DateField<2>, 1, 1, true},
    {"jet_hour", DateField<3>, 1, 1, true},
    {"jet_minute", DateField<4>, 1, 1, true},
    {"jet_second", DateField<5>, 1, 1, true},
    {"jet_weekday", WeekdayFn, 1, 2, true},
    {"jet_datepart", DatePartFn, 2, 4, true},
    {"jet_datediff", DateDiffFn, 3, 5, true},
    {"jet_dateadd", DateAddFn, 3, 3, true},
    {"jet_dateserial", DateSerialFn, 3, 3, true},
    {"jet_timeserial", TimeSerialFn, 3, 3, true},
    {"jet_left", LeftFn, 2, 2, true},
    {"jet_right", RightFn, 2, 2, true},
    {"jet_mid", MidFn, 2, 3, true},
    {"jet_instr", InStrFn, 2, 4, true},
    {"jet_ucase", UCaseFn, 1, 1, true},
    {"jet_lcase", LCaseFn, 1, 1, true},
    {"jet_len", LenFn, 1, 1, true},
    {"jet_trim", TrimFn, 1, 1, true},
    {"jet_ltrim", LTrimFn, 1, 1, true},
    {"jet_rtrim", RTrimFn, 1, 1, true},
    {"jet_val", ValFn, 1, 1, true},
    {"jet_cstr", CStrFn, 1, 1, true},
    {"jet_clng", CLngFn, 1, 1, true},
    {"jet_cint", CIntFn, 1, 1, true},
    {"jet_cdbl", CDblFn, 1, 1, true},
    {"jet_csng", CSngFn, 1, 1, true},
    {"jet_ccur", CCurFn, 1, 1, true},
    {"jet_cbool", CBoolFn, 1, 1, true},
    {"jet_cdate", CDateFn, 1, 1, true},
    {"jet_str", StrFn, 1, 1, true},
    {"jet_int", IntFn, 1, 1, true},
    {"jet_fix", FixFn, 1, 1, true},
    {"jet_abs", AbsFn, 1, 1, true},
    {"jet_sgn", SgnFn, 1, 1, true},
    {"jet_sqr", SqrFn, 1, 1, true},
    {"jet_round", RoundFn, 1, 2, true},
    {"jet_space", SpaceFn, 1, 1, true},
    {"jet_string", StringFn, 2, 2, true},
    {"jet_chr", ChrFn, 1, 1, true},
    {"jet_asc", AscFn, 1, 1, true},
    {"jet_isdate", IsDateFn, 1, 1, true},
    {"jet_isnumeric", IsNumericFn, 1, 1, true},
};

// The one callback behind every row of Entries; the user data says which row was called.
void CallEntry(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const auto* e = static_cast<const Entry*>(sqlite3_user_data(ctx));
    // The rows are registered with -1, any number of arguments, so the count has to be checked
    // here.
    if (argc < e->minArgs || argc > e->maxArgs) {
        sqlite3_result_error(ctx, "Wrong number of arguments used with function in query expression.", -1);
        return;
    }
    try {
        Args args;
        args.reserve(size_t(argc));
        for (int i = 0; i < argc; ++i)
            args.push_back(FromSqlite(argv[i]));
        SetResult(ctx, e->fn(args));
    } catch (const FunctionError& ex) {
        sqlite3_result_error(ctx, ex.text.toUtf8().constData(), -1);
    } catch (const std::exception& ex) {
        sqlite3_result_error(ctx, ex.what(), -1);
    }
}

// First and Last: the first and the last value of a group in row order.
template <bool Last>
void FirstLastStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1)
        return;
    // SQLite hands out zeroed memory on a group's first row and the same memory after that, so a
    // null slot means no value yet.
    auto** slot = static_cast<sqlite3_value**>(sqlite3_aggregate_context(ctx, sizeof(sqlite3_value*)));
    if (!slot)
        return;
    // First keeps what it has. A null in the first row counts as a value, since its copy is a
    // non-null pointer.
    if (*slot && !Last)
        return;
    // Last frees the earlier copy; on the first row the slot is null, which sqlite3_value_free
    // ignores. The duplicate is needed because argv is valid only during this call.
    sqlite3_value_free(*slot);
    *slot = sqlite3_value_dup(argv[0]);
}

void FirstLastFinal(sqlite3_context* ctx)
{
    // Size 0 asks for existing memory without allocating, so a group without rows gives a null
    // pointer and a null result.
    auto** slot = static_cast<sqlite3_value**>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite copies the value into the result, so the slot's own copy can be freed right after.
    sqlite3_result_value(ctx, *slot);
    sqlite3_value_free(*slot);
    *slot = nullptr;
}

} // namespace

// Call it for each connection before running text that uses jet_* names, as SQLite keeps functions
// per connection.
void RegisterFunctions(sqlite3* handle)
{
    for (const Entry& e : Entries) {
        const int flags = SQLITE_UTF8 | (e.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(handle, e.name, -1, flags, const_cast<Entry*>(&e), CallEntry, nullptr, nullptr,
                                   nullptr);
    }
    // Registered apart from Entries because LikeFunction needs the context itself to keep its
    // compiled pattern.
    sqlite3_create_function_v2(handle, "jet_like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction,
                               nullptr, nullptr, nullptr);
    // The scalar callback is null and the step and final ones are set, which makes these
    // aggregates. Both share FirstLastFinal.
    sqlite3_create_function_v2(handle, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, FirstLastStep<false>,
                               FirstLastFinal, nullptr);
    sqlite3_create_function_v2(handle, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, FirstLastStep<true>,
                               FirstLastFinal, nullptr);
    RegisterGroupTally(handle);
    db::detail::RegisterTextCollation(handle);
}

// Gives C++ callers the same reading as jet_val, without a connection.
QVariant Val(const QVariant& value)
{
    return ValFn({value});
}

} // namespace db::jet
