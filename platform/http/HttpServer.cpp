/*
 * Puts one handler behind httplib: GET and POST requests go through catch-all routes to serve,
 * which copies each into a Request, calls the handler and copies its Response back. Bind has to
 * succeed before Run, which blocks until Stop is called from elsewhere. The handler runs on the
 * pool's threads, several at once, so it must guard any state it shares.
 */
#include "http/HttpServer.h"

#include <httplib.h>

#include <strings.h>

namespace http {

std::string Request::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return std::string();
}

struct Server::Impl {
    httplib::Server server;
    Handler handler;
};

namespace {

void serve(const Server::Handler& handler, const httplib::Request& in, httplib::Response& out)
{
    Request request;
    request.method = in.method;
    request.path = in.path;
    // The query is cut from the raw target, so its escapes are intact for a parser that splits
    // before decoding: "/a?x=%26" gives "x=%26".
    const auto q = in.target.find('?');
    if (q != std::string::npos)
        request.query = in.target.substr(q + 1);
    request.body = in.body;
    request.remoteAddress = in.remote_addr;
    for (const auto& [key, value] : in.headers)
        request.headers.emplace_back(key, value);
    const Response response = handler(request);
    out.status = response.status;
    // set_header adds rather than replaces, so a repeated name such as Set-Cookie is sent once per
    // entry.
    for (const auto& [key, value] : response.headers)
        out.set_header(key.c_str(), value);
    out.set_content(response.body, response.contentType.c_str());
}

} // namespace

Server::Server(Handler handler, int threads) : m_impl(std::make_unique<Impl>())
{
    m_impl->handler = std::move(handler);
    // httplib takes ownership of the pool and deletes it.
    m_impl->server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // The pages post small forms; anything larger is refused unread.
    m_impl->server.set_payload_max_length(1 << 20);
    m_impl->server.set_keep_alive_max_count(1000);
    // A page goes out in several writes: without this the peer's delayed
    // acknowledgement holds each answer back for tens of milliseconds.
    m_impl->server.set_tcp_nodelay(true);
    auto run = [this](const httplib::Request& in, httplib::Response& out) { serve(m_impl->handler, in, out); };
    m_impl->server.Get(".*", run);
    m_impl->server.Post(".*", run);
}

Server::~Server()
{
    Stop();
}

int Server::Bind(const std::string& address, int port)
{
    // Port 0 lets the system choose a free port; either way the result is the bound port, or -1 on
    // failure.
    if (port == 0)
        return m_impl->server.bind_to_any_port(address.c_str());
    return m_impl->server.bind_to_port(address.c_str(), port) ? port : -1;
}

bool Server::Run()
{
    return m_impl->server.listen_after_bind();
}

void Server::Stop()
{
    m_impl->server.stop();
}

bool Server::IsRunning() const
{
    return m_impl->server.is_running();
}

} // namespace http
