#pragma once
// Image items with small made-up pictures for the effect processor's tests.
#include <memory>

#include "imaging/image_item.h"
#include "testing/pixels.h"

namespace vx::testing {

// An item made and freed through the object lifecycle.
struct ProcessorItem {
    TImageItem* p = Construct<TImageItem>();
    ProcessorItem() = default;
    ~ProcessorItem() { FreeObject(p); }
    ProcessorItem(const ProcessorItem&) = delete;
    ProcessorItem& operator=(const ProcessorItem&) = delete;
    operator TImageItem*() const { return p; }
    TImageItem* operator->() const { return p; }
};

// A pixel that differs from its neighbours in every channel.
inline uint32_t Busy(int x, int y) {
    const uint32_t ux = uint32_t(x), uy = uint32_t(y);
    return ((ux * 37 + uy * 11) & 255) | ((ux * 3 + uy * uy + 60) & 255) << 8 | (((ux ^ uy) * 5) & 255) << 16;
}

// The item's picture becomes a w x h picture of Busy pixels.
inline void GiveBusyPicture(TImageItem* item, int w, int h, TImageFormat format = ifTrueColor) {
    auto g = std::make_unique<TDibGraphic>();
    g->NewImage(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g->SetPixelColor(x, y, Busy(x, y));
    item->SetPicture(std::move(g));
}

}  // namespace vx::testing
