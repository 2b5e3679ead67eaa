/*
 * Gives the charge-back tests a workstation with a fresh charge database, and helpers that insert
 * rows and read charges back. SetUp makes the file, its tables and the settings; a test then calls
 * openRun(), which connects through the program's own start-up function and leaves both
 * connections in the global run(). Rates and charges are reached through cb(), requests and
 * activities are inserted through the base's m_db. TearDown closes and resets run(), since it
 * outlives the single test.
 */
#pragma once

#include "chargeback/ChargeBackRun.h"
#include "common/IniManager.h"
#include "common/Schema.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "support/WorkstationTest.h"

#include <QDateTime>

namespace cbtest {

// The text must have exactly this form, seconds included; otherwise fromString gives an invalid
// date-time.
inline QDateTime At(const char* text)
{
    return db::jet::WallClock(
        QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

inline QVariant TimeOfDay(const char* hhmm)
{
    // Null becomes an empty variant and is stored as NULL, which a rule reads as having no bound
    // on that side.
    if (!hhmm)
        return {};
    // 30 December 1899 is day zero of Jet dates, so the stored value is a time of day alone.
    return db::jet::WallClock(QDate(1899, 12, 30), QTime::fromString(QString::fromLatin1(hhmm), "HH:mm"));
}

// A rule of Request Charge Rates; codes empty are wildcards.
struct Rule {
    const char* department = "";
    const char* location = "";
    // The window is wide enough for a request at the default 10:00. Its ends are outside it, so a
    // case at midnight or after 23:59 passes nullptr instead.
    const char* start = "00:00";
    const char* end = "23:59";
    bool weekends = true;
    double base = 0;
    double rate = 0;
    double minimumCharge = 0;
    double minimumPeriod = 0;
    double response = 0;
    double resolution = 0;
};

// A completed (or current) request with the columns the charge-back
// program reads.
struct Request {
    int no = 0;
    // A Wednesday in March 2026, the month that the tests bill by default.
    const char* requested = "2026-03-04 10:00:00";
    const char* department = "FIN";
    const char* location = "HQ";
    const char* priority = "2-HIGH";
    const char* type = "FAULT";
    double hours = 0;
};

// A workstation whose data folder also holds ov3cb.mdb with the four
// permanent tables, the settings pointing at it, and the program's two
// connections open in run().
template <class Base>
class ChargeBack : public testsupport::Workstation<Base> {
protected:
    void SetUp() override
    {
        // Comes first, because the paths below are built from the base's data folder.
        testsupport::Workstation<Base>::SetUp();
        db::Database::Options options;
        options.create = true;
        auto made = db::Database::Open(chargeFile(), options);
        orvane::schema::CreateMissingTables(*made, orvane::schema::ChargeBackTables());
        made->DeleteTable(QStringLiteral("WorkFile"));  // the program makes it itself
        // Closed here so that openRun() opens the file afresh, as the program would.
        made->Close();
        orvane::WriteIniValue("Orvane", "DBPath", this->dataFolder());
        orvane::WriteIniValue("Orvane", "NetUser", "cbadmin");
        orvane::WriteIniValue("Orvane", "Company", "Harbour Trading Ltd");
    }
    void TearDown() override
    {
        // The connections are closed before the base tears down the workstation whose files they
        // use.
        chargeback::CloseChargeBackDatabases();
        // run() is global; a fresh value keeps one test's state out of the next.
        chargeback::run() = chargeback::ChargeBackRun{};
        testsupport::Workstation<Base>::TearDown();
    }

    QString chargeFile() const { return chargeback::ChargeBackFile(this->dataFolder()); }

    // The program's connections, as its start-up opens them.
    void openRun() { ASSERT_TRUE(chargeback::OpenChargeBackDatabases(nullptr)); }
    // Valid only between openRun() and TearDown(), as it dereferences the connection held in
    // run().
    db::Database& cb() { return *chargeback::run().chargeDb; }
    db::Database& shared() { return *chargeback::run().sharedDb; }

    void rule(const Rule& r)
    {
        // Values are bound by position, and the columns don't follow the order of Rule's fields:
        // response and resolution come before the amounts. Change the column list and the values
        // together. Weekends are stored as -1, Jet's True.
        cb().Execute(QStringLiteral("INSERT INTO [Request Charge Rates] (Department, Location, [Start Time], "
                                    "[End Time], [Include Weekends], [Response Time], [Resolution Time], "
                                    "[Base Charge], [Hourly Rate], [Minimum Charge], [Minimum Period]) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {QString::fromUtf8(r.department), QString::fromUtf8(r.location), TimeOfDay(r.start),
                      TimeOfDay(r.end), r.weekends ? -1 : 0, r.response, r.resolution, r.base, r.rate,
                      r.minimumCharge, r.minimumPeriod});
    }
    void request(const Request& r, const char* table = "Completed_Requests")
    {
        // A table name can't be bound as a parameter, so it goes into the statement's text.
        this->m_db->Execute(QStringLiteral("INSERT INTO [%1] (RequestNo, Requested, Department, Location, "
                                           "Priority, RequestType, HoursWorked, Description) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                                .arg(QString::fromLatin1(table)),
                            {r.no, At(r.requested), QString::fromUtf8(r.department), QString::fromUtf8(r.location),
                             QString::fromUtf8(r.priority), QString::fromUtf8(r.type), r.hours,
                             QStringLiteral("Request %1").arg(r.no)});
    }
    void activity(int no, int act, const char* when, const char* person, double hours)
    {
        this->m_db->Execute(QStringLiteral("INSERT INTO Request_Activities (RequestNo, ActNo, [Date/Time], "
                                           "Personnel, Description, Duration) VALUES (?, ?, ?, ?, ?, ?)"),
                            {no, act, At(when), QString::fromUtf8(person), QStringLiteral("Work %1").arg(act), hours});
    }
    void personRate(const char* person, double rate)
    {
        cb().Execute(QStringLiteral("INSERT INTO [Personnel Charge Rates] (Personnel, [Charge Rate]) VALUES (?, ?)"),
                     {QString::fromUtf8(person), rate});
    }
    // "calculated/charged" of a request's row, "<none>" without one.
    QString charge(int no)
    {
        auto rs = cb().OpenRecordset(
            QStringLiteral("SELECT [Calculated Amount], [Charged Amount] FROM [Request Charges] WHERE RequestNo = ?"),
            db::RecordsetType::Snapshot, {no});
        // The texts carry no padding zeros: a calculated 12 charged at 7.5 reads "12/7.5". They
        // are taken before the recordset is closed.
        const QString text = rs->AtEOF() ? QStringLiteral("<none>") : rs->Text(0) + QLatin1Char('/') + rs->Text(1);
        rs->Close();
        return text;
    }
};

} // namespace cbtest
