#pragma once

#include "db/TableDef.h"

#include <QString>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace orvane::schema {

// The one description of the tables of the shared database orvane3.mdb and
// of the charge-back database ov3cb.mdb: columns in their binding order with
// Jet types and sizes, Required flags and named indexes. Programs move rows
// between tables by column position, so the order here is part of the data.

// Width of the text columns that hold a lookup code (any table's key
// column 0 and the columns that refer to one).
constexpr int kCodeSize = 20;

// The 37 columns of a service request, RequestNo .. Notes, shared by
// Current_Requests, Completed_Requests and Archived_Requests; Templates and
// Solutions repeat positions 2 .. 36.
const std::vector<db::FieldDef>& RequestColumns();

// Every table of orvane3.mdb, by name.
const std::vector<db::TableDef>& SharedTables();
// The tables of ov3cb.mdb: the four permanent ones and WorkFile.
const std::vector<db::TableDef>& ChargeBackTables();

// One table of either list, letter case ignored.
std::optional<db::TableDef> SharedTable(const QString& name);
std::optional<db::TableDef> ChargeBackTable(const QString& name);

// Creates each table of the list that the database lacks (existing tables
// are left as they are). Returns how many were created; throws db::Error.
int CreateMissingTables(db::Database& database, const std::vector<db::TableDef>& tables);

} // namespace orvane::schema
