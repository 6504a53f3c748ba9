// Effects over the level, colour-mode, blur, noise, mask and despeckle transforms.
#include <algorithm>

#include "imaging/convolution_ex_transform.h"
#include "imaging/despeckle_transform.h"
#include "imaging/dorlap_transforms.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/filter_transforms.h"
#include "imaging/image_item.h"
#include "imaging/level_transforms.h"

namespace vx {

namespace {

// A null list leaves the levels the transform was constructed with, while an empty list clears
// them. Otherwise the entries are copied one by one in their order, duplicates included.
void CopyLevels(const TAutoLevelColorValues* from, TAutoLevelColorValues& to) {
    if (!from) return;
    to.Clear();
    for (int i = 0; i < from->Count(); ++i) {
        TAutoLevelColorValue* item = to.AddObject();
        item->Color = from->GetItem(i)->Color;
        item->Level = from->GetItem(i)->Level;
    }
}

}  // namespace

void TEffectProcessor::Lighten(TImageItem* item, int amount) {
    // Zero leaves before the automatic contrast too, so an amount of 0 changes nothing at all.
    if (!item || amount == 0) return;
    TDibGraphic& picture = *item->Picture();
    // Two transforms run between this call and EffectApplied, so together they count as one
    // effect. The contrast goes first and the colour step works on its result.
    BeginEffect(picture, EffectNames(efLighten));
    TAutoContrastTransform contrast;
    contrast.OnProgress = OnProgress;
    contrast.Apply(picture);
    TDorlapColorTransform colours;
    colours.OnProgress = OnProgress;
    // Zero is already excluded, so this tests the sign: 3 selects mode 5 and -3 selects mode 6.
    // SetStrength receives the amount with its sign.
    colours.ColorMode = amount >= 1 ? 5 : 6;
    colours.SetStrength(amount);
    colours.Apply(picture);
    EffectApplied(item);
}

void TEffectProcessor::Saturate(TImageItem* item, int amount) {
    if (!item || amount == 0) return;
    TDorlapColorTransform colours;
    // As in Lighten, the sign picks the mode: 20 runs mode 1, -20 runs mode 2.
    colours.ColorMode = amount >= 1 ? 1 : 2;
    colours.SetStrength(amount);
    RunTransform(item, colours, EffectNames(efSaturate));
}

void TEffectProcessor::AutoContrast(TImageItem* item) {
    if (!item) return;
    TAutoContrastTransform contrast;
    RunTransform(item, contrast, EffectNames(efEnhContrast));
}

void TEffectProcessor::AutoLevels(TImageItem* item, int strength, const TAutoLevelColorValues* colors) {
    if (!item) return;
    TAutoLevelTransform levels;
    levels.LevelPercent = strength;
    // Without colours from the caller, the transform keeps its own list and only the strength is
    // set.
    CopyLevels(colors, levels.Colors());
    RunTransform(item, levels, EffectNames(efAutoLevels));
}

void TEffectProcessor::Sepia(TImageItem* item, const TAutoLevelColorValues* levels) {
    if (!item) return;
    TSephiaTransform sepia;
    CopyLevels(levels, sepia.Levels());
    RunTransform(item, sepia, EffectNames(efSephia));
}

void TEffectProcessor::ColorCorrection(TImageItem* item, const TAutoLevelColorValues* levels) {
    if (!item) return;
    TColorBalanceTransform balance;
    CopyLevels(levels, balance.Levels());
    RunTransform(item, balance, EffectNames(efColorCorrection));
}

void TEffectProcessor::Smooth(TImageItem* item, int bias) {
    if (!item) return;
    TBlurTransform blur;
    blur.Bias = bias;
    RunTransform(item, blur, EffectNames(efSmooth));
}

void TEffectProcessor::GaussianBlur(TImageItem* item, bool horizontal, bool vertical, double radius) {
    if (!item) return;
    const TDibGraphic& picture = *item->Picture();
    // The radius is meant for a picture whose longer side is 640 pixels and grows with the size,
    // so that a large and a small copy blur alike. A radius of 2 on 1280 x 960 becomes 4.
    double r = std::max(picture.Width(), picture.Height()) / 640.0 * radius;
    // A radius of 0, or a picture without pixels, would hand the transform a zero radius; this
    // tiny one takes its place.
    if (r == 0) r = 0.01;
    TGaussianBlurTransform blur;
    blur.Radius = r;
    blur.HorizontalPass = horizontal;
    blur.VerticalPass = vertical;
    RunTransform(item, blur, EffectNames(efGaussianBlur));
}

void TEffectProcessor::AddNoise(TImageItem* item, uint8_t amount) {
    if (!item) return;
    TNoiseTransform noise;
    noise.Amount = amount;
    // The transform is seeded only when NoiseSeed holds a value; otherwise it starts from its own
    // state.
    if (NoiseSeed) noise.Seed(*NoiseSeed);
    RunTransform(item, noise, EffectNames(efAddNoise));
}

void TEffectProcessor::Denoise(TImageItem* item, uint8_t level) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efDenoise));
    // Drawn onto a two-colour picture, each pixel takes the nearer of black and white.
    TDibGraphic twoColours;
    // The filter works on this copy, and the item's picture is replaced only after Apply has
    // returned. An exception before that leaves its pixels as they were.
    twoColours.Assign(picture);
    twoColours.ConvertTo(ifBlackWhite);
    twoColours.SetDpi(96, 96);
    TDespeckleTransform despeckle;
    despeckle.OnProgress = OnProgress;
    despeckle.Level = level;
    despeckle.Apply(twoColours);
    // The item ends up with the two-colour picture, so its former colours are gone after this
    // effect.
    picture.Assign(twoColours);
    EffectApplied(item);
}

void TEffectProcessor::MaskBrightAreas(TImageItem* item, uint8_t threshold) {
    if (!item) return;
    BeginEffect(*item->Picture(), EffectNames(efNone));
    // A separate processor makes the picture grey, so the BeginEffect and EffectApplied calls
    // inside GrayScale belong to it and not to this one. The threshold is then applied to grey
    // values.
    TEffectProcessor inner;
    inner.GrayScale(item, 0);
    TMaskTransform mask;
    mask.OnProgress = OnProgress;
    mask.Threshold = threshold;
    // The picture is asked for again through the item, after GrayScale has replaced its content.
    mask.Apply(*item->Picture());
}

}  // namespace vx
