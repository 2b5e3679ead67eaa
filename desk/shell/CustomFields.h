#pragma once

#include "db/TableDef.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Database;
}

namespace orvane {

// User-defined columns at the end of the main table of four data entities.
// A request's custom column lives in all three request tables at once, so
// rows keep moving between them by position. Plain functions; they need no
// window and throw db::Error.

struct CustomEntity {
    QString listText;        // "Service Requests" ...
    QString table;           // its main table
    int firstCustomPosition; // 0-based position of the first custom column
};

constexpr int kMaxCustomFields = 4;

// In the order of the entity list.
const std::vector<CustomEntity>& CustomEntities();
const CustomEntity* FindCustomEntity(const QString& listText);

struct CustomFieldType {
    QString listText;
    db::FieldType type;
};
// The column types offered, in list order ("Boolean" .. "Text").
const std::vector<CustomFieldType>& CustomFieldTypes();

// The names of the table's columns from the first custom position on, at
// most four.
QStringList ListCustomFieldNames(db::Database& database, const QString& table, int firstCustomPosition);

struct CustomFieldSpec {
    QString name;
    db::FieldType type = db::FieldType::Text;
    int size = 0;            // Text only
    bool mandatory = false;  // Required, and no zero-length text
};

// The column a spec describes.
db::FieldDef CustomFieldDef(const CustomFieldSpec& spec);

// The tables that a custom column of table goes to: for Current_Requests
// the request tables that exist (Archived_Requests is made later from
// Completed_Requests, custom columns included), else the table itself.
QStringList CustomFieldTables(db::Database& database, const QString& table);

// Appends the column to every table of CustomFieldTables in one
// transaction: either all of them get it or none does.
void AddCustomColumn(db::Database& database, const QString& table, const CustomFieldSpec& spec);

// Deletes the column from the table and, for requests, from the other
// request tables that carry a column of that name, in one transaction.
// A column missing from the table itself fails (err::FieldNotFound).
void DeleteCustomColumn(db::Database& database, const QString& table, const QString& column);

} // namespace orvane
