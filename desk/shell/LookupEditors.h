#pragma once

namespace orvane {

// Joins the lookup-table editors (the grid editor DataEntry and the form
// editor FormEntry) to the main window's menus. Call before the main
// window shows.
void RegisterLookupEditors();

} // namespace orvane
