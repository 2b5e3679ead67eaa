#pragma once

// Private to the database layer: Jet's table definitions on SQLite.
//
// SQLite holds the columns (in order) and the indexes; the hidden table
// MSysOrvaneFields keeps what SQLite cannot say (Jet type code, size,
// Required, AllowZeroLength, AutoNumber) and MSysOrvaneIndexes maps Jet's
// per-table index names ("PrimaryKey") to SQLite's global ones
// ("Table:PrimaryKey"). The rules are enforced by triggers generated from
// that metadata, so they hold for record sets and SQL alike.

#include "TableDef.h"

#include <optional>

struct sqlite3;

namespace db::detail {

constexpr const char* FieldsMeta = "MSysOrvaneFields";
constexpr const char* IndexesMeta = "MSysOrvaneIndexes";

bool IsHiddenTable(const QString& name);
void EnsureMetaTables(sqlite3* db);

// The table's own spelling of a name given in any letter case; empty if absent.
QString RealTableName(sqlite3* db, const QString& name);
QStringList TableNames(sqlite3* db);   // visible tables, ordered case-blind

std::optional<TableDef> LoadTableDef(sqlite3* db, const QString& table);

// Storage declared for a Jet field, and the field read back from SQLite's
// declared type (for tables made by SQL text).
QString DeclaredType(const FieldDef& field);
FieldDef InferField(const QString& name, const QString& declType);
int DefaultSize(FieldType type, int given);
bool IsTextType(FieldType type);

void CreateTableSchema(sqlite3* db, const TableDef& def);
void CreateIndexSchema(sqlite3* db, const TableDef& def, const IndexDef& index);
void DeleteIndexSchema(sqlite3* db, const TableDef& def, const QString& indexName);
void AppendFieldSchema(sqlite3* db, const TableDef& def, const FieldDef& field);
void DeleteFieldSchema(sqlite3* db, const TableDef& def, const QString& field);
void DeleteTableSchema(sqlite3* db, const QString& table);
void WriteFieldMeta(sqlite3* db, const QString& table, const FieldDef& field);

// Drops and writes again the table's checking triggers from its definition.
void RebuildTriggers(sqlite3* db, const TableDef& def);
void DropTriggers(sqlite3* db, const QString& table);

// The form of the triggers RebuildTriggers writes, kept in the file's
// user_version. Raise it whenever their text changes, so that a file whose
// tables got their triggers before has them written again when it is next
// opened. 2: Required and the zero-length rule are checked on every save
// of a row (1, or no mark: only when the save changed that column).
constexpr int TriggerVersion = 2;

// For a file marked older than TriggerVersion: writes again the triggers of
// every table whose triggers are not the ones RebuildTriggers writes now,
// and marks the file, in one short write transaction. When another program
// holds the write lock beyond the connection's busy timeout (or inside a
// transaction of the caller's), nothing changes and the next open tries
// again. Returns the tables rewritten, 0 when none needed it, -1 when it
// was left for later.
int RefreshOldTriggers(sqlite3* db);

// Brings the metadata in line with tables, columns and indexes made or
// dropped by SQL text. Returns true when it changed anything.
bool Reconcile(sqlite3* db);

} // namespace db::detail
