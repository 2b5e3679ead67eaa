/*
 * Shows the form for registering a new service request, filled in as far as the current person is
 * known. The posted person leads to a user id in Personnel, and that id to the contact details in
 * Users, both through LookupFieldValue. The values collect in a preset that BuildRecordForm lays
 * over the columns of Current_Requests; this code stores nothing.
 */
#include "weblib/OVWLBSession.h"

#include "weblib/WebDatabase.h"

#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

namespace ovwlb {

// Finds the row whose first column equals key and returns the text of the column at position,
// counted from 0. No such row, a position out of range and a database error all give an empty
// string, so callers cannot tell them apart.
QString OVWLBSession::LookupFieldValue(const QString& table, const QString& key, int position)
{
    try {
        auto database = OpenStep(m_settings.ReadSetting(QStringLiteral("DBPath")));
        auto def = database->SharedDef(table);
        if (def->fields.empty() || position < 0 || position >= static_cast<int>(def->fields.size()))
            return QString();
        // Table and column names cannot be bound as parameters and become part of the SQL text, so
        // table must be a name fixed in the code; key is bound.
        auto rs = database->OpenRecordset(QStringLiteral("SELECT * FROM [") + table + QStringLiteral("] WHERE [")
                                              + def->fields.front().name + QStringLiteral("] = ?"),
                                          db::RecordsetType::Snapshot, {key});
        return rs->AtEOF() ? QString() : rs->Text(position);
    } catch (const db::Error&) {
        return QString();
    }
}

bool OVWLBSession::ShowNewRequestForm(const CommandParam& request)
{
    m_errorDescription.clear();
    m_currentRS.reset();
    const RequestObject* form = request.Request();
    const QString person = form ? form->Form(QStringLiteral("OVWLBCurrentPerson")) : QString();
    const QString userId = LookupFieldValue(QStringLiteral("Personnel"), person, 4);
    const QString dbPath = m_settings.ReadSetting(QStringLiteral("DBPath"));
    const QString columns = m_settings.ReadFieldList(QStringLiteral("DisplayRequest"));

    // The new row is never stored: the form shows the values it would get.
    FormValues preset;
    try {
        auto database = OpenStep(dbPath);
        m_currentRS = database->OpenRecordset(QStringLiteral("SELECT ") + columns
                                                  + QStringLiteral(" FROM Current_Requests WHERE RequestNo Is Null"),
                                              db::RecordsetType::Snapshot);
    } catch (const db::Error& e) {
        m_currentRS.reset();
        m_errorDescription = QStringLiteral("An error occurred while trying to access the Current_Requests table (")
            + ErrorText(e) + QStringLiteral(").");
        return false;
    }
    // Presets a column only if the DisplayRequest setting includes it; a negative index means it
    // does not. The key is the name as the recordset spells it.
    auto set = [&](const char* column, const QVariant& value) {
        const int at = m_currentRS->FieldIndex(QString::fromLatin1(column));
        if (at >= 0)
            preset[m_currentRS->FieldName(at)] = value;
    };
    set("Requested", db::jet::Now());
    if (!userId.isEmpty()) {
        set("UserId", userId);
        // The numbers are column positions in Users. Position 0 is the key that the lookup
        // matches, so Contact at 1 is the second column.
        static const std::pair<const char*, int> fromUser[] = {
            {"Contact", 1}, {"Department", 2}, {"Sub-Department", 3}, {"Location", 4},
            {"Telephone", 5}, {"NetworkId", 6},
        };
        for (const auto& [column, position] : fromUser) {
            const QString value = LookupFieldValue(QStringLiteral("Users"), userId, position);
            if (!value.isEmpty())
                set(column, value);
        }
        // Jet stores true as -1. Any text other than "True", including the empty result of a
        // failed lookup, gives 0.
        const QString notify = LookupFieldValue(QStringLiteral("Users"), userId, 7);
        set("NotifyUser", qint64(notify == QLatin1String("True") ? -1 : 0));
    }

    QString page = PageHead(QStringLiteral("Register New Service Request"));
    page += QStringLiteral("<input name=requestno value=0 type=hidden>");
    page += QStringLiteral("<blockquote><blockquote>");
    page += QStringLiteral("<input name=OVWLBCommand value='Save Request' type=submit><input name=OVWLBCommand value='Show List' "
                           "type=submit><input name=OVWLBCommand value='Logout' type=submit><br>");
    page += QStringLiteral("<br>");
    // Needs m_currentRS still open, so the reset has to come after it.
    m_html = BuildRecordForm(page, preset);
    m_currentRS.reset();
    return true;
}

} // namespace ovwlb
