/*
 * Screens a graphic onto a picture by way of a black bitmap of the picture's size, converting the
 * graphic to a TDibGraphic first when needed.
 */
#include "imaging/blend_graphic.h"

#include "imaging/blend_modes.h"

namespace vx {

void BlendGraphicOnto(TDibGraphic& picture, const TGraphic& graphic, int x, int y) {
    if (picture.Empty()) return;
    TDibGraphic scratch;
    const auto* dib = dynamic_cast<const TDibGraphic*>(&graphic);
    if (!dib) {
        scratch.Assign(graphic);
        dib = &scratch;
    }
    TBitmap black;
    black.NewImage(picture.Width(), picture.Height(), ifTrueColor);
    black.Canvas().DrawKeyed(x, y, *dib, dib->EffectiveTransparentColor());
    TBlender blender;
    TDibGraphic result;
    blender.ScreenKeyed(picture, black, result, -1, 256);
    // The resolution is read before the swap and set again after it, so the picture keeps its own.
    const int xppm = picture.XPelsPerMeter(), yppm = picture.YPelsPerMeter();
    picture.SwapImage(result);
    picture.SetPelsPerMeter(xppm, yppm);
}

}  // namespace vx
