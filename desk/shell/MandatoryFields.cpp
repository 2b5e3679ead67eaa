/*
 * Turns a column's Required flag into a line of text and back, and reads and writes the rules
 * behind it in the database. One separator constant serves both building and parsing, so a flipped
 * line is parsed first and then built anew. Nothing is kept between calls.
 */
#include "desk/shell/MandatoryFields.h"

#include "common/FilterSql.h"
#include "db/Database.h"
#include "db/Recordset.h"

#include <QSet>

namespace orvane {

namespace {

const QString kSeparator = QStringLiteral(" : ");

bool IsTextKind(db::FieldType type)
{
    return type == db::FieldType::Text || type == db::FieldType::Memo;
}

} // namespace

bool IsSystemTable(const QString& table)
{
    static const QSet<QString> skipped = {
        QStringLiteral("Command_Buttons"), QStringLiteral("Module_Tables"), QStringLiteral("Table_Columns"),
        QStringLiteral("Table_Reports"),   QStringLiteral("Colours"),       QStringLiteral("Counters"),
        QStringLiteral("Filters"),         QStringLiteral("Logins"),        QStringLiteral("Object_Links"),
        QStringLiteral("System_Messages"), QStringLiteral("System_Users"),  QStringLiteral("UserFields"),
    };
    return skipped.contains(table) || table.left(4) == QLatin1String("MSys");
}

QStringList LoadTableList(db::Database& database)
{
    QStringList tables;
    for (const db::TableDef& def : database.TableDefs())
        if (!IsSystemTable(def.name))
            tables << def.name;
    return tables;
}

QString FlagLine(const QString& column, bool required)
{
    return column + kSeparator + (required ? QStringLiteral("True") : QStringLiteral("False"));
}

// Searching from the end keeps a separator inside the column's name out of the result: "A : True :
// False" reads as False. A line with no separator at all also reads as False.
bool LineFlag(const QString& line)
{
    const qsizetype at = line.lastIndexOf(kSeparator);
    return at >= 0 && line.mid(at + kSeparator.size()) == QLatin1String("True");
}

QString FlippedLine(const QString& line)
{
    const qsizetype at = line.lastIndexOf(kSeparator);
    const QString name = at >= 0 ? line.left(at) : line;
    return FlagLine(name, !LineFlag(line));
}

int CountRowsWithoutValue(db::Database& database, const QString& table, const db::FieldDef& field)
{
    const QString column = JetName(field.name);
    QString sql = QStringLiteral("SELECT Count(*) FROM %1 WHERE %2 Is Null").arg(JetName(table), column);
    // In Jet SQL the Len of a Null is itself Null, so the length test finds only zero-length texts
    // and cannot replace the Is Null test.
    if (IsTextKind(field.type))
        sql += QStringLiteral(" Or Len(%1) = 0").arg(column);
    auto rs = database.OpenRecordset(sql, db::RecordsetType::Snapshot);
    return rs->AtEOF() ? 0 : rs->Value(0).toInt();
}

void WriteMandatoryFlag(db::Database& database, const QString& table, const db::FieldDef& field, bool required)
{
    // The two rules move in opposite directions: required True sets AllowZeroLength to False for a
    // text column, so that an empty text cannot pass as a value.
    database.SetFieldRequired(table, field.name, required);
    if (IsTextKind(field.type))
        database.SetFieldAllowZeroLength(table, field.name, !required);
}

} // namespace orvane
