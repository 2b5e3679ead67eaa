/*
 * Runs passes over a mailbox: each unread message becomes a new request, an update, an activity or
 * a status enquiry in the database, and answers go out by mail. ProcessInbox hands messages to
 * HandleMessage, which calls ProcessMessage and through it the handler for that kind; the handler
 * leaves its answer in m_replyText. The answer and the memory of the message commit in one
 * transaction, and only then is the message marked in the mailbox, so an interrupted one is either
 * redone or recognised. OpenServerTables must succeed first. The recordsets are shared members, so
 * an edit must be finished or cancelled before the next message.
 */
#include "Responder.h"

#include "FieldLines.h"
#include "FieldValues.h"
#include "MessageRules.h"
#include "PassLock.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/JetValue.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace orvane {

namespace {

// Serves both as the name of the table and as the key of its row in Counters, so a change here
// also changes which counter row is used.
const QString kCurrentRequests = QStringLiteral("Current_Requests");

// A counter row still locked after this many tries leaves the message for
// the next pass instead of holding the pass (and the transaction) open.
constexpr int kCounterTries = 20;
// Numbers tried past a counter that lags behind the saved requests.
constexpr int kDuplicateTries = 1000;

// A lock is the one error worth waiting out. Callers rethrow it so that the whole message is
// rolled back and stays unread, while other errors mostly end in a failure notice to the sender.
bool IsTransient(const db::Error& e)
{
    return e.number() == db::err::Locked;
}

// Drops an AddNew or Edit that was not finished. It runs inside catch blocks, so its own database
// errors are swallowed: they would otherwise replace the error being handled.
void CancelEdit(db::Recordset& rs)
{
    try {
        if (rs.EditMode() != db::EditMode::None)
            rs.CancelUpdate();
    } catch (const db::Error&) {
    }
}

// Null and the empty string both count as no value, but a number 0 or a false does count as one.
// The test on the type is what keeps such values from being judged by their text.
bool HoldsValue(const QVariant& v)
{
    return !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

// Every hook is optional and is tested before each call, so a caller may fill in just those it
// needs. The database stays closed until one of the OpenServerTables overloads is called.
Responder::Responder(ServerMailbox& mailbox, ResponderParams& params, Hooks hooks)
    : m_mailbox(mailbox)
    , m_params(params)
    , m_hooks(std::move(hooks))
{
}

Responder::~Responder()
{
    CloseServerTables();
}

// Checks the path and the file before opening, so that the user gets a cause in plain words for
// the common mistakes, then leaves the tables to the other overload.
bool Responder::OpenServerTables(const QString& dbPath, QString& cause)
{
    if (dbPath.isEmpty()) {
        cause = QStringLiteral("Cannot locate database path name in ORVANE3.INI file.");
        return false;
    }
    const QString file = DatabaseFile(dbPath);
    if (!QFileInfo(file).isFile()) {
        cause = QStringLiteral("Cannot locate ORVANE3.MDB file in path: ") + dbPath;
        return false;
    }
    std::shared_ptr<db::Database> database;
    try {
        database = db::Database::Open(file);
    } catch (const db::Error& e) {
        cause = QStringLiteral("An error occurred while opening the Orvane database: ") + e.text();
        return false;
    }
    // Must be set before the tables are opened: EnsureServerTables mixes this path into
    // m_instance, and each pass hands it to PassLock. A path set earlier is kept; otherwise the
    // lock file lies in the folder of the database.
    if (m_lockFile.isEmpty())
        m_lockFile = QFileInfo(file).absolutePath() + QStringLiteral("/OVESVR.LCK");
    const bool opened = OpenServerTables(std::move(database), cause);
    // Set whether or not the tables opened, because the database itself was opened here and
    // CloseServerTables has to close it. A database handed in by a caller is let go there but not
    // closed.
    m_ownsDatabase = true;
    return opened;
}

// Stops at the first table that fails, with the reason in cause. Recordsets opened up to then stay
// open until CloseServerTables, which copes with a partly filled set.
bool Responder::OpenServerTables(std::shared_ptr<db::Database> database, QString& cause)
{
    m_db = std::move(database);
    // A stop asked while another program holds the database ends the wait
    // for its lock, so the server stops at once; the message that waited
    // stays unread for the next start.
    if (m_hooks.stopRequested)
        m_db->SetWaitAbandon(m_hooks.stopRequested);
    // An empty index name leaves the table without a current index, which is enough where no Seek
    // is done. On an error the pointer is reset, so a recordset whose index could not be set is
    // not mistaken for a usable one.
    const auto open = [&](const QString& table, const QString& index, std::unique_ptr<db::Recordset>& rs) {
        try {
            rs = m_db->OpenRecordset(table, db::RecordsetType::Table);
            if (!index.isEmpty())
                rs->SetIndex(index);
            return true;
        } catch (const db::Error& e) {
            rs.reset();
            cause = QStringLiteral("An error occurred while opening the %1 table: ").arg(table) + e.text();
            return false;
        }
    };
    if (!open(kCurrentRequests, QStringLiteral("PrimaryKey"), m_requests)
        || !open(QStringLiteral("Request_Activities"), QStringLiteral("PrimaryKey"), m_activities))
        return false;
    // The name of the index is read from the table itself, and the first one is taken.
    // ProcessNewRequest seeks the template name through it, so that index has to be the one on the
    // name. The column count taken here later limits what is copied from a template.
    QString templateIndex;
    try {
        const db::TableDef def = m_db->GetTableDef(QStringLiteral("Templates"));
        m_templateColumns = int(def.fields.size());
        if (!def.indexes.empty())
            templateIndex = def.indexes.front().name;
    } catch (const db::Error& e) {
        cause = QStringLiteral("An error occurred while opening the Templates table: ") + e.text();
        return false;
    }
    if (!open(QStringLiteral("Templates"), templateIndex, m_templates)
        || !open(QStringLiteral("Templates_Activity"), QString(), m_templateActivities)
        || !open(QStringLiteral("Counters"), QStringLiteral("PrimaryKey"), m_counters))
        return false;
    // The definitions are read once and kept. SetChecked and SetFromText look up column names and
    // types in them, so a column added to the tables while the server runs is not known until they
    // are opened again.
    try {
        m_requestsDef = m_db->GetTableDef(kCurrentRequests);
        m_activitiesDef = m_db->GetTableDef(QStringLiteral("Request_Activities"));
    } catch (const db::Error& e) {
        cause = QStringLiteral("An error occurred while opening the Current_Requests table: ") + e.text();
        return false;
    }
    return EnsureServerTables(cause);
}

// The two tables of the server's own: the messages it has handled, and
// the mail it has to send.
bool Responder::EnsureServerTables(QString& cause)
{
    const auto field = [](const char* name, db::FieldType type, int size = 0) {
        db::FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.size = size;
        return f;
    };
    // Follows the table being worked on, so that the one catch below can name the right table in
    // its message.
    QString table = kProcessedTable;
    try {
        if (!m_db->TableExists(kProcessedTable)) {
            db::TableDef def;
            def.name = kProcessedTable;
            db::FieldDef key = field("MessageKey", db::FieldType::Text, 64);
            key.required = true;
            key.allowZeroLength = false;
            def.fields = {key, field("Processed", db::FieldType::Date)};
            // The unique key on MessageKey makes a second Remember of the same message fail
            // instead of storing it twice. The index on Processed serves the hourly deletion in
            // DropExpired.
            def.indexes.push_back({QStringLiteral("PrimaryKey"), true, true, {QStringLiteral("MessageKey")}});
            def.indexes.push_back({QStringLiteral("Processed"), false, false, {QStringLiteral("Processed")}});
            m_db->CreateTable(def);
        } else {
            // A table that exists without the index on Processed is given it here; its rows stay
            // as they are.
            const db::TableDef def = m_db->GetTableDef(kProcessedTable);
            bool indexed = false;
            for (const db::IndexDef& index : def.indexes)
                indexed = indexed || index.name == QLatin1String("Processed");
            if (!indexed)
                m_db->CreateIndex(kProcessedTable, {QStringLiteral("Processed"), false, false, {QStringLiteral("Processed")}});
        }
        table = kOutboxTable;
        if (!m_db->TableExists(kOutboxTable)) {
            db::TableDef def;
            def.name = kOutboxTable;
            db::FieldDef id = field("OutboxId", db::FieldType::Long);
            id.required = true;
            // Kind: R reply, F failure notice, S status report (its body is
            // built when it is sent).
            def.fields = {id,
                          field("Kind", db::FieldType::Text, 1),
                          field("RecipientName", db::FieldType::Text, 255),
                          field("Address", db::FieldType::Text, 255),
                          field("AddressKey", db::FieldType::Text, 255),
                          field("Subject", db::FieldType::Text, 255),
                          field("Body", db::FieldType::Memo),
                          field("RequestNo", db::FieldType::Long),
                          field("Queued", db::FieldType::Date),
                          field("Sent", db::FieldType::Date),
                          field("Attempts", db::FieldType::Long)};
            // Empty texts are ordinary here: a status report is queued with no body, and a sender
            // may have no display name. Without this such rows could be refused.
            for (auto& f : def.fields)
                f.allowZeroLength = true;
            def.indexes.push_back({QStringLiteral("PrimaryKey"), true, true, {QStringLiteral("OutboxId")}});
            // Sent serves the search for waiting mail and the deletion of old mail. AddressKey
            // together with Queued serves the counts of mail per address in the last hour, which
            // run for each mail that is queued.
            def.indexes.push_back({QStringLiteral("Sent"), false, false, {QStringLiteral("Sent")}});
            def.indexes.push_back({QStringLiteral("AddressKey"), false, false,
                                   {QStringLiteral("AddressKey"), QStringLiteral("Queued")}});
            m_db->CreateTable(def);
        }
    } catch (const db::Error& e) {
        cause = QStringLiteral("An error occurred while opening the %1 table: ").arg(table) + e.text();
        return false;
    }
    try {
        m_processed = m_db->OpenRecordset(kProcessedTable, db::RecordsetType::Table);
        // IsRemembered seeks by this index. The outbox recordset gets none, as it is used for
        // adding rows only; reading and marking go through queries.
        m_processed->SetIndex(QStringLiteral("PrimaryKey"));
        m_outbox = m_db->OpenRecordset(kOutboxTable, db::RecordsetType::Table);
    } catch (const db::Error& e) {
        cause = QStringLiteral("An error occurred while opening the %1 table: ").arg(kProcessedTable) + e.text();
        return false;
    }
    // Outbox keys name mail files in mailboxes that several servers may
    // share: the database's folder and the own address keep them apart.
    m_instance = QString::fromLatin1(
        QCryptographicHash::hash((m_lockFile + QLatin1Char('\n') + m_mailbox.OwnAddress()).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(12));
    // Marks where this run begins: rows up to this number were queued by an earlier run and may
    // already have been delivered. Max over an empty table gives Null, which reads as 0, so no row
    // then counts as old.
    try {
        auto last = m_db->OpenRecordset(QStringLiteral("SELECT Max(OutboxId) FROM [%1]").arg(kOutboxTable),
                                        db::RecordsetType::Snapshot);
        m_outboxAtStart = last->AtEOF() ? 0 : last->Value(0).toLongLong();
    } catch (const db::Error& e) {
        cause = QStringLiteral("An error occurred while opening the %1 table: ").arg(kOutboxTable) + e.text();
        return false;
    }
    return true;
}

// Each table is closed in its own try, so an error in one does not keep the others open. The
// pointers are reset in any case, and a second call, such as the destructor's after an explicit
// one, finds nothing left to do.
void Responder::CloseServerTables()
{
    for (auto* rs : {&m_requests, &m_activities, &m_templates, &m_templateActivities, &m_counters, &m_processed, &m_outbox}) {
        try {
            if (*rs)
                (*rs)->Close();
        } catch (const db::Error&) {
        }
        rs->reset();
    }
    // Taken off again because a database handed in by a caller can outlive this object, and the
    // hook with it.
    if (m_db && m_hooks.stopRequested)
        m_db->SetWaitAbandon({});
    if (m_db && m_ownsDatabase) {
        try {
            m_db->Close();
        } catch (const db::Error&) {
        }
    }
    m_db.reset();
    m_ownsDatabase = false;
}

void Responder::Status(const QString& text)
{
    if (m_hooks.status)
        m_hooks.status(text);
}

void Responder::BumpCounter(int counter)
{
    ++m_runCounters[counter];
    if (m_hooks.counter)
        m_hooks.counter(counter, m_runCounters[counter]);
}

// The times that are stored or compared here, such as Queued, Processed and the one-hour limits,
// come from this method. A clock given through the hook therefore moves them all together.
QDateTime Responder::Now() const
{
    return m_hooks.now ? db::jet::WallClock(m_hooks.now()) : db::jet::Now();
}

// Falls back to the present time when the setting is off or the mail carries no valid date. The
// milliseconds are cut off, not rounded: 10:15:42.730 becomes 10:15:42.
QDateTime Responder::MessageTime(const mail::IncomingMessage& message) const
{
    if (m_params.GetDateTimes && message.dateReceived.isValid()) {
        // The reading of the computer's clock when the message came.
        QDateTime received = db::jet::WallClock(message.dateReceived.toLocalTime());
        // Whole seconds, as the received text gives them.
        received.setTime(QTime(received.time().hour(), received.time().minute(), received.time().second()));
        return received;
    }
    return Now();
}

// ---- the pass -------------------------------------------------------------

void Responder::ProcessInbox()
{
    // Held until the method returns, so a second call during the pass, for example from events
    // handled while waiting for the counter, does nothing.
    PassLock lock(m_inPass, m_lockFile);
    if (!lock.Acquired() || !m_db)
        return;
    Status(QStringLiteral("Retrieving messages from Inbox..."));
    // What is remembered for one pass only starts afresh here. A next outbox number of 0 tells
    // QueueMail to read the highest number from the table again.
    m_senders.clear();
    m_heldBack.clear();
    m_databaseLocked = false;
    m_nextOutboxId = 0;
    QStringList ids;
    const mail::Status listed = m_mailbox.ListUnread(ids);  // a failed listing is a pass without mail
    // A limit of 0 or less is treated as 1 MB. The widening to 64 bits comes before the
    // multiplication, since 4096 MB is already 4294967296 bytes and would not fit an int.
    const qint64 limit = qint64(std::max(1, m_params.MaxMessageMB)) * 1024 * 1024;
    for (const QString& id : ids) {
        // Another program holds the database: the rest would only wait
        // for it too, and are tried again at the next pass.
        if (m_databaseLocked || (m_hooks.stopRequested && m_hooks.stopRequested()))
            break;
        mail::IncomingMessage message;
        switch (m_mailbox.Read(id, limit, message)) {
        case ReadOutcome::Read:
            HandleMessage(message);
            break;
        case ReadOutcome::TooLarge:
            HandleTooLarge(message);
            break;
        case ReadOutcome::Unreadable:
            HandleUnreadable(id);
            break;
        case ReadOutcome::Gone:
            break;
        }
    }
    // Runs even when the inbox could not be listed or the loop ended early, so mail left waiting
    // by earlier passes still goes out. Replies and failure notices go first, then the status
    // reports, whose text is built only now.
    SendQueuedReplies();
    SendStatusUpdates();
    DropExpired();
    try {
        m_db->Idle();
    } catch (const db::Error&) {
    }
    Status(QStringLiteral("Waiting for expiry of wait period..."));
    ReportPass(listed);
}

void Responder::Log(const QString& line)
{
    if (m_hooks.log)
        m_hooks.log(line);
}

void Responder::ReportPass(const mail::Status& listed)
{
    for (auto it = m_heldBack.cbegin(); it != m_heldBack.cend(); ++it)
        Log(QStringLiteral("Held back %1 automatic mail(s) to %2: no address is sent more than %3 in an hour.")
                .arg(it.value())
                .arg(it.key())
                .arg(kMailPerAddressPerHour));
    m_heldBack.clear();

    QString condition;
    if (!listed.ok())
        condition = QStringLiteral("The inbox cannot be read: ") + listed.text;
    else if (m_databaseLocked)
        condition = QStringLiteral("The database is locked by another program; the waiting mail is tried again at "
                                   "the next pass.");
    // A lasting condition is logged when it starts, when its text changes, and then at most once a
    // minute. With a pass every 20 seconds it is logged at 0 and 60 seconds, not at 20 and 40. A
    // last log time later than now means the clock was set back; without that test the log could
    // stay silent until the clock caught up.
    const QDateTime now = Now();
    if (condition.isEmpty()) {
        if (!m_condition.isEmpty())
            Log(QStringLiteral("The inbox and the database can be read again."));
    } else if (condition != m_condition || !m_conditionLogged.isValid() || m_conditionLogged.secsTo(now) >= 60
               || m_conditionLogged > now) {
        Log(condition);
        m_conditionLogged = now;
    }
    m_condition = condition;
}

bool Responder::IsRemembered(const QString& key)
{
    m_processed->Seek(QStringLiteral("="), key);
    return !m_processed->NoMatch();
}

// Has to run inside the transaction that holds the message's effects, so that the key exists
// exactly when they were committed. The positions 0 and 1 are MessageKey and Processed, in the
// order EnsureServerTables creates them.
void Responder::Remember(const QString& key)
{
    m_processed->AddNew();
    m_processed->SetValue(0, key);
    m_processed->SetValue(1, Now());
    m_processed->Update();
}

void Responder::DropExpired()
{
    // Once an hour is enough; the indexes make it cheap.
    const QDateTime now = Now();
    // The last test makes a clock that was set back start a new round at once. The time is noted
    // only after the commit, so a failed deletion is tried at the next pass and not an hour later.
    if (m_lastExpiry.isValid() && m_lastExpiry.secsTo(now) < 3600 && m_lastExpiry <= now)
        return;
    const QDateTime before = now.addDays(-std::max(1, m_params.RememberDays));
    try {
        db::Transaction tx(*m_db);
        m_db->Execute(QStringLiteral("DELETE FROM [%1] WHERE Processed < ?").arg(kProcessedTable), {before});
        // Mail still waiting has Null in Sent, and Null never satisfies the comparison, so unsent
        // mail is kept however old it is.
        m_db->Execute(QStringLiteral("DELETE FROM [%1] WHERE Sent < ?").arg(kOutboxTable), {before});
        tx.Commit();
        m_lastExpiry = now;
    } catch (const db::Error&) {
        // Busy: tried again at the next pass.
    }
}

void Responder::HandleUnreadable(const QString& id)
{
    // No sender to answer: counted once and put aside for a person.
    if (m_mailbox.MarkRejected(id).ok())
        BumpCounter(4);
}

void Responder::HandleTooLarge(const mail::IncomingMessage& message)
{
    const QString key = MessageKey(message);
    // The flag still holds the value from the message before this one, so without the reset a
    // notice could be withheld for the wrong reason.
    m_withholdReplies = false;
    try {
        // If the mail could not be put aside last time, it turns up again with the same key; the
        // check keeps its sender from getting a second notice. Automatic and list mail is
        // remembered as well but gets no notice at all.
        if (!IsRemembered(key)) {
            db::Transaction tx(*m_db);
            if (!IsAutomaticMessage(message, m_mailbox.OwnAddress()) && !IsListMessage(message)) {
                m_replyText = reply::TooLarge(m_params.MaxMessageMB);
                QueueReply(message, true);
            }
            Remember(key);
            tx.Commit();
        }
    } catch (const db::Error&) {
        return;  // comes again at the next pass
    }
    BumpCounter(4);
    m_mailbox.MarkRejected(message.id);
}

void Responder::HandleMessage(const mail::IncomingMessage& message)
{
    const QString key = MessageKey(message);
    // A copy of the counters, taken because they are raised before the commit. If the message is
    // rolled back, undo restores them and reports those that changed, so a message tried in five
    // passes is not counted five times.
    const auto counters = m_runCounters;
    const auto undo = [&] {
        m_statusQueue.clear();
        for (int i = 0; i < 5; ++i) {
            if (m_runCounters[i] != counters[i]) {
                m_runCounters[i] = counters[i];
                if (m_hooks.counter)
                    m_hooks.counter(i, m_runCounters[i]);
            }
        }
    };
    m_statusQueue.clear();
    m_preparedNumber = 0;
    m_numberPrepared = false;
    m_withholdReplies = false;
    try {
        if (IsRemembered(key)) {
            // Committed before a crash or kill, but not yet marked.
            m_mailbox.MarkProcessed(message);
            return;
        }
        if (IsAutomaticMessage(message, m_mailbox.OwnAddress())) {
            // Never answered and never acted on, so no loop can start.
            db::Transaction tx(*m_db);
            Remember(key);
            tx.Commit();
            BumpCounter(4);
            m_mailbox.MarkProcessed(message);
            return;
        }
        // A reply to the server's own mail is acted on like any other,
        // but never answered: answering answers would never end.
        m_withholdReplies = IsListMessage(message) || NamesOwnMail(message, m_instance);
        // Comes before the transaction because the counter is saved in a short transaction of its
        // own. A message rolled back later then costs a number, which leaves a gap, but the same
        // number is not given to two requests.
        PrepareNumber(message);
        int outcome = kFailure;
        {
            // The braces matter: on a failure the transaction ends here without a commit, so
            // half-made changes are gone before the next transaction stores the failure notice.
            db::Transaction tx(*m_db);
            outcome = ProcessMessage(message);
            if (outcome != kFailure) {
                // A status enquiry returns kNoReply and so gets no confirmation; the reports
                // queued below are its answer.
                if (outcome == kSuccess && m_params.Confirmation)
                    QueueReply(message, false);
                QueueStatusReports();
                Remember(key);
                tx.Commit();
            }
        }
        if (outcome == kFailure) {
            // A failure leaves nothing behind but the memory of the message
            // and its notice.
            m_statusQueue.clear();
            db::Transaction tx(*m_db);
            QueueReply(message, true);
            Remember(key);
            tx.Commit();
        }
        // At this point the work is committed but the mailbox does not know it yet. If the program
        // ends here, the next pass finds the key through IsRemembered and only marks the message.
        if (m_hooks.committed)
            m_hooks.committed(message);
        m_mailbox.MarkProcessed(message);
    } catch (const db::Error& e) {
        // Locked or failed commit: everything of this message was rolled
        // back; it stays unread and comes again at the next pass.
        if (IsTransient(e))
            m_databaseLocked = true;
        // The exception may have come between AddNew or Edit and Update. These recordsets are used
        // again for the next message, which must not meet an edit left open by this one.
        for (auto* rs : {m_requests.get(), m_activities.get(), m_counters.get(), m_processed.get(), m_outbox.get()})
            if (rs)
                CancelEdit(*rs);
        undo();
    }
    m_preparedNumber = 0;
    m_numberPrepared = false;
}

void Responder::PrepareNumber(const mail::IncomingMessage& message)
{
    // Only mail that will ask for a number takes one: a new request with
    // a text from a known sender.
    if (ClassifySubject(message.subject, m_params.Header) != MessageKind::NewRequest || message.noteText.isEmpty()
        || !FindSender(message))
        return;
    // The flag is set even when the number is 0. ProcessNewRequest then knows that a number was
    // asked for in vain and reports that, instead of trying the counter again inside the
    // transaction.
    m_preparedNumber = GetNextCounter();
    m_numberPrepared = true;
}

// Picks the handler and returns what HandleMessage should do: kFailure drops the changes and sends
// m_replyText as a notice, kSuccess commits and may confirm, kNoReply commits without a
// confirmation. A lock error is not a result but passes through as an exception.
int Responder::ProcessMessage(const mail::IncomingMessage& message)
{
    static const QString statusTexts[4] = {
        QStringLiteral("Adding new request to database..."),
        QStringLiteral("Extracting request information from database..."),
        QStringLiteral("Updating request information..."),
        QStringLiteral("Adding new request activity to database..."),
    };
    const MessageKind kind = ClassifySubject(message.subject, m_params.Header);
    if (kind == MessageKind::Unknown) {
        BumpCounter(4);
        m_replyText = reply::kUnrecognisedSubject;
        return kFailure;
    }
    // The same value picks the status text and the run counter, so the order of MessageKind, of
    // statusTexts and of the counters must stay in step. Counter 4 is kept for mail that none of
    // the handlers took.
    const int index = static_cast<int>(kind);
    Status(statusTexts[index]);
    bool ok = false;
    switch (kind) {
    case MessageKind::NewRequest:
        ok = ProcessNewRequest(message);
        break;
    case MessageKind::StatusEnquiry:
        if (!ProcessStatusEnquiry(message))
            return kFailure;
        ++m_runCounters[1];
        return kNoReply;
    case MessageKind::RequestUpdate:
        ok = ProcessRequestUpdate(message);
        break;
    case MessageKind::NewActivity:
        ok = ProcessNewActivity(message);
        break;
    case MessageKind::Unknown:
        break;
    }
    if (!ok)
        return kFailure;
    ++m_runCounters[index];
    return kSuccess;
}

// ---- senders --------------------------------------------------------------

std::optional<Responder::Sender> Responder::FindSender(const mail::IncomingMessage& message)
{
    // By mail address only: a display name is whatever the sender typed.
    const QString address = message.originatorAddress.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    // Within one pass a sender is looked up once: the desk's changes to
    // Users count from the next pass.
    const QString cacheKey = address.toLower();
    if (const auto cached = m_senders.constFind(cacheKey); cached != m_senders.cend())
        return *cached;
    // An unknown sender is cached too, as an empty optional, so a hundred mails from one
    // unregistered address cost a single query in a pass.
    std::optional<Sender> found = LookUpSender(address);
    // Keeps the cache from growing without limit in a huge pass. Emptying it loses nothing but
    // time, as the senders are simply looked up again.
    if (m_senders.size() > 10000)
        m_senders.clear();
    m_senders.insert(cacheKey, found);
    return found;
}

// If several users share one mail address, the order makes the choice steady: the first UserId
// wins. The user id is read by position, so it has to be the first column of Users.
std::optional<Responder::Sender> Responder::LookUpSender(const QString& address)
{
    auto rs = m_db->OpenRecordset(QStringLiteral("SELECT * FROM Users WHERE MailAddress = ? ORDER BY UserId"),
                                  db::RecordsetType::Snapshot, {address});
    if (rs->AtEOF())
        return std::nullopt;
    Sender s;
    s.userId = rs->Text(0);
    s.department = rs->Value(QStringLiteral("Department"));
    s.subDepartment = rs->Value(QStringLiteral("Sub-Department"));
    s.location = rs->Value(QStringLiteral("Location"));
    s.userName = rs->Value(QStringLiteral("UserName"));
    s.telephone = rs->Value(QStringLiteral("Telephone"));
    s.priority = rs->Value(QStringLiteral("Priority"));
    s.autoNotify = rs->Value(QStringLiteral("AutoNotify"));
    return s;
}

bool Responder::IsSupportStaff(const QString& userId)
{
    if (userId.isEmpty())
        return false;
    auto rs = m_db->OpenRecordset(QStringLiteral("SELECT * FROM Personnel WHERE UserId = ?"),
                                  db::RecordsetType::Snapshot, {userId});
    return !rs->AtEOF();
}

// Support staff may change any request; others need their own user id on the row, compared without
// regard to case. For a sender not on the staff, a number without a row gives false. The Seek
// moves m_requests, so a caller that relies on its current row must have sought the same number,
// as ProcessRequestUpdate does.
bool Responder::MayChangeRequest(const Sender& sender, int number)
{
    if (IsSupportStaff(sender.userId))
        return true;
    m_requests->Seek(QStringLiteral("="), number);
    return !m_requests->NoMatch()
        && m_requests->Text(QStringLiteral("UserId")).compare(sender.userId, Qt::CaseInsensitive) == 0;
}

// ---- writing columns ------------------------------------------------------

void Responder::SetChecked(db::Recordset& rs, const db::TableDef& def, const QString& column, const QVariant& value)
{
    // Writes one column if it can and otherwise leaves it as it was: an unknown column, a text
    // that does not convert, or a value the database refuses is passed over, so one bad line in a
    // mail does not lose the rest. Only a lock gets out, since then the whole message must be
    // tried again. Null clears the column, and values that are not text are written without
    // conversion.
    const db::FieldDef* field = def.field(column);
    if (!field)
        return;
    try {
        if (value.isNull()) {
            rs.SetValue(field->name, QVariant());
        } else if (value.typeId() == QMetaType::QString) {
            if (const auto v = ValueForField(*field, value.toString()))
                rs.SetValue(field->name, *v);
        } else {
            rs.SetValue(field->name, value);
        }
    } catch (const db::Error& e) {
        if (IsTransient(e))
            throw;
    }
}

void Responder::SetFromText(db::Recordset& rs, const db::TableDef& def, const QString& column, const QString& text)
{
    // A column named in a mail: only a real column, never the key.
    if (!def.field(column) || IsKeyColumn(def, column))
        return;
    SetChecked(rs, def, column, QVariant(text));
}

void Responder::ApplyRequestFields(const QString& text)
{
    // The parser asks this for each name it meets, so what counts as a field line depends on the
    // real columns of the table. The recordset must already be in AddNew or Edit.
    const auto isColumn = [this](const QString& name) { return m_requestsDef.fieldIndex(name) >= 0; };
    for (const FieldWrite& w : ParseRequestFields(text, isColumn)) {
        if (w.kind == FieldWrite::Kind::Set) {
            SetFromText(*m_requests, m_requestsDef, w.column, w.value);
        } else {
            // Adds to what the column holds in the row being edited, including what an earlier
            // line of the same mail put there. The two texts are joined directly, so "abc" and
            // "def" give "abcdef"; a separator has to be part of the value.
            const db::FieldDef* field = m_requestsDef.field(w.column);
            if (field)
                SetFromText(*m_requests, m_requestsDef, w.column, m_requests->Text(field->name) + w.value);
        }
    }
}

// Called after the template and the mail's own fields have been applied, so the profile of the
// sender wins over both: a mail cannot register a request under another UserId.
bool Responder::SetRequestUser(const Sender& sender)
{
    auto& rs = *m_requests;
    SetChecked(rs, m_requestsDef, QStringLiteral("UserId"), sender.userId);
    SetChecked(rs, m_requestsDef, QStringLiteral("Department"), sender.department);
    SetChecked(rs, m_requestsDef, QStringLiteral("Sub-Department"), sender.subDepartment);
    SetChecked(rs, m_requestsDef, QStringLiteral("Location"), sender.location);
    SetChecked(rs, m_requestsDef, QStringLiteral("Contact"), sender.userName);
    SetChecked(rs, m_requestsDef, QStringLiteral("Telephone"), sender.telephone);
    // Unlike the columns above, an empty priority in the profile does not overwrite; the one from
    // the template or the mail then stays.
    if (HoldsValue(sender.priority))
        SetChecked(rs, m_requestsDef, QStringLiteral("Priority"), sender.priority);
    SetChecked(rs, m_requestsDef, QStringLiteral("NotifyUser"), sender.autoNotify);
    return true;
}

void Responder::ApplyActivityFields(const QString& text)
{
    const ActivityFields parsed = ParseActivityFields(text);
    for (const FieldWrite& w : parsed.writes)
        SetFromText(*m_activities, m_activitiesDef, w.column, w.value);
    // With trailing text, the whole text goes into Description: after a line break if a field line
    // already filled it, otherwise alone and cut to 255 characters.
    if (parsed.trailingText) {
        const QVariant current = m_activities->Value(QStringLiteral("Description"));
        const QString value = HoldsValue(current) ? current.toString() + reply::kCrLf + text : text.left(255);
        SetChecked(*m_activities, m_activitiesDef, QStringLiteral("Description"), value);
    }
}

// Enters the sender as the one who did the work, but only if Personnel knows the user id;
// otherwise both columns stay as they are and the result is false. Person and work group are the
// first two columns of Personnel, read by position.
bool Responder::SetActivityPersonnel(const Sender& sender)
{
    if (sender.userId.isEmpty())
        return false;
    auto rs = m_db->OpenRecordset(QStringLiteral("SELECT * FROM Personnel WHERE UserId = ?"),
                                  db::RecordsetType::Snapshot, {sender.userId});
    if (rs->AtEOF())
        return false;
    SetChecked(*m_activities, m_activitiesDef, QStringLiteral("Personnel"), rs->Value(0));
    SetChecked(*m_activities, m_activitiesDef, QStringLiteral("WorkGroup"), rs->Value(1));
    return true;
}

// ---- the four kinds of mail -----------------------------------------------

bool Responder::ProcessNewRequest(const mail::IncomingMessage& message)
{
    const QString body = message.noteText;
    if (body.isEmpty()) {
        m_replyText = reply::kNewRequestNoBody;
        return false;
    }
    const std::optional<Sender> sender = FindSender(message);
    if (!sender) {
        m_replyText = reply::kUnknownSender;
        return false;
    }
    QString error;
    int number = 0;
    QString description;
    auto& rs = *m_requests;
    try {
        // The order of the writes decides who wins: the template first, then the text of the mail,
        // then the sender's profile, and last the request number. Moving a step changes which
        // value ends up in the row.
        rs.AddNew();
        rs.SetValue(1, MessageTime(message));
        if (m_params.UseTemplate) {
            m_templates->Seek(QStringLiteral("="), m_params.TemplateName);
            if (!m_templates->NoMatch()) {
                // Templates are copied by position, so both tables must have their columns in the
                // same order. Positions 0 and 1, the number and the date of the request, are left
                // out, and the shorter table sets the end: 20 template columns and 30 request
                // columns copy positions 2 to 19. Null in a template leaves the column alone.
                const int last = std::min(m_templateColumns, int(m_requestsDef.fields.size()));
                for (int pos = 2; pos < last; ++pos) {
                    const QVariant v = m_templates->Value(pos);
                    if (!v.isNull())
                        rs.SetValue(pos, v);
                }
            }
        }
        if (m_params.SearchBody) {
            ApplyRequestFields(body);
        } else if (body.size() < 245) {
            // A text of up to 244 characters fits whole into Description. Notes is cleared so that
            // a note from the template does not stand beside it.
            SetChecked(rs, m_requestsDef, QStringLiteral("Description"), body);
            rs.SetValue(QStringLiteral("Notes"), QVariant());
        } else {
            // The added words are 12 characters long, so 243 and 12 make exactly 255. A body of
            // 300 characters gives a description with its first 243, and the full 300 go into
            // Notes.
            SetChecked(rs, m_requestsDef, QStringLiteral("Description"), body.left(243) + QStringLiteral(" (see notes)"));
            SetChecked(rs, m_requestsDef, QStringLiteral("Notes"), body);
        }
        SetRequestUser(*sender);
        // Taken before the message's transaction; only a mail handled
        // without that step (a test, a caller of its own) takes it here.
        number = m_numberPrepared ? std::exchange(m_preparedNumber, 0) : GetNextCounter();
        m_numberPrepared = false;
        // Thrown so that it takes the same way as a database error: the catch below drops the new
        // row and the text becomes part of the failure notice.
        if (number == 0)
            throw db::Error(db::err::Other, reply::kNoRequestNumber);
        rs.SetValue(0, number);
        // Read back from the row and not from the mail, because template, field lines and cutting
        // may have changed it; the reply quotes what is being saved.
        description = rs.Text(QStringLiteral("Description"));
        // A counter behind the numbers already used (a row saved by hand,
        // a restored counter): the next number, as the desk's save does.
        for (int tries = 0;; ++tries) {
            try {
                rs.Update();
                break;
            } catch (const db::Error& e) {
                // If the counter gives 121 but 121 to 123 are in use, the loop tries 122 and 123
                // and saves under 124. NumberTaken makes sure that the number is the cause: a
                // clash in another unique index would not go away with a new number, so it is
                // thrown at once. The row stays in AddNew between the tries, and only its number
                // is replaced.
                if (e.number() != db::err::DuplicateKey || tries >= kDuplicateTries || !NumberTaken(number))
                    throw;
                number = TakeNumber();
                if (number == 0)
                    throw db::Error(db::err::Other, reply::kNoRequestNumber);
                rs.SetValue(0, number);
            }
        }
    } catch (const db::Error& e) {
        CancelEdit(rs);
        if (IsTransient(e))
            throw;
        error = e.text();
    }
    if (!error.isEmpty()) {
        m_replyText = reply::kNewRequestError + error;
    } else {
        m_replyText = reply::NewRequestRegistered(number, description);
    }
    // Added to the failure text as well as to the confirmation, after a blank line.
    if (!m_params.StdResponseText.isEmpty())
        m_replyText += reply::kCrLf + reply::kCrLf + m_params.StdResponseText;
    return error.isEmpty();
}

bool Responder::ProcessStatusEnquiry(const mail::IncomingMessage& message)
{
    const std::optional<Sender> sender = FindSender(message);
    if (!sender) {
        m_replyText = reply::kUnknownSender;
        return false;
    }
    auto rs = m_db->OpenRecordset(
        QStringLiteral("SELECT RequestNo FROM Current_Requests WHERE UserId = ? ORDER BY RequestNo"),
        db::RecordsetType::Snapshot, {sender->userId});
    bool any = false;
    for (; !rs->AtEOF(); rs->MoveNext()) {
        // One entry for each request, with the number closed by a colon, as in "17:".
        // QueueStatusReports takes the colon as the end of a number, so it may not be left out.
        m_statusQueue.push_back({message.originatorName, message.originatorAddress,
                                 QString::number(rs->Value(0).toLongLong()) + QLatin1Char(':')});
        any = true;
    }
    if (!any)
        m_replyText = reply::kNoOutstanding + sender->userId;
    return true;
}

// The common first half of an update and a new activity: the number line is checked first, then
// the sender. An empty result means that m_replyText already holds the reason, in the wording the
// caller passed in, and the caller just returns false.
std::optional<std::pair<RequestNumberLine, Responder::Sender>>
Responder::ReadNamedRequest(const mail::IncomingMessage& message, const NumberLineReplies& replies)
{
    const RequestNumberLine line = ReadRequestNumber(message.noteText);
    switch (line.result) {
    case RequestNumberLine::Result::EmptyBody:
        m_replyText = replies.noBody;
        return std::nullopt;
    case RequestNumberLine::Result::NoKeyword:
        m_replyText = replies.noKeyword;
        return std::nullopt;
    case RequestNumberLine::Result::NoNumber:
        m_replyText = replies.badNumber;
        return std::nullopt;
    case RequestNumberLine::Result::Ok:
        break;
    }
    std::optional<Sender> sender = FindSender(message);
    if (!sender) {
        m_replyText = reply::kUnknownSender;
        return std::nullopt;
    }
    return std::make_pair(line, *sender);
}

bool Responder::ProcessRequestUpdate(const mail::IncomingMessage& message)
{
    const auto named = ReadNamedRequest(message, {reply::kUpdateNoBody, reply::kUpdateNoKeyword, reply::kUpdateBadNumber});
    if (!named)
        return false;
    const auto& [line, sender] = *named;
    const int number = line.number;
    auto& rs = *m_requests;
    // Places m_requests on the row that Edit will change, so it comes first. It also lets a wrong
    // number be answered as not found before any question of permission.
    rs.Seek(QStringLiteral("="), number);
    if (rs.NoMatch()) {
        m_replyText = reply::UpdateNotFound(number);
        return false;
    }
    if (!MayChangeRequest(sender, number)) {
        m_replyText = reply::kUpdateNotPermitted + QString::number(number);
        return false;
    }
    try {
        rs.Edit();
        ApplyRequestFields(line.fieldText);
        rs.Update();
    } catch (const db::Error& e) {
        // Fields that do not fit were already passed over in SetChecked, so an error that arrives
        // here comes mostly from Edit or Update. The edit is dropped before the reply is written,
        // because the recordset is used again.
        CancelEdit(rs);
        if (IsTransient(e))
            throw;
        m_replyText = reply::UpdateError(number, e.text());
        return false;
    }
    m_replyText = reply::UpdateDone(number);
    return true;
}

bool Responder::ProcessNewActivity(const mail::IncomingMessage& message)
{
    const auto named = ReadNamedRequest(message, {reply::kActivityNoBody, reply::kActivityNoKeyword, reply::kActivityBadNumber});
    if (!named)
        return false;
    const auto& [line, sender] = *named;
    const int number = line.number;
    if (!MayChangeRequest(sender, number)) {
        m_replyText = reply::kActivityNotPermitted + QString::number(number);
        return false;
    }
    auto& rs = *m_activities;
    try {
        // The next number after the highest, so a gap never gives a
        // number that is already taken.
        auto count = m_db->OpenRecordset(
            QStringLiteral("SELECT Max(ActNo) AS LastActNo FROM Request_Activities WHERE RequestNo = ?"),
            db::RecordsetType::Snapshot, {number});
        // With activities 1, 2 and 5 the new one becomes 6; counting the rows would give 4 and
        // later run into 5. For a request without activities Max is Null, which reads as 0, so the
        // first one is number 1.
        const qint64 lastActNo = count->AtEOF() ? 0 : count->Value(0).toLongLong();
        count.reset();

        rs.AddNew();
        rs.SetValue(0, number);
        rs.SetValue(1, lastActNo + 1);
        rs.SetValue(2, MessageTime(message));
        if (!m_params.SearchBody) {
            SetChecked(rs, m_activitiesDef, QStringLiteral("Description"), line.fieldText.left(255));
            SetActivityPersonnel(sender);
        } else {
            ApplyActivityFields(line.fieldText);
            // A person named in the mail is kept. The sender is entered only when the field lines
            // left the column empty, so this test has to come after them.
            if (!HoldsValue(rs.Value(QStringLiteral("Personnel"))))
                SetActivityPersonnel(sender);
        }
        rs.Update();
    } catch (const db::Error& e) {
        CancelEdit(rs);
        if (IsTransient(e))
            throw;
        m_replyText = reply::ActivityError(e.text());
        return false;
    }
    m_replyText = reply::ActivityAdded(number);
    return true;
}

// ---- the counter ----------------------------------------------------------

int Responder::GetNextCounter()
{
    // Inside a message's transaction the write lock is held already.
    if (m_db->InTransaction())
        return TakeNumber();
    for (int attempt = 1;; ++attempt) {
        try {
            db::Transaction tx(*m_db);
            const int number = TakeNumber();
            tx.Commit();
            return number;
        } catch (const db::Error& e) {
            CancelEdit(*m_counters);
            // Two programs taking a number at the same moment can meet as a lock or as a changed
            // row, and both are worth another try. On a stop the error is thrown as Locked
            // whichever it was, because HandleMessage leaves a message for later only on errors
            // and IsTransient knows only that number.
            const bool busy = e.number() == db::err::Locked || e.number() == db::err::ChangedByAnotherUser;
            // Asked to stop: the message waits, unread, for the next start.
            if (busy && m_hooks.stopRequested && m_hooks.stopRequested())
                throw db::Error(db::err::Locked, e.text());
            if (busy && attempt < kCounterTries) {
                // Another program holds the counter: let the window breathe
                // and try again.
                if (m_hooks.pumpEvents)
                    m_hooks.pumpEvents();
                continue;
            }
            // A counter that cannot be read or saved gives no number, so no
            // request is saved under a number that another one may get.
            return 0;
        }
    }
}

bool Responder::NumberTaken(int number)
{
    auto rs = m_db->OpenRecordset(QStringLiteral("SELECT RequestNo FROM Current_Requests WHERE RequestNo = ?"),
                                  db::RecordsetType::Snapshot, {number});
    return !rs->AtEOF();
}

int Responder::TakeNumber()
{
    auto& rs = *m_counters;
    try {
        // The row holds the last number given out: a stored 41 returns 42 and stores 42. If the
        // row is missing it is created with 1, which is also the first number returned.
        rs.Seek(QStringLiteral("="), kCurrentRequests);
        int number = 0;
        if (rs.NoMatch()) {
            rs.AddNew();
            rs.SetValue(0, kCurrentRequests);
            number = 1;
        } else {
            rs.Edit();
            bool isNumber = false;
            const qint64 last = rs.Value(1).toLongLong(&isNumber);
            number = isNumber && !rs.Value(1).isNull() ? int(last + 1) : 0;
        }
        rs.SetValue(1, number);
        rs.Update();
        return number;
    } catch (const db::Error& e) {
        CancelEdit(rs);
        // Collisions with another program are thrown so that GetNextCounter can try again. Other
        // errors give 0, which callers must treat as no number.
        if (IsTransient(e) || e.number() == db::err::ChangedByAnotherUser)
            throw;
        return 0;
    }
}

// ---- replies and status reports -------------------------------------------

void Responder::QueueMail(const QString& kind, const QString& name, const QString& address, const QString& subject,
                          const QString& body, int requestNo)
{
    // The one place through which all outgoing mail passes, so the withholding of answers to lists
    // and to the server's own mail holds for every kind, status reports included.
    if (address.trimmed().isEmpty() || m_withholdReplies)
        return;
    // Mail over the limit is dropped, not delayed: no row is written, and only the count for the
    // log at the end of the pass remains.
    if (!MailAllowed(address)) {
        ++m_heldBack[address.trimmed().toLower()];
        return;
    }
    // Passes never overlap, so the last number is read once a pass.
    if (m_nextOutboxId == 0) {
        auto last = m_db->OpenRecordset(QStringLiteral("SELECT Max(OutboxId) FROM [%1]").arg(kOutboxTable),
                                        db::RecordsetType::Snapshot);
        m_nextOutboxId = (last->AtEOF() ? 0 : last->Value(0).toLongLong()) + 1;
    }
    auto& rs = *m_outbox;
    rs.AddNew();
    rs.SetValue(QStringLiteral("OutboxId"), m_nextOutboxId);
    rs.SetValue(QStringLiteral("Kind"), kind);
    rs.SetValue(QStringLiteral("RecipientName"), name.left(255));
    rs.SetValue(QStringLiteral("Address"), address.trimmed().left(255));
    // Stored trimmed and in lower case, the same form the hourly counts search for, so spelling an
    // address in another case does not open a second allowance.
    rs.SetValue(QStringLiteral("AddressKey"), address.trimmed().toLower().left(255));
    rs.SetValue(QStringLiteral("Subject"), subject.left(255));
    rs.SetValue(QStringLiteral("Body"), body);
    rs.SetValue(QStringLiteral("RequestNo"), requestNo > 0 ? QVariant(requestNo) : QVariant());
    rs.SetValue(QStringLiteral("Queued"), Now());
    rs.SetValue(QStringLiteral("Attempts"), 0);
    rs.Update();
    // Raised only after the row was written. If the message is rolled back later, its numbers are
    // skipped for the rest of the pass, which does no harm, since the numbers only need to be
    // unique and rising.
    ++m_nextOutboxId;
}

// A limit for failure notices alone, on top of the one in MailAllowed that counts every kind.
// Senders whose mail keeps failing therefore stop getting notices without using rows in the
// outbox.
bool Responder::FailureNoticeAllowed(const QString& address)
{
    auto rs = m_db->OpenRecordset(
        QStringLiteral("SELECT Count(*) FROM [%1] WHERE AddressKey = ? AND Kind = 'F' AND Queued > ?").arg(kOutboxTable),
        db::RecordsetType::Snapshot, {address.trimmed().toLower(), Now().addSecs(-3600)});
    return rs->AtEOF() || rs->Value(0).toInt() < kFailureNoticesPerHour;
}

// Counts what was queued for the address in the last 3600 seconds, whether sent or not. The window
// slides: a mail queued 61 minutes ago no longer counts.
bool Responder::MailAllowed(const QString& address)
{
    const std::optional<QVariant> queued = m_db->QueryValue(
        QStringLiteral("SELECT Count(*) FROM [%1] WHERE AddressKey = ? AND Queued > ?").arg(kOutboxTable),
        {address.trimmed().toLower().left(255), Now().addSecs(-3600)});
    return !queued || queued->toInt() < kMailPerAddressPerHour;
}

void Responder::QueueReply(const mail::IncomingMessage& message, bool failure)
{
    if (failure) {
        if (!FailureNoticeAllowed(message.originatorAddress))
            return;
        QueueMail(QStringLiteral("F"), message.originatorName, message.originatorAddress, reply::kFailureSubject,
                  reply::ReplyBody(m_replyText, message.noteText), 0);
    } else {
        QueueMail(QStringLiteral("R"), message.originatorName, message.originatorAddress, reply::kReplySubject,
                  reply::ReplyBody(m_replyText, QString()), 0);
    }
}

void Responder::QueueStatusReports()
{
    for (const QueuedStatus& entry : m_statusQueue) {
        QString gathered;
        // Splits the list at its colons: "17:18:" queues reports for 17 and 18. Digits after the
        // last colon are not used, and an empty part between two colons is passed over.
        for (const QChar c : entry.requestList) {
            if (c != QLatin1Char(':')) {
                gathered += c;
                continue;
            }
            if (!gathered.isEmpty()) {
                const int number = gathered.toInt();
                // The body stays empty on purpose: BuildStatusReport fills it when the mail is
                // sent, so a report that had to wait still shows the request as it is at that
                // time.
                QueueMail(QStringLiteral("S"), entry.name, entry.address, reply::kStatusSubject + QString::number(number),
                          QString(), number);
            }
            gathered.clear();
        }
    }
    m_statusQueue.clear();
}

void Responder::SendQueuedReplies()
{
    SendOutbox({QStringLiteral("R"), QStringLiteral("F")});
}

void Responder::SendStatusUpdates()
{
    SendOutbox({QStringLiteral("S")});
}

void Responder::SendOutbox(const QStringList& kinds)
{
    // In batches: each made durable together, then marked sent in one
    // transaction. A kill between the two sends the batch again under the
    // same keys, which delivers nothing twice.
    constexpr int kBatch = 500;
    // Made for one kind or two, as the second form has exactly two placeholders; a third kind
    // would need another one.
    const QString kindList = kinds.size() == 1 ? QStringLiteral("Kind = ?") : QStringLiteral("Kind IN (?, ?)");
    // Moves past each batch, so mail that failed and is still unsent is not picked up again in the
    // same pass. With 1200 rows waiting, the batches are 500, 500 and 200, and the short one ends
    // the loop.
    qint64 after = 0;
    for (;;) {
        struct Row {
            qint64 id;
            QString kind;
            OutgoingMail mail;
            int requestNo;
        };
        std::vector<Row> rows;
        try {
            QVariantList values{after};
            for (const QString& k : kinds)
                values.append(k);
            auto rs = m_db->OpenRecordset(
                QStringLiteral("SELECT TOP %1 OutboxId, Kind, RecipientName, Address, Subject, Body, RequestNo, Queued, "
                               "Attempts FROM [%2] WHERE Sent Is Null AND OutboxId > ? AND %3 ORDER BY OutboxId")
                    .arg(kBatch)
                    .arg(kOutboxTable, kindList),
                db::RecordsetType::Snapshot, values);
            for (; !rs->AtEOF(); rs->MoveNext()) {
                Row row;
                row.id = rs->Value(0).toLongLong();
                row.kind = rs->Text(1);
                row.mail.message.recipients.append({mail::RecipientKind::To, rs->Text(2), rs->Text(3)});
                row.mail.message.subject = rs->Text(4);
                row.mail.message.noteText = rs->Text(5);
                row.requestNo = rs->Value(6).toInt();
                const QDateTime queued = rs->Value(7).toDateTime();
                // Built from stored values only, so every new try of the same row carries the same
                // key. The time is needed beside the number: once old rows have been deleted the
                // highest number can fall and be given again, and the seconds of Queued then tell
                // the two mails apart.
                row.mail.key = QStringLiteral("%1.O%2_%3").arg(queued.toSecsSinceEpoch()).arg(row.id).arg(m_instance);
                // Queued before this start, or tried before: it may have
                // gone out just before a crash.
                row.mail.mayBeDelivered = rs->Value(8).toInt() > 0 || row.id <= m_outboxAtStart;
                rows.push_back(std::move(row));
            }
        } catch (const db::Error&) {
            return;  // tried again at the next pass
        }
        if (rows.empty())
            return;
        after = rows.back().id;
        QList<OutgoingMail> batch;
        for (Row& row : rows) {
            OutgoingMail& m = row.mail;
            if (row.kind == QLatin1String("S"))
                m.message.noteText = BuildStatusReport(row.requestNo);
            // RFC 3834: no automatic answer to this one, so no loop.
            m.message.headers.append({QByteArray("Auto-Submitted"), QByteArray("auto-replied")});
            const QString domain = m_mailbox.OwnAddress().section(QLatin1Char('@'), 1);
            m.message.messageId = m.key + QLatin1Char('@') + (domain.isEmpty() ? QStringLiteral("orvane") : domain);
            batch.append(m);
        }
        // Done outside any transaction, so slow mailboxes do not keep the database locked. The
        // results belong to the rows by position, which is why the batch is built in the order of
        // rows.
        const QList<mail::Status> sent = m_mailbox.SendAll(batch);
        if (m_hooks.delivered)
            m_hooks.delivered();
        try {
            db::Transaction tx(*m_db);
            const QDateTime now = Now();
            for (size_t i = 0; i < rows.size(); ++i) {
                const mail::Status st = qsizetype(i) < sent.size() ? sent[qsizetype(i)] : mail::Status::success();
                // A mail no retry can help (no mailbox of that name) is
                // given up; anything else is tried again at the next pass.
                const bool hopeless = st.number == mail::err::UnknownRecipient || st.number == mail::err::NoRecipients
                    || st.number == mail::err::BadMessage;
                // A mail given up gets a date in Sent too; that takes it out of the queue and lets
                // DropExpired remove it in time. For the others Sent stays Null and Attempts
                // rises, so at the next pass the mail is marked as possibly delivered already.
                if (st.ok() || hopeless)
                    m_db->Execute(QStringLiteral("UPDATE [%1] SET Sent = ?, Attempts = Attempts + 1 WHERE OutboxId = ?")
                                      .arg(kOutboxTable),
                                  {now, rows[i].id});
                else
                    m_db->Execute(QStringLiteral("UPDATE [%1] SET Attempts = Attempts + 1 WHERE OutboxId = ?")
                                      .arg(kOutboxTable),
                                  {rows[i].id});
            }
            tx.Commit();
        } catch (const db::Error&) {
            return;
        }
        if (int(rows.size()) < kBatch)
            break;
    }
}

QString Responder::BuildStatusReport(int number)
{
    reply::StatusRequest r;
    r.number = number;
    try {
        // Moves the shared recordsets, so it may run only when no row is being edited; SendOutbox
        // is called after all messages of the pass have been handled.
        auto& rs = *m_requests;
        rs.Seek(QStringLiteral("="), number);
        r.found = !rs.NoMatch();
        if (r.found) {
            r.requested = rs.Text(QStringLiteral("Requested"));
            r.hasDescription = HoldsValue(rs.Value(QStringLiteral("Description")));
            r.description = rs.Text(QStringLiteral("Description"));
            r.allocated = rs.Text(QStringLiteral("Allocated"));
            r.workGroup = rs.Text(QStringLiteral("WorkGroup"));
            r.hasScheduled = HoldsValue(rs.Value(QStringLiteral("Scheduled")));
            r.scheduled = rs.Text(QStringLiteral("Scheduled"));
            r.scheduleNotes = rs.Text(QStringLiteral("ScheduleNotes"));
            if (m_params.SendActivityDetails) {
                auto& acts = *m_activities;
                // Looks up the activities one by one by request and activity number. With
                // activities 1, 2 and 5 the report shows 1 and 2, because the missing 3 ends the
                // loop.
                for (int act = 1;; ++act) {
                    acts.Seek(QStringLiteral("="), QVariantList{number, act});
                    if (acts.NoMatch())
                        break;
                    r.activities.push_back({acts.Text(QStringLiteral("Date/Time")),
                                            acts.Text(QStringLiteral("Description")),
                                            acts.Text(QStringLiteral("Scheduled")),
                                            acts.Text(QStringLiteral("Completed"))});
                }
            }
        }
    } catch (const db::Error&) {
        r.found = false;
    }
    return reply::StatusReportText(r, m_params.SendActivityDetails);
}

} // namespace orvane
