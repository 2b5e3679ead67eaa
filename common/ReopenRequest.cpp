/*
 * Moves one completed request back to the outstanding table and redraws the listing it was chosen
 * from. The current row is first copied into memory. One transaction then writes that copy to
 * Current_Requests and deletes the original from Completed_Requests. Only after the commit does
 * RefreshListing reload the data, putting the grid's column layout back around the reload.
 */
#include "common/ReopenRequest.h"

#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/Form.h"
#include "ui/Grid.h"
#include "ui/Msg.h"

#include <QVariantList>

namespace orvane {

namespace {

const QString kTitle = QStringLiteral("Re-Open Closed Request");

struct ColumnLayout {
    double width;
    int order;
    bool visible;
    QString caption;
};

// Refreshes the listing's rows; the user's column widths, order and
// captions survive the new record set.
void RefreshListing(ui::Form& listing, ui::DataControl& data)
{
    // Without a grid the data control is still refreshed; only saving and restoring the layout is
    // skipped.
    auto* grid = listing.findChild<ui::Grid*>(QStringLiteral("TDBGrid1"));
    std::vector<ColumnLayout> layout;
    if (grid)
        for (int i = 0; i < grid->ColumnCount(); ++i)
            layout.push_back({grid->ColumnWidth(i), grid->ColumnOrder(i), grid->ColumnVisible(i), grid->ColumnCaption(i)});
    // The move is already committed by now, so a failed reload is not reported, and the layout is
    // still restored.
    try {
        data.Refresh();
    } catch (const db::Error&) {
    }
    // The layout was saved by column position, so it fits only a grid with the same number of
    // columns.
    if (!grid || grid->ColumnCount() != int(layout.size()))
        return;
    for (int i = 0; i < grid->ColumnCount(); ++i) {
        grid->SetColumnCaption(i, layout[size_t(i)].caption);
        grid->SetColumnWidth(i, layout[size_t(i)].width);
        grid->SetColumnVisible(i, layout[size_t(i)].visible);
    }
    for (int i = 0; i < grid->ColumnCount(); ++i)
        grid->SetColumnOrder(i, layout[size_t(i)].order);
}

} // namespace

bool ReopenRequest(ui::Form& listing)
{
    auto* data = listing.findChild<ui::DataControl*>(QStringLiteral("Data1"));
    db::Recordset* completed = data ? data->Recordset() : nullptr;
    const auto& database = session().AppDatabase;
    if (!completed || !database)
        return false;

    QVariantList row;
    qint64 number = 0;
    try {
        if (completed->AtBOF() || completed->AtEOF())
            return false;
        number = completed->Value(0).toLongLong();
        for (int i = 0; i < completed->FieldCount(); ++i)
            row << completed->Value(i);
    } catch (const db::Error&) {
        return false;
    }
    // A Null or non-numeric key also converts to 0 and ends here, before anything is written.
    if (number == 0)
        return false;

    // The handler below puts this text before the error, so it has to change before each new
    // stage.
    QString step = QStringLiteral("An error occurred while trying to write record to Current_Requests table.");
    try {
        db::Transaction move(*database);
        auto current = database->OpenRecordset(QStringLiteral("Current_Requests"), db::RecordsetType::Table);
        // A row of the same number is replaced by the completed one.
        current->SetIndex(QStringLiteral("PrimaryKey"));
        current->Seek(QStringLiteral("="), number);
        if (current->NoMatch())
            current->AddNew();
        else
            current->Edit();
        // The target table's columns drive the copy: a shorter source row throws, and surplus
        // source columns are ignored.
        for (int i = 0; i < current->FieldCount(); ++i) {
            if (i >= row.size())
                throw db::Error(db::err::FieldNotFound, QStringLiteral("Item not found in this collection."));
            current->SetValue(i, row.at(i));
        }
        current->Update();
        current->Close();

        step = QStringLiteral("An error occurred while trying to remove record from Completed_Requests table.");
        const int removed = database->Execute(QStringLiteral("DELETE FROM [Completed_Requests] WHERE [RequestNo] = ?"),
                                              {number});
        // Exactly one row must go; any other count throws before Commit.
        if (removed != 1)
            throw db::Error(db::err::RecordDeleted, QStringLiteral("Record is deleted."));
        move.Commit();
    } catch (const db::Error& e) {
        ui::Msg::Warn(&listing, step + QStringLiteral("\n\n") + e.text() + QStringLiteral(" (") + QString::number(e.number()) + QStringLiteral(")."),
                      kTitle);
        database->Idle();
        return false;
    }
    RefreshListing(listing, *data);
    database->Idle();
    return true;
}

} // namespace orvane
