/*
 * Deletes the current record of a listing, or its highlighted ones, with one transaction per
 * record. DeleteCurrentRecord hands over to DeleteHighlightedRecords when the grid has highlighted
 * rows. Both check the right to delete, ask the user, call DeleteRecordUnit for each row and then
 * bring the listing up to date. Failures come back as text and are shown after the deleting is
 * done. DeleteRecordUnit works on a clone of the record set, so the listing's own position is not
 * moved by it.
 */
#include "desk/listings/ListDelete.h"

#include "common/LoginSession.h"
#include "desk/listings/ListingTables.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/Form.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/RecordsetModel.h"

#include <QStringList>
#include <memory>

namespace orvane {

namespace {

const QString kOneTitle = QStringLiteral("Delete Current Record");
const QString kManyTitle = QStringLiteral("Delete Highlighted Records");

// One hook serves the whole program. It is empty until SetDeleteUnitHook is called, and
// DeleteRecordUnit tests it before use.
DeleteUnitHook& UnitHook()
{
    static DeleteUnitHook hook;
    return hook;
}

// Names of tables and columns cannot be passed as ? parameters, so they go into the statement's
// text; the brackets let a reserved word serve as a name, as in [Order].
QString Bracketed(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString KeyText(const QVariant& key)
{
    // Fifteen significant digits hide the rounding noise of binary fractions: 0.1 + 0.2 is shown
    // as 0.3.
    if (key.typeId() == QMetaType::Double)
        return QString::number(key.toDouble(), 'g', 15);
    return key.toString();
}

// Throws what failed, for the message that names the row.
void DeleteChildRows(db::Database& database, const QString& table, const QVariant& key)
{
    // An optional child table that does not exist is skipped. A missing one that is not optional
    // makes the statement throw, which stops the deletion of the record as well.
    for (const ChildRows& child : ChildRowsOf(table))
        if (!child.optional || database.TableExists(child.table))
            database.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Bracketed(child.table), Bracketed(child.keyColumn)),
                         {QVariant(key.toLongLong())});
    // Object_Links holds rows of several tables, so the kind and the key are both needed to match.
    // The key is passed as text here, unlike the number used for the child tables.
    if (const QString kind = ObjectLinkKindOf(table); !kind.isEmpty())
        database.Execute(QStringLiteral("DELETE FROM [Object_Links] WHERE [TableName] = ? AND [RecordKey] = ?"),
                         {kind, QString::number(key.toLongLong())});
}

QString Reason(const db::Error& error)
{
    if (error.number() == db::err::Locked)
        return QStringLiteral("It is locked by another user.");
    if (error.number() == db::err::RecordDeleted)
        return QStringLiteral("It has been deleted by another user.");
    return error.message();
}

bool MayDelete(const DeleteContext& context, const QString& title)
{
    // The user's right is looked up just for tables that need it; the rest pass at once.
    if (!DeleteNeedsAdminRight(context.table) || HasAdminRight())
        return true;
    ui::Msg::Warn(context.window,
                  QStringLiteral("Unable to delete records from this listing.\n\n"
                                 "You do not have access rights to this table."),
                  title);
    return false;
}

// Anything but Yes counts as a refusal.
bool Confirmed(const DeleteContext& context, const QString& text, const QString& title)
{
    return ui::Msg::Show(context.window, text, ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, title)
           == ui::Msg::Answer::Yes;
}

void ReportFailures(const DeleteContext& context, const QStringList& failures, const QString& title)
{
    if (failures.isEmpty())
        return;
    // A single failure completes the sentence with its noun, key and reason; several are listed
    // one below the other.
    const QString text = failures.size() == 1
                             ? QStringLiteral("Unable to delete ") + failures.front()
                             : QStringLiteral("Unable to delete these records; they remain in the listing:\n\n")
                                   + failures.join(QLatin1Char('\n'));
    ui::Msg::Warn(context.window, text, title);
}

// The data control on the row at position (or the last row), after a
// refresh; an empty set stays as it is.
void MoveNear(ui::DataControl& data, int position)
{
    try {
        db::Recordset* rs = data.Recordset();
        // A position of 0 needs no move after a refresh, and -1 means that none was known.
        if (!rs || position <= 0 || (rs->AtBOF() && rs->AtEOF()))
            return;
        auto probe = rs->Clone();
        // Going to the last row of the clone gives the highest position left. If that is 8, a
        // remembered 9 becomes 8, while 4 stays 4 and lands on the row that moved up into the gap.
        probe->MoveLast();
        const int last = probe->AbsolutePosition();
        probe->SetAbsolutePosition(std::min(position, last));
        data.GoToBookmark(probe->Bookmark());
    } catch (const db::Error&) {
    }
}

void RefreshAfterDelete(const DeleteContext& context)
{
    // The window's own refresh is preferred to a plain one of the data control. The deleting is
    // over by now, so an error here is not reported as a failed delete.
    try {
        if (context.refresh)
            context.refresh();
        else
            context.data->Refresh();
    } catch (const db::Error&) {
    }
}

} // namespace

void SetDeleteUnitHook(DeleteUnitHook hook)
{
    UnitHook() = std::move(hook);
}

// Opens no transaction of its own, unlike DeleteRecordUnit. A caller that needs all the child rows
// deleted or none must hold one around this call.
bool DeleteChildRecords(db::Database& database, const QString& table, const QVariant& key)
{
    try {
        DeleteChildRows(database, table, key);
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

bool DeleteRecordUnit(const DeleteContext& context, const QByteArray& bookmark, QString* failure)
{
    db::Recordset* records = context.data ? context.data->Recordset() : nullptr;
    const auto database = context.data ? context.data->Database() : nullptr;
    // Returns without a failure text, and the callers then show no message.
    if (!records || !database || bookmark.isEmpty())
        return false;
    const QString noun = RecordNounOf(context.table);
    QVariant key;
    try {
        auto row = records->Clone();
        row->SetBookmark(bookmark);
        // The first column of the listing must be the record's key: the hook, the child rows and
        // the failure text all depend on it.
        key = row->Value(0);
        // Runs before the transaction starts. A database error thrown by the hook is caught below
        // and keeps the record from being deleted.
        if (const auto& hook = UnitHook())
            hook(context.table, key);
        db::Transaction unit(*database);
        // Child rows go first, so none is left pointing at a deleted record. An error in either
        // step skips Commit.
        if (context.withChildRows)
            DeleteChildRows(*database, context.table, key);
        row->Delete();
        unit.Commit();
        return true;
    } catch (const db::Error& error) {
        if (failure)
            *failure = noun + QStringLiteral(": ") + KeyText(key) + QStringLiteral(".\n") + Reason(error);
        return false;
    }
}

bool DeleteHighlightedRecords(const DeleteContext& context)
{
    // The right is checked before the question, so nobody confirms a deletion that is then
    // refused.
    if (!context.data || !context.grid || !MayDelete(context, kManyTitle))
        return false;
    if (!Confirmed(context, QStringLiteral("Deleting highlighted records from database.\n\nAre you sure?"), kManyTitle))
        return false;
    QStringList failures;
    // A row that fails does not stop the others; its text is kept for the one message at the end.
    for (const QByteArray& bookmark : context.grid->SelectedBookmarks()) {
        QString failure;
        if (!DeleteRecordUnit(context, bookmark, &failure) && !failure.isEmpty())
            failures << failure;
    }
    // Cleared before the refresh, because these bookmarks may belong to rows that are gone.
    context.grid->ClearSelectedBookmarks();
    if (auto* model = context.grid->BoundModel())
        model->SetHoldFields(true);
    RefreshAfterDelete(context);
    ReportFailures(context, failures, kManyTitle);
    return false;
}

bool DeleteCurrentRecord(const DeleteContext& context)
{
    if (!context.data)
        return false;
    // Highlighted rows take precedence over the current one, even when just one is highlighted.
    if (context.grid && !context.grid->SelectedBookmarks().isEmpty()) {
        DeleteHighlightedRecords(context);
        context.grid->viewport()->update();
        context.grid->setFocus();
        return false;
    }
    db::Recordset* records = context.data->Recordset();
    QByteArray bookmark;
    int position = -1;
    // An error while reading the position leaves the bookmark empty, which is then treated like
    // having no current row.
    try {
        if (records && !records->AtBOF() && !records->AtEOF()) {
            bookmark = records->Bookmark();
            position = records->AbsolutePosition();
        }
    } catch (const db::Error&) {
    }
    if (bookmark.isEmpty())
        return false;   // an empty listing has no row to delete
    if (!MayDelete(context, kOneTitle))
        return false;
    if (!Confirmed(context,
                   QStringLiteral("This operation will delete the selected record from the database.\n\nAre you sure?"),
                   kOneTitle))
        return false;
    QString failure;
    const bool deleted = DeleteRecordUnit(context, bookmark, &failure);
    // The listing is refreshed only after a successful delete. The move comes after the refresh,
    // and uses the position because the deleted row's bookmark no longer leads anywhere.
    if (deleted) {
        if (context.grid)
            if (auto* model = context.grid->BoundModel())
                model->SetHoldFields(true);
        RefreshAfterDelete(context);
        MoveNear(*context.data, position);
    }
    if (!failure.isEmpty())
        ReportFailures(context, {failure}, kOneTitle);
    if (context.grid)
        context.grid->setFocus();
    return false;
}

} // namespace orvane
