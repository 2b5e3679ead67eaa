/*
 * Turns one request into mail: its columns are read into an AlertRequest, the subject and text are
 * built from them, the addresses are looked up and each address gets its own message through an
 * AlertSender. SendAlert joins the last steps; its caller has already read the request and
 * composed the alert text. An escalation id selects a list of users, otherwise the allocated
 * person and then the work group are tried. A failed lookup or send goes to the caller's callback,
 * and one failed address does not hold back the others.
 */
#include "alarms/Alerts.h"

#include "common/MailSend.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "mail/MailSession.h"
#include "mail/Vim.h"

namespace orvane::alarms {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// One column of the row found by a key, "" when there is none.
QString LookupText(db::Database& database, const QString& sql, const QString& key)
{
    // The key is bound to the placeholder, so a name with an apostrophe needs no quoting. When
    // several rows match, the first one counts.
    auto rs = database.OpenRecordset(sql, db::RecordsetType::Snapshot, {key});
    return rs->AtEOF() ? QString() : rs->Text(0);
}

QString UserMailAddress(db::Database& database, const QString& userId)
{
    return LookupText(database, QStringLiteral("SELECT MailAddress FROM Users WHERE UserId = ?"), userId);
}

} // namespace

QString AlertColumns()
{
    // ReadAlertRequest picks these up by position, 0 for Description to 7 for EscalationId, so a
    // change of order or number here needs the same change there.
    return QStringLiteral("Description, Contact, Telephone, Personnel, Allocated, Scheduled, WorkGroup, EscalationId");
}

bool ReadAlertRequest(db::Database& database, qint32 requestNo, AlertRequest& out)
{
    const std::optional<QVariantList> row = database.QueryRow(
        QStringLiteral("SELECT %1 FROM Current_Requests WHERE RequestNo = ?").arg(AlertColumns()), {requestNo});
    // The size check protects the fixed positions up to 7 below. Returning here leaves out
    // untouched.
    if (!row || row->size() < 8)
        return false;
    // As stored: the two dates are shown as the record set shows them.
    const auto text = [&](int i) { return db::jet::ToJetText(row->at(i)); };
    // Goes through a Date value first, so that the text has the form of a date and not that of the
    // stored value. The conversion can throw db::Error, which the callers in the scan catch.
    const auto date = [&](int i) {
        return db::jet::ToJetText(db::jet::FromStorage(row->at(i), db::FieldType::Date), db::FieldType::Date);
    };
    out.requestNo = requestNo;
    out.description = text(0);
    out.contact = text(1);
    out.telephone = text(2);
    out.personnel = text(3);
    out.allocated = date(4);
    out.scheduled = date(5);
    out.workGroup = text(6);
    out.escalationId = text(7);
    return true;
}

QString EscalationSubject(qint32 requestNo)
{
    return QStringLiteral("Service Request Escalation: ") + QString::number(requestNo);
}

QString ScheduleSubject(qint32 requestNo)
{
    return QStringLiteral("Service Request Alert: ") + QString::number(requestNo);
}

QString EscalatedOpening(const QString& newPriority, const QString& oldPriority)
{
    return QStringLiteral("Escalated to: ") + newPriority + QStringLiteral(" (from priority:") + oldPriority
        + QStringLiteral(").");
}

QString ExceededOpening(const QString& priority)
{
    return QStringLiteral("Exceeded lead time (for priority:") + priority + QStringLiteral(").");
}

QString ScheduleOpening(const QString& scheduled)
{
    return QStringLiteral("Past scheduled completion date (") + scheduled + QStringLiteral(").");
}

// The scheduled date is not among these lines; it reaches the reader only through ScheduleOpening.
// The work group and escalation id serve addressing and are not shown.
QString AlertText(const QString& opening, const AlertRequest& r)
{
    return opening + kCrLf + kCrLf
        + QStringLiteral("Description: ") + r.description + kCrLf
        + QStringLiteral("Contact: ") + r.contact + kCrLf
        + QStringLiteral("Telephone: ") + r.telephone + kCrLf + kCrLf
        + QStringLiteral("Support Person: ") + r.personnel + kCrLf
        + QStringLiteral("Allocated: ") + r.allocated + kCrLf;
}

QString RecipientText(qint32 requestNo, const QString& alertText)
{
    return QStringLiteral("Request: ") + QString::number(requestNo) + kCrLf + alertText;
}

QString FindAlertRecipient(db::Database& database, const QString& personnel, const QString& workGroup)
{
    QString address;
    if (!personnel.isEmpty()) {
        const QString userId =
            LookupText(database, QStringLiteral("SELECT UserId FROM Personnel WHERE Name = ?"), personnel);
        if (!userId.isEmpty())
            address = UserMailAddress(database, userId);
    }
    // Reached with an empty address for several reasons: no person allocated, a name not in
    // Personnel, a person without a user id, or a user without a mail address. Each of them falls
    // back to the work group.
    if (address.isEmpty() && !workGroup.isEmpty()) {
        const QString userId =
            LookupText(database, QStringLiteral("SELECT NotifyUser FROM Work_Groups WHERE WorkGroup = ?"), workGroup);
        if (!userId.isEmpty())
            address = UserMailAddress(database, userId);
    }
    return address;
}

QStringList AlertRecipients(db::Database& database, const AlertRequest& request)
{
    // With an escalation id the list alone decides: if none of its users has an address the result
    // is empty, and person and work group are not tried. Without one the result has exactly one
    // entry, which may be an empty string.
    if (request.escalationId.isEmpty())
        return {FindAlertRecipient(database, request.personnel, request.workGroup)};
    // Text keys compare without regard to case, so "hw" is on list "HW".
    auto list = database.OpenRecordset(
        QStringLiteral("SELECT UserId FROM Escalation_List WHERE EscalationId = ? ORDER BY EscalationId, UserId"),
        db::RecordsetType::Snapshot, {request.escalationId});
    QStringList addresses;
    for (; !list->AtEOF(); list->MoveNext()) {
        const QString address = UserMailAddress(database, list->Text(0));
        // Equal addresses are kept, so two listed users who share a mailbox cause two messages to
        // it.
        if (!address.isEmpty())
            addresses << address;
    }
    return addresses;
}

// The prefixes keep a person apart from an escalation id of the same text. The null character
// separates person and work group, so "AB" with "C" and "A" with "BC" get different keys.
QStringList RecipientCache::Recipients(db::Database& database, const AlertRequest& request)
{
    // Escalation ids compare without regard to case, as the table does.
    const QString key = request.escalationId.isEmpty()
        ? QStringLiteral("P:") + request.personnel + QChar(0) + request.workGroup
        : QStringLiteral("E:") + request.escalationId.toCaseFolded();
    auto found = m_lists.constFind(key);
    if (found != m_lists.constEnd())
        return *found;
    // If the lookup throws, nothing is stored and the next request with this key tries again. An
    // empty list is stored like any other.
    QStringList list = AlertRecipients(database, request);
    m_lists.insert(key, list);
    return list;
}

SessionSender::SessionSender(mail::TransportConfig config)
    : m_session(std::make_unique<mail::Session>(std::move(config)))
{
}

// Defined here because the header only forward-declares mail::Session, and unique_ptr needs the
// complete type to delete it.
SessionSender::~SessionSender() = default;

mail::Status SessionSender::SignOn()
{
    return m_session->isSignedOn() ? mail::Status::success() : m_session->signOn();
}

void SessionSender::SignOff()
{
    m_session->signOff();
}

mail::Status SessionSender::Send(const QString& address, const QString& subject, const QString& text)
{
    // A failed sign-on becomes the result of this one message; the next Send tries to sign on
    // again.
    const mail::Status on = SignOn();
    if (!on.ok())
        return on;
    mail::OutgoingMessage message;
    // The address is the recipient's display name; the mail layer reads a
    // bare address or a mailbox name it knows.
    message.recipients.append({mail::RecipientKind::To, address, QString()});
    message.subject = subject;
    message.noteText = text;
    return m_session->send(std::move(message));
}

VimSender::VimSender(mail::TransportConfig config)
    : m_config(std::move(config))
{
}

mail::Status VimSender::Send(const QString& address, const QString& subject, const QString& text)
{
    const mail::VimResult result = mail::vimSendMail(m_config, address, subject, text, QString());
    // The call's own error is tested first; only a call that went through has its status judged,
    // where anything but 0 is a failure.
    if (!result.callError.ok())
        return mail::Status::failure(result.callError.number, VimCallFailureText(result.callError));
    if (result.status != 0)
        return mail::Status::failure(result.status, VimStatusText(result.status)
                                         + (result.statusText.isEmpty() ? QString() : QStringLiteral(" (") + result.statusText + QLatin1Char(')')));
    return mail::Status::success();
}

int SendAlert(db::Database& database, AlertSender& sender, const AlertRequest& request, const QString& subject,
              const QString& alertText, const AlertFailure& failed, RecipientCache* cache)
{
    QStringList recipients;
    try {
        // Without a cache the tables are read on every call.
        recipients = cache ? cache->Recipients(database, request) : AlertRecipients(database, request);
    } catch (const db::Error& e) {
        // A failed lookup concerns no single address, so the callback gets an empty one. The error
        // must not leave this function: EscalateRequest calls it after the commit and outside its
        // try block.
        if (failed)
            failed(QString(), e.message());
        return 0;
    }
    const QString text = RecipientText(request.requestNo, alertText);
    int sent = 0;
    for (const QString& address : recipients) {
        // Skips the empty entry AlertRecipients can return, without calling failed: a request that
        // nobody receives gives 0 and no report.
        if (address.trimmed().isEmpty())
            continue;
        const mail::Status status = sender.Send(address.trimmed(), subject, text);
        if (status.ok())
            ++sent;
        else if (failed)
            failed(address, status.text);
    }
    return sent;
}

} // namespace orvane::alarms
