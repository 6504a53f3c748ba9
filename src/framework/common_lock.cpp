#include "framework/common_lock.h"

namespace vx {

std::recursive_mutex& CommonLock() {
    static auto* lock = new std::recursive_mutex;  // intentionally immortal
    return *lock;
}

}  // namespace vx
