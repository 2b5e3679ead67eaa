/*
 * Answers, from constant tables keyed by the table's name, what a listing may do with that table
 * and how its messages are worded. Names match exactly, letter case included, and a name without
 * an entry gets a neutral default: a plain format, nullptr, an empty string or list, the noun
 * "record", or false. The lookups neither call one another nor change anything, but they describe
 * the same tables, so a newly listed table may need an entry in several of them.
 */
#include "desk/listings/ListingTables.h"

#include <QHash>

namespace orvane {

namespace {

// These are the toolbar positions that TableListing::ButtonPressed switches on, and
// TableListing::DeleteCurrentRecord looks for 2 itself, so a renumbering has to reach all of them.
constexpr int kAdd = 0;
constexpr int kOpen = 1;
constexpr int kDelete = 2;

const QStringList kRequestText = {QStringLiteral("Description"), QStringLiteral("Resolution"), QStringLiteral("Notes")};

} // namespace

const ListingFormat& ListingFormatOf(const QString& table)
{
    // Listing kDelete does more than hide a button: TableListing::DeleteCurrentRecord returns at
    // once when the set holds it. The hash and the plain format live until the program ends, so
    // the returned reference stays valid.
    static const QHash<QString, ListingFormat> formats = {
        {QStringLiteral("Current_Requests"), {{kDelete}, kRequestText, true}},
        {QStringLiteral("Completed_Requests"), {{kAdd, kDelete}, kRequestText, true}},
        {QStringLiteral("Solutions"), {{kAdd, kOpen, kDelete}, kRequestText, false}},
        {QStringLiteral("Items"), {{kDelete}, {}, false}},
        {QStringLiteral("Request_Activities"), {{kAdd, kOpen, kDelete}, {QStringLiteral("Description")}, false}},
    };
    static const ListingFormat plain;
    auto it = formats.find(table);
    return it == formats.end() ? plain : it.value();
}

const RecordDispatch* RecordDispatchOf(const QString& table)
{
    // The entries fill RecordDispatch by position; the two flags side by side are numericKey, then
    // recordNoTag, and swapping them would still compile. leadText ends and tableText begins with
    // a space, so a key of 57 set between them reads "Unable to locate request number: 57 in
    // Current Requests table."
    static const std::vector<RecordDispatch> rows = {
        {"Current_Requests", "SRequest", "RequestNo", true, true, "Unable to locate request number: ",
         " in Current Requests table.", "This request has probably been closed by another user.",
         "Open Service Request", "service requests"},
        {"Completed_Requests", "CRequest", "RequestNo", true, true, "Unable to locate request number: ",
         " in Completed Requests table.", "This request has probably been re-opened or archived by another user.",
         "Open Service Request", "completed service requests"},
        {"Items", "Iitems", "ItemId", false, false, "Unable to locate inventory item: ", " in Items table.",
         "This item has probably been deleted by another user.", "Open Inventory Item", "inventory items"},
        {"Contracts", "Contracts", "ContractId", false, false, "Unable to locate service contract: ",
         " in Contracts table.", "This contract has probably been deleted by another user.",
         "Open Service Contract", "service contracts"},
        {"Software_Licenses", "Software", "LicenseNo", false, false, "Unable to locate software license: ",
         " in Software Licenses table.", "This license has probably been deleted by another user.",
         "Open Software License", "software licenses"},
        {"Requisitions", "Requis", "RequisitionNo", true, true, "Unable to locate requisition: ",
         " in Requisitions table.", "This requisition has probably been deleted by another user.",
         "Open Requisition", "purchase requisitions"},
        {"Orders", "Order", "OrderNo", true, true, "Unable to locate purchase order: ", " in Orders table.",
         "This purchase order has probably been deleted by another user.", "Open Purchase Order",
         "purchase orders"},
        {"Templates", "Template", "TemplateName", false, false, "Unable to locate template: ",
         " in Templates table.", "This template has probably been deleted by another user.", "Open Template",
         "templates"},
    };
    for (const RecordDispatch& row : rows)
        if (row.table == table)
            return &row;
    return nullptr;
}

QString AddWindowOf(const QString& table)
{
    // Completed_Requests and Templates have a window that opens their rows but no entry here, so
    // for them, as for an unlisted table, the result is an empty string.
    static const QHash<QString, QString> windows = {
        {QStringLiteral("Current_Requests"), QStringLiteral("SRequest")},
        {QStringLiteral("Items"), QStringLiteral("Iitems")},
        {QStringLiteral("Contracts"), QStringLiteral("Contracts")},
        {QStringLiteral("Software_Licenses"), QStringLiteral("Software")},
        {QStringLiteral("Requisitions"), QStringLiteral("Requis")},
        {QStringLiteral("Orders"), QStringLiteral("Order")},
    };
    return windows.value(table);
}

std::vector<ChildRows> ChildRowsOf(const QString& table)
{
    // The third member marks a table as optional and is false where it is left out: of the
    // children of Orders, only Order_Imports may be absent.
    if (table == QLatin1String("Orders"))
        return {{QStringLiteral("Order_Items"), QStringLiteral("OrderNo")},
                {QStringLiteral("Order_Budgetting"), QStringLiteral("OrderNo")},
                {QStringLiteral("Order_Imports"), QStringLiteral("OrderNo"), true}};
    if (table == QLatin1String("Requisitions"))
        return {{QStringLiteral("Requisition_Items"), QStringLiteral("RequisitionNo")},
                {QStringLiteral("Requisition_Budgetting"), QStringLiteral("RequisitionNo")}};
    return {};
}

QString ObjectLinkKindOf(const QString& table)
{
    if (table == QLatin1String("Orders") || table == QLatin1String("Requisitions"))
        return table;
    return QString();
}

QString RecordNounOf(const QString& table)
{
    static const QHash<QString, QString> nouns = {
        {QStringLiteral("Orders"), QStringLiteral("purchase order")},
        {QStringLiteral("Requisitions"), QStringLiteral("requisition")},
        {QStringLiteral("Contracts"), QStringLiteral("service contract")},
        {QStringLiteral("Software_Licenses"), QStringLiteral("software license")},
        {QStringLiteral("Templates"), QStringLiteral("template")},
    };
    // Tables without a noun of their own, Items among them, are called "record".
    return nouns.value(table, QStringLiteral("record"));
}

bool DeleteNeedsAdminRight(const QString& table)
{
    return table == QLatin1String("Contracts") || table == QLatin1String("Software_Licenses");
}

} // namespace orvane
