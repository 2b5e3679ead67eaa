#pragma once

#include <QString>
#include <cstdint>

namespace db {
class Database;
}

namespace orvane {

// Named key counters in the table Counters (FileName, LastNumber).
//
// A number is taken in one write transaction on the database file, so no
// two callers, in this or any other process, ever get the same number,
// also when the counter's row is first made. A busy database is waited for
// a bounded time, with the program's events running meanwhile (a counter
// asked for by an event handler during that wait gets 0); any failure gives
// 0 and no message, and the caller must then treat its save as failed. The overloads without
// a database work on the session's AppDatabase.

// Served names, compared exactly: "Current_Requests", "Requisitions",
// "Orders", "Items", "Users", "Solutions". Others give 0 and touch nothing.
bool IsServedCounter(const QString& counter);

// The counter's next number (1 for a counter without a row), stored as its
// LastNumber before returning; 0 when the name is not served or the table
// cannot be used. A row whose LastNumber is empty gives 0 and stores 0.
std::int32_t GetNextNumber(db::Database& database, const QString& counter);
std::int32_t GetNextNumber(const QString& counter);

// The same within the caller's own open write transaction, so that the
// number and the record that takes it are committed together (or neither
// is): throws db::Error as the database does (a busy database included),
// 0 for a name not served or a row whose LastNumber is empty.
std::int32_t TakeNextNumber(db::Database& database, const QString& counter);

// Gives number back when no record holds it (column 1 of the row keyed by
// it is empty; "Items" keys are the six-digit text) and it is still the
// counter's LastNumber. Returns the new LastNumber, else 0. "Solutions"
// numbers are never given back.
std::int32_t ReturnNumber(db::Database& database, const QString& counter, std::int32_t number);
std::int32_t ReturnNumber(const QString& counter, std::int32_t number);

// Why a record could not be numbered when its counter gave 0 (the counter
// stayed locked, failed or does not serve the name), as saves report it:
// "No request number could be drawn from the counter Current_Requests."
QString NoNumberText(const QString& counter);

// How long in all a counter keeps retrying while another process holds the
// database's write lock (15 s unless set; tests shorten it).
void SetCounterWaitLimit(int milliseconds);

} // namespace orvane
