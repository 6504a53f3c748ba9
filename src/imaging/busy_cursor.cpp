/*
 * Calls the installed handler with true when a TBusyCursor is built and false when it is
 * destroyed; nested objects each call it.
 */
#include "imaging/busy_cursor.h"

#include <atomic>

namespace vx {

namespace {
std::atomic<TBusyCursorHandler> handler{nullptr};
}

void SetBusyCursorHandler(TBusyCursorHandler value) {
    handler = value;
}

TBusyCursor::TBusyCursor() {
    if (TBusyCursorHandler h = handler) h(true);
}

TBusyCursor::~TBusyCursor() {
    if (TBusyCursorHandler h = handler) h(false);
}

}  // namespace vx
