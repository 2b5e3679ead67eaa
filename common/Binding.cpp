#include "common/Binding.h"

#include "common/FilterSql.h"
#include "common/InputForm.h"
#include "common/Lookups.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/ReadRestriction.h"
#include "db/Recordset.h"
#include "ui/BoundControl.h"
#include "ui/DataControl.h"
#include "ui/Form.h"
#include "ui/Grid.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QRegularExpression>
#include <array>

#include <QWidget>

namespace orvane {

void BindFormToTable(ui::Form& window)
{
    const Session& s = session();
    for (ui::DataControl* data : window.DataControls()) {
        try {
            data->SetDatabaseName(DatabaseFile(s.DatabasePath));
        } catch (const db::Error&) {
        }
        data->SetRecordSource(s.CurrentTableName);
        try {
            data->Refresh();
        } catch (const db::Error&) {
        }
    }
}

void SetFieldLengths(ui::Form& window, const QWidget* within)
{
    const QString table = window.Tag();
    const auto& database = session().AppDatabase;
    if (table.isEmpty() || !database)
        return;
    db::TableDef def;
    try {
        def = database->GetTableDef(table);
    } catch (const db::Error&) {
        return;
    }
    for (QWidget* widget : (within ? within : static_cast<const QWidget*>(&window))->findChildren<QWidget*>()) {
        ui::BoundControl* bound = ui::BoundControl::From(widget);
        if (!bound || !bound->DataSource() || bound->DataField().isEmpty())
            continue;
        if (bound->DataSource()->objectName() != QLatin1String("Data1"))
            continue;
        const db::FieldDef* field = def.field(bound->DataField());
        if (!field)
            continue;
        if (field->type == db::FieldType::Text)
            bound->SetMaxLength(field->size);
        else if (field->type == db::FieldType::Memo || field->type == db::FieldType::LongBinary)
            bound->SetMaxLength(0);
    }
}

namespace {

// A record source that names a table rather than holding a statement.
bool IsTableName(const QString& source)
{
    const QString name = source.trimmed();
    if (name.startsWith(u'[') && name.endsWith(u']'))
        return name.indexOf(u']') == name.size() - 1;
    return !name.isEmpty() && !name.contains(u' ') && !name.contains(u';');
}

} // namespace

namespace {

// The table a window shows: the one its tag names, else the one its Data1
// was loaded with by the code that opened it; empty when neither is known.
// Under the user-support restriction only the tag counts: the first table of
// a record source could be any table.
QString OwnTable(const ui::Form& window, ui::DataControl& data, db::Database& database)
{
    const QString tag = window.Tag();
    if (!tag.isEmpty() && database.TableExists(tag))
        return tag;
    if (!session().LoginFilterField.isEmpty())
        return QString();
    const QString source = data.RecordSource().trimmed();
    if (source.isEmpty())
        return QString();
    try {
        db::ReadRestriction firstTable(database, {});
        firstTable.Check(source);
        return firstTable.TablesRead().value(0);
    } catch (const db::Error&) {
        return QString();
    }
}

// What a window's statement may read: its own table only (without one, the
// first table the statement reads) and, under the user-support
// restriction, a restricted table through one plain Select only.
db::ReadRestriction::Rules WindowReadRules(const QString& ownTable, bool restrictOwnTable)
{
    const bool restricted = !session().LoginFilterField.isEmpty();
    db::ReadRestriction::Rules rules;
    if (!ownTable.isEmpty())
        rules.tables = QStringList{ownTable};
    rules.singleSelect
        = restricted && (ownTable.isEmpty() || restrictOwnTable || IsLoginRestrictedTable(ownTable));
    return rules;
}

// Under the user-support restriction a restricted table is read only with
// the restriction joined as the filter builder joins it.
QString RestrictionFailure(const QString& statement, const QString& table, bool restrictOwnTable)
{
    const Session& s = session();
    if (s.LoginFilterField.isEmpty() || (!restrictOwnTable && !IsLoginRestrictedTable(table)))
        return QString();
    const QString restriction = LoginRestrictionText(s.LoginFilterField, s.LoginFilterValue);
    if (KeepsLoginRestriction(statement, table, restriction))
        return QString();
    return QStringLiteral("The statement must read ") + JetName(table) + QStringLiteral(" with the condition ")
           + restriction + QStringLiteral(" joined by And to a complete condition, as the filter wrote it.");
}

} // namespace

bool SetRecordSource(ui::Form& window, QString& statement, const StatementCheck& check, bool restrictOwnTable)
{
    auto* data = window.findChild<ui::DataControl*>(QStringLiteral("Data1"));
    for (;;) {
        // The statement may be the user's own (a filter, or a correction
        // typed below): it only ever reads, and the engine lets it read
        // nothing but the window's own rows.
        QString failure = check ? check(statement) : QString();
        if (failure.isEmpty() && !IsTableName(statement))
            failure = ReadOnlyStatementError(statement);
        if (failure.isEmpty()) {
            try {
                if (!data)
                    throw db::Error(db::err::Other, QStringLiteral("Object variable not set"));
                data->SetDatabaseName(DatabaseFile(session().DatabasePath));
                const auto database = data->Connection();
                const QString own = OwnTable(window, *data, *database);
                if (own.isEmpty() && !session().LoginFilterField.isEmpty())
                    throw db::Error(db::err::NoReadPermission, QStringLiteral("The window has no table of its own to read."));
                db::ReadRestriction restriction(*database, WindowReadRules(own, restrictOwnTable));
                restriction.Check(statement);
                failure = RestrictionFailure(statement, own.isEmpty() ? restriction.TablesRead().value(0) : own,
                                             restrictOwnTable);
                if (failure.isEmpty()) {
                    data->SetRecordSource(statement);
                    data->Refresh();
                    return true;
                }
            } catch (const db::Error& e) {
                if (e.number() == db::err::PathNotFound) {
                    data->SetRecordSource(statement);
                    return true;
                }
                failure = e.text();
            }
        }
        statement = ShowInputBox(QStringLiteral("An error occurred processing an SQL statement: ") + failure
                                     + QStringLiteral("\n\nCorrect the statement and click OK."),
                                 QStringLiteral("Selection Error"), statement, &window);
        if (statement.isEmpty())
            return false;
    }
}

bool LoadDropDown(const QString& table, QComboBox& list)
{
    const DropDownValues values = LoadDropDownValues(table);
    switch (values.outcome) {
    case DropDownValues::Outcome::Filled: {
        const QString text = list.currentText();
        list.clear();
        list.addItems(values.keys);
        // An editable list keeps what the user typed.
        if (list.isEditable())
            list.setEditText(text);
        return true;
    }
    case DropDownValues::Outcome::Empty:
        return false;
    case DropDownValues::Outcome::Failed:
        break;
    }
    ui::Msg::Show(&list, DropDownErrorText(table, list.objectName(), values.errorText), ui::Msg::Buttons::Ok,
                  ui::Msg::Icon::Exclamation, QString::fromLatin1(kDropDownErrorTitle));
    return false;
}

namespace {

// The 16-colour palette that Priority.Colour numbers.
const std::array<QColor, 16> kPalette = {{
    {0, 0, 0}, {0, 0, 128}, {0, 128, 0}, {0, 128, 128},
    {128, 0, 0}, {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
    {128, 128, 128}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255},
    {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
}};

} // namespace

QColor PaletteColour(int number)
{
    return number >= 0 && number < 16 ? kPalette[number] : QColor();
}

void SetPriorityColours(ui::Grid& grid, const QString& column)
{
    const auto& database = session().AppDatabase;
    const int index = grid.ColumnIndex(column);
    if (!database || index < 0)
        return;
    try {
        auto priorities = database->OpenRecordset(QStringLiteral("Priority"), db::RecordsetType::Table);
        priorities->SetIndex(QStringLiteral("PrimaryKey"));
        for (priorities->MoveFirst(); !priorities->AtEOF(); priorities->MoveNext()) {
            const QVariant colour = priorities->Value(QStringLiteral("Colour"));
            if (colour.isNull() || colour.toString().isEmpty())
                continue;
            const QColor background = PaletteColour(colour.toInt());
            if (!background.isValid())
                continue;
            // The cell takes the priority's colour; the text stays readable on it.
            const QColor text = background.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
            // The whole cell must be the code: priority "1" does not colour "10".
            grid.AddRegexCellStyle(index,
                                   QStringLiteral("^") + QRegularExpression::escape(priorities->Text(0))
                                       + QStringLiteral("$"),
                                   text, background);
        }
        priorities->Close();
        database->Idle();
    } catch (const db::Error&) {
    }
}

} // namespace orvane
