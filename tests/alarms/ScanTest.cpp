// The escalation scan with a fixed clock: the working-day gate, lead times,
// weekends, the reduction of whole days to working time, LastEscalated,
// schedule alerts, and rows changed under the scan.
#include "AlarmsFixture.h"

#include <QProcess>

#include <cmath>

using namespace orvane::alarms;

namespace {

// The flag keeps the sense of ScanOptions::weekends: true leaves Saturdays and Sundays out, false
// counts them like other days. Called with no arguments it gives a working day of eight hours with
// weekends counted, and the expected hours in the tests below are worked out on that length.
ScanOptions Options(bool weekends = false, QTime start = QTime(9, 0), QTime end = QTime(17, 0))
{
    ScanOptions o;
    o.startOfDay = start;
    o.endOfDay = end;
    o.weekends = weekends;
    return o;
}

} // namespace

// Whole days become working days; the rest counts up to one working day.
TEST(ReduceToWorkingDays, PinnedRule)
{
    // The function takes and returns fractions of a day, so eight hours are 8/24. The check
    // multiplies the result by 24 to let the table be read in hours.
    const double eight = 8.0 / 24;
    struct Case {
        const char* name;
        double elapsedDays;
        double dayLength;
        double hours;
    };
    // Up to and including one day the elapsed time stands as it is, even where it is longer than
    // the working day. Past one day, each whole day is worth one working day and the rest is
    // capped at one: 2.5 days give 2 * 8 hours plus 12 hours cut to 8, so 24. With a working day
    // of no length both parts become zero.
    const Case cases[] = {
        {"half a day is not reduced", 0.5, eight, 12},
        {"exactly one day is not reduced", 1.0, eight, 24},
        {"a day and six hours", 1.25, eight, 8 + 6},
        {"two days and twelve hours: the rest is capped at a working day", 2.5, eight, 16 + 8},
        {"three days and two hours", 3 + 2.0 / 24, eight, 24 + 2},
        {"a working day of no length", 3.1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ReduceToWorkingDays(c.elapsedDays, c.dayLength) * 24, c.hours, 1e-9) << c.name;
}

TEST(ElapsedWorkingDays, WeekendsAndWholeDays)
{
    struct Case {
        const char* name;
        QDateTime base;
        QDateTime now;
        bool weekends;
        double hours;
    };
    // Weekend dates come off the elapsed days before the reduction to working time, and they are
    // looked for among as many dates from the base as there are whole days elapsed. Friday 16:00
    // to Monday 10:00 is 2 days and 18 hours, so Friday and Saturday are looked at and Saturday
    // comes off. The 1 day and 18 hours left give 8 hours plus 18 cut to 8, so 16.
    const Case cases[] = {
        {"same day", At(21, 9), At(21, 11, 30), false, 2.5},
        {"logged Saturday 10:00, Monday 12:00, weekends left out", At(19, 10), At(21, 12), true, 2},
        {"logged Saturday 10:00, Monday 12:00, weekends counted", At(19, 10), At(21, 12), false, 16 + 2},
        {"three weeks, six weekend days left out", QDateTime(QDate(2026, 11, 30), QTime(10, 0)), At(21, 12), true,
         15 * 8 + 2},
        {"Friday 16:00 to Monday 10:00: of the two dates from Friday only Saturday is left out", At(18, 16),
         At(21, 10), true, 8 + 8},
    };
    for (const Case& c : cases) {
        ScanOptions o = Options(c.weekends);
        EXPECT_NEAR(ElapsedWorkingDays(c.base, c.now, o) * 24, c.hours, 1e-6) << c.name;
    }
    // Without a base date the answer is NaN, which compares false with every lead time, so such a
    // request can't come out as overdue. NaN is not equal even to itself, hence isnan instead of a
    // comparison.
    EXPECT_TRUE(std::isnan(ElapsedWorkingDays(QDateTime(), At(21, 12), Options())));
}

TEST(WorkingDayGate, Boundaries)
{
    struct Case {
        const char* name;
        QDateTime now;
        ScanOptions options;
        bool passes;
    };
    // Both ends belong to the working day, to the second: 17:00:00 passes and 17:00:01 does not. A
    // start later than the end is not read as a shift through the night; with 17:00 to 09:00
    // neither midday nor 18:00 passes.
    const Case cases[] = {
        {"08:59", At(21, 8, 59), Options(), false},
        {"09:00", At(21, 9, 0), Options(), true},
        {"17:00", At(21, 17, 0), Options(), true},
        {"17:00:01", At(21, 17, 0, 1), Options(), false},
        {"17:01", At(21, 17, 1), Options(), false},
        {"Saturday, weekends left out", At(19, 12), Options(true), false},
        {"Sunday, weekends left out", At(20, 12), Options(true), false},
        {"Saturday, weekends counted", At(19, 12), Options(false), true},
        {"start later than end, midday", At(21, 12), Options(false, QTime(17, 0), QTime(9, 0)), false},
        {"start later than end, evening", At(21, 18), Options(false, QTime(17, 0), QTime(9, 0)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PassesWorkingDayGate(c.now, c.options), c.passes) << c.name;
}

// One request, one scan: what the row holds afterwards and which mail left.
TEST_F(AlarmsTest, ScanCases)
{
    // One value is enough because a request gets at most one mail in a scan: an escalation takes
    // the place of the schedule alert.
    enum Mail { None, Escalation, Schedule };
    struct Case {
        const char* name;
        QDateTime now;
        bool weekends;
        RequestRow row;
        bool ran;
        const char* priorityAfter;
        bool stamped;
        Mail mail;
    };
    const QDateTime noon = At(21, 12);
    // The rules used here are 1 to 2 after 4 hours, 2 to 3 after 8, D to 3 after 17, E to 3 after
    // 19, 3 with lead time 0, and X after 4 with no new priority. A lead time has to be exceeded:
    // from 08:00 to noon is exactly 4 hours and does nothing, from 07:59:59 it escalates. The
    // exact cases are repeated at several times of day because elapsed time is a floating-point
    // fraction of a day, where a rounding error could tip the comparison.
    const Case cases[] = {
        {"before the working day", At(21, 8, 59), false, {1, At(21, 3), "1"}, false, "1", false, None},
        {"after the working day", At(21, 17, 1), false, {1, At(21, 3), "1"}, false, "1", false, None},
        {"at the start of the working day", At(21, 9), false, {1, At(21, 4), "1"}, true, "2", true, Escalation},
        {"just under the lead time", noon, false, {1, At(21, 8, 0, 1), "1"}, true, "1", false, None},
        {"exactly the lead time", noon, false, {1, At(21, 8), "1"}, true, "1", false, None},
        // Exactly the lead time at other times of day: never escalated.
        {"exactly the lead time, 13:07:13", At(21, 13, 7, 13), false, {1, At(21, 9, 7, 13), "1"}, true, "1", false,
         None},
        {"exactly the lead time, 14:00", At(21, 14), false, {1, At(21, 10), "1"}, true, "1", false, None},
        {"exactly the lead time, 15:33:20", At(21, 15, 33, 20), false, {1, At(21, 11, 33, 20), "1"}, true, "1",
         false, None},
        {"exactly the lead time, 16:59:59", At(21, 16, 59, 59), false, {1, At(21, 12, 59, 59), "1"}, true, "1",
         false, None},
        {"exactly the lead time, 17:00", At(21, 17), false, {1, At(21, 13), "1"}, true, "1", false, None},
        {"exactly 17 hours, from the evening before", At(21, 11), false, {1, At(20, 18), "D"}, true, "D", false,
         None},
        {"exactly 8 hours, the whole working day", At(21, 17), false, {1, At(21, 9), "2"}, true, "2", false, None},
        {"scheduled exactly now", noon, false, {1, At(21, 11), "2", {}, noon}, true, "2", false, None},
        {"just over the lead time", noon, false, {1, At(21, 7, 59, 59), "1"}, true, "2", true, Escalation},
        {"LastEscalated restarts the clock", noon, false, {1, At(18, 9), "2", At(21, 10)}, true, "2", false, None},
        {"LastEscalated past the lead time", noon, false, {1, At(18, 9), "1", At(21, 7)}, true, "2", true, Escalation},
        {"empty priority", noon, false, {1, At(18, 9), ""}, true, "", false, None},
        {"lead time 0", noon, false, {1, At(18, 9), "3"}, true, "3", false, None},
        {"priority without a rule", noon, false, {1, At(18, 9), "Q"}, true, "Q", false, None},
        {"empty NewPriority", noon, false, {1, At(21, 7), "X"}, true, "X", true, Escalation},
        {"no Requested and no LastEscalated", noon, false, {1, QDateTime(), "1"}, true, "1", false, None},
        {"past scheduled", noon, false, {1, At(21, 11), "2", {}, At(21, 11, 59)}, true, "2", false, Schedule},
        {"scheduled later today", noon, false, {1, At(21, 11), "2", {}, At(21, 13)}, true, "2", false, None},
        {"past scheduled and escalated: only the escalation",
         noon, false, {1, At(21, 7), "1", {}, At(21, 11)}, true, "2", true, Escalation},
        {"Saturday with weekends left out", At(19, 12), true, {1, At(19, 3), "1"}, false, "1", false, None},
        {"Saturday with weekends counted", At(19, 12), false, {1, At(19, 3), "1"}, true, "2", true, Escalation},
        {"logged Saturday, weekends left out: two hours", noon, true, {1, At(19, 10), "1"}, true, "1", false, None},
        {"logged Saturday, weekends counted: eighteen hours over 17",
         noon, false, {1, At(19, 10), "D"}, true, "3", true, Escalation},
        {"logged Saturday, weekends counted: eighteen hours under 19",
         noon, false, {1, At(19, 10), "E"}, true, "E", false, None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one database and one sender, so rows and recorded mails of the case
        // before have to go first; the request number 1 is used again each time.
        m_db->Execute(QStringLiteral("DELETE FROM Current_Requests"));
        m_sender.sent.clear();
        addRequest(c.row);
        const ScanResult result = scan(c.now, Options(c.weekends));
        EXPECT_EQ(result.ran, c.ran);
        EXPECT_EQ(column(1, "Priority"), QString::fromLatin1(c.priorityAfter));
        // An escalation stamps the row with the time of the scan. Otherwise the column has to keep
        // what the row began with, which is empty in the cases that set no LastEscalated.
        const QDateTime stamp = c.stamped ? c.now : c.row.lastEscalated;
        EXPECT_EQ(column(1, "LastEscalated"), stamp.isValid() ? db::jet::ToJetText(stamp) : QString());
        // This has to be an ASSERT, since the lines below index the first mail.
        ASSERT_EQ(m_sender.sent.size(), c.mail == None ? 0u : 1u);
        if (c.mail != None) {
            EXPECT_EQ(m_sender.sent[0].address, QStringLiteral("pat@example.org"));
            EXPECT_EQ(m_sender.sent[0].subject, c.mail == Escalation ? QStringLiteral("Service Request Escalation: 1")
                                                                     : QStringLiteral("Service Request Alert: 1"));
        }
        // Outside the working day the request is not looked at, so the counts are checked just for
        // scans that ran.
        if (c.ran) {
            EXPECT_EQ(result.counts.seen, 1);
            EXPECT_EQ(result.counts.escalated, c.mail == Escalation ? 1 : 0);
            EXPECT_EQ(result.counts.pastScheduled, c.mail == Schedule ? 1 : 0);
        }
    }
}

// A request climbs one rule per lead time: the stamp of the first
// escalation is the base of the next, under the rule of the new priority.
TEST_F(AlarmsTest, EscalatedRequestIsJudgedFromItsStamp)
{
    // From 09:00 to 13:30 is 4.5 hours, over the 4 of rule 1.
    addRequest({7, At(21, 9), "1"});
    EXPECT_EQ(scan(At(21, 13, 30)).counts.escalated, 1);
    EXPECT_EQ(column(7, "Priority"), QStringLiteral("2"));
    // Later scans the same day: the 8 hours of rule 2 count from 13:30.
    EXPECT_EQ(scan(At(21, 14)).counts.escalated, 0);
    // At 17:00 the stamp is 3.5 hours old, well under 8.
    EXPECT_EQ(scan(At(21, 17)).counts.escalated, 0);
    EXPECT_EQ(column(7, "Priority"), QStringLiteral("2"));
    // Scans that don't escalate leave the stamp alone; if they moved it, the lead time would start
    // again with each scan and never run out.
    EXPECT_EQ(column(7, "LastEscalated"), db::jet::ToJetText(At(21, 13, 30)));
    EXPECT_EQ(m_sender.sent.size(), 1u);
}

// With no new priority the row keeps its old one but is still stamped, and the stamp is what
// spaces the alerts. The first, at 12:30, comes 4.5 hours after the request. At 16:30 exactly 4
// hours have passed since the stamp, which is not over the lead time; at 16:31 they are.
TEST_F(AlarmsTest, RuleWithoutNewPriorityAlertsAgainEveryLeadTime)
{
    addRequest({8, At(21, 8), "X"});
    EXPECT_EQ(scan(At(21, 12, 30)).counts.escalated, 1);
    EXPECT_EQ(scan(At(21, 16, 30)).counts.escalated, 0);
    EXPECT_EQ(scan(At(21, 16, 31)).counts.escalated, 1);
    EXPECT_EQ(column(8, "Priority"), QStringLiteral("X"));
    ASSERT_EQ(m_sender.sent.size(), 2u);
    EXPECT_TRUE(m_sender.sent[1].text.contains(QStringLiteral("\r\nExceeded lead time (for priority:X).\r\n")));
}

// An empty table is not a refusal: ran says that the working-day gate let the scan through,
// completed that it was not cut short, and both hold with nothing to look at.
TEST_F(AlarmsTest, EmptyTableScanRunsWithNoCounts)
{
    const ScanResult result = scan(At(21, 12));
    EXPECT_TRUE(result.ran);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.counts.seen, 0);
    EXPECT_EQ(result.finished, At(21, 12));
}

// A row that another user changes after the scan read it is judged again
// from what it holds now and is not written from the scan's values.
TEST_F(AlarmsTest, RowChangedUnderTheScanIsJudgedAgain)
{
    struct Case {
        const char* name;
        const char* change;
        const char* priorityAfter;
        bool escalated;
    };
    // From Friday 10:00 to Monday noon, weekends counted, is 3 days and 2 hours, so 26 working
    // hours. That is over the 4 hours of rule 1 and also over the 17 of rule D, so the row changed
    // to D goes to 3 and not to the 2 the scan's first reading would give. A stamp of 12:00 leaves
    // no time elapsed, and a deleted row has nothing to write.
    const Case cases[] = {
        {"priority set to one without a rule", "UPDATE Current_Requests SET Priority = 'Q'", "Q", false},
        {"priority raised by hand to a rule that is also due", "UPDATE Current_Requests SET Priority = 'D'", "3", true},
        {"escalated by someone else just now", "UPDATE Current_Requests SET Priority = '2', LastEscalated = #12/21/2026 12:00#", "2", false},
        {"closed (gone from the table)", "DELETE FROM Current_Requests", "<none>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_db->Execute(QStringLiteral("DELETE FROM Current_Requests"));
        m_sender.sent.clear();
        addRequest({5, At(18, 10), "1"});
        auto other = openDb();
        bool changed = false;
        ScanHooks hooks;
        // The hook runs between the reading of the rows and the judging of this one, which is
        // where another user's change has to land. The flag applies the change once, however often
        // the scan yields.
        hooks.yield = [&] {
            if (!changed)
                other->Execute(QString::fromLatin1(c.change));
            changed = true;
            return true;
        };
        const ScanResult result = scan(At(21, 12), Options(), nullptr, hooks);
        EXPECT_EQ(column(5, "Priority"), QString::fromLatin1(c.priorityAfter));
        EXPECT_EQ(result.counts.escalated, c.escalated ? 1 : 0);
        EXPECT_EQ(m_sender.sent.size(), c.escalated ? 1u : 0u);
    }
}

// An escalation whose write fails is rolled back and sends no alert; it is
// counted, so the row gets no schedule alert in the same scan.
TEST_F(AlarmsTest, FailedEscalationRollsBackAndSendsNoAlert)
{
    // The request is both over its lead time, 5 hours against 4, and past its scheduled time, so a
    // schedule alert would be due if the failed escalation did not count.
    addRequest({9, At(21, 7), "1", {}, At(21, 8)});
    db::Database::Options quick;
    // A short wait lets the write fail soon; the lock is held by this same thread and could not be
    // released while the scan waits for it.
    quick.busyTimeoutMs = 50;
    auto monitor = db::Database::Open(dbFile(), quick);
    auto other = openDb();
    other->BeginTrans();   // another program holds the write lock
    QStringList failures;
    ScanHooks hooks;
    hooks.escalationFailed = [&](qint32 no, const QString& reason) { failures << QString::number(no); };
    const ScanResult result = scan(At(21, 12), Options(), monitor.get(), hooks);
    // The lock has to go before the second scan below, which must be able to write.
    other->Rollback();
    EXPECT_EQ(failures, QStringList{QStringLiteral("9")});
    EXPECT_EQ(result.counts.escalated, 1);
    EXPECT_EQ(result.counts.pastScheduled, 0);
    EXPECT_TRUE(m_sender.sent.empty());
    EXPECT_EQ(column(9, "Priority"), QStringLiteral("1"));
    EXPECT_EQ(column(9, "LastEscalated"), QString());
    // A transaction left open after the failure would get in the way of the next escalation on
    // this connection.
    EXPECT_FALSE(monitor->InTransaction());

    // The lock gone, the next scan escalates.
    EXPECT_EQ(scan(At(21, 12, 1), Options(), monitor.get()).counts.escalated, 1);
    EXPECT_EQ(column(9, "Priority"), QStringLiteral("2"));
    EXPECT_EQ(m_sender.sent.size(), 1u);
}

// A failed alert is reported to the caller and the scan goes on.
TEST_F(AlarmsTest, FailedAlertDoesNotStopTheScan)
{
    addRequest({1, At(21, 7), "1"});
    addRequest({2, At(21, 7), "1", {}, {}, {}, QString(), QStringLiteral("NET")});
    m_sender.failFor << QStringLiteral("pat@example.org");
    QStringList failed;
    ScanHooks hooks;
    hooks.alertFailed = [&](const QString& address, const QString& reason) { failed << address + ": " + reason; };
    const ScanResult result = scan(At(21, 12), Options(), nullptr, hooks);
    EXPECT_EQ(result.counts.escalated, 2);
    EXPECT_EQ(failed, QStringList{QStringLiteral("pat@example.org: no such mailbox")});
    ASSERT_EQ(m_sender.sent.size(), 1u);
    EXPECT_EQ(m_sender.sent[0].address, QStringLiteral("net@example.org"));
    // The escalation stands although its mail failed: the alert is no part of what is rolled back.
    EXPECT_EQ(column(1, "Priority"), QStringLiteral("2"));
}

// A yield that answers false (the program closes) ends the scan at once.
TEST_F(AlarmsTest, YieldCanEndTheScan)
{
    for (qint32 no = 1; no <= 3; ++no)
        addRequest({no, At(21, 7), "1"});
    int yields = 0;
    ScanHooks hooks;
    // True for the first call, false for the second. The scan asks before it takes a row, so the
    // first request is handled and the second is not even counted as seen.
    hooks.yield = [&] { return ++yields < 2; };
    const ScanResult result = scan(At(21, 12), Options(), nullptr, hooks);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.counts.seen, 1);
    // Stopping early undoes nothing: the one request already escalated stays so.
    EXPECT_EQ(count(QStringLiteral("Current_Requests"), QStringLiteral("Priority = '2'")), 1);
}

// Two monitors on one database: the second one read its rows before the
// first escalated them, and escalates none of them again.
TEST_F(AlarmsTest, TwoMonitorsNeverEscalateOneRequestTwice)
{
    for (qint32 no = 1; no <= 20; ++no)
        addRequest({no, At(21, 7), "1"});
    auto first = openDb();
    auto second = openDb();
    RecordingSender firstSender;
    ScanResult firstResult;
    bool ranFirst = false;
    ScanHooks hooks;
    // The whole scan of the first monitor runs inside the first yield of the second, which by then
    // holds rows that still say priority 1. The flag keeps later yields from starting it again.
    hooks.yield = [&] {
        if (!ranFirst) {
            ranFirst = true;
            firstResult = ScanRequests(*first, LoadPriorityRules(*first), Options(),
                                       [] { return At(21, 12); }, firstSender);
        }
        return true;
    };
    // The second monitor's clock is 30 seconds ahead, so a stamp of 12:00 shows that the first one
    // wrote the row. Read afresh, each row has priority 2 and a stamp 30 seconds old, far under 8
    // hours.
    const ScanResult secondResult = scan(At(21, 12, 0, 30), Options(), second.get(), hooks);
    EXPECT_EQ(firstResult.counts.escalated, 20);
    EXPECT_EQ(secondResult.counts.escalated, 0);
    EXPECT_EQ(firstSender.sent.size(), 20u);
    EXPECT_TRUE(m_sender.sent.empty());
    EXPECT_EQ(count(QStringLiteral("Current_Requests"), QStringLiteral("Priority = '2' AND LastEscalated = #12/21/2026 12:00#")), 20);
}

TEST_F(AlarmsTest, PriorityRulesInKeyOrder)
{
    const auto rules = LoadPriorityRules(*m_db);
    QStringList shown;
    for (const PriorityRule& r : rules)
        shown << r.priority + "->" + r.newPriority + "@" + QString::number(r.leadTime);
    // Each entry reads priority->new priority@lead time in hours; X has nothing after the arrow
    // because its new priority is empty.
    EXPECT_EQ(shown.join(' '), QStringLiteral("1->2@4 2->3@8 3->4@0 D->3@17 E->3@19 X->@4"));
}

// Two monitor processes scanning one database at the same moment: every
// due request is escalated once and alerted once between them.
TEST_F(AlarmsTest, TwoMonitorProcessesAtOnceEscalateEachRequestOnce)
{
    {
        // The rows have to be committed before the processes start, since other connections don't
        // see uncommitted ones.
        db::Transaction tx(*m_db);
        for (qint32 no = 1; no <= 300; ++no)
            addRequest({no, At(21, 7), "1"});
        tx.Commit();
    }
    QProcess first;
    QProcess second;
    const QStringList args{dbFile(), QStringLiteral("2026-12-21 12:00:00")};
    // Both are started before either is waited for, so that their scans can overlap.
    first.start(QStringLiteral(ALARMS_SCAN_DRIVER), args);
    second.start(QStringLiteral(ALARMS_SCAN_DRIVER), args);
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().constData();
    ASSERT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
    // The driver prints two numbers on one line, requests escalated and alerts sent; the trim
    // takes off the line end so that the split gives clean numbers.
    const QList<QByteArray> a = first.readAllStandardOutput().trimmed().split(' ');
    const QList<QByteArray> b = second.readAllStandardOutput().trimmed().split(' ');
    ASSERT_EQ(a.size(), 2);
    ASSERT_EQ(b.size(), 2);
    // How the requests fall to the two processes depends on timing, so just the sums are fixed. A
    // failed write counts as an escalation too, so a request that one process failed on and the
    // other escalated would push the sum over 300.
    EXPECT_EQ(a[0].toInt() + b[0].toInt(), 300);
    EXPECT_EQ(a[1].toInt() + b[1].toInt(), 300);
    EXPECT_EQ(count(QStringLiteral("Current_Requests"), QStringLiteral("Priority = '2' AND LastEscalated = #12/21/2026 12:00#")), 300);
}
