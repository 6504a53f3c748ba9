// Effects that combine others on a working copy of the picture, through an inner processor that keeps no
// history.
#include "imaging/blend_modes.h"
#include "imaging/colour_transforms.h"
#include "imaging/detail/effect_work.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/feathering.h"
#include "imaging/filter_transforms.h"
#include "imaging/image_item.h"
#include "platform/rtl/numeric.h"

namespace vx {

using detail::BlendInto;
using detail::TWorkingItem;

namespace {

// Owns the level list for the length of one effect, so it is freed even when a transform throws.
// Copying is barred because two owners would free the same list.
struct TLevels {
    TAutoLevelColorValues* list = Construct<TAutoLevelColorValues>();
    explicit TLevels(int level) {
        SetLevel(list, alcRed, level);
        SetLevel(list, alcGreen, level);
        SetLevel(list, alcBlue, level);
    }
    // Sets no level; AutoFix passes the list to AutoLevels as constructed.
    TLevels() = default;
    ~TLevels() { FreeObject(list); }
    TLevels(const TLevels&) = delete;
    TLevels& operator=(const TLevels&) = delete;
};

}  // namespace

// Tones a copy through Sepia with all three levels at 255 - amount, then multiplies it into the
// picture. An amount of 50, as Polarize passes, gives levels of 205, and a larger amount gives
// lower ones.
void TEffectProcessor::EnrichShadow(TImageItem* item, int amount) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efEnrichShadow));
    TWorkingItem copy(picture);
    TLevels levels(255 - amount);
    TEffectProcessor inner;
    inner.Sepia(copy.item, levels.list);
    BlendInto(OnProgress, bmMultiply, picture, copy.Picture(), picture, 256);
    EffectApplied(item);
}

void TEffectProcessor::HighKey(TImageItem* item, int amount) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efHighKey));
    TEffectProcessor inner;
    inner.OnProgress = OnProgress;
    TWorkingItem copy(picture);
    TLevels levels(amount);
    inner.Sepia(copy.item, levels.list);
    BlendInto(OnProgress, bmScreen, picture, copy.Picture(), picture, 256);
    // Works on the item itself, after the blend. The inner processor keeps no history and has no
    // OnEffectApplied, so the whole effect stays one undo step with one event.
    inner.GrayScale(item, -3);
    EffectApplied(item);
}

void TEffectProcessor::Glamour(TImageItem* item, int amount) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efGlamour));
    TEffectProcessor inner;
    inner.OnProgress = OnProgress;
    TWorkingItem copy(picture);
    // Integer division: an amount of 48 gives a radius of 9 and, two lines below, a contrast of
    // -4. Amounts under 5 give radius 0.
    inner.GaussianBlur(copy.item, true, true, amount / 5);
    inner.Gamma(copy.item, 2.0);
    inner.Contrast(copy.item, -(amount / 10));
    // Scales per cent to the blend's range, where 100 becomes 256 and 50 becomes 128.
    BlendInto(OnProgress, bmOverlay, picture, copy.Picture(), picture, MulDiv(256, amount, 100));
    EffectApplied(item);
}

// Builds the grain on a separate picture of the same size; the item's picture is first changed by
// the final overlay.
void TEffectProcessor::FilmGrain(TImageItem* item, int amount) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efFilmGrain));
    TDibGraphic grain;
    grain.NewImage(picture.Width(), picture.Height(), ifTrueColor);
    for (int y = 0; y < grain.Height(); ++y) std::fill_n(grain.ScanLine(y), grain.RowBytes(), uint8_t(127));
    TNoiseTransform noise;
    noise.OnProgress = OnProgress;
    noise.Amount = 210;
    // Must come before Apply, which draws the noise.
    if (NoiseSeed) noise.Seed(*NoiseSeed);
    noise.Apply(grain);
    // Grey in 24 bits: the blur takes nothing else.
    TConvertToGrayTransform grey;
    grey.OnProgress = OnProgress;
    grey.ImageFormat = ifTrueColor;
    grey.Apply(grain);
    TGaussianBlurTransform blur;
    blur.OnProgress = OnProgress;
    blur.Radius = 0.7;
    blur.Apply(grain);
    BlendInto(OnProgress, bmOverlay, picture, grain, picture, MulDiv(256, amount, 100));
    EffectApplied(item);
}

void TEffectProcessor::Polarize(TImageItem* item, int position) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efPolarize));
    TEffectProcessor inner;
    inner.OnProgress = OnProgress;
    TDibGraphic original;
    original.Assign(picture);
    TWorkingItem shadows(original);
    inner.EnrichShadow(shadows.item, 50);
    TWorkingItem gradient(picture);
    inner.PolarizerGradient(gradient.item, position);
    // The mask is made in order: bright areas turn white, the blur softens their edges, and the
    // inversion leaves them dark, so that the merge keeps the original there.
    inner.MaskBrightAreas(shadows.item, 100);
    inner.GaussianBlur(shadows.item, true, true, 4.0);
    inner.Negative(shadows.item);
    TDibGraphic target;
    TFeathering feathering;
    // Merges into a separate target, so the item's picture is replaced only once every step has
    // succeeded.
    feathering.MergeByMask(original, gradient.Picture(), shadows.Picture(), target);
    picture.Assign(target);
}

void TEffectProcessor::AutoFix(TImageItem* item) {
    if (!item) return;
    BeginEffect(*item->Picture(), EffectNames(efAutoFix));
    // The undo step is already stored, so history is switched off to stop the three effects below
    // adding their own. The old value is restored on both ways out, since it may have been false.
    const bool keep = KeepHistory;
    KeepHistory = false;
    try {
        TLevels none;
        Lighten(item, 1);
        AutoLevels(item, -10, none.list);
        AutoColorCorrection(item, 60, 0, -1);
    } catch (...) {
        KeepHistory = keep;
        throw;
    }
    KeepHistory = keep;
    EffectApplied(item);
}

}  // namespace vx
