/*
 * Sets up grid columns over lookup tables as drop-downs, No/Yes columns, find buttons or coloured
 * priorities, and rebuilds Escalation from Escalation_List. SetLookupColumns walks one constant
 * list and hands each entry of the edited table to the helper for its kind, which finds the column
 * by its data field. The grid must have its columns by then, since one it lacks is passed over or
 * reported. The drop-down helpers read the session's application database and turn failures into a
 * warning and false, while the find helper also notes its table in the caller's findTables.
 */
#include "desk/listings/LookupColumns.h"

#include "common/Binding.h"
#include "common/Lookups.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"

namespace orvane {

namespace {

const QString kTitle = QStringLiteral("Function: LoadDropDown");

// The subject names what failed, for instance "Locations (Field: Location)", and the error text
// follows after a blank line. An empty title falls back to kTitle, so callers can pass theirs on
// unchecked.
void WarnDropDown(const ui::Grid& grid, const QString& subject, const QString& errorText,
                  const QString& title = QString())
{
    ui::Msg::Warn(const_cast<ui::Grid*>(&grid),
                  QStringLiteral("An error occurred trying to setup drop down lists for current table: ")
                      + subject + QStringLiteral(".\n\n") + errorText,
                  title.isEmpty() ? kTitle : title);
}

// What the grid component said of a column it does not have, and of a
// database that is not open.
QString MissingColumnText()
{
    return db::Error(db::err::FieldNotFound, QStringLiteral("Item not found in this collection.")).message();
}
// Returned as an error, not as text, because LoadColourDropDown throws it into its own handler
// while LoadGridDropDown only takes its message.
db::Error NoDatabase()
{
    return db::Error(db::err::ObjectClosed, QStringLiteral("Object invalid or no longer set."));
}

// Null while no application database is open; the session keeps ownership, so callers must not
// delete it.
db::Database* AppDb()
{
    return session().AppDatabase.get();
}

// The kinds of the per-table set-up, in the order they are applied.
enum class Kind { PriorityColours, DropDown, Colour, YesNo, Find };

// The source is used for DropDown and Find entries only: YesNo entries have none, and the two
// colour kinds ignore theirs.
struct LookupColumn {
    const char* table;
    const char* column;
    Kind kind;
    const char* source;
};

// Columns by the table they belong to; the order within a table is the
// order in which they are set up (a column coloured first keeps its colours
// when it becomes a drop-down).
constexpr LookupColumn kLookupColumns[] = {
    {"Priority", "Priority", Kind::PriorityColours, "Priority"},
    {"Priority", "NewPriority", Kind::PriorityColours, "Priority"},
    {"Priority", "Escalation", Kind::DropDown, "Escalation"},
    {"Priority", "NewPriority", Kind::DropDown, "Priority"},
    {"Priority", "Colour", Kind::Colour, "Colours"},
    {"Departments", "Location", Kind::DropDown, "Locations"},
    {"Sub-Departments", "Department", Kind::DropDown, "Departments"},
    {"Users", "Priority", Kind::PriorityColours, "Priority"},
    {"Users", "Department", Kind::DropDown, "Departments"},
    {"Users", "Sub-Department", Kind::DropDown, "Sub-Departments"},
    {"Users", "Location", Kind::DropDown, "Locations"},
    {"Users", "Priority", Kind::DropDown, "Priority"},
    {"Users", "AutoNotify", Kind::YesNo, nullptr},
    {"Work_Groups", "AutoNotify", Kind::YesNo, nullptr},
    {"Work_Groups", "NotifyUser", Kind::Find, "Users"},
    {"Personnel", "AutoNotify", Kind::YesNo, nullptr},
    {"Personnel", "Available", Kind::YesNo, nullptr},
    {"Personnel", "UserId", Kind::Find, "Users"},
    {"Personnel", "WorkGroup", Kind::DropDown, "Work_Groups"},
    {"Products", "Serialized", Kind::YesNo, nullptr},
    {"Products", "ProductType", Kind::DropDown, "Product_Types"},
    {"Products", "BudgetCode", Kind::DropDown, "Budget_Codes"},
    {"Products", "Supplier", Kind::DropDown, "Suppliers"},
    {"Products", "Manufacturer", Kind::DropDown, "Manufacturers"},
    {"System_Users", "TablesAccess", Kind::YesNo, nullptr},
    {"Solutions", "NotifyUser", Kind::YesNo, nullptr},
    {"Solutions", "DownFlag", Kind::YesNo, nullptr},
    {"Solutions", "Priority", Kind::PriorityColours, "Priority"},
    {"Solutions", "Department", Kind::DropDown, "Departments"},
    {"Solutions", "Sub-Department", Kind::DropDown, "Sub-Departments"},
    {"Solutions", "Location", Kind::DropDown, "Locations"},
    {"Solutions", "Priority", Kind::DropDown, "Priority"},
    {"Solutions", "RequestType", Kind::DropDown, "Request_Types"},
    {"Solutions", "System", Kind::DropDown, "System_Codes"},
    {"Solutions", "Status", Kind::DropDown, "Status"},
    {"Solutions", "Product", Kind::DropDown, "Products"},
    {"Solutions", "WorkGroup", Kind::DropDown, "Work_Groups"},
    {"Solutions", "Personnel", Kind::DropDown, "Personnel"},
    {"Solutions", "EscalationId", Kind::DropDown, "Escalation"},
    {"Solutions", "ResolutionCode", Kind::DropDown, "Resolution_Codes"},
    {"Solutions", "UserId", Kind::Find, "Users"},
    {"Solutions", "ItemId", Kind::Find, "Items"},
    {"Escalation_List", "UserId", Kind::Find, "Users"},
};

} // namespace

bool LoadGridDropDown(ui::Grid& grid, const QString& table, const QString& column, const QString& title)
{
    const QString subject = table + QStringLiteral(" (Field: ") + column + QLatin1Char(')');
    db::Database* database = AppDb();
    if (!database) {
        WarnDropDown(grid, subject, NoDatabase().message(), title);
        return false;
    }
    const DropDownValues values = LoadDropDownValues(*database, table);
    // An empty table returns before the column is looked up, so it stays silent even when the grid
    // lacks the column.
    if (values.outcome == DropDownValues::Outcome::Empty)
        return false;
    if (values.outcome == DropDownValues::Outcome::Failed) {
        WarnDropDown(grid, subject, values.errorText, title);
        return false;
    }
    const int index = grid.ColumnIndex(column);
    if (index < 0) {
        WarnDropDown(grid, subject, MissingColumnText(), title);
        return false;
    }
    std::vector<ui::ValueItem> items;
    items.reserve(values.keys.size());
    // Each key serves as both stored value and shown text, unlike the colours, where number and
    // name differ.
    for (const QString& key : values.keys)
        items.push_back({key, key});
    grid.SetColumnValueItems(index, items, false, true);
    return true;
}

bool LoadColourDropDown(ui::Grid& grid, const QString& column)
{
    const QString subject = QStringLiteral("Colours");
    db::Database* database = AppDb();
    std::vector<ui::ValueItem> items;
    try {
        // Thrown inside the try so that a missing database ends in the same warning as a failed
        // read.
        if (!database)
            throw NoDatabase();
        auto colours = database->OpenRecordset(QStringLiteral("Colours"), db::RecordsetType::Table);
        colours->SetIndex(QStringLiteral("PrimaryKey"));
        // With no colours the function ends here without a message and the column stays as it was;
        // this path needs its own Close and Idle because it skips those below.
        if (colours->AtEOF()) {
            colours->Close();
            database->Idle();
            return false;
        }
        for (colours->MoveFirst(); !colours->AtEOF(); colours->MoveNext())
            items.push_back({colours->Value(0), colours->Text(1)});
        colours->Close();
        database->Idle();
    } catch (const db::Error& e) {
        WarnDropDown(grid, subject, e.message());
        return false;
    }
    const int index = grid.ColumnIndex(column);
    if (index < 0) {
        WarnDropDown(grid, subject, MissingColumnText());
        return false;
    }
    grid.SetColumnValueItems(index, items, true, true);
    return true;
}

void SetYesNoColumn(ui::Grid& grid, const QString& column)
{
    const int index = grid.ColumnIndex(column);
    if (index < 0)
        return;
    ui::GridColumn& c = grid.Column(index);
    c.yesNo = true;
    c.translate = true;
    // Yes is -1, not 1, so a stored 1 matches neither item.
    c.valueItems = {{qint64(0), QStringLiteral("No")}, {qint64(-1), QStringLiteral("Yes")}};
    grid.ColumnsChanged();
}

void SetFindValueColumn(ui::Grid& grid, const QString& column, const QString& table,
                        QStringList& findTables)
{
    const int index = grid.ColumnIndex(column);
    if (index < 0)
        return;
    // Pads the list to one entry per column so that the assignment by index below is in range:
    // with 8 columns, index 5 and an empty list, eight empty strings are added and the sixth then
    // gets the table name. A longer list is not cut.
    while (findTables.size() < grid.ColumnCount())
        findTables.append(QString());
    ui::GridColumn& c = grid.Column(index);
    c.valueItems.clear();
    c.dropDown = false;
    c.button = true;
    grid.ColumnsChanged();
    findTables[index] = table;
}

void SetTextColumnWidths(ui::Grid& grid)
{
    ui::DataControl* data = grid.DataSource();
    db::Recordset* rows = data ? data->Recordset() : nullptr;
    if (!rows)
        return;
    // An error ends the loop without a message: columns already reached keep their new limit, the
    // others their old one.
    try {
        // Field i and column i are paired by position, not by data field; the smaller count keeps
        // both in range, so 12 fields over 10 columns visits 0 to 9.
        const int fields = std::min(rows->FieldCount(), grid.ColumnCount());
        for (int i = 0; i < fields; ++i)
            if (rows->FieldTypeAt(i) == db::FieldType::Text)
                grid.Column(i).maxLength = rows->FieldSize(i);
    } catch (const db::Error&) {
    }
}

void SetLookupColumns(ui::Grid& grid, const QString& table, QStringList& findTables)
{
    // The walk goes on after a match, since a table can have several entries, and they run in list
    // order. The helpers' results are ignored, so a drop-down that fails gives its warning and the
    // next entries still run.
    for (const LookupColumn& entry : kLookupColumns) {
        if (table.compare(QLatin1String(entry.table), Qt::CaseInsensitive) != 0)
            continue;
        const QString column = QString::fromLatin1(entry.column);
        const QString source = QString::fromLatin1(entry.source ? entry.source : "");
        switch (entry.kind) {
        case Kind::PriorityColours:
            // Checked here so that a missing column is skipped without a message, where a
            // drop-down would warn.
            if (grid.ColumnIndex(column) >= 0)
                SetPriorityColours(grid, column);
            break;
        case Kind::DropDown:
            LoadGridDropDown(grid, source, column);
            break;
        case Kind::Colour:
            LoadColourDropDown(grid, column);
            break;
        case Kind::YesNo:
            SetYesNoColumn(grid, column);
            break;
        case Kind::Find:
            SetFindValueColumn(grid, column, source, findTables);
            break;
        }
    }
}

bool RebuildEscalation(db::Database& database)
{
    try {
        // Covers both statements below; if either throws, Commit is not reached. With the ids A1,
        // a1, B2 and a null in Escalation_List, the new table holds two rows.
        db::Transaction transaction(database);
        database.Execute(QStringLiteral("DELETE * FROM ESCALATION"));
        // The ids compare as the key does (letter case ignored), so ids that
        // differ only in case make one row, as the key allows no more.
        database.Execute(QStringLiteral(
            "INSERT INTO Escalation (EscalationId) SELECT DISTINCT EscalationId FROM Escalation_List "
            "WHERE EscalationId Is Not Null"));
        transaction.Commit();
    } catch (const db::Error&) {
        return false;
    }
    database.Idle();
    return true;
}

void RebuildEscalationAfter(const QString& table)
{
    // The database test guards the dereference below when an editor closes with no database open.
    if (table.compare(QLatin1String("Escalation_List"), Qt::CaseInsensitive) == 0 && session().AppDatabase)
        RebuildEscalation(*session().AppDatabase);
}

} // namespace orvane
