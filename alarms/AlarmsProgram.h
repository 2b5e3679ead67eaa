#pragma once

#include <QStringList>

namespace orvane {
class OrvaneLogin;
}

namespace orvane::alarms {

// The program's title, which message boxes without a title of their own show.
inline constexpr const char* kProgramTitle = "Orvane Alarms & Alerts";

// The start of the monitor with a screen: the shared login window with this
// program's settings readers; after the login the monitor window, whose
// unload ends the program (as Cancel on the login does). The desktop
// session's end is refused while the monitor window is open.
OrvaneLogin* StartAlarmsProgram();

// The monitor without a screen, for a service: logs in as the settings'
// user with the password in a file only its owner may read, then scans
// once (--once) or every refresh period until SIGTERM or SIGINT, with the
// settings the window uses. Reports on stderr. Returns the exit code.
//   ovalarms --headless --password-file FILE [--once]
int RunHeadless(const QStringList& arguments);

} // namespace orvane::alarms
