/*
 * Builds the server window and runs the mail responder from it. Loading the form starts a 5000 ms
 * timer, and the first activation opens the tables and reads the parameters; Start Process then
 * checks those, signs on and sets the state to running, after which each tick makes a pass and
 * refreshes the counters. The running state is kept in the colour of the process status label,
 * which SetRunState writes and IsRunning reads. The Responder's mail calls go through a forwarding
 * mailbox, so that UseMailbox can swap the target.
 */
#include "MainForm.h"

#include "Params.h"
#include "common/IniManager.h"
#include "ui/Msg.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

namespace {

// IsRunning compares the status label with kGreen, so this colour is state as well as looks and
// must be set through SetRunState.
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

void SetBackground(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    label->setPalette(p);
}

QLabel* BoxLabel(QWidget* parent, const QString& name, const QString& text, const QColor& colour)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // Without this the label does not paint its Window colour, and SetBackground has no visible
    // effect.
    label->setAutoFillBackground(true);
    label->setMinimumWidth(90);
    SetBackground(label, colour);
    return label;
}

} // namespace

// Stands between the Responder and the transport; the target is picked at each call, so an
// override set after construction takes effect and a null one returns to the transport.
class MainForm::Mailbox : public ServerMailbox {
public:
    explicit Mailbox(TransportMailbox& transport)
        : m_transport(transport)
    {
    }
    ServerMailbox& Target() const { return m_override ? *m_override : m_transport; }
    void Override(ServerMailbox* mailbox) { m_override = mailbox; }

    mail::Status SignOn() override { return Target().SignOn(); }
    void SignOff() override { Target().SignOff(); }
    bool IsSignedOn() const override { return Target().IsSignedOn(); }
    mail::Status FetchUnread(QList<mail::IncomingMessage>& out) override { return Target().FetchUnread(out); }
    mail::Status MarkProcessed(const mail::IncomingMessage& m) override { return Target().MarkProcessed(m); }
    mail::Status Send(const mail::OutgoingMessage& m) override { return Target().Send(m); }
    QString OwnAddress() const override { return Target().OwnAddress(); }

private:
    TransportMailbox& m_transport;
    ServerMailbox* m_override = nullptr;
};

MainForm::MainForm(QWidget* parent)
    : ui::Form(parent)
    , m_vault(ResponderKeyFile())
    , m_transport({}, {})
    , m_mailbox(std::make_unique<Mailbox>(m_transport))
{
    setObjectName(QStringLiteral("MainForm"));
    SetCaption(QStringLiteral("Orvane 3.3 Email Server"));
    // Fixed size, no maximise button: the hints are taken as given only
    // with CustomizeWindowHint.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    Responder::Hooks hooks;
    hooks.status = [this](const QString& text) { SetStatusLine(text); };
    hooks.log = [this](const QString& text) { SetStatusLine(text); };
    // Only the count of messages that cannot be processed is shown at once; ShowCounters writes
    // the other four after the pass.
    hooks.counter = [this](int counter, int value) {
        if (counter == 4)
            m_reqCounter[4]->setText(QString::number(value));
    };
    // Lets the window repaint and take clicks during a pass, so StopProcess or OnTick can be
    // called from inside ProcessInbox.
    hooks.pumpEvents = [] { QCoreApplication::processEvents(); };
    m_server = std::make_unique<Responder>(*m_mailbox, m_params, hooks);

    auto* layout = new QVBoxLayout(this);
    // Ties the form's size to the layout's hint: the user cannot resize it, but it follows longer
    // label texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* buttons = new QHBoxLayout;
    const char* captions[] = {"Set &Parameters...", "&Start Process", "S&top Process"};
    // The index goes into the object name and decides the slot connected below: 0 sets parameters,
    // 1 starts, 2 stops.
    for (int i = 0; i < 3; ++i) {
        m_cmdButton[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        m_cmdButton[i]->setObjectName(QStringLiteral("cmdButton(%1)").arg(i));
        buttons->addWidget(m_cmdButton[i]);
    }
    connect(m_cmdButton[0], &QPushButton::clicked, this, &MainForm::SetParameters);
    connect(m_cmdButton[1], &QPushButton::clicked, this, &MainForm::StartProcess);
    connect(m_cmdButton[2], &QPushButton::clicked, this, &MainForm::StopProcess);
    layout->addLayout(buttons);

    auto* frame = new QGroupBox(QStringLiteral("Email Server Status:"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("Process Status:"), frame), 0, 0);
    m_processStatus = BoxLabel(frame, QStringLiteral("ProcessStatus"), QStringLiteral("Stopped"), kRed);
    m_processStatus->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_processStatus, 0, 1);
    // Row 6, because the five counters added below take rows 1 to 5.
    grid->addWidget(new QLabel(QStringLiteral("Reading:"), frame), 6, 0);
    m_mailSource = new QLabel(frame);
    m_mailSource->setObjectName(QStringLiteral("MailSource"));
    m_mailSource->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(m_mailSource, 6, 1);
    const char* counterCaptions[] = {
        "Number of New Requests Logged in Current Session:",
        "Number of Status Updates Processed in Current Session:",
        "Number of Requests Updated in Current Session:",
        "Number of New Activities Logged in Current Session:",
        "Number of New Messages that cannot be processed:",
    };
    for (int i = 0; i < 5; ++i) {
        auto* caption = new QLabel(QString::fromLatin1(counterCaptions[i]), frame);
        caption->setObjectName(QStringLiteral("Label3(%1)").arg(i));
        grid->addWidget(caption, i + 1, 0);
        m_reqCounter[i] = BoxLabel(frame, QStringLiteral("ReqCounter(%1)").arg(i), QStringLiteral("0"),
                                   i == 4 ? QColor(255, 200, 128) : QColor(255, 255, 192));
        m_reqCounter[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(m_reqCounter[i], i + 1, 1);
    }
    layout->addWidget(frame);

    m_statusLine = new QLabel(this);
    m_statusLine->setObjectName(QStringLiteral("StatusLine"));
    m_statusLine->setFrameShape(QFrame::Panel);
    m_statusLine->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_statusLine);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(5000);
    connect(m_timer, &QTimer::timeout, this, &MainForm::OnTick);
}

MainForm::~MainForm() = default;

void MainForm::Load()
{
    // The timer runs as long as the form is loaded; OnTick does nothing until StartProcess has
    // succeeded.
    m_timer->start();
}

void MainForm::FirstActivate()
{
    if (!OpenServerTables()) {
        UnloadForm();
        // The exit is queued so that it happens in the running event loop, after this handler
        // returns; the application is the context because the form may be gone by then.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
        return;
    }
    LoadParameters();
    ShowMailSource();
}

void MainForm::Unload(bool& cancel)
{
    // Stopped first, so that no tick starts a pass on closed tables. cancel is left alone, so this
    // handler does not hold back the closing.
    m_timer->stop();
    m_server->CloseServerTables();
    m_mailbox->SignOff();
}

bool MainForm::OpenServerTables()
{
    // Kept in a member because the transport configuration needs the path again at each sign-on.
    m_dbPath = ReadIniValue(QStringLiteral("Orvane"), QStringLiteral("DBPath"), QStringLiteral("S"));
    QString cause;
    if (m_server->OpenServerTables(m_dbPath, cause))
        return true;
    ui::Msg::Show(this, QStringLiteral("Unable to start auto responder.\n\n") + cause, ui::Msg::Buttons::Ok,
                  ui::Msg::Icon::Exclamation, QStringLiteral("Start Auto Responder"));
    return false;
}

bool MainForm::LoadParameters()
{
    // The orvane:: is needed: the member's own name hides the free function.
    m_params = orvane::LoadParameters(ResponderSettings(), m_vault);
    return true;
}

bool MainForm::CheckStartParameters()
{
    if (m_params.User.isEmpty()) {
        ui::Msg::Warn(this,
                      QStringLiteral("Unable to start process.  Use the Set Parameters function to set email user details."),
                      QStringLiteral("Start Process"));
        return false;
    }
    for (const QString& header : m_params.Header)
        if (!header.isEmpty())
            return true;
    ui::Msg::Warn(this,
                  QStringLiteral("Unable to start process.  Use the Set Parameters function to define one or more "
                                 "message headers."),
                  QStringLiteral("Start Process"));
    return false;
}

bool MainForm::SignOnMail()
{
    const mail::TransportConfig config = ServerTransportConfig(m_params.User, m_dbPath);
    // Shown before signing on, so after a failure the window still names the source that was
    // tried.
    m_mailSource->setText(DescribeMailSource(config));
    m_transport.Configure(config, m_params.Password);
    const mail::Status status = m_mailbox->SignOn();
    if (status.ok())
        return true;
    // Signing on again signed off first: whatever ran before is not
    // reading mail now, and the status says so.
    SetRunState(false);
    ui::Msg::Warn(this, QStringLiteral("An error occurred while trying to login to the email system.\n\n") + status.text,
                  QStringLiteral("Email Login"));
    return false;
}

void MainForm::StartProcess()
{
    // Parameters that fail the check leave the present state as it is, and no sign-on is tried; a
    // failed sign-on sets the state to Stopped.
    if (!CheckStartParameters() || !SignOnMail())
        return;
    SetRunState(true);
}

void MainForm::StopProcess()
{
    // Only the display and the state change: the timer keeps ticking, the tables stay open and the
    // mailbox is not signed off here.
    SetStatusLine(QStringLiteral("Stopped."));
    SetRunState(false);
}

void MainForm::SetParameters()
{
    Params dialog(m_params, m_vault, m_dbPath, this);
    dialog.ShowModal();
    // The user name may have changed in the dialog, and the description depends on it.
    ShowMailSource();
}

void MainForm::ShowMailSource()
{
    // Describes what the next start would use; m_transport keeps its present configuration until
    // SignOnMail runs.
    m_mailSource->setText(DescribeMailSource(ServerTransportConfig(m_params.User, m_dbPath)));
}

bool MainForm::IsRunning() const
{
    return m_processStatus->palette().color(QPalette::Window) == kGreen;
}

void MainForm::SetRunState(bool running)
{
    m_processStatus->setText(running ? QStringLiteral("Running") : QStringLiteral("Stopped"));
    SetBackground(m_processStatus, running ? kGreen : kRed);
}

void MainForm::OnTick()
{
    if (!IsRunning())
        return;
    ProcessInbox();
    ShowCounters();
}

void MainForm::ProcessInbox()
{
    m_server->ProcessInbox();
}

void MainForm::ShowCounters()
{
    for (int i = 0; i < 4; ++i)
        m_reqCounter[i]->setText(QString::number(m_server->RunCounters()[i]));
}

int MainForm::GetNextCounter()
{
    return m_server->GetNextCounter();
}

void MainForm::UseMailbox(ServerMailbox* mailbox)
{
    m_mailbox->Override(mailbox);
}

void MainForm::SetStatusLine(const QString& text)
{
    m_statusLine->setText(text);
    // setText only schedules painting; repaint draws at once, while a pass may be keeping the
    // event loop waiting.
    m_statusLine->repaint();
}

} // namespace orvane
