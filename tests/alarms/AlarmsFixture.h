#pragma once

#include "alarms/Alerts.h"
#include "alarms/EscalationScan.h"
#include "db/JetValue.h"
#include "support/WorkstationTest.h"

#include <QDateTime>
#include <vector>

// A workstation with the shared database, the priority rules below and the
// people an alert can reach; requests are added by each test. Alerts are
// caught by a sender of the test's own.
//
// Rules: 1 -> 2 after 4 h, 2 -> 3 after 8 h, 3 never (lead time 0),
// X stays X after 4 h (no escalate-to priority), D -> 3 after 17 h,
// E -> 3 after 19 h.
// People: support person Pat (user u1, pat@example.org), work group NET
// whose notify user is u2 (net@example.org); user u3 has no address.
struct SentMail {
    QString address;
    QString subject;
    QString text;
};

class RecordingSender : public orvane::alarms::AlertSender {
public:
    mail::Status Send(const QString& address, const QString& subject, const QString& text) override
    {
        if (failFor.contains(address))
            return mail::Status::failure(mail::err::UnknownRecipient, QStringLiteral("no such mailbox"));
        sent.push_back({address, subject, text});
        return mail::Status::success();
    }
    std::vector<SentMail> sent;
    QStringList failFor;
};

// Dates of the week the tests run in: Saturday 19 December 2026 to
// Monday 21 December 2026.
inline QDateTime At(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

struct RequestRow {
    qint32 no;
    QDateTime requested;
    QString priority;
    QDateTime lastEscalated = {};
    QDateTime scheduled = {};
    QString escalationId = {};
    QString personnel = QStringLiteral("Pat");
    QString workGroup = {};
};

class AlarmsTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        testsupport::DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        const char* rules[][3] = {{"1", "4", "2"}, {"2", "8", "3"}, {"3", "0", "4"},
                                  {"X", "4", ""},  {"D", "17", "3"}, {"E", "19", "3"}};
        for (const auto& r : rules)
            m_db->Execute(QStringLiteral("INSERT INTO Priority (Priority, Description, LeadTime, NewPriority) VALUES (?, ?, ?, ?)"),
                          {QString::fromLatin1(r[0]), QStringLiteral("rule"), QString::fromLatin1(r[1]).toDouble(),
                           *r[2] ? QVariant(QString::fromLatin1(r[2])) : QVariant()});
        addUser(QStringLiteral("u1"), QStringLiteral("pat@example.org"));
        addUser(QStringLiteral("u2"), QStringLiteral("net@example.org"));
        addUser(QStringLiteral("u3"), QString());
        m_db->Execute(QStringLiteral("INSERT INTO Personnel (Name, WorkGroup, UserId) VALUES ('Pat', 'NET', 'u1')"));
        m_db->Execute(QStringLiteral("INSERT INTO Personnel (Name, WorkGroup, UserId) VALUES ('Nobody', 'NET', 'u3')"));
        m_db->Execute(QStringLiteral("INSERT INTO Work_Groups (WorkGroup, GroupName, NotifyUser) VALUES ('NET', 'Network', 'u2')"));
    }

    void addUser(const QString& id, const QString& address)
    {
        m_db->Execute(QStringLiteral("INSERT INTO Users (UserId, UserName, MailAddress) VALUES (?, ?, ?)"),
                      {id, id, address.isEmpty() ? QVariant() : QVariant(address)});
    }

    static QVariant Stored(const QDateTime& t) { return t.isValid() ? QVariant(db::jet::StorageDate(t)) : QVariant(); }

    void addRequest(const RequestRow& r, db::Database* database = nullptr)
    {
        (database ? *database : *m_db)
            .Execute(QStringLiteral("INSERT INTO Current_Requests (RequestNo, Requested, Priority, LastEscalated, Scheduled, "
                                    "EscalationId, Personnel, WorkGroup, Description, Contact, Telephone, Allocated) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Printer jams', 'Lee', '555-0100', ?)"),
                     {r.no, Stored(r.requested), r.priority.isEmpty() ? QVariant() : QVariant(r.priority),
                      Stored(r.lastEscalated), Stored(r.scheduled),
                      r.escalationId.isEmpty() ? QVariant() : QVariant(r.escalationId),
                      r.personnel.isEmpty() ? QVariant() : QVariant(r.personnel),
                      r.workGroup.isEmpty() ? QVariant() : QVariant(r.workGroup), Stored(At(21, 9, 30))});
    }

    QString column(qint32 no, const char* name)
    {
        return scalar(QStringLiteral("SELECT [%1] FROM Current_Requests WHERE RequestNo = ?").arg(QLatin1String(name)), {no});
    }

    orvane::alarms::ScanResult scan(const QDateTime& now, orvane::alarms::ScanOptions options = {},
                                    db::Database* database = nullptr, const orvane::alarms::ScanHooks& hooks = {})
    {
        db::Database& d = database ? *database : *m_db;
        return orvane::alarms::ScanRequests(d, orvane::alarms::LoadPriorityRules(d), options,
                                            [now] { return now; }, m_sender, hooks);
    }

    RecordingSender m_sender;
};
