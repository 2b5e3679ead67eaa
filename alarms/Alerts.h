#pragma once

#include "mail/MailConfig.h"
#include "mail/MailTypes.h"

#include <QString>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {
class Database;
class Recordset;
}
namespace mail {
class Session;
}

// The escalation and schedule alerts: their texts, who receives them and
// how they leave. Plain functions over the shared database and the mail
// layer; no window. Single-threaded like the programs.
namespace orvane::alarms {

// The columns of a request that the alerts show or address by, in Jet's
// text form (a date-time as General Date, an empty column as "").
struct AlertRequest {
    qint32 requestNo = 0;
    QString description;
    QString contact;
    QString telephone;
    QString personnel;
    QString allocated;
    QString scheduled;
    QString workGroup;
    QString escalationId;
};

// The columns of a request an alert tells.
QString AlertColumns();
// Reads those columns of one outstanding request with the connection's kept
// statement (no record set of its own); false when it is gone.
bool ReadAlertRequest(db::Database& database, qint32 requestNo, AlertRequest& out);

QString EscalationSubject(qint32 requestNo);
QString ScheduleSubject(qint32 requestNo);
// "Escalated to: new (from priority:old)."
QString EscalatedOpening(const QString& newPriority, const QString& oldPriority);
// "Exceeded lead time (for priority:p)."
QString ExceededOpening(const QString& priority);
// "Past scheduled completion date (scheduled)."
QString ScheduleOpening(const QString& scheduled);

// The alert: the opening line, an empty line and the request lines, each
// line ended by CR LF.
QString AlertText(const QString& opening, const AlertRequest& request);
// What one recipient receives: "Request: n" CR LF, then the alert.
QString RecipientText(qint32 requestNo, const QString& alertText);

// The addresses to alert: the users of the request's escalation list (ids
// compared without regard to case) that have a mail address, in key order;
// without an escalation id, the one address of FindAlertRecipient.
QStringList AlertRecipients(db::Database& database, const AlertRequest& request);

// The mail address of the allocated person's user, else of the work
// group's notify user; "" when neither gives one.
QString FindAlertRecipient(db::Database& database, const QString& personnel, const QString& workGroup);

// The recipients of the requests of one scan, remembered by escalation id,
// person and work group, so a scan that alerts many requests of the same
// people looks each of them up once. Lives for one scan.
class RecipientCache {
public:
    QStringList Recipients(db::Database& database, const AlertRequest& request);

private:
    QHash<QString, QStringList> m_lists;
};

// Where alerts go: one message to one address. The monitor's sender is the
// mail layer; tests put their own in its place.
class AlertSender {
public:
    virtual ~AlertSender() = default;
    virtual mail::Status Send(const QString& address, const QString& subject, const QString& text) = 0;
};

// The full road (the mail session signed on when the monitor starts); a
// session that is not signed on is signed on again before a send, so a
// mail server that was away at start does not silence the whole run.
class SessionSender : public AlertSender {
public:
    explicit SessionSender(mail::TransportConfig config);
    ~SessionSender() override;
    mail::Status SignOn();
    void SignOff();
    mail::Status Send(const QString& address, const QString& subject, const QString& text) override;

private:
    std::unique_ptr<mail::Session> m_session;
};

// The one-recipient road (MailType "VIM"): signs on, sends and signs off
// per message.
class VimSender : public AlertSender {
public:
    explicit VimSender(mail::TransportConfig config);
    mail::Status Send(const QString& address, const QString& subject, const QString& text) override;

private:
    mail::TransportConfig m_config;
};

// Called for every alert that did not leave: the address and what failed.
using AlertFailure = std::function<void(const QString& address, const QString& reason)>;

// Sends one alert of the request to each of its recipients, one message
// per address; an empty address is skipped. Returns how many went out.
int SendAlert(db::Database& database, AlertSender& sender, const AlertRequest& request, const QString& subject,
              const QString& alertText, const AlertFailure& failed, RecipientCache* cache = nullptr);

} // namespace orvane::alarms
