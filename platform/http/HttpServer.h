#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace http {

// One HTTP request as a handler sees it.
struct Request {
    std::string method;       // "GET", "POST", ...
    std::string path;         // without the query
    std::string query;        // after "?", undecoded
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string remoteAddress;

    // A header's value by its name, letter case ignored ("" when absent).
    std::string Header(const std::string& name) const;
};

struct Response {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// A small HTTP/1.1 server on cpp-httplib: one handler for every request,
// run on a pool of worker threads (so the handler must be thread-safe).
// Bind, then Run on one thread; Stop from any thread (a signal watcher)
// ends Run after the requests in hand are answered.
class Server {
public:
    using Handler = std::function<Response(const Request&)>;

    explicit Server(Handler handler, int threads = 8);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds to address and port; port 0 picks a free one. The port bound,
    // or -1 when binding failed.
    int Bind(const std::string& address, int port);
    // Serves until Stop; false when it could not serve at all.
    bool Run();
    void Stop();
    bool IsRunning() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace http
