// A grouped report (outstanding requests by priority) over N requests to a
// PDF file, and a raw SQLite read of the same rows in the same order.
// Peak memory is the process's own high-water mark, so run one size per
// process: ./bench_reporting 10000; ./bench_reporting 100000 [report.pdf].
// The CPU time is printed too: on a machine loaded by other work it says
// more than the wall clock.

#include "common/Schema.h"
#include "db/Database.h"
#include "reporting/ReportDefinition.h"
#include "reporting/ReportEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <ctime>

namespace {

// On Linux ru_maxrss is in kilobytes. It is a high-water mark that never falls, so the difference
// of two calls is only the rise above the earlier peak: 120,000 and then 150,000 means 30,000
// more, and work that stays below the old peak shows 0.
long PeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Spreads the requests evenly over four priorities, the groups of the report: n = 1 gets 2-HIGH
// and n = 4 gets 1-URGENT. A count of 0 leaves the table empty.
void Fill(db::Database& db, int count)
{
    const char* priorities[] = {"1-URGENT", "2-HIGH", "3-NORMAL", "4-LOW"};
    const QDateTime start(QDate(2026, 1, 5), QTime(8, 0));
    db::Transaction tx(db);
    for (int n = 1; n <= count; ++n)
        db.Execute(QStringLiteral("INSERT INTO Current_Requests (RequestNo, Requested, Priority, Status, UserId, "
                                  "Department, WorkGroup, Personnel, Description) VALUES (?, ?, ?, 'OPEN', ?, 'IT', "
                                  "'DESKTOP', 'Tom Becker', ?)"),
                   {n, start.addSecs(qint64(n) * 97), QString::fromLatin1(priorities[n % 4]),
                    QStringLiteral("user%1").arg(n % 500), QStringLiteral("Printer on floor %1 is offline").arg(n % 7)});
    tx.Commit();
}

// Returns seconds, with opening the file, sorting and closing included. It uses a second
// connection, read-only, while the caller's database is still open.
double RawRead(const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* h = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT RequestNo, Requested, Status, UserId, Department, WorkGroup, Personnel, Scheduled, "
                       "Description, Priority FROM Current_Requests "
                       "ORDER BY Priority COLLATE NOCASE, Requested, RequestNo",
                       -1, &s, nullptr);
    // After a failed prepare the statement is null; stepping it gives an error code rather than a
    // row, so the loop is skipped and 0 bytes are printed.
    if (!s)
        std::printf("raw read: %s\n", sqlite3_errmsg(h));
    qint64 bytes = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < 10; ++c)
            bytes += sqlite3_column_bytes(s, c);
    sqlite3_finalize(s);
    sqlite3_close(h);
    std::printf("raw rows read: %lld bytes\n", static_cast<long long>(bytes));
    return timer.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number makes atoi return 0, which means a report over no requests.
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString pdf = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("report.pdf"));

    db::Database::Options options;
    options.create = true;
    const QString file = dir.filePath(QStringLiteral("orvane3.mdb"));
    auto database = db::Database::Open(file, options);
    orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
    Fill(*database, count);
    // Taken after the fill, so the memory that filling needed is already in the mark and is not
    // charged to the report.
    const long beforeKb = PeakKb();

    QFile definitionFile(QStringLiteral(ORVANE_SOURCE_DIR "/reporting/reports/reqprio.json"));
    definitionFile.open(QIODevice::ReadOnly);
    // The definition is parsed against the table as it stands in the database, so the tables must
    // have been created before.
    const auto loaded = orvane::reporting::ParseDefinition(definitionFile.readAll(), QStringLiteral("reqprio.json"),
                                                           database->GetTableDef(QStringLiteral("Current_Requests")));
    if (!loaded.definition) {
        std::fprintf(stderr, "%s\n", qPrintable(loaded.error));
        return 1;
    }
    orvane::reporting::ReportRun run;
    run.definition = *loaded.definition;
    run.formulas.title = run.definition.title;
    run.formulas.userid = QStringLiteral("bench");
    run.printed = QDateTime::currentDateTime();

    QElapsedTimer timer;
    timer.start();
    // Counts the CPU time of the whole process, all threads together, from the same point as the
    // wall clock.
    const std::clock_t cpuStart = std::clock();
    orvane::reporting::ReportPages pages(database, run);
    QString error;
    bool done = pages.Open(&error);
    std::printf("records opened: %.2f s\n", timer.elapsed() / 1000.0);
    if (done) {
        // The writer lives only in this block, so it is gone before the size of the PDF is read
        // further down.
        const auto writer = print::pdfPageWriter(pdf);
        done = pages.Write(*writer, &error);
    }
    // Both figures are fixed here and cover opening the records and writing the PDF, but not the
    // layout pass that follows.
    const double seconds = timer.elapsed() / 1000.0;
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    {
        // The layout alone, the pages dropped.
        struct Drop : print::PageWriter {
            // Returning true reports each page as accepted, so the layout runs as it would with a
            // working writer.
            bool addPage(const print::Page&) override { return true; }
            bool end(QString*) override { return true; }
        } drop;
        QElapsedTimer layout;
        layout.start();
        const std::clock_t layoutCpuStart = std::clock();
        pages.Write(drop);
        std::printf("layout alone (pages dropped): %.2f s, %.2f s CPU\n", layout.elapsed() / 1000.0,
                    double(std::clock() - layoutCpuStart) / CLOCKS_PER_SEC);
    }
    if (!done) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Read after both passes but before RawRead(), whose memory therefore stays out of the figure.
    const long afterKb = PeakKb();
    std::printf("requests: %d  records reported: %d\n", count, pages.RecordCount());
    std::printf("report to PDF: %.2f s, %.2f s CPU, %lld KB of PDF\n", seconds, cpuSeconds,
                static_cast<long long>(QFileInfo(pdf).size() / 1024));
    std::printf("peak memory: %ld KB before the report, %ld KB after (report's own rise %ld KB)\n", beforeKb, afterKb,
                afterKb - beforeKb);
    // RawRead() runs before this line is printed, so its own line with the byte count comes out
    // first.
    std::printf("raw SQLite read of the same rows: %.2f s\n", RawRead(file));
    return 0;
}
