#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace orvane {

// Look-ups in the lookup tables (column 0 the key, index "PrimaryKey").
// Each call opens and closes its own record set and then lets the engine
// release its locks, so no read lock outlives a look-up. No messages.

// The text of column `column` (0 the first) of the row whose primary key
// equals key; "" when the table cannot be opened, no row has the key, the
// column is empty or absent, or anything else fails. Yes/no columns read
// "True"/"False". The key text is taken as a number for a numeric key.
QString LookupFieldValue(db::Database& database, const QString& table, const QString& key,
                         int column);
QString LookupFieldValue(const QString& table, const QString& key, int column);

// The data side of filling a drop-down list from a lookup table.
struct DropDownValues {
    enum class Outcome {
        Filled, // keys holds column 0 of every row, in key order
        Empty,  // the table has no rows: the list is to stay as it is
        Failed, // errorText says why: the window shows DropDownErrorText
    };
    Outcome outcome = Outcome::Failed;
    QStringList keys;
    QString errorText; // the engine's "text (n)." for Failed
};

DropDownValues LoadDropDownValues(db::Database& database, const QString& table);
DropDownValues LoadDropDownValues(const QString& table);

// The message shown (title "Function: LoadDropDown", exclamation icon) when
// a list of control `controlName` could not be filled from table.
QString DropDownErrorText(const QString& table, const QString& controlName,
                          const QString& errorText);
inline constexpr const char* kDropDownErrorTitle = "Function: LoadDropDown";

} // namespace orvane
