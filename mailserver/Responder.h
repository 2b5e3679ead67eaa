#pragma once

#include "FieldLines.h"
#include "ReplyTexts.h"
#include "ResponderParams.h"
#include "ServerMailbox.h"
#include "db/TableDef.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Database;
class Recordset;
}

namespace orvane {

// The e-mail request server's work, without a window: the kept-open
// tables, one pass over the inbox, the four kinds of mail, the replies
// and the status reports. The server window owns one and drives it from
// its timer; tests and the benchmark call it directly.
//
// Every message is handled in one database transaction together with a
// row of the table Responder_Messages that remembers it and the rows of
// the table Responder_Outbox that hold what it is to be answered with; the
// message is marked processed in the mailbox only after that commit, and
// the outbox is sent after it and each mail marked sent. A crash at any
// moment loses no request and no reply, and makes and sends none twice.
// Messages are read one at a time, so a large inbox is never in memory at
// once. Single-threaded.
class Responder {
public:
    struct Hooks {
        std::function<void(const QString&)> status;            // the window's status line
        std::function<void(int counter, int value)> counter;   // counter 4 is shown at once
        std::function<void()> pumpEvents;                      // while a counter row is locked
        std::function<QDateTime()> now;                        // the clock (tests fix it)
        std::function<void(const mail::IncomingMessage&)> committed;  // after each commit
        std::function<bool()> stopRequested;   // asked between messages: end the pass early
        std::function<void()> delivered;       // a batch went out, not yet marked sent
        std::function<void(const QString&)> log;  // what an operator should know: held-back mail, a locked database
    };

    // Kind of a message's outcome, as the pass answers it.
    static constexpr int kSuccess = -1;
    static constexpr int kNoReply = 1;
    static constexpr int kFailure = 0;

    static inline const QString kProcessedTable = QStringLiteral("Responder_Messages");
    static inline const QString kOutboxTable = QStringLiteral("Responder_Outbox");
    // Failure notices to one address in one hour, at most: a forged sender
    // or a mailing robot gets no flood.
    static constexpr int kFailureNoticesPerHour = 5;
    // Automatic mail of every kind (replies, notices, status reports) to
    // one address in one hour, at most: an absence notice that answers
    // every mail it gets cannot grow into a storm.
    static constexpr int kMailPerAddressPerHour = 20;

    Responder(ServerMailbox& mailbox, ResponderParams& params, Hooks hooks = {});
    ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // Opens orvane3.mdb in the folder and the five tables. False with the
    // cause (the text after "Unable to start auto responder.") on failure.
    bool OpenServerTables(const QString& dbPath, QString& cause);
    // The same on a connection already open (tests, benchmark); the caller
    // keeps it open after CloseServerTables.
    bool OpenServerTables(std::shared_ptr<db::Database> database, QString& cause);
    void CloseServerTables();
    bool TablesOpen() const { return m_requests != nullptr; }
    std::shared_ptr<db::Database> Database() const { return m_db; }

    // The lock file that keeps two processes' passes apart ("" for none).
    void SetLockFile(const QString& path) { m_lockFile = path; }

    // One pass: fetch, handle every unread message, send what it caused.
    // Returns at once when a pass is already under way here or elsewhere.
    void ProcessInbox();
    bool InPass() const { return m_inPass; }

    int ProcessMessage(const mail::IncomingMessage& message);
    bool ProcessNewRequest(const mail::IncomingMessage& message);
    bool ProcessStatusEnquiry(const mail::IncomingMessage& message);
    bool ProcessRequestUpdate(const mail::IncomingMessage& message);
    bool ProcessNewActivity(const mail::IncomingMessage& message);

    int GetNextCounter();

    // Puts the reply to the message into the outbox; inside the message's
    // transaction.
    void QueueReply(const mail::IncomingMessage& message, bool failure);
    // Send what the outbox holds: replies and failure notices, then status
    // reports (built as they are sent, so they show the pass's changes).
    void SendQueuedReplies();
    void SendStatusUpdates();
    QString BuildStatusReport(int number);

    const QString& ReplyText() const { return m_replyText; }
    const std::array<int, 5>& RunCounters() const { return m_runCounters; }

    // Drops remembered messages and sent mail older than RememberDays.
    void DropExpired();

private:
    struct QueuedStatus {
        QString name, address, requestList;
    };
    struct Sender {
        QString userId;
        QVariant department, subDepartment, location, userName, telephone, priority, autoNotify;
    };

    void HandleMessage(const mail::IncomingMessage& message);
    // Mail above the size limit: a failure notice, then put aside.
    void HandleTooLarge(const mail::IncomingMessage& message);
    void HandleUnreadable(const QString& id);
    bool IsRemembered(const QString& key);
    void Remember(const QString& key);
    bool EnsureServerTables(QString& cause);
    // Outbox rows of the message; inside its transaction.
    void QueueMail(const QString& kind, const QString& name, const QString& address, const QString& subject,
                   const QString& body, int requestNo);
    void QueueStatusReports();
    bool FailureNoticeAllowed(const QString& address);
    bool MailAllowed(const QString& address);
    // The log lines of a pass: mail held back, a locked database, an
    // inbox that cannot be read (each said again once a minute while it
    // lasts, and once when it ends).
    void ReportPass(const mail::Status& listed);
    void Log(const QString& line);
    void SendOutbox(const QStringList& kinds);
    // The number for a new request, taken in a transaction of its own
    // before the message's, so it is never given back.
    void PrepareNumber(const mail::IncomingMessage& message);
    int TakeNumber();
    bool NumberTaken(int number);
    void Status(const QString& text);
    void BumpCounter(int counter);
    QDateTime Now() const;
    QDateTime MessageTime(const mail::IncomingMessage& message) const;

    std::optional<Sender> FindSender(const mail::IncomingMessage& message);
    std::optional<Sender> LookUpSender(const QString& address);
    // The refusals of a mail that must name a request: no text, no
    // "RequestNo:" line, no number in it.
    struct NumberLineReplies {
        const QString& noBody;
        const QString& noKeyword;
        const QString& badNumber;
    };
    // Reads the request number and the sender of an update or activity
    // mail; on a refusal sets the reply and gives nothing.
    std::optional<std::pair<RequestNumberLine, Sender>> ReadNamedRequest(const mail::IncomingMessage& message,
                                                                          const NumberLineReplies& replies);
    bool IsSupportStaff(const QString& userId);
    bool MayChangeRequest(const Sender& sender, int number);

    void ApplyRequestFields(const QString& text);
    bool SetRequestUser(const Sender& sender);
    void ApplyActivityFields(const QString& text);
    bool SetActivityPersonnel(const Sender& sender);
    void SetChecked(db::Recordset& rs, const db::TableDef& def, const QString& column, const QVariant& value);
    void SetFromText(db::Recordset& rs, const db::TableDef& def, const QString& column, const QString& text);

    ServerMailbox& m_mailbox;
    ResponderParams& m_params;
    Hooks m_hooks;

    std::shared_ptr<db::Database> m_db;
    bool m_ownsDatabase = false;  // opened here, so closed here
    std::unique_ptr<db::Recordset> m_requests;
    std::unique_ptr<db::Recordset> m_activities;
    std::unique_ptr<db::Recordset> m_templates;
    std::unique_ptr<db::Recordset> m_templateActivities;
    std::unique_ptr<db::Recordset> m_counters;
    // The server's own tables, kept open like the others.
    std::unique_ptr<db::Recordset> m_processed;
    std::unique_ptr<db::Recordset> m_outbox;
    db::TableDef m_requestsDef;
    db::TableDef m_activitiesDef;
    int m_templateColumns = 0;

    QString m_lockFile;
    bool m_inPass = false;
    QString m_replyText;
    std::array<int, 5> m_runCounters{};
    std::vector<QueuedStatus> m_statusQueue;   // of the message being handled
    bool m_withholdReplies = false;            // list mail: acted on, not answered
    int m_preparedNumber = 0;
    bool m_numberPrepared = false;
    QString m_instance;                        // tells this database's outbox keys apart
    QDateTime m_lastExpiry;
    qint64 m_outboxAtStart = 0;
    qint64 m_nextOutboxId = 0;                 // 0: read at the first row of a pass
    QHash<QString, std::optional<Sender>> m_senders;  // of this pass, by lower-case address
    QHash<QString, int> m_heldBack;            // automatic mail not sent this pass, by address
    bool m_databaseLocked = false;             // this pass met another program's lock
    QString m_condition;                       // the trouble logged last ("" when none)
    QDateTime m_conditionLogged;
};

} // namespace orvane
