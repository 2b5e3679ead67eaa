#pragma once

#include "HostSessions.h"

#include "http/HttpServer.h"
#include "weblib/RequestObject.h"
#include "weblib/WebSettings.h"

#include <QString>
#include <chrono>

namespace ovwlbhost {

struct HostOptions {
    QString iniFile;                                  // OVWLB.INI to use; empty: its default place
    std::chrono::seconds idleLimit{30 * 60};          // a session idle this long ends
};

// The host page of the web library: for every HTTP request it finds the
// browser's server-side session, checks the form token, turns the pressed
// button into a command word and its parameters, runs one OVWLBSession and
// writes the page body inside a form of its own. Who is logged in comes
// from the session only: the posted OVWLBCurrentUser and
// OVWLBCurrentPerson are replaced by the session's before the library
// sees the form. Handle is called by the server's worker threads at once.
class WebHost {
public:
    explicit WebHost(const HostOptions& options);

    http::Response Handle(const http::Request& request);

    HostSessions& Sessions() { return m_sessions; }

    // What a pressed button stands for: the command word and the
    // parameters of the library's command table. p1 may point at form.
    struct Command {
        QString word;
        ovwlb::CommandParam p1;
        ovwlb::CommandParam p2;
    };
    static Command MapButton(const QString& button, const ovwlb::RequestObject& form, const QString& person,
                             const QString& userId);

    // The text of a failure that the browser may see: the same for an
    // unknown user and a wrong password, and without the database's path,
    // a database's own error text or a trace line.
    static QString BrowserMessage(const QString& word, const QString& errorDescription, const QString& dbPath);

    static constexpr const char* kCookieName = "OVWLBSession";

private:
    http::Response get(const http::Request& request);
    http::Response post(const http::Request& request);
    http::Response frame(const HostSession& session, const QString& body, int status = 200,
                         bool newCookie = false) const;
    QString errorPage(const QString& message, const ovwlb::RequestObject* typed) const;
    // Runs a command on a new library object; on success stores the page as
    // the session's last one.
    // typed is the posted form, kept on an error page for its way back.
    http::Response run(HostSession session, Command command, bool newCookie,
                       const ovwlb::RequestObject* typed = nullptr);

    ovwlb::WebSettings m_settings;
    HostSessions m_sessions;
};

// One line on standard error, with the time; any thread.
void Log(const QString& line);

} // namespace ovwlbhost
