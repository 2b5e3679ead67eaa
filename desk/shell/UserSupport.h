#pragma once

#include <QString>
#include <optional>

namespace db {
class Database;
}

namespace orvane {

// The support person whose Personnel profile carries a login id.
struct PersonnelProfile {
    QString name;
    QString workGroup;
};

// The first Personnel row in key order whose UserId matches userId without
// regard to letter case; nullopt when none does or the table cannot be read.
std::optional<PersonnelProfile> FindPersonnelProfile(db::Database& database, const QString& userId);

} // namespace orvane
