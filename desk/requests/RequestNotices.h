#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// The mail a request sends: the notice to the user who reported it
// (completed or in progress), the allocation notice to the support person or
// work group, and the full request message. Bodies, subjects, recipients and
// audit details are built here as plain text, every line ending CR LF, so
// the request windows, the alarms monitor and the web library send the same
// words. Look-ups use the given connection; nothing here shows a window.
namespace orvane::requests {

// The request's values as its window shows them at the moment of sending
// (saved or not), named after the boxes.
struct RequestTexts {
    QString requestNo;       // the record's saved number, "" for a new request
    QString requestNoLabel;  // the caption of the window's number label
    QString requested;
    QString currentStatus;
    QString priority;
    QString contact;
    QString telephone;
    QString userId;
    QString department;
    QString subDept;
    QString location;
    QString product;
    QString systemCode;
    QString description;
    QString scheduled;
    QString scheduleNotes;
    QString allocated;
    QString workGroup;
    QString personnel;
    QString refNo;
    QString allocateNotes;
    QString escalationId;
    QString completed;
    QString resolution;
    QString notes;
};

// Who a message goes to, as the Send Message window takes it.
struct NoticeRecipient {
    bool filled = false;   // false: no recipient field is filled
    QString sendName;
    QString customerName;
    QString address;       // mail address (local and Internet mail)
    QString faxNo;
};

NoticeRecipient UserRecipient(db::Database& database, const QString& userId);
NoticeRecipient PersonRecipient(db::Database& database, const QString& person);
NoticeRecipient WorkGroupRecipient(db::Database& database, const QString& workGroup);

// The activity log of a request. `readFailed` keeps the heading alone.
struct ActivityLog {
    QStringList lines;
    bool readFailed = false;
};
// One line: Date/Time " - " Description " by " WorkGroup "," Personnel
// " Sched:" Scheduled; Null values print as empty text.
QString ActivityLogLine(const QVariant& dateTime, const QVariant& description, const QVariant& workGroup,
                        const QVariant& personnel, const QVariant& scheduled);
ActivityLog ReadActivityLog(db::Database& database, const QString& requestNo);
// "Activity Log:" and the lines, or "No activity details on file...".
QString ActivityLogText(const ActivityLog& log);

enum class UserNoticeKind { Completed = 0, InProgress = 1 };

QString RequestNoSubject(const QString& requestNo);          // "Service Request No: n"
QString AllocationSubject(const QString& requestNoLabel);    // "Service Request Allocation: ..."

QString UserNoticeText(UserNoticeKind kind, const RequestTexts& r, const QDateTime& respondedAt);
// withReference false leaves out the "Reference: " line of the full text
// (the completed requests' notice).
QString AllocationNoticeText(const RequestTexts& r, bool shortMessage, bool includeActivity,
                             const ActivityLog& log, bool withReference = true);
QString RequestMessageText(const RequestTexts& r, bool includeActivity, const ActivityLog& log);

// The audit change types of the messages and their details texts.
inline constexpr int kAuditSupportMessage = 7;
inline constexpr int kAuditUserMessage = 8;
QString SupportMessageAuditDetails(const RequestTexts& r);
QString UserMessageAuditDetails(const RequestTexts& r);

// One composed message: recipient, subject, text and the audit row that a
// sent message leaves (change type 0 for none).
struct Notice {
    NoticeRecipient recipient;
    QString subject;
    QString text;
    int auditType = 0;
};

Notice ComposeUserNotice(db::Database& database, UserNoticeKind kind, const RequestTexts& r,
                         const QDateTime& respondedAt);
// To the person when Personnel is not empty, else to the work group, else
// to nobody (the operator addresses it).
Notice ComposeAllocationNotice(db::Database& database, const RequestTexts& r, bool shortMessage,
                               bool includeActivity, bool withReference = true);
// destination "0" the user, "1" the person, "2" and "3" nobody (no audit).
Notice ComposeRequestMessage(db::Database& database, const QString& destination, const RequestTexts& r,
                             bool includeActivity);

} // namespace orvane::requests
