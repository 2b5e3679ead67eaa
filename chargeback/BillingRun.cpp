#include "chargeback/BillingRun.h"

#include "chargeback/ChargeStore.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

namespace chargeback {

namespace {

const char kRequestSelection[] =
    "SELECT RequestNo, Requested, Priority, RequestType, Department, [Sub-Department], Location, "
    "(SELECT Sum(Duration) FROM Request_Activities WHERE Request_Activities.RequestNo = "
    "Completed_Requests.RequestNo) AS Hours "
    "FROM Completed_Requests WHERE Requested >= ? AND Requested < ? ORDER BY RequestNo";
const char kActivitySelection[] =
    "SELECT RequestNo, ActNo, Personnel, Duration FROM Request_Activities "
    "WHERE [Date/Time] >= ? AND [Date/Time] < ? ORDER BY RequestNo, ActNo";
const char kRequestCount[] = "SELECT Count(*) FROM Completed_Requests WHERE Requested >= ? AND Requested < ?";
const char kActivityCount[] = "SELECT Count(*) FROM Request_Activities WHERE [Date/Time] >= ? AND [Date/Time] < ?";

// Reports the share done only when it changes.
class Meter {
public:
    Meter(const Progress& progress, int total) : m_progress(progress), m_total(std::max(total, 1)) {}
    void Step(int done)
    {
        const int percent = int(qint64(done) * 100 / m_total);
        if (m_progress && percent != m_last) {
            m_last = percent;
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

int RunRequestRates(db::Database& sharedDb, db::Database& chargeDb, const Period& period, const Progress& progress)
{
    const std::vector<RateRule> rules = LoadRateRules(chargeDb);
    const int total = CountSelection(sharedDb, Method::RequestRates, period);
    auto rs = sharedDb.OpenRecordset(QString::fromLatin1(kRequestSelection), db::RecordsetType::Snapshot,
                                     period.Bounds());
    ChargeWriter writer(chargeDb);
    Meter meter(progress, total);
    int done = 0;
    for (; !rs->AtEOF(); rs->MoveNext()) {
        meter.Step(++done);
        try {
            RequestFacts facts;
            facts.requested = rs->Value(1).toDateTime();
            facts.priority = rs->Value(2).toString();
            facts.requestType = rs->Value(3).toString();
            facts.department = rs->Value(4).toString();
            facts.subDepartment = rs->Value(5).toString();
            facts.location = rs->Value(6).toString();
            const int chosen = MatchRateRule(rules, facts);
            const double hours = rs->Value(7).isNull() ? 0.0 : rs->Value(7).toDouble();
            writer.Write(rs->Value(0).toInt(), RequestAmount(chosen >= 0 ? &rules[size_t(chosen)] : nullptr, hours));
        } catch (const db::Error&) {
        }
    }
    rs->Close();
    sharedDb.Idle();
    writer.Flush();
    return done;
}

int RunPersonnelRates(db::Database& sharedDb, db::Database& chargeDb, const Period& period, const Progress& progress)
{
    const QHash<QString, Money> rates = LoadPersonnelRates(chargeDb);
    const QHash<ActivityKey, double> corrected = LoadChargedHours(chargeDb);
    const int total = CountSelection(sharedDb, Method::PersonnelRates, period);
    auto rs = sharedDb.OpenRecordset(QString::fromLatin1(kActivitySelection), db::RecordsetType::Snapshot,
                                     period.Bounds());
    ChargeWriter writer(chargeDb);
    Meter meter(progress, total);
    int done = 0;
    int current = 0;
    bool any = false;
    Money sum = 0;
    auto finish = [&] {
        if (!any)
            return;
        try {
            writer.Write(current, sum);
        } catch (const db::Error&) {
        }
    };
    for (; !rs->AtEOF(); rs->MoveNext()) {
        meter.Step(++done);
        try {
            const int requestNo = rs->Value(0).toInt();
            const int actNo = rs->Value(1).toInt();
            if (!any || requestNo != current) {
                finish();
                current = requestNo;
                sum = 0;
                any = true;
            }
            const Money rate = rates.value(rs->Value(2).toString().toCaseFolded(), 0);
            const auto fixed = corrected.constFind({requestNo, actNo});
            const double hours = fixed != corrected.constEnd() ? *fixed : rs->Value(3).toDouble();
            sum += TimesHours(rate, hours);
        } catch (const db::Error&) {
        }
    }
    finish();
    rs->Close();
    sharedDb.Idle();
    writer.Flush();
    return done;
}

} // namespace

QVariantList Period::Bounds() const
{
    return {db::jet::WallClock(start), db::jet::WallClock(end.addDays(1))};
}

std::optional<Period> ParsePeriod(const QString& startText, const QString& endText)
{
    const auto start = db::jet::ParseDate(startText.trimmed());
    const auto end = db::jet::ParseDate(endText.trimmed());
    if (!start || !end || !start->isValid() || !end->isValid())
        return std::nullopt;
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
