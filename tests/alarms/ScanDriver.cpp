// A monitor of the tests' own: one scan of the database given, at the
// fixed time given, with alerts counted instead of sent. The two-process
// test runs two of these at once on one database.
//   alarms_scan_driver DATABASE "yyyy-MM-dd HH:mm:ss"
#include "alarms/Alerts.h"
#include "alarms/EscalationScan.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>

namespace {

class CountingSender : public orvane::alarms::AlertSender {
public:
    mail::Status Send(const QString&, const QString&, const QString&) override
    {
        ++sent;
        return mail::Status::success();
    }
    int sent = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QDateTime now = QDateTime::fromString(QString::fromLocal8Bit(argv[2]), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    auto database = db::Database::Open(QString::fromLocal8Bit(argv[1]));
    CountingSender sender;
    const auto result = orvane::alarms::ScanRequests(*database, orvane::alarms::LoadPriorityRules(*database), {},
                                                     [now] { return now; }, sender);
    std::printf("%d %d\n", result.counts.escalated, sender.sent);
    return result.ran ? 0 : 1;
}
