/*
 * Draws the login page, checks a posted login and keeps the account's row in Logins. A login
 * passes through ProcessLogin: CheckUserPassword verifies the password and fills m_accountUserId
 * and m_personnelName, LoginUser then writes the row, and m_userId is set last. The database steps
 * take their connection from OpenStep and hold no transaction across statements, so another
 * program may change a row between two of them. A database failure that ends a step leaves its
 * text in m_errorDescription and returns false.
 */
#include "weblib/OVWLBSession.h"

#include "weblib/HtmlText.h"
#include "weblib/WebDatabase.h"

#include "common/PasswordHash.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

namespace ovwlb {

// The id may be text typed in an earlier, failed attempt. It stands inside a single-quoted
// attribute, so it goes through HtmlAttribute first. The password field is left without a value.
bool OVWLBSession::ShowLoginPage(const QString& userId)
{
    QString page = PageHead(QStringLiteral("Orvane Velmora"));
    page += QStringLiteral("<blockquote><blockquote>");
    page += QStringLiteral("<table>");
    page += QStringLiteral("<tr><td><font size=2 face=arial>User ID:</td><td><input type='Text' name='txtUserID' value='")
        + HtmlAttribute(userId) + QStringLiteral("'></td></tr>");
    page += QStringLiteral("<tr><td><font size=2 face=arial>Password:</td><td><input type='Password' size=18 name='txtPassword'></td></tr>");
    page += QStringLiteral("<tr><td></td><td><input type=submit name='OVWLBCommand' value='Login'></td><td><font size = 1 face=arial>"
                           "Enter your login details and click Login button to see a list of available Velmora functions.</td></tr>");
    page += QStringLiteral("</table>");
    page += QStringLiteral("</blockquote>");
    page += QStringLiteral("<hr size=2 width=100% color=#008080 noshade>");
    m_html = page;
    return true;
}

// A parameter that carries no form gives an empty user id and so fails in the same way as a form
// with the field left blank.
bool OVWLBSession::ProcessLogin(const CommandParam& request)
{
    const RequestObject* form = request.Request();
    const QString userId = form ? form->Form(QStringLiteral("txtUserId")) : QString();
    const QString password = form ? form->Form(QStringLiteral("txtPassword")) : QString();
    if (userId.isEmpty()) {
        m_errorDescription = QStringLiteral("Unable to login.  User Id has not been correctly specified.");
        return false;
    }
    const QString dbPath = RequiredDbPath();
    if (dbPath.isEmpty())
        return false;
    if (!CheckUserPassword(dbPath, userId, password))
        return false;
    // Uses the spelling read from System_Users, not the typed one: if "jsmith" was matched to the
    // account "JSmith", the Logins row is written as "JSmith".
    if (!LoginUser(dbPath, m_accountUserId))
        return false;
    // Set only after both steps have succeeded, so a refused login leaves m_userId as it was.
    m_userId = m_accountUserId;
    return true;
}

// Works in three steps: read the account, check the password, read the person's name.
// m_accountUserId is filled as soon as the account is found, before the password is checked, so it
// does not prove a login. An account without a Personnel row is refused even when the password is
// right.
bool OVWLBSession::CheckUserPassword(const QString& dbPath, const QString& userId, const QString& password)
{
    // Declared outside the try blocks because the password upgrade and the Personnel query use the
    // same connection after the first block has ended.
    std::shared_ptr<db::Database> database;
    QString stored;
    try {
        database = OpenStep(dbPath);
        auto users = database->OpenRecordset(
            QStringLiteral("SELECT UserId, UserPassword FROM System_Users WHERE UserId = ?"),
            db::RecordsetType::Snapshot, {userId});
        if (users->AtEOF()) {
            // WebHost::BrowserMessage recognises this message by its opening words and shows the
            // browser the same text as for a wrong password. A change of wording here needs the
            // same change there, as it does for the password message below.
            m_errorDescription = QStringLiteral("Unable to locate user: ") + userId + QStringLiteral(" in database: ") + dbPath;
            return false;
        }
        m_accountUserId = users->Text(0);
        stored = users->Text(1);
    } catch (const db::Error& e) {
        m_errorDescription = QStringLiteral("An error occurred while trying to open System_Users table in database ") + dbPath
            + QStringLiteral(" (") + ErrorText(e) + QStringLiteral(").");
        return false;
    }

    // The one check of the suite: the stored Argon2id hash is verified; an
    // account of an older database that still keeps its password in clear
    // is compared as such once and then holds the hash only.
    const orvane::PasswordCheck check = orvane::CheckStoredPassword(stored, password);
    if (!check.ok) {
        m_errorDescription = QStringLiteral("Unable to complete login process.  Supplied password is incorrect.");
        return false;
    }
    // A non-empty upgrade is the new text to store in place of the old one; empty means that the
    // stored value stays.
    if (!check.upgrade.isEmpty()) {
        try {
            database->Execute(QStringLiteral("UPDATE System_Users SET UserPassword = ? WHERE UserId = ?"),
                              {check.upgrade, m_accountUserId});
        } catch (const db::Error&) {
            // Kept in clear until the next login; the check itself passed.
        }
    }

    try {
        auto people = database->OpenRecordset(QStringLiteral("SELECT Name FROM Personnel WHERE UserId = ?"),
                                              db::RecordsetType::Snapshot, {m_accountUserId});
        if (people->AtEOF()) {
            m_errorDescription = QStringLiteral("Unable to locate personnel profile for user: ") + userId
                + QStringLiteral(" in database: ") + dbPath;
            return false;
        }
        m_personnelName = people->Text(0);
    } catch (const db::Error& e) {
        m_errorDescription = QStringLiteral("An error occurred while trying to open Personnel table in database ") + dbPath
            + QStringLiteral(" (") + ErrorText(e) + QStringLiteral(").");
        return false;
    }
    return true;
}

// Looks for the row first, then updates or inserts it. These are separate statements, so the
// insert can still meet a row that was added after the look-up; the duplicate key error is handled
// for that case.
bool OVWLBSession::LoginUser(const QString& dbPath, const QString& userId)
{
    // Returns false so that a catch block can set the message and leave in one statement.
    auto openFailed = [&](const db::Error& e) {
        m_errorDescription = QStringLiteral("An error occurred while trying to open Logins table in database ") + dbPath
            + QStringLiteral(" (") + ErrorText(e) + QStringLiteral(").");
        return false;
    };
    std::shared_ptr<db::Database> database;
    bool exists = false;
    try {
        database = OpenStep(dbPath);
        // The row of the account, whoever wrote it (a desk program's row for
        // the same user is taken over); the key compares without letter
        // case, so "JSMITH" and "jsmith" are one row, spelt as the account is.
        exists = database->QueryValue(QStringLiteral("SELECT UserName FROM Logins WHERE UserName = ?"), {userId}).has_value();
    } catch (const db::Error& e) {
        return openFailed(e);
    }
    const QDateTime now = db::jet::Now();
    if (exists) {
        try {
            // The first value is the new spelling and the last one the key to find. With an
            // account "JSMITH" and a row "jsmith", the WHERE matches and the row then reads
            // "JSMITH".
            database->Execute(QStringLiteral("UPDATE Logins SET UserName = ?, LoginTime = ? WHERE UserName = ?"),
                              {userId, now, userId});
        } catch (const db::Error&) {
            // Not reported: the row is there.
        }
        return true;
    }
    try {
        database->Execute(QStringLiteral("INSERT INTO Logins (UserName, LoginTime) VALUES (?, ?)"), {userId, now});
    } catch (const db::Error& e) {
        // Another login of the same account may have added it meanwhile.
        try {
            // Only a duplicate key leads to the second try, and it must change at least one row.
            // If the row has vanished again, the count is 0 and the login fails with the text of
            // the insert's error; an error of this update is swallowed.
            if (e.number() == db::err::DuplicateKey
                && database->Execute(QStringLiteral("UPDATE Logins SET LoginTime = ? WHERE UserName = ?"), {now, userId}) > 0)
                return true;
        } catch (const db::Error&) {
        }
        m_errorDescription = QStringLiteral("Unable to login to Orvane database. An error occured while trying to write login entry (")
            + ErrorText(e) + QStringLiteral(").");
        return false;
    }
    return true;
}

// The number of deleted rows is not looked at, so removing an entry that does not exist also
// succeeds. m_userId is left alone.
bool OVWLBSession::DeleteLoginEntry(const QString& userId)
{
    const QString dbPath = RequiredDbPath();
    if (dbPath.isEmpty())
        return false;
    try {
        auto database = OpenStep(dbPath);
        database->Execute(QStringLiteral("DELETE FROM Logins WHERE UserName = ?"), {userId});
    } catch (const db::Error& e) {
        m_errorDescription = QStringLiteral("An error occurred while trying to remove login entry from database ") + dbPath
            + QStringLiteral(" (") + ErrorText(e) + QStringLiteral(").");
        return false;
    }
    return true;
}

// False means either that there is no row or that the look-up failed; only a failure writes
// m_errorDescription. An empty DBPath needs no test here, because OpenStep throws for it and the
// catch below reports it.
bool OVWLBSession::HasLoginEntry(const QString& userId)
{
    const QString dbPath = m_settings.ReadSetting(QStringLiteral("DBPath"));
    try {
        auto database = OpenStep(dbPath);
        return database->QueryValue(QStringLiteral("SELECT UserName FROM Logins WHERE UserName = ?"), {userId})
            .has_value();
    } catch (const db::Error& e) {
        m_errorDescription = QStringLiteral("An error occurred while trying to open Logins table in database ") + dbPath
            + QStringLiteral(" (") + ErrorText(e) + QStringLiteral(").");
        return false;
    }
}

} // namespace ovwlb
