#pragma once
// The lock of the common functions and the settings store. It is never destroyed, so a call that arrives
// after the unit has finished still finds a valid lock (and then a store that is no longer ready).
#include <mutex>

namespace vx {

std::recursive_mutex& CommonLock();

}  // namespace vx
