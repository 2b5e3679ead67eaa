/*
 * Runs the login window and the steps from it to the program's main window. Load fills the fields
 * from the settings, and the first activation offers a session already running on the workstation.
 * LoginClicked checks the account, records the login and opens the database, while ReuseSession
 * goes through ContinueSession instead; both end in ShowMainWindowAndLeave. The steps share
 * session(), and a step that fails returns with the window still open for another try.
 */
#include "common/OrvaneLogin.h"

#include "common/PasswordHash.h"

#include "common/CentreForm.h"
#include "common/ChangeDB.h"
#include "common/DeskSettings.h"
#include "common/LoginSession.h"
#include "common/Session.h"
#include "ui/Msg.h"
#include "ui/WaitCursor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The login steps' messages and questions go through the message seam.
class WindowPrompts : public LoginPrompts {
public:
    // The pointers are borrowed. An instance is made on the stack for one login attempt, so the
    // steps must not keep a reference to it.
    WindowPrompts(QWidget* window, QLineEdit* userId, QLineEdit* password)
        : m_window(window), m_userId(userId), m_password(password)
    {
    }
    void Tell(const QString& title, const QString& text, Icon icon) override
    {
        // Icons other than Exclamation are shown as no icon.
        ui::Msg::Show(m_window, text, ui::Msg::Buttons::Ok,
                      icon == Icon::Exclamation ? ui::Msg::Icon::Exclamation : ui::Msg::Icon::None, title);
    }
    bool AskYesNo(const QString& title, const QString& text) override
    {
        return ui::Msg::Show(m_window, text, ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, title)
            == ui::Msg::Answer::Yes;
    }
    void FocusField(Field field) override
    {
        // The refused text is selected, so what is typed next replaces it.
        QLineEdit* box = field == Field::UserId ? m_userId : m_password;
        box->setFocus();
        box->selectAll();
    }

private:
    QWidget* m_window;
    QLineEdit* m_userId;
    QLineEdit* m_password;
};

// The database folder in a box of the window's fixed width: a long path is
// shortened in the middle on screen (the whole path as its tool tip), while
// text() stays the whole folder that the login reads.
class FolderLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A plain QLabel asks for the width of its whole text. Reporting the minimum width instead
    // keeps a long path from widening the window, whose size Load fixes from the size hint.
    QSize sizeHint() const override { return {minimumWidth(), QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Calls QFrame rather than QLabel, so that only the box is drawn here; QLabel would also
        // draw the full text beneath the shortened one.
        QFrame::paintEvent(event);
        const QRect area = contentsRect().adjusted(margin() + 2, margin(), -margin() - 2, -margin());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        // Decided at each paint, because the cut depends on the current text and width. A path
        // that fits gets no tool tip.
        setToolTip(shown == text() ? QString() : text());
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(area, int(alignment()), shown);
    }
};

void ReadDeskSettings()
{
    ReadDatabasePath();
    LoadSettings();
}

} // namespace

OrvaneLogin::OrvaneLogin(LoginProgram program, QWidget* parent)
    : ui::Form(parent), m_program(std::move(program))
{
    // With this default Load can call readSettings without a test. showMainWindow has no default
    // and is tested before its call.
    if (!m_program.readSettings)
        m_program.readSettings = ReadDeskSettings;
    setObjectName(QStringLiteral("OrvaneLogin"));
    SetCaption(QStringLiteral("Orvane 3.3 Login"));
    // Fixed border, no control box: the window is left by its buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    SetDeleteOnUnload(true);
    SetKeyPreview(true);

    auto* title = new QLabel(QStringLiteral("Orvane 3.3"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    title->setFont(big);
    auto* subtitle = new QLabel(QStringLiteral("Help Desk and IT Facilities Management"), this);

    m_userId = new QLineEdit(this);
    m_userId->setObjectName(QStringLiteral("userid"));
    m_userId->setMaxLength(20);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(kMaxPasswordLength);
    m_dbLocation = new FolderLabel(this);
    m_dbLocation->setObjectName(QStringLiteral("DbLocation"));
    m_dbLocation->setFrameShape(QFrame::Box);
    m_dbLocation->setMinimumWidth(260);

    m_login = new QPushButton(QStringLiteral("&Login"), this);
    m_login->setObjectName(QStringLiteral("loginf"));
    m_login->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelf"));
    m_changeDatabase = new QPushButton(QStringLiteral("Change Database Location..."), this);
    m_changeDatabase->setObjectName(QStringLiteral("ChangeDatabase"));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("User Id:"), this), 0, 0);
    fields->addWidget(m_userId, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Password:"), this), 1, 0);
    fields->addWidget(m_password, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Database Location:"), this), 2, 0);
    fields->addWidget(m_dbLocation, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_changeDatabase);
    buttons->addStretch();
    buttons->addWidget(m_login);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(8);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_login, &QPushButton::clicked, this, &OrvaneLogin::LoginClicked);
    SetDefaultButton(m_login);
    // Tab follows the layout: the fields, then the buttons left to right.
    setTabOrder(m_userId, m_password);
    setTabOrder(m_password, m_changeDatabase);
    setTabOrder(m_changeDatabase, m_login);
    setTabOrder(m_login, m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &OrvaneLogin::CancelClicked);
    connect(m_changeDatabase, &QPushButton::clicked, this, &OrvaneLogin::ChangeDatabaseClicked);
}

QString OrvaneLogin::UserIdText() const { return m_userId->text(); }
QString OrvaneLogin::PasswordText() const { return m_password->text(); }
QString OrvaneLogin::FolderText() const { return m_dbLocation->text(); }

void OrvaneLogin::Load()
{
    // The size is settled first so that the form is centred at its final size. The folder filled
    // in further down cannot change it, as FolderLabel's width does not depend on its text.
    adjustSize();
    setFixedSize(sizeHint());
    CentreForm(*this);
    // Has to run before the fields are filled, since they copy what the session holds at that
    // moment.
    m_program.readSettings();
    m_userId->setText(session().LoginUserId);
    m_dbLocation->setText(session().DatabasePath);
}

void OrvaneLogin::FirstActivate()
{
    OfferRunningSession();
}

void OrvaneLogin::OfferRunningSession()
{
    // The user id was already filled from the session, so when there is no session to reuse, or
    // the offer is declined, the password is the next thing to type.
    if (!IsAlreadyRunning(this)) {
        m_password->setFocus();
        return;
    }
    const auto answer = ui::Msg::Show(this,
                                      QStringLiteral("You are already running Orvane 3.3 on this workstation.\n\n"
                                                     "Use current login session?"),
                                      ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question,
                                      QStringLiteral("Orvane Login"));
    if (answer != ui::Msg::Answer::Yes) {
        m_password->setFocus();
        return;
    }
    // The result is not needed: on success the login unloads itself, and on failure the window
    // stays for an ordinary login.
    ReuseSession(*this);
}

void OrvaneLogin::KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed)
{
    // Keys act through click(), so they take the same path as the mouse and do nothing on a
    // disabled button. Enter logs in except while Cancel or Change Database has the focus; there
    // it is left unconsumed for that button.
    if (key == Qt::Key_Escape) {
        consumed = true;
        m_cancel->click();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_changeDatabase->hasFocus()
               && !m_cancel->hasFocus()) {
        consumed = true;
        m_login->click();
    }
}

void OrvaneLogin::LoginClicked()
{
    Session& s = session();
    WindowPrompts prompts(this, m_userId, m_password);
    // MakeSessionId and LoginUser are not passed the user id, so the session is given the typed
    // one before they run.
    s.LoginUserId = m_userId->text();
    {
        // The block ends the wait cursor as soon as the check is over, also when it fails.
        ui::WaitCursor wait;
        if (!CheckUserPassword({m_userId->text(), m_password->text(), m_dbLocation->text()}, prompts))
            return;
    }
    // Reached only after the password was accepted, and done before LoginUser, so that the new id
    // is in place when the login is recorded.
    MakeSessionId();
    if (!LoginUser(prompts))
        return;
    // The folder in the label was used for the password check and is now the one opened, so the
    // account and the application data come from the same place.
    s.DatabasePath = m_dbLocation->text();
    s.LoginUserId = m_userId->text();
    if (!OpenAppDatabase(s.DatabasePath, QStringLiteral("Unable to login."), prompts))
        return;
    ShowMainWindowAndLeave();
}

void OrvaneLogin::ShowMainWindowAndLeave()
{
    // The main window comes first. In the reverse order there could be a moment without an open
    // window, and a Qt application by default quits when its last window closes.
    if (m_program.showMainWindow)
        m_program.showMainWindow();
    UnloadForm();
}

void OrvaneLogin::CancelClicked()
{
    UnloadForm();
}

void OrvaneLogin::ChangeDatabaseClicked()
{
    // Declared outside the block so that it outlives the dialog, which is destroyed before the
    // question about a running session can appear.
    QString folder;
    {
        ChangeDB dialog(this);
        dialog.ShowModal();
        folder = session().DialogValues[1];
    }
    // An empty value means that no folder was chosen; the label and the session then keep the old
    // one.
    if (!folder.isEmpty()) {
        m_dbLocation->setText(folder);
        // Draws the new folder at once, before OfferRunningSession may wait on a question.
        m_dbLocation->repaint();
        session().DatabasePath = folder;
    }
    // Closing the dialog makes the login window active again.
    OfferRunningSession();
}

bool ReuseSession(OrvaneLogin& login)
{
    // The boxes are private to the form, so they are found by the object names set in its
    // constructor. Renaming one there without changing it here would hand the prompts a null
    // pointer.
    WindowPrompts prompts(&login, login.findChild<QLineEdit*>(QStringLiteral("userid")),
                          login.findChild<QLineEdit*>(QStringLiteral("password")));
    if (!ContinueSession(login.FolderText(), prompts))
        return false;
    // Opens the folder the session holds after ContinueSession, not the label's text as
    // LoginClicked does.
    if (!OpenAppDatabase(session().DatabasePath, QStringLiteral("Unable to use existing session."), prompts))
        return false;
    // The form deletes itself on unloading, so login must not be used after this call.
    login.ShowMainWindowAndLeave();
    return true;
}

} // namespace orvane
