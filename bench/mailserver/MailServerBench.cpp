// New requests from mail per second, on a database that already holds
// 20,000 outstanding requests, through a real Maildir inbox with
// confirmations on and off; and the resident memory of one pass over
// 20,000 mail files. Run by hand (from a folder on a real disk: the
// mailboxes are made under the current folder):
//   cmake -DORVANE_BENCH=ON ... && ninja bench_mailserver && ./bench/mailserver/bench_mailserver
#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "mailserver/Responder.h"
#include "mailserver/ServerMailbox.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <unistd.h>
#include <string>

namespace {

// One address serves as the recipient of the mails, the name of the inbox folder under MailRoot(),
// the transport's address and the responder's User. Deliver(), Config() and Params() must agree on
// it, or the mails land in a folder that the mailbox under test does not read.
const QString kOwn = QStringLiteral("helpdesk@example.org");

struct World {
    // Declared before the database, so it is destroyed after it: the folder is removed only once
    // this struct has let go of its handle on the database file inside.
    QTemporaryDir dir{QDir::currentPath() + QStringLiteral("/mailbench-XXXXXX")};
    std::shared_ptr<db::Database> database;

    // Seeds 200 users and 20,000 requests. The addresses user0 to user199 are the ones that
    // Deliver() writes as senders, so every mail comes from a user in the table.
    World()
    {
        db::Database::Options options;
        options.create = true;
        database = db::Database::Open(orvane::DatabaseFile(dir.path()), options);
        orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
        // One transaction around all the inserts, so that SQLite commits once instead of more than
        // 20,000 times.
        db::Transaction tx(*database);
        for (int u = 0; u < 200; ++u)
            database->Execute(QStringLiteral("INSERT INTO Users (UserId, UserName, Department, MailAddress) "
                                             "VALUES (?, ?, 'IT', ?)"),
                              {QStringLiteral("user%1").arg(u), QStringLiteral("User %1").arg(u),
                               QStringLiteral("user%1@example.org").arg(u)});
        const QDateTime when(QDate(2024, 1, 1), QTime(9, 0));
        // Requests lie one minute apart and go round the users: request 201 is dated 12:21 on the
        // first day and belongs to user1, as 201 % 200 is 1. Each user ends up with 100 of them.
        for (int n = 1; n <= 20000; ++n)
            database->Execute(QStringLiteral("INSERT INTO Current_Requests (RequestNo, Requested, UserId, Description) "
                                             "VALUES (?, ?, ?, ?)"),
                              {n, when.addSecs(n * 60), QStringLiteral("user%1").arg(n % 200),
                               QStringLiteral("Existing request %1").arg(n)});
        // The counter has to equal the highest RequestNo inserted above; change the 20000 in both
        // places together.
        database->Execute(QStringLiteral("INSERT INTO Counters (FileName, LastNumber) VALUES ('Current_Requests', 20000)"));
        tx.Commit();
    }

    QString MailRoot() const { return dir.filePath(QStringLiteral("Mail")); }

    // Mail files as a delivery leaves them in the server's new/.
    void Deliver(int from, int count)
    {
        // The folder is named after the full address, directly under the root that Config() hands
        // to the transport.
        const QString folder = MailRoot() + QLatin1Char('/') + kOwn;
        for (const char* sub : {"tmp", "new", "cur"})
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
        // The number n makes the file name, the Message-ID and the description unique, so
        // successive calls must not overlap in range. With from = 2000 the first file is
        // 1700002000.B2000.bench, sent by user0. The time part has ten digits throughout, so
        // sorting by name gives the order of n.
        for (int n = from; n < from + count; ++n) {
            QFile f(folder + QStringLiteral("/new/%1.B%2.bench").arg(1700000000 + n).arg(n));
            f.open(QIODevice::WriteOnly);
            f.write(QStringLiteral("From: User %1 <user%1@example.org>\r\nTo: %2\r\nSubject: New Request\r\n"
                                   "Message-ID: <bench%3@example.org>\r\nDate: Thu, 02 May 2024 16:45:30 +0000\r\n"
                                   "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
                                   "Printer %3 jammed on tray 2\r\n")
                        .arg(n % 200)
                        .arg(kOwn)
                        .arg(n)
                        .toUtf8());
        }
    }

    mail::TransportConfig Config() const
    {
        mail::TransportConfig c;
        c.kind = mail::TransportKind::Maildir;
        c.mailRoot = MailRoot();
        c.address = kOwn;
        return c;
    }
};

// Settings shared by the responder benchmarks. The first Header entry is the subject that
// Deliver() and the large mail carry; if one is changed, the others must follow, or the mails are
// no longer the kind of request being measured.
orvane::ResponderParams Params(bool confirmation)
{
    orvane::ResponderParams params;
    params.User = kOwn;
    params.Header = {QStringLiteral("New Request"), QStringLiteral("Status Enquiry"), QStringLiteral("Request Update"),
                     QStringLiteral("New Activity")};
    params.Confirmation = confirmation;
    return params;
}

// Reads one figure from Linux's process status. The field is passed with its colon, as in
// "VmRSS:", and must start the line; stol then skips the blanks and stops before the unit, so
// "VmRSS:   51200 kB" gives 51200. The result is 0 where the file or the field does not exist.
long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    }
    return 0;
}

// Passes of 2,000 mails each through the Maildir inbox; the replies of
// each pass are delivered into the senders' mailboxes and made durable.
void MaildirPass(benchmark::State& state)
{
    // Built anew for each argument, so the run with confirmations also starts from 20,000 requests
    // and an empty mail folder.
    World world;
    orvane::TransportMailbox mailbox(world.Config(), QString());
    if (!mailbox.SignOn().ok()) {
        state.SkipWithError("no Maildir");
        return;
    }
    orvane::ResponderParams params = Params(state.range(0) != 0);
    orvane::Responder server(mailbox, params);
    QString cause;
    if (!server.OpenServerTables(world.database, cause)) {
        state.SkipWithError(cause.toStdString().c_str());
        return;
    }
    const int perPass = 2000;
    int next = 0;
    for (auto _ : state) {
        // Writing the mail files is set-up and stays out of the measured time. Moving next on by
        // perPass gives every pass new names and Message-IDs.
        state.PauseTiming();
        world.Deliver(next, perPass);
        next += perPass;
        state.ResumeTiming();
        server.ProcessInbox();
    }
    state.SetItemsProcessed(state.iterations() * perPass);
    // Assumes that each mail became one request: after five passes next is 10,000 and the counter
    // shows 30,000.
    state.counters["requests_in_db"] = double(20000 + next);
}
// The argument is state.range(0), 0 for no confirmations and 1 for confirmations. The fixed
// iteration count keeps the database's growth the same from run to run, and real time is used
// because waiting for the disk costs no CPU time.
BENCHMARK(MaildirPass)->Arg(0)->Arg(1)->ArgNames({"confirmation"})->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The file work alone, as the baseline of the passes above: each of 2,000
// mail files read, a copy written into another mailbox's tmp/, one sync,
// the copies renamed into its new/ and the originals into cur/.
void PlainCopyOfTheFiles(benchmark::State& state)
{
    World world;
    const QString own = world.MailRoot() + QLatin1Char('/') + kOwn;
    const QString other = world.MailRoot() + QStringLiteral("/copy@example.org");
    // Deliver() creates only the server's own folders, so the copy's mailbox is made here.
    for (const char* sub : {"tmp", "new", "cur"})
        QDir().mkpath(other + QLatin1Char('/') + QLatin1String(sub));
    const int perPass = 2000;
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.Deliver(next, perPass);
        next += perPass;
        state.ResumeTiming();
        const QDir fresh(own + QStringLiteral("/new"));
        // The names are listed once, before anything is moved; both loops below work from this
        // list.
        const QStringList names = fresh.entryList(QDir::Files, QDir::Name);
        for (const QString& name : names) {
            QFile in(fresh.filePath(name));
            in.open(QIODevice::ReadOnly);
            // Both files close at the end of each turn, which flushes Qt's buffer, so all copies
            // have reached the system before the sync.
            QFile out(other + QStringLiteral("/tmp/") + name);
            out.open(QIODevice::WriteOnly);
            out.write(in.readAll());
        }
        ::sync();
        // Renaming after the sync means that a copy appears in new/ only when its content is
        // already on disk.
        for (const QString& name : names) {
            QFile::rename(other + QStringLiteral("/tmp/") + name, other + QStringLiteral("/new/") + name);
            // Moving the originals out empties new/, so the next pass lists only its own 2,000
            // files. The suffix is Maildir's mark for a message that has been seen.
            QFile::rename(fresh.filePath(name), own + QStringLiteral("/cur/") + name + QStringLiteral(":2,S"));
        }
    }
    state.SetItemsProcessed(state.iterations() * perPass);
}
BENCHMARK(PlainCopyOfTheFiles)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// One mail of about 24 MB (a 17 MB attachment): the peak resident memory
// while the server reads it, beside what the process held before.
void OneLargeMail(benchmark::State& state)
{
    World world;
    orvane::TransportMailbox mailbox(world.Config(), QString());
    if (!mailbox.SignOn().ok()) {
        state.SkipWithError("no Maildir");
        return;
    }
    orvane::ResponderParams params = Params(true);
    // Must stay above the size of the mail built below, about 24 MB.
    params.MaxMessageMB = 64;
    orvane::Responder server(mailbox, params);
    QString cause;
    if (!server.OpenServerTables(world.database, cause)) {
        state.SkipWithError(cause.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Besides adding one small mail, this creates the new/ folder that the large file is
        // written into.
        world.Deliver(0, 1);
        {
            // The inner block frees the attachment before the resident memory is read and before
            // the server runs.
            QByteArray attachment;
            // 57 bytes encode to exactly 76 base64 characters without padding, so lines encoded
            // one by one still join into one valid stream. With CRLF, 312,733 lines of 78 bytes
            // make 24,393,174 bytes.
            for (int line = 0; line < 17 * 1024 * 1024 / 57; ++line)
                attachment += QByteArray(57, char('A' + line % 26)).toBase64() + "\r\n";
            const QString folder = world.MailRoot() + QLatin1Char('/') + kOwn + QStringLiteral("/new/");
            QFile f(folder + QStringLiteral("1800000000.large.bench"));
            f.open(QIODevice::WriteOnly);
            f.write("From: User 1 <user1@example.org>\r\nTo: helpdesk@example.org\r\nSubject: New Request\r\n"
                    "Message-ID: <large@example.org>\r\nMIME-Version: 1.0\r\n"
                    "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
                    "Printer log attached\r\n--b\r\nContent-Type: application/octet-stream\r\n"
                    "Content-Disposition: attachment; filename=\"log.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n");
            f.write(attachment);
            // The attachment ends in CRLF, so the closing boundary starts on a line of its own, as
            // MIME requires.
            f.write("--b--\r\n");
            state.counters["mail_kb"] = double(f.size() / 1024);
        }
        state.counters["rss_before_kb"] = double(StatusKb("VmRSS:"));
        state.ResumeTiming();
        server.ProcessInbox();
    }
    // VmHWM is the highest mark since the process started, so for a figure of its own run this
    // benchmark alone with --benchmark_filter.
    state.counters["peak_rss_kb"] = double(StatusKb("VmHWM:"));
}
BENCHMARK(OneLargeMail)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// One pass over 20,000 waiting mails with confirmations: the peak resident
// memory of the process during it, beside what it held before.
void MaildirPassOf20000(benchmark::State& state)
{
    World world;
    orvane::TransportMailbox mailbox(world.Config(), QString());
    if (!mailbox.SignOn().ok()) {
        state.SkipWithError("no Maildir");
        return;
    }
    orvane::ResponderParams params = Params(true);
    orvane::Responder server(mailbox, params);
    QString cause;
    if (!server.OpenServerTables(world.database, cause)) {
        state.SkipWithError(cause.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Each of the 200 users sends 100 of these mails.
        world.Deliver(0, 20000);
        state.counters["rss_before_kb"] = double(StatusKb("VmRSS:"));
        state.ResumeTiming();
        server.ProcessInbox();
    }
    state.counters["peak_rss_kb"] = double(StatusKb("VmHWM:"));
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(MaildirPassOf20000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The BENCHMARK lines register their functions before main() starts, so a new benchmark needs
    // no entry here.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
