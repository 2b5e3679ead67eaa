#pragma once

// Private to the database layer: RAII wrappers over SQLite's C API, the one
// identifier-quoting helper and the map from SQLite's errors to Jet's.

#include "DbError.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace db::detail {

// "name" with embedded quotes doubled; the only way names enter SQL text.
QString QuoteId(const QString& name);
// A literal for DDL text where SQLite takes no parameters (DEFAULT, RAISE).
QString QuoteLiteral(const QVariant& value);

// Jet's standard texts, with the number's own argument (a table, a field).
QString JetText(int number, const QString& arg = {});
[[noreturn]] void Throw(int number, const QString& arg = {});
// Maps the connection's last error (rc from a call) to Jet's number and text.
[[noreturn]] void ThrowSqlite(sqlite3* db, int rc, const QString& sql = {});
Error SqliteError(sqlite3* db, int rc, const QString& sql = {});

// A prepared statement, finalized in its destructor. Not copyable.
// Every use ends with Reset() (or a ResetGuard) so no read transaction
// outlives the call that stepped it.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(int index, const QVariant& value); // index from 1
    void BindAll(const QVariantList& values);
    void ClearBindings();
    int ParameterCount() const;

    bool Step();                // true: a row; false: done; throws on error
    void Reset();
    int ColumnCount() const;
    QVariant Column(int i) const;   // storage value: qint64, double, QString, QByteArray or null
    qint64 ColumnInt(int i) const;
    int ColumnType(int i) const;
    QString ColumnName(int i) const;
    QString ColumnTable(int i) const;   // origin table, empty for an expression
    QString ColumnOrigin(int i) const;  // origin column, empty for an expression
    QString ColumnDecltype(int i) const;
    bool Busy() const;
    bool ReadOnly() const;

    sqlite3_stmt* handle() const { return m_stmt; }
    const QString& sql() const { return m_sql; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
};

class ResetGuard {
public:
    explicit ResetGuard(Statement& s) : m_s(s) {}
    ~ResetGuard() { m_s.Reset(); }
    ResetGuard(const ResetGuard&) = delete;
    ResetGuard& operator=(const ResetGuard&) = delete;

private:
    Statement& m_s;
};

// Runs SQL text that takes no parameters (DDL, pragmas); throws on error.
void Exec(sqlite3* db, const QString& sql);

// A savepoint that rolls back unless released: makes a multi-step change
// (a table with its indexes, metadata and triggers) all or nothing, inside
// or outside the caller's transaction.
class Savepoint {
public:
    explicit Savepoint(sqlite3* db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void Release();

private:
    sqlite3* m_db;
    bool m_done = false;
};

} // namespace db::detail
