#pragma once

#include <QString>
#include <QVariantList>

namespace db {
class Database;
}

// Numbering of a request's activities (rows of Request_Activities, numbered
// 1 to n within the request). Plain functions over a connection; the request
// windows and the web library use them. Errors are thrown as db::Error.
// Thread of the connection.
namespace orvane::requests {

// The activity list of one request, its number bound as the one parameter,
// in activity-number order so renumbering keeps the activities' order.
QString ActivityListSql();

// The number a new activity of the request gets: the highest one + 1, 1 for
// a request without activities. Never the row count, which would repeat a
// number still in use.
int NextActNo(db::Database& database, qint64 requestNo);

// Deletes one activity and numbers the rest 1 to n again in their order, in
// one transaction: each row moves down into the gap below it, so the unique
// key never collides, and a failure leaves every number as it was. True when
// the activity existed and was deleted.
bool DeleteActivity(db::Database& database, qint64 requestNo, int actNo);

// The same two rules for any list of activities numbered under an owner
// (a request's activities, a template's pre-defined ones): the table, its
// owner column (names of the schema's own, never a user's text) and the
// owner's key, which is bound.
int NextActNoIn(db::Database& database, const QString& table, const QString& ownerColumn, const QVariant& owner);
bool DeleteActivityIn(db::Database& database, const QString& table, const QString& ownerColumn,
                      const QVariant& owner, int actNo);

} // namespace orvane::requests

namespace orvane::requests {

// A typed duration or charge rate as the activity dialog shows it: its
// leading number (0 when it has none) formatted "0.00".
QString ActivityAmountText(const QString& typed);

} // namespace orvane::requests
