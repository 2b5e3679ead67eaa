/*
 * Shows the filter dialog over a list window and carries its answer back. An empty statement in
 * the dialog's tag ends the exchange with false before the window is touched; otherwise the
 * columns, the record source and the status line are set in that order. A run without criteria is
 * told apart by the word "Cleared" in the session-wide DialogValues[1], not by the statement.
 */
#include "desk/listings/ListFilter.h"

#include "common/FilterForm.h"
#include "common/FilterSql.h"
#include "common/Session.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"

#include <QListWidget>

namespace orvane {

QColor FilteredColour()
{
    return QColor(255, 255, 0);
}

bool FilterRecordList(const ListFilterTarget& target)
{
    ui::Form& window = *target.window;
    FilterForm dialog(&window);
    dialog.LoadForm();
    dialog.SetTag(window.Tag());
    if (target.lastFilterName && !target.lastFilterName->isEmpty())
        dialog.SetFiltersTag(*target.lastFilterName);
    // The slot outlives the dialog, so a "Cleared" left by an earlier run would be taken for this
    // run's answer.
    session().DialogValues[1].clear();
    dialog.ShowModal();
    QString statement = dialog.Tag();
    if (statement.isEmpty()) {
        dialog.UnloadForm();
        return false;
    }
    if (target.lastFilterName && !dialog.FiltersTag().isEmpty())
        *target.lastFilterName = dialog.FiltersTag();
    if (target.grid) {
        QListWidget* fields = dialog.lstShowFields();
        for (int i = 0; i < fields->count(); ++i) {
            const int column = target.grid->ColumnIndex(fields->item(i)->text());
            if (column >= 0)
                target.grid->SetColumnVisible(column, fields->item(i)->isSelected());
        }
    }
    if (target.beforeApply)
        target.beforeApply();
    SetCheckedRecordSource(window, statement);
    if (session().DialogValues[1] == QLatin1String("Cleared")) {
        target.data->SetCaption(QString());
        target.data->SetBackColor(target.noFilterColour);
    } else {
        target.data->SetCaption(statement.isEmpty() ? target.data->RecordSource() : statement);
        target.data->SetBackColor(FilteredColour());
    }
    dialog.UnloadForm();
    return true;
}

} // namespace orvane
