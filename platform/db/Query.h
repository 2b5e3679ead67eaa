#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

#include "TableDef.h"

namespace db {

class Database;
namespace detail {
class Statement;
}

// A forward-only read of one Jet SELECT, with '?' parameters bound in
// order: each Next() steps SQLite once, so a read of any number of rows
// holds one row, in the statement's own order, and costs what SQLite's
// own step costs (a record set keeps a key set and pages it instead).
// Values come as Recordset::Value gives them: by the column's type where
// the column is a table's, else as stored; or all as stored (AsStored, as
// Database::ForEachRow hands them over).
//
// Holds the database alive and a read of it open until Next() gives
// false or the query is destroyed; other processes may still write (WAL).
// Throws db::Error as Database does. Not copyable; not thread-safe.
class Query {
public:
    enum class Values { Typed, AsStored };
    Query(std::shared_ptr<Database> database, const QString& jetSql, const QVariantList& params = {},
          Values values = Values::Typed);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Moves to the next row; false, and the read ended, after the last.
    bool Next();
    int ColumnCount() const;
    QVariant Value(int column) const;
    FieldType ColumnType(int column) const; // Text where not a table's column

private:
    std::shared_ptr<Database> m_database;
    std::unique_ptr<detail::Statement> m_statement;
    std::vector<FieldType> m_types;
    std::vector<bool> m_typed;
    bool m_done = false;
};

} // namespace db
