/*
 * Runs the escalation scan from a window, at once on Start and then after every m_refreshPeriod
 * ticks of a one-second timer. Load fills the boxes from the stored settings and picks the alert
 * sender, and FirstActivate loads the priority rules, so both belong before the first scan. The
 * scan blocks the GUI thread and calls back through hooks that paint progress and let events in.
 * Stop and Close can therefore arrive in mid-scan; they set m_stopRequested or m_closing, and the
 * code after the scan acts on the flags. Unload saves the settings, and the database is closed
 * once no scan is using it.
 */
#include "alarms/MainForm.h"

#include "alarms/Alerts.h"
#include "alarms/MonitorSettings.h"
#include "common/CentreForm.h"
#include "common/LoginSession.h"
#include "common/MailSend.h"
#include "common/Session.h"
#include "db/Database.h"
#include "ui/Msg.h"
#include "ui/WaitCursor.h"
#include "db/JetValue.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace orvane::alarms {

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kOrange(255, 128, 0);

// Starts from the label's own palette so that its other colour roles stay unchanged. The colour
// shows because BoxLabel turned on autoFillBackground; without that a plain QLabel does not paint
// its Window colour.
void SetBackground(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    label->setPalette(p);
}

QLabel* BoxLabel(QWidget* parent, const char* name, const QString& text, std::optional<QColor> colour)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(110);
    label->setAlignment(Qt::AlignCenter);
    if (colour) {
        label->setAutoFillBackground(true);
        SetBackground(label, *colour);
    }
    return label;
}

QLineEdit* Box(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaximumWidth(90);
    return box;
}

// The buddy is what makes an "&" in the text work: Alt and the marked letter move the focus to
// that widget. The status captions have no "&" and pass none.
QLabel* FieldLabel(QWidget* parent, const QString& text, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

} // namespace

// The texts put into the option boxes here are placeholders that Load overwrites. Child widgets
// belong to their Qt parents, so the raw member pointers are never deleted by hand.
MainForm::MainForm(QWidget* parent)
    : ui::Form(parent)
    , m_clock([] { return db::jet::Now(); })
{
    setObjectName(QStringLiteral("MainForm"));
    SetCaption(QStringLiteral("Orvane 3.3 - Alarms and Alerts"));
    // Fixed single border, no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    m_startTime = Box(options, "StartTime", QStringLiteral("09:00"));
    m_endTime = Box(options, "EndTime", QStringLiteral("17:00"));
    m_weekends = new QCheckBox(QStringLiteral("Include &Weekends"), options);
    m_weekends->setObjectName(QStringLiteral("Weekends"));
    m_refreshPeriodBox = Box(options, "RefreshPeriod", QStringLiteral("120"));
    m_refreshPeriodBox->setMaxLength(10);
    // Losing the focus is seen through eventFilter, which checks the typed period.
    m_refreshPeriodBox->installEventFilter(this);
    auto* optionGrid = new QGridLayout(options);
    optionGrid->addWidget(FieldLabel(options, QStringLiteral("Start &Time"), m_startTime), 0, 0);
    optionGrid->addWidget(m_startTime, 0, 1);
    optionGrid->addWidget(FieldLabel(options, QStringLiteral("&End Time"), m_endTime), 1, 0);
    optionGrid->addWidget(m_endTime, 1, 1);
    optionGrid->addWidget(FieldLabel(options, QStringLiteral("Refresh &Period"), m_refreshPeriodBox), 2, 0);
    optionGrid->addWidget(m_refreshPeriodBox, 2, 1);
    optionGrid->addWidget(m_weekends, 3, 0, 1, 2);
    optionGrid->setRowStretch(4, 1);

    auto* status = new QGroupBox(QStringLiteral("Status"), this);
    m_callsFound = BoxLabel(status, "CallsFound", QStringLiteral("0"), QColor(255, 0, 255));
    m_callsEscalated = BoxLabel(status, "CallsEscalated", QStringLiteral("0"), QColor(0, 255, 255));
    m_pastScheduled = BoxLabel(status, "PastScheduled", QStringLiteral("0"), QColor(255, 255, 0));
    m_lastRefresh = BoxLabel(status, "LastRefresh", QString(), std::nullopt);
    m_nextRefresh = BoxLabel(status, "NextRefresh", QString(), std::nullopt);
    auto* statusGrid = new QGridLayout(status);
    const std::pair<const char*, QLabel*> rows[] = {
        {"Outstanding Requests", m_callsFound}, {"Requests Escalated", m_callsEscalated},
        {"Past Scheduled", m_pastScheduled},    {"Last Refresh Time", m_lastRefresh},
        {"Next Refresh Time", m_nextRefresh},
    };
    int row = 0;
    // The order of the array is the order of the grid rows; row moves on with the second widget of
    // each pair.
    for (const auto& [caption, label] : rows) {
        statusGrid->addWidget(FieldLabel(status, QString::fromLatin1(caption)), row, 0);
        statusGrid->addWidget(label, row++, 1);
    }

    m_currentStatus = BoxLabel(this, "CurrentStatus", QStringLiteral("Stopped"), kRed);
    QFont big(QStringLiteral("MS Sans Serif"));
    big.setPointSizeF(13.5);
    big.setBold(true);
    m_currentStatus->setFont(big);
    m_currentStatus->setMinimumHeight(36);

    m_start = new QPushButton(QStringLiteral("&Start Process"), this);
    m_start->setObjectName(QStringLiteral("Startf"));
    m_stop = new QPushButton(QStringLiteral("St&op Process"), this);
    m_stop->setObjectName(QStringLiteral("Stopf"));
    m_exit = new QPushButton(QStringLiteral("&Close"), this);
    m_exit->setObjectName(QStringLiteral("Exit"));
    SetDefaultButton(m_start);
    SetCancelButton(m_exit);
    connect(m_start, &QPushButton::clicked, this, &MainForm::StartClicked);
    connect(m_stop, &QPushButton::clicked, this, &MainForm::StopClicked);
    connect(m_exit, &QPushButton::clicked, this, &MainForm::ExitClicked);

    // The timer is only set up here; StartClicked starts it. It ticks each second whatever the
    // refresh period is, and OnTick counts the ticks.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &MainForm::OnTick);

    m_statusLine = new QProgressBar(this);
    m_statusLine->setObjectName(QStringLiteral("statusline"));
    m_statusLine->setRange(0, 100);
    m_statusLine->setAlignment(Qt::AlignCenter);
    m_statusLine->setTextVisible(true);
    // Puts the bar into its "off" state, in which it serves as a plain text line. m_statusLine
    // must exist by now.
    SetProgress(-1);

    auto* frames = new QHBoxLayout;
    frames->addWidget(options);
    frames->addWidget(status);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addStretch();
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(frames);
    layout->addWidget(m_currentStatus);
    layout->addLayout(buttons);
    layout->addWidget(m_statusLine);
}

// Defaulted here and not in the header, because destroying the unique_ptr m_sender needs the
// complete AlertSender, which the header merely declares.
MainForm::~MainForm() = default;

// A database that is not open gives a message but does not end the load: the window still comes
// up, and ScanRequests tests the database again before each scan.
void MainForm::Load()
{
    adjustSize();
    CentreForm(*this);
    if (!session().AppDatabase || !session().AppDatabase->IsOpen())
        ui::Msg::Show(this, QStringLiteral("An error occurred while trying to establish a database connection.\n\n"
                                           "The application database is not open."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::None, QStringLiteral("Start Escalator"));

    const MonitorSettings settings = ReadMonitorSettings();
    // Taken straight from the settings, without the 15-600 check that a value typed into the box
    // gets.
    m_refreshPeriod = settings.refreshPeriod;
    m_timer->stop();
    m_timer->setInterval(1000);
    m_refreshPeriodBox->setText(QString::number(m_refreshPeriod));
    m_startTime->setText(settings.startOfDay);
    m_endTime->setText(settings.endOfDay);
    m_weekends->setChecked(settings.includeWeekends);
    SetStatusText(QStringLiteral("Confirm options and press start button..."));

    // Signed on whatever MailType says; a failed sign-on is tried again at
    // the first alert.
    const mail::TransportConfig config = ReadMailTransportConfig();
    if (UsesVimRoad()) {
        m_sender = std::make_unique<VimSender>(config);
    } else {
        // SignOn is called through the concrete type, before the pointer is moved into m_sender as
        // a plain AlertSender.
        auto sender = std::make_unique<SessionSender>(config);
        sender->SignOn();
        m_sender = std::move(sender);
    }
}

void MainForm::FirstActivate()
{
    ui::WaitCursor wait;
    SetStatusText(QStringLiteral("Opening database tables..."));
    // The table reads below block the event loop, so the text has to be painted now to be seen.
    m_statusLine->repaint();
    if (const auto database = session().AppDatabase) {
        m_callsFound->setText(QString::number(CountOutstandingRequests(*database)));
        // Read once per window; the scans all use this copy, so rules changed in the database
        // later are not picked up. Without a database the list stays empty.
        m_rules = LoadPriorityRules(*database);
    }
    SetStatusText(QString());
}

// The text of the CallsFound label is itself the gate: "0" leads to a fresh count, and if that is
// "0" too, nothing starts. Any other number, from FirstActivate or an earlier scan, goes straight
// on.
void MainForm::StartClicked()
{
    // A monitor started before the first request was logged counts again.
    if (m_callsFound->text() == QLatin1String("0") && session().AppDatabase)
        m_callsFound->setText(QString::number(CountOutstandingRequests(*session().AppDatabase)));
    if (m_callsFound->text() == QLatin1String("0")) {
        ui::Msg::Show(this, QStringLiteral("Unable to run escalation process. No calls found to escalate."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Start Escalation"));
        return;
    }
    // A running scan handles events, so a second click can arrive while the first is still inside
    // ScanRequests, when the timer is not yet active. Hence both tests.
    if (m_timer->isActive() || m_scanning)
        return;
    m_stopRequested = false;
    m_tickCount = 0;
    // The first scan runs before the timer starts, so there is no wait of a full period. Stop or
    // Close may have been clicked during it, which is why both flags are tested before the timer
    // is started.
    ScanRequests();
    if (!m_stopRequested && !m_closing) {
        m_timer->start();
        // Started outside the working day no scan ran, but the monitor is
        // waiting for its next one all the same.
        ShowState(State::Waiting);
    }
}

// Does not break off a scan under way; that one runs to its end. The timer is already stopped
// during a scan, so stopping it here would not be enough: m_stopRequested keeps StartClicked or
// OnTick from starting it afterwards.
void MainForm::StopClicked()
{
    ShowState(State::Stopped);
    m_nextRefresh->clear();
    m_timer->stop();
    if (m_scanning)
        m_stopRequested = true;
}

void MainForm::ExitClicked()
{
    UnloadForm(ui::UnloadMode::Code);
}

// With a period of 30, ticks 1 to 29 return early and the 30th scans. The timer rests during the
// scan, so the time a scan takes does not count towards the next period, and no tick can come in
// through the scan's event handling.
void MainForm::OnTick()
{
    if (++m_tickCount < m_refreshPeriod)
        return;
    m_timer->stop();
    ScanRequests();
    m_tickCount = 0;
    if (!m_stopRequested && !m_closing)
        m_timer->start();
}

// A refused text leaves m_refreshPeriod as it was and returns the focus to the box. An accepted
// one also resets the tick count, so the full new period passes before the next scan.
void MainForm::RefreshPeriodLostFocus()
{
    if (m_checkingPeriod)
        return;
    const std::optional<int> period = RefreshPeriodValue(m_refreshPeriodBox->text());
    if (!period) {
        // The message box runs its own event loop, in which another lost focus could call this
        // method again; the flag stops a second message.
        m_checkingPeriod = true;
        ui::Msg::Show(this, QStringLiteral("Invalid refresh period.\nEnter value in range 15-600."), ui::Msg::Buttons::Ok,
                      ui::Msg::Icon::Exclamation, QStringLiteral("Set Refresh Period"));
        m_refreshPeriodBox->setFocus();
        m_checkingPeriod = false;
        return;
    }
    m_refreshPeriod = *period;
    m_tickCount = 0;
}

bool MainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Deferred to the next turn of the event loop, so the focus change is complete before a
    // message box opens or the focus is set back. The event itself still goes on to the box.
    if (watched == m_refreshPeriodBox && event->type() == QEvent::FocusOut)
        QTimer::singleShot(0, this, &MainForm::RefreshPeriodLostFocus);
    return ui::Form::eventFilter(watched, event);
}

bool MainForm::QuerySessionEnd()
{
    ui::Msg::Show(this,
                  QStringLiteral("Unable to exit MS Windows with Orvane application modules still runnning.  "
                                 "Close the module(s) and then restart this exit process."),
                  ui::Msg::Buttons::Ok, ui::Msg::Icon::None, QStringLiteral("Shut Down Orvane"));
    return false;
}

void MainForm::QueryUnload(bool& cancel, ui::UnloadMode mode)
{
    // The program itself ending (after a refused session end, or its own
    // shutdown) asks nothing.
    if (mode == ui::UnloadMode::AppEnding)
        return;
    const auto answer = ui::Msg::Show(this, QStringLiteral("Do you want to exit from Orvane 3.3 Alarms and Alerts module?"),
                                      ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question,
                                      QStringLiteral("Exit Orvane 3.3"));
    cancel = answer != ui::Msg::Answer::Yes;
}

void MainForm::Unload(bool&)
{
    // Set first, since Unload can run from inside a scan's yield hook; that hook then returns
    // false, and no caller restarts the timer.
    m_closing = true;
    m_timer->stop();
    WriteMonitorSettings(m_startTime->text(), m_endTime->text(), m_refreshPeriodBox->text(), m_weekends->isChecked());
    if (!IsAlreadyRunning(this))
        DeleteLoginEntry();
    // Only a SessionSender has a session to sign off; for another sender, or none, the cast gives
    // null. A sender set by UseAlertSender is not touched.
    if (auto* session = dynamic_cast<SessionSender*>(m_sender.get()))
        session->SignOff();
    // A scan that is under way lets go of its record set first.
    if (!m_scanning)
        CloseDatabase();
}

void MainForm::CloseDatabase()
{
    if (const auto database = session().AppDatabase)
        database->Close();
}

// The override wins over m_sender. The last branch covers a scan run before Load has chosen a
// sender.
AlertSender& MainForm::Sender()
{
    if (m_senderOverride)
        return *m_senderOverride;
    if (!m_sender)
        m_sender = std::make_unique<SessionSender>(ReadMailTransportConfig());
    return *m_sender;
}

// Text that is no time of day gives 09:00 or 17:00. Midnight counts only as a start: "00:00" stays
// 00:00 there, but as the end it becomes 17:00. The period comes from the last accepted value, not
// from the box.
ScanOptions MainForm::CurrentOptions() const
{
    ScanOptions o;
    o.startOfDay = ParseTimeOfDay(m_startTime->text(), true).value_or(QTime(9, 0));
    o.endOfDay = ParseTimeOfDay(m_endTime->text()).value_or(QTime(17, 0));
    o.weekends = m_weekends->isChecked();
    o.refreshPeriod = m_refreshPeriod;
    return o;
}

// Repaints at once, because during a scan the event loop may not get round to it.
void MainForm::ShowCounts(const ScanCounts& counts)
{
    m_callsFound->setText(QString::number(counts.seen));
    m_callsEscalated->setText(QString::number(counts.escalated));
    m_pastScheduled->setText(QString::number(counts.pastScheduled));
    m_callsFound->repaint();
    m_callsEscalated->repaint();
    m_pastScheduled->repaint();
}

void MainForm::ScanRequests()
{
    const auto database = session().AppDatabase;
    if (!database || !database->IsOpen() || m_scanning)
        return;
    // Guards against re-entry, and tells StopClicked and Unload that a scan is on the stack.
    m_scanning = true;
    // Filled by the started hook, so a call that runs no scan shows no wait cursor. It lasts until
    // this method returns.
    std::optional<ui::WaitCursor> wait;
    QString trouble;
    QElapsedTimer sinceEvents;
    QElapsedTimer sincePaint;
    sinceEvents.start();
    sincePaint.start();

    ScanHooks hooks;
    hooks.started = [&](int) {
        wait.emplace();
        ShowState(State::Running);
        m_callsEscalated->setText(QStringLiteral("0"));
        m_callsFound->setText(QStringLiteral("0"));
        SetProgress(0);
        m_statusLine->repaint();
    };
    hooks.progress = [&](const ScanCounts& counts, int total) {
        // Repainting every one of many thousand rows would cost more than
        // the scan; the window follows a few times a second and at the end.
        if (sincePaint.elapsed() < 100 && counts.seen < total)
            return;
        sincePaint.restart();
        ShowCounts(counts);
        // Widened to 64 bits because seen * 100 would overflow an int above 21,474,836 rows. 250
        // of 1000 gives 25; a total of 0 gives 0 and avoids the division.
        SetProgress(total > 0 ? int(qint64(counts.seen) * 100 / total) : 0);
        m_statusLine->repaint();
    };
    // The one place where clicks get in during a scan, at most every 20 ms. False, once the window
    // is closing, asks the scan to give up; a Stop click does not.
    hooks.yield = [&] {
        if (sinceEvents.elapsed() >= 20) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !m_closing;
    };
    hooks.alertFailed = [&](const QString& address, const QString& reason) {
        // Both values go in through one arg call, so a "%2" inside the address is not taken for a
        // placeholder. Only the latest failure is kept, and since SetProgress resets the format,
        // trouble carries it to the end of the scan.
        trouble = address.isEmpty() ? QStringLiteral("Alert not sent: ") + reason
                                    : QStringLiteral("Alert to %1 not sent: %2").arg(address, reason);
        m_statusLine->setFormat(QStringLiteral("%p%  ") + trouble);
    };
    hooks.escalationFailed = [&](qint32 requestNo, const QString& reason) {
        trouble = QStringLiteral("Request %1 not escalated: %2").arg(requestNo).arg(reason);
        m_statusLine->setFormat(QStringLiteral("%p%  ") + trouble);
    };

    // The namespace must be named, as the member ScanRequests hides the free function. The options
    // are built once for the call, so edits made during a scan count from the next one.
    const ScanResult result = alarms::ScanRequests(*database, m_rules, CurrentOptions(), m_clock, Sender(), hooks);
    m_scanning = false;
    // Unload left the database open because m_scanning was set, so closing it falls to this point,
    // after the scan has returned.
    if (m_closing) {
        CloseDatabase();
        return;
    }
    if (!result.ran)
        return;
    ShowCounts(result.counts);
    m_lastRefresh->setText(result.finished.toString(QStringLiteral("hh:mm:ss")));
    // A scan finished at 10:00:00 with a period of 120 shows 10:02:00.
    m_nextRefresh->setText(result.finished.addSecs(m_refreshPeriod).toString(QStringLiteral("hh:mm:ss")));
    SetProgress(-1);
    SetStatusText(trouble);
    ShowState(State::Waiting);
    if (m_stopRequested) {
        ShowState(State::Stopped);
        m_nextRefresh->clear();
    }
}

void MainForm::ShowState(State state)
{
    switch (state) {
    case State::Stopped:
        m_currentStatus->setText(QStringLiteral("Stopped"));
        SetBackground(m_currentStatus, kRed);
        break;
    case State::Running:
        m_currentStatus->setText(QStringLiteral("Running"));
        SetBackground(m_currentStatus, kGreen);
        break;
    case State::Waiting:
        m_currentStatus->setText(QStringLiteral("Waiting"));
        SetBackground(m_currentStatus, kOrange);
        break;
    }
    m_currentStatus->repaint();
}

// While the bar is on, the text is just stored; SetProgress(-1) shows it later.
void MainForm::SetStatusText(const QString& text)
{
    m_statusText = text;
    if (!m_barOn)
        m_statusLine->setFormat(text);
}

void MainForm::SetProgress(int percent)
{
    m_barOn = percent >= 0;
    m_statusLine->setValue(std::max(percent, 0));
    m_statusLine->setFormat(m_barOn ? QStringLiteral("%p%") : m_statusText);
}

} // namespace orvane::alarms
