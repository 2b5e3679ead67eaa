#pragma once

namespace db {
class Database;
}

namespace orvane {

// The option "UserSurveyRequired" of the table Options (Option, Setting),
// the one setting that is the same for every user of the database. Read
// afresh at every call; nothing is reported. The overloads without a
// database work on the session's AppDatabase.

// -1 when the row exists and its Setting is yes; 0 otherwise (table or row
// missing, Setting empty, any failure).
int GetSurveyRequired(db::Database& database);
int GetSurveyRequired();

// Stores value (-1 yes, 0 no; any non-zero counts as yes) in the row,
// creating the table and the row when missing. Failures are silent.
void SetSurveyRequired(db::Database& database, int value);
void SetSurveyRequired(int value);

// Adds the table Options with its index; silent when that fails (for
// instance because the table is there already).
void CreateOptionsTable(db::Database& database);

} // namespace orvane
