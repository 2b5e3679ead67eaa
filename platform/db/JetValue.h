#pragma once

#include "TableDef.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// Jet's value semantics on SQLite storage: how a value given for a column is
// stored, how a stored value reads back, and Jet's text forms (the default
// text of a value and VB's Format).
//
// Storage: Text/Memo as TEXT, yes/no as INTEGER -1/0, whole numbers as
// INTEGER, Single/Double/Currency as REAL, dates as TEXT
// 'yyyy-MM-dd HH:mm:ss' (a time alone lies on Jet's day zero, 1899-12-30),
// binaries as BLOB. Display forms are US-style: General Date
// "12/31/2026 1:05:00 PM", Short Date "12/31/2026", Medium Date "31-Dec-26",
// Long Date "Thursday, December 31, 2026".
//
// Dates have no time zone: every date-time the layer takes or hands out is a
// wall-clock reading, a QDateTime in UTC used as a plain clock reading, so
// every zone reads the same value, no hour is missing in spring and none is
// doubled in autumn. A QDateTime given in any other spec counts for the
// reading it shows (its date() and time()).
//
// Plain functions without state; any thread may call them.
namespace db::jet {

// A wall-clock date-time; a date alone lies at midnight.
QDateTime WallClock(const QDate& date, const QTime& time = QTime(0, 0));
// The reading a QDateTime shows, as a wall-clock date-time (a local time in
// the spring-forward hour keeps its reading); an invalid date gives an
// invalid QDateTime.
QDateTime WallClock(const QDateTime& dateTime);
// The computer's clock as it reads here, as a wall-clock date-time: what
// the suite writes for "now" and compares stored dates with.
QDateTime Now();

// 'yyyy-MM-dd HH:mm:ss', the stored form of a date.
QString StorageDate(const QDateTime& dateTime);

// Reads a date or date-time the way Jet accepts one: m/d/yyyy, m/d/yy,
// yyyy-mm-dd, d-mmm-yy, "Dec 21, 2026", "21 December 2026" (a leading day
// name is allowed), each with or without a time "h:mm[:ss] [AM|PM]", or a
// time alone (on 1899-12-30). Two-digit years 00-29 are 20xx, 30-99 19xx.
// Anything else gives nullopt.
std::optional<QDateTime> ParseDate(const QString& text);

// Jet's day zero: dates are days since 1899-12-30 (the time a fraction).
// A serial outside the years 100 to 9999 gives an invalid QDateTime.
QDateTime FromSerial(double serial);
double ToSerial(const QDateTime& dateTime);

// A value given for a column of type t, in its stored form. A text that does
// not read as a number, date or yes/no for such a column throws
// Error(err::DataTypeMismatch); a whole number out of the column's range
// throws Error(3349 "Numeric field overflow."). "" for a number or date
// column is Null; yes/no stores -1/0 (Null and "" store 0); Currency keeps
// 4 decimals; Single keeps 7 significant digits.
QVariant ToStorage(const QVariant& value, FieldType type);

// A stored value as the layer hands it out: Date → QDateTime, yes/no →
// qint64 -1/0, whole numbers → qint64, Single/Double/Currency → double,
// Text/Memo → QString, binaries → QByteArray. Null stays Null.
QVariant FromStorage(const QVariant& stored, FieldType type);

// Jet's default text of a value: "True"/"False" for yes/no, numbers in
// general form (2.5, 3, 1E+16), dates in General Date, Null as "".
QString ToJetText(const QVariant& value, FieldType type);
// The same, with the kind taken from the value alone (a bool reads
// "True"/"False", a QDateTime as General Date).
QString ToJetText(const QVariant& value);

// VB's Format: named formats ("General Date", "Long Date", "Medium Date",
// "Short Date", "Long Time", "Medium Time", "Short Time", "General Number",
// "Currency", "Fixed", "Standard", "Percent", "Scientific", "Yes/No",
// "True/False", "On/Off") and patterns ("dd/mm/yyyy", "hh:mm", "ddd",
// "mmm", "ww", "0.00", "000000", "#,##0.00", "0%", "0.00E+00", sections
// separated by ";"). A text that reads as a number or date is formatted as
// one; any other text comes back unchanged; Null gives "".
QString Format(const QVariant& value, const QString& format);

// VB's Val: the number at the start of a text, blanks ignored ("12abc" is
// 12, "abc" is 0); a number is itself, Null stays Null.
QVariant Val(const QVariant& value);

} // namespace db::jet
