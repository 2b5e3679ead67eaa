/*
 * Supplies the fixed list of tables with their captions, and reads from Table_Reports the reports
 * stored for one of them. The list is a function-local static, so the reference handed out stays
 * valid while the program runs.
 */
#include "reporting/TableReports.h"

#include "db/Database.h"
#include "db/Recordset.h"

namespace orvane::reporting {

const std::vector<ReportTable>& ReportTables()
{
    static const std::vector<ReportTable> tables{
        {"Current &Requests", "Current_Requests"},     {"C&ompleted Requests", "Completed_Requests"},
        {"Inventory &Items", "Items"},                 {"Inventory S&ub-Items", "Item_Configuration"},
        {"&Service Contracts", "Contracts"},           {"Purchase &Orders", "Orders"},
        {"Purchase &Requisitions", "Requisitions"},    {"Request &Activities", "Request_Activities"},
    };
    return tables;
}

std::vector<TableReport> ReportsOfTable(db::Database& database, const QString& table)
{
    std::vector<TableReport> reports;
    auto rows = database.OpenRecordset(QStringLiteral("Table_Reports"), db::RecordsetType::Table);
    rows->SetIndex(QStringLiteral("PrimaryKey"));
    rows->Seek(QStringLiteral(">="), QVariantList{table});
    // The seek can land on a later table's row when this one has no reports, so the name is
    // checked before a row is taken, and the result is then empty.
    while (!rows->NoMatch() && !rows->AtEOF()
           && rows->Text(QStringLiteral("TableName")).compare(table, Qt::CaseInsensitive) == 0) {
        reports.push_back({rows->Text(QStringLiteral("TableName")), rows->Text(QStringLiteral("ReportName")),
                           rows->Text(QStringLiteral("ReportDefinition"))});
        rows->MoveNext();
    }
    return reports;
}

} // namespace orvane::reporting
