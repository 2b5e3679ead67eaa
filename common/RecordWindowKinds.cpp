/*
 * Builds the setup values by which five record windows differ: each window function fills a fresh
 * RecordWindowSetup and StandardRecordWindow picks the function by window name. Within a function,
 * Common sets the wording, then AddToolbar records the toolbar texts and their tips, and the group
 * helpers append the tips of the remaining buttons. Tip kinds form one running sequence per
 * window, the toolbar taking 1 upwards, so each later group must start just past the one before
 * it. The code here keeps no state and touches neither widgets nor the database.
 */
#include "common/RecordWindowKinds.h"

namespace orvane {

// The kind and the button index advance together, but the index restarts at 0 for each group. With
// first 12 and "SubItemButton", three tips become kind 12 on SubItemButton(0), 13 on
// SubItemButton(1) and 14 on SubItemButton(2). The caller must pass a first that no earlier group
// has reached, because nothing here checks for overlap.
void AddTipGroup(RecordWindowSetup& setup, int first, const char* group, TipPlace place,
                 std::initializer_list<RecordTipText> tips)
{
    int index = 0;
    for (const RecordTipText& tip : tips) {
        setup.tips.push_back({first + index, QStringLiteral("%1(%2)").arg(QLatin1String(group)).arg(index),
                              QString::fromUtf8(tip.text), tip.width, place});
        ++index;
    }
}

// The button name carries no index, so a window has one such tip, and the caller gives its kind
// outright.
void AddObjectLinkTip(RecordWindowSetup& setup, int kind, const char* text, double width)
{
    setup.tips.push_back({kind, QStringLiteral("olebutton"), QString::fromUtf8(text), width, TipPlace::EndsAtPointer});
}

// Pairs widths with setup.toolTips by position, so the texts must be in the setup before the call.
// Rows are appended to tips already there.
void AddToolbarTipRows(RecordWindowSetup& setup, const std::vector<double>& widths)
{
    int index = 0;
    for (const double width : widths) {
        // A width without a text, or with an empty one, adds no row, yet the index still advances.
        // Kind therefore stays button index plus 1: if button 2 has no tip, button 3 still gets
        // kind 4.
        if (index < setup.toolTips.size() && !setup.toolTips.at(index).isEmpty())
            setup.tips.push_back({index + 1, QStringLiteral("toolbutton(%1)").arg(index), setup.toolTips.at(index),
                                  width, TipPlace::RightOfPointer});
        ++index;
    }
}

namespace {

using Tip = RecordTipText;

// The toolbar's tips (kinds 1..n are toolbutton(0..n-1)).
void AddToolbar(RecordWindowSetup& setup, std::initializer_list<Tip> tips)
{
    std::vector<double> widths;
    for (const Tip& tip : tips) {
        setup.toolTips << QString::fromUtf8(tip.text);
        widths.push_back(tip.width);
    }
    // Must follow the loop, since the rows take their texts from setup.toolTips and not from the
    // list passed in.
    AddToolbarTipRows(setup, widths);
    // Add, save, undo, delete; search, filter; print, send; refresh.
    setup.toolbarOrder = {0, 1, 6, 7, -1, 2, 3, -1, 4, 5};
    // Index 8 is placed, after a gap, only when a ninth tip was given. The contract and licence
    // windows pass eight, so their order ends at button 5. The fixed part of the order names
    // indexes 0 to 7 and so counts on at least eight tips.
    if (widths.size() > 8)
        setup.toolbarOrder.insert(setup.toolbarOrder.end(), {-1, 8});
}

// The two titles are built from the capitalised noun, as "Save Item" and "Delete Item". The
// failure noun is separate because it may be longer than the noun, as "inventory item" is for
// "Item".
void Common(RecordWindowSetup& setup, const char* noun, const char* lowerNoun, const char* failedNoun)
{
    setup.noun = QString::fromUtf8(noun);
    setup.deleteNoun = QString::fromUtf8(lowerNoun);
    setup.saveFailedNoun = QString::fromUtf8(failedNoun);
    setup.saveTitle = QStringLiteral("Save ") + setup.noun;
    setup.deleteTitle = QStringLiteral("Delete ") + setup.noun;
    setup.newRecordWhenEmpty = true;
}

RecordWindowSetup Items()
{
    RecordWindowSetup s;
    s.name = QStringLiteral("Iitems");
    s.caption = QStringLiteral("Inventory Items");
    s.table = QStringLiteral("Items");
    s.keyField = QStringLiteral("ItemId");
    s.keyBox = QStringLiteral("ItemId");
    // The key is a text although a counter supplies it. Number 42 is written as "000042", and the
    // leading zeros make text order agree with number order up to six digits, which the ORDER BY
    // below relies on.
    s.numericKey = false;
    s.counter = QStringLiteral("Items");
    s.keyFormat = QStringLiteral("000000");
    s.returnCounter = QStringLiteral("Items");
    s.widthTwips = 7905;
    s.heightTwips = 5610;
    s.showAllStatement = QStringLiteral("SELECT * FROM ITEMS ORDER BY ITEMID");
    s.showAllLoginFilter = true;
    s.showAllAtLoad = true;
    Common(s, "Item", "item", "inventory item");
    // Item_Connect is listed twice because an item can stand in either of its two key columns, and
    // its rows must go in both cases. The omitted members keep their defaults: the rows are
    // deleted, and they do not follow a renamed key.
    s.childRows = {{QStringLiteral("Item_Connect"), QStringLiteral("ItemId")},
                   {QStringLiteral("Item_Connect"), QStringLiteral("ChildItem")},
                   {QStringLiteral("Item_Configuration"), QStringLiteral("ItemId")}};
    s.newRecordWhenEmptyAfterDelete = true;
    s.objectLinkTable = QStringLiteral("Items");
    s.userLookup = true;
    s.userNameStart = QStringLiteral("UserName");
    // The numbers are column positions in Users, so a change to that table's column order would
    // put wrong values into these boxes.
    s.userDetails = {{3, QStringLiteral("SubDept")},
                     {2, QStringLiteral("Department")},
                     {4, QStringLiteral("Location")},
                     {8, QStringLiteral("Priority")},
                     {6, QStringLiteral("NetworkId")}};
    s.customColumnStart = 27;
    // The last two grids have their layouts loaded but not written back at query-unload.
    s.gridLayouts = {{QStringLiteral("TDBGrid1"), QStringLiteral("Item_Connect"), true},
                     {QStringLiteral("TDBGrid2"), QStringLiteral("Item_Configuration"), true},
                     {QStringLiteral("TDBGrid3"), QStringLiteral("Completed_Requests"), false},
                     {QStringLiteral("TDBGrid4"), QStringLiteral("Current_Requests"), false}};
    AddToolbar(s, {{" Add new item", 1700},
                   {" Save current item", 1800},
                   {" Search for an item", 1800},
                   {" Filter item list", 1600},
                   {" Print current item", 1700},
                   {" Send message", 1200},
                   {" Undo changes to item", 1900},
                   {" Delete current item", 1800},
                   {" Refresh record list", 1800}});
    // The nine toolbar tips use kinds 1 to 9. This group takes 10 and 11, the next 12 to 14, and
    // the object link 15.
    AddTipGroup(s, 10, "ConnectButton", TipPlace::EndsAtPointer,
             {{" Add new connection for current item", 2800}, {" Delete current connection", 2000}});
    AddTipGroup(s, 12, "SubItemButton", TipPlace::EndsAtPointer,
             {{" Add sub-item to current item profile", 2800},
              {" Edit current sub-item", 1900},
              {" Delete current sub-item", 2000}});
    AddObjectLinkTip(s, 15, " Link object to current item", 2200);
    return s;
}

RecordWindowSetup Contracts()
{
    RecordWindowSetup s;
    s.name = QStringLiteral("Contracts");
    s.caption = QStringLiteral("Manage Service Contracts");
    s.table = QStringLiteral("Contracts");
    s.keyField = QStringLiteral("ContractId");
    // The bound box has another name than the key field, so the two settings cannot be swapped for
    // one another. No counter is set: the user types the key, and an empty one is answered with
    // keyRequiredText.
    s.keyBox = QStringLiteral("ContractNo");
    s.numericKey = false;
    s.widthTwips = 8265;
    s.heightTwips = 6345;
    // showAllAtLoad stays false, so this ordered statement serves ShowAll() while the load takes
    // the whole table.
    s.showAllStatement = QStringLiteral("SELECT * FROM CONTRACTS ORDER BY CONTRACTID");
    Common(s, "Contract", "contract", "service contract");
    s.keyRequiredText = QStringLiteral("Unable to save contract.\n\nYou must first enter a contract number.");
    s.keepCaptionOnReposition = true;
    AddToolbar(s, {{" Add new contract", 1700},
                   {" Save current contract", 1800},
                   {" Search for a contract", 1800},
                   {" Filter contract list", 1600},
                   {" Print current contract", 1700},
                   {" Send message", 1200},
                   {" Undo changes to contract", 2000},
                   {" Delete current contract", 1800}});
    // Starts at 9 because this toolbar has only eight tips.
    AddTipGroup(s, 9, "ItemButton", TipPlace::EndsLeftOfPointer,
             {{" Add item to current contract", 2200}, {" Delete item from current contract", 2600}});
    return s;
}

RecordWindowSetup Software()
{
    RecordWindowSetup s;
    s.name = QStringLiteral("Software");
    s.caption = QStringLiteral("Software Licenses");
    s.table = QStringLiteral("Software_Licenses");
    s.keyField = QStringLiteral("LicenseNo");
    s.keyBox = QStringLiteral("LicenseNo");
    // A typed text key as for contracts, without counter or key format, which is why this window
    // also needs a keyRequiredText.
    s.numericKey = false;
    s.widthTwips = 6810;
    s.heightTwips = 6345;
    s.showAllStatement = QStringLiteral("SELECT * FROM SOFTWARE_LICENSES ORDER BY LICENSENO");
    Common(s, "License", "license", "software license");
    s.keyRequiredText = QStringLiteral("Unable to save license.\n\nYou must first enter a license number.");
    AddToolbar(s, {{" Add new license", 1700},
                   {" Save current license", 1800},
                   {" Search for a license", 1800},
                   {" Filter license list", 1600},
                   {" Print current license", 1700},
                   {" Send message", 1200},
                   {" Undo changes to license", 2000},
                   {" Delete current license", 1800}});
    return s;
}

// Orders and requisitions differ only in their names and tips.
RecordWindowSetup Purchasing(bool order)
{
    RecordWindowSetup s;
    // The table name also serves as the counter, the return counter and the object link table, so
    // changing it here changes all of these together.
    const QString table = order ? QStringLiteral("Orders") : QStringLiteral("Requisitions");
    const QString key = order ? QStringLiteral("OrderNo") : QStringLiteral("RequisitionNo");
    s.name = order ? QStringLiteral("Order") : QStringLiteral("Requis");
    s.caption = order ? QStringLiteral("Manage Orders") : QStringLiteral("Manage Requisitions");
    s.table = table;
    s.keyField = key;
    s.keyBox = key;
    // Keys are compared as whole numbers and no key format is set, so drawn number 7 is shown as
    // "7", without leading zeros.
    s.numericKey = true;
    s.counter = table;
    s.returnCounter = table;
    s.widthTwips = 7995;
    s.heightTwips = 6210;
    s.showAllStatement = order ? QStringLiteral("SELECT * FROM ORDERS ORDER BY ORDERNO")
                               : QStringLiteral("SELECT * FROM REQUISITIONS ORDER BY REQUISITIONNO");
    s.showAllLoginFilter = true;
    s.showAllAtLoad = true;
    if (order)
        Common(s, "Order", "order", "purchase order");
    else
        Common(s, "Requisition", "requisition", "requisition");
    const QString items = order ? QStringLiteral("Order_Items") : QStringLiteral("Requisition_Items");
    const QString budgets = order ? QStringLiteral("Order_Budgetting") : QStringLiteral("Requisition_Budgetting");
    s.childRows = {{items, key}, {budgets, key}};
    s.objectLinkTable = table;
    s.userLookup = true;
    // Priority alone is marked to be filled only when the user's row has a value; the other three
    // boxes are overwritten even by an empty one.
    s.userDetails = {{3, QStringLiteral("SubDept")},
                     {2, QStringLiteral("Department")},
                     {4, QStringLiteral("Location")},
                     {8, QStringLiteral("Priority"), true}};
    s.customColumnStart = order ? 29 : 26;
    // For orders the settings sections begin with a small letter, unlike the table names held in
    // items and budgets, so those variables serve as sections only for requisitions.
    s.gridLayouts = {{QStringLiteral("TDBGrid1"), order ? QStringLiteral("order_Items") : items, true},
                     {QStringLiteral("TDBGrid2"), order ? QStringLiteral("order_Budgetting") : budgets, true}};
    s.tipHiddenByToolbarClick = true;
    if (order) {
        AddToolbar(s, {{" Add new order", 1900},
                       {" Save current order", 2000},
                       {" Search for a order", 2000},
                       {" Filter order list", 1800},
                       {" Print current order", 1900},
                       {" Send message", 1200},
                       {" Undo changes to order", 2100},
                       {" Delete current order", 2000},
                       {" Refresh record list", 1800}});
        // Four buttons here, against three for requisitions, take kinds 10 to 13. The later groups
        // of the two branches therefore differ by one: 14 and 17 for orders, 13 and 16 for
        // requisitions.
        AddTipGroup(s, 10, "SubItemButton", TipPlace::EndsAtPointer,
                 {{" Add item to current order", 2200},
                  {" Edit current order item", 2200},
                  {" Delete current order item", 2200},
                  {" Import order items from requisition details", 3600}});
        AddTipGroup(s, 14, "BudgetButton", TipPlace::EndsAtPointer,
                 {{" Add budget item to current order", 2600},
                  {" Edit current budget item", 1900},
                  {" Delete current budget item", 2000}});
        AddObjectLinkTip(s, 17, " Link object to current order", 2400);
    } else {
        AddToolbar(s, {{" Add new requisition", 1900},
                       {" Save current requisition", 2000},
                       {" Search for a requisition", 2000},
                       {" Filter requisition list", 1800},
                       {" Print current requisition", 1900},
                       {" Send message", 1200},
                       {" Undo changes to requisition", 2100},
                       {" Delete current requisition", 2000},
                       {" Refresh record list", 1800}});
        AddTipGroup(s, 10, "SubItemButton", TipPlace::EndsAtPointer,
                 {{" Add item to current requisition", 2300},
                  {" Edit current requisition item", 2300},
                  {" Delete current requisition item", 2300}});
        AddTipGroup(s, 13, "BudgetButton", TipPlace::EndsAtPointer,
                 {{" Add budget item to current requisition", 2800},
                  {" Edit current budget item", 1900},
                  {" Delete current budget item", 2000}});
        AddObjectLinkTip(s, 16, " Link object to current requisition", 2400);
    }
    return s;
}

} // namespace

// The match is exact, including case, and uses the window's name rather than its table: "Requis",
// not "Requisitions". Each call builds a new value, so a caller may alter its copy without
// affecting other windows.
RecordWindowSetup StandardRecordWindow(const QString& name)
{
    if (name == QLatin1String("Iitems"))
        return Items();
    if (name == QLatin1String("Contracts"))
        return Contracts();
    if (name == QLatin1String("Software"))
        return Software();
    if (name == QLatin1String("Order"))
        return Purchasing(true);
    if (name == QLatin1String("Requis"))
        return Purchasing(false);
    // An unknown name gives a default setup, recognisable by its empty name and table.
    return RecordWindowSetup();
}

// These must stay the same names that StandardRecordWindow compares against; a name added only
// here would yield the default setup.
QStringList StandardRecordWindowNames()
{
    return {QStringLiteral("Iitems"), QStringLiteral("Contracts"), QStringLiteral("Software"), QStringLiteral("Order"),
            QStringLiteral("Requis")};
}

} // namespace orvane
