#pragma once

#include "common/BusinessHours.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace db {
class Database;
}

// Closing an outstanding request: its row moves from Current_Requests to
// Completed_Requests with the status "Closed" and one "Closed" audit row, all
// in one transaction, so that a failure anywhere leaves the request
// outstanding and unchanged. Plain functions without a window: the request
// window and the web library close requests through the same rule. Questions
// and notices are the caller's, asked outside any transaction.
namespace orvane::requests {

// True when Survey holds a row for the request; false when it does not, or
// the table cannot be read (for instance because it does not exist yet).
bool IsSurveyCompleted(db::Database& database, qint32 requestNo);

// The refusal of the survey rule, and the title of every close message.
QString SurveyNotCompletedText();
QString CloseRequestTitle();

enum class CloseOutcome {
    Closed,            // moved, audited, removed from the outstanding list
    AlreadyCompleted,  // a completed request of that number exists: refused
    Failed,            // a database step failed: nothing changed
};

struct CloseResult {
    CloseOutcome outcome = CloseOutcome::Failed;
    QString message;          // what to show when not closed
    bool notifyUser = false;  // the request's NotifyUser was set (closed only)
    QString linkId;           // the request's LinkId (closed only)
    // The column a completed request must hold and this one leaves empty
    // (not closed); the window names it as its label does.
    QString missingField;
};

// Moves request `requestNo` (already saved) into Completed_Requests: every
// column by position, then Status "Closed"; writes the "Closed" audit row
// with `auditDetails` (cut to the column's size) under `user`; deletes the
// outstanding row. One transaction.
CloseResult CloseRequestRow(db::Database& database, qint32 requestNo, const QString& user,
                            const QString& auditDetails);

// What a linked request takes from the request that closes it.
struct LinkedClose {
    QDateTime completed;
    QString resolutionCode;
    QString resolution;
    WorkingDay day;
};

// The other outstanding requests of the same (non-empty) link id.
int CountLinkedRequests(db::Database& database, qint32 requestNo, const QString& linkId);
QString LinkedRequestsQuestion(int count);
QString LinkedRequestsTitle();

// Closes each other outstanding request of `linkId`, each in its own
// transaction: the completion values of `with`, its own lead and down time,
// copied by position with its own status, then deleted. A request whose copy
// cannot be written (also because a completed request of that number
// exists) stays outstanding. Returns how many were closed.
int CloseLinkedRequests(db::Database& database, qint32 requestNo, const QString& linkId, const LinkedClose& with);

// Makes a known-solution row from completed request `requestNo`: the next
// free SolutionId (skipping ids present even when the counter is behind),
// the present date and time, then the request's columns from position 2 on.
// Returns "" on success, else the message to show.
QString AddToSolutions(db::Database& database, qint32 requestNo, const QDateTime& now);
QString AddToSolutionsTitle();

// The caption after a close.
QString ClosedCaption(qint32 requestNo);

} // namespace orvane::requests
