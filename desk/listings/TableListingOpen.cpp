// The listing's Add and Open buttons: the record window that owns the
// listed table shows the new or the listed record.
#include "desk/listings/TableListing.h"

#include "common/FilterSql.h"
#include "common/ReopenRequest.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/listings/ListToolbar.h"
#include "desk/listings/ListingTables.h"
#include "desk/listings/RecordWindows.h"
#include "ui/DataControl.h"
#include "ui/Msg.h"
#include "ui/WaitCursor.h"

#include <QApplication>

namespace orvane {

namespace {

// A link may name its own way to reach the data control. Without one, the child called Data1 is
// looked up, and findChild gives null when the form has none, so callers test the result.
ui::DataControl* DataOf(const RecordWindowLink& link, ui::Form& window)
{
    if (link.data)
        return link.data(window);
    return window.findChild<ui::DataControl*>(QStringLiteral("Data1"));
}

// Said instead of opening a record window this program does not have yet.
void SayWindowMissing(QWidget* parent, const QString& what, const RecordDispatch& dispatch, const QString& title)
{
    ui::Msg::Warn(parent,
                  what + QStringLiteral("\n\nThe ") + dispatch.windowNoun
                      + QStringLiteral(" window is not available in this version of Orvane."),
                  title);
}

} // namespace

// AddWindowOf picks the window from the listing's tag, whereas OpenCurrentRecord takes the window
// named in the dispatch entry, so a table may use different windows for the two. Every path
// returns false, so the result does not tell whether a window opened.
bool TableListing::AddNewRecord()
{
    ui::WaitCursor wait;
    const QString window = AddWindowOf(Tag());
    const RecordDispatch* dispatch = RecordDispatchOf(Tag());
    if (window.isEmpty() || !dispatch)
        return false;   // Templates and the tables without a record window: nothing
    const RecordWindowLink* link = FindRecordWindow(window);
    // Adding needs all three hooks, and a link that lacks one is treated like a missing window.
    // Opening gets by with load and show.
    if (!link || !link->load || !link->show || !link->addNew) {
        SayWindowMissing(this, QStringLiteral("Unable to add a new record to this listing."), *dispatch,
                         QStringLiteral("Add New Record"));
        return false;
    }
    // The window is shown before the new record is started. A null form or a database error ends
    // the attempt without a message.
    try {
        if (ui::Form* form = link->load()) {
            link->show(*form);
            link->addNew(*form);
        }
    } catch (const db::Error&) {
    }
    return false;
}

// The key is the text of the listing's first column, so a record source must select its key field
// first. The key argument is written only on the path that returns true.
bool TableListing::ReadListedKey(QString& key)
{
    db::Recordset* records = m_data->Recordset();
    if (!records)
        return false;
    try {
        if (records->AtBOF() || records->AtEOF())
            return false;   // an empty listing: nothing to open
        // A copy reads the row afresh, so a row that another user deleted
        // is noticed even when this set still holds its values.
        auto row = records->Clone();
        // The clone has its own position, so placing it by bookmark leaves the listing's current
        // row where it is.
        row->SetBookmark(records->Bookmark());
        key = row->Text(0);
        return true;
    } catch (const db::Error& error) {
        // Only a deleted row goes on to the message and refresh below. Other database errors end
        // quietly with nothing opened.
        if (error.number() != db::err::RecordDeleted)
            return false;
    }
    ui::Msg::Warn(this,
                  QStringLiteral("This record has been deleted by another process.\n\n"
                                 "Current record list is being refreshed to reflect latest changes to table."),
                  QStringLiteral("Update Record"));
    m_toolbar->PressButton(6);
    return false;
}

bool TableListing::OpenCurrentRecord()
{
    ui::WaitCursor wait;
    // Events already queued are handled before the row is read, so the key comes from the row that
    // is current afterwards.
    QApplication::processEvents();
    QString key;
    if (!ReadListedKey(key))
        return false;
    const QString table = Tag();
    const RecordDispatch* dispatch = RecordDispatchOf(table);
    if (!dispatch)
        return false;   // Solutions, activities: only the deleted-row check

    ui::Form* loaded = nullptr;
    // A completed request has three ways on: Cancel stops, Yes re-opens it and shows it among the
    // current requests, and No falls through to show it as the completed record it is.
    if (table == QLatin1String("Completed_Requests")) {
        const auto answer = ui::Msg::Show(this,
                                          QStringLiteral("Are you sure that you want to re-open request number: ") + key
                                              + QStringLiteral("?"),
                                          ui::Msg::Buttons::YesNoCancel, ui::Msg::Icon::Question,
                                          QStringLiteral("Re-Open Closed Request"));
        if (answer == ui::Msg::Answer::Cancel)
            return false;
        if (answer == ui::Msg::Answer::Yes) {
            // When ReopenRequest answers false, neither the count nor a window is touched.
            if (ReopenRequest(*this)) {
                ShowRecordCount();
                // Back among the outstanding requests, it opens where they are worked.
                OpenInRecordWindow(QStringLiteral("Current_Requests"), key, true);
            }
            return false;
        }
        // The form is loaded here, ahead of OpenInRecordWindow, so that its data control can be
        // made read-only before the window is shown. It is then passed on as loaded to avoid a
        // second load. If load throws, loaded stays null and OpenInRecordWindow loads the form
        // itself.
        const RecordWindowLink* link = FindRecordWindow(dispatch->window);
        if (link && link->load) {
            try {
                loaded = link->load();
                if (loaded && !MayChangeCompletedRequests())
                    if (ui::DataControl* data = DataOf(*link, *loaded))
                        data->SetReadOnly(true);
            } catch (const db::Error&) {
            }
        }
    }
    OpenInRecordWindow(table, key, false, loaded);
    return false;
}

// Called once a search in the record window has failed, to tell a record that the window's filter
// leaves out from one that is gone. A missing database or a failed query also answers false.
bool TableListing::KeyInTable(const QString& table, const QString& field, const QString& key, bool numeric)
{
    const auto database = m_data->Database() ? m_data->Database() : session().AppDatabase;
    if (!database)
        return false;
    // A request counts as present while its Requested column holds a value.
    const bool request = table == QLatin1String("Current_Requests") || table == QLatin1String("Completed_Requests");
    // Table and field names cannot be bound as parameters, so they go through JetName, while the
    // key is bound.
    QString sql = QStringLiteral("SELECT Count(*) FROM %1 WHERE %2 = ?").arg(JetName(table), JetName(field));
    if (request)
        sql += QStringLiteral(" AND [Requested] Is Not Null");
    try {
        // The value is bound as a number or a text to suit the key column, as the search criteria
        // in OpenInRecordWindow do.
        const QVariant value = numeric ? QVariant(key.toLongLong()) : QVariant(key);
        auto found = database->OpenRecordset(sql, db::RecordsetType::Snapshot, {value});
        const bool present = !found->AtEOF() && found->Value(0).toLongLong() > 0;
        database->Idle();
        return present;
    } catch (const db::Error&) {
        return false;
    }
}

// Shows the form first, then searches its data control for the key. If the search fails,
// KeyInTable decides which of two questions the user gets: clear the window's filters, or refresh
// this listing.
void TableListing::OpenInRecordWindow(const QString& table, const QString& key, bool quietWhenMissing,
                                      ui::Form* loaded)
{
    const RecordDispatch* dispatch = RecordDispatchOf(table);
    if (!dispatch)
        return;
    const RecordWindowLink* link = FindRecordWindow(dispatch->window);
    if (!link || !link->load || !link->show) {
        // The lead text is worded for a failed search, so a copy is reworded from "locate" to
        // "open" and the shared dispatch entry stays as it is.
        if (!quietWhenMissing)
            SayWindowMissing(this,
                             QString(dispatch->leadText).replace(QStringLiteral("Unable to locate"),
                                                                 QStringLiteral("Unable to open"))
                                 + key + QLatin1Char('.'),
                             *dispatch, dispatch->title);
        return;
    }
    try {
        ui::Form* form = loaded ? loaded : link->load();
        if (!form)
            return;
        link->show(*form);
        // Set before the search, so the form has the key even when the record is not found.
        if (dispatch->recordNoTag && link->setRecordNoTag)
            link->setRecordNoTag(*form, key);
        ui::DataControl* data = DataOf(*link, *form);
        if (!data || !data->Recordset())
            return;
        if (data->Recordset()->EditMode() == db::EditMode::Add)
            data->CancelUpdate();   // an unsaved new record gives way to the listed one

        // A numeric key must parse as a whole: "0012" searches for 12, while "12a" clears ok and
        // ends here without a search. For a text key the flag is ignored and the key is used as it
        // stands.
        bool ok = true;
        const qint64 number = key.toLongLong(&ok);
        if (dispatch->numericKey && !ok)
            return;
        // Keys are compared as values: a number as a number, a text as a
        // quoted literal, so no character in a key changes the search.
        const QString criteria = JetName(dispatch->findField) + QStringLiteral(" = ")
                                 + (dispatch->numericKey ? QString::number(number) : SqlTextLiteral(key));
        data->FindFirst(criteria);
        // A match leaves the window on the record, and the work is done.
        if (!data->NoMatch())
            return;

        if (KeyInTable(table, dispatch->findField, key, dispatch->numericKey)) {
            const auto answer = ui::Msg::Show(this,
                                              dispatch->leadText + key
                                                  + QStringLiteral(" in current form.\n\nClear filters and refresh record list?"),
                                              ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, dispatch->title);
            // The control is fetched again after showAll instead of reusing data, so the search
            // runs on the one the form holds by then. This second search is not checked, and no
            // further question follows.
            if (answer == ui::Msg::Answer::Yes && link->showAll) {
                link->showAll(*form);
                if (ui::DataControl* again = DataOf(*link, *form))
                    again->FindFirst(criteria);
            }
            return;
        }
        const auto answer = ui::Msg::Show(this,
                                          dispatch->leadText + key + dispatch->tableText + QStringLiteral("\n\n")
                                              + dispatch->goneText
                                              + QStringLiteral("\n\nDo you want your listing refreshed?"),
                                          ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, dispatch->title);
        // This refreshes the listing through toolbar button 6, as ReadListedKey does for a deleted
        // row. The record window keeps its own set.
        if (answer == ui::Msg::Answer::Yes)
            m_toolbar->PressButton(6);
    } catch (const db::Error&) {
        // A window that cannot be shown or searched: nothing more.
    }
}

} // namespace orvane
