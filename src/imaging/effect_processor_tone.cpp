// Colour and tone effects built from the base transforms and the blend modes. Every blend takes all three
// channels and no key colour.
#include "framework/colors.h"
#include "framework/settings_store.h"
#include "imaging/blend_modes.h"
#include "imaging/colour_transforms.h"
#include "imaging/convolution_transform.h"
#include "imaging/detail/effect_work.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/format_transforms.h"
#include "imaging/image_item.h"
#include "platform/rtl/numeric.h"

namespace vx {

using detail::BlendInto;
using detail::kAllChannels;
using detail::TWorkingItem;

void TEffectProcessor::Brightness(TImageItem* item, int amount) {
    // Zero returns before the effect begins, unlike in Contrast, where 0 still runs the transform.
    if (!item || amount == 0) return;
    TBrightnessTransform brightness;
    brightness.SetAmount(amount);
    RunTransform(item, brightness, EffectNames(efBrightness));
}

void TEffectProcessor::Contrast(TImageItem* item, int amount) {
    if (!item) return;
    TContrastTransform contrast;
    // The transform takes direction and size apart: -30 becomes Increase = false with amount 30.
    contrast.Increase = amount >= 0;
    contrast.SetAmount(amount < 0 ? -amount : amount);
    RunTransform(item, contrast, EffectNames(efContrast));
}

void TEffectProcessor::Gamma(TImageItem* item, double gamma) {
    if (!item) return;
    TGammaTransform transform;
    transform.SetGamma(gamma);
    RunTransform(item, transform, EffectNames(efGamma));
}

void TEffectProcessor::FillFlash(TImageItem* item, int opacity) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efFillFlash));
    // The picture is both layers and the target. Screening it with itself lifts the middle tones
    // most and leaves black and white where they are: by the usual formula 128 rises to about 192
    // at full strength.
    BlendInto(OnProgress, bmScreen, picture, picture, picture, opacity);
    EffectApplied(item);
}

void TEffectProcessor::DarkenBackground(TImageItem* item, int opacity) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efDarkenBackground));
    // The counterpart of FillFlash: multiplying the picture by itself darkens it, and by the usual
    // formula 128 falls to about 64 at full strength.
    BlendInto(OnProgress, bmMultiply, picture, picture, picture, opacity);
    EffectApplied(item);
}

void TEffectProcessor::Negative(TImageItem* item) {
    if (!item) return;
    TNegativeTransform negative;
    RunTransform(item, negative, EffectNames(efNegative));
}

void TEffectProcessor::GrayScale(TImageItem* item, int amount) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efGray));
    TConvertToGrayTransform grey;
    grey.OnProgress = OnProgress;
    // The blend needs grey pixels in both layers, so the conversion goes first; with equal
    // channels going in, the result stays grey.
    grey.Apply(picture);
    TBitmap result;
    // An amount of 0 still blends, at 128, and each step adds 20, so 5 gives 228. The result goes
    // to its own bitmap and replaces the picture afterwards.
    BlendInto(OnProgress, bmSoftLight, picture, picture, result, amount * 20 + 128);
    picture.Assign(result);
    EffectApplied(item);
}

void TEffectProcessor::Emboss(TImageItem* item) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efEmboss));
    TConvertToGrayTransform grey;
    grey.OnProgress = OnProgress;
    // Made grey first, so that the kernel finds the same edges in each channel and leaves no
    // coloured fringes.
    grey.Apply(picture);
    TEmbossTransform emboss;
    // The weights add up to zero: 20 in the centre against five times -4. An even area of value
    // 100 gives 2000 - 2000 = 0, so only edges leave a trace. A changed weight needs another to
    // balance it.
    emboss.Kernel = {-4, -4, -4, -4, 20, 0, -4, 0, 0};
    emboss.Divisor = 1;
    emboss.OnProgress = OnProgress;
    emboss.Apply(picture);
    EffectApplied(item);
}

void TEffectProcessor::AntiAlias(TImageItem* item) {
    if (!item) return;
    BeginEffect(*item->Picture(), EffectNames(efAntiAlias));
    // Runs on this same processor, so GrayScale's own BeginEffect and EffectApplied fall inside
    // this effect. The outcome is a smoothed grey picture.
    GrayScale(item, 0);
    TDibGraphic& picture = *item->Picture();
    TAntiAliasTransform antiAlias;
    antiAlias.Width = 9;
    antiAlias.Height = 9;
    antiAlias.OnProgress = OnProgress;
    TDibGraphic result;
    // Written to a separate graphic, so the 9 x 9 neighbourhoods are read from pixels that are not
    // yet smoothed.
    antiAlias.ApplyOnDest(picture, result);
    picture.Assign(result);
    EffectApplied(item);
}

void TEffectProcessor::AutoColorCorrection(TImageItem* item, int opacity, int mode, TColor color) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efAutoColorCorrection));
    // A colour of -1 asks for the picture's dominant colour; any other value is taken as the base.
    const TColor base = color == -1 ? DominantColor(picture) : color;
    const TColor inverted = InvertColor(base);
    // Mode 3 uses the inverted colour as it is. The other modes add a grey to it, derived from
    // that colour by the mode.
    const TColor fillColor = mode == 3 ? inverted : AddColors(inverted, ColorToGray(inverted, mode));
    TBitmap fill;
    // The fill has the picture's size, so each pixel is overlaid with the same colour. Opposed to
    // the base colour, it works against a cast.
    fill.NewImage(picture.Width(), picture.Height(), ifTrueColor);
    const uint32_t packed = ColorToPacked(fillColor);
    for (int y = 0; y < fill.Height(); ++y) {
        uint8_t* p = fill.ScanLine(y);
        for (int x = 0; x < fill.Width(); ++x, p += 3) {
            p[0] = uint8_t(packed), p[1] = uint8_t(packed >> 8), p[2] = uint8_t(packed >> 16);
        }
    }
    BlendInto(OnProgress, bmOverlay, picture, fill, picture, opacity);
    EffectApplied(item);
}

void TEffectProcessor::DynamicSharpen(TImageItem* item, int amount) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efSharpen));
    // Sharpening is done on a working item, because the blends below need the unsharpened picture
    // as well.
    TWorkingItem sharp(picture);
    {
        TEffectProcessor inner(Model, false);
        inner.OnProgress = OnProgress;
        inner.Sharpen(sharp.item, 90);
    }
    TBlender blender;
    blender.OnProgress = OnProgress;
    TBitmap darker, lighter, result;
    // Darkening gets 80 percent and lightening 20, that is 205 and 51 of 256. The dark side of an
    // edge is therefore sharpened more than the light side, which holds back bright halos.
    blender.Blend(bmDarken, picture, *sharp.item->Picture(), darker, -1, -1, kAllChannels, MulDiv(256, 80, 100));
    blender.Blend(bmLighten, picture, *sharp.item->Picture(), lighter, -1, -1, kAllChannels, MulDiv(256, 20, 100));
    // The amount is a percentage that weighs the two results against each other: 50 gives an
    // opacity of 128.
    blender.Blend(bmNormal, darker, lighter, result, -1, -1, kAllChannels, MulDiv(256, amount, 100));
    picture.Assign(result);
    EffectApplied(item);
}

void TEffectProcessor::PolarizerGradient(TImageItem* item, int position) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efPolarize));
    // Both colours are read from the settings on each call, so a changed setting counts from the
    // next use. Without stored values the gradient runs between a light blue and white.
    const TColor from = ReadRegistryInteger("Effects", "PolarizerFrom", RGB(97, 148, 231));
    const TColor to = ReadRegistryInteger("Effects", "PolarizerTo", 0xFFFFFF);
    TBlender blender;
    blender.OnProgress = OnProgress;
    // The picture is source and target at once, so the gradient is laid directly onto it.
    blender.GradientOverlay(&picture, &picture, from, to, gdVertical, position);
    EffectApplied(item);
}

}  // namespace vx
