#pragma once

class QWidget;

namespace orvane {

// Places a window centred across the screen with its top at one third of
// the free height (a window taller than the screen gets a negative top).
// A window not shown yet is placed again when it is first shown, after its
// layout has given it its size.
void CentreForm(QWidget& window);

// Drops the placing at the first show that CentreForm left pending, for a
// caller that puts the window in a place of its own before showing it.
void KeepPlacement(QWidget& window);

} // namespace orvane
