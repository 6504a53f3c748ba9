#pragma once
// A picture an item loaded for one job only is dropped again when the job ends, on every exit.
#include "imaging/image_item.h"

namespace vx::detail {

class TUnloadAfter {
public:
    TUnloadAfter(TImageItem* item, bool active) : item_(item), active_(active) {}
    ~TUnloadAfter() {
        if (active_) item_->UnloadImage();
    }
    TUnloadAfter(const TUnloadAfter&) = delete;
    TUnloadAfter& operator=(const TUnloadAfter&) = delete;

private:
    TImageItem* item_;
    bool active_;
};

}  // namespace vx::detail
