// An effect object applied: its kind mapped onto one operation of the effect processor.
#include <cmath>
#include <limits>

#include "imaging/busy_cursor.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/frame_design.h"
#include "imaging/image_detail.h"
#include "imaging/image_item.h"

namespace vx {

namespace {

// A value from a model file: an amount that is not a number, or one past the integers, is damage.
double Real(double value) {
    // NaN fails this test as well as both infinities; NaN would slip through the range comparison
    // in Whole.
    if (!std::isfinite(value)) throw EEnvisionError("Invalid effect value");
    return value;
}

// Cuts towards zero, so 12.9 gives 12 and -12.9 gives -12.
int Whole(double value) {
    const double t = std::trunc(Real(value));
    // Tested while still a double, because converting a value the int cannot hold is undefined.
    if (t < std::numeric_limits<int32_t>::min() || t > std::numeric_limits<int32_t>::max())
        throw EEnvisionError("Invalid effect value");
    return static_cast<int>(t);
}

// Amounts that are bytes are limited instead of wrapped.
uint8_t Byte(double value) {
    // 300 becomes 255 and -5 becomes 0, but a value past the 32-bit integers still throws in Whole
    // before the limit is reached.
    const int v = Whole(value);
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

// Picks one processor call by the kind and feeds it from the fields that kind uses. The amounts
// are converted while the arguments are evaluated, so a damaged value throws before the processor
// has touched the picture or its history. Kinds that take no amount ignore EffectValue, even a
// damaged one.
void TEffectObject::ApplyEffect(TImageItem* item, TEffectProcessor* processor) {
    if (!item) return;
    TBusyCursor busy;
    std::unique_ptr<TEffectProcessor> temporary;
    if (!processor) {
        // Owned by the local pointer, so it goes away on every exit, also when an effect throws.
        // With no model it falls back to its own options, and with false it stores no undo steps.
        temporary = std::make_unique<TEffectProcessor>(nullptr, false);
        processor = temporary.get();
    }
    TEffectProcessor& ep = *processor;
    const double value = EffectValue;
    switch (effect_) {
        case efNone:
            break;
        case efBrightness:
            ep.Brightness(item, Whole(value));
            break;
        case efContrast:
            ep.Contrast(item, Whole(value));
            break;
        case efGamma:
            ep.Gamma(item, Real(value));
            break;
        case efLighten:
            ep.Lighten(item, Whole(value));
            break;
        case efFillFlash:
            ep.FillFlash(item, Whole(value));
            break;
        case efDarkenBackground:
            ep.DarkenBackground(item, Whole(value));
            break;
        case efAutoColorCorrection:
            ep.AutoColorCorrection(item, Whole(value), 0, Color);
            break;
        case efEnrichShadow:
            ep.EnrichShadow(item, Whole(value));
            break;
        case efHighKey:
            ep.HighKey(item, Whole(value));
            break;
        case efGlamour:
            ep.Glamour(item, Whole(value));
            break;
        case efEnhContrast:
            ep.AutoContrast(item);
            break;
        case efRotateRight:
            // The three rotations share one call and one sign: right passes 90, left -90, and the
            // free one passes the stored value as it is. The fill colour is white in all three,
            // not the object's Color.
            ep.Rotate(item, false, 90.0, clWhite);
            break;
        case efRotateLeft:
            ep.Rotate(item, false, -90.0, clWhite);
            break;
        case efRotateFree:
            ep.Rotate(item, false, Real(value), clWhite);
            break;
        case efFlipHorizontal:
            ep.Flip(item, true, false);
            break;
        case efFlipVertical:
            ep.Flip(item, false, true);
            break;
        case efCrop:
            // The rectangle is not among the stored fields, so whoever runs a crop must set
            // CropRect on the object first; a loaded effect has only the default one.
            ep.Crop(item, CropRect);
            break;
        case efResize:
            // Passed as a pointer to the object's own settings, which the processor may write to
            // while it works out the size.
            ep.Resize(item, ResizeSettings);
            break;
        case efSharpen:
            ep.Sharpen(item, Byte(value));
            break;
        case efDynamicSharpen:
            ep.DynamicSharpen(item, Whole(value));
            break;
        case efCanvasSize:
            // Width and height come from the same ResizeSettings that efResize uses; the object's
            // Color and WindDirection complete the call.
            ep.CanvasSize(item, ResizeSettings->Width, ResizeSettings->Height, Color, WindDirection, false, false);
            break;
        case efSmooth:
            ep.Smooth(item, Whole(value));
            break;
        // Both passes, with the value as the radius.
        case efGaussianBlur:
            ep.GaussianBlur(item, true, true, Real(value));
            break;
        case efGray:
            ep.GrayScale(item, Whole(value));
            break;
        case efSephia:
            ep.Sepia(item, AutoLevelColors);
            break;
        case efColorCorrection:
            ep.ColorCorrection(item, AutoLevelColors);
            break;
        case efLMXColors: {
            // The call needs two strings to work with; nothing here reads them afterwards.
            std::string source, target;
            ep.ConvertColorProfile(item, *LMXSettings, source, target, false);
            break;
        }
        case efFrame:
            // Frame, caption and watermark all draw on the one EffectFrameDesign: the frame takes
            // the whole design, the other two only their own list from it.
            ep.Frame(item, *EffectFrameDesign);
            break;
        case efCaption:
            ep.Caption(item, *EffectFrameDesign->Captions(), ep.GetOptions());
            break;
        case efWatermark:
            ep.Watermark(item, *EffectFrameDesign->Watermarks());
            break;
        case efRedEye:
            break;
        case efCropToRatio2_3:
            // The ratio kinds name the short side first but pass the long side first, so 2:3 goes
            // in as 3.0 and 2.0. A new ratio has to keep that order.
            ep.CropToRatio(item, true, 3.0, 2.0);
            break;
        case efCropToRatio3_4:
            ep.CropToRatio(item, true, 4.0, 3.0);
            break;
        case efCropToRatio9_16:
            ep.CropToRatio(item, true, 16.0, 9.0);
            break;
        case efCropToRatio1_1:
            ep.CropToRatio(item, true, 1.0, 1.0);
            break;
        case efCropToRatio4_5:
            ep.CropToRatio(item, true, 5.0, 4.0);
            break;
        case efCropToRatio5_7:
            ep.CropToRatio(item, true, 7.0, 5.0);
            break;
        case efSaturate:
            ep.Saturate(item, Whole(value));
            break;
        case efAutoFix:
            ep.AutoFix(item);
            break;
        case efEmboss:
            ep.Emboss(item);
            break;
        case efPolarize:
            ep.Polarize(item, Whole(value));
            break;
        case efNegative:
            ep.Negative(item);
            break;
        case efAntiAlias:
            ep.AntiAlias(item);
            break;
        case efAutoLevels:
            ep.AutoLevels(item, Whole(value), AutoLevelColors);
            break;
        // The batch engine removes EXIF itself.
        case efRemoveExif:
            break;
        case efConvertFile:
            ep.ConvertFile(item, *SaveSettings);
            break;
        case efLoad:
            // The first file name wins, and the second serves only when the first is empty. If
            // both are empty, an empty name is passed on.
            ep.Reload(item, SaveSettings->FileName().empty() ? SaveSettings->SecondFileName : SaveSettings->FileName(),
                      EffectBoolValue);
            break;
        case efDenoise:
            ep.Denoise(item, Byte(value));
            break;
        case efDynamicRange:
            break;
        case efAddNoise:
            ep.AddNoise(item, Byte(value));
            break;
        case efFilmGrain:
            ep.FilmGrain(item, Whole(value));
            break;
        case efRename:
            ep.RenameFile(item, *RenameSettings);
            break;
        case efRedate:
            ep.Redate(item, *RedateSettings);
            break;
        case efSave:
            // Needs both parameter objects: the save settings and the rename settings, the latter
            // shared with efRename.
            ep.SaveAs(item, *SaveSettings, *RenameSettings);
            break;
        // Four values for three parameters: only non-empty values, and no XML lines asked for.
        case efIPTC:
            ep.SetMetaProperties(item, Properties, true, nullptr);
            break;
        case efImportXMP:
            ep.ImportXMP(item, SaveSettings->FileName());
            break;
        // A kind outside the enumeration, such as a number cast from a damaged file, ends here and
        // leaves the item as it is.
        default:
            break;
    }
}

}  // namespace vx
