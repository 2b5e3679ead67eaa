#include "Database.h"

#include "DdlStatement.h"
#include "JetSql.h"
#include "JetValue.h"
#include "ParameterColumns.h"
#include "Query.h"
#include "ReadRestriction.h"
#include "Recordset.h"
#include "Schema.h"
#include "SqlStatement.h"
#include "TextCollation.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <chrono>
#include <limits>
#include <list>
#include <thread>

namespace db {

using namespace detail;

struct Database::Impl {
    sqlite3* db = nullptr;
    QString path;
    Options options;
    bool inTrans = false;
    int affected = 0;
    std::unique_ptr<Statement> schemaVersion;
    int cachedVersion = -1;
    // By lower-case name, valid for cachedVersion; shared with the record
    // sets that read them, so a look-up copies nothing.
    QHash<QString, std::shared_ptr<const CachedTable>> defs;
    // The statements Execute ran last, by their Jet text: a loop that runs
    // one INSERT or UPDATE per row prepares it (and the table's checks)
    // once, not once a row. A change of structure empties it.
    struct Kept {
        QString jetSql;
        std::unique_ptr<Statement> statement;
        bool rowWrites = false;   // INSERT, UPDATE or DELETE: cannot change the structure
    };
    std::list<Kept> executed;
    static constexpr std::size_t kExecutedKept = 64;
    Kept unkept;   // Execute's statement under a read restriction
    // BEGIN IMMEDIATE, COMMIT, ROLLBACK: prepared once for the connection.
    std::unique_ptr<Statement> begin, commit, rollback;
    // The record sets' own statements (seek, row, page, key reads, writes)
    // by their SQLite text, so a record set opened for one look-up finds
    // them prepared. Every user steps and resets one within a call, so
    // record sets can share them. A change of structure empties it.
    QHash<QString, std::shared_ptr<Statement>> prepared;
    static constexpr qsizetype kPreparedKept = 256;
    // Up to limit rows of a SELECT by its kept statement, reset before it
    // returns.
    std::vector<QVariantList> Query(const Database& database, const QString& jetSql, const QVariantList& params,
                                    int limit)
    {
        CheckOpen();
        Statement& s = *Executed(jetSql, ReadRestriction::Active(database)).statement;
        if (!s.ReadOnly() || s.ColumnCount() == 0)
            throw Error(err::Other + 65, QStringLiteral("Cannot open an action query."));
        s.BindAll(params);
        ResetGuard g(s);
        std::vector<QVariantList> rows;
        while (int(rows.size()) < limit && s.Step()) {
            QVariantList row;
            row.reserve(s.ColumnCount());
            for (int i = 0; i < s.ColumnCount(); ++i)
                row << s.Column(i);
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The lock wait, and what may end it early (SetWaitAbandon).
    int lockWaitMs = 5000;
    std::function<bool()> abandonWait;
    std::chrono::steady_clock::time_point waitStarted;

    static Kept Make(sqlite3* db, const QString& jetSql)
    {
        Kept k;
        k.jetSql = jetSql;
        k.statement = std::make_unique<Statement>(db, jet::TranslateStatement(jetSql));
        const QString sql = k.statement->sql().trimmed();
        for (const char* word : {"INSERT ", "UPDATE ", "DELETE ", "REPLACE "})
            k.rowWrites = k.rowWrites || sql.startsWith(QLatin1String(word), Qt::CaseInsensitive);
        return k;
    }

    // The kept statement of this Jet text, or null.
    Kept* KeptFor(const QString& jetSql)
    {
        for (auto it = executed.begin(); it != executed.end(); ++it) {
            if (it->jetSql == jetSql) {
                executed.splice(executed.begin(), executed, it);
                executed.front().statement->ClearBindings();
                return &executed.front();
            }
        }
        return nullptr;
    }

    Kept& Executed(const QString& jetSql, bool restricted)
    {
        if (restricted) {
            // Checked by the restriction as it is compiled, so never one
            // compiled before it began.
            unkept = Make(db, jetSql);
            return unkept;
        }
        if (Kept* k = KeptFor(jetSql))
            return *k;
        executed.push_front(Make(db, jetSql));
        if (executed.size() > kExecutedKept)
            executed.pop_back();
        return executed.front();
    }

    // Under a read restriction the text is compiled afresh, so the rules
    // see it as before.
    void Run(std::unique_ptr<Statement>& kept, const char* sql, bool restricted)
    {
        if (restricted) {
            Exec(db, QString::fromLatin1(sql));
            return;
        }
        if (!kept)
            kept = std::make_unique<Statement>(db, QString::fromLatin1(sql));
        ResetGuard g(*kept);
        while (kept->Step()) {
        }
    }

    std::shared_ptr<Statement> Prepared(const QString& key, const std::function<QString()>& sql)
    {
        auto it = prepared.constFind(key);
        if (it != prepared.constEnd())
            return *it;
        auto made = std::make_shared<Statement>(db, sql());   // a refusal keeps no slot
        if (prepared.size() >= kPreparedKept)
            prepared.clear();
        prepared.insert(key, made);
        return made;
    }

    void CheckOpen() const
    {
        if (!db)
            Throw(err::ObjectClosed);
    }
    void CheckWritable() const
    {
        CheckOpen();
        if (options.readOnly)
            Throw(err::NotUpdatable);
    }
    int SchemaVersion()
    {
        if (!schemaVersion)
            schemaVersion = std::make_unique<Statement>(db, QStringLiteral("PRAGMA schema_version"));
        ResetGuard g(*schemaVersion);
        schemaVersion->Step();
        return int(schemaVersion->ColumnInt(0));
    }
    void Invalidate()
    {
        defs.clear();
        cachedVersion = -1;
        executed.clear();
        parameterTypes.clear();
        prepared.clear();
    }

    // The column type each '?' of an INSERT or UPDATE on a table is bound
    // to (nullopt where a parameter is no column's value), by SQLite text.
    QHash<QString, std::vector<std::optional<FieldType>>> parameterTypes;

    const std::vector<std::optional<FieldType>>& ParameterTypes(const Statement& s)
    {
        auto it = parameterTypes.find(s.sql());
        if (it != parameterTypes.end())
            return *it;
        std::vector<std::optional<FieldType>> types;
        if (const auto assigned = FindAssignedParameters(s.sql())) {
            if (const auto def = Find(assigned->table)) {
                for (const AssignedParameter& a : assigned->assigned) {
                    const FieldDef* field = a.position < 0 ? def->field(a.column)
                        : std::size_t(a.position) < def->fields.size() ? &def->fields[std::size_t(a.position)]
                                                                       : nullptr;
                    if (!field)
                        continue;
                    if (types.size() <= std::size_t(a.parameter))
                        types.resize(std::size_t(a.parameter) + 1);
                    types[std::size_t(a.parameter)] = field->type;
                }
            }
        }
        if (parameterTypes.size() >= 64) // statements built with literals each have their own text
            parameterTypes.clear();
        return *parameterTypes.insert(s.sql(), std::move(types));
    }

    // A text given for a date, number or yes/no column is stored as the
    // record set stores it ("1/2/2026" as that date, "$1,200" as 1200,
    // "Yes" as True); one that reads as none fails as it does there.
    QVariantList Converted(const Statement& s, const QVariantList& params)
    {
        bool anyText = false;
        for (const QVariant& p : params)
            anyText = anyText || p.typeId() == QMetaType::QString;
        if (!anyText)
            return params;
        const auto& types = ParameterTypes(s);
        QVariantList out = params;
        for (qsizetype i = 0; i < out.size() && std::size_t(i) < types.size(); ++i) {
            const auto& type = types[std::size_t(i)];
            if (!type || out.at(i).typeId() != QMetaType::QString)
                continue;
            switch (*type) {
            case FieldType::Text:
            case FieldType::Memo:
            case FieldType::Binary:
            case FieldType::LongBinary:
                break;
            default:
                out[i] = jet::ToStorage(out.at(i), *type);
                break;
            }
        }
        return out;
    }
    // The definition as this connection's last read of the schema has it:
    // a change of structure by any connection (another program's too)
    // moves the schema version, and then the definitions and the kept
    // statements go.
    std::shared_ptr<const CachedTable> FindShared(const QString& table)
    {
        CheckOpen();
        const int version = SchemaVersion();
        if (version != cachedVersion) {
            // Execute's kept statements stay (SQLite prepares them again
            // for the new structure): one may be in use by the caller.
            defs.clear();
            parameterTypes.clear();
            prepared.clear();
            cachedVersion = version;
        }
        const QString key = table.toLower();
        auto it = defs.constFind(key);
        if (it != defs.constEnd())
            return *it;
        auto def = LoadTableDef(db, table);
        if (!def)
            return nullptr;
        auto cached = std::make_shared<CachedTable>();
        QStringList quoted;
        for (const FieldDef& f : def->fields)
            quoted << QuoteId(f.name);
        cached->quotedColumns = quoted.join(QStringLiteral(", "));
        cached->def = std::move(*def);
        defs.insert(key, cached);
        return cached;
    }
    std::optional<TableDef> Find(const QString& table)
    {
        auto cached = FindShared(table);
        if (!cached)
            return std::nullopt;
        return cached->def;
    }
    std::shared_ptr<const CachedTable> GetShared(const QString& table)
    {
        auto cached = FindShared(table);
        if (!cached)
            Throw(err::TableNotFound, table);
        return cached;
    }
    TableDef Get(const QString& table) { return GetShared(table)->def; }
    void ResetBusyStatements()
    {
        for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
            if (sqlite3_stmt_busy(s))
                sqlite3_reset(s);
    }
    // A change of structure: all or nothing, then the cached definitions go.
    template <typename F>
    void Change(F&& change)
    {
        CheckWritable();
        {
            Savepoint sp(db);
            change();
            sp.Release();
        }
        Invalidate();
    }
};

namespace {

// The table a translated SELECT ... INTO makes: CREATE TABLE name AS ...
QString MadeTableName(const QString& sql)
{
    const int from = int(QStringLiteral("CREATE TABLE ").size());
    if (sql.mid(from, 1) == QLatin1String("\"")) {
        QString name;
        for (int i = from + 1; i < sql.size(); ++i) {
            if (sql[i] == QLatin1Char('"')) {
                if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char('"')) {
                    name += QLatin1Char('"');
                    ++i;
                    continue;
                }
                return name;
            }
            name += sql[i];
        }
        return {};
    }
    const int end = sql.indexOf(QLatin1Char(' '), from);
    return end < 0 ? QString() : sql.mid(from, end - from);
}

} // namespace

Database::Database() : m_impl(std::make_unique<Impl>()) {}

Database::~Database()
{
    Close();
}

std::shared_ptr<Database> Database::Open(const QString& file)
{
    return Open(file, Options());
}

std::shared_ptr<Database> Database::Open(const QString& file, const Options& options)
{
    const QFileInfo info(file);
    if (!info.absoluteDir().exists())
        Throw(err::PathNotFound);
    if (!info.exists() && !options.create)
        Throw(err::FileNotFound, file);
    if (info.isDir())
        Throw(err::FileNotFound, file);

    int flags = SQLITE_OPEN_NOMUTEX;
    if (options.readOnly)
        flags |= SQLITE_OPEN_READONLY;
    else
        flags |= SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(info.absoluteFilePath().toUtf8().constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        const Error e = (rc & 0xff) == SQLITE_CANTOPEN ? Error(err::CannotOpen, JetText(err::CannotOpen, file))
                                                       : SqliteError(handle, rc);
        sqlite3_close_v2(handle);
        throw e;
    }
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, options.busyTimeoutMs);
    // 64 MB of page cache (SQLite's default is 2 MB): the indexes a listing
    // counts and pages on a file of a million requests stay in memory, and
    // memory is only taken as pages are read.
    sqlite3_exec(handle, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    // A bracketed Jet name becomes a double-quoted identifier; SQLite would
    // read one that names no column as a text, so a criteria on a misspelt
    // field would run and find nothing instead of failing.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);

    std::shared_ptr<Database> db(new Database());
    db->m_impl->db = handle;
    db->m_impl->path = info.absoluteFilePath();
    db->m_impl->options = options;
    db->m_impl->lockWaitMs = options.busyTimeoutMs;
    try {
        // Several processes share the file: WAL lets readers go on while one
        // writes, and writers queue on the busy timeout.
        if (!options.readOnly) {
            Statement wal(handle, QStringLiteral("PRAGMA journal_mode = WAL"));
            wal.Step();
            wal.Reset();
            Exec(handle, QStringLiteral("PRAGMA synchronous = NORMAL"));
            EnsureMetaTables(handle);
        } else {
            Statement probe(handle, QStringLiteral("SELECT count(*) FROM sqlite_schema"));
            probe.Step();
        }
        jet::RegisterFunctions(handle);
        if (!options.readOnly) {
            AdoptTextCollation(handle);
            // A file whose rules were written by an older form of the
            // triggers gets today's once; a busy file keeps them until its
            // next open, and the open goes on either way.
            RefreshOldTriggers(handle);
        }
    } catch (const Error& e) {
        if (e.number() == err::UnrecognizedFormat || e.number() == err::Other)
            throw Error(err::UnrecognizedFormat, JetText(err::UnrecognizedFormat, file));
        throw;
    }
    return db;
}

const Database::Options& Database::OpenedWith() const
{
    return m_impl->options;
}

QString Database::Name() const
{
    return m_impl->path;
}

bool Database::IsOpen() const
{
    return m_impl->db != nullptr;
}

void Database::Close()
{
    if (!m_impl->db)
        return;
    m_impl->schemaVersion.reset();
    m_impl->defs.clear();
    m_impl->executed.clear();
    m_impl->unkept = {};
    m_impl->prepared.clear();
    m_impl->begin.reset();
    m_impl->commit.reset();
    m_impl->rollback.reset();
    // An open transaction ends now, not when the last record set goes.
    m_impl->ResetBusyStatements();
    if (!sqlite3_get_autocommit(m_impl->db))
        sqlite3_exec(m_impl->db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Record sets still open keep their statements; SQLite closes the
    // connection when the last of them is finalized.
    sqlite3_close_v2(m_impl->db);
    m_impl->db = nullptr;
    m_impl->inTrans = false;
}

int Database::Execute(const QString& jetSql, const QVariantList& params)
{
    m_impl->CheckOpen();
    const bool restricted = ReadRestriction::Active(*this);
    // A text run before is no DDL (that never gets kept): a loop of row
    // writes skips the parse.
    Impl::Kept* kept = restricted ? nullptr : m_impl->KeptFor(jetSql);
    // Jet's DDL makes tables the same way CreateTable does: storage,
    // metadata, index names and checks alike.
    if (!kept) {
        if (auto ddl = ParseDdl(jetSql)) {
            using Kind = DdlCommand::Kind;
            switch (ddl->kind) {
            case Kind::CreateTable: CreateTable(ddl->def); break;
            case Kind::CreateIndex: CreateIndex(ddl->table, ddl->index); break;
            case Kind::DropIndex: DeleteIndex(ddl->table, ddl->index.name); break;
            case Kind::DropTable: DeleteTable(ddl->table); break;
            case Kind::AddColumn: AppendField(ddl->table, ddl->field); break;
            case Kind::DropColumn: DeleteField(ddl->table, ddl->field.name); break;
            }
            m_impl->affected = 0;
            return 0;
        }
        kept = &m_impl->Executed(jetSql, restricted);
    }
    sqlite3* db = m_impl->db;
    // Only a statement other than a row write can change the structure.
    const bool rowWrites = kept->rowWrites;
    const int versionBefore = rowWrites ? 0 : m_impl->SchemaVersion();
    const sqlite3_int64 totalBefore = sqlite3_total_changes64(db);
    QString madeTable;   // the target of a SELECT ... INTO
    {
        Statement& s = *kept->statement;
        if (!rowWrites && s.sql().startsWith(QLatin1String("CREATE TABLE ")))
            madeTable = MadeTableName(s.sql());
        s.BindAll(m_impl->Converted(s, params));
        if (s.ReadOnly() && s.ColumnCount() > 0)
            throw Error(err::Other + 65, QStringLiteral("Cannot execute a select query."));
        ResetGuard g(s);
        while (s.Step()) {
        }
    }
    m_impl->affected = sqlite3_total_changes64(db) != totalBefore ? int(sqlite3_changes64(db)) : 0;
    if (!rowWrites && m_impl->SchemaVersion() != versionBefore) {
        m_impl->Invalidate();
        if (!m_impl->options.readOnly) {
            Savepoint sp(db);
            if (!madeTable.isEmpty())
                CollateMadeTable(db, madeTable);
            Reconcile(db);
            sp.Release();
        }
    }
    return m_impl->affected;
}

std::optional<QVariant> Database::QueryValue(const QString& jetSql, const QVariantList& params)
{
    const std::optional<QVariantList> row = QueryRow(jetSql, params);
    if (!row)
        return std::nullopt;
    return row->front();
}

std::vector<QVariantList> Database::QueryRows(const QString& jetSql, const QVariantList& params)
{
    return m_impl->Query(*this, jetSql, params, std::numeric_limits<int>::max());
}

std::optional<QVariantList> Database::QueryRow(const QString& jetSql, const QVariantList& params)
{
    std::vector<QVariantList> rows = m_impl->Query(*this, jetSql, params, 1);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

int Database::ForEachRow(const QString& jetSql, const QVariantList& params,
                         const std::function<bool(const QVariantList& row)>& each)
{
    m_impl->CheckOpen();
    // A forward-only query with a statement of its own, not one of the kept
    // ones: each() may read and write through this connection, and a change
    // of structure that empties the caches meanwhile cannot take it away.
    Query query(shared_from_this(), jetSql, params, Query::Values::AsStored);
    const int columns = query.ColumnCount();
    QVariantList row;
    row.reserve(columns);
    int rows = 0;
    while (query.Next()) {
        row.clear();
        for (int i = 0; i < columns; ++i)
            row << query.Value(i);
        ++rows;
        if (!each(row))
            break;
    }
    return rows;
}

int Database::RecordsAffected() const
{
    return m_impl->affected;
}

std::vector<TableDef> Database::TableDefs() const
{
    m_impl->CheckOpen();
    std::vector<TableDef> defs;
    for (const QString& name : TableNames(m_impl->db))
        defs.push_back(m_impl->Get(name));
    return defs;
}

std::optional<TableDef> Database::FindTableDef(const QString& table) const
{
    return m_impl->Find(table);
}

TableDef Database::GetTableDef(const QString& table) const
{
    return m_impl->Get(table);
}

std::shared_ptr<const TableDef> Database::SharedDef(const QString& table) const
{
    auto cached = m_impl->GetShared(table);
    return std::shared_ptr<const TableDef>(cached, &cached->def);
}

bool Database::TableExists(const QString& table) const
{
    m_impl->CheckOpen();
    return !RealTableName(m_impl->db, table).isEmpty();
}

void Database::CreateTable(const TableDef& def)
{
    m_impl->Change([&] { CreateTableSchema(m_impl->db, def); });
}

void Database::DeleteTable(const QString& table)
{
    m_impl->Change([&] {
        const QString real = RealTableName(m_impl->db, table);
        if (real.isEmpty())
            Throw(err::TableNotFound, table);
        DeleteTableSchema(m_impl->db, real);
    });
}

void Database::CreateIndex(const QString& table, const IndexDef& index)
{
    m_impl->Change([&] {
        auto def = LoadTableDef(m_impl->db, table);
        if (!def)
            Throw(err::TableNotFound, table);
        CreateIndexSchema(m_impl->db, *def, index);
        if (index.primary)
            RebuildTriggers(m_impl->db, *LoadTableDef(m_impl->db, table));
    });
}

void Database::DeleteIndex(const QString& table, const QString& indexName)
{
    m_impl->Change([&] {
        auto def = LoadTableDef(m_impl->db, table);
        if (!def)
            Throw(err::TableNotFound, table);
        DeleteIndexSchema(m_impl->db, *def, indexName);
    });
}

void Database::AppendField(const QString& table, const FieldDef& field)
{
    m_impl->Change([&] {
        auto def = LoadTableDef(m_impl->db, table);
        if (!def)
            Throw(err::TableNotFound, table);
        AppendFieldSchema(m_impl->db, *def, field);
    });
}

void Database::DeleteField(const QString& table, const QString& field)
{
    m_impl->Change([&] {
        auto def = LoadTableDef(m_impl->db, table);
        if (!def)
            Throw(err::TableNotFound, table);
        DeleteFieldSchema(m_impl->db, *def, field);
    });
}

namespace {

template <typename F>
void ChangeField(sqlite3* db, const QString& table, const QString& field, F&& change)
{
    auto def = LoadTableDef(db, table);
    if (!def)
        Throw(err::TableNotFound, table);
    const int i = def->fieldIndex(field);
    if (i < 0)
        Throw(err::FieldNotFound);
    FieldDef& f = def->fields[size_t(i)];
    change(f);
    WriteFieldMeta(db, def->name, f);
    RebuildTriggers(db, *def);
}

} // namespace

void Database::SetFieldRequired(const QString& table, const QString& field, bool required)
{
    m_impl->Change([&] { ChangeField(m_impl->db, table, field, [&](FieldDef& f) { f.required = required; }); });
}

void Database::SetFieldAllowZeroLength(const QString& table, const QString& field, bool allow)
{
    m_impl->Change([&] {
        ChangeField(m_impl->db, table, field, [&](FieldDef& f) {
            // Zero-length text is a property of text fields only.
            if (!IsTextType(f.type) && !allow)
                Throw(err::InvalidArgument);
            f.allowZeroLength = allow;
        });
    });
}

void Database::BeginTrans()
{
    m_impl->CheckOpen();
    if (m_impl->inTrans)
        throw Error(err::Other, QStringLiteral("A transaction is already in progress."));
    // IMMEDIATE: the write lock is taken (waiting the busy timeout) at the
    // start, so a later write in the transaction cannot fail on a snapshot.
    m_impl->Run(m_impl->begin, m_impl->options.readOnly ? "BEGIN" : "BEGIN IMMEDIATE", ReadRestriction::Active(*this));
    m_impl->inTrans = true;
}

void Database::CommitTrans()
{
    m_impl->CheckOpen();
    if (!m_impl->inTrans)
        Throw(err::NoTransaction);
    try {
        m_impl->Run(m_impl->commit, "COMMIT", ReadRestriction::Active(*this));
    } catch (...) {
        if (sqlite3_get_autocommit(m_impl->db))
            m_impl->inTrans = false;
        throw;
    }
    m_impl->inTrans = false;
}

void Database::Rollback()
{
    m_impl->CheckOpen();
    if (!m_impl->inTrans)
        Throw(err::NoTransaction);
    m_impl->ResetBusyStatements();
    m_impl->inTrans = false;
    if (!sqlite3_get_autocommit(m_impl->db))
        m_impl->Run(m_impl->rollback, "ROLLBACK", ReadRestriction::Active(*this));
    m_impl->Invalidate();
}

bool Database::InTransaction() const
{
    return m_impl->db && m_impl->inTrans;
}

void Database::Idle()
{
    if (!m_impl->db)
        return;
    // Ending the statements ends the read transaction; the page cache stays,
    // as SQLite checks it against the file at the next read.
    m_impl->ResetBusyStatements();
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& source, RecordsetType type)
{
    return OpenRecordset(source, type, {});
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& source, RecordsetType type, const QVariantList& params)
{
    m_impl->CheckOpen();
    std::unique_ptr<Recordset> rs(new Recordset());
    rs->Open(shared_from_this(), source, type, params);
    return rs;
}

QString Database::TranslateSql(const QString& jetSql) const
{
    return jet::TranslateStatement(jetSql);
}

sqlite3* Database::handle() const
{
    return m_impl->db;
}

void Database::SetWaitAbandon(std::function<bool()> abandon)
{
    m_impl->abandonWait = std::move(abandon);
    SetLockWaitMs(m_impl->lockWaitMs);
}

void Database::SetLockWaitMs(int milliseconds)
{
    m_impl->lockWaitMs = milliseconds;
    if (!m_impl->db)
        return;
    if (!m_impl->abandonWait) {
        sqlite3_busy_timeout(m_impl->db, milliseconds);
        return;
    }
    // SQLite's own timeout cannot be asked to end early: a handler of ours
    // that sleeps in short steps and asks between them.
    const auto wait = [](void* context, int count) -> int {
        auto& impl = *static_cast<Impl*>(context);
        const auto now = std::chrono::steady_clock::now();
        if (count == 0)
            impl.waitStarted = now;
        if (impl.abandonWait && impl.abandonWait())
            return 0;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - impl.waitStarted).count();
        if (waited >= impl.lockWaitMs)
            return 0;
        static constexpr int kSteps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50};
        const int step = count < int(std::size(kSteps)) ? kSteps[count] : 50;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(step, impl.lockWaitMs - waited)));
        return 1;
    };
    sqlite3_busy_handler(m_impl->db, wait, m_impl.get());
}

std::shared_ptr<Statement> Database::Prepared(const QString& sql)
{
    return Prepared(sql, [&] { return sql; });
}

std::shared_ptr<Statement> Database::Prepared(const QString& key, const std::function<QString()>& sql)
{
    m_impl->CheckOpen();
    if (ReadRestriction::Active(*this))
        return std::make_shared<Statement>(m_impl->db, sql());
    return m_impl->Prepared(key, sql);
}

std::shared_ptr<const Database::CachedTable> Database::CachedTableDef(const QString& table)
{
    return m_impl->GetShared(table);
}

Transaction::Transaction(Database& db) : m_db(db)
{
    m_db.BeginTrans();
}

Transaction::~Transaction()
{
    if (!m_done && m_db.IsOpen() && m_db.InTransaction()) {
        try {
            m_db.Rollback();
        } catch (...) {
        }
    }
}

void Transaction::Commit()
{
    m_db.CommitTrans();
    m_done = true;
}

} // namespace db
