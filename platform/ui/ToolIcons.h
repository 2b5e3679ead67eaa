#pragma once

#include <QIcon>

namespace ui {

// Pictures for tool buttons that the style has none for. GUI thread only.

// A printer: the icon theme's "document-print" where the desktop has one,
// else a drawn printer with a sheet in it.
QIcon PrintIcon();

} // namespace ui
