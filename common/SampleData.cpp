/*
 * Fills an empty database with a coherent demonstration set, and creates or re-passwords login
 * accounts. AddSampleData runs the builders in a fixed order inside one transaction; most rows
 * pass through insert, which pairs values with schema columns by position. Dates are counted back
 * or forward from one given moment, and the requests come from a generator with a fixed seed.
 * addRequests reads the items back from the database, so addInventory has to run before it, and
 * the number it ends on goes into the Counters rows written last. AddSampleChargeRates fills a
 * separate database under its own transaction and shares only the staff list.
 */
#include "common/SampleData.h"

#include "common/BusinessHours.h"
#include "common/PasswordHash.h"
#include "common/Schema.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "db/JetValue.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>
#include <QVariantList>
#include <cmath>
#include <random>
#include <vector>

namespace orvane {

namespace {

// An invalid QVariant, used where a row has no value for a column but later columns still need
// their positions.
const QVariant Null;
// Jet stores a true Yes/No value as -1, not 1, so the flags are written in that form.
const qint64 Yes = -1;
const qint64 No = 0;

// Adds one row, values given by column position from the first column.
void insert(db::Database& database, const QString& table, const QVariantList& values)
{
    // The schema supplies the column names, so reordering a table's fields there shifts every
    // value passed here. A short list is accepted: the trailing columns are left out of the
    // statement. An unknown table or too many values throws before any SQL runs.
    const auto def = schema::SharedTable(table);
    if (!def || values.size() > qsizetype(def->fields.size()))
        throw db::Error(db::err::FieldNotFound, QStringLiteral("Item not found in this collection."));
    QStringList columns;
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // The brackets are needed for names such as Sub-Department, whose hyphen would otherwise
        // read as a minus sign. The values travel as parameters, so an apostrophe in a text needs
        // no escaping.
        columns << QLatin1Char('[') + def->fields[size_t(i)].name + QLatin1Char(']');
        marks << QStringLiteral("?");
    }
    database.Execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                         .arg(table, columns.join(QStringLiteral(", ")),
                              marks.join(QStringLiteral(", "))),
                     values);
}

void rows(db::Database& database, const char* table, std::initializer_list<QVariantList> list)
{
    // Each inner list becomes one INSERT of its own, so rows of the same table may have different
    // lengths.
    for (const QVariantList& r : list)
        insert(database, QString::fromLatin1(table), r);
}

// A working-day moment n business days before now, at the given hour.
QDateTime daysBack(const QDateTime& now, int days, int hour, int minute = 0)
{
    // Only Monday to Friday reduce the count. With now on a Monday and days = 1, Sunday and
    // Saturday are passed over and Friday is returned. With days = 0 the loop does not run and
    // today comes back, even at a weekend.
    QDate d = now.date();
    while (days > 0) {
        d = d.addDays(-1);
        if (d.dayOfWeek() <= 5)
            --days;
    }
    return db::jet::WallClock(d, QTime(hour, minute));
}

// Returns the moment at which the given number of working hours has passed since from. Friday
// 16:45 plus 0.5 hours: 17:00 uses the first quarter, the weekend steps count for nothing, Monday
// 09:00 is not yet after nine, and 09:15 uses the second quarter. Zero or negative hours return
// from unchanged, and a part of a quarter is rounded up to a whole step.
QDateTime addBusiness(const QDateTime& from, double hours)
{
    // Walk forward in quarter hours inside the working day.
    QDateTime t = from;
    double left = hours;
    // The small tolerance keeps a rounding remainder in hours from costing one more quarter of an
    // hour.
    while (left > 1e-9) {
        t = t.addSecs(15 * 60);
        // A step counts by the time it ends at, hence after 09:00 and up to and including 17:00.
        // That gives 32 steps, or 8 hours, per working day, also when the start is not on a
        // quarter hour.
        const bool working = t.date().dayOfWeek() <= 5 && t.time() > QTime(9, 0)
            && t.time() <= QTime(17, 0);
        if (working)
            left -= 0.25;
    }
    return t;
}

// A support person. The group ties the person to Work_Groups and to the problems that group
// handles; the user id ties the Personnel row to the matching Users row.
struct Person {
    const char* name;
    const char* group;
    const char* userId;
};

// The order matters in three places: phone extensions are handed out in sequence, addRequests
// allocates to the first person of a group, and AddSampleChargeRates matches its rates by
// position. Append new people at the end to leave the existing ones as they are.
const Person kStaff[] = {
    {"Alex Morgan", "HELPDESK", "amorgan"}, {"Priya Shah", "HELPDESK", "pshah"},
    {"Tom Becker", "DESKTOP", "tbecker"},   {"Lena Fischer", "NETWORK", "lfischer"},
    {"Sam Okafor", "APPS", "sokafor"},      {"Administrator", "HELPDESK", "admin"},
};

// A person who reports requests. The department, sub-department and location are keys of the
// reference rows, and an empty sub-department is stored as Null.
struct EndUser {
    const char* id;
    const char* name;
    const char* dept;
    const char* sub;
    const char* loc;
    const char* phone;
};

const EndUser kUsers[] = {
    {"jbrown", "Julia Brown", "FIN", "FIN-AP", "HQ", "x2101"},
    {"mlee", "Michael Lee", "FIN", "FIN-AR", "HQ", "x2107"},
    {"rpatel", "Ravi Patel", "OPS", "OPS-WH", "WH1", "x3310"},
    {"cnguyen", "Chloe Nguyen", "OPS", "OPS-TR", "WH1", "x3324"},
    {"dsmith", "David Smith", "SALES", "SALES-N", "BR-N", "x4402"},
    {"ekowalski", "Ewa Kowalski", "SALES", "SALES-S", "HQ", "x2240"},
    {"fgarcia", "Felipe Garcia", "HR", "", "HQ", "x2150"},
    {"hmuller", "Hanna Muller", "HR", "", "HQ", "x2152"},
    {"iadams", "Ian Adams", "OPS", "OPS-WH", "WH1", "x3302"},
    {"kwright", "Karen Wright", "FIN", "FIN-AP", "HQ", "x2115"},
    {"lchen", "Lucy Chen", "SALES", "SALES-N", "BR-N", "x4410"},
    {"omartin", "Oscar Martin", "IT", "", "HQ", "x2001"},
};

// A kind of fault or request with its eventual resolution. Type, system, product, resolution code
// and group are all keys of rows added elsewhere in this code, so a new entry may need reference
// rows too.
struct Problem {
    const char* type;
    const char* system;
    const char* product;
    const char* description;
    const char* resolutionCode;
    const char* resolution;
    const char* group;
};

// The number of entries is the range of a random pick in addRequests, so adding one changes the
// problems chosen for the sample requests. The first four entries also become the Solutions rows.
const Problem kProblems[] = {
    {"FAULT", "EMAIL", "OUTLOOK", "Outlook keeps asking for the password", "FIXED",
     "Cleared cached credentials and re-created the mail profile", "HELPDESK"},
    {"FAULT", "PRINT", "LJ4250", "Printer on 2nd floor jams on every job", "REPLACED",
     "Replaced the worn pickup roller", "DESKTOP"},
    {"REQUEST", "ERP", "ERP-CLIENT", "New starter needs an ERP login", "FIXED",
     "Account created with the standard finance role", "APPS"},
    {"FAULT", "NETWORK", "SW-24P", "No network at the warehouse loading bay", "FIXED",
     "Re-patched port 14 on the bay switch", "NETWORK"},
    {"QUERY", "DESKTOP", "OPTIPLEX", "How do I map the shared drive?", "USER-ED",
     "Showed the user how to map the drive from the login script", "HELPDESK"},
    {"INSTALL", "DESKTOP", "LATITUDE", "Set up a laptop for the sales conference", "FIXED",
     "Laptop imaged and presentation software installed", "DESKTOP"},
    {"FAULT", "ERP", "ERP-CLIENT", "Month-end report stops with an error", "WORKAROUND",
     "Report runs when the period is chosen first; vendor call raised", "APPS"},
    {"FAULT", "DESKTOP", "OPTIPLEX", "PC very slow after the last update", "FIXED",
     "Removed a stuck update and cleared temporary files", "DESKTOP"},
    {"REQUEST", "EMAIL", "OUTLOOK", "Shared mailbox for the HR team", "FIXED",
     "Shared mailbox created and access granted", "HELPDESK"},
    {"FAULT", "NETWORK", "WIFI-AP", "Wireless drops out in meeting room 3", "NOFAULT",
     "No fault found over two days of monitoring", "NETWORK"},
};

// The normal priority is listed twice, so a pick of one in five gives it to about two requests in
// five.
const char* kPriorities[] = {"1-URGENT", "2-HIGH", "3-NORMAL", "3-NORMAL", "4-LOW"};

void addReferenceData(db::Database& d)
{
    rows(d, "Colours",
         {{0, "Black"}, {1, "Blue"}, {2, "Green"}, {3, "Cyan"}, {4, "Red"}, {5, "Magenta"},
          {6, "Dark Yellow"}, {7, "Light Grey"}, {8, "Grey"}, {9, "Light Blue"},
          {10, "Light Green"}, {11, "Light Cyan"}, {12, "Light Red"}, {13, "Light Magenta"},
          {14, "Yellow"}, {15, "White"}});
    // Each priority names the one it is raised to, from low through normal and high to urgent,
    // which names itself. The escalation lists MGMT and SUPPORT are added by addPeople, and
    // escalationOf repeats this pairing, so the two have to change together. The last value is a
    // Colours key: 12 is Light Red.
    rows(d, "Priority",
         {{"1-URGENT", "Urgent - service down", 2.0, "1-URGENT", "MGMT", 12},
          {"2-HIGH", "High - work impaired", 4.0, "1-URGENT", "SUPPORT", 4},
          {"3-NORMAL", "Normal", 16.0, "2-HIGH", "SUPPORT", 1},
          {"4-LOW", "Low - when time allows", 40.0, "3-NORMAL", Null, Null}});
    // Requests are written with these exact spellings, including the mixed case of Closed.
    rows(d, "Status",
         {{"OPEN", "Logged, not yet started"}, {"WIP", "Work in progress"},
          {"HELD", "On hold, waiting for the user"}, {"SUPPLIER", "Waiting for a supplier"},
          {"Closed", "Closed"}});
    rows(d, "Request_Types",
         {{"FAULT", "Faults"}, {"REQUEST", "Service requests"}, {"INSTALL", "Installations"},
          {"QUERY", "Queries"}});
    rows(d, "System_Codes",
         {{"DESKTOP", "Desktop computing"}, {"EMAIL", "Electronic mail"},
          {"ERP", "Finance and stock system"}, {"NETWORK", "Network and wireless"},
          {"PRINT", "Printing"}});
    rows(d, "Resolution_Codes",
         {{"FIXED", "Fixed"}, {"NOFAULT", "No fault found"}, {"REPLACED", "Part replaced"},
          {"USER-ED", "User shown how"}, {"WORKAROUND", "Workaround given"}});
    rows(d, "Product_Types",
         {{"LAPTOP", "Laptop computer"}, {"NETWORK", "Network equipment"}, {"PC", "Desktop PC"},
          {"PRINTER", "Printer"}, {"SOFTWARE", "Software"}});
    rows(d, "Manufacturers",
         {{"CISCO", "Cisco Systems"}, {"DELL", "Dell"}, {"HP", "Hewlett-Packard"},
          {"MICROSOFT", "Microsoft"}, {"SAGE", "Sage"}});
    rows(d, "Owners",
         {{"CORP", "Corporate IT"}, {"FIN", "Finance department"}, {"LEASE", "Leased equipment"}});
    rows(d, "Budget_Codes",
         {{"IT-CAPEX", "IT capital spend"}, {"IT-OPEX", "IT running costs"},
          {"OPS-OPEX", "Operations running costs"}});
    rows(d, "Locations",
         {{"BR-N", "Northern branch", "14 Mill Lane\r\nLeeds LS1 4AB"},
          {"HQ", "Head office", "1 Harbour Street\r\nBristol BS1 5TT"},
          {"WH1", "Main warehouse", "Unit 7, Avon Trading Estate\r\nBristol BS11 9QD"}});
    rows(d, "Departments",
         {{"FIN", "Finance", "HQ"}, {"HR", "Human Resources", "HQ"}, {"IT", "Information Technology", "HQ"},
          {"OPS", "Operations", "WH1"}, {"SALES", "Sales", "BR-N"}});
    rows(d, "Sub-Departments",
         {{"FIN-AP", "FIN", "Accounts payable"}, {"FIN-AR", "FIN", "Accounts receivable"},
          {"OPS-TR", "OPS", "Transport"}, {"OPS-WH", "OPS", "Warehousing"},
          {"SALES-N", "SALES", "Sales north"}, {"SALES-S", "SALES", "Sales south"}});
    rows(d, "Suppliers",
         {{"COMPUDIRECT", "CompuDirect Ltd", "Unit 3, Park Road\r\nSwindon SN1 2AA", "01793 400100", "01793 400101"},
          {"NETLINE", "Netline Networks", "22 Station Road\r\nReading RG1 1LX", "0118 950 2200", Null},
          {"SOFTSOURCE", "SoftSource Licensing", "5 Kings Court\r\nLondon EC2 3RT", "020 7946 0102", Null}});
    // The prices and the 20.0 rate reappear in the order and requisition rows of addPurchasing,
    // whose totals are worked out by hand. The closing model text is repeated in productModel for
    // the products that have items.
    rows(d, "Products",
         {{"ERP-CLIENT", "SOFTWARE", "Finance and stock client licence", No, "IT-OPEX", "SOFTSOURCE",
           180.0, 20.0, "SAGE", 0, Null, "v12"},
          {"LATITUDE", "LAPTOP", "Dell Latitude laptop", Yes, "IT-CAPEX", "COMPUDIRECT", 899.0, 20.0,
           "DELL", 1095, Null, "5440"},
          {"LJ4250", "PRINTER", "HP LaserJet 4250 printer", Yes, "IT-CAPEX", "COMPUDIRECT", 650.0,
           20.0, "HP", 365, Null, "4250n"},
          {"OPTIPLEX", "PC", "Dell OptiPlex desktop PC", Yes, "IT-CAPEX", "COMPUDIRECT", 549.0, 20.0,
           "DELL", 1095, Null, "7010"},
          {"OUTLOOK", "SOFTWARE", "Office mail client", No, "IT-OPEX", "SOFTSOURCE", 95.0, 20.0,
           "MICROSOFT", 0, Null, "2021"},
          {"SW-24P", "NETWORK", "24-port managed switch", Yes, "IT-CAPEX", "NETLINE", 410.0, 20.0,
           "CISCO", 730, Null, "C1000-24"},
          {"WIFI-AP", "NETWORK", "Wireless access point", Yes, "IT-CAPEX", "NETLINE", 240.0, 20.0,
           "CISCO", 730, Null, "AP-9115"},
          {"MONITOR", "PC", "Dell 24 inch monitor", Yes, "IT-CAPEX", "COMPUDIRECT", 149.0, 20.0,
           "DELL", 1095, Null, "P2422H"},
          {"DOCK", "PC", "Dell USB-C docking station", No, "IT-CAPEX", "COMPUDIRECT", 189.0, 20.0,
           "DELL", 365, Null, "WD19"}});
}

void addPeople(db::Database& d)
{
    rows(d, "Work_Groups",
         {{"APPS", "Business applications", "Sam Okafor", "x2030", No, "sokafor", Null, "0117 900 2031"},
          {"DESKTOP", "Desktop support", "Tom Becker", "x2020", Yes, "tbecker", Null, Null},
          {"HELPDESK", "Service desk", "Alex Morgan", "x2000", Yes, "amorgan", "First line for every call", "0117 900 2009"},
          {"NETWORK", "Network services", "Lena Fischer", "x2040", No, "lfischer", Null, Null}});
    // The same extension goes into a person's Personnel and Users rows. The six staff members get
    // x2001 to x2006 in list order.
    int ext = 2001;
    for (const Person& p : kStaff) {
        const QString phone = QStringLiteral("x%1").arg(ext++);
        // The skills text is chosen by group, with one general text for groups other than NETWORK
        // and APPS. One person gets No as the last flag, so the sample holds both values.
        insert(d, QStringLiteral("Personnel"),
               {p.name, p.group, phone, Yes, p.userId,
                QString::fromLatin1(p.group) == QLatin1String("NETWORK")
                    ? QStringLiteral("Switches, wireless, firewalls")
                    : QString::fromLatin1(p.group) == QLatin1String("APPS")
                    ? QStringLiteral("ERP, reporting, SQL")
                    : QStringLiteral("Windows, Office, printers, mail"),
                Null, QString::fromLatin1(p.userId) == QLatin1String("tbecker") ? No : Yes});
        // Support staff are users as well: their mail address is the one
        // the group notices go to.
        insert(d, QStringLiteral("Users"),
               {p.userId, p.name, "IT", Null, "HQ", phone, p.userId, No, "3-NORMAL", Null, Null,
                QStringLiteral("%1@example.com").arg(QString::fromLatin1(p.userId))});
    }
    for (const EndUser& u : kUsers) {
        const QString id = QString::fromLatin1(u.id);
        // The PC name is the upper-case user id after "PC-". Items and requests build it in the
        // same way, so the three agree for a user. One user has a higher default priority and
        // another a note, to give the screens something other than the usual values.
        insert(d, QStringLiteral("Users"),
               {u.id, u.name, u.dept, *u.sub ? QVariant(u.sub) : Null, u.loc, u.phone,
                QStringLiteral("PC-%1").arg(id.toUpper()), Yes,
                id == QLatin1String("jbrown") ? "2-HIGH" : "3-NORMAL",
                id == QLatin1String("dsmith") ? QVariant("Works part-time: Mon-Wed only") : Null,
                Null, id + QStringLiteral("@example.com")});
    }
    rows(d, "Escalation", {{"MGMT"}, {"SUPPORT"}});
    // Both lists refer to people by user id, and those ids come from the two loops above: staff as
    // well as one ordinary user.
    rows(d, "Escalation_List",
         {{"MGMT", "amorgan"}, {"MGMT", "omartin"}, {"SUPPORT", "amorgan"}, {"SUPPORT", "pshah"}});
}

// Gives the model text that addInventory stores with an item. A product that is not in the map
// gives an empty string, so a new item product needs an entry here as well as in the Products
// rows.
QString productModel(const QString& product)
{
    static const QMap<QString, QString> models{
        {QStringLiteral("LATITUDE"), QStringLiteral("5440")},
        {QStringLiteral("LJ4250"), QStringLiteral("4250n")},
        {QStringLiteral("OPTIPLEX"), QStringLiteral("7010")},
        {QStringLiteral("SW-24P"), QStringLiteral("C1000-24")},
        {QStringLiteral("WIFI-AP"), QStringLiteral("AP-9115")},
    };
    return models.value(product);
}

void addInventory(db::Database& d, const QDateTime& now)
{
    const QDate today = now.date();
    // The contract dates are relative to today, so both contracts are running whenever the sample
    // is made: the first began eight months ago and has four months left.
    rows(d, "Contracts",
         {{"CD-2024", "Hardware maintenance for desktops, laptops and printers", "DESKTOP",
           "Jane Rowe", "01793 400150", "01793 400101", "Mon-Fri 08:00-18:00",
           today.addMonths(-8), today.addMonths(4), 4800.0},
          {"NL-NET", "Network equipment support, next business day", "NETWORK", "Paul Greer",
           "0118 950 2210", Null, "Mon-Fri 09:00-17:00", today.addMonths(-2), today.addMonths(10),
           2150.0}});
    // A null user marks a shared device, such as the printer or the switch. The contract is a key
    // of the rows just added.
    struct ItemRow {
        const char* product;
        const char* serial;
        const char* user;
        const char* contract;
    };
    // The position in this list decides the item number, from 000001 to 000006. The Item_Connect
    // and Item_Configuration rows and the Items counter repeat those numbers as literals, so add
    // new items at the end and raise the counter.
    const ItemRow items[] = {
        {"OPTIPLEX", "7KQ2H93", "jbrown", "CD-2024"}, {"OPTIPLEX", "8LR3J04", "mlee", "CD-2024"},
        {"LATITUDE", "5CX9P21", "dsmith", "CD-2024"}, {"LJ4250", "CNB7K11842", nullptr, "CD-2024"},
        {"SW-24P", "FOC2231X0AB", nullptr, "NL-NET"}, {"WIFI-AP", "KWC2418A7Q", nullptr, "NL-NET"},
    };
    int n = 0;
    for (const ItemRow& it : items) {
        ++n;
        const QString product = QString::fromLatin1(it.product);
        const bool isNet = product == QLatin1String("SW-24P") || product == QLatin1String("WIFI-AP");
        const bool isPc = product == QLatin1String("OPTIPLEX") || product == QLatin1String("LATITUDE");
        QString user = it.user ? QString::fromLatin1(it.user) : QString();
        const EndUser* owner = nullptr;
        // The owner's record supplies department, sub-department and location for the item. An id
        // that is not in kUsers leaves owner null, and the item is then stored like a shared one,
        // at HQ and without a user.
        for (const EndUser& u : kUsers)
            if (user == QLatin1String(u.id))
                owner = &u;
        // Deliveries are spaced 30 days apart: item 1 arrived 370 days ago and item 6 arrived 220
        // days ago. The date one year after delivery has therefore just passed for item 1 and
        // still lies ahead for the others.
        const QDate delivered = today.addDays(-400 + n * 30);
        // The number is padded to six digits, so 1 becomes 000001 and text order equals numeric
        // order. The two network devices go to the network group, contact and supplier; the rest
        // go to desktop support.
        insert(d, QStringLiteral("Items"),
               {QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')), product,
                isNet ? "NETWORK" : isPc ? (product == QLatin1String("LATITUDE") ? "LAPTOP" : "PC") : "PRINTER",
                productModel(product), Null, it.serial, QStringLiteral("A%1").arg(1000 + n), "CORP",
                owner ? QVariant(user) : Null, owner ? QVariant(owner->dept) : Null,
                owner && *owner->sub ? QVariant(owner->sub) : Null, owner ? QVariant(owner->loc) : "HQ",
                owner ? QVariant(QStringLiteral("PC-%1").arg(user.toUpper())) : Null,
                isNet ? "NETWORK" : "DESKTOP", "3-NORMAL", isNet ? "NETWORK" : "DESKTOP",
                isNet ? "Lena Fischer" : "Tom Becker", it.contract, Null,
                isNet ? "NETLINE" : "COMPUDIRECT", db::jet::WallClock(delivered), Null,
                db::jet::WallClock(delivered.addYears(1)), db::jet::WallClock(delivered.addDays(3)),
                Null, Null, Null});
    }
    // Descriptions as the products give them.
    d.Execute(QStringLiteral("UPDATE Items SET Description = 'Desktop PC' WHERE ProductCode = 'OPTIPLEX'"));
    d.Execute(QStringLiteral("UPDATE Items SET Description = 'Laptop' WHERE ProductCode = 'LATITUDE'"));
    d.Execute(QStringLiteral("UPDATE Items SET Description = 'Floor 2 printer' WHERE ProductCode = 'LJ4250'"));
    d.Execute(QStringLiteral("UPDATE Items SET Description = 'Warehouse bay switch' WHERE ProductCode = 'SW-24P'"));
    d.Execute(QStringLiteral("UPDATE Items SET Description = 'Meeting room access point' WHERE ProductCode = 'WIFI-AP'"));
    // The link between the access point and the switch is stored once from each side. Each row
    // carries the product and description of the other item, in the words set by the updates
    // above.
    rows(d, "Item_Connect",
         {{"000005", "000006", "WIFI-AP", "Meeting room access point"},
          {"000006", "000005", "SW-24P", "Warehouse bay switch"}});
    // Two numbered sub-items of item 000001, the first desktop PC. Their product codes and models
    // are those of the Products rows.
    rows(d, "Item_Configuration",
         {{"000001", 1, "MON-22A", "MONITOR", "P2422H", "24 inch monitor"},
          {"000001", 2, "DOCK-1", "DOCK", "WD19", "USB-C dock"}});
    rows(d, "Software_Licenses",
         {{"MS-OFF-2291", db::jet::WallClock(today.addMonths(-10)), "OUTLOOK", "SOFTSOURCE", 50,
           "Volume licence, renewed yearly"},
          {"SAGE-ERP-88", db::jet::WallClock(today.addMonths(-20)), "ERP-CLIENT", "SOFTSOURCE", 25,
           Null}});
}

void addPurchasing(db::Database& d, const QDateTime& now)
{
    // The order was raised twelve working days ago at 10:00; the two later times in its row are
    // one and two hours after that, 11:00 and 12:00.
    const QDateTime raised = daysBack(now, 12, 10);
    // The amounts follow from the two order lines below: 549 + 95 = 644, 20 percent of that is
    // 128.8, and together they make 772.8. Nothing here calculates them, so a changed line needs
    // new totals.
    insert(d, QStringLiteral("Orders"),
           {1, raised, "omartin", "IT", Null, "HQ", "3-NORMAL", "COMPUDIRECT", "OPEN", "IT-0001",
            128.8, 772.8, "1 Harbour Street\r\nBristol BS1 5TT",
            "Unit 3, Park Road\r\nSwindon SN1 2AA", "CD-55120", "Replacement PCs for finance",
            "DESKTOP", "Tom Becker", raised.addSecs(3600), Null, Null, "Oscar Martin",
            raised.addSecs(7200), "AP-2291", Null, Null, Null, No, Null});
    rows(d, "Order_Items", {{1, 1, "OPTIPLEX", "Dell OptiPlex desktop PC", 1.0, 20.0, 549.0},
                            {1, 2, "OUTLOOK", "Office mail client", 1.0, 20.0, 95.0}});
    // Each line is charged to its product's budget code with tax included: 549 x 1.2 = 658.8 and
    // 95 x 1.2 = 114. Their sum is the order total of 772.8.
    rows(d, "Order_Budgetting", {{1, 1, "IT-CAPEX", 658.8}, {1, 2, "IT-OPEX", 114.0}});
    // Worked out like the order, from a single line: 20 percent of 240 is 48, giving 288, all of
    // it charged to one budget code.
    insert(d, QStringLiteral("Requisitions"),
           {1, daysBack(now, 3, 11), "rpatel", "OPS", "OPS-WH", "WH1", "3-NORMAL", "NETLINE", "OPEN",
            "OPS-17", 48.0, 288.0, "Unit 7, Avon Trading Estate\r\nBristol BS11 9QD",
            "22 Station Road\r\nReading RG1 1LX", Null, "Second access point for the loading bay"});
    rows(d, "Requisition_Items", {{1, 1, "WIFI-AP", "Wireless access point", 1.0, 20.0, 240.0}});
    rows(d, "Requisition_Budgetting", {{1, 1, "OPS-OPEX", 288.0}});
}

void addTemplates(db::Database& d, const QDateTime& now)
{
    struct T {
        const char* name;
        const char* type;
        const char* system;
        const char* product;
        const char* priority;
        const char* description;
        const char* group;
        const char* person;
    };
    const T templates[] = {
        {"New starter", "REQUEST", "DESKTOP", "OPTIPLEX", "3-NORMAL",
         "Set up PC, mail and ERP access for a new member of staff", "HELPDESK", "Alex Morgan"},
        {"Password reset", "REQUEST", "EMAIL", "OUTLOOK", "2-HIGH", "Reset the user's password",
         "HELPDESK", nullptr},
        {"Printer fault", "FAULT", "PRINT", "LJ4250", "3-NORMAL", "Printer fault", "DESKTOP", nullptr},
    };
    // A template has the column layout of a request, except that its first column holds the
    // template's name. The list is sized to the full layout and entries left unset stay invalid,
    // so the numeric positions below must agree with those used in addRequests.
    const auto& request = schema::RequestColumns();
    for (const T& t : templates) {
        QVariantList v(qsizetype(request.size()));
        v[0] = t.name;
        v[1] = db::jet::WallClock(now.date().addDays(-90));
        v[2] = t.type;
        v[3] = t.system;
        v[4] = t.product;
        v[5] = t.priority;
        v[6] = "OPEN";
        v[7] = t.description;
        v[19] = t.group;
        v[20] = t.person ? QVariant(t.person) : Null;
        insert(d, QStringLiteral("Templates"), v);
    }
    // The first column repeats a template's name exactly, since that is what ties the steps to it.
    // Steps are numbered from 1 within a template, and one of them leaves the person open.
    rows(d, "Templates_Activity",
         {{"New starter", 1, "DESKTOP", "Tom Becker", "Image and deliver the PC", 1.5, 35.0},
          {"New starter", 2, "APPS", "Sam Okafor", "Create the ERP account", 0.5, 45.0},
          {"New starter", 3, "HELPDESK", "Alex Morgan", "Create the mail account", 0.25, 30.0},
          {"Printer fault", 1, "DESKTOP", Null, "Inspect the printer on site", 0.5, 35.0}});
}

// The escalation list that a request of the priority takes by default.
QVariant escalationOf(const QString& priority)
{
    // Must agree with the escalation column of the Priority rows. High, normal and any unknown
    // priority fall through to SUPPORT.
    if (priority == QLatin1String("1-URGENT"))
        return QStringLiteral("MGMT");
    if (priority == QLatin1String("4-LOW"))
        return Null;
    return QStringLiteral("SUPPORT");
}

// Carries the last request number from addRequests to the Counters rows.
struct Counts {
    int lastRequest = 0;
};

void addRequests(db::Database& d, const QDateTime& now, Counts* counts)
{
    // The fixed seed makes the generator deliver the same sequence on every run; only the dates
    // move with now. Picks are drawn in program order, so one added, removed or made conditional
    // changes the data of everything after it.
    std::mt19937 random(20240603u);
    // Gives a number from 0 to n - 1; n must be above zero because it is a divisor.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const double rates[] = {30.0, 35.0, 45.0};
    // Numbers 1 to 30 become completed requests and 31 to 58 outstanding ones.
    const int completed = 30;
    const int outstanding = 28;
    int number = 0;
    size_t linkedProblem = 0;
    // A request about a product names the item it is about: the user's own
    // item of that product, or the shared one (printer, switch, access point).
    struct SampleItem {
        QString id, product, user;
    };
    // Read from the table, not from the list in addInventory, so the ids are the stored ones.
    // Ordering by ItemId makes the lowest number win when several items would fit.
    std::vector<SampleItem> items;
    for (auto rs = d.OpenRecordset(QStringLiteral("SELECT ItemId, ProductCode, UserId FROM Items ORDER BY ItemId"),
                                   db::RecordsetType::Snapshot);
         !rs->AtEOF(); rs->MoveNext())
        items.push_back({rs->Text(0), rs->Text(1), rs->Text(2)});
    // A desktop PC request from a user who has one finds that user's own item, and from anyone
    // else it finds none. A printer request finds the shared printer for everybody. Software has
    // no item, so the column stays empty.
    const auto itemOf = [&items](const QString& product, const QString& user) -> QVariant {
        for (const SampleItem& item : items)
            if (item.product == product && (item.user == user || item.user.isEmpty()))
                return item.id;
        return QVariant();
    };
    for (int i = 0; i < completed + outstanding; ++i) {
        const bool done = i < completed;
        ++number;
        // The two linked outstanding requests report the same fault.
        const size_t problem = size_t(pick(int(std::size(kProblems))));
        // When i is 31 the problem of the previous round is kept, which gives requests 31 and 32
        // the same fault. The pick above is still drawn in that round, so the sequence goes on
        // undisturbed.
        if (i != completed + 1)
            linkedProblem = problem;
        const Problem& p = kProblems[linkedProblem];
        const EndUser& u = kUsers[size_t(pick(int(std::size(kUsers))))];
        const QString priority = QString::fromLatin1(kPriorities[size_t(pick(5))]);
        // At least two working days old, so that its work so far lies
        // before the moment the sample is made.
        const int age = done ? 60 - i * 2 : 2 + (completed + outstanding - 1 - i) / 2;
        // The hour lies between 9 and 15 and the minutes on a quarter, so the start is inside the
        // working day and on the grid that addBusiness steps through.
        const QDateTime requested = daysBack(now, age, 9 + pick(7), pick(4) * 15);
        QString person;
        // The first person listed for the group gets all of its requests.
        for (const Person& s : kStaff)
            if (QLatin1String(s.group) == QLatin1String(p.group)) {
                person = QString::fromLatin1(s.name);
                break;
            }
        // A completed request always counts as allocated; an outstanding one does in three cases
        // out of four.
        const bool allocated = done || pick(4) != 0;
        const QDateTime allocatedAt = addBusiness(requested, 0.5);

        // Activities first: the request's hours and cost are their sums.
        const int activities = done ? 1 + pick(3) : (allocated ? pick(3) : 0);
        double hours = 0.0;
        double cost = 0.0;
        QDateTime when = allocatedAt;
        for (int a = 1; a <= activities; ++a) {
            // Between 0.25 and 2 hours in whole quarters, so the steps of addBusiness use it up
            // exactly.
            const double duration = 0.25 * (1 + pick(8));
            const double rate = rates[size_t(pick(3))];
            // when moves on from one activity to the next, with half an hour of idle time before
            // each, so activities never overlap.
            when = addBusiness(when, duration + 0.5);
            const bool last = done && a == activities;
            insert(d, QStringLiteral("Request_Activities"),
                   {number, a, when, p.group, person,
                    last ? QString::fromLatin1(p.resolution)
                         : a == 1 ? QStringLiteral("Called the user and diagnosed the problem")
                                  : QStringLiteral("Worked on the problem on site"),
                    duration, rate, Null, when});
            hours += duration;
            cost += duration * rate;
        }
        QDateTime completedAt;
        // Closing comes a quarter of an hour after the last activity.
        if (done)
            completedAt = addBusiness(when.isValid() ? when : allocatedAt, 0.25);

        const auto& cols = schema::RequestColumns();
        // Sized to all request columns; whatever is not set below stays invalid. The positions are
        // those of schema::RequestColumns, and both request tables are filled from this one
        // layout.
        QVariantList v(qsizetype(cols.size()));
        v[0] = number;
        v[1] = requested;
        v[2] = p.type;
        v[3] = p.system;
        v[4] = p.product;
        v[5] = priority;
        // An unallocated request is OPEN. Of the allocated outstanding ones, about one in three is
        // HELD and the others are WIP.
        v[6] = done ? QVariant("Closed") : QVariant(allocated ? (pick(3) == 0 ? "HELD" : "WIP") : "OPEN");
        v[7] = p.description;
        v[8] = u.id;
        v[9] = u.dept;
        v[10] = *u.sub ? QVariant(u.sub) : Null;
        v[11] = u.loc;
        v[12] = itemOf(QString::fromLatin1(p.product), QString::fromLatin1(u.id));
        v[13] = QStringLiteral("PC-%1").arg(QString::fromLatin1(u.id).toUpper());
        v[14] = u.name;
        v[15] = u.phone;
        v[16] = Yes;
        v[17] = priority == QLatin1String("1-URGENT") ? Yes : No;
        // Without an allocation these three stay empty, in keeping with the OPEN status above.
        if (allocated) {
            v[18] = allocatedAt;
            v[19] = p.group;
            v[20] = person;
        }
        v[25] = escalationOf(priority);
        // The same half hour that lies between requested and allocatedAt; change both together.
        v[31] = allocated ? QVariant(0.5) : Null;
        v[32] = hours;
        v[33] = cost;
        if (done) {
            // Working hours from request to completion, rounded to two decimals by scaling up by
            // 100 and back.
            const double lead = std::round(ElapsedBusinessHours(requested, completedAt) * 100.0) / 100.0;
            v[26] = completedAt;
            v[27] = p.resolutionCode;
            v[28] = p.resolution;
            v[29] = lead;
            v[30] = priority == QLatin1String("1-URGENT") ? lead : 0.0;
        } else if (allocated && pick(2) == 0) {
            // About half of the allocated outstanding requests get an agreed date one to five
            // working days ahead. Eight hours is one full day, so the result keeps the time of day
            // when now lies in working hours.
            v[23] = addBusiness(now, 8.0 * (1 + pick(5)));
            v[24] = "Agreed with the user";
        }
        insert(d, done ? QStringLiteral("Completed_Requests") : QStringLiteral("Current_Requests"), v);

        // The entry names a group, person and time only for an allocated request; otherwise it
        // ends after the priority.
        QString logged = QStringLiteral("Priority: ") + priority + QStringLiteral("; ");
        if (allocated)
            logged += QStringLiteral("Allocated to: ") + QString::fromLatin1(p.group) + QLatin1Char(',')
                + person + QStringLiteral(" at ") + allocatedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        insert(d, QStringLiteral("Request_AuditTrail"), {number, requested, "admin", "Logged", logged});
        if (done) {
            insert(d, QStringLiteral("Request_AuditTrail"),
                   {number, completedAt, "admin", "Closed",
                    QStringLiteral("Code: %1; Desc: %2 Date/Time: %3")
                        .arg(QString::fromLatin1(p.resolutionCode), QString::fromLatin1(p.resolution),
                             completedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")))});
            // Every fourth completed request has a survey, eight in all, made four working hours
            // after closing. The two scores and comments alternate, starting with 0.
            if (i % 4 == 0) {
                const QDateTime surveyed = addBusiness(completedAt, 4.0);
                insert(d, QStringLiteral("Survey"),
                       {number, surveyed, "admin", i % 8 == 0 ? 0 : 1,
                        i % 8 == 0 ? "Very quick, thank you" : "Fine",
                        ElapsedBusinessHours(completedAt, surveyed)});
            }
        }
    }
    // Two linked outstanding requests: the same fault reported twice.
    d.Execute(QStringLiteral("UPDATE Current_Requests SET LinkId = '4217093385' WHERE RequestNo = ? OR RequestNo = ?"),
              {completed + 1, completed + 2});
    // Ends at 58, the highest number in use, which the Current_Requests counter has to hold.
    counts->lastRequest = number;
}

void addSolutions(db::Database& d, const QDateTime& now)
{
    const auto& cols = schema::RequestColumns();
    int id = 0;
    for (const Problem& p : kProblems) {
        // Stops after four entries, with ids 1 to 4. The Solutions counter in AddSampleData
        // repeats that 4.
        if (++id > 4)
            break;
        QVariantList v(qsizetype(cols.size()));
        v[0] = id;
        // The dates run forward with the ids, from 29 days ago for the first to 26 for the fourth.
        v[1] = now.addDays(-30 + id);
        v[2] = p.type;
        v[3] = p.system;
        v[4] = p.product;
        v[5] = "3-NORMAL";
        v[6] = "Closed";
        v[7] = p.description;
        v[27] = p.resolutionCode;
        v[28] = p.resolution;
        insert(d, QStringLiteral("Solutions"), v);
    }
}

// Describes table columns and reports as data, so table and column names must match the schema
// exactly. Rows of kind 2 name a lookup table; those of kinds 0 and 1 have none. The lookup column
// counts from zero and points at the readable text: 1 for most tables, 2 for Products and
// Sub-Departments, whose second column is another key, and 0 for Escalation, which is filled with
// names alone. Only look-ups into Users set the last flag.
void addMetadata(db::Database& d)
{
    // OwnerTable, ColumnName, ColumnWidth, ColumnKind, LookupTable, LookupColumn, LookupByFind
    rows(d, "Table_Columns",
         {{"Departments", "Location", 1800, 2, "Locations", 1, No},
          {"Sub-Departments", "Department", 1800, 2, "Departments", 1, No},
          {"Priority", "NewPriority", 1800, 2, "Priority", 1, No},
          {"Priority", "Escalation", 1800, 2, "Escalation", 0, No},
          {"Priority", "Colour", 800, 2, "Colours", 1, No},
          {"Users", "Department", 1800, 2, "Departments", 1, No},
          {"Users", "Sub-Department", 1800, 2, "Sub-Departments", 2, No},
          {"Users", "Location", 1800, 2, "Locations", 1, No},
          {"Users", "Priority", 1800, 2, "Priority", 1, No},
          {"Users", "AutoNotify", 0, 1, Null, Null, No},
          {"Personnel", "WorkGroup", 1800, 2, "Work_Groups", 1, No},
          {"Personnel", "UserId", 1800, 2, "Users", 1, Yes},
          {"Personnel", "AutoNotify", 0, 1, Null, Null, No},
          {"Personnel", "Available", 0, 1, Null, Null, No},
          {"Work_Groups", "NotifyUser", 1800, 2, "Users", 1, Yes},
          {"Work_Groups", "AutoNotify", 0, 1, Null, Null, No},
          {"Products", "ProductType", 1800, 2, "Product_Types", 1, No},
          {"Products", "Serialized", 0, 1, Null, Null, No},
          {"Products", "BudgetCode", 1800, 2, "Budget_Codes", 1, No},
          {"Products", "Supplier", 1800, 2, "Suppliers", 1, No},
          {"Products", "Manufacturer", 1800, 2, "Manufacturers", 1, No},
          {"Items", "ItemId", 1000, 0, Null, Null, No},
          {"Items", "ProductCode", 1800, 2, "Products", 2, No},
          {"Items", "OwnerId", 1000, 2, "Owners", 1, No},
          {"Items", "UserId", 1000, 2, "Users", 1, Yes},
          {"Items", "Department", 1000, 2, "Departments", 1, No},
          {"Items", "Location", 1000, 2, "Locations", 1, No},
          {"Items", "WorkGroup", 1000, 2, "Work_Groups", 1, No}});
    // The shipped report definitions (reporting/reports) for each table.
    rows(d, "Table_Reports",
         {{"Completed_Requests", "Completed requests by resolution", "reqres.json"},
          {"Completed_Requests", "Completed requests by work group", "reqgroup.json"},
          {"Contracts", "Service contracts by expiry date", "contexp.json"},
          {"Current_Requests", "Outstanding requests by priority", "reqprio.json"},
          {"Current_Requests", "Outstanding requests by user", "requser.json"},
          {"Current_Requests", "Outstanding requests by work group", "reqwork.json"},
          {"Item_Configuration", "Sub-items by item", "subitems.json"},
          {"Items", "Inventory by department", "itemdept.json"},
          {"Items", "Inventory by location", "itemloc.json"},
          {"Orders", "Purchase orders by supplier", "ordsupp.json"},
          {"Request_Activities", "Activities by request", "actreq.json"},
          {"Request_Activities", "Hours worked by person", "acthours.json"},
          {"Requisitions", "Purchase requisitions by status", "reqnstat.json"}});
    rows(d, "Options", {{"UserSurveyRequired", No}});
}

} // namespace

// Adds a login whose password is stored only as a hash. False means that hashing failed and
// nothing was written; a database error is not caught and reaches the caller as an exception.
bool AddAdministrator(db::Database& database, const QString& userId, const QString& password)
{
    const QString hash = HashPassword(password);
    if (hash.isEmpty())
        return false;
    insert(database, QStringLiteral("System_Users"), {userId, hash, QStringLiteral("Administrator"), Yes});
    return true;
}

// Replaces the hash of an existing login. False means that there is no such user; a failed hash
// throws instead, unlike in AddAdministrator. Hashing comes first, so that failure leaves the
// table unopened.
bool SetUserPassword(db::Database& database, const QString& userId, const QString& password)
{
    const QString hash = HashPassword(password);
    if (hash.isEmpty())
        throw db::Error(db::err::Other, QStringLiteral("The password could not be hashed."));
    auto users = database.OpenRecordset(QStringLiteral("System_Users"), db::RecordsetType::Table);
    // Seek works on the current index, so the index has to be chosen before it.
    users->SetIndex(QStringLiteral("PrimaryKey"));
    users->Seek(QStringLiteral("="), userId);
    if (users->NoMatch())
        return false;
    // Edit has to come before the new value, and nothing is stored until Update.
    users->Edit();
    users->SetValue(QStringLiteral("UserPassword"), hash);
    users->Update();
    return true;
}

void AddSampleData(db::Database& database)
{
    AddSampleData(database, db::jet::Now());
}

void AddSampleData(db::Database& database, const QDateTime& given)
{
    const QDateTime now = db::jet::WallClock(given); // sums of hours keep the clock's reading
    // Commit is the last step, so an exception from any builder leaves the function before the
    // data is made permanent.
    db::Transaction tx(database);
    addReferenceData(database);
    addPeople(database);
    addInventory(database, now);
    addPurchasing(database, now);
    addTemplates(database, now);
    Counts counts;
    addRequests(database, now, &counts);
    addSolutions(database, now);
    addMetadata(database);
    // Each counter holds the highest number used above: 58 requests from addRequests, six items,
    // one order, one requisition and four solutions. All but the first are literals and have to
    // follow the rows.
    rows(database, "Counters",
         {{"Current_Requests", counts.lastRequest}, {"Items", 6}, {"Orders", 1},
          {"Requisitions", 1}, {"Solutions", 4}});
    tx.Commit();
}

void AddSampleChargeRates(db::Database& chargeDb)
{
    // 30 December 1899 is day zero of Jet's date type, so a value on that date is a time of day
    // alone.
    auto at = [](int hour, int minute = 0) { return db::jet::WallClock(QDate(1899, 12, 30), QTime(hour, minute)); };
    // One charging rule; the members stand in the order of the columns in the INSERT below.
    struct Rule {
        const char* department;
        const char* priority;
        const char* type;
        QVariant start;
        QVariant end;
        qint64 weekends;
        double response, resolution, base, rate, minimumCharge, minimumPeriod;
    };
    // The second rule ends at 08:00, earlier than its 18:00 start: it covers the night hours that
    // the first rule's day leaves over.
    const Rule rules[] = {
        {"", "", "", at(8), at(18), No, 4, 16, 10, 40, 0, 0.5},
        {"", "", "", at(18), at(8), Yes, 8, 24, 25, 60, 50, 1},
        {"", "1-URGENT", "FAULT", at(0), at(23, 59), Yes, 1, 4, 30, 75, 0, 1},
        {"FIN", "", "", at(8), at(18), No, 2, 8, 5, 35, 0, 0.25},
        {"", "", "INSTALL", at(8), at(18), No, 8, 40, 50, 40, 0, 1},
    };
    db::Transaction tx(chargeDb);
    for (const Rule& r : rules)
        chargeDb.Execute(QStringLiteral("INSERT INTO [Request Charge Rates] (Department, Priority, [Request Type], "
                                        "[Start Time], [End Time], [Include Weekends], [Response Time], "
                                        "[Resolution Time], [Base Charge], [Hourly Rate], [Minimum Charge], "
                                        "[Minimum Period]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {QString::fromLatin1(r.department), QString::fromLatin1(r.priority),
                          QString::fromLatin1(r.type), r.start, r.end, r.weekends, r.response, r.resolution, r.base,
                          r.rate, r.minimumCharge, r.minimumPeriod});
    // Matched to kStaff by position: the two helpdesk people at the head of the list get 35 and
    // the administrator at its end gets 0. The remainder by 6 keeps the index inside the array if
    // the staff list grows; a seventh person would get 35 again.
    const double rates[] = {35, 35, 45, 55, 60, 0};
    int i = 0;
    for (const Person& p : kStaff)
        chargeDb.Execute(QStringLiteral("INSERT INTO [Personnel Charge Rates] (Personnel, [Charge Rate]) VALUES (?, ?)"),
                         {QString::fromLatin1(p.name), rates[i++ % 6]});
    tx.Commit();
}

} // namespace orvane
