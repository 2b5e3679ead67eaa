#pragma once

namespace orvane {

// Joins the listing window to the main window's list items: each opens a
// new TableListing with the item's table, caption, help context and, under
// the user-support login, its restriction. Call once before the main
// window shows.
void RegisterListingWindows();

} // namespace orvane
