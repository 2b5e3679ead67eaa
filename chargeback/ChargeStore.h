#pragma once

#include "chargeback/RateRules.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace db {
class Database;
}

namespace chargeback {

// The two result tables of the charge-back database, Request Charges and
// Activity Charges, as the billing run, the reviews and the reports read
// and write them. Every value is bound. Calls throw db::Error.

struct RequestCharge {
    std::optional<Money> calculated;  // Null reads as none
    Money charged = 0;
};

// Every Request Charges row by request number.
QHash<int, RequestCharge> LoadRequestCharges(db::Database& chargeDb);
// One row; nullopt when the request has none.
std::optional<RequestCharge> FindRequestCharge(db::Database& chargeDb, int requestNo);

// A corrected charged amount, from the charges review: the row's Charged
// Amount; a request without a row gets one (its calculated amount 0), so
// the correction is kept rather than dropped.
void StoreChargedAmount(db::Database& chargeDb, int requestNo, Money charged);

using ActivityKey = QPair<int, int>;  // RequestNo, ActNo
// Every Activity Charges row: the corrected hours by activity.
QHash<ActivityKey, double> LoadChargedHours(db::Database& chargeDb);
// Stores corrected hours, adding the row when the activity has none.
void StoreChargedHours(db::Database& chargeDb, int requestNo, int actNo, double hours);

// The billed hours of one request: over every one of its activities, the
// corrected hours where there are some, else the logged Duration.
double BilledRequestHours(db::Database& sharedDb, db::Database& chargeDb, int requestNo);

// Writes HoursWorked of each request named (in Current_Requests, else in
// Completed_Requests) as its billed hours over all of its activities, so
// activities outside the reviewed period keep counting. One short
// transaction per request; a request that is locked past the connection's
// bounded wait, or found in neither table, is skipped. Returns the number
// written. Does not throw.
int SaveRequestHours(db::Database& sharedDb, db::Database& chargeDb, const QSet<int>& requests);

// Writes the amounts of a billing run: a request without a row gets one
// with both amounts; an existing row gets the new Calculated Amount, and
// its Charged Amount follows only when it still equals the amount the
// last run calculated, so a correction made in the charges review is never
// overwritten. Rows are written in short transactions of a few hundred.
class ChargeWriter {
public:
    explicit ChargeWriter(db::Database& chargeDb);
    ~ChargeWriter();
    void Write(int requestNo, Money amount);
    void Flush();   // commits what is pending (also done at destruction)

private:
    db::Database& m_db;
    QHash<int, RequestCharge> m_existing;
    int m_pending = 0;
};

} // namespace chargeback
