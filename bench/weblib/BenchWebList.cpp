// Figures for the technician web pages: the request list of one technician
// (100 of 20,000 outstanding requests, 200 technicians) served by the host
// over loopback to 8 clients at once, each with its own login; requests per
// second and p50/p99 latency; then the request page (every column) and
// "Save Request" with the list that follows it, each client on a request
// of its own. Beside them the list's statement on raw SQLite and the
// library's RunCommand alone. The database is built once under the
// temporary folder orvane-bench-weblib and reused.
//
//   ./bench_weblib [requests-per-client]

#include "WebHost.h"

#include "common/PasswordHash.h"
#include "common/Schema.h"
#include "db/Database.h"
#include "http/HttpServer.h"
#include "weblib/OVWLBSession.h"

#include <httplib.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// 20,000 requests over 200 technicians give 100 each. The clients look for that 100 in the answer,
// so the two numbers have to keep this ratio.
constexpr int kRequests = 20000;
constexpr int kTechnicians = 200;
constexpr int kClients = 8;
// Goes into the ini file as the page's list and into the raw statement, whose reading loop runs
// over exactly these 5 columns.
const char* const kColumns = "RequestNo, Requested, Priority, Status, Description";

QString folder()
{
    return QDir::temp().filePath(QStringLiteral("orvane-bench-weblib"));
}

QString person(int i)
{
    return QStringLiteral("Technician %1").arg(i, 3, 10, QLatin1Char('0'));
}

// Fills the file once and marks it built at the very end. Without the mark, a half-filled folder
// from a broken-off run is deleted first.
void build()
{
    const QString done = folder() + QStringLiteral("/built");
    if (QFile::exists(done))
        return;
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    db::Database::Options o;
    o.create = true;
    auto d = db::Database::Open(folder() + QStringLiteral("/orvane3.mdb"), o);
    orvane::schema::CreateMissingTables(*d, orvane::schema::SharedTables());
    const QString hash = orvane::HashPassword(QStringLiteral("bench"));
    d->BeginTrans();
    for (int t = 1; t <= kTechnicians; ++t) {
        const QString user = QStringLiteral("tech%1").arg(t, 3, 10, QLatin1Char('0'));
        d->Execute(QStringLiteral("INSERT INTO System_Users (UserId, UserPassword, UserName, TablesAccess) VALUES (?, ?, ?, 0)"),
                   {user, hash, person(t)});
        d->Execute(QStringLiteral("INSERT INTO Personnel (Name, WorkGroup, UserId) VALUES (?, 'DESKTOP', ?)"), {person(t), user});
    }
    const char* priorities[] = {"1-URGENT", "2-HIGH", "3-NORMAL", "4-LOW"};
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    // n % 200 + 1 picks the technician, so requests 200, 400 and so on up to 20000 go to
    // technician 001, and request 1 goes to 002. Requests are 10 minutes apart: number 6 is dated
    // 09:00 on the first day.
    for (int n = 1; n <= kRequests; ++n)
        d->Execute(QStringLiteral("INSERT INTO Current_Requests (RequestNo, Requested, RequestType, Priority, Status, Description, "
                                  "UserId, Personnel, WorkGroup) VALUES (?, ?, 'FAULT', ?, 'OPEN', ?, 'user', ?, 'DESKTOP')"),
                   {n, start.addSecs(n * 600), QString::fromLatin1(priorities[n % 4]),
                    QStringLiteral("Request %1: the printer on floor %2 shows a paper jam").arg(n).arg(n % 7),
                    person(n % kTechnicians + 1)});
    d->CommitTrans();
    d->Close();
    QFile f(done);
    f.open(QIODevice::WriteOnly);
}

struct Figures {
    // Comes from the elapsed time and not from the latencies, so clients working at once raise it.
    double perSecond = 0;
    double p50 = 0;
    double p99 = 0;
};

// Sorts ms in place and needs at least one entry. With 2,000 entries p50 is the one at index 1000
// and p99 the one at index 1980, read straight from the sorted list without interpolation.
Figures figures(std::vector<double>& ms, double seconds)
{
    std::sort(ms.begin(), ms.end());
    Figures f;
    f.perSecond = ms.size() / seconds;
    f.p50 = ms[ms.size() / 2];
    f.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    return f;
}

void print(const char* what, const Figures& f)
{
    std::printf("%-52s %9.0f /s   p50 %7.3f ms   p99 %7.3f ms\n", what, f.perSecond, f.p50, f.p99);
}

// One client's own login over HTTP: its cookie and form token.
struct Login {
    std::string cookie;
    std::string token;
};

std::string tokenOf(const std::string& body)
{
    // Expects single quotes and lower-case hex digits; without a match the result is an empty
    // string.
    static const QRegularExpression re(QStringLiteral("name='OVWLBToken' value='([0-9a-f]+)'"));
    return re.match(QString::fromStdString(body)).captured(1).toStdString();
}

Login login(int port, const std::string& user)
{
    // Needs a server that is already answering. The GET supplies a cookie and a form token, the
    // POST sends both with the user and password, and the caller gets the cookie and token from
    // the answer to that POST.
    httplib::Client c("127.0.0.1", port);
    auto start = c.Get("/");
    Login l;
    const std::string set = start->get_header_value("Set-Cookie");
    // Cuts the attributes off: a header of the form name=value; Path=/ leaves name=value. Without
    // a semicolon the whole header stays.
    l.cookie = set.substr(0, set.find(';'));
    auto in = c.Post("/", {{"Cookie", l.cookie}},
                     "txtUserID=" + user + "&txtPassword=bench&OVWLBCommand=Login&OVWLBToken=" + tokenOf(start->body),
                     "application/x-www-form-urlencoded");
    const std::string renewed = in->get_header_value("Set-Cookie");
    l.cookie = renewed.substr(0, renewed.find(';'));
    l.token = tokenOf(in->body);
    return l;
}

} // namespace

int main(int argc, char** argv)
{
    // Some figures use a half or a quarter of this number, and figures() needs a sample, so it has
    // to be at least 4. The default of 2,000 gives 1,000 and 500 rounds there.
    const int perClient = argc > 1 ? std::atoi(argv[1]) : 2000;
    build();
    const QString dbFile = folder() + QStringLiteral("/orvane3.mdb");
    const QString ini = folder() + QStringLiteral("/OVWLB.INI");
    ovwlb::WebSettings settings(ini);
    // Both values are written on each run, before the library session and the host are set up, so
    // that these work on this database and column list.
    settings.WriteIniValue(QStringLiteral("Settings"), QStringLiteral("DBPath"), dbFile);
    settings.WriteIniValue(QStringLiteral("Settings"), QStringLiteral("RequestList"), QString::fromLatin1(kColumns));

    // Raw SQLite: the statement alone, one connection kept open.
    {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(dbFile.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        // The layer's text order, so that the statement reads the index.
        sqlite3_enable_load_extension(raw, 1);
        char* error = nullptr;
        // Has to come before the prepare, which needs the text order. The message pointer can stay
        // null on failure, hence the fallback text.
        if (sqlite3_load_extension(raw, ORVANE_JETTEXT_PATH, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "cannot load the text order: %s\n", error ? error : "?");
            return 1;
        }
        sqlite3_stmt* s = nullptr;
        const std::string sql = std::string("SELECT ") + kColumns
            + " FROM Current_Requests WHERE Personnel = ? ORDER BY RequestNo";
        sqlite3_prepare_v2(raw, sql.c_str(), -1, &s, nullptr);
        std::vector<double> ms;
        const auto t0 = Clock::now();
        for (int i = 0; i < perClient; ++i) {
            const auto a = Clock::now();
            const std::string who = person(1).toStdString();
            sqlite3_bind_text(s, 1, who.c_str(), -1, SQLITE_TRANSIENT);
            int rows = 0;
            while (sqlite3_step(s) == SQLITE_ROW) {
                // Fetching the columns as text makes SQLite read and convert them; stepping alone
                // would leave that cost out.
                for (int c = 0; c < 5; ++c)
                    (void)sqlite3_column_text(s, c);
                ++rows;
            }
            sqlite3_reset(s);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        }
        print("raw SQLite, the list's statement, 1 thread", figures(ms, std::chrono::duration<double>(Clock::now() - t0).count()));
        sqlite3_finalize(s);
        sqlite3_close(raw);
    }

    // The library alone: one RunCommand("SHOW LIST") per page, 1 thread.
    {
        std::vector<double> ms;
        const auto t0 = Clock::now();
        for (int i = 0; i < perClient / 4; ++i) {
            const auto a = Clock::now();
            // The session is made anew for each round, so the cost of setting it up is in the
            // figure.
            ovwlb::OVWLBSession session(settings);
            QString word = QStringLiteral("SHOW LIST");
            ovwlb::CommandParam p1(person(1)), p2;
            if (!session.RunCommand(word, p1, p2)) {
                std::fprintf(stderr, "SHOW LIST failed: %s\n", qPrintable(session.ErrorDescription()));
                return 1;
            }
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        }
        print("library RunCommand SHOW LIST, 1 thread", figures(ms, std::chrono::duration<double>(Clock::now() - t0).count()));
    }

    ovwlbhost::HostOptions options;
    options.iniFile = ini;
    ovwlbhost::WebHost host(options);
    http::Server server([&host](const http::Request& r) { return host.Handle(r); }, kClients);
    // Port 0 lets the system choose a free port, and Bind returns the one to connect to.
    const int port = server.Bind("127.0.0.1", 0);
    // Run occupies its thread while serving, so it gets one of its own; the loop below waits for
    // it because the logins need a server that answers.
    std::thread serving([&] { server.Run(); });
    while (!server.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    std::vector<Login> logins;
    // The clients share the account but log in one after another, before the clock starts, so each
    // has its own cookie and token.
    for (int c = 0; c < kClients; ++c)
        logins.push_back(login(port, "tech001"));
    // One list per client, so the threads append without a lock; they are read after the joins.
    std::vector<std::vector<double>> each(kClients);
    size_t bytes = 0;
    const auto t0 = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // c is captured by value because the loop goes on changing it while the thread runs.
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            // The connection is kept over the rounds and small packets go out at once, so neither
            // new connections nor Nagle's algorithm shape the latencies.
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            const std::string body = "sortrequests=Priority&OVWLBCommand=Sort+List+Now&OVWLBToken=" + logins[c].token;
            for (int i = 0; i < perClient; ++i) {
                const auto a = Clock::now();
                auto r = client.Post("/", {{"Cookie", logins[c].cookie}}, body, "application/x-www-form-urlencoded");
                // Taken before the answer is checked, so the search through the page counts in the
                // elapsed time but not in the latency.
                each[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
                if (!r || r->status != 200 || r->body.find("100 allocated requests") == std::string::npos) {
                    std::fprintf(stderr, "bad answer\n");
                    std::exit(1);
                }
                if (c == 0 && i == 0)
                    bytes = r->body.size();
            }
        });
    }
    for (auto& t : clients)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // The percentiles are taken over the samples of the 8 clients together, 16,000 at the default,
    // and not averaged from separate ones.
    std::vector<double> all;
    for (auto& v : each)
        all.insert(all.end(), v.begin(), v.end());
    print("HTTP Sort List Now (100 rows), 8 clients, loopback", figures(all, seconds));
    std::printf("page size %zu bytes, %d requests per client\n", bytes, perClient);

    // The request page (every column, 13 drop-downs) and Save Request: each
    // client works on a request of its own among the technician's.
    auto timed = [&](const char* what, int rounds, bool saving) {
        std::vector<std::vector<double>> times(kClients);
        const auto start = Clock::now();
        std::vector<std::thread> workers;
        for (int c = 0; c < kClients; ++c) {
            workers.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", port);
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                // Client 0 takes request 200 and client 7 request 1600. They differ, so no
                // client's save changes the row whose stamp another one holds.
                const int request = kTechnicians * (c + 1);   // allocated to technician 001
                const std::string show = "OVWLBCommand=" + std::to_string(request) + "&OVWLBToken=" + logins[c].token;
                static const QRegularExpression stampRe(QStringLiteral("name=OVWLBRowStamp value='([0-9a-f]+)'"));
                const char* priorities[] = {"1-URGENT", "2-HIGH", "3-NORMAL", "4-LOW"};
                for (int i = 0; i < rounds; ++i) {
                    auto a = Clock::now();
                    auto page = client.Post("/", {{"Cookie", logins[c].cookie}}, show, "application/x-www-form-urlencoded");
                    if (!page || page->body.find("OVWLBRowStamp") == std::string::npos) {
                        std::fprintf(stderr, "bad request page\n");
                        std::exit(1);
                    }
                    if (saving) {
                        // Read from the page just fetched, so the save goes out with the row's
                        // present stamp and not with one from before the last round's save.
                        const std::string stamp = stampRe.match(QString::fromStdString(page->body)).captured(1).toStdString();
                        const std::string body = "requestno=" + std::to_string(request) + "&OVWLBRowStamp=" + stamp
                            + "&Priority=" + priorities[i % 4] + "&Location=&Description=Request+" + std::to_string(request)
                            + "&OVWLBCommand=Save+Request&OVWLBToken=" + logins[c].token;
                        // Restarts the clock, so the latency is that of the save and the list it
                        // returns. The rate still covers the page fetch before it, since the
                        // elapsed time spans whole rounds.
                        a = Clock::now();
                        auto saved = client.Post("/", {{"Cookie", logins[c].cookie}}, body, "application/x-www-form-urlencoded");
                        if (!saved || saved->body.find("allocated requests in current list") == std::string::npos) {
                            std::fprintf(stderr, "save failed: %s\n", saved ? saved->body.substr(0, 400).c_str() : "no answer");
                            std::exit(1);
                        }
                    }
                    times[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
                }
            });
        }
        for (auto& t : workers)
            t.join();
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        std::vector<double> merged;
        for (auto& v : times)
            merged.insert(merged.end(), v.begin(), v.end());
        print(what, figures(merged, spent));
    };
    timed("HTTP Show Request (every column), 8 clients", perClient / 2, false);
    timed("HTTP Save Request (+ its list), 8 clients", perClient / 4, true);
    // Stop has to come before join, which waits for Run to return, and the thread must be joined
    // before its object is destroyed.
    server.Stop();
    serving.join();
    return 0;
}
