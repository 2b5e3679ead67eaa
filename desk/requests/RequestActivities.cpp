/*
 * Numbers the activities of an owner from 1 upward and closes the gap that a delete leaves. The
 * general functions work on whatever table and owner column they are given; the request versions
 * fill in Request_Activities and RequestNo. Finding the next number writes nothing, so the caller
 * inserts the row itself, while a delete and its renumbering share one transaction. The amount
 * text at the end does not touch the database.
 */
#include "desk/requests/RequestActivities.h"

#include "db/Database.h"
#include "db/Recordset.h"

#include <vector>

namespace orvane::requests {

QString ActivityListSql()
{
    return QStringLiteral("SELECT * FROM Request_Activities WHERE RequestNo=? ORDER BY ActNo");
}

int NextActNoIn(db::Database& database, const QString& table, const QString& ownerColumn, const QVariant& owner)
{
    auto rs = database.OpenRecordset(
        QStringLiteral("SELECT Max(ActNo) FROM [%1] WHERE [%2]=?").arg(table, ownerColumn),
        db::RecordsetType::Snapshot, {owner});
    // Max over no rows still gives one row, holding Null, so the Null test below is what yields 1
    // for an empty list.
    const QVariant highest = rs->AtEOF() ? QVariant() : rs->Value(0);
    rs->Close();
    return highest.isNull() ? 1 : highest.toInt() + 1;
}

bool DeleteActivityIn(db::Database& database, const QString& table, const QString& ownerColumn,
                      const QVariant& owner, int actNo)
{
    db::Transaction trans(database);
    const int deleted = database.Execute(
        QStringLiteral("DELETE FROM [%1] WHERE [%2]=? AND ActNo=?").arg(table, ownerColumn), {owner, actNo});
    // The numbers are collected before the first update, so the loop below does not walk a record
    // set whose rows it is changing.
    std::vector<int> numbers;
    {
        auto rs = database.OpenRecordset(
            QStringLiteral("SELECT ActNo FROM [%1] WHERE [%2]=? ORDER BY ActNo").arg(table, ownerColumn),
            db::RecordsetType::Snapshot, {owner});
        for (; !rs->AtEOF(); rs->MoveNext())
            numbers.push_back(rs->Value(0).toInt());
    }
    // Each row moves down into the gap below it, so the key never collides.
    int k = 1;
    // With 1, 3 and 4 left after deleting 2, the 1 stays, 3 becomes 2 and 4 becomes 3.
    for (int n : numbers) {
        if (n != k)
            database.Execute(
                QStringLiteral("UPDATE [%1] SET ActNo=? WHERE [%2]=? AND ActNo=?").arg(table, ownerColumn),
                {k, owner, n});
        ++k;
    }
    trans.Commit();
    return deleted > 0;
}

int NextActNo(db::Database& database, qint64 requestNo)
{
    return NextActNoIn(database, QStringLiteral("Request_Activities"), QStringLiteral("RequestNo"), requestNo);
}

bool DeleteActivity(db::Database& database, qint64 requestNo, int actNo)
{
    return DeleteActivityIn(database, QStringLiteral("Request_Activities"), QStringLiteral("RequestNo"), requestNo,
                            actNo);
}

} // namespace orvane::requests

#include "db/JetValue.h"

namespace orvane::requests {

QString ActivityAmountText(const QString& typed)
{
    // The leading number as the engine's Val reads it: sign, digits, one
    // decimal point; anything after it is ignored.
    const QString t = typed.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    bool digits = false;
    bool point = false;
    for (; end < t.size(); ++end) {
        if (t[end].isDigit())
            digits = true;
        else if (t[end] == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    // "12.5h" gives 12.5 and "1.2.3" gives 1.2; a lone sign or point has no digit and gives 0.
    const double value = digits ? t.left(end).toDouble() : 0.0;
    return db::jet::Format(value, QStringLiteral("0.00"));
}

} // namespace orvane::requests
