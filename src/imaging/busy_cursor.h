#pragma once
// The hourglass around long picture work. The program installs a handler that sets and restores the
// window system's wait cursor; without one nothing is shown.
namespace vx {

using TBusyCursorHandler = void (*)(bool busy);
void SetBusyCursorHandler(TBusyCursorHandler handler);

// Shows the hourglass for its lifetime, restoring the cursor on every exit.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace vx
