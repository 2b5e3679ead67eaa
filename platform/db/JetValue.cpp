/*
 * Converts values between what callers hand over, what an SQLite column stores and the text Jet
 * would show. On the way in, ToStorage picks a rule by column type, reduces numbers, dates and
 * text through NumberOf or ParseDate, and throws on a mismatch or overflow. On the way out,
 * FromStorage and ToJetText use the same helpers but fall back to the value as it stands when it
 * does not fit its column. Dates pass through WallClock, so that a date and time is a plain
 * reading with no zone, and ToSerial and FromSerial map it to Jet's day count. The functions keep
 * no state beyond constants and patterns built on first use.
 */
#include "JetValue.h"

#include "DbError.h"
#include "JetValueDetail.h"

#include <QByteArray>
#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <limits>

namespace db::jet {

namespace {

constexpr int NumericFieldOverflow = 3349;

// Serial 0 in Jet's day count. A time without a date is placed on this day, so its serial is the
// bare fraction of a day.
const QDate& DayZero()
{
    static const QDate zero(1899, 12, 30);
    return zero;
}

// Marked noreturn so that a case in ToStorage can end with this call and neither return a value
// nor fall into the next case.
[[noreturn]] void ThrowMismatch()
{
    throw Error(err::DataTypeMismatch, QStringLiteral("Data type mismatch in criteria expression."));
}

[[noreturn]] void ThrowOverflow()
{
    throw Error(NumericFieldOverflow, QStringLiteral("Numeric field overflow."));
}

// Returns 1 to 12, or 0 when the word is no month. Case is ignored, and only the full name, its
// first three letters or "sept" count: "Mar" gives 3, but "janu" gives 0.
int MonthFromName(const QString& word)
{
    static const char* const names[] = {"january", "february", "march", "april", "may", "june", "july",
                                        "august", "september", "october", "november", "december"};
    const QString w = word.toLower();
    if (w.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        const QString name = QString::fromLatin1(names[i]);
        if (name == w || name.left(3) == w || (i == 8 && w == QLatin1String("sept")))
            return i + 1;
    }
    return 0;
}

// Takes the full name or its first three letters in any case. ParseDate asks this before it drops
// a leading word, because "March 5" also starts with a word and must keep it.
bool IsDayName(const QString& word)
{
    static const char* const names[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    const QString w = word.toLower();
    for (const char* n : names) {
        const QString name = QString::fromLatin1(n);
        if (name == w || name.left(3) == w)
            return true;
    }
    return false;
}

// Works on the digits as typed, since their number decides: one or two digits fall in 1930 to
// 2029, so "29" is 2029 and "30" is 1930, while three or four digits are the year itself.
int ExpandYear(const QString& digits)
{
    const int y = digits.toInt();
    if (digits.size() <= 2)
        return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

// "h:mm[:ss] [AM|PM]" or "h AM"; the whole text must be the time.
std::optional<QTime> ParseTime(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{1,2})(?::(\d{1,2})(?::(\d{1,2}))?)?\s*([ap]m?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const bool hasMinutes = m.capturedLength(2) > 0;
    const QString ampm = m.captured(4).toLower();
    if (!hasMinutes && ampm.isEmpty())
        return std::nullopt; // a bare number is no time
    int h = m.captured(1).toInt();
    const int mi = hasMinutes ? m.captured(2).toInt() : 0;
    const int s = m.capturedLength(3) ? m.captured(3).toInt() : 0;
    // Twelve-hour clock: 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15. An hour above 12
    // with a marker, such as "14:30 PM", is refused.
    if (!ampm.isEmpty()) {
        if (h > 12)
            return std::nullopt;
        if (ampm.startsWith(QLatin1Char('p')) && h < 12)
            h += 12;
        else if (ampm.startsWith(QLatin1Char('a')) && h == 12)
            h = 0;
    }
    if (h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return QTime(h, mi, s);
}

// The lower bound matches the first year of Jet's dates. Text with a year below 100 has normally
// been widened by ExpandYear, but the ISO form takes its four digits literally, so "0026-01-01" is
// refused here.
std::optional<QDate> MakeDate(int y, int m, int d)
{
    if (y < 100 || y > 9999 || !QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

// The date part of a text; rest receives what follows it.
std::optional<QDate> ParseDatePart(const QString& text, QString& rest)
{
    using RE = QRegularExpression;
    // The second separator must repeat the first, so "3/5-2026" does not match. The lookahead
    // makes the date end at a space, a T or the end of the text, which leaves the time for the
    // caller.
    static const RE numeric(QStringLiteral(R"(^(\d{1,2})([/-])(\d{1,2})(?:\2(\d{1,4}))?(?=$|[\sT]))"));
    static const RE iso(QStringLiteral(R"(^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?=$|[\sT]))"));
    // The year is optional, and the lookahead keeps a time from being taken for it: in "5 Mar
    // 10:30" the "10" is followed by a colon, so the match backs up and leaves "10:30" in rest.
    static const RE dayMonth(QStringLiteral(R"(^(\d{1,2})[-\s]([a-z]{3,})\.?(?:[-\s,]+(\d{2,4}))?(?=$|\s))"),
                             RE::CaseInsensitiveOption);
    static const RE monthDay(QStringLiteral(R"(^([a-z]{3,})\.?[-\s](\d{1,2})(?:(?:,\s*|[-\s]+)(\d{2,4}))?(?=$|\s))"),
                             RE::CaseInsensitiveOption);
    // Used when the text gives no year, so "3/5" means March 5 of the current year. It is read on
    // each call, unlike the patterns, because the year can change while the program runs.
    const int thisYear = Now().date().year();

    if (auto m = iso.match(text); m.hasMatch()) {
        rest = text.mid(m.capturedEnd());
        return MakeDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    if (auto m = numeric.match(text); m.hasMatch()) {
        rest = text.mid(m.capturedEnd());
        int mo = m.captured(1).toInt();
        int d = m.captured(3).toInt();
        const int y = m.capturedLength(4) ? ExpandYear(m.captured(4)) : thisYear;
        // Month first is the normal reading, so 3/5/2026 is March 5. The swap happens only when
        // the first number cannot be a month and the second can; 13/13/2026 stays as it is and
        // MakeDate refuses it.
        if (mo > 12 && d <= 12)
            std::swap(mo, d); // Jet reads 31/12/2026 as the only date it can be
        return MakeDate(y, mo, d);
    }
    if (auto m = dayMonth.match(text); m.hasMatch()) {
        const int mo = MonthFromName(m.captured(2));
        if (mo == 0)
            return std::nullopt;
        rest = text.mid(m.capturedEnd());
        const int y = m.capturedLength(3) ? ExpandYear(m.captured(3)) : thisYear;
        return MakeDate(y, mo, m.captured(1).toInt());
    }
    if (auto m = monthDay.match(text); m.hasMatch()) {
        const int mo = MonthFromName(m.captured(1));
        if (mo == 0)
            return std::nullopt;
        rest = text.mid(m.capturedEnd());
        const int y = m.capturedLength(3) ? ExpandYear(m.captured(3)) : thisYear;
        return MakeDate(y, mo, m.captured(2).toInt());
    }
    return std::nullopt;
}

QString Trimmed(const QVariant& v)
{
    return v.toString().trimmed();
}

// Bool is left out on purpose: QVariant would turn true into 1, while Jet's True is -1. Callers
// handle it separately or let NumberOf do so.
bool IsNumberType(QMetaType::Type t)
{
    switch (t) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsWholeType(QMetaType::Type t)
{
    return IsNumberType(t) && t != QMetaType::Double && t != QMetaType::Float;
}

// Brings the three Qt date types to one form. A lone time lands on day zero, so 06:00 has the
// serial 0.25. Text and numbers give nullopt here; DateOf reads those.
std::optional<QDateTime> AsDateTime(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return WallClock(v.toDateTime());
    case QMetaType::QDate:
        return WallClock(v.toDate());
    case QMetaType::QTime:
        return WallClock(DayZero(), v.toTime());
    default:
        return std::nullopt;
    }
}

// A number given for a column: bool → -1/0, dates → serial, text parsed.
std::optional<double> NumberOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    if (IsNumberType(static_cast<QMetaType::Type>(v.typeId())))
        return v.toDouble();
    if (auto dt = AsDateTime(v))
        return ToSerial(*dt);
    if (v.typeId() == QMetaType::QString)
        return detail::ParseNumber(v.toString());
    return std::nullopt;
}

// FromSerial reports a serial outside Jet's range with an invalid QDateTime. On the write path
// that has to become an error, or an empty text would be stored as the date.
QDateTime ValidSerial(double serial)
{
    const QDateTime dt = FromSerial(serial);
    if (!dt.isValid())
        ThrowOverflow();
    return dt;
}

qint64 WholeInRange(double x, qint64 low, qint64 high)
{
    const double r = detail::RoundHalfEven(x);
    if (!std::isfinite(r) || r < double(low) || r > double(high))
        ThrowOverflow();
    return qint64(r);
}

} // namespace

namespace detail {

double RoundHalfEven(double x)
{
    return std::nearbyint(x); // the default rounding mode rounds ties to even, as Jet's CLng and Round do
}

// Gives nullopt for text that is not wholly a number, so callers can try another reading or report
// a mismatch. Blank text is also no number, not zero.
std::optional<double> ParseNumber(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Jet's hexadecimal form: "&HFF" gives 255. Digits that do not fit a signed 64-bit integer are
    // refused.
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qlonglong v = t.mid(2).toLongLong(&ok, 16);
        return ok ? std::optional<double>(double(v)) : std::nullopt;
    }
    // Commas count only as full groups of three, so "1,234.5" gives 1234.5 and "1,23" is refused.
    // A dollar sign may follow the sign, as in "-$5".
    static const QRegularExpression re(
        QStringLiteral(R"(^([+-]?)\s*\$?\s*((?:\d{1,3}(?:,\d{3})+|\d*)(?:\.\d*)?)(?:[eE]([+-]?\d+))?$)"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QString mantissa = m.captured(2);
    mantissa.remove(QLatin1Char(','));
    // Each part of the pattern is optional, so a lone "+", "$" or "." also matches. Without a
    // digit in the mantissa there is no number.
    if (mantissa.isEmpty() || mantissa == QLatin1String("."))
        return std::nullopt;
    QString number = m.captured(1) + mantissa;
    if (m.capturedLength(3))
        number += QLatin1Char('e') + m.captured(3);
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Callers pass 7 digits for single and 15 for double precision, which hides binary noise: the sum
// of 0.1 and 0.2 prints as 0.3. The exponent is written with a capital, as in "1E+20".
QString GeneralNumber(double x, int precision)
{
    // Negative zero also equals 0, so this keeps it from printing as "-0".
    if (x == 0 || !std::isfinite(x))
        return QStringLiteral("0");
    QString s = QString::number(x, 'g', precision);
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0)
        s[e] = QLatin1Char('E');
    return s;
}

std::optional<QDateTime> StorageToDate(const QString& text)
{
    // Fast path for the stored form, then any form Jet reads.
    if (text.size() == 19 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')
        && text[10] == QLatin1Char(' ') && text[13] == QLatin1Char(':') && text[16] == QLatin1Char(':')) {
        // Read digit by digit: QDateTime::fromString with a format is slow
        // when a listing reads thousands of dates.
        auto number = [&text](int from, int count) {
            int n = 0;
            for (int i = from; i < from + count; ++i) {
                const char16_t c = text[i].unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                n = n * 10 + (c - u'0');
            }
            return n;
        };
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2));
        // Text of the right shape with an impossible field, such as month 13, goes on to
        // ParseDate, which refuses it too.
        if (date.isValid() && time.isValid())
            return WallClock(date, time);
    }
    return ParseDate(text);
}

// The lenient reader of dates: whatever is not a date gives nullopt and nothing is thrown. A
// number is taken as a serial.
std::optional<QDateTime> DateOf(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    if (auto dt = AsDateTime(v))
        return dt;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        // Text that reads as a number is not a date here, so digits held in a date column are
        // shown as they are. ToStorage differs: it takes such text as a serial.
        if (detail::ParseNumber(s))
            return std::nullopt;
        return StorageToDate(s.trimmed());
    }
    if (IsNumberType(static_cast<QMetaType::Type>(v.typeId()))) {
        const QDateTime dt = FromSerial(v.toDouble());
        return dt.isValid() ? std::optional<QDateTime>(dt) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace detail

// UTC serves as "no zone". It has no daylight saving, so any clock reading exists in it and day
// arithmetic does not shift. An invalid time becomes midnight; an invalid date gives an invalid
// result.
QDateTime WallClock(const QDate& date, const QTime& time)
{
    if (!date.isValid())
        return {};
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

QDateTime WallClock(const QDateTime& dateTime)
{
    // A value already in UTC counts as a finished reading and is returned unchanged, so applying
    // WallClock twice does no harm.
    if (dateTime.timeSpec() == Qt::UTC)
        return dateTime;
    // date() and time() keep the reading even where a local time is not
    // valid (the hour skipped in spring).
    return WallClock(dateTime.date(), dateTime.time());
}

// Takes the local clock's reading and relabels it. Asking Qt for the current UTC time would give a
// different hour in most zones.
QDateTime Now()
{
    return WallClock(QDateTime::currentDateTime());
}

QString StorageDate(const QDateTime& dateTime)
{
    // "yyyy-MM-dd HH:mm:ss" written by hand: Qt's formatter goes through
    // the calendar for every field, and every row written takes this road.
    const QDateTime reading = WallClock(dateTime);
    const QDate d = reading.date();
    const QTime t = reading.time();
    // The writer below handles exactly four year digits, so other years go to Qt's formatter. An
    // invalid date must leave here too, because its fields are 0 and would be written out as
    // digits.
    if (!d.isValid() || d.year() < 0 || d.year() > 9999)
        return reading.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    char text[20];
    const auto two = [&](int at, int v) {
        text[at] = char('0' + v / 10);
        text[at + 1] = char('0' + v % 10);
    };
    // The year goes out in two halves, since two() writes a value from 0 to 99: 2026 becomes 20
    // and 26. The fixed width makes stored dates sort as text in time order.
    two(0, d.year() / 100);
    two(2, d.year() % 100);
    text[4] = '-';
    two(5, d.month());
    text[7] = '-';
    two(8, d.day());
    text[10] = ' ';
    two(11, t.hour());
    text[13] = ':';
    two(14, t.minute());
    text[16] = ':';
    two(17, t.second());
    // The buffer has no terminating zero, so the length is passed. Milliseconds are dropped.
    return QString::fromLatin1(text, 19);
}

std::optional<QDateTime> ParseDate(const QString& input)
{
    QString text = input.simplified();
    if (text.isEmpty())
        return std::nullopt;

    // A leading day name, as Long Date writes it.
    static const QRegularExpression dayName(QStringLiteral(R"(^([a-z]+),?\s+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // "Thursday, March 5, 2026" goes on as "March 5, 2026". The day name is not checked against
    // the date.
    if (auto m = dayName.match(text); m.hasMatch() && IsDayName(m.captured(1)))
        text = text.mid(m.capturedEnd());

    // A time alone is tried first and lands on day zero: "10:30" becomes 1899-12-30 10:30.
    if (auto t = ParseTime(text))
        return WallClock(DayZero(), *t);

    QString rest;
    const auto date = ParseDatePart(text, rest);
    if (!date)
        return std::nullopt;
    rest = rest.trimmed();
    // A T joins date and time in the ISO form, as in "2026-03-05T10:30". A T with nothing after it
    // is refused.
    if (rest.startsWith(QLatin1Char('T'))) {
        rest = rest.mid(1);
        if (rest.isEmpty())
            return std::nullopt;
    }
    if (rest.isEmpty())
        return WallClock(*date);
    const auto time = ParseTime(rest);
    if (!time)
        return std::nullopt;
    return WallClock(*date, *time);
}

QDateTime FromSerial(double serial)
{
    // Jet's dates run from the year 100 to 9999.
    if (!std::isfinite(serial) || serial < -657434.0 || serial >= 2958466.0)
        return {};
    // The whole part chooses the day and the fraction counts forward from its midnight, even for
    // negative serials: -1.25 gives day -1 and 0.25 of a day, which is 1899-12-29 06:00. Rounding
    // to whole seconds absorbs the small error of the binary fraction.
    const double days = std::trunc(serial);
    double seconds = std::round(std::fabs(serial - days) * 86400.0);
    QDate date = DayZero().addDays(qint64(days));
    // A fraction just short of a full day can round up to 86400 seconds, which QTime would wrap to
    // midnight of the same day. The carry moves the date: 1.999999 becomes midnight of day 2.
    if (seconds >= 86400) {
        seconds -= 86400;
        date = date.addDays(serial < 0 ? -1 : 1);
    }
    return WallClock(date, QTime(0, 0).addSecs(int(seconds)));
}

// Mirrors FromSerial: before day zero the time is subtracted, so 1899-12-29 06:00 gives -1.25,
// while 1900-01-01 12:00 gives 2.5. Adding it on negative days would yield -0.75, which FromSerial
// reads as 18:00 on day zero.
double ToSerial(const QDateTime& dateTime)
{
    const qint64 days = DayZero().daysTo(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

// Gives the form a column of this type stores: whole numbers as qint64, fractions as double, dates
// as StorageDate text. An empty QVariant stands for Null.
QVariant ToStorage(const QVariant& value, FieldType type)
{
    const auto typeId = static_cast<QMetaType::Type>(value.typeId());
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        if (value.isNull())
            return {};
        return ToJetText(value);

    case FieldType::Boolean: {
        // Jet's Yes/No columns hold no Null, so Null becomes False. Blank text does too.
        if (value.isNull())
            return qint64(0);
        if (typeId == QMetaType::QString) {
            const QString t = Trimmed(value).toLower();
            if (t.isEmpty() || t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("off"))
                return qint64(0);
            if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("on"))
                return qint64(-1);
        }
        // Other text must be a number, and anything but zero is stored as -1: "5" gives -1, while
        // "maybe" is a mismatch.
        const auto n = NumberOf(value);
        if (!n)
            ThrowMismatch();
        return qint64(*n != 0 ? -1 : 0);
    }

    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long: {
        if (value.isNull() || (typeId == QMetaType::QString && Trimmed(value).isEmpty()))
            return {};
        // Whole numbers are compared as integers, with no detour through double. Unsigned 64-bit
        // values are kept out because toLongLong could wrap a huge one to a negative number that
        // passes the range checks.
        if (IsWholeType(typeId) && typeId != QMetaType::ULongLong) {
            const qint64 v = value.toLongLong();
            if (type == FieldType::Long && (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()))
                ThrowOverflow();
            if (type == FieldType::Integer && (v < -32768 || v > 32767))
                ThrowOverflow();
            if (type == FieldType::Byte && (v < 0 || v > 255))
                ThrowOverflow();
            return v;
        }
        const auto n = NumberOf(value);
        if (!n)
            ThrowMismatch();
        if (type == FieldType::Byte)
            return WholeInRange(*n, 0, 255);
        if (type == FieldType::Integer)
            return WholeInRange(*n, -32768, 32767);
        return WholeInRange(*n, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    }

    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double: {
        if (value.isNull() || (typeId == QMetaType::QString && Trimmed(value).isEmpty()))
            return {};
        const auto n = NumberOf(value);
        if (!n || !std::isfinite(*n))
            ThrowMismatch();
        // Currency keeps four decimals: 1.23456 becomes 12345.6, rounds to 12346 and is stored as
        // 1.2346.
        if (type == FieldType::Currency)
            return detail::RoundHalfEven(*n * 10000.0) / 10000.0;
        if (type == FieldType::Single) {
            // Checked before the cast, because converting a double beyond float's range is
            // undefined.
            if (std::fabs(*n) > std::numeric_limits<float>::max())
                ThrowOverflow();
            // Going through seven digits of text removes the tail a float shows when widened: 0.1
            // would otherwise be stored as 0.10000000149 and would not equal the literal 0.1.
            return QString::number(double(float(*n)), 'g', 7).toDouble();
        }
        return *n;
    }

    case FieldType::Date: {
        if (value.isNull() || (typeId == QMetaType::QString && Trimmed(value).isEmpty()))
            return {};
        if (auto dt = AsDateTime(value))
            return StorageDate(*dt);
        if (typeId == QMetaType::QString) {
            // The date reading comes first, and only text that is no date is tried as a serial:
            // "46086" is stored as 2026-03-05 00:00:00. A number out of range overflows, while
            // unreadable text is a mismatch.
            if (auto dt = ParseDate(value.toString()))
                return StorageDate(*dt);
            if (auto n = detail::ParseNumber(value.toString()))
                return StorageDate(ValidSerial(*n));
            ThrowMismatch();
        }
        if (IsNumberType(typeId))
            return StorageDate(ValidSerial(value.toDouble()));
        ThrowMismatch();
    }

    case FieldType::Binary:
    case FieldType::LongBinary:
        if (value.isNull())
            return {};
        if (typeId == QMetaType::QByteArray)
            return value;
        if (typeId == QMetaType::QString)
            return value.toString().toUtf8();
        ThrowMismatch();
    }
    return value;
}

// SQLite lets a column hold values of other types, so the conversion goes by what was actually
// stored. A value that cannot be read as the column's type is handed back as it is.
QVariant FromStorage(const QVariant& stored, FieldType type)
{
    if (stored.isNull())
        return {};
    const auto typeId = static_cast<QMetaType::Type>(stored.typeId());
    switch (type) {
    case FieldType::Date:
        if (typeId == QMetaType::QString) {
            if (auto dt = detail::StorageToDate(stored.toString()))
                return *dt;
            return stored;
        }
        if (IsNumberType(typeId)) {
            const QDateTime dt = FromSerial(stored.toDouble());
            return dt.isValid() ? QVariant(dt) : stored;
        }
        return stored;
    case FieldType::Boolean: {
        const auto n = NumberOf(stored);
        if (!n)
            return stored;
        // Any nonzero number reads as -1, so callers can compare with Jet's True even if the row
        // holds 1.
        return qint64(*n != 0 ? -1 : 0);
    }
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        if (IsWholeType(typeId))
            return stored.toLongLong();
        // Rounds ties to even, as ToStorage does, so a stored 2.5 reads as 2. No column range is
        // checked on reading.
        if (auto n = NumberOf(stored))
            return qint64(detail::RoundHalfEven(*n));
        return stored;
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double:
        if (auto n = NumberOf(stored))
            return *n;
        return stored;
    case FieldType::Text:
    case FieldType::Memo:
        if (typeId == QMetaType::QString)
            return stored;
        return ToJetText(stored);
    case FieldType::Binary:
    case FieldType::LongBinary:
        return stored.toByteArray();
    }
    return stored;
}

QString ToJetText(const QVariant& value)
{
    if (value.isNull())
        return {};
    const auto typeId = static_cast<QMetaType::Type>(value.typeId());
    if (typeId == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (auto dt = AsDateTime(value))
        return Format(*dt, QStringLiteral("General Date"));
    // A float widened to double shows digits it never had, so it is cut at 7: 0.1 prints as "0.1"
    // and not as "0.100000001490116".
    if (typeId == QMetaType::Float)
        return detail::GeneralNumber(value.toDouble(), 7);
    if (typeId == QMetaType::Double)
        return detail::GeneralNumber(value.toDouble(), 15);
    if (IsWholeType(typeId))
        return QString::number(value.toLongLong());
    if (typeId == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// The column type is needed because storage loses it: a stored -1 must show as "True" in a Yes/No
// column but as "-1" in a Long. A value that does not fit its type leaves the switch and is shown
// by its own type.
QString ToJetText(const QVariant& value, FieldType type)
{
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::Boolean:
        if (auto n = NumberOf(value))
            return *n != 0 ? QStringLiteral("True") : QStringLiteral("False");
        break;
    case FieldType::Date:
        // DateOf is used because stored dates arrive as text, which AsDateTime does not read.
        if (auto dt = detail::DateOf(value))
            return Format(*dt, QStringLiteral("General Date"));
        break;
    case FieldType::Single:
        if (auto n = NumberOf(value))
            return detail::GeneralNumber(*n, 7);
        break;
    case FieldType::Currency:
    case FieldType::Double:
        if (auto n = NumberOf(value))
            return detail::GeneralNumber(*n, 15);
        break;
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        if (IsNumberType(static_cast<QMetaType::Type>(value.typeId())))
            return detail::GeneralNumber(value.toDouble(), 15);
        break;
    default:
        break;
    }
    return ToJetText(value);
}

} // namespace db::jet
