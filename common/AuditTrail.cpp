/*
 * Turns a change type and the texts of a request window into an audit action and details, and
 * appends them as a row to Request_AuditTrail. AuditAction and AuditDetails use the same
 * numbering, so a caller passes one change type to both and hands the results to WriteAuditRow. An
 * unknown type gives empty texts, which WriteAuditRow refuses to store. No state is kept between
 * calls.
 */
#include "common/AuditTrail.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

namespace orvane {

QString AuditAction(int changeType)
{
    switch (changeType) {
    case 0: return QStringLiteral("Logged");
    case 1: return QStringLiteral("Allocated");
    case 2: return QStringLiteral("Prioritized");
    case 3: return QStringLiteral("Scheduled");
    case 4: return QStringLiteral("Updated");
    case 5: return QStringLiteral("Closed");
    case 6: return QStringLiteral("Escalated");
    // Types 7 and 8 share one action word; only their details tell a support person from an end
    // user.
    case 7:
    case 8: return QStringLiteral("Message");
    default: return QString();
    }
}

QString AuditDetails(int changeType, const RequestScreen& s)
{
    // Built ahead of the switch because types 0 and 1 both use it, for example "Allocated to:
    // Desk,JB at 10:30".
    const QString allocatedTo =
        QStringLiteral("Allocated to: ") + s.WorkGroup + QLatin1Char(',') + s.Personnel + QStringLiteral(" at ") + s.Allocated;
    QString text;
    switch (changeType) {
    case 0:
        text = QStringLiteral("Priority: ") + s.Priority + QStringLiteral("; ");
        // A request logged without a work group records its priority alone, as in "Priority: 2; ".
        if (!s.WorkGroup.isEmpty())
            text += allocatedTo;
        break;
    case 1: text = allocatedTo; break;
    case 2: text = QStringLiteral("Priority: ") + s.Priority + QStringLiteral("; "); break;
    case 3: text = QStringLiteral("Scheduled: ") + s.Scheduled + QStringLiteral("; EscalationId: ") + s.EscalationId; break;
    // With no changed values the details stay empty, so an update that changed nothing leaves no
    // row.
    case 4: text = s.ChangedValues; break;
    case 5:
        text = QStringLiteral("Code: ") + s.ResolutionCode + QStringLiteral("; ") + QStringLiteral("Desc: ") + s.Resolution
               + QStringLiteral(" Date/Time: ") + s.Completed;
        break;
    case 6: text = QStringLiteral("New Priority: ") + s.Priority + QLatin1Char(';'); break;
    case 7:
        text = QStringLiteral("Notification message sent to support person: ") + s.Personnel + QStringLiteral(" (") + s.WorkGroup
               + QLatin1Char(')');
        break;
    case 8: text = QStringLiteral("Message sent to end user: ") + s.UserId; break;
    default: break;
    }
    // The column holds 255 characters: a longer text (a long resolution) is
    // kept as far as it fits rather than losing the whole row.
    return text.left(kAuditDetailsLength);
}

bool WriteAuditRow(db::Database& database, qint32 requestNo, const QString& user, const QString& action,
                   const QString& details)
{
    if (details.isEmpty() || action.isEmpty())
        return false;
    try {
        auto table = database.OpenRecordset(QStringLiteral("Request_AuditTrail"), db::RecordsetType::Table);
        table->SetIndex(QStringLiteral("PrimaryKey"));
        // Values can be set only between AddNew and Update, and Update is what stores the row.
        table->AddNew();
        table->SetValue(QStringLiteral("RequestNo"), requestNo);
        table->SetValue(QStringLiteral("AuditTime"), db::jet::Now());
        table->SetValue(QStringLiteral("AuditUser"), user);
        table->SetValue(QStringLiteral("AuditAction"), action);
        table->SetValue(QStringLiteral("AuditDetails"), details);
        table->Update();
        table->Close();
        database.Idle();
        return true;
    } catch (const db::Error&) {
        // A database error becomes a plain false, so it does not interrupt the caller's own work.
        return false;
    }
}

} // namespace orvane
