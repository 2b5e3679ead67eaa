// Closing requests: the move into Completed_Requests, linked requests and
// known solutions.
#include "desk/requests/RequestClose.h"

#include "common/Counters.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/requests/RequestTimes.h"
#include "db/JetValue.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace orvane::requests {

namespace {

const QString kCurrent = QStringLiteral("Current_Requests");
const QString kCompleted = QStringLiteral("Completed_Requests");

// The table name becomes part of the statement's text, so it has to be one of the two constants
// above; only the request number is bound. The record set is a dynaset because CloseLinkedRequests
// edits the row through it.
std::unique_ptr<db::Recordset> OpenRequest(db::Database& database, const QString& table, qint32 requestNo)
{
    return database.OpenRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE RequestNo = ?"),
                                  db::RecordsetType::Dynaset, {requestNo});
}

bool CompletedExists(db::Database& database, qint32 requestNo)
{
    return !OpenRequest(database, kCompleted, requestNo)->AtEOF();
}

// Adds a Completed_Requests row holding `source`'s columns by position.
void CopyToCompleted(db::Database& database, const db::Recordset& source, const QString& status)
{
    auto completed = database.OpenRecordset(kCompleted, db::RecordsetType::Table);
    completed->AddNew();
    // Copying by position relies on both tables listing their columns in the same order. If one
    // table has more columns, the surplus ones at its end are left out of the copy.
    const int count = std::min(source.FieldCount(), completed->FieldCount());
    for (int i = 0; i < count; ++i)
        completed->SetValue(i, source.Value(i));
    // A null text keeps the Status copied from the source, while an empty but non-null one would
    // be written. This has to follow the loop, which would otherwise overwrite the new status with
    // the old one.
    if (!status.isNull())
        completed->SetValue(QStringLiteral("Status"), status);
    completed->Update();
    completed->Close();
}

// The details as the audit column holds them: cut to its size.
QString FitAuditDetails(db::Database& database, const QString& details)
{
    // 255 stands when the table definition or the column is not found, or when the column reports
    // no size. A text of 300 characters is then cut to its first 255.
    int size = 255;
    if (const auto def = database.FindTableDef(QStringLiteral("Request_AuditTrail")))
        for (const auto& field : def->fields)
            if (field.name.compare(QLatin1String("AuditDetails"), Qt::CaseInsensitive) == 0 && field.size > 0)
                size = field.size;
    return details.left(size);
}

void AddAuditRow(db::Database& database, qint32 requestNo, const QString& user, const QString& action,
                 const QString& details)
{
    database.Execute(QStringLiteral("INSERT INTO Request_AuditTrail (RequestNo, AuditTime, AuditUser, AuditAction, "
                                    "AuditDetails) VALUES (?, ?, ?, ?, ?)"),
                     {requestNo, db::jet::Now(), user, action, FitAuditDetails(database, details)});
}

// Serves whichever database step of CloseRequestRow failed, with the engine's own text and error
// number appended so that the step can be told from the message.
QString CopyFailedText(const db::Error& e)
{
    return QStringLiteral("An error occurred while trying to write details to Completed_Requests table.\n\n") + e.text()
           + QStringLiteral(" (") + QString::number(e.number()) + QStringLiteral(").");
}

} // namespace

bool IsSurveyCompleted(db::Database& database, qint32 requestNo)
{
    try {
        auto survey = database.OpenRecordset(QStringLiteral("Survey"), db::RecordsetType::Table);
        // Seek searches the index chosen here, so the index is set first.
        survey->SetIndex(QStringLiteral("PrimaryKey"));
        survey->Seek(QStringLiteral("="), requestNo);
        const bool found = !survey->NoMatch();
        survey->Close();
        return found;
    } catch (const db::Error&) {
        return false;
    }
}

QString SurveyNotCompletedText()
{
    return QStringLiteral("Unable to close the current request.\n\n"
                          "The user satisfaction survey has not been completed by the help desk staff.");
}

QString CloseRequestTitle() { return QStringLiteral("Close Request"); }

// The checks come before the first write, and the copy comes before the delete, so the row is read
// while it still exists. Leaving before Commit, by return or by exception, keeps the request
// outstanding.
CloseResult CloseRequestRow(db::Database& database, qint32 requestNo, const QString& user,
                            const QString& auditDetails)
{
    CloseResult result;
    try {
        db::Transaction transaction(database);
        auto current = OpenRequest(database, kCurrent, requestNo);
        // Thrown to the handler at the end of this function, so a request that has meanwhile gone
        // is reported as Failed with this text.
        if (current->AtEOF())
            throw db::Error(db::err::NoCurrentRecord, QStringLiteral("The request is no longer outstanding."));
        // Tested ahead of the copy so that a number already in use gets its own outcome and
        // message instead of a general database error.
        if (CompletedExists(database, requestNo)) {
            result.outcome = CloseOutcome::AlreadyCompleted;
            result.message = QStringLiteral("Unable to close the current request.\n\nRequest ")
                             + QString::number(requestNo)
                             + QStringLiteral(" is already held in the completed requests; it stays outstanding.");
            return result;
        }
        CopyToCompleted(database, *current, QStringLiteral("Closed"));
        // Both values are read while the record set is still open, but they enter the result only
        // after the commit; a failed close therefore reports no notice and no link id.
        const QVariant notify = current->Value(QStringLiteral("NotifyUser"));
        const QString linkId = current->Text(QStringLiteral("LinkId"));
        current->Close();
        AddAuditRow(database, requestNo, user, QStringLiteral("Closed"), auditDetails);
        database.Execute(QStringLiteral("DELETE FROM Current_Requests WHERE RequestNo = ?"), {requestNo});
        transaction.Commit();
        database.Idle();
        result.outcome = CloseOutcome::Closed;
        // The engine stores Yes as -1, so any value other than 0 counts as set, and Null counts as
        // not set.
        result.notifyUser = !notify.isNull() && notify.toInt() != 0;
        result.linkId = linkId;
    } catch (const db::Error& e) {
        result.outcome = CloseOutcome::Failed;
        result.message = CopyFailedText(e);
        result.missingField = e.RequiredField();
    }
    return result;
}

int CountLinkedRequests(db::Database& database, qint32 requestNo, const QString& linkId)
{
    // An empty id means the request is not linked. Without this test the query would match the
    // outstanding requests whose LinkId is an empty text.
    if (linkId.isEmpty())
        return 0;
    try {
        auto rs = database.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Current_Requests "
                                                        "WHERE LinkId = ? AND RequestNo <> ?"),
                                         db::RecordsetType::Snapshot, {linkId, requestNo});
        const int count = rs->AtEOF() ? 0 : rs->Value(0).toInt();
        rs->Close();
        database.Idle();
        return count;
    } catch (const db::Error&) {
        // A count that fails reads as 0, so the caller cannot tell it from a request without
        // linked ones.
        return 0;
    }
}

QString LinkedRequestsQuestion(int count)
{
    return QString::number(count) + QStringLiteral(" linked request(s) have been found.\n\nClose all linked requests?");
}

QString LinkedRequestsTitle() { return QStringLiteral("Close Linked Requests"); }

int CloseLinkedRequests(db::Database& database, qint32 requestNo, const QString& linkId, const LinkedClose& with)
{
    if (linkId.isEmpty())
        return 0;
    // The numbers are gathered and the record set closed before any request is handled, because
    // the loop below deletes rows from the table being read.
    std::vector<qint32> numbers;
    try {
        auto rs = database.OpenRecordset(QStringLiteral("SELECT RequestNo FROM Current_Requests "
                                                        "WHERE LinkId = ? AND RequestNo <> ? ORDER BY RequestNo"),
                                         db::RecordsetType::Snapshot, {linkId, requestNo});
        for (; !rs->AtEOF(); rs->MoveNext())
            numbers.push_back(rs->Value(0).toInt());
        rs->Close();
    } catch (const db::Error&) {
        return 0;
    }
    int closed = 0;
    for (const qint32 number : numbers) {
        // Each on its own: one that fails stays outstanding, the others close.
        try {
            db::Transaction transaction(database);
            auto row = OpenRequest(database, kCurrent, number);
            // The request may have left the outstanding list since the numbers were read, or its
            // number may already be completed. Skipping it ends the transaction without a commit,
            // before anything was written, and it is not counted.
            if (row->AtEOF() || CompletedExists(database, number))
                continue;
            // The completion time is shared by all linked requests, but the start and the down
            // flag are the row's own, so two requests closed together can get different lead and
            // down times.
            const LeadTimes times = CalculateLeadTimes(row->Value(QStringLiteral("Requested")).toDateTime(),
                                                       with.completed, row->Value(QStringLiteral("DownFlag")).toInt() != 0,
                                                       db::jet::Now(), with.day);
            row->Edit();
            // An invalid completion time is stored as Null.
            row->SetValue(QStringLiteral("Completed"),
                          with.completed.isValid() ? QVariant(with.completed) : QVariant());
            row->SetValue(QStringLiteral("ResolutionCode"), with.resolutionCode);
            row->SetValue(QStringLiteral("Resolution"), with.resolution);
            row->SetValue(QStringLiteral("LeadTime"), times.leadTime.toDouble());
            row->SetValue(QStringLiteral("DownTime"), times.downTime.toDouble());
            row->Update();
            // Read again after the update, so that the copy takes the completion values just
            // stored.
            row->Requery();
            // The null status leaves the request the Status it already had; CloseRequestRow passes
            // "Closed" here instead and also writes an audit row, which this loop does not.
            CopyToCompleted(database, *row, QString());
            row->Close();
            database.Execute(QStringLiteral("DELETE FROM Current_Requests WHERE RequestNo = ?"), {number});
            transaction.Commit();
            // Counted only once the commit has succeeded, so the total holds no request whose move
            // was undone.
            ++closed;
        } catch (const db::Error&) {
        }
    }
    database.Idle();
    return closed;
}

QString AddToSolutions(db::Database& database, qint32 requestNo, const QDateTime& now)
{
    try {
        auto completed = OpenRequest(database, kCompleted, requestNo);
        // A request that is not in the completed table adds no solution and returns the same empty
        // text as a success.
        if (completed->AtEOF())
            return QString();
        qint32 id = GetNextNumber(database, QStringLiteral("Solutions"));
        auto solutions = database.OpenRecordset(QStringLiteral("Solutions"), db::RecordsetType::Table);
        solutions->SetIndex(QStringLiteral("PrimaryKey"));
        // If the counter gives 41 while 41 and 42 are present, the search stops at 43.
        for (;; ++id) {
            solutions->Seek(QStringLiteral("="), id);
            if (solutions->NoMatch())
                break;
        }
        solutions->AddNew();
        solutions->SetValue(0, id);
        solutions->SetValue(1, now);
        // Positions 0 and 1 hold the solution's own id and time, so the copy starts at 2. From
        // there on both tables must have matching columns at the same positions; the shorter table
        // ends the copy.
        const int count = std::min(solutions->FieldCount(), completed->FieldCount());
        for (int i = 2; i < count; ++i)
            solutions->SetValue(i, completed->Value(i));
        solutions->Update();
        solutions->Close();
        completed->Close();
        database.Idle();
        return QString();
    } catch (const db::Error& e) {
        return QStringLiteral("An error occurred while trying to write to the solutions table:\n\n") + e.text();
    }
}

QString AddToSolutionsTitle() { return QStringLiteral("Add To Solutions Database"); }

QString ClosedCaption(qint32 requestNo)
{
    return QStringLiteral("Request ") + QString::number(requestNo) + QStringLiteral(" has been successfully closed.");
}

} // namespace orvane::requests
