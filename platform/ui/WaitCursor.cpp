/*
 * Shows the wait pointer through Qt's application-wide override cursor stack.
 */
#include "WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
// Pops one entry, so an outer WaitCursor keeps its hourglass.
WaitCursor::~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }

} // namespace ui
