#pragma once

namespace ui {

// The hourglass while a handler works: set in the constructor, the normal
// pointer back in the destructor. Nestable.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace ui
