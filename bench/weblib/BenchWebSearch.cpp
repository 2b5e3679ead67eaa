// Figures for the technician's searches: the solution search over
// 1,000,000 known solutions (as many completed requests made into
// solutions) and the inventory search over 100,000 items, each served by
// the host over loopback to one logged-in client; p50/p99 latency of a key
// criterion and of a "%...%" criterion that reads every row. Beside each,
// the same statement on raw SQLite. The database is built once under the
// temporary folder orvane-bench-websearch and reused.
//
//   ./bench_websearch [requests-per-search]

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
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The criteria in kSearches rely on these counts: solution 654321 and case 65432 must lie within
// kSolutions, items 54321 and 5432 within kItems, or the searches find nothing and the run stops.
constexpr int kSolutions = 1000000;
constexpr int kItems = 100000;

QString folder()
{
    return QDir::temp().filePath(QStringLiteral("orvane-bench-websearch"));
}

// Builds the database unless the marker file "built" exists. The marker is created last, after the
// commit and Close, so an interrupted build leaves none and the next run wipes the folder and
// starts again. A change to the rows or counts below takes effect only once the marker or the
// folder is deleted.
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
    d->Execute(QStringLiteral("INSERT INTO System_Users (UserId, UserPassword, UserName, TablesAccess) VALUES ('tech', ?, 'Tech', 0)"),
               {orvane::HashPassword(QStringLiteral("bench"))});
    d->Execute(QStringLiteral("INSERT INTO Personnel (Name, WorkGroup, UserId) VALUES ('Tech One', 'DESKTOP', 'tech')"));
    const char* systems[] = {"HW", "SW", "NET", "MAIL"};
    const char* departments[] = {"FIN", "HR", "IT", "OPS", "SALES"};
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0));
    // One transaction spans both loops; otherwise SQLite would commit each of the 1,100,000
    // inserts on its own, which is far slower.
    d->BeginTrans();
    // Every value derives from n, so each build holds the same rows. For n = 654321 the system is
    // SW (remainder 1), the floor 3 and the tray 1; DateAdded moves on one minute per row.
    for (int n = 1; n <= kSolutions; ++n)
        d->Execute(QStringLiteral("INSERT INTO Solutions (SolutionId, DateAdded, System, Description, Resolution) VALUES (?, ?, ?, ?, ?)"),
                   {n, start.addSecs(n * 60), QString::fromLatin1(systems[n % 4]),
                    QStringLiteral("Case %1: the printer on floor %2 shows a paper jam").arg(n).arg(n % 9),
                    QStringLiteral("Cleared the paper path and reseated tray %1").arg(n % 3 + 1)});
    // The number is padded to six digits, so 54321 becomes PC-054321, the key searched below, and
    // text order equals number order up to kItems.
    for (int n = 1; n <= kItems; ++n)
        d->Execute(QStringLiteral("INSERT INTO Items (ItemId, Description, Department, Location) VALUES (?, ?, ?, 'HQ')"),
                   {QStringLiteral("PC-%1").arg(n, 6, 10, QLatin1Char('0')), QStringLiteral("Desktop %1 of floor %2").arg(n).arg(n % 9),
                    QString::fromLatin1(departments[n % 5])});
    d->CommitTrans();
    d->Close();
    QFile f(done);
    f.open(QIODevice::WriteOnly);
}

struct Figures {
    double p50 = 0;
    double p99 = 0;
};

// Sorts the caller's samples in place and needs at least one. With 50 samples p50 is index 25 and
// p99 index 49, so up to 100 samples p99 is simply the slowest request.
Figures figures(std::vector<double>& ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

void print(const char* what, Figures f)
{
    std::printf("%-62s p50 %8.3f ms   p99 %8.3f ms\n", what, f.p50, f.p99);
}

// Matches the hidden field exactly as the page writes it, with single quotes and name before
// value. A page without the field yields an empty string, which the request loop tests for.
std::string tokenOf(const std::string& body)
{
    static const QRegularExpression re(QStringLiteral("name='OVWLBToken' value='([0-9a-f]+)'"));
    return re.match(QString::fromStdString(body)).captured(1).toStdString();
}

// Escapes a criterion for a form body: "%case 65432:%" becomes "%25case%2065432%3A%25", so the
// wildcards arrive as percent signs instead of starting an escape.
std::string encoded(const char* text)
{
    return QUrl::toPercentEncoding(QString::fromUtf8(text)).toStdString();
}

// One search in its two forms: field and typed go into the web form, where a key criterion carries
// a leading "=", while rawValue is bound to rawSql without it. The flag inventory picks the button
// that is posted.
struct Search {
    const char* what;
    const char* field;
    const char* typed;
    bool inventory;
    const char* rawSql;     // the same search on raw SQLite
    const char* rawValue;
    const char* expect;     // text the page must hold
};

// Each criterion matches exactly one row. The colon in "case 65432:" keeps out 654320 to 654329,
// and the " of" after 5432 keeps out 54320 and its like.
const Search kSearches[] = {
    {"solutions, SolutionId =654321 (key), 1,000,000 rows", "SolutionId", "=654321", false,
     "SELECT SolutionId, System, Description FROM Solutions WHERE SolutionId = ? ORDER BY SolutionId DESC", "654321",
     "1 solutions in current list."},
    {"solutions, Description %case 65432:% (every row read)", "Description", "%case 65432:%", false,
     "SELECT SolutionId, System, Description FROM Solutions WHERE Description LIKE ? ORDER BY SolutionId DESC", "%case 65432:%",
     "1 solutions in current list."},
    {"inventory, ItemId =PC-054321 (key), 100,000 rows", "ItemId", "=PC-054321", true,
     "SELECT ItemId, Department, Location, Description FROM Items WHERE ItemId = ? ORDER BY ItemId", "PC-054321",
     "1 items in current list."},
    {"inventory, Description %desktop 5432 of% (every row read)", "Description", "%desktop 5432 of%", true,
     "SELECT ItemId, Department, Location, Description FROM Items WHERE Description LIKE ? ORDER BY ItemId", "%desktop 5432 of%",
     "1 items in current list."},
};

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 50;
    build();
    const QString dbFile = folder() + QStringLiteral("/orvane3.mdb");
    const QString ini = folder() + QStringLiteral("/OVWLB.INI");
    ovwlb::WebSettings settings(ini);
    auto set = [&](const char* key, const char* value) {
        settings.WriteIniValue(QStringLiteral("Settings"), QString::fromLatin1(key), QString::fromLatin1(value));
    };
    // The settings are written before the host is created on the same file. The two Search entries
    // include the fields posted by kSearches, and the two List entries name the same columns as
    // the raw statements, so both sides fetch like data.
    settings.WriteIniValue(QStringLiteral("Settings"), QStringLiteral("DBPath"), dbFile);
    set("SearchSolutions", "Description,SolutionId,System");
    set("SolutionsList", "SolutionId, System, Description");
    set("SearchInventory", "ItemId,Department,Description");
    set("InventoryList", "ItemId, Department, Location, Description");

    sqlite3* raw = nullptr;
    sqlite3_open_v2(dbFile.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // SQLite refuses to load extensions until this is switched on for the connection.
    sqlite3_enable_load_extension(raw, 1);
    char* error = nullptr;
    if (sqlite3_load_extension(raw, ORVANE_JETTEXT_PATH, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "cannot load the text order: %s\n", error ? error : "?");
        return 1;
    }

    ovwlbhost::HostOptions options;
    options.iniFile = ini;
    ovwlbhost::WebHost host(options);
    http::Server server([&host](const http::Request& r) { return host.Handle(r); }, 2);
    // Port 0 lets the system pick a free port; the client needs the number returned here.
    const int port = server.Bind("127.0.0.1", 0);
    std::thread serving([&] { server.Run(); });
    while (!server.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    // Keeping one connection open leaves connection setup out of most samples, and no-delay stops
    // small packets from being held back and counted as latency.
    client.set_tcp_nodelay(true);
    // The first page supplies the cookie and token that the login must send back. The login answer
    // then supplies the pair used by the searches. Cutting at the semicolon drops the cookie's
    // attributes and keeps name=value.
    auto first = client.Get("/");
    std::string cookie = first->get_header_value("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    auto in = client.Post("/", {{"Cookie", cookie}},
                          "txtUserID=tech&txtPassword=bench&OVWLBCommand=Login&OVWLBToken=" + tokenOf(first->body),
                          "application/x-www-form-urlencoded");
    cookie = in->get_header_value("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    std::string token = tokenOf(in->body);

    for (const Search& s : kSearches) {
        {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(raw, s.rawSql, -1, &st, nullptr);
            std::vector<double> ms;
            for (int i = 0; i < runs; ++i) {
                // The sample covers binding, stepping and reading every column as text, but not
                // the prepare. The reset must come before the next round's bind, which SQLite
                // rejects on a statement still in progress.
                const auto a = Clock::now();
                sqlite3_bind_text(st, 1, s.rawValue, -1, SQLITE_TRANSIENT);
                while (sqlite3_step(st) == SQLITE_ROW)
                    for (int c = 0; c < sqlite3_column_count(st); ++c)
                        (void)sqlite3_column_text(st, c);
                sqlite3_reset(st);
                ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
            }
            sqlite3_finalize(st);
            print((std::string("raw SQLite: ") + s.what).c_str(), figures(ms));
        }
        std::vector<double> ms;
        const std::string button = s.inventory ? "Search+Inventory+Now" : "Search+Solutions+Now";
        for (int i = 0; i < runs; ++i) {
            // The body is assembled before the clock starts, and the answer is checked after it
            // stops, so neither adds to the latency.
            const std::string body = std::string(s.field) + "=" + encoded(s.typed) + "&OVWLBCommand=" + button + "&OVWLBToken=" + token;
            const auto a = Clock::now();
            auto r = client.Post("/", {{"Cookie", cookie}}, body, "application/x-www-form-urlencoded");
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
            if (!r || r->status != 200 || r->body.find(s.expect) == std::string::npos) {
                std::fprintf(stderr, "bad answer for %s:\n%s\n", s.what, r ? r->body.substr(0, 2000).c_str() : "(none)");
                return 1;
            }
            // The next request sends the token of the latest page; an answer without one keeps the
            // token in hand.
            token = tokenOf(r->body).empty() ? token : tokenOf(r->body);
        }
        print((std::string("HTTP: ") + s.what).c_str(), figures(ms));
    }
    sqlite3_close(raw);
    // Stop comes before join, because the thread ends only when Run returns.
    server.Stop();
    serving.join();
    return 0;
}
