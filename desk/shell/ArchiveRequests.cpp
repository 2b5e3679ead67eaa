#include "desk/shell/ArchiveRequests.h"

#include "db/Database.h"
#include "db/Recordset.h"

#include <QDateTime>
#include <algorithm>

namespace orvane {

namespace {

const QString kCompleted = QStringLiteral("Completed_Requests");
const QString kArchived = QStringLiteral("Archived_Requests");
const QString kPrimaryKey = QStringLiteral("PrimaryKey");

std::unique_ptr<db::Recordset> OpenInKeyOrder(db::Database& database, const QString& table)
{
    auto rs = database.OpenRecordset(table, db::RecordsetType::Table);
    rs->SetIndex(kPrimaryKey);
    return rs;
}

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
    void Visit()
    {
        ++m_visited;
        const int percent = m_rows <= 0 ? 100 : int(std::min<qint64>(100, qint64(m_visited) * 100 / m_rows));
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

} // namespace

bool RequestedInRange(const QVariant& requested, const ArchiveDates& dates)
{
    if (requested.isNull())
        return false;
    const QDate day = requested.toDateTime().date();
    return day.isValid() && day >= dates.start && day <= dates.end;
}

void CreateArchiveTable(db::Database& database)
{
    const db::TableDef completed = database.GetTableDef(kCompleted);
    db::TableDef archive;
    archive.name = kArchived;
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

    const int requested = source->FieldIndex(QStringLiteral("Requested"));
    ProgressCount progress(observer, source->RecordCount());
    int archived = 0;
    source->MoveFirst();
    while (!source->AtEOF()) {
        progress.Visit();
        if (RequestedInRange(source->Value(requested), dates)) {
            target->AddNew();
            CopyRow(*source, *target);
            target->Update();
            source->Delete();
            progress.Moved();
            ++archived;
            observer.Pump();
        }
        source->MoveNext();
    }
    source->Close();
    target->Close();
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
    db::Transaction trans(database);
    auto source = OpenInKeyOrder(database, kArchived);
    observer.Status(QStringLiteral("Opening target table..."));
    auto target = OpenInKeyOrder(database, kCompleted);
    observer.Status(QStringLiteral("Restoring selected requests..."));
    observer.Progress(0);

    const int requested = source->FieldIndex(QStringLiteral("Requested"));
    ProgressCount progress(observer, source->RecordCount());
    int restored = 0;
    source->MoveFirst();
    while (!source->AtEOF()) {
        progress.Visit();
        if (RequestedInRange(source->Value(requested), dates)) {
            const QVariant number = source->Value(0);
            target->Seek(QStringLiteral("="), number);
            bool move = true;
            if (target->NoMatch()) {
                target->AddNew();
            } else if (observer.ReplaceCompleted(number.toLongLong())) {
                target->Edit();
            } else {
                move = false;
            }
            if (move) {
                CopyRow(*source, *target);
                target->Update();
                source->Delete();
                progress.Moved();
                ++restored;
            }
        }
        source->MoveNext();
    }
    source->Close();
    target->Close();
    trans.Commit();
    observer.Progress(-1);
    observer.Status(QStringLiteral("Restore process complete. %1 requests restored...").arg(restored));
    return restored;
}

} // namespace orvane
