#pragma once

#include <QString>
#include <QtGlobal>

namespace db {
class Database;
}

namespace orvane {

// The rules of recording a service request, as plain functions: the answer
// of the request window's validate step, the audit entry a saved change
// records, and the audit texts. The request window, and every other program
// that writes audit rows, call these.

// What the validate step is told.
struct RequestChangeInput {
    int action = 0;             // the data control's action code (0..11)
    bool isNew = false;         // the request has no number yet
    bool activated = false;     // the window's first activation is done
    bool save = false;          // bound values were changed on screen
    bool noRecords = false;     // the record set holds no records at all
};

// What it decides.
struct RequestChangeDecision {
    bool save = false;          // store the pending changes
    bool numberRequest = false; // draw a number for the new request first
    bool recordChange = false;  // record an audit entry for a saved request
};

// The rule table of action x new or saved x activated. A new request is
// never stored without a number: where no number is drawn it is dropped.
RequestChangeDecision DecideRequestChange(const RequestChangeInput& input);

// Which boxes of a saved request were changed on screen.
struct ChangedBoxes {
    bool allocation = false;    // Allocated, WorkGroup or Personnel
    bool priority = false;
    bool scheduled = false;
    bool completed = false;
    bool resolutionGiven = false; // Resolution and ResolutionCode both filled
};

// The change type a saved change records: the first that holds of
// 1 Allocated, 2 Prioritized, 3 Scheduled, 5 Closed, else 4 Updated.
int ChooseAuditChange(const ChangedBoxes& changed);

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
