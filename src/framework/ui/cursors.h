#pragma once
// The cursors registered at start-up (31 "FOOTPRINT", 30 "NOCURSOR") as Qt cursors.
#include <QCursor>

namespace vx {

// The arrow when no cursor of that number is registered.
QCursor RegisteredQCursor(int number);

}  // namespace vx
