#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Database;
struct FieldDef;
}

namespace orvane {

// The tables that the administration tools offer and the Required flags of
// their columns. Plain functions; they throw db::Error.

// The system tables no tool offers (names compared exactly, and any name
// beginning "MSys").
bool IsSystemTable(const QString& table);

// Every other table, in the database's order.
QStringList LoadTableList(db::Database& database);

// A line of the column list: "name : True" / "name : False".
QString FlagLine(const QString& column, bool required);
// The flag after the last separator; the column's name does not count.
bool LineFlag(const QString& line);
QString FlippedLine(const QString& line);

// Rows whose column holds no value: Null, or a zero-length text.
int CountRowsWithoutValue(db::Database& database, const QString& table, const db::FieldDef& field);

// Required, and for Text and Memo the matching zero-length rule.
void WriteMandatoryFlag(db::Database& database, const QString& table, const db::FieldDef& field, bool required);

} // namespace orvane
