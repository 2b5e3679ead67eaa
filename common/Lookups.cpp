/*
 * Reads single values and key lists from the lookup tables. LookupFieldValue works from the
 * table's definition: it finds the key column, converts the key text to that column's type, runs a
 * one-column query and turns the stored value into display text. LoadDropDownValues instead walks
 * the whole table in primary key order. Each has a second form that uses the session's AppDatabase
 * and copes with none being open. Engine errors end up as an empty string or a Failed outcome, and
 * the engine is idled after the read either way.
 */
#include "common/Lookups.h"

#include "common/Session.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

#include <cmath>

namespace orvane {

namespace {

// By now the result is settled, so a failure to release locks is swallowed rather than allowed to
// replace it.
void idle(db::Database& database)
{
    try {
        database.Idle();
    } catch (...) {
    }
}

// Decides how keyValue treats a key: types listed here are parsed as numbers, all others take the
// key text unchanged, blanks included.
bool isNumeric(db::FieldType t)
{
    switch (t) {
    case db::FieldType::Byte:
    case db::FieldType::Integer:
    case db::FieldType::Long:
    case db::FieldType::Currency:
    case db::FieldType::Single:
    case db::FieldType::Double:
        return true;
    default:
        return false;
    }
}

// The key text in the form of the key column; false when the text cannot be
// a value of that column (no row can then have it).
bool keyValue(db::FieldType type, const QString& key, QVariant* out)
{
    if (isNumeric(type)) {
        bool ok = false;
        const QString t = key.trimmed();
        const bool fraction = type == db::FieldType::Single || type == db::FieldType::Double
            || type == db::FieldType::Currency;
        // For a Long column " 12 " succeeds here and gives 12. "12.0" fails here, is parsed as a
        // double below and also gives 12, while "12.5" is refused. Fractional types always take
        // the double, even for "12".
        const qint64 whole = t.toLongLong(&ok);   // the common case, without the parse of a double
        if (ok && !fraction) {
            *out = whole;
            return true;
        }
        const double d = t.toDouble(&ok);
        if (!ok)
            return false;
        if (fraction) {
            *out = d;
        } else {
            if (d != std::floor(d) || std::fabs(d) >= 9.2e18)   // no whole number of the column
                return false;
            *out = qint64(d);
        }
        return true;
    }
    *out = key;
    return true;
}

QString bracketed(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

} // namespace

QString LookupFieldValue(db::Database& database, const QString& table, const QString& key,
                         int column)
{
    // One column of one row, read by the key alone: the statement is kept
    // by the connection, so a look-up costs about one read of SQLite's.
    QString result;
    try {
        const auto def = database.SharedDef(table);
        const db::IndexDef* pk = def->index(QStringLiteral("PrimaryKey"));
        // Without a primary key, or with a column number outside the table, no query is run and
        // the result stays "".
        if (pk && !pk->fields.isEmpty() && column >= 0 && column < int(def->fields.size())) {
            QString name = pk->fields.first();
            // A leading "-" marks a descending index field and is not part of the column name:
            // "-Code" is looked up as "Code" here and sorted as "[Code] DESC" below.
            if (name.startsWith(QLatin1Char('-')))
                name.remove(0, 1);
            const int pos = def->fieldIndex(name);
            QVariant k;
            if (pos >= 0 && keyValue(def->fields[size_t(pos)].type, key, &k)) {
                const db::FieldDef& keyField = def->fields[size_t(pos)];
                const db::FieldDef& wanted = def->fields[size_t(column)];
                // A key of several fields: the first row in the index's
                // order among those the first field matches.
                QStringList order;
                // A unique index on one field matches one row at most, so only the other cases
                // need an order to make the choice of row definite.
                if (pk->fields.size() > 1 || !(pk->unique || pk->primary)) {
                    for (const QString& f : pk->fields)
                        order << (f.startsWith(QLatin1Char('-')) ? bracketed(f.mid(1)) + QStringLiteral(" DESC")
                                                                  : bracketed(f));
                }
                // For a table Units with key Code and wanted column Name this gives SELECT [Name]
                // FROM [Units] WHERE [Code] = ?. The key travels as a parameter, so quotes in it
                // need no escaping.
                const QString sql = QStringLiteral("SELECT ") + bracketed(wanted.name) + QStringLiteral(" FROM ")
                    + bracketed(def->name) + QStringLiteral(" WHERE ") + bracketed(keyField.name)
                    + QStringLiteral(" = ?")
                    + (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")));
                const auto stored = database.QueryValue(sql, {db::jet::ToStorage(k, keyField.type)});
                if (stored && !stored->isNull())
                    result = db::jet::ToJetText(db::jet::FromStorage(*stored, wanted.type), wanted.type);
            }
        }
    } catch (...) {
        result.clear();
    }
    idle(database);
    return result;
}

QString LookupFieldValue(const QString& table, const QString& key, int column)
{
    // The local copy of the pointer keeps the connection alive until the look-up has returned.
    auto db = session().AppDatabase;
    return db ? LookupFieldValue(*db, table, key, column) : QString();
}

DropDownValues LoadDropDownValues(db::Database& database, const QString& table)
{
    DropDownValues out;
    try {
        auto rs = database.OpenRecordset(table, db::RecordsetType::Table);
        rs->SetIndex(QStringLiteral("PrimaryKey"));
        if (rs->AtEOF()) {
            out.outcome = DropDownValues::Outcome::Empty;
        } else {
            rs->MoveFirst();
            for (; !rs->AtEOF(); rs->MoveNext())
                out.keys << rs->Text(0);
            out.outcome = DropDownValues::Outcome::Filled;
        }
        rs->Close();
    } catch (const db::Error& e) {
        // The engine's "no current record" error means there was no row to stand on, so it counts
        // as an empty table and not as a failure.
        if (e.number() == db::err::NoCurrentRecord) {
            out.outcome = DropDownValues::Outcome::Empty;
        } else {
            out.outcome = DropDownValues::Outcome::Failed;
            out.errorText = e.message();
        }
        // An error on the tenth row must not leave nine keys behind that look like a complete
        // list.
        out.keys.clear();
    } catch (const std::exception& e) {
        out.outcome = DropDownValues::Outcome::Failed;
        out.errorText = QString::fromLocal8Bit(e.what());
        out.keys.clear();
    }
    idle(database);
    return out;
}

DropDownValues LoadDropDownValues(const QString& table)
{
    auto db = session().AppDatabase;
    if (!db) {
        DropDownValues out;
        // The outcome already starts as Failed, so only the text has to be filled in.
        out.errorText = QStringLiteral("Database is not open.");
        return out;
    }
    return LoadDropDownValues(*db, table);
}

QString DropDownErrorText(const QString& table, const QString& controlName,
                          const QString& errorText)
{
    return QStringLiteral("An error occurred trying to setup drop down lists for current table: ")
        + table + QStringLiteral(" (Field: ") + controlName + QStringLiteral(").") + QLatin1Char('\n')
        + QLatin1Char('\n') + errorText;
}

} // namespace orvane
