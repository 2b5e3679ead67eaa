#pragma once

#include <QString>

class QWidget;

namespace orvane {

class OrvaneLogin;

// How the login steps speak to the person at the login window. The steps
// show their own messages (each failing step says what failed and stops the
// login); the window answers through the message-box seam, tests and the
// other programs that share the steps through their own implementation.
class LoginPrompts {
public:
    enum class Icon { None, Exclamation };
    enum class Field { UserId, Password };

    virtual ~LoginPrompts() = default;
    virtual void Tell(const QString& title, const QString& text, Icon icon) = 0;
    // Yes and No, question icon; true for Yes.
    virtual bool AskYesNo(const QString& title, const QString& text) = 0;
    virtual void FocusField(Field field) = 0;
};

// What was typed into the login window.
struct LoginEntry {
    QString userId;
    QString password;
    QString folder;   // the database folder shown in the window
};

// Checks the user id and password against System_Users in the folder's
// database. On success sets session().TablesAccess; on failure shows the
// step's message and writes nothing.
bool CheckUserPassword(const LoginEntry& entry, LoginPrompts& prompts);

// Makes a new twelve-digit session id from the system's cryptographic random
// source and keeps it in session().SessionId. The settings file receives it
// only from LoginUser, once the Logins row carries it, so a failed or
// declined login leaves a running session of this workstation continuable.
QString MakeSessionId();

// Writes the Logins row of session().LoginUserId with session().SessionId
// (asking before it overrides an existing row), then stores the id in the
// settings key SessionId. False after a refusal or an error (shown).
bool LoginUser(LoginPrompts& prompts);

// Opens the database file of folder as session().AppDatabase; on failure
// shows the open error under title and stops the login.
bool OpenAppDatabase(const QString& folder, const QString& failureHeading, LoginPrompts& prompts);

// True when more than one top-level window of the suite is open for this
// user on this workstation (the calling window is one of them).
bool IsAlreadyRunning(const QWidget* window);

// Steps of ReuseSession that need no window: stamps the Logins row that
// carries this workstation's session id and takes over its user with no
// administration right. Opens nothing that stays open.
bool ContinueSession(const QString& folder, LoginPrompts& prompts);

// Continues the running session of this workstation from the login window:
// on success the application database is open, the program's main window is
// shown and the login window is gone.
bool ReuseSession(OrvaneLogin& login);

// Removes the Logins row of session().LoginUserId through AppDatabase.
// Silent: a row left behind is overridden at the next login.
void DeleteLoginEntry();

// The administration right of the running session: granted by the account,
// never to a continued session (TablesAccess 0) and never once the
// user-support login has restricted the session.
bool HasAdminRight();

} // namespace orvane
