#pragma once
// What the processor's composite effects share: blends over all three channels without a key colour, and a
// temporary item holding a copy of the picture.
#include <memory>

#include "imaging/blend_modes.h"
#include "imaging/image_item.h"

namespace vx::detail {

inline constexpr uint8_t kAllChannels = 7;

inline void BlendInto(const TImageTransform::TProgressEvent& progress, TBlendMode mode, const TGraphic& bottom,
                      const TGraphic& top, TDibGraphic& dest, int opacity) {
    TBlender blender;
    blender.OnProgress = progress;
    blender.BlendInto(mode, bottom, top, dest, -1, -1, kAllChannels, opacity);
}

// Freed with the scope.
struct TWorkingItem {
    TImageItem* item = Construct<TImageItem>();
    explicit TWorkingItem(const TDibGraphic& picture) {
        auto copy = std::make_unique<TDibGraphic>();
        copy->Assign(picture);
        item->SetPicture(std::move(copy));
    }
    ~TWorkingItem() { FreeObject(item); }
    TWorkingItem(const TWorkingItem&) = delete;
    TWorkingItem& operator=(const TWorkingItem&) = delete;
    TDibGraphic& Picture() const { return *item->Picture(); }
};

}  // namespace vx::detail
