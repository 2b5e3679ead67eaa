#pragma once

#include <QString>
#include <functional>

namespace ui {
class DataControl;
class Form;
}

namespace orvane {

// How a listing reaches a record window: each record window registers, by
// its window name (SRequest, CRequest, Iitems, Contracts, Software, Requis,
// Order, Template), what the listing's Add and Open need of it. A window
// without a registration is one this program does not have yet; the
// listing says so instead of opening it. Register before the first listing
// opens; GUI thread only.
struct RecordWindowLink {
    // Loads the window when it is not loaded (no show). Required.
    std::function<ui::Form*()> load;
    // Shows the loaded window and brings it forward. Required.
    std::function<void(ui::Form&)> show;
    // The window's main data control (its Data1 when empty).
    std::function<ui::DataControl*(ui::Form&)> data;
    // Puts a key into the tag of the window's record-number control, so that
    // its first activation stays on that row (windows with such a control).
    std::function<void(ui::Form&, const QString& key)> setRecordNoTag;
    // The window's show-all member (all rows, or the login filter's rows).
    std::function<void(ui::Form&)> showAll;
    // The window's add-new member, for tables the listing adds to.
    std::function<void(ui::Form&)> addNew;
};

void RegisterRecordWindow(const QString& window, RecordWindowLink link);
void UnregisterRecordWindow(const QString& window);
// nullptr when the window is not registered.
const RecordWindowLink* FindRecordWindow(const QString& window);

// Whether the user may change completed requests: the main window's
// "Manage Completed Requests..." item is visible. The shell puts its own
// test in place; without one the administration right decides.
void SetCompletedRequestsRight(std::function<bool()> mayChange);
bool MayChangeCompletedRequests();

} // namespace orvane
