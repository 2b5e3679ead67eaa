#pragma once

#include "ui/Form.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

// What a program that logs in through this window supplies: its settings
// readers (the desk program's ReadDatabasePath and LoadSettings by default)
// and the showing of its own main window after a login.
struct LoginProgram {
    std::function<void()> readSettings;
    std::function<void()> showMainWindow;
};

// The login window "Orvane 3.3 Login". Checks the account, writes the
// Logins row, opens the application database for the run, shows the
// program's main window and unloads itself; offers to continue a running
// session of this workstation when it is first shown and after the
// database location dialog. Owned by the program's start-up code; deletes
// itself when it unloads. GUI thread only.
class OrvaneLogin : public ui::Form {
    Q_OBJECT
public:
    explicit OrvaneLogin(LoginProgram program, QWidget* parent = nullptr);

    QString UserIdText() const;
    QString PasswordText() const;
    QString FolderText() const;

    // Used by ReuseSession: the program's main window replaces the login.
    void ShowMainWindowAndLeave();

    // The handlers of the window's buttons.
    void LoginClicked();
    void CancelClicked();
    void ChangeDatabaseClicked();

protected:
    void Load() override;
    void FirstActivate() override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;

private:
    void OfferRunningSession();

    LoginProgram m_program;
    QLineEdit* m_userId;
    QLineEdit* m_password;
    QLabel* m_dbLocation;
    QPushButton* m_login;
    QPushButton* m_cancel;
    QPushButton* m_changeDatabase;
};

} // namespace orvane
