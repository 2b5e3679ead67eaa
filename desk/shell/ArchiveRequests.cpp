/*
 * Moves request rows between the completed and the archive table in one transaction per run. Both
 * directions read each row's number and date into memory, decide row by row what moves, and gather
 * the moving numbers into key ranges. MoveRuns then carries each range over with one INSERT and
 * one DELETE. Restoring has an extra phase ahead of the transaction, where the operator is asked
 * about numbers present in both tables; the rows so replaced are written singly through the table
 * recordsets. Columns are paired by position throughout, so the two tables must keep the same
 * column order.
 */
#include "desk/shell/ArchiveRequests.h"

#include "common/FilterSql.h"
#include "db/Database.h"
#include "db/Recordset.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvane {

namespace {

const QString kCompleted = QStringLiteral("Completed_Requests");
const QString kArchived = QStringLiteral("Archived_Requests");
const QString kPrimaryKey = QStringLiteral("PrimaryKey");
const QString kRequestNo = QStringLiteral("RequestNo");
const QString kRequested = QStringLiteral("Requested");

// The index chosen here is the one RestoreRange's Seek calls search by request number. Both tables
// need it under this name, which CreateArchiveTable ensures by copying the indexes with their
// names.
std::unique_ptr<db::Recordset> OpenInKeyOrder(db::Database& database, const QString& table)
{
    auto rs = database.OpenRecordset(table, db::RecordsetType::Table);
    rs->SetIndex(kPrimaryKey);
    return rs;
}

// The target must be in Edit mode and have at least as many columns as the source. Names are not
// compared.
void CopyRow(const db::Recordset& from, db::Recordset& to)
{
    const int n = from.FieldCount();
    for (int p = 0; p < n; ++p)
        to.SetValue(p, from.Value(p));
}

// The bar's position: rows visited of the rows the source holds now (moved
// rows leave it, so the bar fills before the last row).
class ProgressCount {
public:
    ProgressCount(ArchiveObserver& observer, int rows) : m_observer(observer), m_rows(rows) {}
    // With 4 rows of which the first two move, the steps are 1*100/4 = 25, then 2*100/3 = 66, then
    // 3*100/2 = 150, capped at 100. The product is taken in 64 bits so that large row counts do
    // not overflow.
    void Visit()
    {
        ++m_visited;
        const int percent = m_rows <= 0 ? 100 : int(std::min<qint64>(100, qint64(m_visited) * 100 / m_rows));
        // The observer hears only of changes. Starting m_shown at 0 fits the callers, which report
        // 0 themselves before the first visit.
        if (percent != m_shown) {
            m_shown = percent;
            m_observer.Progress(percent);
        }
        m_observer.Pump();
    }
    void Moved() { --m_rows; }

private:
    ArchiveObserver& m_observer;
    int m_rows;
    int m_visited = 0;
    int m_shown = 0;
};

// The date stays a QVariant because it can be Null, which RequestedInRange has to see.
struct KeyDate {
    qint64 key;
    QVariant requested;
};

// Every row's number and logged date, in key order: all a run decides on.
std::vector<KeyDate> ReadKeysAndDates(db::Database& database, const QString& table)
{
    // KeyRuns depends on this ORDER BY: with numbers out of order a range could take in rows that
    // were meant to stay.
    auto rs = database.OpenRecordset(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                                         .arg(JetName(kRequestNo), JetName(kRequested), JetName(table)),
                                     db::RecordsetType::Snapshot);
    std::vector<KeyDate> rows;
    for (; !rs->AtEOF(); rs->MoveNext())
        rows.push_back({rs->Value(0).toLongLong(), rs->Value(1)});
    rs->Close();
    return rows;
}

// Numbers that move, gathered into runs of neighbours in key order: no
// row of the source lies inside a run without moving with it.
class KeyRuns {
public:
    // Numbers must arrive ascending. Taking 5, 6 and 9, then Break for 12, then taking 15 gives
    // {5,9} and {15,15}. The gap at 7 and 8 does no harm, as no row read has those numbers.
    void Take(qint64 key)
    {
        if (!m_open)
            m_runs.push_back({key, key});
        m_runs.back().second = key;
        m_open = true;
    }
    // Called for each row that stays behind; the next Take then opens a new range instead of
    // stretching the old one across that row.
    void Break() { m_open = false; }
    const std::vector<std::pair<qint64, qint64>>& Done() const { return m_runs; }

private:
    std::vector<std::pair<qint64, qint64>> m_runs;
    bool m_open = false;
};

// Moves each run with one copy and one delete: position p of the source
// goes to position p of the target, as a row-by-row copy would.
int MoveRuns(db::Database& database, const QString& from, const QString& to,
             const std::vector<std::pair<qint64, qint64>>& runs)
{
    if (runs.empty())
        return 0;
    const db::TableDef source = database.GetTableDef(from);
    const db::TableDef target = database.GetTableDef(to);
    // Extra columns at the end of the target are allowed and simply not named in the INSERT; a
    // shorter target has no place for some values, so the move stops before any row is touched.
    if (target.fields.size() < source.fields.size())
        throw db::Error(db::err::FieldNotFound, QStringLiteral("Item not found in this collection."));
    QStringList into;
    QStringList values;
    for (size_t p = 0; p < source.fields.size(); ++p) {
        into << JetName(target.fields[p].name);
        values << JetName(source.fields[p].name);
    }
    // BETWEEN includes both ends, so a range of a single number such as {15,15} matches just that
    // row.
    const QString inRun = QStringLiteral(" WHERE %1 BETWEEN ? AND ?").arg(JetName(kRequestNo));
    // The four texts go in through one arg call, which fills all places in a single pass; a
    // percent sign and digit inside a column name is therefore not taken for a place.
    const QString copy = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                             .arg(JetName(to), into.join(QLatin1Char(',')), values.join(QLatin1Char(',')), JetName(from))
                         + inRun;
    const QString remove = QStringLiteral("DELETE FROM %1").arg(JetName(from)) + inRun;
    int moved = 0;
    // The copy has to come first, as the DELETE removes the very rows it reads. Only copied rows
    // are counted.
    for (const auto& [first, last] : runs) {
        moved += database.Execute(copy, {first, last});
        database.Execute(remove, {first, last});
    }
    return moved;
}

} // namespace

bool RequestedInRange(const QVariant& requested, const ArchiveDates& dates)
{
    if (requested.isNull())
        return false;
    // The time of day is dropped, so a request logged on 31 March at 17:30 lies in a range ending
    // on 31 March. A value that is no date gives an invalid day and stays out.
    const QDate day = requested.toDateTime().date();
    return day.isValid() && day >= dates.start && day <= dates.end;
}

void CreateArchiveTable(db::Database& database)
{
    const db::TableDef completed = database.GetTableDef(kCompleted);
    db::TableDef archive;
    archive.name = kArchived;
    // The order of the fields must be kept, because MoveRuns and CopyRow match columns by
    // position.
    for (const db::FieldDef& f : completed.fields) {
        db::FieldDef field;
        field.name = f.name;
        field.type = f.type;
        field.size = f.size;
        field.autoIncrement = f.autoIncrement;
        field.required = f.required;
        archive.fields.push_back(field);
    }
    for (const db::IndexDef& i : completed.indexes)
        archive.indexes.push_back({i.name, i.primary, i.unique, i.fields});
    database.CreateTable(archive);
}

int ArchiveRange(db::Database& database, const ArchiveDates& dates, ArchiveObserver& observer)
{
    db::Transaction trans(database);
    observer.Status(QStringLiteral("Opening source table..."));
    auto source = OpenInKeyOrder(database, kCompleted);
    observer.Status(QStringLiteral("Opening target table..."));
    if (!database.TableExists(kArchived))
        CreateArchiveTable(database);
    auto target = OpenInKeyOrder(database, kArchived);
    observer.Status(QStringLiteral("Archiving selected requests..."));
    observer.Progress(0);

    source->MoveFirst();    // an empty table has no first row to read
    const std::vector<KeyDate> rows = ReadKeysAndDates(database, kCompleted);
    source->Close();
    target->Close();
    ProgressCount progress(observer, int(rows.size()));
    KeyRuns runs;
    for (const KeyDate& row : rows) {
        progress.Visit();
        if (RequestedInRange(row.requested, dates)) {
            runs.Take(row.key);
            progress.Moved();
            observer.Pump();
        } else {
            runs.Break();
        }
    }
    // The loop above only decides; the rows move here, when the bar has already reached its end.
    const int archived = MoveRuns(database, kCompleted, kArchived, runs.Done());
    // Everything before this line is undone if it throws, so the success text is reported only
    // after the commit.
    trans.Commit();
    observer.Progress(-1);
    observer.Status(QStringLiteral("Archiving process complete. %1 requests archived...").arg(archived));
    return archived;
}

std::optional<int> RestoreRange(db::Database& database, const ArchiveDates& dates, ArchiveObserver& observer)
{
    observer.Status(QStringLiteral("Opening source table..."));
    if (!database.TableExists(kArchived))
        return std::nullopt;
    // Every question is asked before the write begins, so that no other
    // user's save waits on the operator's answer.
    std::unordered_set<qint64> replace;
    {
        std::unordered_set<qint64> completed;
        for (const KeyDate& row : ReadKeysAndDates(database, kCompleted))
            completed.insert(row.key);
        // The tests run left to right, so the operator is asked only about a row that is in range
        // and whose number is also completed.
        for (const KeyDate& row : ReadKeysAndDates(database, kArchived))
            if (RequestedInRange(row.requested, dates) && completed.count(row.key) && observer.ReplaceCompleted(row.key))
                replace.insert(row.key);
        database.Idle();
    }
    db::Transaction trans(database);
    auto source = OpenInKeyOrder(database, kArchived);
    observer.Status(QStringLiteral("Opening target table..."));
    auto target = OpenInKeyOrder(database, kCompleted);
    observer.Status(QStringLiteral("Restoring selected requests..."));
    observer.Progress(0);

    source->MoveFirst();
    // Both tables are read again inside the transaction, since they may have changed while the
    // questions were open. A number that has left the completed table meanwhile is moved like any
    // other, whatever was answered.
    const std::vector<KeyDate> rows = ReadKeysAndDates(database, kArchived);
    std::unordered_set<qint64> completed;
    for (const KeyDate& row : ReadKeysAndDates(database, kCompleted))
        completed.insert(row.key);
    ProgressCount progress(observer, int(rows.size()));
    KeyRuns runs;
    int replaced = 0;
    // If 10, 11 and 12 are in range and 11 is also completed, the ranges are {10,10} and {12,12}.
    // A single {10,12} would insert 11 a second time.
    for (const KeyDate& row : rows) {
        progress.Visit();
        if (!RequestedInRange(row.requested, dates)) {
            runs.Break();
        } else if (!completed.count(row.key)) {
            runs.Take(row.key);
            progress.Moved();
        } else {
            // A number completed again meanwhile: as the operator decided
            // (a number completed since then stays), and a replaced row
            // takes every archived value by position.
            runs.Break();
            // A number the operator refused, or was never asked about, stays in the archive and
            // its completed row keeps its values.
            if (replace.count(row.key)) {
                // Both recordsets are placed on the same number. The archived row is deleted only
                // after Update, as CopyRow still reads from it.
                source->Seek(QStringLiteral("="), row.key);
                target->Seek(QStringLiteral("="), row.key);
                target->Edit();
                CopyRow(*source, *target);
                target->Update();
                source->Delete();
                progress.Moved();
                ++replaced;
            }
        }
    }
    source->Close();
    target->Close();
    // MoveRuns knows nothing of the rows replaced singly, so they are added: 2 replaced and 5
    // moved report 7.
    const int restored = replaced + MoveRuns(database, kArchived, kCompleted, runs.Done());
    trans.Commit();
    observer.Progress(-1);
    observer.Status(QStringLiteral("Restore process complete. %1 requests restored...").arg(restored));
    return restored;
}

} // namespace orvane
