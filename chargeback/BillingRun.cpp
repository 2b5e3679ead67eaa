/*
 * Prices the requests or activities of a period and stores one amount per request in the charge
 * database. A run loads its rates or rules first, counts the selection so that progress can be a
 * share, then walks the rows of the shared database in RequestNo order. Request rates write an
 * amount for each row; personnel rates add up the rows of a request and write when the number
 * changes. Both paths go through a ChargeWriter, which must be flushed after the walk.
 */
#include "chargeback/BillingRun.h"

#include "chargeback/ChargeStore.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

namespace chargeback {

namespace {

// Hours is Null for a request without activities; NumberOf turns that into 0. The column order is
// the one RunRequestRates indexes, row[0] to row[7].
const char kRequestSelection[] =
    "SELECT RequestNo, Requested, Priority, RequestType, Department, [Sub-Department], Location, "
    "(SELECT Sum(Duration) FROM Request_Activities WHERE Request_Activities.RequestNo = "
    "Completed_Requests.RequestNo) AS Hours "
    "FROM Completed_Requests WHERE Requested >= ? AND Requested < ? ORDER BY RequestNo";
// RunPersonnelRates depends on this order: the activities of one request must be adjacent, or its
// sum would be written in pieces.
const char kActivitySelection[] =
    "SELECT RequestNo, ActNo, Personnel, Duration FROM Request_Activities "
    "WHERE [Date/Time] >= ? AND [Date/Time] < ? ORDER BY RequestNo, ActNo";
// The conditions of both counts must stay equal to those of the selections above, or the progress
// share drifts.
const char kRequestCount[] = "SELECT Count(*) FROM Completed_Requests WHERE Requested >= ? AND Requested < ?";
const char kActivityCount[] = "SELECT Count(*) FROM Request_Activities WHERE [Date/Time] >= ? AND [Date/Time] < ?";

// Reports the share done only when it changes.
class Meter {
public:
    // Holds the callback by reference, so it must outlive the meter. A total of 0 becomes 1 to
    // keep the division valid.
    Meter(const Progress& progress, int total) : m_progress(progress), m_total(std::max(total, 1)) {}
    void Step(int done)
    {
        // Multiplied in 64 bits, since a large row count times 100 would overflow an int. Three
        // rows give 33, 66 and 100; of 1000 rows, the first nine give 0, reported once.
        const int percent = int(qint64(done) * 100 / m_total);
        if (m_progress && percent != m_last) {
            m_last = percent;
            // Rows added after the count can push the share past 100.
            m_progress(std::min(percent, 100));
        }
    }

private:
    const Progress& m_progress;
    int m_total;
    int m_last = -1;
};

QHash<QString, Money> LoadPersonnelRates(db::Database& chargeDb)
{
    QHash<QString, Money> rates;
    auto rs = chargeDb.OpenRecordset(QStringLiteral("SELECT Personnel, [Charge Rate] FROM [Personnel Charge Rates]"),
                                     db::RecordsetType::Snapshot);
    for (; !rs->AtEOF(); rs->MoveNext())
        // The key compares without regard to letter case, as a seek on it does.
        rates.insert(rs->Value(0).toString().toCaseFolded(), ToMoney(rs->Value(1).toDouble()));
    rs->Close();
    chargeDb.Idle();
    return rates;
}

QString TextOf(const QVariant& stored)
{
    return stored.isNull() ? QString() : stored.toString();
}

double NumberOf(const QVariant& stored)
{
    return stored.isNull() ? 0.0 : stored.toDouble();
}

int RunRequestRates(db::Database& sharedDb, db::Database& chargeDb, const Period& period, const Progress& progress)
{
    const std::vector<RateRule> rules = LoadRateRules(chargeDb);
    const int total = CountSelection(sharedDb, Method::RequestRates, period);
    ChargeWriter writer(chargeDb);
    Meter meter(progress, total);
    int done = 0;
    // Forward only: the rows are priced as they come and not kept.
    sharedDb.ForEachRow(QString::fromLatin1(kRequestSelection), period.Bounds(), [&](const QVariantList& row) {
        meter.Step(++done);
        try {
            // A negative index means that no rule fits, and RequestAmount then gets a null rule.
            // An error in here ends this row alone, because it is caught before it reaches
            // ForEachRow.
            const int chosen =
                MatchRateRule(rules, StoredRequestFacts(row[1], row[4], row[5], row[6], row[2], row[3]));
            writer.Write(row[0].toInt(), RequestAmount(chosen >= 0 ? &rules[size_t(chosen)] : nullptr, NumberOf(row[7])));
        } catch (const db::Error&) {
        }
        return true;
    });
    sharedDb.Idle();
    writer.Flush();
    return done;
}

int RunPersonnelRates(db::Database& sharedDb, db::Database& chargeDb, const Period& period, const Progress& progress)
{
    const QHash<QString, Money> rates = LoadPersonnelRates(chargeDb);
    const QHash<ActivityKey, double> corrected = LoadChargedHours(chargeDb);
    const int total = CountSelection(sharedDb, Method::PersonnelRates, period);
    ChargeWriter writer(chargeDb);
    Meter meter(progress, total);
    int done = 0;
    int current = 0;
    bool any = false;
    Money sum = 0;
    // Writes the finished request. It runs at each change of number and once more after the walk,
    // for the last request.
    auto finish = [&] {
        if (!any)
            return;
        try {
            writer.Write(current, sum);
        } catch (const db::Error&) {
        }
    };
    QString lastPerson;
    Money lastRate = 0;
    sharedDb.ForEachRow(QString::fromLatin1(kActivitySelection), period.Bounds(), [&](const QVariantList& row) {
        meter.Step(++done);
        const int requestNo = row[0].toInt();
        const int actNo = row[1].toInt();
        // For requests 7, 7, 9 the third row writes the sum of 7 and starts 9 at zero.
        if (!any || requestNo != current) {
            finish();
            current = requestNo;
            sum = 0;
            any = true;
        }
        const QString person = TextOf(row[2]);
        // Looks the rate up when the person changes; the first row is forced, as an empty name
        // equals the initial lastPerson.
        if (person != lastPerson || done == 1) {
            lastPerson = person;
            lastRate = rates.value(person.toCaseFolded(), 0);
        }
        const auto fixed = corrected.isEmpty() ? corrected.constEnd() : corrected.constFind({requestNo, actNo});
        // A correction of 0 hours counts as a correction and bills nothing.
        const double hours = fixed != corrected.constEnd() ? *fixed : NumberOf(row[3]);
        sum += TimesHours(lastRate, hours);
        return true;
    });
    finish();
    sharedDb.Idle();
    writer.Flush();
    return done;
}

} // namespace

QVariantList Period::Bounds() const
{
    // 1 to 31 March gives 1 March 00:00 and 1 April 00:00.
    return {db::jet::WallClock(start), db::jet::WallClock(end.addDays(1))};
}

std::optional<Period> ParsePeriod(const QString& startText, const QString& endText)
{
    const auto start = db::jet::ParseDate(startText.trimmed());
    const auto end = db::jet::ParseDate(endText.trimmed());
    if (!start || !end || !start->isValid() || !end->isValid())
        return std::nullopt;
    // A start after the end is accepted; its bounds then select no rows.
    return Period{start->date(), end->date()};
}

QString SelectionStatement(Method method)
{
    return QString::fromLatin1(method == Method::RequestRates ? kRequestSelection : kActivitySelection);
}

int CountSelection(db::Database& sharedDb, Method method, const Period& period)
{
    const auto value = sharedDb.QueryValue(
        QString::fromLatin1(method == Method::RequestRates ? kRequestCount : kActivityCount), period.Bounds());
    sharedDb.Idle();
    return value ? value->toInt() : 0;
}

int RunBilling(db::Database& sharedDb, db::Database& chargeDb, Method method, const Period& period,
               const Progress& progress)
{
    return method == Method::RequestRates ? RunRequestRates(sharedDb, chargeDb, period, progress)
                                          : RunPersonnelRates(sharedDb, chargeDb, period, progress);
}

} // namespace chargeback
