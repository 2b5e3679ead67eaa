#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace db {
class Database;
}

namespace chargeback {

// The program-wide values of a charge-back run, set once at start-up by
// OpenChargeBackDatabases and read by every window: the user id (footer of
// the table listings), the organisation's name (page header of the
// reports), the database folder, and one connection to each database.
// GUI thread only.
struct ChargeBackRun {
    QString userId;
    QString company;
    QString folder;
    std::shared_ptr<db::Database> chargeDb;  // <folder>/ov3cb.mdb
    std::shared_ptr<db::Database> sharedDb;  // <folder>/orvane3.mdb
};
ChargeBackRun& run();

QString ChargeBackFile(const QString& folder);
QString SharedFile(const QString& folder);

// Reads the settings (NetUser, else User; Company; DBPath) and opens both
// databases shared. A file that cannot be opened shows "An error occurred
// while trying to open database: " with its path (title "Open Database")
// and gives false; ov3cb.mdb is opened first, so when it is missing the
// shared database is not opened. Creates no file: a new installation gets
// ov3cb.mdb from ovsetup. The shared connection also becomes the session's
// application database, so the common windows (the table listing) read it
// and print the user id.
bool OpenChargeBackDatabases(QWidget* parent);
// Closes both connections, ignoring errors.
void CloseChargeBackDatabases();

} // namespace chargeback
