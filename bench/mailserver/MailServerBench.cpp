// New requests from mail per second, on a database that already holds
// 20,000 outstanding requests. Run by hand:
//   cmake -DORVANE_BENCH=ON ... && ninja bench_mailserver && ./bench/mailserver/bench_mailserver
#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "mailserver/Responder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

class BenchMailbox : public orvane::ServerMailbox {
public:
    QList<mail::IncomingMessage> inbox;
    int sent = 0;
    mail::Status SignOn() override { return mail::Status::success(); }
    void SignOff() override {}
    bool IsSignedOn() const override { return true; }
    mail::Status FetchUnread(QList<mail::IncomingMessage>& out) override
    {
        out = std::exchange(inbox, {});
        return mail::Status::success();
    }
    mail::Status MarkProcessed(const mail::IncomingMessage&) override { return mail::Status::success(); }
    mail::Status Send(const mail::OutgoingMessage&) override
    {
        ++sent;
        return mail::Status::success();
    }
    QString OwnAddress() const override { return QStringLiteral("helpdesk@example.org"); }
};

struct World {
    QTemporaryDir dir;
    std::shared_ptr<db::Database> database;

    World()
    {
        db::Database::Options options;
        options.create = true;
        database = db::Database::Open(orvane::DatabaseFile(dir.path()), options);
        orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
        db::Transaction tx(*database);
        for (int u = 0; u < 200; ++u)
            database->Execute(QStringLiteral("INSERT INTO Users (UserId, UserName, Department, MailAddress) "
                                             "VALUES (?, ?, 'IT', ?)"),
                              {QStringLiteral("user%1").arg(u), QStringLiteral("User %1").arg(u),
                               QStringLiteral("user%1@example.org").arg(u)});
        const QDateTime when(QDate(2024, 1, 1), QTime(9, 0));
        for (int n = 1; n <= 20000; ++n)
            database->Execute(QStringLiteral("INSERT INTO Current_Requests (RequestNo, Requested, UserId, Description) "
                                             "VALUES (?, ?, ?, ?)"),
                              {n, when.addSecs(n * 60), QStringLiteral("user%1").arg(n % 200),
                               QStringLiteral("Existing request %1").arg(n)});
        database->Execute(QStringLiteral("INSERT INTO Counters (FileName, LastNumber) VALUES ('Current_Requests', 20000)"));
        tx.Commit();
    }
};

void NewRequestsFromMail(benchmark::State& state)
{
    World world;
    BenchMailbox mailbox;
    orvane::ResponderParams params;
    params.Header = {QStringLiteral("New Request"), QStringLiteral("Status Enquiry"), QStringLiteral("Request Update"),
                     QStringLiteral("New Activity")};
    params.Confirmation = true;
    params.SearchBody = state.range(0) != 0;
    orvane::Responder server(mailbox, params);
    QString cause;
    if (!server.OpenServerTables(world.database, cause)) {
        state.SkipWithError(cause.toStdString().c_str());
        return;
    }
    const int perPass = 100;
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < perPass; ++i, ++next) {
            mail::IncomingMessage m;
            m.id = QString::number(next);
            m.messageId = QStringLiteral("bench%1@example.org").arg(next);
            m.originatorAddress = QStringLiteral("user%1@example.org").arg(next % 200);
            m.subject = QStringLiteral("New Request");
            m.noteText = params.SearchBody
                ? QStringLiteral("Description:Printer %1 jammed\r\nPriority:2\r\nNotes:tray 2\r\n").arg(next)
                : QStringLiteral("Printer %1 jammed on tray 2").arg(next);
            m.dateReceived = QDateTime::currentDateTime();
            mailbox.inbox.append(m);
        }
        state.ResumeTiming();
        server.ProcessInbox();
    }
    state.SetItemsProcessed(state.iterations() * perPass);
    state.counters["requests_in_db"] = double(20000 + next);
}
BENCHMARK(NewRequestsFromMail)->Arg(0)->Arg(1)->ArgNames({"field_lines"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
