/*
 * Draws picture watermarks onto a target image. DrawWatermark loads the resource's picture,
 * rotates and scales a true-colour copy, and asks the watermark for its position. It then either
 * blends the copy with the target by opacity or draws it directly, with a GIF's transparent colour
 * left out. The work happens on copies and the target is replaced at the end, so an exception on
 * the way leaves it as it was.
 */
#include "imaging/watermarks.h"

#include <cmath>

#include "imaging/blend_modes.h"
#include "imaging/detail/item_steps.h"
#include "platform/codecs/gif_graphic.h"
#include "platform/rtl/sysutils.h"

namespace vx {

const TClassInfo& TImageWatermark::StaticClass() {
    using W = TImageWatermark;
    static const TClassInfo& info = TClassBuilder<W>("TImageWatermark", &TPositionedObject::StaticClass())
                                        .Obj<THTMLResource>("Resource", &W::Resource, &W::SetResource, true)
                                        .Int("Opacity", &W::Opacity, &W::SetOpacity)
                                        .Register();
    return info;
}

void TImageWatermark::AfterConstruction() {
    TPositionedObject::AfterConstruction();
    SetWatermarked(true);
    SetRelativeSizes(false);
    SetRelativityWidth(640);
    SetRelativityHeight(480);
    opacity_ = 256;
    // Created only if none is held yet; the destructor frees it.
    if (!resource_) resource_ = Construct<THTMLResource>();
}

TImageWatermark::~TImageWatermark() {
    FreeObject(resource_);
}

const TClassInfo& TImageWatermarks::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TImageWatermarks>("TImageWatermarks", &TXOMClass::StaticClass()).Register();
    return info;
}

void DrawWatermark(const TImageWatermark& watermark, TDibGraphic* target) {
    if (!watermark.Enabled() || !target || target->Empty()) return;
    TPicture picture;
    // Only the resource's own picture is drawn, never its preview placeholder.
    if (!watermark.Resource()->LoadPicture(&picture) || !picture.Graphic()) return;
    const TDibGraphic& graphic = *picture.Graphic();
    TBitmap i1;
    i1.Assign(*target);
    i1.ConvertTo(ifTrueColor);
    TBitmap i2;
    i2.Assign(graphic);
    i2.ConvertTo(ifTrueColor);
    // NaN compares unequal to 0 and would otherwise go on into the rotation, so it is refused here
    // together with the infinities.
    if (!std::isfinite(watermark.Rotation())) throw EEnvisionError("The watermark's rotation is not a valid number.");
    TEffectProcessor processor;
    if (watermark.Rotation() != 0) detail::ProcessorRotate(processor, i2, watermark.Rotation(), clWhite);
    if (watermark.RelativeSizes()) {
        // Measured after the rotation, from the size the copy has by now.
        const int w = watermark.ScaleRelativeSize(i1.Canvas(), i2.Width());
        const int h = watermark.ScaleFontToImage(i1.Canvas(), i2.Height());
        // Growth on one axis is enough to count as enlarging: 100 x 50 going to 120 x 40 takes the
        // BSpline filter, while 80 x 40 takes Lanczos3.
        const bool larger = w > i2.Width() || h > i2.Height();
        detail::ProcessorResize(processor, i2, [&](TResizeSettings& s) {
            s.Width = w;
            s.Height = h;
            s.Proportional = false;
            s.MaintainRatio = true;
            s.Interpolated = true;
            s.Filter = larger ? ifBSpline : ifLanczos3;
        });
    }
    TRect at;
    // Must follow rotation and scaling, because the position depends on the final size.
    watermark.GetPosition(i1.Canvas(), i2.Width(), i2.Height(), at);
    const auto* gif = dynamic_cast<const TGifGraphic*>(&graphic);
    if (watermark.Watermarked()) {
        TBitmap b;
        // The blender gets a layer of the target's full size with the watermark already in place.
        // Opacity matters in this branch alone; the direct drawing below does not use it.
        b.NewImage(i1.Width(), i1.Height(), ifTrueColor);
        b.Canvas().Draw(at.Left, at.Top, i2);
        TBlender blender;
        TDibGraphic result;
        blender.ScreenKeyed(*target, b, result, -1, watermark.Opacity());
        // Read before the swap, since afterwards the target holds the blended result and the old
        // resolution would be lost.
        const int xppm = target->XPelsPerMeter(), yppm = target->YPelsPerMeter();
        target->SwapImage(result);
        target->SetPelsPerMeter(xppm, yppm);
        return;
    }
    if (!watermark.RelativeSizes() && watermark.Rotation() == 0) {
        // The resource's own picture, so a GIF keeps its transparency.
        if (gif && gif->FirstFrameTransparent())
            i1.Canvas().DrawKeyed(at.Left, at.Top, graphic, gif->FirstFrameTransparentColor());
        else
            i1.Canvas().Draw(at.Left, at.Top, graphic);
    } else {
        // The cast pointer still refers to the loaded graphic, because i2 is a plain bitmap that
        // no longer knows its transparent colour.
        if (UpperCase(watermark.Resource()->Extension()) == ".GIF" && gif && gif->FirstFrameTransparent())
            i1.Canvas().DrawKeyed(at.Left, at.Top, i2, gif->FirstFrameTransparentColor());
        else
            i1.Canvas().Draw(at.Left, at.Top, i2);
    }
    target->Assign(i1);
}

void DrawWatermarks(const TImageWatermarks& watermarks, TDibGraphic* target) {
    // Each watermark works on the target as the previous one left it, so later items lie on top.
    for (int i = 0; i < watermarks.Count(); ++i) DrawWatermark(*watermarks.GetItem(i), target);
}

}  // namespace vx
