#pragma once

namespace orvane {

// Enters the inventory's record windows (Iitems, Contracts, Software) in the main
// window's menus and the listings' Open and Add. Call before the main
// window shows.
void RegisterInventoryWindows();

} // namespace orvane
