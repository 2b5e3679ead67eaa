#pragma once

#include "db/TableDef.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Database;
}
namespace ui {
class Form;
}

namespace orvane {

// The SQL rules that the filter builder and the windows that run its
// statements share. Plain functions without state; GUI thread only where
// they show a window (SetCheckedRecordSource).

// An identifier in square brackets, as every generated statement writes it.
QString JetName(const QString& name);

// A Jet text literal: the value in single quotes, each quote inside doubled.
QString SqlTextLiteral(const QString& value);

// A typed value as it is written into a condition: text and memo as text
// literals, dates as #date# literals, numbers and yes/no checked as such.
// A value that its column cannot hold gives ok = false and the message
// that tells the user so.
struct ConditionValue {
    bool ok = false;
    QString text;
    QString error;
};
ConditionValue ConditionValueText(db::FieldType type, const QString& value);

// The refusal text for a statement that is anything but one statement that
// only reads rows (a write, a make-table, a second statement). Empty when
// the statement may run, and also when it is no valid statement at all:
// the engine then reports its own error and nothing runs either.
QString ReadOnlyStatementError(const QString& jetSql);

// The tables whose rows the user-support login restricts in the filter.
bool IsLoginRestrictedTable(const QString& table);

// What the filter builder's Run turns its settings into.
struct FilterQuery {
    QString table;
    QString keyField;        // the table's first field; orders every listing
    QString criteria;        // the criteria box
    QString orderField;      // "" or "(none)": order by the key only
    bool descending = false;
    QString loginField;      // the user-support restriction, or empty
    QString loginValue;
    bool restrictTable = false;   // restricted although not one of the restricted tables
};
struct FilterStatement {
    bool ok = false;
    QString statement;
    QString error;           // why the statement was refused
};
// "Select * From [table]" + the criteria's Where part + the login
// restriction + the order part. The restriction stays a condition of its own
// that the criteria cannot widen: the criteria must form one complete
// condition, which is put in parentheses before the restriction is joined.
FilterStatement BuildFilterStatement(const FilterQuery& query);

// The condition that restricts a user-support login's rows, as the filter
// builder writes it: "([field] = 'value')".
QString LoginRestrictionText(const QString& field, const QString& value);

// Whether statement reads table with the restriction still joined as the
// filter builder joins it: "Select * From [table] Where " + either the
// restriction alone or "(" + one complete condition + ") And " + the
// restriction, then at most an order part of bracketed names. Anything else
// could read rows that the restriction keeps out.
bool KeepsLoginRestriction(const QString& statement, const QString& table, const QString& restriction);

// The saved filters of a table in Filters (keyed by the first ten
// characters of the table's name, letter case ignored), in key order, and
// the criteria of one of them (nothing when there is none). Throw db::Error.
QStringList SavedFilterNames(db::Database& database, const QString& table);
std::optional<QString> SavedFilterCriteria(db::Database& database, const QString& table, const QString& name);

// The distinct values of one column of a table as texts, Nulls and blanks
// left out, sorted as text: the list of List Possible Values. The column
// must be one of the table's own (its name is taken from the definition,
// never from the caller's text); throws db::Error otherwise.
QStringList DistinctValues(db::Database& database, const QString& table, const QString& field);

// SetRecordSource for the filter builder's statements; every window that
// runs one calls this. SetRecordSource itself keeps the user-support
// restriction, so this is the same call under the name the windows use.
// restrictOwnTable: the window keeps the restriction on its own table too.
bool SetCheckedRecordSource(ui::Form& window, QString& statement, bool restrictOwnTable = false);

} // namespace orvane
