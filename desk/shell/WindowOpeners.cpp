/*
 * Keeps one process-wide table from exact window name to opener, in which registering a name again
 * replaces its opener; a pointer that was found holds only until the table next changes.
 */
#include "desk/shell/WindowOpeners.h"

#include <QHash>

namespace orvane {

namespace {

QHash<QString, WindowOpener>& Openers()
{
    static QHash<QString, WindowOpener> openers;
    return openers;
}

} // namespace

void RegisterWindowOpener(const QString& window, WindowOpener opener)
{
    Openers().insert(window, std::move(opener));
}

void UnregisterWindowOpener(const QString& window)
{
    Openers().remove(window);
}

const WindowOpener* FindWindowOpener(const QString& window)
{
    auto& openers = Openers();
    auto it = openers.find(window);
    return it == openers.end() ? nullptr : &it.value();
}

} // namespace orvane
