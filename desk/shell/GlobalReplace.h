#pragma once

#include <QString>
#include <optional>

namespace db {
class Database;
}

namespace orvane {

// Replacing a value in one column of every matching row of a table. The
// table and column are looked up in the table definitions; nothing typed
// reaches SQL text. Plain functions; they need no window.

struct ReplaceRequest {
    QString table;
    QString field;
    QString find;
    QString replacement;
    bool caseSensitive = false;
    bool partial = false;      // a value that contains the find text matches
};

enum class ReplaceCheck { Ok, NoTable, NoField, KeyField, SameValue };

// Why a request may not run; KeyField for the table's first column.
ReplaceCheck CheckReplace(db::Database& database, const ReplaceRequest& request);

// The new text of a column whose value reads as value, or nullopt when the
// value does not match. Partial mode replaces every occurrence and keeps
// the rest of the value in its stored letter case.
std::optional<QString> ReplacedValue(const QString& value, const ReplaceRequest& request);

// Visits every row in key order and saves each matching one at once; a row
// whose save the database refuses is passed over. Returns the rows updated.
// Throws db::Error when the table cannot be read, or err::InvalidArgument
// when CheckReplace refuses the request.
int ReplaceFieldValues(db::Database& database, const ReplaceRequest& request);

} // namespace orvane
