/*
 * Reads who the user is from the settings file and connects a window's data controls to the
 * database. Windows call BindDataControls while loading, before they use the rows.
 */
#include "useraccess/UserAccess.h"

#include "common/IniManager.h"
#include "common/Session.h"
#include "db/DbError.h"
#include "ui/DataControl.h"
#include "ui/Form.h"

namespace orvane::useraccess {

QString ReadUserId()
{
    const QString section = QStringLiteral("Orvane");
    const QString company = ReadIniValue(section, QStringLiteral("company"), QString());
    const QString user = ReadIniValue(section, QStringLiteral("NetUser"), QString());
    return user.isEmpty() ? company : user;
}

void BindDataControls(ui::Form& window)
{
    const Session& s = session();
    for (ui::DataControl* data : window.DataControls()) {
        const QString source = data->RecordSource();
        if (s.AppDatabase)
            data->SetDatabase(s.AppDatabase);
        else
            data->SetDatabaseName(DatabaseFile(s.DatabasePath));
        // Set again after the database, so the control keeps its source whatever the change of
        // database does to it.
        data->SetRecordSource(source);
        try {
            data->Refresh();
        } catch (const db::Error&) {
            // The control stays without rows; its caller may set another source.
        }
    }
}

} // namespace orvane::useraccess
