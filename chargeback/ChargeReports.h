#pragma once

#include <QString>

namespace db {
class Database;
}
namespace print {
class Document;
}

namespace chargeback {

// What the report dialogs hand to the builders.
struct ReportChoice {
    int grouping = -1;          // index into Groupings(); -1: one group of every request
    QString startText;          // the date boxes' texts
    QString endText;
    bool activitiesType = false;      // billing: "Activities Worked during Period"
    bool includeActivities = false;   // billing, completed type
    bool exceptionsOnly = false;      // service levels
};

// The billing report, either type, into document (set up, laid out and
// ended here). Requests are read forward only and each page is handed to
// the document's page sink when it has one, so a long report holds one
// page. A period that is no date gives an empty group's totals and the
// summary. Groups whose value is empty are headed "(No <grouping>)".
// Averages over no calls or no hours say so.
void BuildBillingReport(print::Document& document, db::Database& sharedDb, db::Database& chargeDb,
                        const ReportChoice& choice, const QString& company);

// The service-levels report: each completed request of the period against
// the targets of its best rule (the billing run's MatchRateRule); a request
// whose response or completion is over its rule's target, a target of 0
// included, is an exception, set in bold and counted. With exceptionsOnly
// only exceptions are listed, and a group without any prints nothing. A
// request that no rule admits has no targets and is no exception.
void BuildServiceLevelsReport(print::Document& document, db::Database& sharedDb, db::Database& chargeDb,
                              const ReportChoice& choice, const QString& company);

// Makes WorkFile (RequestNo, ActNo, Category; primary key RequestNo;ActNo)
// in the charge-back database when it is missing. Throws db::Error.
void CreateWorkFile(db::Database& chargeDb);

} // namespace chargeback
