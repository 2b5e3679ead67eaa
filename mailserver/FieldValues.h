#pragma once

#include "db/TableDef.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace orvane {

// The value a text from a mail gives a column, or nullopt when the column
// would refuse it (a text longer than the column, a number or date that
// does not read, an empty text where none is allowed). Checked here so
// that one bad field line is skipped instead of failing the whole save.
std::optional<QVariant> ValueForField(const db::FieldDef& field, const QString& text);

// True when the column is part of the table's primary key: a mail never
// writes a key.
bool IsKeyColumn(const db::TableDef& table, const QString& column);

} // namespace orvane
