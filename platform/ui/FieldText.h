#pragma once

#include "db/TableDef.h"

#include <QString>
#include <QVariant>

namespace ui {

// How bound controls and grids turn field values into text and back:
// dates as "General Date", yes/no as "True"/"False", numbers plainly.
// A text that does not read as the field's type goes to the record as the
// text itself, so the database layer refuses it with its own error.
class FieldText {
public:
    static QString ToText(const QVariant& value, db::FieldType type);
    // "" gives Null.
    static QVariant FromText(const QString& text, db::FieldType type);
};

} // namespace ui
