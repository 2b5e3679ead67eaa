#pragma once

#include "PasswordVault.h"
#include "Responder.h"
#include "ResponderParams.h"
#include "ServerMailbox.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTimer;

namespace orvane {

// The server's run cycle with no window, for a server that nobody watches:
// the same settings, start checks, sign-on and 5000 ms passes as the
// server window, with what the window's status panel would show written
// as lines to a log (standard error in OVESvr --headless). Owns the
// Responder, the mailbox and the parameters. One thread.
class HeadlessServer : public QObject {
public:
    using LogSink = std::function<void(const QString& line)>;

    explicit HeadlessServer(LogSink log, QObject* parent = nullptr);
    ~HeadlessServer() override;

    // Opens the database, reads the parameters, checks them and signs on.
    // False, with the reason logged, when the server cannot run.
    bool Start();
    // One pass, and the counters logged when they changed.
    void RunPass();
    // Starts the 5000 ms timer (the first pass runs at once).
    void Run();
    // Ends the pass under way after its current message, then stops: the
    // timer ends, the tables close and the mailbox signs off.
    void RequestStop();
    bool StopRequested() const;
    void Stop();

    Responder& Server() { return *m_server; }
    // Test seam: a mailbox in place of the configured transport.
    void UseMailbox(ServerMailbox* mailbox) { m_override = mailbox; }

private:
    void Log(const QString& line);
    void LogCounters();

    LogSink m_log;
    ResponderParams m_params;
    PasswordVault m_vault;
    TransportMailbox m_transport;
    ServerMailbox* m_override = nullptr;
    class Mailbox;
    std::unique_ptr<Mailbox> m_mailbox;
    std::unique_ptr<Responder> m_server;
    QTimer* m_timer = nullptr;
    bool m_stop = false;
    bool m_running = false;
    std::array<int, 5> m_logged{};
};

// OVESvr --headless: runs until SIGTERM or SIGINT; the exit code is 0 after
// a clean stop, 1 when the server could not start.
int RunHeadless();

} // namespace orvane
