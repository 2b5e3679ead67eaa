/*
 * Matches a table's field definitions against the bound controls of a window and turns each match
 * into a printed column. ChooseColumns records the chosen field names in the layout, and RowCells
 * later reads exactly those names from a record, so captions, widths and cells keep one order.
 * Without a source window, a database or a matching table the layout stays empty.
 */
#include "common/PrintTable.h"

#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "print/Document.h"
#include "ui/DataControl.h" // before BoundControl.h, whose inline members need it
#include "ui/BoundControl.h"
#include "ui/Twips.h"

#include <QHash>

namespace orvane {

PrintTable::PrintTable(QWidget* parent)
    : PrintGrid(parent)
{
    setObjectName(QStringLiteral("PrintTable"));
}

void PrintTable::SetControls(ui::Form* sourceForm, ui::DataControl* thisData)
{
    m_source = sourceForm;
    PrintGrid::SetControls(nullptr, thisData);
}

void PrintTable::SetBodyFont(print::Document&)
{
    // The engine's own body type is used.
}

PrintGrid::Layout PrintTable::ChooseColumns(int widthAvailable)
{
    Layout layout;
    if (!m_source)
        return layout;
    // The data control's own database comes first; the session's serves when there is none.
    std::shared_ptr<db::Database> database = Data() ? Data()->Database() : nullptr;
    if (!database)
        database = session().AppDatabase;
    if (!database)
        return layout;

    // The first control bound to each field gives that field's width.
    QHash<QString, QWidget*> controls;
    for (QWidget* widget : m_source->findChildren<QWidget*>()) {
        ui::BoundControl* bound = ui::BoundControl::From(widget);
        if (bound && !bound->DataField().isEmpty() && !controls.contains(bound->DataField()))
            controls.insert(bound->DataField(), widget);
    }

    try {
        const db::TableDef table = database->GetTableDef(m_source->Caption());
        int total = 0;
        for (const db::FieldDef& field : table.fields) {
            QWidget* control = controls.value(field.name);
            if (!control)
                continue;
            // Pixels become twips here: at 96 dpi a control 100 pixels wide gives a column of
            // 1500.
            const int width = static_cast<int>(ui::Twips::FromPixelsX(control->width()));
            total += width;
            // The first column that does not fit ends the list. With 9600 available and widths
            // 5000, 4000 and 1000 the total reaches 10000 at the third, so two are kept.
            if (total > widthAvailable)
                break;
            layout.columns << print::Column{width};
            layout.captions << field.name;
            layout.fieldNames << field.name;
        }
    } catch (const db::Error&) {
        // No such table: nothing qualifies.
    }
    return layout;
}

QStringList PrintTable::RowCells(const Layout& layout, const db::Recordset& record)
{
    QStringList cells;
    for (const QString& name : layout.fieldNames) {
        QString text;
        try {
            // A failed read still adds an empty cell, so the later cells stay under their
            // captions.
            text = record.Text(name);
        } catch (const db::Error&) {
        }
        cells << text;
    }
    return cells;
}

} // namespace orvane
