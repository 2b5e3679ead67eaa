#pragma once

#include <QDateTime>
#include <QString>

namespace db {
class Database;
}

namespace orvane {

// The set-up of a new orvane3.mdb: every table, an optional small sample
// organisation and the one administrator account. Used by the set-up tool
// ovsetup and by tests; needs no window.

// Adds the administrator account (TablesAccess yes) to System_Users with
// the password stored only as its hash. Throws db::Error; false when the
// password could not be hashed.
bool AddAdministrator(db::Database& database, const QString& userId, const QString& password);

// Gives the account userId (found as the login finds it) the hash of
// password. False when there is no such account; throws db::Error as the
// database does, and when the password could not be hashed.
bool SetUserPassword(db::Database& database, const QString& userId, const QString& password);

// Fills the tables of a new, empty database with a small, realistic
// organisation: lookup tables, work groups, support staff, end users,
// items, contracts, licences, a purchase order and requisition, templates,
// a few dozen outstanding and completed requests with their activities and
// audit trail, solutions, column metadata and the colour names. Dates are
// laid out backwards from now (or from the moment given), none after it.
// Throws db::Error.
void AddSampleData(db::Database& database);
void AddSampleData(db::Database& database, const QDateTime& now);

// Fills a new ov3cb.mdb with the sample organisation's rate rules (office
// hours, out of hours over midnight, urgent faults, Finance's own rates)
// and an hourly rate for each of its support staff. Throws db::Error.
void AddSampleChargeRates(db::Database& chargeDb);

} // namespace orvane
