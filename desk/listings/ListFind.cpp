/*
 * Searches a list window's rows for a text and brings the window to each hit. SearchRecords asks
 * for the text and the options in a modal dialog and hands them to FindMatchingRecord, where
 * RunFind walks a clone of the record set and the data control moves only to a row that matched.
 * The FindTarget callbacks name the field to search and show the one found, so the walk itself
 * needs no grid.
 */
#include "desk/listings/ListFind.h"

#include "common/FindRecord.h"
#include "common/FindRecord2.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/Form.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <memory>
#include <vector>

namespace orvane {

namespace {

void ReleaseLocks(ui::DataControl& data)
{
    // An error here is swallowed: the search is already over and its outcome does not depend on
    // this call.
    try {
        if (data.Database())
            data.Database()->Idle();
    } catch (const db::Error&) {
    }
}

} // namespace

FindTarget GridFindTarget(ui::Grid& grid)
{
    // Both callbacks hold the grid by reference, so the grid must outlive the returned target.
    FindTarget target;
    target.currentField = [&grid]() -> QString {
        const int column = grid.CurrentColumn();
        if (column < 0 || column >= grid.ColumnCount())
            return QString();
        return grid.Column(column).dataField;
    };
    target.showField = [&grid](const QString& field) {
        const int column = grid.ColumnIndex(field);
        if (column >= 0) {
            grid.SetCurrentColumn(column);
            if (grid.CurrentRow() >= 0) {
                const QModelIndex found = grid.model()->index(grid.CurrentRow(), column);
                // The row found is highlighted, not only the current one.
                grid.selectionModel()->select(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                grid.scrollTo(found, QAbstractItemView::EnsureVisible);
            }
        }
    };
    return target;
}

bool FindMatchingRecord(ui::Form& window, ui::DataControl& data, const QString& fieldName, const QString& text,
                        int where, bool oneField, bool matchCase, bool up, const FindTarget& target)
{
    db::Recordset* records = data.Recordset();
    if (!records || text.isEmpty())
        return false;
    std::unique_ptr<db::Recordset> copy;
    std::vector<int> fields;
    try {
        // The clone has a position of its own. Walking the data control's record set instead would
        // drag the window through the rows that are merely tested.
        copy = records->Clone();
        fields = FindFields(*copy, fieldName, oneField);
    } catch (const db::Error&) {
        return false;
    }

    RunFind(window, *copy, fields, text, where, matchCase, up, [&](int matched) {
        // A clone shares its bookmarks with the record set it came from, which is how the hit is
        // carried over to the window.
        data.GoToBookmark(copy->Bookmark());
        if (target.showField)
            target.showField(copy->FieldName(matched));
        FindRecord2 next(&window);
        next.LoadForm();
        next.ShowModal();
        const bool goOn = !next.Tag().isEmpty();
        next.UnloadForm();
        return goOn;
    });
    ReleaseLocks(data);
    return false;
}

void SearchRecords(ui::Form& window, ui::DataControl& data, const FindTarget& target)
{
    db::Recordset* records = data.Recordset();
    if (!records)
        return;
    QByteArray before;
    try {
        // At either end there is no current row to mark. The bookmark then stays empty, and a
        // search that is not run moves nothing.
        if (!records->AtBOF() && !records->AtEOF())
            before = records->Bookmark();
    } catch (const db::Error&) {
    }

    FindRecord options(&window);
    options.LoadForm();
    options.ShowModal();
    const QString text = options.Tag();
    if (text.isEmpty()) {
        try {
            if (!before.isEmpty() && data.Recordset() && data.Recordset()->Bookmark() != before)
                data.GoToBookmark(before);
        } catch (const db::Error&) {
        }
    } else {
        QString field = target.currentField ? target.currentField() : QString();
        try {
            // Covers a target without a callback as well as a grid with no current column: both
            // leave the field empty.
            if (field.isEmpty() && records->FieldCount() > 0)
                field = records->FieldName(0);
        } catch (const db::Error&) {
        }
        FindMatchingRecord(window, data, field, text, options.where()->currentIndex(),
                           options.searchin(0)->isChecked(), options.matchcase()->isChecked(),
                           options.direction(0)->isChecked(), target);
    }
    options.UnloadForm();
}

} // namespace orvane
