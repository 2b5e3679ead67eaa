/*
 * Carries a user through login against the suite's database and keeps the shared session() up to
 * date for the rest of the program. CheckUserPassword sets the account's right, MakeSessionId
 * draws an id, LoginUser records it in the Logins table and then the settings file, and
 * OpenAppDatabase opens the connection that stays. LoginUser reads DatabasePath, LoginUserId and
 * SessionId from the session, so these must be set before it runs. ContinueSession is the other
 * way in, taking over a login already recorded. Steps that fail on the database report through
 * LoginPrompts and return false, except DeleteLoginEntry, which is silent.
 */
#include "common/LoginSession.h"

#include "common/IniManager.h"
#include "common/OrvaneLogin.h"
#include "common/PasswordHash.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/WindowRegistry.h"
#include "db/JetValue.h"

#include <QCoreApplication>
#include <QDateTime>

#include <sodium.h>

namespace orvane {

namespace {

const QString kLoginTitle = QStringLiteral("Login User");
const QChar LF = QLatin1Char('\n');

// The file name as the messages show it: folder, separator, file.
QString ShownFile(const QString& folder)
{
    return folder + QStringLiteral("/orvane3.mdb");
}

// A text "Disk full" with number 61 reads "Disk full (61).".
QString ErrorText(const db::Error& e)
{
    return e.text() + QStringLiteral(" (") + QString::number(e.number()) + QStringLiteral(").");
}

QString CouldNotOpen(const QString& heading, const QString& folder, const db::Error& e)
{
    return heading + LF + LF + QStringLiteral("Could not open database: ") + ShownFile(folder) + LF + LF
        + ErrorText(e) + LF + LF
        + QStringLiteral("Use Change Database Location to locate ORVANE3.MDB file.");
}

// Seek searches the record set's current index, so the primary key is selected here once for all
// the callers, each of which goes on to Seek. A db::Error from either call passes to the caller,
// which words its own message.
std::unique_ptr<db::Recordset> OpenKeyed(db::Database& database, const QString& table)
{
    auto rs = database.OpenRecordset(table, db::RecordsetType::Table);
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    return rs;
}

} // namespace

// Works on a connection of its own, opened from entry.folder and held in a local, so neither the
// session's database nor its path has to be set yet. TablesAccess is the one session field it
// changes, and only after the password has passed.
bool CheckUserPassword(const LoginEntry& entry, LoginPrompts& prompts)
{
    const QString heading = QStringLiteral("Unable to login.");
    std::shared_ptr<db::Database> database;
    try {
        database = db::Database::Open(DatabaseFile(entry.folder));
    } catch (const db::Error& e) {
        prompts.Tell(kLoginTitle, CouldNotOpen(heading, entry.folder, e), LoginPrompts::Icon::Exclamation);
        return false;
    }

    std::unique_ptr<db::Recordset> users;
    try {
        users = OpenKeyed(*database, QStringLiteral("System_Users"));
    } catch (const db::Error& e) {
        prompts.Tell(kLoginTitle,
                     heading + LF + LF + QStringLiteral("Could not open database table: SYSTEM_USERS") + LF + LF
                         + ErrorText(e),
                     LoginPrompts::Icon::Exclamation);
        return false;
    }

    const QString contact = QStringLiteral("Contact your system administrator for your correct user id and password.");
    try {
        users->Seek(QStringLiteral("="), entry.userId);
        if (users->NoMatch()) {
            prompts.FocusField(LoginPrompts::Field::UserId);
            prompts.Tell(kLoginTitle,
                         heading + LF + LF + QStringLiteral("Could not find user profile for user: ") + entry.userId
                             + QStringLiteral(".") + LF + LF + contact,
                         LoginPrompts::Icon::Exclamation);
            return false;
        }
        // An account of an older database may still hold its password in
        // clear: it is checked as such once and then kept as a hash only.
        const PasswordCheck check = CheckStoredPassword(users->Text(1), entry.password);
        if (!check.ok) {
            prompts.FocusField(LoginPrompts::Field::Password);
            prompts.Tell(kLoginTitle,
                         heading + LF + LF + QStringLiteral("Incorrect password.") + LF + LF + contact,
                         LoginPrompts::Icon::Exclamation);
            return false;
        }
        if (!check.upgrade.isEmpty()) {
            // A busy database keeps the old value until the next login; the
            // check itself has passed.
            try {
                users->Edit();
                users->SetValue(1, check.upgrade);
                users->Update();
            } catch (const db::Error&) {
                // Drops the pending edit, because the same row is still read below for the access
                // right.
                users->CancelUpdate();
            }
        }
        const QVariant right = users->Value(3);
        // Null and 0 in the column give 0; any other number gives -1, so a stored 1 and a stored
        // -1 both grant the right. HasAdminRight compares with 0 only.
        session().TablesAccess = (!right.isNull() && right.toLongLong() != 0) ? -1 : 0;
    } catch (const db::Error& e) {
        prompts.Tell(kLoginTitle,
                     heading + LF + LF + QStringLiteral("Could not open database table: SYSTEM_USERS") + LF + LF
                         + ErrorText(e),
                     LoginPrompts::Icon::Exclamation);
        return false;
    }
    return true;
}

QString MakeSessionId()
{
    // sodium_init gives 0 the first time and 1 when the library is already set up, so only a
    // negative result is a failure. In that case the caller gets "" and session().SessionId keeps
    // its former value.
    if (sodium_init() < 0)
        return {};
    QString id;
    // Six draws from 0 to 99, each padded to two digits: a 7 becomes "07". Without the padding the
    // id would vary in length and different draws could give the same text.
    for (int i = 0; i < 6; ++i)
        id += QStringLiteral("%1").arg(randombytes_uniform(100), 2, 10, QLatin1Char('0'));
    session().SessionId = id;
    return id;
}

bool LoginUser(LoginPrompts& prompts)
{
    Session& s = session();
    // Declared outside the try so that the handler can still reach the record set and cancel a
    // pending edit.
    std::unique_ptr<db::Recordset> logins;
    try {
        auto database = db::Database::Open(DatabaseFile(s.DatabasePath));
        logins = OpenKeyed(*database, QStringLiteral("Logins"));
        logins->Seek(QStringLiteral("="), s.LoginUserId);
        if (!logins->NoMatch()) {
            const bool yes = prompts.AskYesNo(
                QStringLiteral("Check Login"),
                QStringLiteral("A login entry already exists for your user id.") + LF + LF
                    + QStringLiteral("Do you want to override the existing login entry?"));
            if (!yes)
                return false;
            // Edit and AddNew both leave a row pending, so the assignments below serve the
            // overridden and the new entry alike, and a user id keeps a single row.
            logins->Edit();
        } else {
            logins->AddNew();
        }
        // One reading of the clock fills both fields, so LoginTime equals LastActivity at login;
        // ContinueSession later moves LastActivity alone.
        const QDateTime now = db::jet::Now();
        logins->SetValue(QStringLiteral("UserName"), s.LoginUserId);
        logins->SetValue(QStringLiteral("LoginTime"), now);
        logins->SetValue(QStringLiteral("SessionId"), s.SessionId);
        logins->SetValue(QStringLiteral("LastActivity"), now);
        logins->Update();
        logins->Close();
        database->Idle();
        database->Close();
    } catch (const db::Error& e) {
        // The error may have come before the table was opened, after it was closed or with no edit
        // begun, so each of these is ruled out before CancelUpdate.
        if (logins && logins->IsOpen() && logins->EditMode() != db::EditMode::None)
            logins->CancelUpdate();
        prompts.Tell(QCoreApplication::applicationName(),
                     QStringLiteral("LoginUser()  This process failed due to an unforseen error (") + e.text()
                         + QStringLiteral(" (") + QString::number(e.number()) + QStringLiteral("))"),
                     LoginPrompts::Icon::None);
        return false;
    }
    // Only now does a Logins row carry the id: a second program of this
    // workstation may continue the session from here on.
    WriteIniValue(QStringLiteral("Orvane"), QStringLiteral("SessionId"), s.SessionId);
    return true;
}

bool OpenAppDatabase(const QString& folder, const QString& failureHeading, LoginPrompts& prompts)
{
    try {
        session().AppDatabase = db::Database::Open(DatabaseFile(folder));
        // Windows bind their data controls by file name; they share this
        // connection instead of opening the file again.
        ui::DataControl::ShareDatabase(session().AppDatabase);
    } catch (const db::Error& e) {
        // A null AppDatabase is how DeleteLoginEntry, the look-ups and the address book recognise
        // that no database is open. The reset also covers an error raised after the assignment
        // above.
        session().AppDatabase.reset();
        prompts.Tell(kLoginTitle, CouldNotOpen(failureHeading, folder, e), LoginPrompts::Icon::Exclamation);
        return false;
    }
    return true;
}

bool IsAlreadyRunning(const QWidget* window)
{
    Q_UNUSED(window);
    // With the calling window alone the count is 1 and the answer false; a second suite window
    // makes it 2 and the answer true.
    return ui::WindowRegistry::CountSuiteWindows(QStringLiteral("ORVANE 3.3")) > 1;
}

// The caller must have set session().LoginUserId, which selects the Logins row. The session counts
// as running when the id in that row equals the one in this workstation's settings file. The
// session fields are assigned only at the end, so a failure leaves them as they were.
bool ContinueSession(const QString& folder, LoginPrompts& prompts)
{
    const QString heading = QStringLiteral("Unable to use existing session.");
    Session& s = session();
    std::shared_ptr<db::Database> database;
    try {
        database = db::Database::Open(DatabaseFile(folder));
    } catch (const db::Error& e) {
        prompts.Tell(kLoginTitle, CouldNotOpen(heading, folder, e), LoginPrompts::Icon::Exclamation);
        return false;
    }
    std::unique_ptr<db::Recordset> logins;
    try {
        logins = OpenKeyed(*database, QStringLiteral("Logins"));
    } catch (const db::Error& e) {
        prompts.Tell(kLoginTitle,
                     heading + LF + LF + QStringLiteral("Could not open Logins table.") + LF + LF + ErrorText(e),
                     LoginPrompts::Icon::Exclamation);
        return false;
    }
    // Any kind but "N" reads text. An id such as 070512334455 has to stay text, since reading it
    // as a number would lose the leading zero and no longer match the row.
    const QString workstationId = ReadIniValue(QStringLiteral("Orvane"), QStringLiteral("SessionId"), QStringLiteral("A"));
    QString userName;
    try {
        logins->Seek(QStringLiteral("="), s.LoginUserId);
        // NoMatch is tested first because without a match there is no row to read. The test for an
        // empty id keeps a missing settings key from matching a row whose SessionId is empty too.
        const bool found = !logins->NoMatch() && !workstationId.isEmpty()
            && logins->Text(QStringLiteral("SessionId")) == workstationId;
        if (found) {
            userName = logins->Text(QStringLiteral("UserName"));
            logins->Edit();
            logins->SetValue(QStringLiteral("LastActivity"), db::jet::Now());
            logins->Update();
        }
    } catch (const db::Error&) {
        // Also discards a name already read when stamping LastActivity failed, so a session is
        // taken over only if its row could be updated. The user then sees the same message as for
        // a missing row.
        userName.clear();
    }
    // The record set goes before the connection it was opened on, and both are gone before any
    // message waits for the user.
    logins.reset();
    database.reset();
    if (userName.isEmpty()) {
        prompts.Tell(kLoginTitle,
                     heading + LF + LF + QStringLiteral("Could not find session id in Logins table."),
                     LoginPrompts::Icon::Exclamation);
        return false;
    }
    s.DatabasePath = folder;
    s.LoginUserId = userName;
    s.SessionId = workstationId;
    s.TablesAccess = 0;
    return true;
}

void DeleteLoginEntry()
{
    Session& s = session();
    // The row can be reached only through AppDatabase, so this has to run while that connection is
    // still set; afterwards it does nothing and the row stays.
    if (!s.AppDatabase)
        return;
    try {
        auto logins = OpenKeyed(*s.AppDatabase, QStringLiteral("Logins"));
        logins->Seek(QStringLiteral("="), s.LoginUserId);
        if (!logins->NoMatch())
            logins->Delete();
        logins->Close();
        s.AppDatabase->Idle();
    } catch (const db::Error&) {
    }
}

bool HasAdminRight()
{
    const Session& s = session();
    // Both conditions count: TablesAccess -1 with an empty LoginFilterField gives true, while -1
    // with a filter field set gives false.
    return s.TablesAccess != 0 && s.LoginFilterField.isEmpty();
}

} // namespace orvane
