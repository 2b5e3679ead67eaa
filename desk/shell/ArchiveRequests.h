#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace db {
class Database;
}

namespace orvane {

// Moving closed requests from Completed_Requests to Archived_Requests and
// back, by the day they were logged. Rows are copied column by column by
// position. Each run is one transaction: a failure anywhere leaves both
// tables as they were, so a request is never in both or in neither. Only
// the request rows move; activities, audit trail, survey and object links
// stay under the same number. Plain functions; they throw db::Error.

struct ArchiveDates {
    QDate start;
    QDate end;     // both included
};

// The date part of a Requested value lies in the range; Null never does.
bool RequestedInRange(const QVariant& requested, const ArchiveDates& dates);

// What a run tells the window that drives it.
class ArchiveObserver {
public:
    virtual ~ArchiveObserver() = default;
    virtual void Status(const QString& text) {}
    // 0..100 while the bar is on; -1 switches it off.
    virtual void Progress(int percent) {}
    // Let pending window events run.
    virtual void Pump() {}
    // Restore: the number is in Completed_Requests already; true replaces it.
    virtual bool ReplaceCompleted(qint64 requestNo) { return false; }
};

// Archived_Requests made from the definition of Completed_Requests: every
// column (name, type, size, AutoNumber, Required) in order and every index.
void CreateArchiveTable(db::Database& database);

// Moves the range's completed requests into the archive (made when
// missing). Returns how many moved. A table without rows fails with
// err::NoCurrentRecord, as the first row cannot be read.
int ArchiveRange(db::Database& database, const ArchiveDates& dates, ArchiveObserver& observer);

// Moves the range's archived requests back; nullopt when nothing was ever
// archived (no archive table). Returns how many were restored.
std::optional<int> RestoreRange(db::Database& database, const ArchiveDates& dates, ArchiveObserver& observer);

} // namespace orvane
