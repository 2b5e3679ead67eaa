#pragma once

#include <QString>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace ovwlbhost {

// What the host keeps for one browser, behind the random token of its
// cookie: the form token that every post must carry, who logged in, and
// the last page shown (for the way back from an error page).
struct HostSession {
    std::string token;       // the cookie's value
    std::string formToken;   // the hidden OVWLBToken of every form
    QString userId;          // empty until a login succeeds
    QString person;          // the user's Personnel name
    QString lastPage;        // the last page body served
    std::chrono::steady_clock::time_point lastUse;
};

// The host's sessions, in memory. A session that has been idle longer than
// the limit is gone; each look-up drops such sessions. Tokens come from
// libsodium's random source (32 bytes, hex). Any thread may call.
class HostSessions {
public:
    using Clock = std::chrono::steady_clock;
    explicit HostSessions(std::chrono::seconds idleLimit);

    // A new session with nobody logged in.
    HostSession Create();
    // The live session of a token, its last use now; nullopt when unknown
    // or expired.
    std::optional<HostSession> Find(const std::string& token);
    // Stores a changed copy (user, person, last page) back.
    void Store(const HostSession& session);
    // A session ends: its token is no longer accepted.
    void Remove(const std::string& token);
    // The same session under new tokens (after a login, so that a token
    // seen before the login is worth nothing after it).
    HostSession Renew(const HostSession& session);

    size_t Count();
    // For tests: moves the clock of every session back by the given time.
    void Age(std::chrono::seconds by);

    // Whether two tokens are equal, in time that does not depend on where
    // they differ.
    static bool SameToken(const std::string& a, const std::string& b);

private:
    void dropExpired(Clock::time_point now);
    static std::string newToken();

    std::chrono::seconds m_idleLimit;
    std::mutex m_mutex;
    std::unordered_map<std::string, HostSession> m_sessions;
};

} // namespace ovwlbhost
