// The billing report ("Completed Requests Only", grouped by department)
// over N completed requests (100,000 unless given) to a PDF file, page by
// page through the print engine's page sink. Prints the time, the pages and
// the peak memory of the report alone (the peak is reset after the data is
// built), beside the time of a raw SQLite walk over the same rows.
// The CPU time is printed too: on a machine loaded by other work it says
// more than the wall clock. ORVANE_BENCH_PDF names a file to keep the last
// PDF in (to compare prints).
// Run by hand: ./bench_chargeback_report [N ...]

#include "chargeback/ChargeReports.h"
#include "common/Schema.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "print/Document.h"
#include "print/PageSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>

namespace {

const QStringList kDepartments{"FIN", "HR", "IT", "OPS", "SALES", "LEGAL"};

long PeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void Measure(int requests)
{
    QTemporaryDir dir;
    const QString sharedFile = dir.filePath("orvane3.mdb");
    const QString chargeFile = dir.filePath("ov3cb.mdb");
    db::Database::Options o;
    o.create = true;
    auto shared = db::Database::Open(sharedFile, o);
    orvane::schema::CreateMissingTables(*shared, orvane::schema::SharedTables());
    auto charge = db::Database::Open(chargeFile, o);
    orvane::schema::CreateMissingTables(*charge, orvane::schema::ChargeBackTables());
    {
        db::Transaction t(*shared);
        for (const QString& d : kDepartments)
            shared->Execute("INSERT INTO Departments (Department, DepartmentName) VALUES (?, ?)", {d, d + " dept"});
        const QDateTime base = db::jet::WallClock(QDate(2025, 1, 1));
        for (int i = 1; i <= requests; ++i)
            shared->Execute("INSERT INTO Completed_Requests (RequestNo, Requested, UserId, Description, RequestType, "
                            "Priority, HoursWorked, Completed, Personnel, Department) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                            {i, base.addSecs(qint64(i) * 300), "user" + QString::number(i % 50),
                             "Printer on floor " + QString::number(i % 7) + " will not print", "FAULT", "2-HIGH",
                             0.25 * (i % 9), base.addSecs(qint64(i) * 300 + 7200), "Tom Becker",
                             kDepartments[i % 6]});
        t.Commit();
    }
    {
        db::Transaction t(*charge);
        for (int i = 1; i <= requests; i += 2)
            charge->Execute("INSERT INTO [Request Charges] VALUES (?, ?, ?)", {i, 40.0 + i % 13, 40.0 + i % 13});
        t.Commit();
    }
    chargeback::ReportChoice choice;
    choice.grouping = 0;
    choice.startText = "1/1/2025";
    choice.endText = "12/31/2026";

    ResetPeak();
    const long before = PeakKb();
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    const QString kept = qEnvironmentVariable("ORVANE_BENCH_PDF");
    const QString pdf = kept.isEmpty() ? dir.filePath("billing.pdf") : kept;
    auto writer = print::pdfPageWriter(pdf);
    print::Document document;
    document.setOrientation(print::Orientation::Landscape);
    int pages = 0;
    document.setPageSink([&](const print::Page& page) {
        writer->addPage(page);
        ++pages;
    });
    chargeback::BuildBillingReport(document, *shared, *charge, choice, "Harbour Trading Ltd");
    writer->end();
    const qint64 ms = timer.elapsed();
    const qint64 cpuMs = qint64(std::clock() - cpuStart) * 1000 / CLOCKS_PER_SEC;
    const long peak = PeakKb();

    // The layout alone: the same report with its pages dropped.
    timer.restart();
    const std::clock_t layoutCpuStart = std::clock();
    print::Document layoutOnly;
    layoutOnly.setOrientation(print::Orientation::Landscape);
    layoutOnly.setPageSink([](const print::Page&) {});
    chargeback::BuildBillingReport(layoutOnly, *shared, *charge, choice, "Harbour Trading Ltd");
    const qint64 layoutMs = timer.elapsed();
    const qint64 layoutCpuMs = qint64(std::clock() - layoutCpuStart) * 1000 / CLOCKS_PER_SEC;

    // Raw: the same rows and charges read straight from SQLite.
    timer.restart();
    sqlite3* h = nullptr;
    sqlite3_open_v2(sharedFile.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(h, ("ATTACH '" + chargeFile.toUtf8() + "' AS cb").constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT c.Requested, c.RequestNo, c.UserId, c.Description, c.RequestType, c.Priority, "
                       "c.HoursWorked, c.Completed, c.Personnel, coalesce(r.[Charged Amount], 0) FROM "
                       "Completed_Requests c LEFT JOIN cb.[Request Charges] r ON r.RequestNo = c.RequestNo "
                       "ORDER BY c.Department COLLATE NOCASE, c.RequestNo",
                       -1, &st, nullptr);
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        sum += sqlite3_column_double(st, 9);
    sqlite3_finalize(st);
    sqlite3_close(h);
    const qint64 raw = timer.elapsed();
    std::printf("%7d requests: %6lld ms to PDF, %6lld ms CPU (layout alone %6lld ms, %6lld ms CPU), %5d pages, %7.1f MB "
                "PDF, peak memory of the report %6.1f MB (from %6.1f MB); raw walk %4lld ms (sum %.2f)\n",
                requests, ms, cpuMs, layoutMs, layoutCpuMs, pages, double(QFile(pdf).size()) / 1e6, double(peak - before) / 1024.0,
                double(before) / 1024.0, raw, sum);
    std::fflush(stdout);
    shared->Close();
    charge->Close();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLatin1(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10000, 100000};
    for (int n : sizes)
        Measure(n);
    return 0;
}
