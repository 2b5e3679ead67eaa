// A test-only driver: runs passes of the server over a Maildir inbox until
// it is empty. The kill-and-restart test starts it and kills it with
// SIGKILL while a pass is under way.
//
//   mailsvr_pass_driver DBFOLDER MAILROOT ADDRESS [--stall-after N | --stall-after-send]
//
// Prints "committed N" after each message's commit. With --stall-after it
// stops right after the N-th commit, before the message is marked read,
// and waits to be killed; with --stall-after-send it stops after the first
// batch of replies went out, before it is marked sent.
#include "mailserver/Responder.h"
#include "mailserver/ServerMailbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s DBFOLDER MAILROOT ADDRESS [--stall-after N]\n", argv[0]);
        return 2;
    }
    const int stallAt = args.size() >= 6 && args[4] == QLatin1String("--stall-after") ? args[5].toInt() : -1;
    const bool stallAfterSend = args.size() >= 5 && args[4] == QLatin1String("--stall-after-send");

    mail::TransportConfig config;
    config.kind = mail::TransportKind::Maildir;
    config.mailRoot = args[2];
    config.address = args[3];
    orvane::TransportMailbox mailbox(config, QString());
    if (!mailbox.SignOn().ok())
        return 3;

    orvane::ResponderParams params;
    params.User = args[3];
    params.Header = {QStringLiteral("New Request"), QStringLiteral("Status Enquiry"), QStringLiteral("Request Update"),
                     QStringLiteral("New Activity")};
    params.Confirmation = true;
    int commits = 0;
    orvane::Responder::Hooks hooks;
    hooks.committed = [&](const mail::IncomingMessage&) {
        ++commits;
        std::printf("committed %d\n", commits);
        std::fflush(stdout);
        if (commits == stallAt) {
            for (;;)
                QThread::sleep(1);
        }
    };
    if (stallAfterSend) {
        hooks.delivered = [] {
            std::printf("delivered\n");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(1);
        };
    }
    orvane::Responder server(mailbox, params, hooks);
    QString cause;
    if (!server.OpenServerTables(args[1], cause)) {
        std::fprintf(stderr, "%s\n", qPrintable(cause));
        return 4;
    }
    // Passes until the inbox is empty; the last one also sends what an
    // earlier, killed run left in the outbox.
    for (;;) {
        QStringList unread;
        mailbox.ListUnread(unread);
        server.ProcessInbox();
        if (unread.isEmpty())
            break;
    }
    std::printf("done\n");
    return 0;
}
