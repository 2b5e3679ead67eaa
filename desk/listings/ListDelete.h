#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {
class Database;
}
namespace ui {
class DataControl;
class Form;
class Grid;
}

namespace orvane {

// The Delete button of the list windows. Every row is deleted as one unit
// with its child rows (ChildRowsOf, and an order's or requisition's object
// links) in one transaction: a unit that fails is undone and stays, the
// others go. A unit that fails is named in one message at the end. The
// row itself is deleted through a copy of the window's record set, so a
// read-only listing deletes as an editor does, and a key of several
// columns deletes exactly its row. GUI thread only.

// How a window deletes: its table, whether child rows go with a row (the
// listing) and the grid, when it has one (none in the form editor).
struct DeleteContext {
    ui::Form* window = nullptr;
    ui::DataControl* data = nullptr;
    ui::Grid* grid = nullptr;
    QString table;
    bool withChildRows = false;
    // The window's refresh after a delete (its record source queried again
    // and its count shown); the data control's Refresh when empty.
    std::function<void()> refresh;
};

// The child rows (and object links) of the row whose key is given, on the
// database; true when every delete succeeded or there was none. Runs inside
// the caller's transaction.
bool DeleteChildRecords(db::Database& database, const QString& table, const QVariant& key);

// Deletes one row (by its bookmark in the data control's record set) with
// its child rows as one transaction. False with the reason in failure when
// nothing was deleted.
bool DeleteRecordUnit(const DeleteContext& context, const QByteArray& bookmark, QString* failure = nullptr);

// The one-row delete after its confirmation, or the highlighted rows' when
// the grid has any. Refused with a message when the user lacks the right
// the table's delete needs. Always false.
bool DeleteCurrentRecord(const DeleteContext& context);
// The highlighted rows after their confirmation; then the highlighting is
// cleared and the data control refreshed. Always false.
bool DeleteHighlightedRecords(const DeleteContext& context);

// Runs before each unit's transaction with the unit's key (tests take
// another connection's lock there); empty for none.
using DeleteUnitHook = std::function<void(const QString& table, const QVariant& key)>;
void SetDeleteUnitHook(DeleteUnitHook hook);

} // namespace orvane
