/*
 * Limits what a connection may compile by installing an SQLite authorizer: while a statement is
 * being prepared, the engine calls Callback, and Decide allows or denies each action under the
 * rules. A map per thread, from connection handle to innermost restriction, ties this to the
 * statement class, which holds only the handle. For each compilation StatementStart has to come
 * first to clear the per-statement state; afterwards Refused tells a denial from another failure
 * and Refusal builds the error. Nested restrictions form a chain through m_outer, so they must end
 * in the reverse order of their start.
 */
#include "ReadRestriction.h"

#include "Database.h"
#include "ReadRestrictionHooks.h"
#include "Schema.h"
#include "SqlStatement.h"

#include <sqlite3.h>

#include <unordered_map>

namespace db {

namespace {

// The restriction in place on each connection of this thread (a connection
// is used by one thread only).
std::unordered_map<sqlite3*, ReadRestriction*>& Current()
{
    thread_local std::unordered_map<sqlite3*, ReadRestriction*> current;
    return current;
}

bool Is(const char* text, const char* other)
{
    // SQLite passes null for arguments an action does not use; null matches no name.
    return text && sqlite3_stricmp(text, other) == 0;
}

// Tables the layer reads to learn the schema; they hold no records.
bool IsSchemaTable(const char* table)
{
    static const char* const names[] = {"sqlite_master", "sqlite_schema", "sqlite_temp_master", "sqlite_temp_schema",
                                        "pragma_table_info", "pragma_table_xinfo", "pragma_index_list",
                                        "pragma_index_info", "pragma_index_xinfo", detail::FieldsMeta,
                                        detail::IndexesMeta};
    for (const char* name : names)
        if (Is(table, name))
            return true;
    return false;
}

// Pragmas that only report the schema.
bool IsSchemaPragma(const char* pragma)
{
    static const char* const names[] = {"table_info", "table_xinfo", "index_list", "index_info", "index_xinfo",
                                        "schema_version", "data_version"};
    for (const char* name : names)
        if (Is(pragma, name))
            return true;
    return false;
}

QString Text(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The leading control character keeps this mark apart from table and function names, which
// m_refused also holds; Refusal picks its message by it.
const char* const kSubSelect = "\x01select";   // marks a refused second SELECT

// The SELECT keywords of an SQLite statement, outside its literals, quoted
// names and comments. The engine does not always report a sub-select to the
// authorizer (an In list it answers from an index alone is never compiled as
// a select), so the one-select rule also reads the text.
int SelectKeywords(const QString& sql)
{
    int count = 0;
    const qsizetype n = sql.size();
    // Digits, '_' and '$' belong to a word, so preselect or select_1 is read whole and not
    // counted.
    auto isWord = [](QChar ch) { return ch.isLetterOrNumber() || ch == u'_' || ch == u'$'; };
    for (qsizetype i = 0; i < n;) {
        const QChar ch = sql.at(i);
        if (ch == u'\'' || ch == u'"' || ch == u'`' || ch == u'[') {
            const QChar close = ch == u'[' ? QChar(u']') : ch;
            for (++i; i < n; ++i) {
                if (sql.at(i) != close)
                    continue;
                // A doubled quote stands for itself inside the quotes.
                if (close != u']' && i + 1 < n && sql.at(i + 1) == close) {
                    ++i;
                    continue;
                }
                break;
            }
            // Steps over the closing quote; an unclosed one has already taken i to the end, which
            // stops the outer loop.
            ++i;
        } else if (ch == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (ch == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (isWord(ch)) {
            const qsizetype start = i;
            while (i < n && isWord(sql.at(i)))
                ++i;
            // "SELECT a FROM t WHERE b IN (SELECT c FROM u)" gives 2, while 'select' inside a
            // literal adds nothing.
            if (i - start == 6 && QStringView(sql).mid(start, 6).compare(u"select", Qt::CaseInsensitive) == 0)
                ++count;
        } else {
            ++i;
        }
    }
    return count;
}

} // namespace

ReadRestriction::ReadRestriction(Database& database, Rules rules) : m_database(database), m_rules(std::move(rules))
{
    sqlite3* h = m_database.handle();
    if (!h)
        throw Error(err::ObjectClosed, QStringLiteral("Object invalid or no longer set."));
    auto& current = Current();
    // The outer restriction is remembered before its map entry is overwritten, so that the
    // destructor can put it back.
    if (auto it = current.find(h); it != current.end())
        m_outer = it->second;
    current[h] = this;
    // A connection has one authorizer at a time, so this call replaces the outer restriction's;
    // their rules are not combined.
    sqlite3_set_authorizer(h, &ReadRestriction::Callback, this);
}

ReadRestriction::~ReadRestriction()
{
    sqlite3* h = m_database.handle();
    auto& current = Current();
    if (m_outer) {
        current[h] = m_outer;
        sqlite3_set_authorizer(h, &ReadRestriction::Callback, m_outer);
    } else {
        current.erase(h);
        if (h)
            sqlite3_set_authorizer(h, nullptr, nullptr);
    }
}

bool ReadRestriction::Active(const Database& database)
{
    return Current().count(database.handle()) > 0;
}

void ReadRestriction::Check(const QString& jetSqlOrTable)
{
    const QString source = jetSqlOrTable.trimmed();
    // Text without a space or semicolon is taken as a table name: Orders and [Orders] both become
    // a SELECT * on the quoted name. Empty text goes to the translator.
    const bool tableName = !source.isEmpty() && !source.contains(QLatin1Char(' '))
                           && !source.contains(QLatin1Char(';'));
    QString sql;
    if (tableName) {
        QString name = source;
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
        sql = QStringLiteral("SELECT * FROM ") + detail::QuoteId(name);
    } else {
        sql = m_database.TranslateSql(source);
    }
    // Set only after translation, so the one-SELECT rule covers just the compilation below; Done
    // clears the flag even when that throws.
    m_checking = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_checking};
    // Compiling is the whole check: the authorizer runs during it, and the statement is never
    // stepped.
    detail::Statement compiled(m_database.handle(), sql);
    if (m_rules.singleSelect && SelectKeywords(sql) > 1) {
        // Leaves the same state as a denial by the engine, so Refusal gives the one-Select
        // message.
        m_refused = QString::fromLatin1(kSubSelect);
        m_refusedNow = true;
        throw Hooks::Refusal(m_database.handle());
    }
}

int ReadRestriction::Callback(void* self, int action, const char* a, const char* b, const char* c, const char* view)
{
    return static_cast<ReadRestriction*>(self)->Decide(action, a, b, c, view);
}

int ReadRestriction::Decide(int action, const char* a, const char* b, const char* c, const char* view)
{
    Q_UNUSED(view);
    auto refuse = [this](const QString& what) {
        // Recorded here because SQLITE_DENY only makes the compilation fail, without carrying the
        // name to report.
        m_refused = what;
        m_refusedNow = true;
        return SQLITE_DENY;
    };
    switch (action) {
    case SQLITE_SELECT:
        // The count comes first in the condition so it advances for every SELECT; with the rule
        // on, the first gives 1 and passes, the second gives 2 and is denied.
        if (++m_selects > 1 && m_rules.singleSelect && m_checking)
            return refuse(QString::fromLatin1(kSubSelect));
        return SQLITE_OK;
    case SQLITE_RECURSIVE:
        return m_rules.singleSelect && m_checking ? refuse(QString::fromLatin1(kSubSelect)) : SQLITE_OK;
    case SQLITE_READ: {
        // For a read, a is the table, b the column and c the database name.
        if (Is(c, "temp") || IsSchemaTable(a))
            return SQLITE_OK;
        const QString table = Text(a);
        // The adopted table stays in the rules for the life of this restriction: once Orders is
        // read first, a later statement reading Customers is refused.
        if (m_rules.tables.isEmpty())
            m_rules.tables << table;   // the statement's own table
        if (!m_rules.tables.contains(table, Qt::CaseInsensitive))
            return refuse(table);
        if (!m_read.contains(table, Qt::CaseInsensitive))
            m_read << table;
        return SQLITE_OK;
    }
    case SQLITE_PRAGMA:
        return IsSchemaPragma(a) ? SQLITE_OK : refuse(Text(a));
    case SQLITE_FUNCTION: {
        // SQLite passes the function name in b, not a. It is lowered because the lookup below is
        // case-sensitive and the list is in lower case.
        const QString name = Text(b).toLower();
        // Tested before the list, so naming it in the rules does not allow it.
        if (name == QLatin1String("load_extension"))
            return refuse(name);
        // No list allows every other function; a list that is set but empty refuses them all.
        if (m_rules.functions && !m_rules.functions->contains(name))
            return refuse(name);
        return SQLITE_OK;
    }
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // The engine reports its own schema look-ups as updates of the schema.
        if (Is(c, "temp") || Is(a, "sqlite_master") || Is(a, "sqlite_temp_master"))
            return SQLITE_OK;
        return refuse(Text(a));
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return SQLITE_OK;
    // Whatever is not named above is denied, such as ATTACH, ALTER TABLE or an action code added
    // by a newer SQLite.
    default:
        return refuse(Text(a));
    }
}

void ReadRestriction::Hooks::StatementStart(sqlite3* db)
{
    auto& current = Current();
    if (auto it = current.find(db); it != current.end()) {
        // Without this reset, SELECTs would add up across statements and an earlier refusal would
        // be taken for the next statement's. m_refused may stay, as it matters only after a new
        // refusal.
        it->second->m_selects = 0;
        it->second->m_refusedNow = false;
    }
}

bool ReadRestriction::Hooks::Refused(sqlite3* db)
{
    auto& current = Current();
    const auto it = current.find(db);
    return it != current.end() && it->second->m_refusedNow;
}

Error ReadRestriction::Hooks::Refusal(sqlite3* db)
{
    auto& current = Current();
    const auto it = current.find(db);
    // Returns the error for the caller to throw; without a restriction on the connection the name
    // is left empty.
    const QString what = it != current.end() ? it->second->m_refused : QString();
    if (what == QLatin1String(kSubSelect))
        return Error(err::NoReadPermission,
                     QStringLiteral("Only one Select can be run here: a sub-select, a union or a With part is not run."));
    return Error(err::NoReadPermission, QStringLiteral("Record(s) can't be read; no read permission on '%1'.").arg(what));
}

} // namespace db
