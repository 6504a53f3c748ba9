#pragma once
// Effect objects: one stored batch step (an effect kind with its values and parameter objects), the list
// of them, and the table of translated effect names.
#include <array>
#include <cstdint>
#include <string>

#include "imaging/colour_profile_settings.h"
#include "imaging/directions.h"
#include "imaging/level_values.h"
#include "imaging/settings_objects.h"

namespace vx {

class TImageDetail;

enum TEffect : uint8_t {
    efNone,
    efBrightness,
    efContrast,
    efGamma,
    efLighten,
    efFillFlash,
    efDarkenBackground,
    efAutoColorCorrection,
    efEnrichShadow,
    efHighKey,
    efGlamour,
    efEnhContrast,
    efRotateRight,
    efRotateLeft,
    efRotateFree,
    efFlipHorizontal,
    efFlipVertical,
    efCrop,
    efResize,
    efSharpen,
    efDynamicSharpen,
    efCanvasSize,
    efSmooth,
    efGaussianBlur,
    efGray,
    efSephia,
    efColorCorrection,
    efLMXColors,
    efFrame,
    efCaption,
    efWatermark,
    efRedEye,
    efCropToRatio2_3,
    efCropToRatio3_4,
    efCropToRatio9_16,
    efCropToRatio1_1,
    efCropToRatio4_5,
    efCropToRatio5_7,
    efSaturate,
    efAutoFix,
    efEmboss,
    efPolarize,
    efNegative,
    efAntiAlias,
    efAutoLevels,
    efRename,
    efRedate,
    efIPTC,
    efImportXMP,
    efRemoveExif,
    efConvertFile,
    efSave,
    efLoad,
    efDenoise,
    efDynamicRange,
    efAddNoise,
    efFilmGrain
};
inline constexpr int kEffectCount = 57;
const TEnumType& EffectType();

// The display name as stored (untranslated); "" outside the enumeration.
std::string EffectBaseName(TEffect effect);
// False only for the effects that touch the file or its metadata alone (rename to remove-EXIF).
bool EffectChangesPicture(TEffect effect);

// The translated names, filled once at start: a later language change leaves them.
void BuildEffectTable();
void ClearEffectTable();
// The translated name of the effect; "" for a value outside the enumeration.
const std::string& EffectNames(TEffect effect);

class TFrameDesign;

class TImageItem;
class TEffectProcessor;

class TEffectObject : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~TEffectObject() override;
    void AfterConstruction() override;

    TEffect Effect() const { return effect_; }
    // Also derives the changes-picture flag.
    void SetEffect(TEffect value);
    bool ChangesPicture() const { return changesPicture_; }
    // Runs the effect on the item's picture through the processor (a temporary one without model and
    // history when none is given), under the hourglass. Nothing for a null item or an unknown kind.
    void ApplyEffect(TImageItem* item, TEffectProcessor* processor = nullptr);

    double EffectValue = 0;
    double EffectValue2 = 0;
    bool EffectBoolValue = false;
    std::string EffectStrValue;
    TAutoLevelColorValues* AutoLevelColors = nullptr;
    TResizeSettings* ResizeSettings = nullptr;
    TFrameDesign* EffectFrameDesign = nullptr;  // a new empty design
    TSaveSettings* SaveSettings = nullptr;
    TRenameSettings* RenameSettings = nullptr;
    TRedateSettings* RedateSettings = nullptr;
    TImageDetail* Properties = nullptr;  // with the standard IPTC fields
    TLMXSettings* LMXSettings = nullptr;
    TColor Color = clNone;
    TWindDirection WindDirection = wdCenter;
    // Unstored: the rectangle of the crop effect.
    TRect CropRect;

private:
    TEffect effect_ = efNone;
    bool changesPicture_ = true;
};

// The translated display name of the object's effect.
std::string EffectDisplayName(const TEffectObject& effect);

class TEffectObjects : public TXOMClassOf<TEffectObject> {
public:
    VX_CLASS_INFO()
    TEffectObjects(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TEffectObject>(TEffectObject::StaticClass(), std::move(name), flags, owner) {}
    // Whether at least one effect of the list changes the picture.
    virtual bool AnyEffectChangesPicture() const;
};

// Every effect object stores its sub-objects under these identities; nothing may look them up by GUID.
inline constexpr const char* kResizeSettingsGuid = "{6FF64657-C2C1-4409-9BC1-AF9F30F771FA}";
inline constexpr const char* kEffectFrameDesignGuid = "{BA41E34B-FCE8-4F9A-A8DA-D1A8149F2266}";
inline constexpr const char* kAutoLevelColorsGuid = "{67964E05-C340-4C96-972E-AFA721E3F07E}";
inline constexpr const char* kSaveSettingsGuid = "{24670E92-719F-4BEC-96A1-8701CDCF9382}";
inline constexpr const char* kSaveIcmSettingsGuid = "{55453BAF-F902-49AD-8FBD-E2583873B6B2}";
inline constexpr const char* kPropertiesGuid = "{0537F449-D84D-40F0-B0C2-9F56B0D34687}";
inline constexpr const char* kPropertiesIptcGuid = "{465A967E-5ADB-45DA-9843-ABE6BC3F651E}";
inline constexpr const char* kLmxSettingsGuid = "{D6E5ADC3-58C5-4ABF-A944-AFA1F1789529}";

}  // namespace vx
