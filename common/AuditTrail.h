#pragma once

#include <QString>
#include <QtGlobal>

namespace db {
class Database;
}

namespace orvane {

// The audit trail of a service request (Request_AuditTrail): the action
// words and details texts of the change types 0..8 and the row that records
// one change. Every program that writes audit rows (the desk's request
// window, the web library, ...) writes them through these, so they read
// the same in the desk's audit window. Plain functions; any thread may call
// them with a connection of its own.

// The request as the window shows it, for the details texts.
struct RequestScreen {
    QString Priority;
    QString WorkGroup;
    QString Personnel;
    QString Allocated;
    QString Scheduled;
    QString EscalationId;
    QString ResolutionCode;
    QString Resolution;
    QString Completed;
    QString UserId;
    QString ChangedValues;      // the "Updated" list: "Field: value; " ...
};

// The action word of a change type 0..8; "" for any other value.
QString AuditAction(int changeType);
// The details text of a change type, as the audit trail keeps it (at most
// the 255 characters the column holds); "" for an unknown type.
QString AuditDetails(int changeType, const RequestScreen& screen);
inline constexpr int kAuditDetailsLength = 255;

// Appends one audit row; nothing is stored when details is empty. False
// when nothing was stored. Never reports anything.
bool WriteAuditRow(db::Database& database, qint32 requestNo, const QString& user, const QString& action,
                   const QString& details);

} // namespace orvane
