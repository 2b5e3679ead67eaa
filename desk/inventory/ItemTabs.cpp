/*
 * Runs the Connect and Sub-Items tabs of the items window: each shows a read-only list of the
 * current item's rows beside a column of picture buttons. A press goes through TabButton to the
 * tab's click handler, which asks the CurrentItemReader for the item, refuses if it has no key
 * yet, and then opens a dialog or asks for confirmation. Changes are written by separate functions
 * or by the sub-item dialog, not through the grid, so the handler reloads the list afterwards. The
 * database comes from the session and may be null, which the handlers check before using it.
 */
#include "desk/inventory/ItemTabs.h"

#include "common/SelList.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/inventory/SubItem.h"
#include "desk/inventory/SubItems.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/StandardIcon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane::inventory {

namespace {

// Returned as a shared pointer so that a handler holding it keeps the database alive while its
// dialogs run. Callers must allow for null.
std::shared_ptr<db::Database> Database()
{
    return session().AppDatabase;
}

// The database is fetched after the pending events have run, because one of them may have changed
// the session. An error from Idle is dropped, as the work before it is already done.
void LetEventsRun()
{
    QApplication::processEvents();
    if (auto database = Database()) {
        try {
            database->Idle();
        } catch (const db::Error&) {
        }
    }
}

// The selected row of a list, or nothing when it is at its beginning or end.
db::Recordset* SelectedRow(ui::DataControl* data)
{
    // The row belongs to the data control, so use it before the list is refreshed. An error while
    // testing the position counts as no selection.
    db::Recordset* rs = data->Recordset();
    try {
        if (rs && rs->IsOpen() && !rs->AtBOF() && !rs->AtEOF())
            return rs;
    } catch (const db::Error&) {
    }
    return nullptr;
}

// The session's database is attached only when the control has neither a database nor a database
// name, so a binding made earlier is kept. The statement has to be set before Refresh, which runs
// it. Errors are swallowed here, so callers cannot tell whether the list was loaded.
void ShowList(ui::DataControl* data, const QString& statement)
{
    try {
        if (!data->Database() && data->DatabaseName().isEmpty())
            if (auto database = Database())
                data->SetDatabase(database);
        data->SetRecordSource(statement);
        data->Refresh();
    } catch (const db::Error&) {
    }
}

// The control stays hidden because it only feeds the grid. The parent widget owns it, so the raw
// pointer the tab keeps is valid as long as the tab.
ui::DataControl* ListData(QWidget* parent, const char* name)
{
    auto* data = new ui::DataControl(parent);
    data->setObjectName(QString::fromLatin1(name));
    data->SetReadOnly(true);
    data->hide();
    return data;
}

// Updating is off in the grid as well as in its data control, which leaves the tab's buttons as
// the way to change these rows.
ui::Grid* ListGrid(QWidget* parent, const char* name, ui::DataControl* data)
{
    auto* grid = new ui::Grid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->SetDataSource(data);
    grid->SetAllowUpdate(false);
    return grid;
}

bool Refuse(QWidget* parent, const QString& text, const QString& title)
{
    ui::Msg::Show(parent, text, ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, title);
    return false;
}

// An answer other than Yes counts as a no, so a delete needs an explicit Yes.
bool Confirm(QWidget* parent, const QString& text, const QString& title)
{
    return ui::Msg::Show(parent, text, ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, title)
           == ui::Msg::Answer::Yes;
}

} // namespace

QToolButton* TabButton(QWidget* parent, const QString& name, const QString& tip, int picture,
                       std::function<void()> act)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setIcon(ui::StandardIcon(QStyle::StandardPixmap(picture), parent));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(30, 28);
    button->setAccessibleName(tip.trimmed());
    // act runs on the way down only. Releasing the button afterwards fires toggled a second time
    // with down false, which returns at once, so one press gives one action. Because the signal is
    // toggled rather than clicked, code can press the button with setChecked(true); doing that
    // while it is already down changes nothing and starts no second action.
    QObject::connect(button, &QToolButton::toggled, button, [button, act = std::move(act)](bool down) {
        if (!down)
            return;
        act();
        button->setChecked(false);
    });
    return button;
}

QString PickRecord(const QString& statement, const QString& caption, const QString& tag, const QString& boundTable)
{
    // The pick list binds to the current table when it loads.
    const QString table = session().CurrentTableName;
    // The swap lasts only while the form loads. The caller's table name is back before ShowModal,
    // so whatever runs while the list is open sees the session unchanged.
    session().CurrentTableName = boundTable;
    SelList list;
    list.LoadForm();
    session().CurrentTableName = table;
    // The caller's statement is set after loading so that it replaces the source the form took
    // from boundTable. If it fails, the list is still shown.
    try {
        list.Data1()->SetRecordSource(statement);
        list.Data1()->Refresh();
    } catch (const db::Error&) {
    }
    list.SetCaption(caption);
    // The tag works both ways: it carries the settings section in, and after ShowModal it holds
    // the chosen key. That is why it is read before the form is unloaded.
    list.SetTag(tag);
    list.ShowModal();
    const QString chosen = list.Tag();
    list.UnloadForm();
    return chosen;
}

ItemConnectTab::ItemConnectTab(CurrentItemReader currentItem, QWidget* parent)
    : QWidget(parent), m_currentItem(std::move(currentItem))
{
    setObjectName(QStringLiteral("ConnectTab"));
    auto* row = new QHBoxLayout(this);
    m_data = ListData(this, "Data2");
    m_grid = ListGrid(this, "TDBGrid1", m_data);
    row->addWidget(m_grid, 1);
    auto* column = new QVBoxLayout;
    const struct {
        const char* tip;
        QStyle::StandardPixmap picture;
    } buttons[2] = {{" Add new connection for current item", QStyle::SP_FileDialogNewFolder},
                    {" Delete current connection", QStyle::SP_TrashIcon}};
    // The index ties a button's name, tip and picture to the branch it takes in ConnectClicked, so
    // the order of the array must match that method: 0 adds, 1 deletes.
    for (int i = 0; i < 2; ++i) {
        m_buttons[size_t(i)] = TabButton(this, QStringLiteral("ConnectButton(%1)").arg(i),
                                         QString::fromLatin1(buttons[i].tip), buttons[i].picture,
                                         [this, i] { ConnectClicked(i); });
        column->addWidget(m_buttons[size_t(i)]);
    }
    column->addStretch(1);
    row->addLayout(column);
}

// Asks for the current item afresh on each call, so the window can call this after moving to
// another item without telling the tab which one.
void ItemConnectTab::LoadConnections()
{
    ShowList(m_data, ConnectionsStatement(m_currentItem().itemId));
}

void ItemConnectTab::ConnectClicked(int index)
{
    // One copy of the item serves the whole click. The dialogs below let events run, and the
    // connection must still be made for the item the user started from.
    const ConnectingItem item = m_currentItem();
    // Connections are keyed by the item's id, so an item that has not been stored has nothing to
    // attach them to. This is the one exit that skips the reload.
    if (item.itemId.isEmpty()) {
        Refuse(this, QStringLiteral("Unable to add new connection.\n\nYou must first save the current item."),
               QStringLiteral("Add Connection"));
        return;
    }
    auto database = Database();
    if (index == 0) {
        const QString other = PickRecord(ConnectionPickListStatement(item.itemId),
                                         QStringLiteral("Select item to connect to: ") + item.itemId,
                                         QStringLiteral("Items"));
        // An empty choice means the user cancelled or the list had no rows; neither is an error,
        // so no message is shown.
        if (!other.isEmpty() && database)
            ConnectItems(*database, item, other);
    } else if (db::Recordset* row = SelectedRow(m_data); !row) {
        Refuse(this,
               QStringLiteral("Unable to delete connection.  There are no connections currently selected.\n\n"
                              "Click Add button to add new connection for this item."),
               QStringLiteral("Delete Item Connection"));
    } else if (Confirm(this, QStringLiteral("Deleting selected connection from item profile.\n\nAre you sure?"),
                       QStringLiteral("Delete Connection"))) {
        // The key pair is taken from the first two columns of the selected row, once the user has
        // said Yes. If the first cannot be read, itemId stays empty and nothing is deleted.
        QString itemId;
        QString child;
        try {
            itemId = row->Text(0);
            child = row->Text(1);
        } catch (const db::Error&) {
        }
        if (database && !itemId.isEmpty())
            DeleteConnection(*database, itemId, child);
    }
    // Reloads whichever branch ran, so the grid shows what the table holds now and not what the
    // click was meant to do.
    LoadConnections();
    LetEventsRun();
}

SubItemsTab::SubItemsTab(CurrentItemReader currentItem, QWidget* parent)
    : QWidget(parent), m_currentItem(std::move(currentItem))
{
    setObjectName(QStringLiteral("SubItemsTab"));
    auto* row = new QHBoxLayout(this);
    m_data = ListData(this, "Data3");
    m_grid = ListGrid(this, "TDBGrid2", m_data);
    row->addWidget(m_grid, 1);
    auto* column = new QVBoxLayout;
    const struct {
        const char* tip;
        QStyle::StandardPixmap picture;
    } buttons[3] = {{" Add sub-item to current item profile", QStyle::SP_FileDialogNewFolder},
                    {" Edit current sub-item", QStyle::SP_FileDialogDetailedView},
                    {" Delete current sub-item", QStyle::SP_TrashIcon}};
    // As on the Connect tab, the index picks the branch in SubItemClicked: 0 adds, 1 edits, 2
    // deletes.
    for (int i = 0; i < 3; ++i) {
        m_buttons[size_t(i)] = TabButton(this, QStringLiteral("SubItemButton(%1)").arg(i),
                                         QString::fromLatin1(buttons[i].tip), buttons[i].picture,
                                         [this, i] { SubItemClicked(i); });
        column->addWidget(m_buttons[size_t(i)]);
    }
    column->addStretch(1);
    row->addLayout(column);
    // A double click presses the Edit button instead of calling the handler, so the button stays
    // down while the dialog is open, and a double click during that time does nothing.
    connect(m_grid, &ui::Grid::RowDoubleClicked, this, [this](int) { m_buttons[1]->setChecked(true); });
}

void SubItemsTab::LoadSubItems()
{
    ShowList(m_data, SubItemsStatement(m_currentItem().itemId));
}

void SubItemsTab::SubItemClicked(int index)
{
    const QString itemId = m_currentItem().itemId;
    if (itemId.isEmpty()) {
        Refuse(this, QStringLiteral("Unable to add new sub-item.\n\nYou must first save the current item."),
               QStringLiteral("Add Sub-Item"));
        return;
    }
    auto database = Database();
    db::Recordset* row = SelectedRow(m_data);
    const QString noneSelected = QStringLiteral("  There are no sub-items currently selected.\n\n"
                                                "Click Add button to add new sub-item details to this item profile.");
    // The sub-item's number, column 1 of the list, is read before a dialog or question opens, so
    // Edit and Delete act on the row selected at the click. A failed read clears row, which makes
    // both report that nothing is selected instead of acting on number 0.
    int number = 0;
    try {
        if (row)
            number = row->Value(1).toInt();
    } catch (const db::Error&) {
        row = nullptr;
    }
    if (index == 0) {
        SubItem dialog(window());
        dialog.LoadForm();
        // The form must be loaded before BeginAdd fills it and shown only after that. Without a
        // database the numbering starts at 1.
        dialog.BeginAdd(itemId, database ? NextSubItemNumber(*database, itemId) : 1);
        dialog.ShowModal();
        dialog.UnloadForm();
    } else if (index == 1) {
        if (!row) {
            Refuse(this, QStringLiteral("Unable to edit sub-item.") + noneSelected, QStringLiteral("Edit Sub-Item"));
        } else {
            SubItem dialog(window());
            dialog.LoadForm();
            // Edit passes the key, item id and number, and not the row, so the dialog does not
            // depend on the list's position.
            dialog.BeginEdit(itemId, number);
            dialog.ShowModal();
            dialog.UnloadForm();
        }
    } else if (!row) {
        Refuse(this, QStringLiteral("Unable to delete sub-item.") + noneSelected, QStringLiteral("Delete Sub-Item"));
    } else if (Confirm(this, QStringLiteral("Deleting selected sub-item from item profile.\n\nAre you sure?"),
                       QStringLiteral("Delete Sub-Item"))) {
        if (database)
            DeleteSubItem(*database, itemId, number);
    }
    // Also runs after a cancelled dialog or a refusal, which costs one extra read but keeps the
    // list in step with the table.
    LoadSubItems();
    LetEventsRun();
}

} // namespace orvane::inventory
