/*
 * Holds the one ChargeBackRun of the program and opens and closes its two database connections.
 * Opening fills in the settings, then the connections, and touches the common session last, once
 * both are open. Closing undoes both, including the session's share of the connection.
 */
#include "chargeback/ChargeBackRun.h"

#include "common/IniManager.h"
#include "common/Session.h"
#include "db/Database.h"
#include "ui/Msg.h"

#include <QDir>

namespace chargeback {

namespace {

QString Setting(const char* key)
{
    // The word "empty" in any letter case counts as no value, so NetUser=Empty falls back to User.
    const QString value = orvane::ReadIniValue(QStringLiteral("Orvane"), QString::fromLatin1(key), QString());
    return value.compare(QLatin1String("empty"), Qt::CaseInsensitive) == 0 ? QString() : value;
}

std::shared_ptr<db::Database> OpenShared(QWidget* parent, const QString& file)
{
    // Turns the error into a message and a null pointer, which the caller tests.
    try {
        return db::Database::Open(file);
    } catch (const db::Error& e) {
        ui::Msg::Show(parent,
                      QStringLiteral("An error occurred while trying to open database: ") + file
                          + QStringLiteral("\n\n") + e.text() + QStringLiteral(" (") + QString::number(e.number())
                          + QStringLiteral(")."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Open Database"));
        return nullptr;
    }
}

} // namespace

ChargeBackRun& run()
{
    static ChargeBackRun value;
    return value;
}

QString ChargeBackFile(const QString& folder)
{
    // No folder is the root, as for the shared database: never the working
    // directory's file.
    if (folder.isEmpty())
        return QStringLiteral("/ov3cb.mdb");
    return QDir(folder).filePath(QStringLiteral("ov3cb.mdb"));
}

QString SharedFile(const QString& folder)
{
    return orvane::DatabaseFile(folder);
}

bool OpenChargeBackDatabases(QWidget* parent)
{
    ChargeBackRun& r = run();
    r.userId = Setting("NetUser");
    if (r.userId.isEmpty())
        r.userId = Setting("User");
    r.company = Setting("Company");
    r.folder = Setting("DBPath");
    r.chargeDb = OpenShared(parent, ChargeBackFile(r.folder));
    if (!r.chargeDb)
        return false;
    // A failure here leaves the charge database open; the caller ends with
    // CloseChargeBackDatabases, as ChargeBacks::FirstActivate does.
    r.sharedDb = OpenShared(parent, SharedFile(r.folder));
    if (!r.sharedDb)
        return false;
    orvane::Session& s = orvane::session();
    s.DatabasePath = r.folder;
    s.AppDatabase = r.sharedDb;
    s.LoginUserId = r.userId;
    return true;
}

void CloseChargeBackDatabases()
{
    ChargeBackRun& r = run();
    // The pointer is reset even when Close throws, so a second call finds nothing to close.
    for (auto* connection : {&r.sharedDb, &r.chargeDb}) {
        if (*connection) {
            try {
                (*connection)->Close();
            } catch (const db::Error&) {
            }
            connection->reset();
        }
    }
    // The session shares ownership of the shared database, so its pointer must go too before the
    // object can be released.
    orvane::session().AppDatabase.reset();
}

} // namespace chargeback
