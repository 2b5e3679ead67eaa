#pragma once

namespace orvane {

// Joins the administration tools (Mandatory, GlobalChanges, CField,
// Archive) to the main window's System Admin menu. Call once at start-up,
// before the main window shows.
void RegisterAdminTools();

} // namespace orvane
