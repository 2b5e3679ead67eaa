#include "desk/listings/AdminTables.h"

#include "common/PasswordHash.h"
#include "db/Recordset.h"
#include "ui/Grid.h"

namespace orvane {

namespace {
const QString kPasswordColumn = QStringLiteral("UserPassword");

bool IsStoredHash(const QString& value)
{
    return value.startsWith(QLatin1String("$argon2"));
}
} // namespace

bool NeedsAdminRight(const QString& table)
{
    for (const char* name : {"System_Users", "Logins", "Counters"})
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString AdminRightText(const QString& table)
{
    return QStringLiteral("Unable to process.  You need the administration right to change the ") + table
        + QStringLiteral(" table.");
}

void HidePasswordColumn(ui::Grid& grid)
{
    const int index = grid.ColumnIndex(kPasswordColumn);
    if (index < 0)
        return;
    grid.Column(index).secret = true;
    grid.Column(index).maxLength = 0;
    grid.ColumnsChanged();
}

bool HashTypedPassword(db::Recordset& record)
{
    const int position = record.FieldIndex(kPasswordColumn);
    if (position < 0)
        return true;
    const QVariant value = record.Value(position);
    if (value.isNull() || IsStoredHash(value.toString()))
        return true;
    const QString hash = HashPassword(value.toString());
    if (hash.isEmpty())
        return false;
    record.SetValue(position, hash);
    return true;
}

} // namespace orvane
