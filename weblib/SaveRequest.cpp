#include "weblib/OVWLBSession.h"

#include "weblib/WebDatabase.h"

#include "common/AuditTrail.h"
#include "common/Counters.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <optional>

namespace ovwlb {

namespace {

// The column list key of the page that sends a save word.
const char* pageListKey(const QString& word)
{
    if (word == QLatin1String("SAVE ALLOCATION"))
        return "AllocateRequest";
    if (word == QLatin1String("SAVE SCHEDULE"))
        return "ScheduleRequest";
    // The close ("Close Now") saves with no word: its page is the close page.
    if (word == QLatin1String("SAVE CLOSE DETAILS") || word.isEmpty())
        return "CloseRequest";
    return "DisplayRequest";
}

bool isNumber(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Byte:
    case db::FieldType::Integer:
    case db::FieldType::Long:
    case db::FieldType::Currency:
    case db::FieldType::Single:
    case db::FieldType::Double:
        return true;
    default:
        return false;
    }
}

QString withoutLeadingBlanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString generalDate(const QVariant& value)
{
    return value.isNull() ? QString() : db::jet::Format(value, QStringLiteral("General Date"));
}

// The request's columns that its audit entries describe: text(column) and
// date(column) give them as the page would show them.
template <typename Text, typename Date>
orvane::RequestScreen AuditScreen(const Text& text, const Date& date)
{
    orvane::RequestScreen screen;
    screen.Priority = text(QStringLiteral("Priority"));
    screen.WorkGroup = text(QStringLiteral("WorkGroup"));
    screen.Personnel = text(QStringLiteral("Personnel"));
    screen.Allocated = date(QStringLiteral("Allocated"));
    screen.Scheduled = date(QStringLiteral("Scheduled"));
    screen.EscalationId = text(QStringLiteral("EscalationId"));
    screen.ResolutionCode = text(QStringLiteral("ResolutionCode"));
    screen.Resolution = text(QStringLiteral("Resolution"));
    screen.Completed = date(QStringLiteral("Completed"));
    screen.UserId = text(QStringLiteral("UserId"));
    return screen;
}

void WriteAudit(db::Database& database, int changeType, std::int32_t requestNo, const QString& user,
                const QString& changeText, orvane::RequestScreen screen)
{
    screen.ChangedValues = QString(changeText).replace(QLatin1Char('|'), QStringLiteral("; "));
    orvane::WriteAuditRow(database, requestNo, user, orvane::AuditAction(changeType),
                          orvane::AuditDetails(changeType, screen));
}

} // namespace

QStringList OVWLBSession::ListedColumns(const QString& list, const db::TableDef& table)
{
    QStringList names;
    if (list.trimmed() == QLatin1String("*")) {
        for (const auto& f : table.fields)
            names << f.name;
        return names;
    }
    int depth = 0;
    qsizetype start = 0;
    auto take = [&](qsizetype end) {
        QString name = list.mid(start, end - start).trimmed();
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
        if (!name.isEmpty())
            names << name;
    };
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(']'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            take(i);
            start = i + 1;
        }
    }
    take(list.size());
    return names;
}

bool OVWLBSession::SaveRequestForm(const CommandParam& request, const QString& word)
{
    const std::optional<PostedForm> posted = ReadPostedForm(request, QStringLiteral("request"));
    if (!posted)
        return false;
    const RequestObject* form = posted->form;
    const QString& dbPath = posted->dbPath;
    std::int32_t requestNo = posted->requestNo;
    const QString& user = posted->user;
    const QString& person = posted->person;

    const QString statement = QStringLiteral("SELECT * FROM [Current_Requests] WHERE RequestNo=") + QString::number(requestNo);
    m_errorDescription = QStringLiteral("strQuery: ") + statement + QStringLiteral("<br>");
    const QString number = QString::number(requestNo);

    // Only what the page shows may be written: the columns of its list,
    // never the key or the time of logging. The page's list is read from
    // the settings before the lock and looked up by name (letter case
    // ignored) without a search per field.
    std::shared_ptr<const db::TableDef> def;
    QStringList listed;
    QHash<QString, const db::FieldDef*> writable;   // lower-case name: the table's field
    auto fieldOf = [&](const QString& name) -> const db::FieldDef* { return writable.value(name.toLower(), nullptr); };
    auto readListed = [&] {
        listed = ListedColumns(m_settings.ReadFieldList(QString::fromLatin1(pageListKey(word))), *def);
        QSet<QString> shown;
        for (const QString& l : listed)
            shown.insert(l.toLower());
        shown.remove(QStringLiteral("requestno"));
        shown.remove(QStringLiteral("requested"));
        // The first field of a name wins, as a search in the table's order.
        for (const auto& f : def->fields) {
            const QString key = f.name.toLower();
            if (shown.contains(key) && !writable.contains(key))
                writable.insert(key, &f);
        }
    };

    std::shared_ptr<db::Database> database;
    std::unique_lock<std::mutex> writing(WriteMutex(), std::defer_lock);
    std::optional<db::Transaction> tx;
    std::unique_ptr<db::Recordset> stored;
    try {
        // The connection and the table's structure are had before the lock:
        // the writers behind this one wait only for what must be locked.
        database = OpenStep(dbPath);
        def = database->SharedDef(QStringLiteral("Current_Requests"));
        readListed();
        writing.lock();
        // The write lock from here to the commit: the row checked is the row
        // written, whoever else writes to the database.
        tx.emplace(*database);
        stored = database->OpenRecordset(QStringLiteral("SELECT * FROM Current_Requests WHERE RequestNo = ?"),
                                         db::RecordsetType::Snapshot, {requestNo});
    } catch (const db::Error& e) {
        m_trace = m_errorDescription;
        m_errorDescription = QStringLiteral("An error occurred while trying to open Current_Requests table in database ") + dbPath
            + QStringLiteral(" (") + ErrorText(e) + QStringLiteral(").");
        return false;
    }

    const bool isNew = stored->AtEOF();
    if (isNew && requestNo != 0) {
        m_trace = m_errorDescription;
        m_errorDescription = QStringLiteral("Unable to update current request.  Request ") + number
            + QStringLiteral(" is no longer an outstanding request.<br><br>Show the request list again to see your current requests.");
        return false;
    }
    if (!isNew) {
        if (stored->Text(QStringLiteral("Personnel")).compare(person, Qt::CaseInsensitive) != 0 || person.isEmpty()) {
            m_trace = m_errorDescription;
            m_errorDescription = QStringLiteral("Unable to update current request.  Request ") + number
                + QStringLiteral(" is no longer allocated to you.<br><br>Show the request list again to see your current requests.");
            return false;
        }
        if (form->Form(QStringLiteral("OVWLBRowStamp")) != RowStamp(*stored)) {
            m_trace = m_errorDescription;
            m_errorDescription = QStringLiteral("Unable to update current request.  Request ") + number
                + QStringLiteral(" has been changed by another user since this page was shown, and nothing was saved."
                                 "<br><br>Show the request again and repeat your changes.");
            return false;
        }
    } else {
        m_errorDescription += QStringLiteral("<br>AddNew<br>");
    }

    ColumnWrites writes;
    QString changes;
    bool failed = false;
    for (const QString& name : form->Names()) {
        if (name.startsWith(QLatin1String("OVWLB")))
            continue;
        const QString posted = form->Form(name);
        m_errorDescription += name + QLatin1Char('=') + posted + QLatin1Char(',');
        const db::FieldDef* field = fieldOf(name);
        if (!field || field->type == db::FieldType::Boolean)
            continue;   // not on the page, or a check box (below)
        const QVariant old = isNew ? QVariant() : stored->Value(field->name);
        if (field->type == db::FieldType::Date) {
            if (posted.isEmpty()) {
                writes.emplace_back(field->name, QVariant());
                continue;
            }
            const auto date = db::jet::ParseDate(posted);
            if (!date) {
                failed = true;
                continue;
            }
            if (!old.isNull() && old.toDateTime() != *date)
                changes += field->name + QLatin1Char(':') + posted + QLatin1Char('|');
            writes.emplace_back(field->name, *date);
            continue;
        }
        const QString value = withoutLeadingBlanks(posted);
        if (isNumber(field->type)) {
            // An empty box stores Null; anything else must read as a number.
            if (value.trimmed().isEmpty()) {
                writes.emplace_back(field->name, QVariant());
                if (!old.isNull())
                    changes += field->name + QLatin1Char(':') + QLatin1Char('|');
                continue;
            }
            bool ok = false;
            const double n = QLocale::c().toDouble(value.trimmed(), &ok);
            if (!ok) {
                failed = true;
                continue;
            }
            if (!old.isNull() && old.toDouble() != n)
                changes += field->name + QLatin1Char(':') + value + QLatin1Char('|');
            writes.emplace_back(field->name, n);
            continue;
        }
        if ((field->type == db::FieldType::Text && value.size() > field->size) || field->type == db::FieldType::Binary
            || field->type == db::FieldType::LongBinary) {
            failed = true;
            continue;
        }
        const QString before = old.isNull() ? QString() : stored->Text(field->name);
        if (!before.isEmpty() && before != value)
            changes += field->name + QLatin1Char(':') + value + QLatin1Char('|');
        // A blank drop-down or an emptied box leaves the column empty (Null).
        writes.emplace_back(field->name, value.isEmpty() ? QVariant() : QVariant(value));
    }
    m_errorDescription.chop(1);
    // The page's check boxes: an unticked box posts nothing.
    for (const QString& name : listed) {
        const db::FieldDef* field = fieldOf(name);
        if (field && field->type == db::FieldType::Boolean)
            writes.emplace_back(field->name, qint64(form->Form(field->name).isEmpty() ? 0 : -1));
    }
    m_trace = m_errorDescription;
    if (failed) {
        m_errorDescription = QStringLiteral("An error occurred whilst trying to update fields for the current request (")
            + m_errorDescription + QStringLiteral(").");
        return false;
    }

    // The audit entry of a change describes the row as it is written: the
    // row read above with this save's values over it, so the row is not
    // read again inside the lock. A new row is read back (its defaults).
    std::optional<orvane::RequestScreen> screen;
    if (!isNew) {
        try {
            auto written = [&](const QString& column) -> const QVariant* {
                for (const auto& [name, value] : writes)
                    if (name == column)
                        return &value;
                return nullptr;
            };
            auto text = [&](const QString& column) {
                const QVariant* v = written(column);
                return v ? (v->isNull() ? QString() : v->toString()) : stored->Text(column);
            };
            auto date = [&](const QString& column) {
                const QVariant* v = written(column);
                return generalDate(v ? *v : stored->Value(column));
            };
            screen = AuditScreen(text, date);
        } catch (const db::Error&) {
            // The audit entry never changes the save's result.
        }
    }

    try {
        stored.reset();
        if (isNew) {
            // The number, the row and its audit entry are committed together.
            requestNo = orvane::TakeNextNumber(*database, QStringLiteral("Current_Requests"));
            if (requestNo <= 0)
                throw db::Error(db::err::Other, QStringLiteral("No request number could be drawn from the counter Current_Requests."));
            InsertRow(*database, QStringLiteral("Current_Requests"), QStringLiteral("[RequestNo], [Requested]"),
                      {requestNo, db::jet::Now()}, writes);
        } else {
            UpdateRow(*database, QStringLiteral("Current_Requests"), writes, QStringLiteral("RequestNo = ?"), {requestNo});
        }
        int changeType = -1;
        QString changeText;
        if (isNew)
            changeType = 0;
        else if (word == QLatin1String("SAVE REQUEST") || word == QLatin1String("SAVE CLOSE DETAILS")) {
            changeType = 4;
            changeText = changes;
        } else if (word == QLatin1String("SAVE ALLOCATION"))
            changeType = 1;
        else if (word == QLatin1String("SAVE SCHEDULE"))
            changeType = 3;
        if (changeType >= 0 && isNew)
            SetAuditTrail(*database, changeType, requestNo, user, changeText);
        else if (changeType >= 0 && screen)
            WriteAudit(*database, changeType, requestNo, user, changeText, *screen);
        tx->Commit();
    } catch (const db::Error& e) {
        m_errorDescription = QStringLiteral("An error occurred whilst trying to save the current request (") + ErrorText(e)
            + QStringLiteral(").");
        return false;
    }
    return true;
}

bool OVWLBSession::SetAuditTrail(db::Database& database, int changeType, std::int32_t requestNo, const QString& user,
                                 const QString& changeText)
{
    try {
        auto row = database.OpenRecordset(QStringLiteral("SELECT * FROM Current_Requests WHERE RequestNo = ?"),
                                          db::RecordsetType::Snapshot, {requestNo});
        if (row->AtEOF())
            return true;
        const orvane::RequestScreen screen = AuditScreen(
            [&](const QString& column) { return row->Text(column); },
            [&](const QString& column) { return generalDate(row->Value(column)); });
        WriteAudit(database, changeType, requestNo, user, changeText, screen);
    } catch (const db::Error&) {
        // The audit entry never changes the save's result.
    }
    return true;
}

} // namespace ovwlb
