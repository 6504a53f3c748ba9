#pragma once
// The 24-bit working copy most colour transforms run on, and how the picture takes the result.
#include "platform/graphics/dib_graphic.h"

namespace vx::detail {

// A copy of the picture in 24 bits, with its resolution.
inline void MakeTrueColorCopy(const TDibGraphic& picture, TDibGraphic& copy) {
    copy.Assign(picture);
    if (copy.ImageFormat() != ifTrueColor) copy.ConvertTo(ifTrueColor);
}

// The picture takes the result only once it is complete, so a failure leaves it as it was.
inline void TakeResult(TDibGraphic& picture, TDibGraphic& result) {
    picture.SwapImage(result);
    picture.Changed();
}

}  // namespace vx::detail
