#pragma once

// Private to the database layer: Jet's data-definition statements (CREATE
// TABLE, CREATE INDEX, ALTER TABLE, DROP) read into table and index
// definitions, so that tables made by SQL text get the same storage,
// metadata and checks as those made through Database::CreateTable.

#include "TableDef.h"

#include <optional>

namespace db::detail {

struct DdlCommand {
    enum class Kind { CreateTable, CreateIndex, DropIndex, DropTable, AddColumn, DropColumn };
    Kind kind = Kind::CreateTable;
    QString table;
    TableDef def;        // CreateTable
    IndexDef index;      // CreateIndex, DropIndex (name)
    FieldDef field;      // AddColumn, DropColumn (name)
};

// nullopt when the text is no data-definition statement of Jet's; throws
// db::Error with Jet's syntax-error number when it is one but malformed.
std::optional<DdlCommand> ParseDdl(const QString& jetSql);

} // namespace db::detail
