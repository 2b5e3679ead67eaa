/*
 * Finds, adds and deletes the custom columns of a table, telling them from the built-in ones
 * purely by position. Adding and deleting both get the affected tables from CustomFieldTables,
 * then change them inside one transaction that is committed only after the last table. The entity
 * and type lists are built on first use and live until the program ends, so pointers and
 * references into them stay valid.
 */
#include "desk/shell/CustomFields.h"

#include "db/Database.h"

namespace orvane {

namespace {

const QString kCurrentRequests = QStringLiteral("Current_Requests");

} // namespace

const std::vector<CustomEntity>& CustomEntities()
{
    // The number equals the count of built-in columns in front: with 37, positions 0 to 36 are
    // built in. It must change along with the table's built-in columns.
    static const std::vector<CustomEntity> entities = {
        {QStringLiteral("Service Requests"), kCurrentRequests, 37},
        {QStringLiteral("Inventory Items"), QStringLiteral("Items"), 27},
        {QStringLiteral("Purchase Requisitions"), QStringLiteral("Requisitions"), 26},
        {QStringLiteral("Purchase Orders"), QStringLiteral("Orders"), 29},
    };
    return entities;
}

const CustomEntity* FindCustomEntity(const QString& listText)
{
    for (const CustomEntity& e : CustomEntities())
        if (e.listText == listText)
            return &e;
    return nullptr;
}

const std::vector<CustomFieldType>& CustomFieldTypes()
{
    using T = db::FieldType;
    static const std::vector<CustomFieldType> types = {
        {QStringLiteral("Boolean"), T::Boolean}, {QStringLiteral("Byte"), T::Byte},
        {QStringLiteral("Integer"), T::Integer}, {QStringLiteral("Long"), T::Long},
        {QStringLiteral("Currency"), T::Currency}, {QStringLiteral("Single"), T::Single},
        {QStringLiteral("Double"), T::Double}, {QStringLiteral("Date/Time"), T::Date},
        {QStringLiteral("Text"), T::Text},
    };
    return types;
}

QStringList ListCustomFieldNames(db::Database& database, const QString& table, int firstCustomPosition)
{
    const db::TableDef def = database.GetTableDef(table);
    QStringList names;
    // With a first position of 27, a table of 29 columns lists 27 and 28, and one of 40 columns
    // stops after 30. A table with no column at the first position gives an empty list.
    const int last = std::min(int(def.fields.size()), firstCustomPosition + kMaxCustomFields);
    for (int i = firstCustomPosition; i < last; ++i)
        names << def.fields[size_t(i)].name;
    return names;
}

db::FieldDef CustomFieldDef(const CustomFieldSpec& spec)
{
    db::FieldDef field;
    field.name = spec.name;
    field.type = spec.type;
    field.size = spec.type == db::FieldType::Text ? spec.size : 0;
    field.required = spec.mandatory;
    // Zero-length text is a rule of text columns only.
    field.allowZeroLength = spec.type == db::FieldType::Text ? !spec.mandatory : true;
    return field;
}

QStringList CustomFieldTables(db::Database& database, const QString& table)
{
    if (table.compare(kCurrentRequests, Qt::CaseInsensitive) != 0)
        return {table};
    // Must stay first in the list, since DeleteCustomColumn treats the front entry as the main
    // table.
    QStringList tables{kCurrentRequests};
    for (const QString& other : {QStringLiteral("Completed_Requests"), QStringLiteral("Archived_Requests")})
        if (database.TableExists(other))
            tables << other;
    return tables;
}

void AddCustomColumn(db::Database& database, const QString& table, const CustomFieldSpec& spec)
{
    const db::FieldDef field = CustomFieldDef(spec);
    const QStringList tables = CustomFieldTables(database, table);
    db::Transaction trans(database);
    for (const QString& t : tables)
        database.AppendField(t, field);
    trans.Commit();
}

void DeleteCustomColumn(db::Database& database, const QString& table, const QString& column)
{
    const QStringList tables = CustomFieldTables(database, table);
    db::Transaction trans(database);
    // Deleted without looking first, so a missing column throws here before the other tables are
    // touched; the loop below therefore starts at 1.
    database.DeleteField(tables.front(), column);
    // A request table that lacks the column has nothing to lose.
    for (qsizetype i = 1; i < tables.size(); ++i)
        if (database.GetTableDef(tables[i]).field(column))
            database.DeleteField(tables[i], column);
    trans.Commit();
}

} // namespace orvane
