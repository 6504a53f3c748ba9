#pragma once
// The effect processor's resize and free turn applied to a bare picture: the picture moves into a
// temporary image item for the step and back out of it. Frames, captions and watermarks work so.
#include <functional>

#include "imaging/effect_processor.h"

namespace vx::detail {

// Runs the step on a temporary item holding the picture; the picture comes back also when the step fails.
void OnItem(TDibGraphic& picture, const std::function<void(TImageItem*)>& step);
// Settings start at their defaults; `setup` changes what the step needs.
void ProcessorResize(TEffectProcessor& processor, TDibGraphic& picture,
                     const std::function<void(TResizeSettings&)>& setup);
void ProcessorRotate(TEffectProcessor& processor, TDibGraphic& picture, double angle, TColor background);

}  // namespace vx::detail
