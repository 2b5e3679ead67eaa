// The monitor window headless: settings read at load and written at
// unload, the refresh period box, Start, Stop, the timer, the coloured
// state, closing and the Logins row, and the login with this program's
// settings readers.
#include "AlarmsFixture.h"

#include "alarms/AlarmsProgram.h"
#include "alarms/MainForm.h"
#include "alarms/MonitorSettings.h"
#include "common/OrvaneLogin.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

using namespace orvane;
using namespace orvane::alarms;

namespace {

// Each test gets a window on a connection of its own, while m_db stays open for adding rows and
// checking results. Time comes from m_now and answers to message boxes from script, so an answer
// has to be queued before the step that asks.
class MonitorWindowTest : public testsupport::Workstation<ui::testing::ScriptedTest> {
protected:
    void SetUp() override
    {
        Workstation::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the inserts would run on a workstation that was not set up.
        if (HasFatalFailure())
            return;
        openSession(QStringLiteral("alarms"));
        // This is the one rule inserted here, so a request escalated to 2 finds no rule for its
        // new priority and is not escalated a second time.
        m_db->Execute(QStringLiteral("INSERT INTO Priority (Priority, Description, LeadTime, NewPriority) VALUES ('1', 'High', 4, '2')"));
        m_db->Execute(QStringLiteral("INSERT INTO Users (UserId, UserName, MailAddress) VALUES ('u1', 'Pat', 'pat@example.org')"));
        m_db->Execute(QStringLiteral("INSERT INTO Personnel (Name, UserId) VALUES ('Pat', 'u1')"));
        // The login row stands for the running session; closing the window removes it or leaves
        // it, depending on what else is open.
        m_db->Execute(QStringLiteral("INSERT INTO Logins (UserName, LoginTime, SessionId, LastActivity) VALUES ('alarms', #12/21/2026 8:00#, '123456789012', #12/21/2026 8:00#)"));
    }

    void addRequest(qint32 no, const QDateTime& requested, const QDateTime& scheduled = {})
    {
        // An invalid scheduled time is bound as NULL, meaning that nothing is scheduled, so no
        // schedule alert can follow.
        m_db->Execute(QStringLiteral("INSERT INTO Current_Requests (RequestNo, Requested, Priority, Personnel, Scheduled) VALUES (?, ?, '1', 'Pat', ?)"),
                      {no, db::jet::StorageDate(requested),
                       scheduled.isValid() ? QVariant(db::jet::StorageDate(scheduled)) : QVariant()});
    }

    // The window loaded, shown and activated once, at the test's clock.
    MainForm* open()
    {
        // The monitor closes its connection when it unloads: one of its own.
        if (!session().AppDatabase || session().AppDatabase == m_db || !session().AppDatabase->IsOpen())
            session().AppDatabase = openDb();
        auto* w = new MainForm;
        m_window = w;
        // Sender and clock are put in before the window is shown, so that loading and first
        // activation already work with them.
        w->UseAlertSender(&m_sender);
        // The clock reads m_now at each call, so a test moves time just by assigning to it.
        w->SetClock([this] { return m_now; });
        w->ShowModeless();
        QCoreApplication::processEvents();
        // Headless, the activation event may not arrive. It is then given by hand, but not twice,
        // as the first activation has work of its own to do.
        if (!w->FirstActivationDone())
            w->NotifyActivated();
        return w;
    }
    // The lookup goes by object name and gives null when no child of that type has the name. The
    // helpers below use the result unchecked, so a control renamed in the window has to be renamed
    // here too.
    template <class T>
    T* child(const char* name) { return m_window->template findChild<T*>(QString::fromLatin1(name)); }
    QString text(const char* name) { return child<QLabel>(name)->text(); }
    QString box(const char* name) { return child<QLineEdit>(name)->text(); }
    QColor background(const char* name) { return child<QLabel>(name)->palette().color(QPalette::Window); }
    QString ini(const char* key) { return ReadIniValue(QStringLiteral("Orvane"), QString::fromLatin1(key), QStringLiteral("A")); }
    // The answer is queued first because the question comes up while the click is being handled.
    // Yes unloads the window, No keeps it.
    void close(ui::Msg::Answer answer = ui::Msg::Answer::Yes)
    {
        script.Answer(answer);
        child<QPushButton>("Exit")->click();
    }

    QDateTime m_now = At(21, 12);
    RecordingSender m_sender;
    // A QPointer turns null when the window is deleted. Closing unloads the window but does not
    // delete it, so tests can still ask it for IsLoaded, and those that open a second one delete
    // the first.
    QPointer<MainForm> m_window;
};

TEST_F(MonitorWindowTest, NoSettingsFileShowsTheDefaultsAndWritesThemBack)
{
    open();
    EXPECT_EQ(m_window->Caption(), QStringLiteral("Orvane 3.3 - Alarms and Alerts"));
    EXPECT_EQ(box("RefreshPeriod"), QStringLiteral("30"));
    EXPECT_EQ(box("StartTime"), QStringLiteral("09:00"));
    EXPECT_EQ(box("EndTime"), QStringLiteral("17:00"));
    EXPECT_FALSE(child<QCheckBox>("Weekends")->isChecked());
    EXPECT_EQ(text("CurrentStatus"), QStringLiteral("Stopped"));
    EXPECT_EQ(background("CurrentStatus"), QColor(255, 0, 0));
    EXPECT_EQ(background("CallsFound"), QColor(255, 0, 255));
    EXPECT_FALSE(m_window->Timer1()->isActive());
    // The interval is one second and not the refresh period; the window counts ticks up to the
    // period itself.
    EXPECT_EQ(m_window->Timer1()->interval(), 1000);
    close();
    EXPECT_FALSE(m_window->IsLoaded());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, QStringLiteral("Do you want to exit from Orvane 3.3 Alarms and Alerts module?"));
    EXPECT_EQ(script.Messages()[0].title, QStringLiteral("Exit Orvane 3.3"));
    // All four settings are written at unload, even though nothing was changed and no file
    // existed.
    EXPECT_EQ(ini("AutoCheck"), QStringLiteral("30"));
    EXPECT_EQ(ini("StartofDay"), QStringLiteral("09:00"));
    EXPECT_EQ(ini("EndofDay"), QStringLiteral("17:00"));
    EXPECT_EQ(ini("IncludeWeekends"), QStringLiteral("0"));
}

TEST_F(MonitorWindowTest, SettingsReadAtLoad)
{
    struct Case {
        const char* name;
        const char* autoCheck;
        const char* start;
        const char* end;
        const char* weekends;
        const char* period;
        const char* startShown;
        const char* endShown;
        bool checked;
    };
    // An AutoCheck of 0 means the default of 30, but 5 is taken as it stands although the box
    // would refuse it when typed. For the weekends, 2 counts as set and text as not set. Valid
    // times are shown as written, so 7:15 gets no leading zero.
    const Case cases[] = {
        {"valid values", "45", "08:30", "18:00", "1", "45", "08:30", "18:00", true},
        {"nonsense times", "0", "25:99", "abc", "abc", "30", "09:00", "17:00", false},
        // A working day may start at midnight, but not end there.
        {"midnight", "0", "00:00", "00:00", "0", "30", "00:00", "17:00", false},
        {"out of range period used as read", "5", "7:15", "16:45", "2", "5", "7:15", "16:45", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are read at load, so they have to be in the file before open().
        WriteIniValue("Orvane", "AutoCheck", c.autoCheck);
        WriteIniValue("Orvane", "StartofDay", c.start);
        WriteIniValue("Orvane", "EndofDay", c.end);
        WriteIniValue("Orvane", "IncludeWeekends", c.weekends);
        open();
        EXPECT_EQ(box("RefreshPeriod"), QString::fromLatin1(c.period));
        EXPECT_EQ(box("StartTime"), QString::fromLatin1(c.startShown));
        EXPECT_EQ(box("EndTime"), QString::fromLatin1(c.endShown));
        EXPECT_EQ(child<QCheckBox>("Weekends")->isChecked(), c.checked);
        // This way of unloading asks no question, so no answer is queued for it.
        m_window->UnloadForm(ui::UnloadMode::AppEnding);
        delete m_window;
    }
}

TEST_F(MonitorWindowTest, RefreshPeriodBox)
{
    open();
    struct Case {
        const char* typed;
        bool taken;
        int period;
    };
    // 15 and 600 are the ends of the range and are still taken; 14 and 601 lie just outside. A
    // fraction is rounded, so 44.6 becomes 45.
    const Case cases[] = {{"14", false, 30}, {"601", false, 30}, {"abc", false, 30}, {"99999", false, 30},
                          {"15", true, 15},  {"600", true, 600}, {"44.6", true, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        script.Clear();
        // The message box appears for refused values alone, so just these need an answer waiting.
        if (!c.taken)
            script.Answer(ui::Msg::Answer::Ok);
        child<QLineEdit>("RefreshPeriod")->setText(QString::fromLatin1(c.typed));
        m_window->RefreshPeriodLostFocus();
        // A refused value leaves the period in force as it was, which is 30 while the refused
        // cases run.
        EXPECT_EQ(m_window->RefreshPeriod(), c.taken ? c.period : 30);
        ASSERT_EQ(script.Messages().size(), c.taken ? 0u : 1u);
        if (!c.taken) {
            EXPECT_EQ(script.Messages()[0].text, QStringLiteral("Invalid refresh period.\nEnter value in range 15-600."));
            EXPECT_EQ(script.Messages()[0].title, QStringLiteral("Set Refresh Period"));
            EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::Exclamation);
            // Back to 30 for the next case.
            child<QLineEdit>("RefreshPeriod")->setText(QStringLiteral("30"));
            // The handler is called again so that the restored 30 passes through the same check as
            // a typed value; it is valid and raises no message.
            m_window->RefreshPeriodLostFocus();
        }
    }
}

TEST_F(MonitorWindowTest, InvalidBoxesAtCloseStoreTheDefaults)
{
    struct Case {
        const char* period;
        const char* start;
        const char* end;
        const char* storedPeriod;
        const char* storedStart;
        const char* storedEnd;
    };
    // A bad period is stored as 120 at close, not as the 30 that is used when no setting exists.
    // Each box is judged by itself: in the last case the period 15 is kept while both times fall
    // back. Midnight is good as a start but not as an end, as at load.
    const Case cases[] = {
        {"abc", "25:99", "00:00", "120", "09:00", "17:00"},
        {"30", "00:00", "17:00", "30", "00:00", "17:00"},
        {"601", "08:15", "18:30", "120", "08:15", "18:30"},
        {"15", "x", "", "15", "09:00", "17:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        script.Clear();
        open();
        // The text is set without the lost-focus handler, so the bad value reaches the close
        // unchallenged and the exit question is the one box to answer.
        child<QLineEdit>("RefreshPeriod")->setText(QString::fromLatin1(c.period));
        child<QLineEdit>("StartTime")->setText(QString::fromLatin1(c.start));
        child<QLineEdit>("EndTime")->setText(QString::fromLatin1(c.end));
        child<QCheckBox>("Weekends")->setChecked(true);
        close();
        EXPECT_EQ(ini("AutoCheck"), QString::fromLatin1(c.storedPeriod));
        EXPECT_EQ(ini("StartofDay"), QString::fromLatin1(c.storedStart));
        EXPECT_EQ(ini("EndofDay"), QString::fromLatin1(c.storedEnd));
        EXPECT_EQ(ini("IncludeWeekends"), QStringLiteral("1"));
        delete m_window;
    }
}

// Start on an empty table is refused; once a request is logged, Start
// counts again and runs.
TEST_F(MonitorWindowTest, StartOnAnEmptyTableCountsAgain)
{
    open();
    // The requests are counted when the window opens, and at that moment there are none.
    EXPECT_EQ(text("CallsFound"), QStringLiteral("0"));
    script.Answer(ui::Msg::Answer::Ok);
    child<QPushButton>("Startf")->click();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, QStringLiteral("Unable to run escalation process. No calls found to escalate."));
    EXPECT_EQ(script.Messages()[0].title, QStringLiteral("Start Escalation"));
    EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::Exclamation);
    EXPECT_FALSE(m_window->Timer1()->isActive());

    // Added behind the window's back: it still shows 0, and without a fresh count Start would
    // refuse again.
    addRequest(1, At(21, 7));
    child<QPushButton>("Startf")->click();
    // Still the one message from the first try, so the second Start was not refused.
    EXPECT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(text("CallsFound"), QStringLiteral("1"));
    EXPECT_EQ(text("CallsEscalated"), QStringLiteral("1"));
    EXPECT_TRUE(m_window->Timer1()->isActive());
}

TEST_F(MonitorWindowTest, StartScansAndWaitsStopStops)
{
    // At noon the first request is 5 hours old, over its 4, and escalates. The second is one hour
    // old but past its scheduled time, so it gets a schedule alert. The third is due for neither
    // and is just counted as found. That makes two mails.
    addRequest(1, At(21, 7));
    addRequest(2, At(21, 11), At(21, 11, 30));
    addRequest(3, At(21, 11));
    open();
    EXPECT_EQ(text("CallsFound"), QStringLiteral("3"));
    child<QPushButton>("Startf")->click();
    EXPECT_EQ(text("CallsFound"), QStringLiteral("3"));
    EXPECT_EQ(text("CallsEscalated"), QStringLiteral("1"));
    EXPECT_EQ(text("PastScheduled"), QStringLiteral("1"));
    EXPECT_EQ(text("LastRefresh"), QStringLiteral("12:00:00"));
    // Last refresh plus the period of 30 seconds.
    EXPECT_EQ(text("NextRefresh"), QStringLiteral("12:00:30"));
    EXPECT_EQ(text("CurrentStatus"), QStringLiteral("Waiting"));
    EXPECT_EQ(background("CurrentStatus"), QColor(255, 128, 0));
    EXPECT_EQ(child<QProgressBar>("statusline")->format(), QString());
    EXPECT_TRUE(m_window->Timer1()->isActive());
    EXPECT_EQ(m_sender.sent.size(), 2u);

    // A second Start while the timer runs does nothing.
    child<QPushButton>("Startf")->click();
    // A second scan would have shown here, because the request past its scheduled time is alerted
    // again by each scan.
    EXPECT_EQ(m_sender.sent.size(), 2u);

    child<QPushButton>("Stopf")->click();
    EXPECT_EQ(text("CurrentStatus"), QStringLiteral("Stopped"));
    EXPECT_EQ(background("CurrentStatus"), QColor(255, 0, 0));
    EXPECT_EQ(text("NextRefresh"), QString());
    EXPECT_FALSE(m_window->Timer1()->isActive());
}

// A working day that starts at midnight is scanned in the early morning.
TEST_F(MonitorWindowTest, AWorkingDayMayStartAtMidnight)
{
    // From 01:00 to 06:30 is 5.5 hours, over the lead time of 4. With the default start of 09:00
    // the scan would not run at all.
    addRequest(1, At(21, 1));
    m_now = At(21, 6, 30);
    open();
    child<QLineEdit>("StartTime")->setText(QStringLiteral("00:00"));
    child<QPushButton>("Startf")->click();
    EXPECT_EQ(text("LastRefresh"), QStringLiteral("06:30:00"));
    EXPECT_EQ(text("CallsEscalated"), QStringLiteral("1"));
    EXPECT_EQ(text("CurrentStatus"), QStringLiteral("Waiting"));
}

// The timer counts seconds up to the refresh period, then scans once.
TEST_F(MonitorWindowTest, TimerScansOncePerRefreshPeriod)
{
    // This request is past its scheduled time but not over its lead time. Its alert leaves no mark
    // on the row, so each scan sends one more mail and the number of mails tells the number of
    // scans.
    addRequest(1, At(21, 11), At(21, 11, 30));
    open();
    child<QPushButton>("Startf")->click();
    EXPECT_EQ(m_sender.sent.size(), 1u);
    // The clock moves on so that the refresh time shown tells the second scan from the first. The
    // ticks are given by hand and don't depend on the clock.
    m_now = At(21, 12, 1);
    for (int tick = 1; tick < 30; ++tick)
        m_window->OnTick();
    // After 29 ticks nothing has happened; the thirtieth reaches the period and scans.
    EXPECT_EQ(m_sender.sent.size(), 1u);
    m_window->OnTick();
    EXPECT_EQ(m_sender.sent.size(), 2u);
    EXPECT_EQ(text("LastRefresh"), QStringLiteral("12:01:00"));
    EXPECT_TRUE(m_window->Timer1()->isActive());
}

// Outside the working day a scan shows nothing at all; the monitor is
// waiting for its next one, and says so.
TEST_F(MonitorWindowTest, ScanOutsideTheWorkingDayChangesNothingShown)
{
    // At 17:01 this request is ten hours old, so the end of the working day is the one thing that
    // holds it back.
    addRequest(1, At(21, 7));
    m_now = At(21, 17, 1);
    open();
    child<QPushButton>("Startf")->click();
    EXPECT_TRUE(m_window->Timer1()->isActive());
    EXPECT_EQ(text("CurrentStatus"), QStringLiteral("Waiting"));
    EXPECT_EQ(text("LastRefresh"), QString());
    EXPECT_EQ(text("CallsEscalated"), QStringLiteral("0"));
    EXPECT_TRUE(m_sender.sent.empty());
    EXPECT_EQ(scalar("SELECT Priority FROM Current_Requests"), QStringLiteral("1"));
}

// Stop pressed while a scan runs: the scan finishes and the monitor stays
// stopped.
TEST_F(MonitorWindowTest, StopDuringAScanKeepsTheMonitorStopped)
{
    // The sender presses Stop from inside the scan, while the first alert is being sent, which
    // puts the click at a known point without a second thread.
    class StoppingSender : public AlertSender {
    public:
        mail::Status Send(const QString&, const QString&, const QString&) override
        {
            ++sent;
            if (window)
                window->StopClicked();
            return mail::Status::success();
        }
        MainForm* window = nullptr;
        int sent = 0;
    } stopping;
    addRequest(1, At(21, 7));
    addRequest(2, At(21, 7));
    open();
    // This replaces the sender that open() put in; the window pointer can't be set earlier because
    // the window did not exist.
    stopping.window = m_window;
    m_window->UseAlertSender(&stopping);
    child<QPushButton>("Startf")->click();
    // Both alerts went out, so Stop did not cut the scan short. What it must prevent is that the
    // end of the scan sets the state back to Waiting and starts the timer.
    EXPECT_EQ(stopping.sent, 2);
    EXPECT_EQ(text("CurrentStatus"), QStringLiteral("Stopped"));
    EXPECT_EQ(text("NextRefresh"), QString());
    EXPECT_EQ(text("LastRefresh"), QStringLiteral("12:00:00"));
    EXPECT_FALSE(m_window->Timer1()->isActive());
}

// A failed alert is told on the status line, never in a message box.
TEST_F(MonitorWindowTest, FailedAlertShowsOnTheStatusLine)
{
    addRequest(1, At(21, 7));
    m_sender.failFor << QStringLiteral("pat@example.org");
    open();
    child<QPushButton>("Startf")->click();
    // The monitor runs unattended, and a message box would hold up its scans until somebody
    // answered it.
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_EQ(child<QProgressBar>("statusline")->format(),
              QStringLiteral("Alert to pat@example.org not sent: no such mailbox"));
    // The request counts as escalated although its mail did not go out.
    EXPECT_EQ(text("CallsEscalated"), QStringLiteral("1"));
}

TEST_F(MonitorWindowTest, CloseAnsweredNoKeepsTheWindow)
{
    open();
    close(ui::Msg::Answer::No);
    EXPECT_TRUE(m_window->IsLoaded());
    // Settings are written at unload, so after a No the file still has no entry.
    EXPECT_EQ(ini("AutoCheck"), QString());
}

TEST_F(MonitorWindowTest, LoginsRowRemovedOnlyWhenNoOtherSuiteWindowIsOpen)
{
    open();
    // Another window of the suite is registered by hand, so the user is still at work in it and
    // the login row has to outlast the close of the monitor.
    const int desk = ui::WindowRegistry::Register(0, QStringLiteral("Orvane 3.3  [admin]"));
    close();
    EXPECT_EQ(count(QStringLiteral("Logins")), 1);
    ui::WindowRegistry::Unregister(desk);
    // The closed window is deleted before another is opened; open() also makes a new connection,
    // as the first was closed with its window.
    delete m_window;
    open();
    close();
    EXPECT_EQ(count(QStringLiteral("Logins")), 0);
}

TEST_F(MonitorWindowTest, SessionEndIsRefused)
{
    open();
    script.Answer(ui::Msg::Answer::Ok);
    // False refuses the end of the session; the message box has to be answered before the call
    // returns.
    EXPECT_FALSE(m_window->QuerySessionEnd());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].title, QStringLiteral("Shut Down Orvane"));
    EXPECT_EQ(script.Messages()[0].text,
              QStringLiteral("Unable to exit MS Windows with Orvane application modules still runnning.  "
                             "Close the module(s) and then restart this exit process."));
    EXPECT_TRUE(m_window->IsLoaded());
}

// The login window of this program reads DBPath, user, NetUser and
// MailType, and only those.
TEST_F(MonitorWindowTest, LoginReadsThisProgramsSettings)
{
    // The session that SetUp opened is dropped, so that the login starts from the settings file
    // and not from what is already in memory.
    session() = Session{};
    WriteIniValue("Orvane", "DBPath", dataFolder());
    WriteIniValue("Orvane", "user", "fallback");
    WriteIniValue("mail", "MailType", "VIM");
    WriteIniValue("Orvane", "company", "Acme");
    OrvaneLogin* login = StartAlarmsProgram();
    // NetUser is not written yet, so the name comes from user.
    EXPECT_EQ(login->UserIdText(), QStringLiteral("fallback"));
    EXPECT_EQ(login->FolderText(), dataFolder());
    EXPECT_TRUE(UsesVimRoad());
    login->UnloadForm();
    WriteIniValue("Orvane", "NetUser", "alice");
    // The mail type is compared with regard to case: VIM chooses that road, vim does not.
    WriteIniValue("mail", "MailType", "vim");
    login = StartAlarmsProgram();
    // Once NetUser is there it goes before user, which is still in the file.
    EXPECT_EQ(login->UserIdText(), QStringLiteral("alice"));
    EXPECT_FALSE(UsesVimRoad());
    login->UnloadForm();
}

} // namespace
