/*
 * Finds a table description's fields and indexes by linear search, names compared without regard
 * to letter case, so of several matches the first wins.
 */
#include "TableDef.h"

namespace db {

int TableDef::fieldIndex(const QString& fieldName) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const FieldDef* TableDef::field(const QString& fieldName) const
{
    const int i = fieldIndex(fieldName);
    // Points into the fields vector: adding or removing fields can leave it dangling.
    return i < 0 ? nullptr : &fields[size_t(i)];
}

const IndexDef* TableDef::index(const QString& indexName) const
{
    for (const IndexDef& i : indexes)
        if (i.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

const IndexDef* TableDef::primaryKey() const
{
    for (const IndexDef& i : indexes)
        if (i.primary)
            return &i;
    return nullptr;
}

} // namespace db
