/*
 * Composes request notices as plain values, leaving the sending to the caller. Each Compose
 * function resolves a recipient through table look-ups, builds a subject, reads the activity log
 * when it is wanted, renders the body and sets the audit type. The text functions work only on the
 * values passed in, so the same input gives the same words; the recipient look-ups and
 * ReadActivityLog are what use the database. An empty user, person or work group gives a recipient
 * with filled false, which a sender can take as nobody chosen yet.
 */
#include "desk/requests/RequestNotices.h"

#include "common/Lookups.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

namespace orvane::requests {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Appends one body line and its CR LF.
void line(QString& text, const QString& caption, const QString& value)
{
    text += caption + value + kCrLf;
}

} // namespace

// The last look-up argument selects the field. Field 11 of Users serves as the mail address in all
// three recipient functions, so a change to that table's layout affects them together. faxNo stays
// empty for a user.
NoticeRecipient UserRecipient(db::Database& database, const QString& userId)
{
    NoticeRecipient r;
    if (userId.isEmpty())
        return r;
    r.filled = true;
    r.sendName = userId;
    r.customerName = LookupFieldValue(database, QStringLiteral("Users"), userId, 1);
    r.address = LookupFieldValue(database, QStringLiteral("Users"), userId, 11);
    return r;
}

// The address takes two steps: field 4 of Personnel gives a user id, and that id finds the address
// in Users. The person's work group is used twice, as the customer name and as the key for the fax
// number. An empty intermediate key skips its second look-up, so filled can be true while address
// or faxNo is empty.
NoticeRecipient PersonRecipient(db::Database& database, const QString& person)
{
    NoticeRecipient r;
    if (person.isEmpty())
        return r;
    r.filled = true;
    r.sendName = person;
    const QString userId = LookupFieldValue(database, QStringLiteral("Personnel"), person, 4);
    r.address = userId.isEmpty() ? QString() : LookupFieldValue(database, QStringLiteral("Users"), userId, 11);
    const QString workGroup = LookupFieldValue(database, QStringLiteral("Personnel"), person, 1);
    r.customerName = workGroup;
    r.faxNo = workGroup.isEmpty() ? QString() : LookupFieldValue(database, QStringLiteral("Work_Groups"), workGroup, 7);
    return r;
}

// A group is mailed through the user named in its field 5, whose address comes from Users; if that
// field is empty, the address stays empty while the fax number is still looked up.
NoticeRecipient WorkGroupRecipient(db::Database& database, const QString& workGroup)
{
    NoticeRecipient r;
    if (workGroup.isEmpty())
        return r;
    r.filled = true;
    r.sendName = workGroup;
    const QString notifyUser = LookupFieldValue(database, QStringLiteral("Work_Groups"), workGroup, 5);
    r.address = notifyUser.isEmpty() ? QString() : LookupFieldValue(database, QStringLiteral("Users"), notifyUser, 11);
    r.customerName = LookupFieldValue(database, QStringLiteral("Work_Groups"), workGroup, 1);
    r.faxNo = LookupFieldValue(database, QStringLiteral("Work_Groups"), workGroup, 7);
    return r;
}

// Description "Fixed", group "IT" and person "JS" give " - Fixed by IT,JS Sched:" between the two
// dates, with no space after the comma or the colon.
QString ActivityLogLine(const QVariant& dateTime, const QVariant& description, const QVariant& workGroup,
                        const QVariant& personnel, const QVariant& scheduled)
{
    using db::jet::Format;
    using db::jet::ToJetText;
    return Format(dateTime, QStringLiteral("General Date")) + QStringLiteral(" - ") + ToJetText(description)
           + QStringLiteral(" by ") + ToJetText(workGroup) + QStringLiteral(",") + ToJetText(personnel)
           + QStringLiteral(" Sched:") + Format(scheduled, QStringLiteral("Short Date"));
}

ActivityLog ReadActivityLog(db::Database& database, const QString& requestNo)
{
    ActivityLog log;
    bool isNumber = false;
    // Surrounding blanks are accepted, so " 42 " reads request 42, while "" and "42a" fail the
    // conversion and no query is run.
    const qint64 number = requestNo.trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        // A request without a saved number has no activities to read.
        log.readFailed = true;
        return log;
    }
    try {
        auto rs = database.OpenRecordset(
            QStringLiteral("SELECT * FROM Request_Activities WHERE RequestNo=? ORDER BY ActNo"),
            db::RecordsetType::Snapshot, {number});
        // Lines are added as rows are read, so an error part-way keeps the earlier ones and also
        // sets readFailed.
        for (; !rs->AtEOF(); rs->MoveNext())
            log.lines.append(ActivityLogLine(rs->Value(QStringLiteral("Date/Time")), rs->Value(QStringLiteral("Description")),
                                             rs->Value(QStringLiteral("WorkGroup")), rs->Value(QStringLiteral("Personnel")),
                                             rs->Value(QStringLiteral("Scheduled"))));
        rs->Close();
    } catch (const std::exception&) {
        log.readFailed = true;
    }
    // Kept apart from the read, so a failure here neither discards the lines nor marks the log as
    // failed.
    try {
        database.Idle();
    } catch (const std::exception&) {
    }
    return log;
}

QString ActivityLogText(const ActivityLog& log)
{
    QString text = QStringLiteral("Activity Log:") + kCrLf;
    // The "no activity" line needs a read that succeeded and found nothing; after a failed read it
    // would claim something unknown.
    if (log.lines.isEmpty() && !log.readFailed)
        text += QStringLiteral("No activity details on file...") + kCrLf;
    for (const QString& l : log.lines)
        text += l + kCrLf;
    return text;
}

QString RequestNoSubject(const QString& requestNo)
{
    return QStringLiteral("Service Request No: ") + requestNo;
}

QString AllocationSubject(const QString& requestNoLabel)
{
    return QStringLiteral("Service Request Allocation: ") + requestNoLabel;
}

// Any kind other than Completed takes the in-progress wording. respondedAt is used only in that
// branch; a completed notice prints r.completed and r.resolution instead.
QString UserNoticeText(UserNoticeKind kind, const RequestTexts& r, const QDateTime& respondedAt)
{
    QString t;
    if (kind == UserNoticeKind::Completed)
        t += QStringLiteral("The following service request reported by you has been completed:");
    else
        t += QStringLiteral("The following service request reported by you has been allocated to a support "
                            "person and work is in progress:");
    // The first CR LF ends the opening sentence and the second leaves a blank line before the
    // details.
    t += kCrLf + kCrLf;
    line(t, QStringLiteral("Requested: "), r.requested);
    line(t, QStringLiteral("Description: "), r.description);
    t += kCrLf;
    if (kind == UserNoticeKind::Completed) {
        line(t, QStringLiteral("Completed: "), r.completed);
        line(t, QStringLiteral("Resolution: "), r.resolution);
    } else {
        line(t, QStringLiteral("Allocated to: "), r.personnel);
        line(t, QStringLiteral("Responded At: "), db::jet::Format(respondedAt, QStringLiteral("General Date")));
    }
    return t;
}

// The short form keeps the two dates, the contact block and the description. withReference matters
// only in the full form, whereas includeActivity applies to both, so a short notice can still
// carry the whole log. log is ignored when includeActivity is false.
QString AllocationNoticeText(const RequestTexts& r, bool shortMessage, bool includeActivity, const ActivityLog& log,
                             bool withReference)
{
    const bool full = !shortMessage;
    QString t;
    line(t, QStringLiteral("Requested: "), r.requested);
    line(t, QStringLiteral("Allocated: "), r.allocated);
    if (full) {
        if (withReference)
            line(t, QStringLiteral("Reference: "), r.refNo);
        line(t, QStringLiteral("Allocation Notes: "), r.allocateNotes);
        t += kCrLf;
        line(t, QStringLiteral("Current Status: "), r.currentStatus);
        line(t, QStringLiteral("Priority: "), r.priority);
    }
    line(t, QStringLiteral("Contact: "), r.contact);
    line(t, QStringLiteral("Telephone: "), r.telephone);
    line(t, QStringLiteral("UserId: "), r.userId);
    line(t, QStringLiteral("Department: "), r.department);
    line(t, QStringLiteral("Sub-Department: "), r.subDept);
    line(t, QStringLiteral("Location: "), r.location);
    if (full) {
        line(t, QStringLiteral("Product: "), r.product);
        line(t, QStringLiteral("System: "), r.systemCode);
    }
    line(t, QStringLiteral("Description: "), r.description);
    t += kCrLf;
    if (full) {
        line(t, QStringLiteral("Scheduled Completion: "), r.scheduled);
        line(t, QStringLiteral("Schedule Notes: "), r.scheduleNotes);
    }
    if (includeActivity)
        t += ActivityLogText(log);
    if (full) {
        t += kCrLf;
        line(t, QStringLiteral("General Notes: "), r.notes);
    }
    return t;
}

// Unlike the allocation notice this has one fixed layout, with work group and personnel on lines
// of their own; only the activity log at the end is optional.
QString RequestMessageText(const RequestTexts& r, bool includeActivity, const ActivityLog& log)
{
    QString t;
    line(t, QStringLiteral("Requested: "), r.requested);
    line(t, QStringLiteral("Current Status: "), r.currentStatus);
    line(t, QStringLiteral("Priority: "), r.priority);
    line(t, QStringLiteral("Contact: "), r.contact);
    line(t, QStringLiteral("Telephone: "), r.telephone);
    line(t, QStringLiteral("UserId: "), r.userId);
    line(t, QStringLiteral("Department: "), r.department);
    line(t, QStringLiteral("Sub-Department: "), r.subDept);
    line(t, QStringLiteral("Location: "), r.location);
    line(t, QStringLiteral("Product: "), r.product);
    line(t, QStringLiteral("System: "), r.systemCode);
    line(t, QStringLiteral("Description: "), r.description);
    t += kCrLf;
    line(t, QStringLiteral("Scheduled Completion: "), r.scheduled);
    line(t, QStringLiteral("Schedule Notes: "), r.scheduleNotes);
    t += kCrLf;
    line(t, QStringLiteral("Allocated: "), r.allocated);
    line(t, QStringLiteral("Work Group: "), r.workGroup);
    line(t, QStringLiteral("Personnel: "), r.personnel);
    line(t, QStringLiteral("RefNo: "), r.refNo);
    line(t, QStringLiteral("Allocation Notes: "), r.allocateNotes);
    t += kCrLf;
    if (includeActivity)
        t += ActivityLogText(log);
    return t;
}

// Personnel "JS" in work group "IT" ends the text with "JS (IT)"; the brackets stay even when the
// group is empty.
QString SupportMessageAuditDetails(const RequestTexts& r)
{
    return QStringLiteral("Notification message sent to support person: ") + r.personnel + QStringLiteral(" (")
           + r.workGroup + QStringLiteral(")");
}

QString UserMessageAuditDetails(const RequestTexts& r)
{
    return QStringLiteral("Message sent to end user: ") + r.userId;
}

// respondedAt comes from the caller, so the text does not depend on a clock read here.
Notice ComposeUserNotice(db::Database& database, UserNoticeKind kind, const RequestTexts& r,
                         const QDateTime& respondedAt)
{
    Notice n;
    n.recipient = UserRecipient(database, r.userId);
    n.subject = RequestNoSubject(r.requestNo);
    n.text = UserNoticeText(kind, r, respondedAt);
    n.auditType = kAuditUserMessage;
    return n;
}

Notice ComposeAllocationNotice(db::Database& database, const RequestTexts& r, bool shortMessage, bool includeActivity,
                               bool withReference)
{
    Notice n;
    // The person wins when both are set. With neither, the recipient stays unfilled but the audit
    // type is still set, so a message the operator addresses by hand is audited as a support
    // message.
    if (!r.personnel.isEmpty())
        n.recipient = PersonRecipient(database, r.personnel);
    else if (!r.workGroup.isEmpty())
        n.recipient = WorkGroupRecipient(database, r.workGroup);
    // The subject shows the window's label, while the log is read by the saved number. A new
    // request with an empty number therefore still gets its notice, with just the log heading if
    // activities are included.
    n.subject = AllocationSubject(r.requestNoLabel);
    const ActivityLog log = includeActivity ? ReadActivityLog(database, r.requestNo) : ActivityLog{};
    n.text = AllocationNoticeText(r, shortMessage, includeActivity, log, withReference);
    n.auditType = kAuditSupportMessage;
    return n;
}

// Choice "1" uses the person alone: with empty personnel there is no fallback to the work group as
// in ComposeAllocationNotice, and the recipient stays unfilled. Any choice other than "0" or "1"
// keeps auditType 0, which makes SendNotice skip the audit call.
Notice ComposeRequestMessage(db::Database& database, const QString& destination, const RequestTexts& r,
                             bool includeActivity)
{
    Notice n;
    if (destination == QLatin1String("0")) {
        n.recipient = UserRecipient(database, r.userId);
        n.auditType = kAuditUserMessage;
    } else if (destination == QLatin1String("1")) {
        n.recipient = PersonRecipient(database, r.personnel);
        n.auditType = kAuditSupportMessage;
    }
    n.subject = RequestNoSubject(r.requestNo);
    // The empty log is only a placeholder, since RequestMessageText gets the same flag and does
    // not print it.
    const ActivityLog log = includeActivity ? ReadActivityLog(database, r.requestNo) : ActivityLog{};
    n.text = RequestMessageText(r, includeActivity, log);
    return n;
}

} // namespace orvane::requests
