#pragma once

#include "FieldLines.h"
#include "ReplyTexts.h"
#include "ResponderParams.h"
#include "ServerMailbox.h"
#include "db/TableDef.h"

#include <QDateTime>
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
// row of the table Responder_Messages that remembers it, and is marked
// processed in the mailbox only after that commit: a crash at any moment
// loses no request and makes none twice. Single-threaded.
class Responder {
public:
    struct Hooks {
        std::function<void(const QString&)> status;            // the window's status line
        std::function<void(int counter, int value)> counter;   // counter 4 is shown at once
        std::function<void()> pumpEvents;                      // while a counter row is locked
        std::function<QDateTime()> now;                        // the clock (tests fix it)
        std::function<void(const mail::IncomingMessage&)> committed;  // after each commit
    };

    // Kind of a message's outcome, as the pass answers it.
    static constexpr int kSuccess = -1;
    static constexpr int kNoReply = 1;
    static constexpr int kFailure = 0;

    static inline const QString kProcessedTable = QStringLiteral("Responder_Messages");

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

    void QueueReply(const mail::IncomingMessage& message, bool failure);
    void SendQueuedReplies();
    void SendStatusUpdates();
    QString BuildStatusReport(int number);

    const QString& ReplyText() const { return m_replyText; }
    const std::array<int, 5>& RunCounters() const { return m_runCounters; }

    struct QueuedReply {
        QString name, address, replyText, quotedText, subject;
    };
    struct QueuedStatus {
        QString name, address, requestList;
    };
    const std::vector<QueuedReply>& ReplyQueue() const { return m_replyQueue; }
    const std::vector<QueuedStatus>& StatusQueue() const { return m_statusQueue; }

private:
    struct Sender {
        QString userId;
        QVariant department, subDepartment, location, userName, telephone, priority, autoNotify;
    };

    void HandleMessage(const mail::IncomingMessage& message);
    bool IsRemembered(const QString& key);
    void Remember(const QString& key);
    void Status(const QString& text);
    void BumpCounter(int counter);
    QDateTime Now() const;
    QDateTime MessageTime(const mail::IncomingMessage& message) const;

    std::optional<Sender> FindSender(const mail::IncomingMessage& message);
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
    db::TableDef m_requestsDef;
    db::TableDef m_activitiesDef;
    int m_templateColumns = 0;

    QString m_lockFile;
    bool m_inPass = false;
    QString m_replyText;
    std::array<int, 5> m_runCounters{};
    std::vector<QueuedReply> m_replyQueue;
    std::vector<QueuedStatus> m_statusQueue;
};

} // namespace orvane
