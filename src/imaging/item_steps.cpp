#include "imaging/detail/item_steps.h"

#include "imaging/image_item.h"

namespace vx::detail {

namespace {
// Runs the step on an item holding the picture; the picture comes back also when the step fails.
template <typename Step>
void OnItem(TDibGraphic& picture, Step step) {
    auto* item = Construct<TImageItem>();
    item->SetPicture(std::make_unique<TDibGraphic>(std::move(picture)));
    try {
        step(item);
    } catch (...) {
        picture = std::move(*item->Picture());
        FreeObject(item);
        throw;
    }
    picture = std::move(*item->Picture());
    FreeObject(item);
}
}  // namespace

void ProcessorResize(TEffectProcessor& processor, TDibGraphic& picture,
                     const std::function<void(TResizeSettings&)>& setup) {
    auto* settings = Construct<TResizeSettings>();
    try {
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
