#pragma once

#include <QString>
#include <functional>

namespace ui {
class MdiForm;
}

namespace orvane {

class RecordWindow;

// The one way the record windows (requests, completed requests, templates,
// items, contracts, licences, orders, requisitions) are opened: from the
// main window's menu items, from the listings' Open and Add buttons and
// from other windows. Each exists at most once; showing it loads it when
// it is not open (with the hourglass) and brings it forward in the main
// window. A window joins with one call, before the main window shows:
//
//     RecordWindowType type;
//     type.create = [] { return new Iitems; };
//     RegisterRecordWindowType(QStringLiteral("Iitems"), std::move(type));
//
// which enters it in the menus (RegisterWindowOpener) and the listings'
// dispatch (RegisterRecordWindow): Open shows it, puts the key into its
// opener tag, drops an unsaved new record and finds the row; Add shows it
// and calls its add-new member; a record missing from its list is found
// again after its show-all member. GUI thread only.
struct RecordWindowType {
    // Makes the window (not loaded). Required.
    std::function<RecordWindow*()> create;
    // The show-all and add-new members; empty: RecordWindow::ShowAll() and
    // RecordWindow::AddNewRecord().
    std::function<void(RecordWindow&)> showAll;
    std::function<void(RecordWindow&)> addNew;
    // Whether the listings may add through this window (default yes).
    bool adds = true;
};

void RegisterRecordWindowType(const QString& name, RecordWindowType type);
// Only makes the type known to the functions below, without the menus and
// the listings (a window's own opener may call it on first use).
void DefineRecordWindowType(const QString& name, RecordWindowType type);
bool RecordWindowTypeDefined(const QString& name);

// The open window of that name (loaded), else nullptr.
RecordWindow* OpenRecordWindowNamed(const QString& name);
// Loads the window when it is not open (no show); nullptr for a name not
// registered.
RecordWindow* LoadRecordWindowNamed(const QString& name);
// Shows it in main (loading it when needed) and brings it forward; without
// main it shows on its own (tests). A non-empty openerKey is put into its
// opener tag first, so that its first activation stays where the caller
// puts it.
RecordWindow* ShowRecordWindowNamed(const QString& name, ui::MdiForm* main, const QString& openerKey = QString());
// Shows it on one record as the listing does: opener tag, an unsaved new
// record dropped, the record found by its key (compared as a value). False
// when its list does not hold the key.
bool OpenRecordWindowOnKey(const QString& name, ui::MdiForm* main, const QString& key);
// Finds a key in a shown window as above.
bool GoToRecordKey(RecordWindow& window, const QString& key);

// The desk program's main window when there is one, else nullptr.
ui::MdiForm* DeskMainWindow();

// Typed forms of the above.
template <class Window>
Window* ShowRecordWindowAs(const QString& name, ui::MdiForm* main, const QString& openerKey = QString())
{
    return dynamic_cast<Window*>(ShowRecordWindowNamed(name, main, openerKey));
}
template <class Window>
Window* OpenRecordWindowAs(const QString& name)
{
    return dynamic_cast<Window*>(OpenRecordWindowNamed(name));
}

} // namespace orvane
