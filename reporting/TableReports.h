#pragma once

#include <QString>
#include <vector>

namespace db {
class Database;
struct TableDef;
}

namespace orvane::reporting {

// The data tables the reporting program offers, in the order of its table
// options, with their captions.
struct ReportTable {
    const char* caption;
    const char* table;
};
const std::vector<ReportTable>& ReportTables();

// One row of Table_Reports: a report offered for a table.
struct TableReport {
    QString table;
    QString name;
    QString definition; // the definition file's name
};

// The reports of a table in key order (seeking the table's name with ">="
// and reading on while the rows belong to it). Throws db::Error.
std::vector<TableReport> ReportsOfTable(db::Database& database, const QString& table);

} // namespace orvane::reporting
