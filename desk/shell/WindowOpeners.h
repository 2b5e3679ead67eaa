#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

namespace orvane {

class MainForm;

// What the main window asks of a window it opens from a menu.
struct OpenRequest {
    MainForm* main = nullptr;
    QString table;           // CurrentTableName for listings and editors
    QString caption;         // listings and editors
    int helpContextId = 0;
    // Listings under the user-support login: the rows to show, as a
    // statement with '?' parameters bound to these values; empty for all rows.
    QString recordSource;
    QVariantList parameters;
};

using WindowOpener = std::function<void(const OpenRequest&)>;

// The one place where the windows of the other subsystems join the main
// window's menus: an item whose window has no opener is shown disabled.
// Window names: the record windows (SRequest, CRequest, Iitems, Contracts,
// Software, Requis, Order, Template), the generic windows (TableListing,
// DataEntry, FormEntry) and the modal administration tools (Mandatory,
// GlobalChanges, CField, Archive). Register before the main window shows.
void RegisterWindowOpener(const QString& window, WindowOpener opener);
void UnregisterWindowOpener(const QString& window);
// nullptr when no opener is registered.
const WindowOpener* FindWindowOpener(const QString& window);

} // namespace orvane
