#include "common/Lookups.h"

#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"

#include <cmath>

namespace orvane {

namespace {

void idle(db::Database& database)
{
    try {
        database.Idle();
    } catch (...) {
    }
}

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
bool keyValue(db::Recordset& rs, const QString& key, QVariant* out)
{
    const QStringList fields = rs.IndexFields();
    if (fields.isEmpty())
        return false;
    QString name = fields.first();
    if (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    const int pos = rs.FieldIndex(name);
    if (pos < 0)
        return false;
    const db::FieldType type = rs.FieldTypeAt(pos);
    if (isNumeric(type)) {
        bool ok = false;
        const double d = key.trimmed().toDouble(&ok);
        if (!ok)
            return false;
        if (type == db::FieldType::Single || type == db::FieldType::Double
            || type == db::FieldType::Currency) {
            *out = d;
        } else {
            if (d != std::floor(d))
                return false;
            *out = qint64(d);
        }
        return true;
    }
    *out = key;
    return true;
}

} // namespace

QString LookupFieldValue(db::Database& database, const QString& table, const QString& key,
                         int column)
{
    QString result;
    try {
        auto rs = database.OpenRecordset(table, db::RecordsetType::Table);
        rs->SetIndex(QStringLiteral("PrimaryKey"));
        QVariant k;
        if (keyValue(*rs, key, &k)) {
            rs->Seek(QStringLiteral("="), k);
            if (!rs->NoMatch() && column >= 0 && column < rs->FieldCount()
                && !rs->Value(column).isNull())
                result = rs->Text(column);
        }
        rs->Close();
    } catch (...) {
        result.clear();
    }
    idle(database);
    return result;
}

QString LookupFieldValue(const QString& table, const QString& key, int column)
{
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
        if (e.number() == db::err::NoCurrentRecord) {
            out.outcome = DropDownValues::Outcome::Empty;
        } else {
            out.outcome = DropDownValues::Outcome::Failed;
            out.errorText = e.message();
        }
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
