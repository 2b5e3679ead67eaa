#include "Responder.h"

#include "FieldLines.h"
#include "FieldValues.h"
#include "MessageRules.h"
#include "PassLock.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"

#include <QFileInfo>

namespace orvane {

namespace {

const QString kCurrentRequests = QStringLiteral("Current_Requests");

// A counter row still locked after this many tries leaves the message for
// the next pass instead of holding the pass (and the transaction) open.
constexpr int kCounterTries = 20;

bool IsTransient(const db::Error& e)
{
    return e.number() == db::err::Locked;
}

void CancelEdit(db::Recordset& rs)
{
    try {
        if (rs.EditMode() != db::EditMode::None)
            rs.CancelUpdate();
    } catch (const db::Error&) {
    }
}

bool HoldsValue(const QVariant& v)
{
    return !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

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
    if (m_lockFile.isEmpty())
        m_lockFile = QFileInfo(file).absolutePath() + QStringLiteral("/OVESVR.LCK");
    const bool opened = OpenServerTables(std::move(database), cause);
    m_ownsDatabase = true;
    return opened;
}

bool Responder::OpenServerTables(std::shared_ptr<db::Database> database, QString& cause)
{
    m_db = std::move(database);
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
    try {
        m_requestsDef = m_db->GetTableDef(kCurrentRequests);
        m_activitiesDef = m_db->GetTableDef(QStringLiteral("Request_Activities"));
        if (!m_db->TableExists(kProcessedTable)) {
            db::TableDef def;
            def.name = kProcessedTable;
            db::FieldDef key;
            key.name = QStringLiteral("MessageKey");
            key.type = db::FieldType::Text;
            key.size = 64;
            key.required = true;
            key.allowZeroLength = false;
            db::FieldDef when;
            when.name = QStringLiteral("Processed");
            when.type = db::FieldType::Date;
            def.fields = {key, when};
            def.indexes.push_back({QStringLiteral("PrimaryKey"), true, true, {QStringLiteral("MessageKey")}});
            m_db->CreateTable(def);
        }
    } catch (const db::Error& e) {
        cause = QStringLiteral("An error occurred while opening the %1 table: ").arg(kProcessedTable) + e.text();
        return false;
    }
    return true;
}

void Responder::CloseServerTables()
{
    for (auto* rs : {&m_requests, &m_activities, &m_templates, &m_templateActivities, &m_counters}) {
        try {
            if (*rs)
                (*rs)->Close();
        } catch (const db::Error&) {
        }
        rs->reset();
    }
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

QDateTime Responder::Now() const
{
    return m_hooks.now ? m_hooks.now() : QDateTime::currentDateTime();
}

QDateTime Responder::MessageTime(const mail::IncomingMessage& message) const
{
    if (m_params.GetDateTimes && message.dateReceived.isValid()) {
        QDateTime received = message.dateReceived.toLocalTime();
        // Whole seconds, as the received text gives them.
        received.setTime(QTime(received.time().hour(), received.time().minute(), received.time().second()));
        return received;
    }
    return Now();
}

// ---- the pass -------------------------------------------------------------

void Responder::ProcessInbox()
{
    PassLock lock(m_inPass, m_lockFile);
    if (!lock.Acquired() || !m_db)
        return;
    Status(QStringLiteral("Retrieving messages from Inbox..."));
    QList<mail::IncomingMessage> messages;
    m_mailbox.FetchUnread(messages);  // a failed fetch is a pass without mail
    for (const mail::IncomingMessage& message : messages)
        HandleMessage(message);
    SendQueuedReplies();
    SendStatusUpdates();
    try {
        m_db->Idle();
    } catch (const db::Error&) {
    }
    Status(QStringLiteral("Waiting for expiry of wait period..."));
}

bool Responder::IsRemembered(const QString& key)
{
    auto rs = m_db->OpenRecordset(QStringLiteral("SELECT MessageKey FROM [%1] WHERE MessageKey = ?").arg(kProcessedTable),
                                  db::RecordsetType::Snapshot, {key});
    return !rs->AtEOF();
}

void Responder::Remember(const QString& key)
{
    m_db->Execute(QStringLiteral("INSERT INTO [%1] (MessageKey, Processed) VALUES (?, ?)").arg(kProcessedTable),
                  {key, Now()});
}

void Responder::HandleMessage(const mail::IncomingMessage& message)
{
    const QString key = MessageKey(message);
    const auto counters = m_runCounters;
    const size_t statusMark = m_statusQueue.size();
    const auto undo = [&] {
        m_statusQueue.resize(statusMark);
        for (int i = 0; i < 5; ++i) {
            if (m_runCounters[i] != counters[i]) {
                m_runCounters[i] = counters[i];
                if (m_hooks.counter)
                    m_hooks.counter(i, m_runCounters[i]);
            }
        }
    };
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
        int outcome = kFailure;
        {
            db::Transaction tx(*m_db);
            outcome = ProcessMessage(message);
            if (outcome == kFailure) {
                // A failure leaves nothing behind but the memory of the message.
                m_statusQueue.resize(statusMark);
            } else {
                Remember(key);
                tx.Commit();
            }
        }
        if (outcome == kFailure) {
            db::Transaction tx(*m_db);
            Remember(key);
            tx.Commit();
        }
        if (m_hooks.committed)
            m_hooks.committed(message);
        m_mailbox.MarkProcessed(message);
        if (outcome == kSuccess && m_params.Confirmation)
            QueueReply(message, false);
        else if (outcome == kFailure)
            QueueReply(message, true);
    } catch (const db::Error&) {
        // Locked or failed commit: everything of this message was rolled
        // back; it stays unread and comes again at the next pass.
        for (auto* rs : {m_requests.get(), m_activities.get(), m_counters.get()})
            if (rs)
                CancelEdit(*rs);
        undo();
    }
}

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
    const auto isColumn = [this](const QString& name) { return m_requestsDef.fieldIndex(name) >= 0; };
    for (const FieldWrite& w : ParseRequestFields(text, isColumn)) {
        if (w.kind == FieldWrite::Kind::Set) {
            SetFromText(*m_requests, m_requestsDef, w.column, w.value);
        } else {
            const db::FieldDef* field = m_requestsDef.field(w.column);
            if (field)
                SetFromText(*m_requests, m_requestsDef, w.column, m_requests->Text(field->name) + w.value);
        }
    }
}

bool Responder::SetRequestUser(const Sender& sender)
{
    auto& rs = *m_requests;
    SetChecked(rs, m_requestsDef, QStringLiteral("UserId"), sender.userId);
    SetChecked(rs, m_requestsDef, QStringLiteral("Department"), sender.department);
    SetChecked(rs, m_requestsDef, QStringLiteral("Sub-Department"), sender.subDepartment);
    SetChecked(rs, m_requestsDef, QStringLiteral("Location"), sender.location);
    SetChecked(rs, m_requestsDef, QStringLiteral("Contact"), sender.userName);
    SetChecked(rs, m_requestsDef, QStringLiteral("Telephone"), sender.telephone);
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
    if (parsed.trailingText) {
        const QVariant current = m_activities->Value(QStringLiteral("Description"));
        const QString value = HoldsValue(current) ? current.toString() + reply::kCrLf + text : text.left(255);
        SetChecked(*m_activities, m_activitiesDef, QStringLiteral("Description"), value);
    }
}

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
        rs.AddNew();
        rs.SetValue(1, MessageTime(message));
        if (m_params.UseTemplate) {
            m_templates->Seek(QStringLiteral("="), m_params.TemplateName);
            if (!m_templates->NoMatch()) {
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
            SetChecked(rs, m_requestsDef, QStringLiteral("Description"), body);
            rs.SetValue(QStringLiteral("Notes"), QVariant());
        } else {
            SetChecked(rs, m_requestsDef, QStringLiteral("Description"), body.left(243) + QStringLiteral(" (see notes)"));
            SetChecked(rs, m_requestsDef, QStringLiteral("Notes"), body);
        }
        SetRequestUser(*sender);
        number = GetNextCounter();
        if (number == 0)
            throw db::Error(db::err::Other, reply::kNoRequestNumber);
        rs.SetValue(0, number);
        description = rs.Text(QStringLiteral("Description"));
        rs.Update();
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
        m_statusQueue.push_back({message.originatorName, message.originatorAddress,
                                 QString::number(rs->Value(0).toLongLong()) + QLatin1Char(':')});
        any = true;
    }
    if (!any)
        m_replyText = reply::kNoOutstanding + sender->userId;
    return true;
}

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
    auto& rs = *m_counters;
    for (int attempt = 1;; ++attempt) {
        try {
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
                number = isNumber ? int(last + 1) : 0;
            }
            rs.SetValue(1, number);
            rs.Update();
            return number;
        } catch (const db::Error& e) {
            CancelEdit(rs);
            const bool busy = e.number() == db::err::Locked || e.number() == db::err::ChangedByAnotherUser;
            if (busy && attempt < kCounterTries) {
                if (m_hooks.pumpEvents)
                    m_hooks.pumpEvents();
                continue;
            }
            if (IsTransient(e))
                throw;
            // A counter that cannot be read or saved gives no number, so no
            // request is saved under a number that another one may get.
            return 0;
        }
    }
}

// ---- replies and status reports -------------------------------------------

void Responder::QueueReply(const mail::IncomingMessage& message, bool failure)
{
    QueuedReply entry;
    entry.name = message.originatorName;
    entry.address = message.originatorAddress;
    entry.replyText = m_replyText;
    if (failure) {
        entry.subject = reply::kFailureSubject;
        entry.quotedText = message.noteText;
    } else {
        entry.subject = reply::kReplySubject;
    }
    m_replyQueue.push_back(std::move(entry));
}

void Responder::SendQueuedReplies()
{
    for (const QueuedReply& entry : m_replyQueue) {
        mail::OutgoingMessage out;
        out.recipients.append({mail::RecipientKind::To, entry.name, entry.address});
        out.subject = entry.subject;
        out.noteText = reply::ReplyBody(entry.replyText, entry.quotedText);
        if (!entry.address.isEmpty())
            m_mailbox.Send(out);  // a mail that cannot go out is lost, as it always was
    }
    m_replyQueue.clear();
}

void Responder::SendStatusUpdates()
{
    for (const QueuedStatus& entry : m_statusQueue) {
        QString gathered;
        for (const QChar c : entry.requestList) {
            if (c != QLatin1Char(':')) {
                gathered += c;
                continue;
            }
            if (!gathered.isEmpty()) {
                const int number = gathered.toInt();
                mail::OutgoingMessage out;
                out.recipients.append({mail::RecipientKind::To, entry.name, entry.address});
                out.subject = reply::kStatusSubject + QString::number(number);
                out.noteText = BuildStatusReport(number);
                if (!entry.address.isEmpty())
                    m_mailbox.Send(out);
            }
            gathered.clear();
        }
    }
    m_statusQueue.clear();
}

QString Responder::BuildStatusReport(int number)
{
    reply::StatusRequest r;
    r.number = number;
    try {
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
