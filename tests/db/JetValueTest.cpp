// Jet's value semantics: reading dates, storing values for a column type,
// reading them back, and Jet's text forms.

#include "db/DbError.h"
#include "db/JetValue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <gtest/gtest.h>

using db::FieldType;
namespace jet = db::jet;

namespace {

// Goes through jet::WallClock, so the expected moments are built the layer's way and not with a
// time zone picked here. Time parts left out give midnight, which is also what a date text without
// a time must read as.
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return db::jet::WallClock(QDate(y, mo, d), QTime(h, mi, s));
}

// Slashed dates are read month first, so 1/2/2026 is January 2. Day first is the fallback when the
// first number cannot be a month, as with 31/12/2026. Two-digit years split between 29 and 30:
// 12/31/29 lies in 2029, 1/1/30 in 1930.
TEST(ParseDate, ReadsTheFormsJetAccepts)
{
    // The text 12/31 carries no year and takes the current one, so its expected value has to be
    // worked out when the test runs.
    const int thisYear = QDate::currentDate().year();
    struct Case {
        const char* text;
        QDateTime expected;
    };
    // On the twelve-hour clock 12:00 AM must become hour 0 and 12:30 PM must stay at hour 12;
    // simply adding 12 for PM would give 24:30. A time without AM or PM is read on the 24-hour
    // clock.
    const Case cases[] = {
        {"12/31/2026", At(2026, 12, 31)},
        {"1/2/2026", At(2026, 1, 2)},
        {"12/31/26", At(2026, 12, 31)},
        {"12/31/29", At(2029, 12, 31)},
        {"1/1/30", At(1930, 1, 1)},
        {"2026-12-31", At(2026, 12, 31)},
        {"2026/12/31", At(2026, 12, 31)},
        {"2026-12-31 13:05:09", At(2026, 12, 31, 13, 5, 9)},
        {"12/31/2026 1:05 PM", At(2026, 12, 31, 13, 5)},
        {"12/31/2026 1:05:00 pm", At(2026, 12, 31, 13, 5)},
        {"12/31/2026 12:00 AM", At(2026, 12, 31, 0, 0)},
        {"12/31/2026 12:30 PM", At(2026, 12, 31, 12, 30)},
        {"12/31/2026 13:05", At(2026, 12, 31, 13, 5)},
        {"31-Dec-26", At(2026, 12, 31)},
        {"21-Dec-2026", At(2026, 12, 21)},
        {"21 December 2026", At(2026, 12, 21)},
        {"Dec 21, 2026", At(2026, 12, 21)},
        {"December 21 2026 8:15 AM", At(2026, 12, 21, 8, 15)},
        {"Thursday, December 31, 2026", At(2026, 12, 31)},
        {"31/12/2026", At(2026, 12, 31)},   // the only date it can be
        {"  12/31/2026  ", At(2026, 12, 31)},
        {"12/31", At(thisYear, 12, 31)},
        {"13:05", At(1899, 12, 30, 13, 5)},  // a time alone lies on day zero
        {"1:05:09 PM", At(1899, 12, 30, 13, 5, 9)},
        {"9 AM", At(1899, 12, 30, 9, 0)},
    };
    for (const Case& c : cases) {
        const auto parsed = jet::ParseDate(QString::fromUtf8(c.text));
        // Stops the test before the optional is dereferenced below, which would be undefined for a
        // text that was not read.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text << " read as " << parsed->toString().toStdString();
    }
}

// A text is refused as a whole if a part does not fit. 2/30/2026 is not carried over into March,
// 13/13/2026 fails in both orders, and 13:05 PM contradicts itself. A bare 42 is no date here,
// although ToStorage takes a number for a date column as a day count.
TEST(ParseDate, RefusesWhatIsNoDate)
{
    const char* refused[] = {
        "", "   ", ".", "abc", "42", "2/30/2026", "13/13/2026", "0/1/2026", "12/31/2026 25:00", "12/31/2026 10:60",
        "12/31/2026 13:05 PM", "31-Foo-26", "12/31/2026 garbage", "2026-12-31T", "1/1/99999",
    };
    for (const char* text : refused)
        EXPECT_FALSE(jet::ParseDate(QString::fromUtf8(text)).has_value()) << text;
}

TEST(StorageDate, WritesSortableText)
{
    // Year first and zeros in front of one-digit parts make the order of the texts the order of
    // the moments, so stored dates can be compared and sorted as plain text.
    EXPECT_EQ(jet::StorageDate(At(2026, 1, 2, 3, 4, 5)), QStringLiteral("2026-01-02 03:04:05"));
    // Round trip of every text the display forms write.
    const QDateTime dt = At(2026, 12, 31, 13, 5);
    // Three of these four formats drop the time, so the 13:05 is lost on the way and the dates
    // alone are compared.
    for (const char* fmt : {"General Date", "Short Date", "Medium Date", "Long Date"}) {
        // Medium Date writes 31-Dec-26, so this round trip also leans on ParseDate placing the
        // year 26 in 2026.
        const auto back = jet::ParseDate(jet::Format(dt, QString::fromLatin1(fmt)));
        ASSERT_TRUE(back.has_value()) << fmt;
        EXPECT_EQ(back->date(), dt.date()) << fmt;
    }
}

TEST(Serial, CountsDaysFromDayZero)
{
    EXPECT_EQ(jet::ToSerial(At(1899, 12, 30)), 0.0);
    // The whole part counts days from 1899-12-30 and the fraction is the part of the day gone by:
    // January 1, 1900 is day 2, and noon adds 0.5.
    EXPECT_EQ(jet::ToSerial(At(1900, 1, 1, 12)), 2.5);
    EXPECT_EQ(jet::FromSerial(46387.5), At(2026, 12, 31, 12));
    // Before day zero the fraction still runs forward from midnight: -1.25 is day -1, December 29,
    // plus a quarter of a day, so 6:00. Plain subtraction from day zero would land on December 28
    // at 18:00.
    EXPECT_EQ(jet::FromSerial(-1.25), At(1899, 12, 29, 6));
    // ToSerial has to apply the same rule backwards. The plain distance from December 29, 6:00 to
    // day zero would be -0.75, and the value would change on each trip through a column.
    EXPECT_EQ(jet::ToSerial(jet::FromSerial(-1.25)), -1.25);
    // A number outside the range of dates, or no number at all, gives an invalid QDateTime and no
    // exception, so a caller has to test isValid. ToStorage answers 1e300 for a date column with
    // an error instead.
    EXPECT_FALSE(jet::FromSerial(1e300).isValid());
    EXPECT_FALSE(jet::FromSerial(std::nan("")).isValid());
}

// ---- storage ----------------------------------------------------------------

struct StoreCase {
    // Becomes part of the test's name further down, so two names must still differ once their
    // spaces and signs have turned into underscores.
    const char* name;
    QVariant given;
    FieldType type;
    // A null variant means that Null is to be stored. For other values the variant's type counts
    // as well as its value, hence the explicit qint64 in the table.
    QVariant stored;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StoreCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

// Adds nothing to the base; TEST_P needs a fixture class that carries the parameter type.
class ToStorage : public ::testing::TestWithParam<StoreCase> {};

TEST_P(ToStorage, StoresTheColumnsForm)
{
    const StoreCase& c = GetParam();
    const QVariant got = jet::ToStorage(c.given, c.type);
    // Null is compared first, since the type and value checks below make sense for a stored value
    // only.
    EXPECT_EQ(got.isNull(), c.stored.isNull()) << got.toString().toStdString();
    if (!c.stored.isNull()) {
        // Qt compares numeric variants by value, so a double 2.0 would equal a qint64 2. The type
        // is checked separately to catch a whole number stored as a double.
        EXPECT_EQ(got.typeId(), c.stored.typeId()) << got.typeName();
        EXPECT_EQ(got, c.stored) << got.toString().toStdString();
    }
}

// Whole-number columns round halves to the even neighbour: 2.5 becomes 2, 3.5 becomes 4. Currency
// keeps four places, so 1.234567 becomes 1.2346. A Single keeps 2.1 as 2.1 and not as the nearest
// float, about 2.0999999. Blank text becomes Null in number and date columns, while a Null given
// to a yes/no column becomes 0. Text columns leave text alone, so the zeros of 000042 survive.
const StoreCase StoreCases[] = {
    {"text stays text", QStringLiteral("000042"), FieldType::Text, QStringLiteral("000042")},
    {"number into text in general form", 2.50, FieldType::Text, QStringLiteral("2.5")},
    {"yes into text", true, FieldType::Memo, QStringLiteral("True")},
    {"null text", QVariant(), FieldType::Text, QVariant()},
    {"true is -1", true, FieldType::Boolean, qint64(-1)},
    {"false is 0", false, FieldType::Boolean, qint64(0)},
    {"any non-zero number is yes", 5, FieldType::Boolean, qint64(-1)},
    {"text yes", QStringLiteral("Yes"), FieldType::Boolean, qint64(-1)},
    {"text false", QStringLiteral("false"), FieldType::Boolean, qint64(0)},
    {"text -1", QStringLiteral("-1"), FieldType::Boolean, qint64(-1)},
    {"null yes/no is no", QVariant(), FieldType::Boolean, qint64(0)},
    {"numeric text into long", QStringLiteral(" 42 "), FieldType::Long, qint64(42)},
    {"thousands into long", QStringLiteral("1,234"), FieldType::Long, qint64(1234)},
    {"fraction into long rounds to even", 2.5, FieldType::Long, qint64(2)},
    {"fraction into integer rounds", QStringLiteral("3.5"), FieldType::Integer, qint64(4)},
    {"empty into long is null", QStringLiteral(""), FieldType::Long, QVariant()},
    {"yes into a number", true, FieldType::Integer, qint64(-1)},
    {"byte", 255, FieldType::Byte, qint64(255)},
    {"text into double", QStringLiteral("2.75"), FieldType::Double, 2.75},
    {"exponent into double", QStringLiteral("1e3"), FieldType::Double, 1000.0},
    {"currency keeps four places", 1.234567, FieldType::Currency, 1.2346},
    {"currency text with dollar", QStringLiteral("$1,234.50"), FieldType::Currency, 1234.5},
    {"single keeps seven digits", 2.1, FieldType::Single, 2.1},
    {"empty into double is null", QStringLiteral("  "), FieldType::Double, QVariant()},
    {"date text into date", QStringLiteral("12/31/2026 1:05 PM"), FieldType::Date,
     QStringLiteral("2026-12-31 13:05:00")},
    {"medium date into date", QStringLiteral("31-Dec-26"), FieldType::Date, QStringLiteral("2026-12-31 00:00:00")},
    {"QDateTime into date", At(2026, 12, 31, 23, 59, 59), FieldType::Date, QStringLiteral("2026-12-31 23:59:59")},
    {"QDate into date", QDate(2026, 12, 31), FieldType::Date, QStringLiteral("2026-12-31 00:00:00")},
    {"QTime into date", QTime(13, 5), FieldType::Date, QStringLiteral("1899-12-30 13:05:00")},
    {"serial number into date", 46387.5, FieldType::Date, QStringLiteral("2026-12-31 12:00:00")},
    {"empty into date is null", QStringLiteral(""), FieldType::Date, QVariant()},
    {"bytes stay bytes", QByteArray("\x01\x02", 2), FieldType::LongBinary, QByteArray("\x01\x02", 2)},
};

// GoogleTest accepts letters, digits and underscores in a parameterized test's name, and refuses
// duplicates.
INSTANTIATE_TEST_SUITE_P(Jet, ToStorage, ::testing::ValuesIn(StoreCases), [](const auto& info) {
    QString n = QString::fromUtf8(info.param.name);
    // "true is -1" becomes true_is__1. QChar also counts letters beyond ASCII as letters, so the
    // names in the table should keep to ASCII.
    for (QChar& c : n)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    return n.toStdString();
});

// Two kinds of refusal are kept apart. Text that cannot be read as the column's type is a
// mismatch; a value that reads well but does not fit is 3349, such as 40000 in an Integer, whose
// limit is 32767. The text 9e15 falls in the second group for a date column: it reads as a number,
// but as a day count it is out of range.
TEST(ToStorageRefusals, MismatchAndOverflowCarryJetsNumbers)
{
    struct Case {
        QVariant given;
        FieldType type;
        int number;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), FieldType::Long, db::err::DataTypeMismatch},
        {QStringLiteral("12abc"), FieldType::Integer, db::err::DataTypeMismatch},
        {QStringLiteral("maybe"), FieldType::Boolean, db::err::DataTypeMismatch},
        {QStringLiteral("1.2.3"), FieldType::Double, db::err::DataTypeMismatch},
        {QStringLiteral("2/30/2026"), FieldType::Date, db::err::DataTypeMismatch},
        {QStringLiteral("soon"), FieldType::Date, db::err::DataTypeMismatch},
        {256, FieldType::Byte, 3349},
        {-1, FieldType::Byte, 3349},
        {40000, FieldType::Integer, 3349},
        {QStringLiteral("3000000000"), FieldType::Long, 3349},
        {qint64(3000000000LL), FieldType::Long, 3349},
        {1e40, FieldType::Single, 3349},
        {1e300, FieldType::Date, 3349},
        {QStringLiteral("9e15"), FieldType::Date, 3349},
    };
    for (const Case& c : cases) {
        try {
            const QVariant v = jet::ToStorage(c.given, c.type);
            // Reached only if ToStorage did not throw. ADD_FAILURE does not leave the function, so
            // the remaining cases still run.
            ADD_FAILURE() << c.given.toString().toStdString() << " stored as " << v.toString().toStdString();
        } catch (const db::Error& e) {
            EXPECT_EQ(e.number(), c.number) << c.given.toString().toStdString();
        }
    }
}

// The way back from the stored form: a date text becomes a QDateTime, and a stored 1 in a yes/no
// column comes out as -1, so that callers meet one value for yes.
TEST(FromStorage, HandsOutTheLayersTypes)
{
    EXPECT_EQ(jet::FromStorage(QStringLiteral("2026-12-31 13:05:00"), FieldType::Date), QVariant(At(2026, 12, 31, 13, 5)));
    EXPECT_EQ(jet::FromStorage(qint64(1), FieldType::Boolean), QVariant(qint64(-1)));
    EXPECT_EQ(jet::FromStorage(qint64(0), FieldType::Boolean), QVariant(qint64(0)));
    // The type is asked for by itself because comparing variants would accept another numeric type
    // with the value 7.
    EXPECT_EQ(jet::FromStorage(qint64(7), FieldType::Long).typeId(), QMetaType::LongLong);
    EXPECT_EQ(jet::FromStorage(qint64(7), FieldType::Double), QVariant(7.0));
    EXPECT_EQ(jet::FromStorage(2.5, FieldType::Currency), QVariant(2.5));
    EXPECT_EQ(jet::FromStorage(QStringLiteral("000042"), FieldType::Text), QVariant(QStringLiteral("000042")));
    // The column's type decides, not the type of the value found: a whole number in a text column
    // is handed out as text.
    EXPECT_EQ(jet::FromStorage(qint64(42), FieldType::Text), QVariant(QStringLiteral("42")));
    EXPECT_TRUE(jet::FromStorage(QVariant(), FieldType::Date).isNull());
    // every stored form reads back as what was stored
    for (const QVariant& v : {QVariant(At(2026, 2, 28, 23, 59, 59)), QVariant(QTime(8, 30))}) {
        const QVariant back = jet::FromStorage(jet::ToStorage(v, FieldType::Date), FieldType::Date);
        // Both sides are compared in stored form because the type may change on the way. QTime(8,
        // 30) comes back as a QDateTime on 1899-12-30, which is not equal to the QTime but stores
        // the same text.
        EXPECT_EQ(jet::ToStorage(back, FieldType::Date), jet::ToStorage(v, FieldType::Date));
    }
}

TEST(ToJetText, WritesJetsDefaultText)
{
    struct Case {
        QVariant value;
        FieldType type;
        const char* text;
    };
    // Doubles are written with few enough digits to hide binary noise: 0.1 + 0.2 is
    // 0.30000000000000004 in memory and gives 0.3. A date at midnight loses its time part, and a
    // time on day zero loses its date part. The yes/no column turns -1 into True; a bool gives
    // True even for a text column.
    const Case cases[] = {
        {qint64(-1), FieldType::Boolean, "True"},
        {qint64(0), FieldType::Boolean, "False"},
        {true, FieldType::Text, "True"},
        {2.5, FieldType::Double, "2.5"},
        {3.0, FieldType::Double, "3"},
        {0.1 + 0.2, FieldType::Double, "0.3"},
        {2.1, FieldType::Single, "2.1"},
        {1.5, FieldType::Currency, "1.5"},
        {1e16, FieldType::Double, "1E+16"},
        {qint64(42), FieldType::Long, "42"},
        {At(2026, 12, 31, 13, 5), FieldType::Date, "12/31/2026 1:05:00 PM"},
        {At(2026, 12, 31), FieldType::Date, "12/31/2026"},
        {QStringLiteral("2026-12-31 00:00:00"), FieldType::Date, "12/31/2026"},
        {At(1899, 12, 30, 9, 5), FieldType::Date, "9:05:00 AM"},
        {QVariant(), FieldType::Text, ""},
        {QVariant(), FieldType::Long, ""},
        {QStringLiteral("as typed"), FieldType::Memo, "as typed"},
    };
    // The std::string on the left makes this a comparison of contents; two char pointers would be
    // compared by address.
    for (const Case& c : cases)
        EXPECT_EQ(jet::ToJetText(c.value, c.type).toStdString(), c.text) << c.value.toString().toStdString();
}

// ---- Format -----------------------------------------------------------------

TEST(Format, NamedAndPatternFormats)
{
    // An hour past noon and three different time parts show mix-ups. The letters mm mean minutes
    // after an hour and the month elsewhere: hh:mm gives 13:05, dd/mm/yyyy gives 31/12/2026. With
    // AM/PM in the format the hour goes to twelve-hour form.
    const QDateTime pm = At(2026, 12, 31, 13, 5, 9);
    // A Sunday, seven minutes past midnight. Hour 0 must show as 12 with am/pm and as 00 without.
    // Weeks begin on Sunday and the one holding January 1 is number 1, so January 4, 2026 is
    // already in week 2.
    const QDateTime am = At(2026, 1, 4, 0, 7, 0);
    struct Case {
        // Text is converted if the format asks for a date or number and the text reads as one: 42
        // under 000000 gives 000042. Otherwise it passes through unchanged, as "not a date" does.
        // Null gives empty text under either kind of format.
        QVariant value;
        // Semicolons split a number format into sections: the second takes negative values and
        // writes them without their sign, so -5 under 0;(0) is (5), and the third takes zero.
        const char* format;
        const char* text;
    };
    // Format rounds halves away from zero, unlike the whole-number columns: 2.5 gives 3 and -2.5
    // gives -3. It works from the decimal digits, since the double 2.675 lies slightly below that
    // value and would otherwise give 2.67. A result that rounds to zero drops its minus sign. A 0
    // forces a digit and a # does not, hence .50 and the bare point in "5.".
    const Case cases[] = {
        {pm, "General Date", "12/31/2026 1:05:09 PM"},
        {At(2026, 12, 31), "General Date", "12/31/2026"},
        {pm, "Short Date", "12/31/2026"},
        {pm, "short date", "12/31/2026"},
        {pm, "Medium Date", "31-Dec-26"},
        {pm, "Long Date", "Thursday, December 31, 2026"},
        {pm, "Long Time", "1:05:09 PM"},
        {pm, "Medium Time", "01:05 PM"},
        {pm, "Short Time", "13:05"},
        {am, "Short Time", "00:07"},
        {pm, "hh:mm", "13:05"},
        {pm, "hh:mm:ss", "13:05:09"},
        {pm, "h:mm AM/PM", "1:05 PM"},
        {am, "h:nn am/pm", "12:07 am"},
        {pm, "dd/mm/yyyy", "31/12/2026"},
        {am, "d/m/yy", "4/1/26"},
        {pm, "yyyy/mm/dd", "2026/12/31"},
        {pm, "mmm", "Dec"},
        {pm, "mmmm yyyy", "December 2026"},
        {pm, "ddd", "Thu"},
        {am, "dddd", "Sunday"},
        {pm, "y", "365"},
        {am, "ww", "2"},
        {pm, "w", "5"},
        {pm, "q", "4"},
        {pm, "\"Logged \"dd-mmm", "Logged 31-Dec"},
        {pm, "hh\\h", "13h"},
        {QStringLiteral("2026-12-31 13:05:00"), "Short Date", "12/31/2026"},
        {QStringLiteral("12/31/2026"), "Medium Date", "31-Dec-26"},
        {QStringLiteral("not a date"), "Short Date", "not a date"},
        {3.14159, "0.00", "3.14"},
        {2.675, "0.00", "2.68"},
        {0.125, "0.00", "0.13"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {-0.001, "0.00", "0.00"},
        {12.5, "0.0", "12.5"},
        {42, "000000", "000042"},
        {QStringLiteral("42"), "000000", "000042"},
        {1234567, "000", "1234567"},
        {7, "00", "07"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0.5, "#.00", ".50"},
        {5, "#.##", "5."},
        {1.5, "0.0#", "1.5"},
        {1.567, "0.0#", "1.57"},
        {0, "#,##0", "0"},
        {0.256, "0%", "26%"},
        {1234.5, "0.00E+00", "1.23E+03"},
        {0.00012, "0.0E-00", "1.2E-04"},
        {-5, "0;(0)", "(5)"},
        {0, "0;(0);\"zero\"", "zero"},
        {1234.5, "Currency", "$1,234.50"},
        {-1234.5, "Currency", "($1,234.50)"},
        {1234.5, "Fixed", "1234.50"},
        {-0.5, "Fixed", "-0.50"},
        {1234.5, "Standard", "1,234.50"},
        {0.125, "Percent", "12.50%"},
        {1234.5, "Scientific", "1.23E+03"},
        {2.5, "General Number", "2.5"},
        {qint64(-1), "Yes/No", "Yes"},
        {0, "Yes/No", "No"},
        {true, "True/False", "True"},
        {0, "On/Off", "Off"},
        {QStringLiteral("abc"), "0.00", "abc"},
        {QStringLiteral("abc"), "Yes/No", "abc"},
        {QStringLiteral("abc"), ">", "ABC"},
        {2.5, "", "2.5"},
        {pm, "", "12/31/2026 1:05:09 PM"},
        {QVariant(), "0.00", ""},
        {QVariant(), "Short Date", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jet::Format(c.value, QString::fromUtf8(c.format)).toStdString(), c.text)
            << c.value.toString().toStdString() << " as " << c.format;
}

} // namespace
