/*
 * Keeps calculated and charged amounts and corrected hours in the charge-back database, and writes
 * billed hours back to the request tables of the shared one. The loaders copy a snapshot into
 * memory and close it before returning, so callers work on plain values. The stores for a single
 * correction try an update and insert when no row was touched. ChargeWriter instead decides each
 * write from a copy of the amounts read at construction, which it keeps in step, and batches its
 * changes until a full batch, Flush or destruction commits them.
 */
#include "chargeback/ChargeStore.h"

#include "db/Database.h"
#include "db/Recordset.h"

namespace chargeback {

namespace {

// Counts rows really updated or inserted; rows that Write finds unchanged do not use up the batch.
constexpr int kRowsPerTransaction = 500;

// Keeps Null apart from a stored 0. A Null Calculated Amount makes ChargeWriter::Write treat the
// row as corrected, while 0 is compared like any other amount.
std::optional<Money> MoneyOrNone(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return ToMoney(value.toDouble());
}

} // namespace

QHash<int, RequestCharge> LoadRequestCharges(db::Database& chargeDb)
{
    QHash<int, RequestCharge> charges;
    auto rs = chargeDb.OpenRecordset(
        QStringLiteral("SELECT RequestNo, [Calculated Amount], [Charged Amount] FROM [Request Charges]"),
        db::RecordsetType::Snapshot);
    for (; !rs->AtEOF(); rs->MoveNext())
        charges.insert(rs->Value(0).toInt(),
                       RequestCharge{MoneyOrNone(rs->Value(1)), MoneyOrNone(rs->Value(2)).value_or(0)});
    rs->Close();
    chargeDb.Idle();
    return charges;
}

std::optional<RequestCharge> FindRequestCharge(db::Database& chargeDb, int requestNo)
{
    auto rs = chargeDb.OpenRecordset(
        QStringLiteral("SELECT [Calculated Amount], [Charged Amount] FROM [Request Charges] WHERE RequestNo = ?"),
        db::RecordsetType::Snapshot, {requestNo});
    std::optional<RequestCharge> found;
    if (!rs->AtEOF())
        found = RequestCharge{MoneyOrNone(rs->Value(0)), MoneyOrNone(rs->Value(1)).value_or(0)};
    rs->Close();
    chargeDb.Idle();
    return found;
}

void StoreChargedAmount(db::Database& chargeDb, int requestNo, Money charged)
{
    db::Transaction transaction(chargeDb);
    const int changed = chargeDb.Execute(
        QStringLiteral("UPDATE [Request Charges] SET [Charged Amount] = ? WHERE RequestNo = ?"),
        {FromMoney(charged), requestNo});
    // No row was touched, so the request has none yet. The insert shares the update's transaction,
    // and its calculated amount of 0 differs from any nonzero correction, so a later billing run
    // keeps that correction.
    if (changed == 0)
        chargeDb.Execute(QStringLiteral("INSERT INTO [Request Charges] (RequestNo, [Calculated Amount], "
                                        "[Charged Amount]) VALUES (?, ?, ?)"),
                         {requestNo, 0.0, FromMoney(charged)});
    transaction.Commit();
}

QHash<ActivityKey, double> LoadChargedHours(db::Database& chargeDb)
{
    QHash<ActivityKey, double> hours;
    auto rs = chargeDb.OpenRecordset(
        QStringLiteral("SELECT RequestNo, ActNo, [Charged Hours] FROM [Activity Charges]"),
        db::RecordsetType::Snapshot);
    // Rows with Null hours are left out, so a missing key means no correction. A stored 0 stays
    // in, as a correction down to no hours.
    for (; !rs->AtEOF(); rs->MoveNext())
        if (!rs->Value(2).isNull())
            hours.insert({rs->Value(0).toInt(), rs->Value(1).toInt()}, rs->Value(2).toDouble());
    rs->Close();
    chargeDb.Idle();
    return hours;
}

void StoreChargedHours(db::Database& chargeDb, int requestNo, int actNo, double hours)
{
    db::Transaction transaction(chargeDb);
    const int changed = chargeDb.Execute(
        QStringLiteral("UPDATE [Activity Charges] SET [Charged Hours] = ? WHERE RequestNo = ? AND ActNo = ?"),
        {hours, requestNo, actNo});
    if (changed == 0)
        chargeDb.Execute(
            QStringLiteral("INSERT INTO [Activity Charges] (RequestNo, ActNo, [Charged Hours]) VALUES (?, ?, ?)"),
            {requestNo, actNo, hours});
    transaction.Commit();
}

double BilledRequestHours(db::Database& sharedDb, db::Database& chargeDb, int requestNo)
{
    // Corrections and logged durations come through two different connections, so they are matched
    // in memory by activity number instead of in one query.
    QHash<int, double> corrected;
    {
        auto rs = chargeDb.OpenRecordset(
            QStringLiteral("SELECT ActNo, [Charged Hours] FROM [Activity Charges] WHERE RequestNo = ?"),
            db::RecordsetType::Snapshot, {requestNo});
        for (; !rs->AtEOF(); rs->MoveNext())
            if (!rs->Value(1).isNull())
                corrected.insert(rs->Value(0).toInt(), rs->Value(1).toDouble());
        rs->Close();
        chargeDb.Idle();
    }
    double total = 0;
    auto rs = sharedDb.OpenRecordset(
        QStringLiteral("SELECT ActNo, Duration FROM Request_Activities WHERE RequestNo = ?"),
        db::RecordsetType::Snapshot, {requestNo});
    for (; !rs->AtEOF(); rs->MoveNext()) {
        const auto found = corrected.constFind(rs->Value(0).toInt());
        // Durations of 2, 1.5 and 1 with the second corrected to 0 give 2 + 0 + 1 = 3. A
        // correction whose activity is not in Request_Activities adds nothing.
        total += found != corrected.constEnd() ? *found : rs->Value(1).toDouble();
    }
    rs->Close();
    sharedDb.Idle();
    return total;
}

int SaveRequestHours(db::Database& sharedDb, db::Database& chargeDb, const QSet<int>& requests)
{
    // A QSet has no defined order; sorting makes the writes go in ascending request number on
    // every run.
    QList<int> ordered(requests.begin(), requests.end());
    std::sort(ordered.begin(), ordered.end());
    int written = 0;
    for (int requestNo : ordered) {
        try {
            // The hours are worked out before the transaction opens, so it spans only the updates
            // and not the two reads.
            const double hours = BilledRequestHours(sharedDb, chargeDb, requestNo);
            db::Transaction transaction(sharedDb);
            int changed = sharedDb.Execute(
                QStringLiteral("UPDATE Current_Requests SET HoursWorked = ? WHERE RequestNo = ?"), {hours, requestNo});
            if (changed == 0)
                changed = sharedDb.Execute(
                    QStringLiteral("UPDATE Completed_Requests SET HoursWorked = ? WHERE RequestNo = ?"),
                    {hours, requestNo});
            transaction.Commit();
            if (changed > 0)
                ++written;
        } catch (const db::Error&) {
            // Locked by a desk user past the bounded wait, or unreadable:
            // this request keeps its hours; the others go on.
        }
    }
    return written;
}

// The table is read once, here. Write compares against this copy, so corrections have to be stored
// before the writer is built to be respected by it.
ChargeWriter::ChargeWriter(db::Database& chargeDb) : m_db(chargeDb), m_existing(LoadRequestCharges(chargeDb)) {}

// A destructor must not let an exception out, so a failed commit goes unreported here. Callers
// that need to know call Flush themselves first.
ChargeWriter::~ChargeWriter()
{
    try {
        Flush();
    } catch (const db::Error&) {
    }
}

void ChargeWriter::Write(int requestNo, Money amount)
{
    const auto found = m_existing.find(requestNo);
    if (found != m_existing.end()) {
        RequestCharge& row = *found;
        // With 50 calculated and 40 charged, a new amount of 60 stores 60 and 40. With 50 and 50
        // the row counts as uncorrected and becomes 60 and 60.
        const bool corrected = !row.calculated || row.charged != *row.calculated;
        const Money charged = corrected ? row.charged : amount;
        if (row.calculated && *row.calculated == amount && row.charged == charged)
            return;  // nothing changes
        // The transaction opens with the first real change of a batch, so a run that changes
        // nothing opens none.
        if (m_pending == 0)
            m_db.BeginTrans();
        m_db.Execute(QStringLiteral("UPDATE [Request Charges] SET [Calculated Amount] = ?, [Charged Amount] = ? "
                                    "WHERE RequestNo = ?"),
                     {FromMoney(amount), FromMoney(charged), requestNo});
        row = RequestCharge{amount, charged};
    } else {
        if (m_pending == 0)
            m_db.BeginTrans();
        m_db.Execute(QStringLiteral("INSERT INTO [Request Charges] (RequestNo, [Calculated Amount], "
                                    "[Charged Amount]) VALUES (?, ?, ?)"),
                     {requestNo, FromMoney(amount), FromMoney(amount)});
        // The new row joins the copy, so a second Write for the same request takes the update
        // branch instead of inserting a duplicate.
        m_existing.insert(requestNo, RequestCharge{amount, amount});
    }
    if (++m_pending >= kRowsPerTransaction)
        Flush();
}

void ChargeWriter::Flush()
{
    if (m_pending == 0)
        return;
    // Reset before the commit: if CommitTrans throws, the destructor's Flush finds nothing pending
    // and does not commit again.
    m_pending = 0;
    m_db.CommitTrans();
}

} // namespace chargeback
