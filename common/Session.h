#pragma once

#include <QString>
#include <array>
#include <memory>

namespace db {
class Database;
}

namespace orvane {

// The state a login leaves for the run of a desk program (and of the alarms
// monitor and the reporting program, which share the login steps). Set by
// the login window, read by every window. Single-threaded like the programs.
struct Session {
    QString DatabasePath;                     // folder holding orvane3.mdb
    std::shared_ptr<db::Database> AppDatabase; // open from login to main window unload
    QString LoginUserId;
    QString SessionId;                        // twelve digits
    int TablesAccess = 0;                     // -1 granted, 0 none

    QString CurrentTableName;                 // table the next listing/editor binds to
    QString LoginFilterField;                 // user-support edition: "Personnel" or "WorkGroup"
    QString LoginFilterValue;
    bool UserSupportEdition = false;

    // Text slots through which dialogs take and give values (1..10).
    std::array<QString, 11> DialogValues;
};

Session& session();

// The database file inside a folder: folder + separator + "orvane3.mdb".
QString DatabaseFile(const QString& folder);

} // namespace orvane
