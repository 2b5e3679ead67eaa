#pragma once

namespace orvane {

class OrvaneLogin;

// Start-up of the desk program: the login window, then the main window.
// The program ends when the login is cancelled or the main window unloads.
// Returns the login window (it deletes itself when it unloads).
OrvaneLogin* StartDeskProgram(bool userSupportEdition);

} // namespace orvane
