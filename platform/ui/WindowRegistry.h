#pragma once

#include <QString>

class QWidget;

namespace ui {

// The suite's open top-level windows across the processes of this user on
// this workstation, in place of walking the window system's top-level
// windows. One small file per window in a per-user folder (by default
// $XDG_RUNTIME_DIR/orvane-windows) holding the process id, its start time
// and the window's title; files are written whole and renamed into place.
// Entries whose process is gone (or whose pid now belongs to another
// process) are dropped when counted.
//
// Forms register themselves; other code only counts. GUI thread only.
class WindowRegistry {
public:
    // Adds or retitles this process's entry id (0 makes a new one); returns
    // the id.
    static int Register(int id, const QString& title);
    static void Unregister(int id);

    // The number of registered windows, of every live process of this
    // user, whose title's first prefix.size() characters, upper-cased, equal
    // prefix upper-cased. Empty titles never count.
    static int CountSuiteWindows(const QString& prefix = QStringLiteral("ORVANE 3.3"));

    // The folder in use; tests point it at a temporary folder.
    static QString Folder();
    static void SetFolder(const QString& folder);
};

} // namespace ui
