#pragma once
// Temporary metadata objects (a segment list for one rewrite, a document for one embedded structure) go
// through the object lifecycle like any other: made by Construct, freed by FreeObject.
#include <memory>
#include <utility>

#include "platform/persist/object.h"

namespace vx::detail {

struct TFreeObject {
    void operator()(TObject* obj) const { FreeObject(obj); }
};

template <class T>
using TOwned = std::unique_ptr<T, TFreeObject>;

template <class T, class... A>
TOwned<T> MakeOwned(A&&... args) {
    return TOwned<T>(Construct<T>(std::forward<A>(args)...));
}

}  // namespace vx::detail
