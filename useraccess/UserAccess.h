#pragma once

#include <QString>

namespace ui {
class Form;
}

namespace orvane::useraccess {

// The end-user access program's shared module. The program has no login:
// its user is the workstation's NetUser setting (company when NetUser is
// empty); the database is <DBPath>/orvane3.mdb, opened once by the main
// window as the session's AppDatabase for the whole run. GUI thread only.

// The program's title: message boxes without a title of their own show it.
inline constexpr const char* kProgramTitle = "Orvane 3.3 User Access";

// NetUser of section Orvane of ORVANE3.INI, or company when NetUser is empty.
QString ReadUserId();

// Points every data control of the window, in the window's control order,
// at the run's database while keeping the record source each already has,
// and refreshes it. Each step that fails is skipped.
void BindDataControls(ui::Form& window);

} // namespace orvane::useraccess
