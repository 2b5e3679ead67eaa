/*
 * Gives the list windows their filter, print, count and help actions as free functions that keep
 * no state and work on the controls passed in. Filtering replaces the record source and recolours
 * the status line but counts nothing, and PrintListing prints the row count its caller hands over.
 * A window therefore calls CountRecords after its source has changed if the number it shows or
 * prints is to fit.
 */
#include "desk/listings/ListFrame.h"

#include "common/FilterForm.h"
#include "common/FilterSql.h"
#include "common/PrintGrid.h"
#include "common/PrintTable.h"
#include "common/Session.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/listings/ListingModel.h"
#include "ui/DataControl.h"
#include "ui/Form.h"
#include "ui/Grid.h"
#include "ui/Help.h"
#include "ui/RecordsetModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <vector>

namespace orvane {

QColor ListingNoFilterColour() { return QColor(0, 128, 128); }
QColor EditorNoFilterColour() { return QColor(255, 255, 192); }
QColor FilteredColour() { return QColor(255, 255, 0); }

bool FilterRecordList(ui::Form& window, ui::DataControl& data, ui::Grid* grid, QString& lastFilterName,
                      const QColor& noFilterColour)
{
    FilterForm dialog(&window);
    dialog.LoadForm();
    dialog.SetTag(window.Tag());
    if (!lastFilterName.isEmpty())
        dialog.SetFiltersTag(lastFilterName);
    // Emptied before the dialog opens, because the test for "Cleared" further down must see only
    // what this run left there.
    session().DialogValues[1].clear();
    dialog.ShowModal();
    QString statement = dialog.Tag();
    if (statement.isEmpty()) {
        dialog.UnloadForm();
        return false;
    }
    if (!dialog.FiltersTag().isEmpty())
        lastFilterName = dialog.FiltersTag();
    if (grid) {
        QListWidget* fields = dialog.lstShowFields();
        for (int i = 0; i < fields->count(); ++i) {
            // The dialog's list and the grid are matched by field name. A field without a column
            // gives a negative index and is passed over.
            const int column = grid->ColumnIndex(fields->item(i)->text());
            if (column >= 0)
                grid->SetColumnVisible(column, fields->item(i)->isSelected());
        }
        if (ui::RecordsetModel* model = grid->BoundModel())
            model->SetHoldFields(true);
    }
    SetCheckedRecordSource(window, statement);
    if (session().DialogValues[1] == QLatin1String("Cleared")) {
        data.SetCaption(QString());
        data.SetBackColor(noFilterColour);
        data.setToolTip(QString());
    } else {
        data.SetCaption(statement.isEmpty() ? data.RecordSource() : statement);
        data.SetBackColor(FilteredColour());
        // A long statement does not fit the status line: the whole of it
        // shows as the line's tip.
        data.setToolTip(data.Caption());
    }
    dialog.UnloadForm();
    return false;
}

bool PrintListing(ui::Form& window, ui::DataControl& data, ui::Grid* grid, int rowCount)
{
    // One lambda fills both dialogs, so PrintTable has to be usable as a PrintGrid. It runs after
    // LoadForm and before ShowModal.
    auto fill = [&](PrintGrid& dialog) {
        dialog.TableName()->setText(window.Caption());
        dialog.NumRecords()->setText(QString::number(rowCount));
        dialog.ReportHeading()->setText(window.Caption() + QStringLiteral(" Listing"));
    };
    if (grid) {
        PrintGrid dialog(&window);
        dialog.LoadForm();
        fill(dialog);
        dialog.SetControls(grid, &data);
        dialog.ShowModal();
    } else {
        PrintTable dialog(&window);
        dialog.LoadForm();
        fill(dialog);
        dialog.SetControls(&window, &data);
        dialog.ShowModal();
    }
    return false;
}

int CountRecords(ui::DataControl& data)
{
    db::Recordset* records = data.Recordset();
    if (!records || !records->IsOpen())
        return 0;
    if (data.Database()) {
        // A negative result means the database could not count the source, so the walk below takes
        // over. Zero is a valid count and is returned as it is.
        const int counted = CountRows(*data.Database(), data.RecordSource());
        if (counted >= 0)
            return counted;
    }
    try {
        if (records->AtBOF() && records->AtEOF())
            return 0;
        // Walking a clone leaves the window on its current row; MoveLast on the record set itself
        // would move the window to the end.
        auto walk = records->Clone();
        walk->MoveLast();
        // Positions count from 0: on the last of 25 rows the position is 24 and the result 25.
        return walk->AbsolutePosition() + 1;
    } catch (const db::Error&) {
        return 0;
    }
}

bool ShowListHelp(ui::Form& window, int key)
{
    if (key != Qt::Key_F1)
        return false;
    ui::Help::ShowCommand(&window, QStringLiteral("orvane32.hlp"), 1, window.HelpContextId());
    return true;
}

} // namespace orvane
