/*
 * Carries templates into requests and keeps a template's two tables together. The values
 * ReadTemplate gathers go to ApplyTemplate, which writes them into a record the caller has open,
 * while CopyTemplateActivities works by SQL and so needs a request number to file its rows under.
 * Templates and Templates_Activity are joined by the name alone, so deleting or renaming has to
 * touch both. Errors from the database are not caught here; they reach the caller.
 */
#include "desk/requests/RequestTemplates.h"

#include "common/DeskSettings.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "desk/requests/RequestActivities.h"

namespace orvane::requests {

std::optional<std::vector<TemplateValue>> ReadTemplate(db::Database& database, const QString& name)
{
    auto rs = database.OpenRecordset(QStringLiteral("SELECT * FROM Templates WHERE TemplateName=?"),
                                     db::RecordsetType::Snapshot, {name});
    // A missing template gives nullopt, whereas a template with no filled columns gives an empty
    // list, so callers can tell the two apart.
    if (rs->AtEOF())
        return std::nullopt;
    std::vector<TemplateValue> values;
    // SELECT * makes p the column's place in the table itself, and ApplyTemplate writes to that
    // same place in the request. Inserting or reordering columns in one of the two tables would
    // send values into the wrong request columns.
    for (int p = 2; p < rs->FieldCount(); ++p) {
        const QVariant value = rs->Value(p);
        if (value.isNull() || rs->Text(p).isEmpty())
            continue;
        values.push_back({p, rs->FieldName(p), value});
    }
    return values;
}

void ApplyTemplate(db::Recordset& request, const std::vector<TemplateValue>& values)
{
    // An add or edit already in progress is kept, so the template's values join the changes
    // pending there.
    if (request.EditMode() == db::EditMode::None)
        request.Edit();
    for (const TemplateValue& v : values)
        request.SetValue(v.position, v.value);
}

int CopyTemplateActivities(db::Database& database, const QString& name, qint64 requestNo)
{
    // Opened before the next number is read, so that the numbering and the inserts belong to one
    // transaction; an exception on the way leaves before Commit().
    db::Transaction trans(database);
    int actNo = NextActNo(database, requestNo);
    int added = 0;
    {
        // The inner block ends the life of rs before the commit.
        auto rs = database.OpenRecordset(
            QStringLiteral("SELECT WorkGroup, Personnel, Description, Duration, ChargeRate "
                           "FROM Templates_Activity WHERE TemplateName=? ORDER BY ActNo"),
            db::RecordsetType::Snapshot, {name});
        // The template's own ActNo gives the order but is not copied. With 4 as the request's
        // highest number, template rows 1, 3 and 7 become 5, 6 and 7, and the result is 3.
        for (; !rs->AtEOF(); rs->MoveNext(), ++actNo, ++added)
            database.Execute(QStringLiteral("INSERT INTO Request_Activities "
                                            "(RequestNo, ActNo, WorkGroup, Personnel, Description, Duration, "
                                            "ChargeRate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {requestNo, actNo, rs->Value(0), rs->Value(1), rs->Value(2), rs->Value(3),
                              rs->Value(4)});
    }
    trans.Commit();
    return added;
}

bool DeleteTemplate(db::Database& database, const QString& name)
{
    db::Transaction trans(database);
    database.Execute(QStringLiteral("DELETE FROM Templates_Activity WHERE TemplateName=?"), {name});
    // The count comes from the template row alone: a template without activities still gives true,
    // and activities left under a name without a template are removed although the result is
    // false.
    const int deleted = database.Execute(QStringLiteral("DELETE FROM Templates WHERE TemplateName=?"), {name});
    trans.Commit();
    return deleted > 0;
}

void MoveTemplateActivities(db::Database& database, const QString& from, const QString& to)
{
    database.Execute(QStringLiteral("UPDATE Templates_Activity SET TemplateName=? WHERE TemplateName=?"), {to, from});
}

void RenameTemplate(db::Database& database, const QString& from, const QString& to)
{
    // Filled only when no transaction is open. Inside a caller's transaction it stays empty, and
    // both updates wait for the caller's commit.
    std::optional<db::Transaction> trans;
    if (!database.InTransaction())
        trans.emplace(database);
    database.Execute(QStringLiteral("UPDATE Templates SET TemplateName=? WHERE TemplateName=?"), {to, from});
    MoveTemplateActivities(database, from, to);
    if (trans)
        trans->Commit();
}

int NextTemplateActNo(db::Database& database, const QString& name)
{
    return NextActNoIn(database, QStringLiteral("Templates_Activity"), QStringLiteral("TemplateName"), name);
}

bool DeleteTemplateActivity(db::Database& database, const QString& name, int actNo)
{
    return DeleteActivityIn(database, QStringLiteral("Templates_Activity"), QStringLiteral("TemplateName"), name,
                            actNo);
}

QString DefaultTemplate(const DeskSettings& settings)
{
    // A setting of nothing but spaces counts as no template.
    return settings.DefaultTemplate.trimmed();
}

} // namespace orvane::requests
