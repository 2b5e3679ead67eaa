#pragma once

#include "DbError.h"
#include "TableDef.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace db {

class Recordset;
namespace detail {
class Statement;
}

enum class RecordsetType { Table = 1, Dynaset = 2, Snapshot = 4 };

// One connection to a shared database file (orvane3.mdb, ov3cb.mdb).
//
// The connection is owned by whoever opened it (the login keeps the
// application's one for the run); record sets hold a shared_ptr to it so it
// outlives them. Not thread-safe: one thread per connection, as every
// program of the suite is single-threaded. Several processes may open the
// same file at once: writes wait a bounded time for a lock, then fail with
// err::Locked.
//
// Every method that fails throws db::Error (see DbError.h).
class Database : public std::enable_shared_from_this<Database> {
public:
    struct Options {
        bool readOnly = false;
        bool create = false;      // make the file when it does not exist
        int busyTimeoutMs = 5000; // how long a write waits for another process
    };

    // Opens the file shared. A missing folder gives err::PathNotFound, a
    // missing file err::FileNotFound (unless create is set).
    static std::shared_ptr<Database> Open(const QString& file, const Options& options);
    static std::shared_ptr<Database> Open(const QString& file);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString Name() const;           // the file's path
    const Options& OpenedWith() const;
    bool IsOpen() const;
    void Close();

    // Runs one Jet SQL statement (translated to SQLite's dialect), with
    // optional '?' parameters bound in order. Returns the rows affected.
    int Execute(const QString& jetSql, const QVariantList& params = {});
    int RecordsAffected() const;
    // Runs one Jet SELECT (prepared once and kept, as Execute's statements)
    // and gives the first column of its first row as stored (qint64,
    // double, QString, QByteArray or Null; jet::FromStorage gives a
    // column's own form); nullopt when there is no row. A statement that
    // is no SELECT fails as OpenRecordset does.
    std::optional<QVariant> QueryValue(const QString& jetSql, const QVariantList& params = {});
    // The same for every column of the first row (as stored): a look-up of
    // a few columns by key with a kept statement, no record set.
    std::optional<QVariantList> QueryRow(const QString& jetSql, const QVariantList& params = {});
    // Every row of a SELECT (as stored), read in one go by a kept statement
    // that is done before the call returns: for a walk in bounded chunks
    // (TOP n ... WHERE key > last) that keeps no record set.
    std::vector<QVariantList> QueryRows(const QString& jetSql, const QVariantList& params = {});
    // Runs one Jet SELECT forward only, as a forward-only snapshot reads:
    // each row goes to each() with its columns as stored (see QueryValue)
    // and is not kept; each() returns false to stop and may use this
    // connection meanwhile. Returns the rows handed over. Nothing stays
    // open after the call returns.
    int ForEachRow(const QString& jetSql, const QVariantList& params,
                   const std::function<bool(const QVariantList& row)>& each);

    // Tables in a stable order (by name, letter case ignored), with fields in
    // column order and their indexes.
    std::vector<TableDef> TableDefs() const;
    std::optional<TableDef> FindTableDef(const QString& table) const;
    TableDef GetTableDef(const QString& table) const; // err::TableNotFound
    // The same without a copy: the connection's cached definition, which
    // stays as it is for as long as it is held (a change of structure
    // makes a new one).
    std::shared_ptr<const TableDef> SharedDef(const QString& table) const;
    bool TableExists(const QString& table) const;

    void CreateTable(const TableDef& def);
    void DeleteTable(const QString& table);
    void CreateIndex(const QString& table, const IndexDef& index);
    void DeleteIndex(const QString& table, const QString& indexName);
    // Adds a column at the end of the table / removes one; other columns
    // keep their positions.
    void AppendField(const QString& table, const FieldDef& field);
    void DeleteField(const QString& table, const QString& field);
    // Changes Required / AllowZeroLength of an existing column; enforced on
    // every later write, through record sets and SQL alike.
    void SetFieldRequired(const QString& table, const QString& field, bool required);
    void SetFieldAllowZeroLength(const QString& table, const QString& field, bool allow);

    // One transaction at a time, as Jet's workspace offers.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool InTransaction() const;

    // Ends every statement and read transaction so other processes can
    // write; called after look-ups. SQLite's page cache stays.
    void Idle();

    std::unique_ptr<Recordset> OpenRecordset(const QString& source,
                                             RecordsetType type = RecordsetType::Dynaset);
    std::unique_ptr<Recordset> OpenRecordset(const QString& source, RecordsetType type,
                                             const QVariantList& params);

    // The SQLite text a Jet statement becomes (for tests and diagnostics).
    QString TranslateSql(const QString& jetSql) const;

    // Asked again and again while a statement waits for another process's
    // lock (every 50 ms at most): true ends the wait at once, and the
    // statement fails with err::Locked as after the whole wait. For a
    // program that must stop promptly while another holds the file. An
    // empty function takes it away.
    void SetWaitAbandon(std::function<bool()> abandon);
    // How long a statement now waits for a lock (LockWait sets it for a
    // while; the connection's own is OpenedWith().busyTimeoutMs).
    void SetLockWaitMs(int milliseconds);

    sqlite3* handle() const; // for the layer's own classes only

private:
    Database();
    // For record sets: the layer's own statements, kept for the connection
    // by their text while its structure stays as it is (compiled afresh and
    // not kept while a read restriction is in place).
    std::shared_ptr<detail::Statement> Prepared(const QString& sql);
    // The same kept under a key of the caller's own; sql() makes the text
    // only when the statement is not kept yet.
    std::shared_ptr<detail::Statement> Prepared(const QString& key, const std::function<QString()>& sql);
    // The cached definition itself (err::TableNotFound), not a copy, with
    // its columns' quoted names in one text.
    struct CachedTable {
        TableDef def;
        QString quotedColumns;   // "A", "B", ... in column order
    };
    std::shared_ptr<const CachedTable> CachedTableDef(const QString& table);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    friend class Recordset;
};

// RAII transaction: rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace db
