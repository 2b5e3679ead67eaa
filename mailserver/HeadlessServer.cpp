/*
 * Runs the mail responder from a Qt event loop with no window. RunHeadless installs the signal
 * handlers, starts a HeadlessServer and enters the loop; from then on a timer calls RunPass, which
 * lets the Responder work through the inbox and logs the counters when they changed. Start must
 * succeed before Run, since passes do nothing until m_running is set. A signal only sets a flag,
 * which StopRequested and a 100 ms timer look at, and the actual shutdown is done in Stop.
 */
#include "HeadlessServer.h"

#include "common/IniManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace orvane {

namespace {

// LogCounters pairs caption i with counter i of RunCounters, so the order here must match the
// Responder's.
const char* const kCounterCaptions[] = {
    "Number of New Requests Logged in Current Session:",
    "Number of Status Updates Processed in Current Session:",
    "Number of Requests Updated in Current Session:",
    "Number of New Activities Logged in Current Session:",
    "Number of New Messages that cannot be processed:",
};

// The type the language standard lets a signal handler write.
volatile std::sig_atomic_t g_stopSignal = 0;

// Logging and Qt calls are not allowed in a signal handler, so the stop itself is left to the
// event loop.
void OnStopSignal(int)
{
    g_stopSignal = 1;
}

} // namespace

// Picks the target at each call, so UseMailbox takes effect even though the Responder was given
// this object in the constructor.
class HeadlessServer::Mailbox : public ServerMailbox {
public:
    explicit Mailbox(HeadlessServer& owner)
        : m_owner(owner)
    {
    }
    ServerMailbox& Target() const
    {
        return m_owner.m_override ? *m_owner.m_override : static_cast<ServerMailbox&>(m_owner.m_transport);
    }
    mail::Status SignOn() override { return Target().SignOn(); }
    void SignOff() override { Target().SignOff(); }
    bool IsSignedOn() const override { return Target().IsSignedOn(); }
    mail::Status FetchUnread(QList<mail::IncomingMessage>& out) override { return Target().FetchUnread(out); }
    mail::Status MarkProcessed(const mail::IncomingMessage& m) override { return Target().MarkProcessed(m); }
    mail::Status Send(const mail::OutgoingMessage& m) override { return Target().Send(m); }
    QString OwnAddress() const override { return Target().OwnAddress(); }
    mail::Status ListUnread(QStringList& ids) override { return Target().ListUnread(ids); }
    ReadOutcome Read(const QString& id, qint64 maxBytes, mail::IncomingMessage& out) override
    {
        return Target().Read(id, maxBytes, out);
    }
    mail::Status MarkRejected(const QString& id) override { return Target().MarkRejected(id); }
    QList<mail::Status> SendAll(const QList<OutgoingMail>& batch) override { return Target().SendAll(batch); }

private:
    HeadlessServer& m_owner;
};

HeadlessServer::HeadlessServer(LogSink log, QObject* parent)
    : QObject(parent)
    , m_log(std::move(log))
    , m_vault(ResponderKeyFile())
    , m_transport({}, {})
    , m_mailbox(std::make_unique<Mailbox>(*this))
{
    Responder::Hooks hooks;
    hooks.stopRequested = [this] { return StopRequested(); };
    hooks.log = [this](const QString& line) { Log(line); };
    // m_server is declared after the mailbox and the parameters it is built on, so it is destroyed
    // before them.
    m_server = std::make_unique<Responder>(*m_mailbox, m_params, hooks);
    m_timer = new QTimer(this);
    m_timer->setInterval(5000);
    connect(m_timer, &QTimer::timeout, this, &HeadlessServer::RunPass);
}

HeadlessServer::~HeadlessServer()
{
    Stop();
}

void HeadlessServer::Log(const QString& line)
{
    if (m_log)
        m_log(line);
}

bool HeadlessServer::Start()
{
    const QString dbPath = ReadIniValue(QStringLiteral("Orvane"), QStringLiteral("DBPath"), QStringLiteral("S"));
    QString cause;
    if (!m_server->OpenServerTables(dbPath, cause)) {
        Log(QStringLiteral("Unable to start auto responder.  ") + cause);
        return false;
    }
    m_params = LoadParameters(ResponderSettings(), m_vault);
    if (m_params.User.isEmpty()) {
        Log(QStringLiteral("Unable to start process.  Use the Set Parameters function to set email user details."));
        return false;
    }
    bool anyHeader = false;
    for (const QString& header : m_params.Header)
        anyHeader = anyHeader || !header.isEmpty();
    if (!anyHeader) {
        Log(QStringLiteral("Unable to start process.  Use the Set Parameters function to define one or more message "
                           "headers."));
        return false;
    }
    // The transport was built with empty settings, so it must be configured before SignOn.
    m_transport.Configure(ServerTransportConfig(m_params.User, dbPath), m_params.Password);
    const mail::Status signedOn = m_mailbox->SignOn();
    if (!signedOn.ok()) {
        Log(QStringLiteral("An error occurred while trying to login to the email system.  ") + signedOn.text);
        Log(QStringLiteral("Stopped"));
        return false;
    }
    // Set last: until here Stop does nothing and RunPass returns at once.
    m_running = true;
    Log(QStringLiteral("Running"));
    return true;
}

void HeadlessServer::RunPass()
{
    if (!m_running)
        return;
    m_server->ProcessInbox();
    // Logged before the stop test, so the counts of a last pass come out ahead of "Stopped.".
    LogCounters();
    if (StopRequested())
        Stop();
}

void HeadlessServer::LogCounters()
{
    const auto& counters = m_server->RunCounters();
    // m_logged starts at zeros, so passes that change nothing leave no line.
    if (counters == m_logged)
        return;
    m_logged = counters;
    QStringList parts;
    for (int i = 0; i < 5; ++i)
        parts << QString::fromLatin1(kCounterCaptions[i]) + QLatin1Char(' ') + QString::number(counters[i]);
    Log(parts.join(QStringLiteral("  ")));
}

void HeadlessServer::Run()
{
    m_timer->start();
    // The timer first fires after 5000 ms; this zero-delay shot makes the first pass as soon as
    // the event loop runs.
    QTimer::singleShot(0, this, &HeadlessServer::RunPass);
}

void HeadlessServer::RequestStop()
{
    m_stop = true;
    // Outside a pass the stop is at once; inside one, after its message.
    if (!m_server->InPass())
        Stop();
}

// The signal flag is read here directly because the 100 ms timer may not get to fire while a pass
// holds the thread.
bool HeadlessServer::StopRequested() const
{
    return m_stop || g_stopSignal != 0;
}

void HeadlessServer::Stop()
{
    if (!m_running)
        return;
    // Cleared first, so the destructor or a later watch tick finds nothing left to stop and
    // "Stopped." is logged once.
    m_running = false;
    m_timer->stop();
    m_server->CloseServerTables();
    m_mailbox->SignOff();
    Log(QStringLiteral("Stopped."));
    if (QCoreApplication::instance())
        QCoreApplication::quit();
}

int RunHeadless()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // A hang-up (the terminal or the service manager going away) stops it
    // the same way; it has no settings to read again while it runs.
    ::sigaction(SIGHUP, &action, nullptr);

    HeadlessServer server([](const QString& line) {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        std::fprintf(stderr, "%s %s\n", qPrintable(stamp), qPrintable(line));
        std::fflush(stderr);
    });
    if (!server.Start())
        return 1;
    // A signal only sets a flag; this looks at it between passes.
    QTimer watch;
    // The watch timer is declared after server, so it is destroyed first and its lambda does not
    // outlive the server it refers to.
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, &server, [&server] {
        if (g_stopSignal)
            server.RequestStop();
    });
    watch.start();
    server.Run();
    QCoreApplication::exec();
    return 0;
}

} // namespace orvane
