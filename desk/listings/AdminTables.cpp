#include "desk/listings/AdminTables.h"

#include "common/PasswordHash.h"
#include "db/Recordset.h"
#include "ui/Grid.h"

#include <optional>

namespace orvane {

namespace {
const QString kPasswordColumn = QStringLiteral("UserPassword");

// What the row being edited holds in the database, read past the edit
// buffer; nullopt for a new row.
std::optional<QVariant> StoredValue(const db::Recordset& record, int position)
{
    if (record.EditMode() != db::EditMode::InProgress)
        return std::nullopt;
    try {
        auto stored = record.Clone();
        stored->SetBookmark(record.Bookmark());
        return stored->Value(position);
    } catch (const db::Error&) {
        return std::nullopt;
    }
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
    if (value.isNull())
        return true;
    // Left as the row holds it: the stored hash stays. Anything typed, even
    // text that looks like a hash (another account's, pasted), is hashed.
    const std::optional<QVariant> stored = StoredValue(record, position);
    if (stored && !stored->isNull() && stored->toString() == value.toString())
        return true;
    const QString hash = HashPassword(value.toString());
    if (hash.isEmpty())
        return false;
    record.SetValue(position, hash);
    return true;
}

} // namespace orvane
