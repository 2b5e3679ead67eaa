#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

namespace ui {

// The style's standard picture for a button, as QStyle::standardIcon gives
// it, read once per style and picture: the style decodes its picture files
// again at every call, which made each window that shows a dozen buttons
// spend most of its opening on pictures. widget decides the style (its own,
// else the application's). GUI thread only.
QIcon StandardIcon(QStyle::StandardPixmap picture, const QWidget* widget = nullptr);

} // namespace ui
