/*
 * Closes a service request: the posted form is saved, then the row moves from Current_Requests to
 * Completed_Requests and an audit entry is written. runCloseNow starts this and shows the request
 * list afterwards. CloseRequestNow first makes checks that refuse without storing anything, then
 * saves the form, and last moves the row inside a transaction. A refusal returns false and leaves
 * its reason in m_errorDescription.
 */
#include "weblib/OVWLBSession.h"

#include "weblib/HtmlText.h"
#include "weblib/WebDatabase.h"

#include "db/Database.h"
#include "db/Recordset.h"

#include <optional>

namespace ovwlb {

namespace {

const char* const kSurveyMissing = "Unable to close the current request.<br>The user satisfaction survey has not been completed by the help desk staff.";

} // namespace

bool OVWLBSession::runCloseNow(const QString&, CommandParam& p1, CommandParam& p2)
{
    if (!CloseRequestNow(p1))
        return false;
    m_success = true;
    return ShowRequestList(p2.Text(), QString());
}

// Reads the setting by position, from the second column of the Options row. A missing row, a Null,
// a zero or a database error means no survey is needed; -1 or 1 means one is.
bool OVWLBSession::GetSurveyRequired(db::Database& database)
{
    try {
        auto rs = database.OpenRecordset(QStringLiteral("SELECT * FROM Options WHERE Option = 'UserSurveyRequired'"),
                                         db::RecordsetType::Snapshot);
        if (rs->AtEOF() || rs->FieldCount() < 2)
            return false;
        const QVariant setting = rs->Value(1);
        return !setting.isNull() && setting.toLongLong() != 0;
    } catch (const db::Error&) {
        return false;
    }
}

// The presence of a row is the whole test. A database error counts as not completed, so while
// GetSurveyRequired says yes it blocks the close.
bool OVWLBSession::IsSurveyCompleted(db::Database& database, std::int32_t requestNo)
{
    try {
        return database.QueryValue(QStringLiteral("SELECT RequestNo FROM Survey WHERE RequestNo = ?"), {requestNo}).has_value();
    } catch (const db::Error&) {
        return false;
    }
}

bool OVWLBSession::CloseRequestNow(const CommandParam& request)
{
    const RequestObject* form = request.Request();
    const QString postedNo = form ? form->Form(QStringLiteral("RequestNo")) : QString();
    std::int32_t requestNo = 0;
    // Text that is no number is not refused here; it becomes 0, and the lookup in Current_Requests
    // decides.
    if (!ParseRequestNumber(postedNo, requestNo))
        requestNo = 0;
    // Escaped because m_errorDescription carries markup, as the line break in kSurveyMissing
    // shows, and postedNo is text from the form.
    const QString notFound = QStringLiteral("Unable to locate request: ") + HtmlText(postedNo)
        + QStringLiteral(" in outstanding requests table.");

    // The survey rule, and a request that another user has closed
    // meanwhile: refused before anything is stored.
    if (form) {
        try {
            auto database = OpenStep(m_settings.ReadSetting(QStringLiteral("DBPath")));
            if (GetSurveyRequired(*database) && !IsSurveyCompleted(*database, requestNo)) {
                m_errorDescription = QString::fromLatin1(kSurveyMissing);
                return false;
            }
            if (!database->QueryValue(QStringLiteral("SELECT RequestNo FROM Current_Requests WHERE RequestNo = ?"), {requestNo})) {
                m_errorDescription = notFound;
                return false;
            }
        } catch (const db::Error&) {
            // A database that cannot be read fails in the save, with its message.
        }
    }
    // Runs before the transaction begins, so a later rollback does not reach the saved values. The
    // code below uses form without a null test and so depends on the save failing when there is no
    // form.
    if (!SaveRequestForm(request, QString()))
        return false;
    const QString dbPath = RequiredDbPath();
    if (dbPath.isEmpty())
        return false;
    const QString user = form->Form(QStringLiteral("OVWLBCurrentUser"));
    if (!HasLoginEntry(user)) {
        m_errorDescription = QStringLiteral("Unable to close current request.  There is no login entry for the current user."
                                            "<br><br>Re-enter your login details and retry the transaction.");
        return false;
    }

    // Destroyed in reverse order on return: the recordset, then the transaction, then this handle
    // to the database.
    std::shared_ptr<db::Database> database;
    std::optional<db::Transaction> tx;
    std::unique_ptr<db::Recordset> current;
    try {
        database = OpenStep(dbPath);
        // The copy, the audit entry and the delete commit together or not
        // at all; the write lock is held from the first read.
        tx.emplace(*database);
        current = database->OpenRecordset(QStringLiteral("SELECT * FROM Current_Requests WHERE RequestNo = ?"),
                                          db::RecordsetType::Snapshot, {requestNo});
    } catch (const db::Error& e) {
        m_errorDescription = QStringLiteral("An error occurred while trying to open Current_Requests table in database ") + dbPath
            + QStringLiteral(" (") + ErrorText(e) + QStringLiteral(").");
        return false;
    }
    // Tested again inside the transaction: the request may have gone since the first check, or a
    // database error may have cut that check short.
    if (current->AtEOF()) {
        m_errorDescription = notFound;
        return false;
    }
    try {
        auto completed = database->OpenRecordset(QStringLiteral("SELECT * FROM Completed_Requests WHERE 1 = 0"),
                                                 db::RecordsetType::Dynaset);
        completed->AddNew();
        // Columns pair by position, not by name, so both tables must keep the same column order.
        // With 30 columns against 28, indexes 0 to 27 are copied.
        const int columns = std::min(current->FieldCount(), completed->FieldCount());
        for (int i = 0; i < columns; ++i) {
            try {
                completed->SetValue(i, current->Value(i));
            } catch (const db::Error&) {
                // A column the completed row cannot take stays empty.
            }
        }
        // Must follow the copy, which would otherwise put the old Status back, and precede Update,
        // which stores the row.
        completed->SetValue(QStringLiteral("Status"), QStringLiteral("Closed"));
        CalculateRequestTimes(*database, *completed);
        completed->Update();
        completed.reset();
        current.reset();
        SetAuditTrail(*database, 5, requestNo, user, QString());
        // Exactly one row must go. A count of 0 throws into the handler below, which drops the
        // copy too, so the request does not end up in both tables.
        if (database->Execute(QStringLiteral("DELETE FROM Current_Requests WHERE RequestNo = ?"), {requestNo}) != 1)
            throw db::Error(db::err::Other, QStringLiteral("the request was not removed from the outstanding requests"));
        tx->Commit();
    } catch (const db::Error& e) {
        // Nothing of the close stays: the transaction rolls back.
        m_errorDescription = QStringLiteral("An error occurred whilst trying to update fields in the completed requests table (")
            + ErrorText(e) + QStringLiteral(").");
        return false;
    }
    return true;
}

} // namespace ovwlb
