/*
 * Replaces text in one column by walking the table row by row. CheckReplace decides whether a
 * request may run, ReplacedValue works out the new text without touching the database, and
 * ReplaceFieldValues joins the two, repeating the check for callers that skipped it. No
 * transaction is opened here around the rows.
 */
#include "desk/shell/GlobalReplace.h"

#include "db/Database.h"
#include "db/Recordset.h"

namespace orvane {

ReplaceCheck CheckReplace(db::Database& database, const ReplaceRequest& request)
{
    if (request.table.isEmpty())
        return ReplaceCheck::NoTable;
    const auto def = database.FindTableDef(request.table);
    if (!def)
        return ReplaceCheck::NoTable;
    const int position = request.field.isEmpty() ? -1 : def->fieldIndex(request.field);
    if (position < 0)
        return ReplaceCheck::NoField;
    if (position == 0)
        return ReplaceCheck::KeyField;
    // An exact comparison even when case is ignored, so changing "smith" to "Smith" is allowed.
    if (request.find == request.replacement)
        return ReplaceCheck::SameValue;
    return ReplaceCheck::Ok;
}

std::optional<QString> ReplacedValue(const QString& value, const ReplaceRequest& request)
{
    const Qt::CaseSensitivity cs = request.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!request.partial) {
        if (value.compare(request.find, cs) != 0)
            return std::nullopt;
        return request.replacement;
    }
    qsizetype at = value.indexOf(request.find, 0, cs);
    if (at < 0)
        return std::nullopt;
    // An empty find text matches at 0 and would never move the loop below forward, so the
    // replacement goes in front once.
    if (request.find.isEmpty())
        return request.replacement + value;
    QString result;
    qsizetype from = 0;
    while (at >= 0) {
        result += value.mid(from, at - from) + request.replacement;
        from = at + request.find.size();
        // The search continues in value, not in result, so replacing "a" with "aa" turns "cat"
        // into "caat" and ends.
        at = value.indexOf(request.find, from, cs);
    }
    return result + value.mid(from);
}

int ReplaceFieldValues(db::Database& database, const ReplaceRequest& request)
{
    if (CheckReplace(database, request) != ReplaceCheck::Ok)
        throw db::Error(db::err::InvalidArgument, QStringLiteral("The replace request was refused."));
    const db::TableDef def = database.GetTableDef(request.table);
    const int position = def.fieldIndex(request.field);
    auto rs = database.OpenRecordset(def.name, db::RecordsetType::Table);
    if (def.index(QStringLiteral("PrimaryKey")))
        rs->SetIndex(QStringLiteral("PrimaryKey"));
    int updated = 0;
    while (!rs->AtEOF()) {
        if (const auto value = ReplacedValue(rs->Text(position), request)) {
            try {
                rs->Edit();
                rs->SetValue(position, *value);
                rs->Update();
                ++updated;
            } catch (const db::Error&) {
                // A value the column refuses, or a row another user holds.
                if (rs->EditMode() != db::EditMode::None)
                    rs->CancelUpdate();
            }
        }
        rs->MoveNext();
    }
    rs->Close();
    database.Idle();
    return updated;
}

} // namespace orvane
