#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace db {
class Database;
class Recordset;
}

namespace orvane {
struct DeskSettings;
}

// Request templates applied to requests: a template row of Templates holds
// request columns at the request's own positions (2 on; 0 is the name, 1 the
// date made), and its Templates_Activity rows become the request's
// activities. Plain functions over a connection; errors are thrown as
// db::Error. Thread of the connection.
namespace orvane::requests {

// One filled column of a template: its position (the same in the request
// table), its name and its value.
struct TemplateValue {
    int position = 0;
    QString column;
    QVariant value;
};

// The columns a template holds values for, positions 2 on: Null and values
// that are empty as text are left out, so they never overwrite a request.
// A No or a 0 is a value. Nothing when no template has that name.
std::optional<std::vector<TemplateValue>> ReadTemplate(db::Database& database, const QString& name);

// Writes the values into the request's current record by position,
// starting an edit when the record set is neither adding nor editing. Only
// those columns change; the caller stores the record.
void ApplyTemplate(db::Recordset& request, const std::vector<TemplateValue>& values);

// Adds the template's activities (in their order) to the request, numbered
// after its existing ones (highest ActNo + 1 on), so no activity of the
// request is refused or replaced. One transaction: all are added or none.
// The number of activities added.
int CopyTemplateActivities(db::Database& database, const QString& name, qint64 requestNo);

// The template window's rules. A template's activities live under its
// name, so they follow it: deleting a template deletes them, renaming it
// renames them, each in one transaction with the template row.

// Deletes the template and its activities; true when the template existed.
bool DeleteTemplate(db::Database& database, const QString& name);
// Renames the template and its activities (the caller's transaction, when
// one is open, else its own). The new name must be free.
void RenameTemplate(db::Database& database, const QString& from, const QString& to);
// Moves the activities of one name to another; for a caller that stores
// the renamed template row itself inside its own transaction.
void MoveTemplateActivities(db::Database& database, const QString& from, const QString& to);
// The number a new activity of the template gets: the highest + 1.
int NextTemplateActNo(db::Database& database, const QString& name);
// Deletes one activity and numbers the rest 1 to n again in their order,
// in one transaction. True when the activity existed.
bool DeleteTemplateActivity(db::Database& database, const QString& name, int actNo);

// The template every new request starts from: the setting, "" for none.
QString DefaultTemplate(const DeskSettings& settings);

} // namespace orvane::requests
