#pragma once

#include "chargeback/RateRules.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace db {
class Database;
}

namespace chargeback {

// A period of whole days: from the start date at 00:00 up to, but not
// including, the day after the end date, so a request logged in the last
// minute of the end date belongs to it.
struct Period {
    QDate start;
    QDate end;
    QVariantList Bounds() const;  // the two moments, for "... >= ? AND ... < ?"
};
// The period of two date-box texts; nullopt when either is no date.
std::optional<Period> ParsePeriod(const QString& startText, const QString& endText);

enum class Method { RequestRates = 0, PersonnelRates = 1 };

// The statement a run walks, with the period's two bounds as parameters:
// the completed requests logged in the period by RequestNo (their hours
// summed from their activities), or the activities worked in the period by
// RequestNo and ActNo.
QString SelectionStatement(Method method);
// The number of rows a run will price. Throws db::Error.
int CountSelection(db::Database& sharedDb, Method method, const Period& period);

// Called with the share done, 0 to 100, as the run moves on.
using Progress = std::function<void(int percent)>;

// The billing run over the period into Request Charges (see ChargeWriter
// for how stored amounts are kept).
// - Request rates: each request by its best rule (MatchRateRule) and its
//   hours (RequestAmount); corrected activity hours play no part.
// - Personnel rates: each activity at its person's Charge Rate (0 when the
//   person has none) for its corrected hours, else its Duration; the
//   activities of one request in the period add up to its amount, which
//   replaces what an earlier run stored, so running the same period twice
//   gives the same amounts.
// A row that cannot be priced is skipped and the run goes on. Returns the
// rows walked. Throws db::Error when the selection cannot be read.
int RunBilling(db::Database& sharedDb, db::Database& chargeDb, Method method, const Period& period,
               const Progress& progress = {});

} // namespace chargeback
