#pragma once

// Private to the database layer: helpers that the value conversions, Format
// and the SQL functions share.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace db::jet::detail {

// Ties to the even neighbour, as Jet's Round, CLng and CInt do.
double RoundHalfEven(double x);

// A number the way Jet reads one from text: blanks around it, a sign, a
// leading "$", thousands commas, a decimal point, an exponent, &H hex.
std::optional<double> ParseNumber(const QString& text);

// The general form of a number: no trailing zeros, E notation past the
// given count of significant digits.
QString GeneralNumber(double x, int precision = 15);

// The stored form (or any form Jet reads) as a date.
std::optional<QDateTime> StorageToDate(const QString& text);

// A value used as a date: a date type, a number (a serial date) or a text
// that reads as a date and not as a number.
std::optional<QDateTime> DateOf(const QVariant& value);

} // namespace db::jet::detail
