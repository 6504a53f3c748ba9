#pragma once
// Object-model objects made for a test through their lifecycle (Construct, FreeObject).
#include <memory>

#include "platform/persist/object.h"

namespace vx::testing {

template <class T, class... A>
std::shared_ptr<T> MakeObject(A&&... args) {
    return std::shared_ptr<T>(Construct<T>(std::forward<A>(args)...), [](T* p) { FreeObject(p); });
}

}  // namespace vx::testing
