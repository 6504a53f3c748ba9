/*
 * Lets item-based effect code work on a bare picture: OnItem lends the picture to a temporary
 * TImageItem, runs the step and moves the result back. The resize and rotate helpers only supply
 * the step.
 */
#include "imaging/detail/item_steps.h"

#include "imaging/image_item.h"

namespace vx::detail {

void OnItem(TDibGraphic& picture, const std::function<void(TImageItem*)>& step) {
    auto* item = Construct<TImageItem>();
    item->SetPicture(std::make_unique<TDibGraphic>(std::move(picture)));
    try {
        step(item);
    } catch (...) {
        // The picture goes back even on failure; otherwise the caller would be left with the
        // moved-from one.
        picture = std::move(*item->Picture());
        FreeObject(item);
        throw;
    }
    picture = std::move(*item->Picture());
    FreeObject(item);
}

void ProcessorResize(TEffectProcessor& processor, TDibGraphic& picture,
                     const std::function<void(TResizeSettings&)>& setup) {
    auto* settings = Construct<TResizeSettings>();
    try {
        // Setup runs before the picture is lent, so an exception here leaves it untouched.
        setup(*settings);
        OnItem(picture, [&](TImageItem* item) { processor.Resize(item, settings); });
    } catch (...) {
        FreeObject(settings);
        throw;
    }
    FreeObject(settings);
}

void ProcessorRotate(TEffectProcessor& processor, TDibGraphic& picture, double angle, TColor background) {
    OnItem(picture, [&](TImageItem* item) { processor.Rotate(item, false, angle, background); });
}

}  // namespace vx::detail
