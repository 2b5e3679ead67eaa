/*
 * Runs the monitor as a console process: it checks the arguments, logs in, prepares the options,
 * rules and mail sender, and then scans and waits in turn. A signal only sets a flag, which is
 * read before each scan, between requests and during the wait, so a stop always passes through the
 * closing steps. Options and rules are read once before the loop, so later changes to them count
 * from the next start. The exit code is 2 for wrong arguments, 1 for a failed login and 0 after a
 * normal stop.
 */
#include "alarms/AlarmsProgram.h"

#include "alarms/Alerts.h"
#include "alarms/EscalationScan.h"
#include "alarms/MonitorSettings.h"
#include "common/LoginSession.h"
#include "common/MailSend.h"
#include "common/Session.h"
#include "db/Database.h"
#include "mail/MailConfig.h"
#include "ui/WindowRegistry.h"
#include "db/JetValue.h"

#include <QDateTime>
#include <QTextStream>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

namespace orvane::alarms {

namespace {

// The type that the language standard lets a signal handler write.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    // Nothing more is done here, since logging or closing the database is not allowed inside a
    // signal handler.
    g_stop = 1;
}

QTextStream& Log()
{
    static QTextStream err(stderr);
    // The time is written on every call, so a message must be one chain on a single Log() call.
    err << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) << Qt::flush;
    return err;
}

// The login steps' messages go to the log; a Logins row left by an earlier
// run of the service is taken over, as nobody is there to answer.
class ConsolePrompts : public LoginPrompts {
public:
    void Tell(const QString& title, const QString& text, Icon) override
    {
        // Line breaks become spaces to keep one message on one log line.
        Log() << title << ": " << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
    }
    bool AskYesNo(const QString& title, const QString& text) override
    {
        Log() << title << ": " << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) << " Yes." << Qt::endl;
        return true;
    }
    void FocusField(Field) override {}
};

int Usage()
{
    Log() << "usage: ovalarms --headless --password-file FILE [--once]" << Qt::endl;
    return 2;
}

bool Login(const QString& passwordFile)
{
    ReadDatabasePathSetting();
    ReadUserSettings();
    QByteArray password;
    const mail::Status read = mail::readPasswordFile(passwordFile, password);
    if (!read.ok()) {
        Log() << "Login User: " << read.text << Qt::endl;
        return false;
    }
    ConsolePrompts prompts;
    Session& s = session();
    const LoginEntry entry{s.LoginUserId, QString::fromUtf8(password), s.DatabasePath};
    // The order matters: a wrong password ends the login before a session id is made or LoginUser
    // runs, and the database is opened last.
    if (!CheckUserPassword(entry, prompts))
        return false;
    MakeSessionId();
    if (!LoginUser(prompts))
        return false;
    return OpenAppDatabase(s.DatabasePath, QStringLiteral("Unable to login."), prompts);
}

ScanOptions OptionsFrom(const MonitorSettings& settings)
{
    ScanOptions o;
    // A time that cannot be parsed falls back to 9:00, and the end below to 17:00, the same as the
    // defaults of ScanOptions.
    o.startOfDay = ParseTimeOfDay(settings.startOfDay, true).value_or(QTime(9, 0));
    o.endOfDay = ParseTimeOfDay(settings.endOfDay).value_or(QTime(17, 0));
    // True leaves Saturdays and Sundays out: the gate stops scans on them and the elapsed time
    // drops them.
    o.weekends = settings.includeWeekends;
    // As the window's timer: a period below one second scans at every tick.
    o.refreshPeriod = std::max(settings.refreshPeriod, 1);
    return o;
}

} // namespace

int RunHeadless(const QStringList& arguments)
{
    QString passwordFile;
    bool once = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--headless"))
            continue;
        // A --password-file without a value after it fails the bounds test below and ends in
        // Usage, like an unknown argument.
        if (a == QLatin1String("--once"))
            once = true;
        else if (a == QLatin1String("--password-file") && i + 1 < arguments.size())
            passwordFile = arguments[++i];
        else
            return Usage();
    }
    if (passwordFile.isEmpty())
        return Usage();
    if (!Login(passwordFile))
        return 1;

    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    const auto database = session().AppDatabase;
    const ScanOptions options = OptionsFrom(ReadMonitorSettings());
    const std::vector<PriorityRule> rules = LoadPriorityRules(*database);
    const mail::TransportConfig config = ReadMailTransportConfig();
    std::unique_ptr<AlertSender> sender;
    if (UsesVimRoad()) {
        sender = std::make_unique<VimSender>(config);
    } else {
        // The local session hides the session() function within this branch.
        auto session = std::make_unique<SessionSender>(config);
        // A failure is only logged, because SessionSender::Send signs on again when needed.
        const mail::Status on = session->SignOn();
        if (!on.ok())
            Log() << "Mail sign-on failed, tried again at the first alert: " << on.text << Qt::endl;
        sender = std::move(session);
    }
    Log() << "Monitoring " << DatabaseFile(session().DatabasePath) << " as " << session().LoginUserId << ", "
          << CountOutstandingRequests(*database) << " outstanding requests, every " << options.refreshPeriod
          << " s from " << options.startOfDay.toString(QStringLiteral("hh:mm")) << " to "
          << options.endOfDay.toString(QStringLiteral("hh:mm")) << (options.weekends ? ", weekends left out" : "")
          << Qt::endl;

    ScanHooks hooks;
    // Asked before each request is handled, so the request in hand is finished, with its commit
    // and alerts, before the scan stops.
    hooks.yield = [] { return g_stop == 0; };
    hooks.alertFailed = [](const QString& address, const QString& reason) {
        Log() << "Alert" << (address.isEmpty() ? QString() : QStringLiteral(" to ") + address) << " not sent: " << reason
              << Qt::endl;
    };
    hooks.escalationFailed = [](qint32 requestNo, const QString& reason) {
        Log() << "Request " << requestNo << " not escalated: " << reason << Qt::endl;
    };
    // Passed as a function because a scan reads the time once for its gate, and EscalateRequest
    // reads it afresh for every request it judges.
    const Clock clock = [] { return db::jet::Now(); };
    while (g_stop == 0) {
        const ScanResult result = ScanRequests(*database, rules, options, clock, *sender, hooks);
        // Nothing is logged outside the working day. After a stop part-way the counts cover only
        // the requests handled so far.
        if (result.ran)
            Log() << "Scan: " << result.counts.seen << " outstanding, " << result.counts.escalated << " escalated, "
                  << result.counts.pastScheduled << " past scheduled" << Qt::endl;
        if (once)
            break;
        // Sleeps in steps of one second so that a stop is noticed within about a second, even with
        // a period of 120. The period starts when the scan ends, so a long scan moves the next one
        // back.
        for (int s = 0; s < options.refreshPeriod && g_stop == 0; ++s)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }

    // No window of its own: any suite window still open keeps the row.
    if (ui::WindowRegistry::CountSuiteWindows() == 0)
        DeleteLoginEntry();
    // The cast gives null for a VimSender, which keeps no session between messages.
    if (auto* session = dynamic_cast<SessionSender*>(sender.get()))
        session->SignOff();
    database->Close();
    Log() << "Stopped." << Qt::endl;
    return 0;
}

} // namespace orvane::alarms
