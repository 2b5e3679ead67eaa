/*
 * Keeps the one connection that the statistics code shares, and fills combo boxes through it. The
 * accessor hands out a reference to the shared pointer itself, so opening and closing replace what
 * every later caller sees. An empty pointer means that no database is open.
 */
#include "statistics/AppDatabase.h"

#include "common/IniManager.h"
#include "common/Lookups.h"
#include "common/Session.h"
#include "db/Database.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QDir>

namespace stats {

std::shared_ptr<db::Database>& appDatabase()
{
    static std::shared_ptr<db::Database> value;
    return value;
}

QString ApplicationDatabaseFile()
{
    return orvane::DatabaseFile(orvane::ReadIniValue(QStringLiteral("Orvane"), QStringLiteral("DBPath"), QString()));
}

void OpenApplicationDatabase(QWidget* parent)
{
    const QString file = ApplicationDatabaseFile();
    try {
        db::Database::Options options;
        options.readOnly = true;
        // Open finishes before the shared pointer is assigned, so an exception leaves the earlier
        // connection in place.
        auto fresh = db::Database::Open(file, options);
        appDatabase() = std::move(fresh);
    } catch (const db::Error& e) {
        ui::Msg::Warn(parent, QStringLiteral("Unable to open application database: ") + file + QStringLiteral("\n\n") + e.text(),
                      QStringLiteral("Open Application Database"));
    }
}

void CloseApplicationDatabase()
{
    if (appDatabase()) {
        try {
            // An error from closing is swallowed so that the reset below still runs.
            appDatabase()->Close();
        } catch (const db::Error&) {
        }
        appDatabase().reset();
    }
}

void LoadDropDownList(QWidget* parent, QComboBox& list, const QString& table)
{
    if (!appDatabase())
        OpenApplicationDatabase(parent);
    orvane::DropDownValues values;
    // The attempt above may have failed and left the pointer empty, so it is tested again before
    // it is dereferenced.
    if (appDatabase())
        values = orvane::LoadDropDownValues(*appDatabase(), table);
    else
        values.errorText = QStringLiteral("The database is not open.");
    if (values.outcome == orvane::DropDownValues::Outcome::Failed) {
        ui::Msg::Warn(parent,
                      QStringLiteral("An error occurred while trying to load list of records from table: ") + table
                          + QStringLiteral("\n\n") + values.errorText,
                      QStringLiteral("Load Drop Down List"));
        return;
    }
    list.clear();
    list.addItems(values.keys);
    // Adding items to an empty combo box selects the first one; -1 leaves nothing chosen.
    list.setCurrentIndex(-1);
}

QString PdfFallbackFile(const QString& name)
{
    QString folder = orvane::ReadIniValue(QStringLiteral("Orvane"), QStringLiteral("DBPath"), QString());
    // An empty path needs its own test, because QDir takes it as the current directory, which
    // exists.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(name);
}

} // namespace stats
