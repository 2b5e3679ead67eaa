#pragma once

#include "DbError.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace db {

class Database;

namespace err {
constexpr int NoReadPermission = 3112;   // a read restriction refused the statement
}

// While a ReadRestriction is alive, every statement the connection compiles
// is checked by the engine itself (an SQLite authorizer), whatever its text:
// - columns may be read only from the given tables (letter case ignored),
//   also when the read comes through a view or a sub-select; with no tables
//   given, the first table a statement reads becomes the one table allowed;
// - nothing is written, attached, altered or set by pragma (the layer's own
//   look-ups at the schema stay possible);
// - with singleSelect, the statement given to Check holds exactly one
//   SELECT: no sub-select, compound select or common table expression (the
//   layer's own statements that wrap it, compiled later, are not counted);
// - with functions set, only the SQL functions named there may be called.
// A refused statement fails to compile with err::NoReadPermission and
// Jet's text naming what was refused.
//
// A statement compiled before the restriction began is not checked again:
// open the record set (or compile the statement) while the restriction is in
// place. Restrictions nest; the innermost one decides. Owned by the caller
// on the connection's thread; it must not outlive the connection.
class ReadRestriction {
public:
    struct Rules {
        QStringList tables;
        bool singleSelect = false;
        std::optional<QStringList> functions;   // SQLite's names, lower case
    };

    ReadRestriction(Database& database, Rules rules);
    ~ReadRestriction();
    ReadRestriction(const ReadRestriction&) = delete;
    ReadRestriction& operator=(const ReadRestriction&) = delete;

    // Compiles a Jet statement (or a bare table name) under the rules
    // without running it; throws db::Error when it is refused or invalid.
    void Check(const QString& jetSqlOrTable);

    // The tables read by the statements compiled so far, as first seen.
    QStringList TablesRead() const { return m_read; }

    // Whether the connection has a restriction in place (a statement cache
    // must then compile afresh rather than hand out an earlier statement).
    static bool Active(const Database& database);

    // For the layer's statement class.
    struct Hooks;

private:
    friend struct Hooks;
    int Decide(int action, const char* a, const char* b, const char* c, const char* view);
    static int Callback(void* self, int action, const char* a, const char* b, const char* c, const char* view);

    Database& m_database;
    Rules m_rules;
    ReadRestriction* m_outer = nullptr;
    QStringList m_read;
    QString m_refused;   // what the last refusal was about
    bool m_refusedNow = false;   // the statement being compiled was refused
    bool m_checking = false;     // compiling the statement given to Check
    int m_selects = 0;   // SELECTs in the statement being compiled
};

} // namespace db
