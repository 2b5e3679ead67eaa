/*
 * Maps each kind of document to its table names and handles the numbers of new documents. The
 * other functions take the counter name from Tables, so drawing and giving back use the same
 * counter. AddRequisition builds its INSERT once and then repeats only the draw and the Execute,
 * with a new number in the first value each time.
 */
#include "desk/purchasing/PurchaseDocuments.h"

#include "common/Counters.h"
#include "db/Database.h"
#include "db/DbError.h"

#include <QStringList>

namespace orvane::purchasing {

// Both sets are static, so the returned reference stays valid for the rest of the run.
const DocumentTables& Tables(DocKind kind)
{
    static const DocumentTables order{QStringLiteral("Orders"),          QStringLiteral("OrderNo"),
                                      QStringLiteral("Order_Items"),     QStringLiteral("Order_Budgetting"),
                                      QStringLiteral("Orders"),          QStringLiteral("Orders"),
                                      QStringLiteral("order")};
    static const DocumentTables requisition{QStringLiteral("Requisitions"),
                                            QStringLiteral("RequisitionNo"),
                                            QStringLiteral("Requisition_Items"),
                                            QStringLiteral("Requisition_Budgetting"),
                                            QStringLiteral("Requisitions"),
                                            QStringLiteral("Requisitions"),
                                            QStringLiteral("requisition")};
    return kind == DocKind::Order ? order : requisition;
}

std::int32_t DrawDocumentNumber(db::Database& database, DocKind kind)
{
    return GetNextNumber(database, Tables(kind).counter);
}

// Zero or less means that no number was drawn, so there is nothing to return.
void GiveBackDocumentNumber(db::Database& database, DocKind kind, std::int32_t number)
{
    if (number > 0)
        ReturnNumber(database, Tables(kind).counter, number);
}

std::int32_t AddRequisition(db::Database& database, const QVariantMap& columns, QString* error)
{
    const DocumentTables& t = Tables(DocKind::Requisition);
    QStringList names{QLatin1Char('[') + t.key + QLatin1Char(']')};
    // Reserves the first place for the key, in step with names; each attempt below writes its
    // number there.
    QVariantList values{QVariant()};
    const auto def = database.SharedDef(t.table);
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        // Only the table's own columns, by their definition's spelling.
        const auto field = std::find_if(def->fields.begin(), def->fields.end(), [&](const auto& f) {
            return f.name.compare(it.key(), Qt::CaseInsensitive) == 0;
        });
        // Unknown columns are dropped without an error. A key given by the caller is dropped too,
        // as it would otherwise appear twice in the INSERT.
        if (field == def->fields.end() || field->name.compare(t.key, Qt::CaseInsensitive) == 0)
            continue;
        names << QLatin1Char('[') + field->name + QLatin1Char(']');
        values << it.value();
    }
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                            .arg(t.table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // A few numbers taken by rows added by hand are stepped over.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::int32_t number = DrawDocumentNumber(database, DocKind::Requisition);
        if (number <= 0) {
            if (error)
                *error = QStringLiteral("No requisition number could be taken from the counter.");
            return 0;
        }
        values[0] = number;
        try {
            database.Execute(sql, values);
            return number;
        } catch (const db::Error& e) {
            // The number belongs to an existing row, so it is not given back. If rows 41 and 42
            // were added by hand and the counter yields 41, 42 and 43 in turn, two attempts fail
            // and the requisition is stored as 43.
            if (e.number() == db::err::DuplicateKey)
                continue;
            // No row was stored under this number, so it goes back to the counter before the error
            // is reported.
            GiveBackDocumentNumber(database, DocKind::Requisition, number);
            if (error)
                *error = e.message();
            return 0;
        }
    }
    // Reached only when all twenty attempts met a duplicate key.
    if (error)
        *error = QStringLiteral("No free requisition number could be found.");
    return 0;
}

} // namespace orvane::purchasing
