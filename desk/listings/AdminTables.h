#pragma once

#include <QString>

namespace db {
class Recordset;
}

namespace ui {
class Grid;
}

namespace orvane {

// The administration tables of the grid editor (system users, logins,
// counters): only a user with the administration right opens or changes
// them, checked where the editor opens and where it writes.
bool NeedsAdminRight(const QString& table);
// The refusal shown when a user without the right tries.
QString AdminRightText(const QString& table);

// System_Users keeps only password hashes. The password column is never
// shown: its cells read "********" and are typed blind.
void HidePasswordColumn(ui::Grid& grid);
// Before a System_Users row is stored: a password typed into the record
// (anything but the value the row already holds) is replaced by its hash.
// False when hashing failed; the row must then not be stored.
bool HashTypedPassword(db::Recordset& record);

} // namespace orvane
