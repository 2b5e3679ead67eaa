// ovwlbhost: serves the technician web library's pages over HTTP.
//
//   ovwlbhost [--address 127.0.0.1] [--port 8080] [--ini FILE] [--idle-minutes 30]
//
// --port 0 picks a free port. The address and port in use are printed on
// standard output once the host listens; everything else is logged on
// standard error. SIGTERM or SIGINT stops it after the requests in hand.

#include "WebHost.h"

#include "http/HttpServer.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <thread>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: ovwlbhost [--address ADDRESS] [--port PORT] [--ini FILE] [--idle-minutes N]\n");
    return 2;
}

bool number(const char* text, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 65535 * 60)
        return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string address = "127.0.0.1";
    int port = 8080;
    int idleMinutes = 30;
    ovwlbhost::HostOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(arg, "--address") && hasValue)
            address = argv[++i];
        else if (!std::strcmp(arg, "--port") && hasValue) {
            if (!number(argv[++i], port) || port > 65535)
                return usage();
        } else if (!std::strcmp(arg, "--ini") && hasValue)
            options.iniFile = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(arg, "--idle-minutes") && hasValue) {
            if (!number(argv[++i], idleMinutes) || idleMinutes < 1)
                return usage();
        } else
            return usage();
    }
    options.idleLimit = std::chrono::minutes(idleMinutes);

    // The signals go to one watcher thread, blocked in every other.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ovwlbhost::WebHost host(options);
    http::Server server([&host](const http::Request& request) { return host.Handle(request); });
    const int bound = server.Bind(address, port);
    if (bound < 0) {
        ovwlbhost::Log(QStringLiteral("cannot listen on %1 port %2").arg(QString::fromStdString(address)).arg(port));
        return 1;
    }

    std::atomic<bool> done{false};
    std::thread watcher([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        ovwlbhost::Log(QStringLiteral("stopping (signal %1)").arg(signal));
        while (!done) {
            server.Stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    std::printf("ovwlbhost listening on http://%s:%d/\n", address.c_str(), bound);
    std::fflush(stdout);
    ovwlbhost::Log(QStringLiteral("listening on %1:%2").arg(QString::fromStdString(address)).arg(bound));
    const bool served = server.Run();
    done = true;
    // Wake the watcher when Run ended by itself.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    ovwlbhost::Log(QStringLiteral("stopped"));
    return served ? 0 : 1;
}
