/*
 * Keeps browser sessions in a map keyed by cookie token, under one mutex. Create, Find and Renew
 * return copies, so a caller's changes count only after Store. No timer runs: expired sessions go
 * when Create or Find is called.
 */
#include "HostSessions.h"

#include <sodium.h>

namespace ovwlbhost {

HostSessions::HostSessions(std::chrono::seconds idleLimit) : m_idleLimit(idleLimit)
{
    // A repeated sodium_init returns 1, so only a negative result is a failure.
    if (sodium_init() < 0)
        abort(); // no random source: no session could be safe
}

std::string HostSessions::newToken()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // 32 bytes give 64 hex digits, plus the closing zero: 65.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return std::string(hex);
}

bool HostSessions::SameToken(const std::string& a, const std::string& b)
{
    // sodium_memcmp needs equal lengths, hence the size test first. Two empty tokens do not match.
    return a.size() == b.size() && !a.empty() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The caller must hold m_mutex; locking it here again would deadlock.
void HostSessions::dropExpired(Clock::time_point now)
{
    std::erase_if(m_sessions, [&](const auto& item) { return now - item.second.lastUse > m_idleLimit; });
}

HostSession HostSessions::Create()
{
    HostSession session;
    session.token = newToken();
    session.formToken = newToken();
    session.lastUse = Clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    dropExpired(session.lastUse);
    m_sessions[session.token] = session;
    return session;
}

std::optional<HostSession> HostSessions::Find(const std::string& token)
{
    const auto now = Clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    dropExpired(now);
    auto it = m_sessions.find(token);
    if (token.empty() || it == m_sessions.end())
        return std::nullopt;
    it->second.lastUse = now;
    return it->second;
}

void HostSessions::Store(const HostSession& session)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_sessions.find(session.token);
    // A session removed meanwhile is not brought back by a late Store.
    if (it != m_sessions.end())
        it->second = session;
}

void HostSessions::Remove(const std::string& token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions.erase(token);
}

HostSession HostSessions::Renew(const HostSession& session)
{
    HostSession renewed = session;
    renewed.token = newToken();
    renewed.formToken = newToken();
    renewed.lastUse = Clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Both changes happen under one lock, so no look-up finds both tokens valid.
    m_sessions.erase(session.token);
    m_sessions[renewed.token] = renewed;
    return renewed;
}

size_t HostSessions::Count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions.size();
}

void HostSessions::Age(std::chrono::seconds by)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& item : m_sessions)
        item.second.lastUse -= by;
}

} // namespace ovwlbhost
