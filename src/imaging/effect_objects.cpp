/*
 * Keeps the names of the effects and builds, registers and frees the effect object with its
 * parameter objects. The enumeration value indexes both the constant rows and the translated
 * names, so the enumeration, kEffectCount and the rows must change together. BuildEffectTable has
 * to run before EffectNames can give a translated name. SetEffect keeps the kind and its
 * changes-picture flag in step, and the list asks its objects for that flag.
 */
#include "imaging/effect_objects.h"

#include <mutex>

#include "framework/translation.h"
#include "imaging/detail/field_props.h"
#include "imaging/frame_design.h"
#include "imaging/image_detail.h"
#include "imaging/iptc_tags.h"
#include "imaging/settings_enums.h"

namespace vx {

namespace {

// The ident names the value in the class information; the name is the text handed to translation.
struct TEffectRow {
    const char* ident;
    const char* name;
};

// Row i belongs to enumeration value i. One row too many does not compile, but one too few leaves
// null pointers at the end, which EffectType would turn into strings.
constexpr std::array<TEffectRow, kEffectCount> kEffects{{
    {"efNone", "none"},
    {"efBrightness", "Brightness"},
    {"efContrast", "Contrast"},
    {"efGamma", "Gamma Correction"},
    {"efLighten", "Lighten"},
    {"efFillFlash", "Fill Flash"},
    {"efDarkenBackground", "Darken Background"},
    {"efAutoColorCorrection", "Auto Color Correction"},
    {"efEnrichShadow", "Shadow Enriching"},
    {"efHighKey", "High Key Filter"},
    {"efGlamour", "Glamour Filter"},
    {"efEnhContrast", "Auto Contrast"},
    {"efRotateRight", "Rotate Right"},
    {"efRotateLeft", "Rotate Left"},
    {"efRotateFree", "Free Rotate"},
    {"efFlipHorizontal", "Flip Horizontal"},
    {"efFlipVertical", "Flip Vertical"},
    {"efCrop", "Crop"},
    {"efResize", "Resize"},
    {"efSharpen", "Sharpen"},
    {"efDynamicSharpen", "Dynamic Sharpen"},
    {"efCanvasSize", "Canvas Size"},
    {"efSmooth", "Smooth"},
    {"efGaussianBlur", "Gaussian Blur"},
    {"efGray", "Gray Scale"},
    {"efSephia", "Sepia Duotone"},
    {"efColorCorrection", "Color Correction"},
    {"efLMXColors", "Color Profile Conversion (ICC/ICM)"},
    {"efFrame", "Frame"},
    {"efCaption", "Caption Titles"},
    {"efWatermark", "Watermarks"},
    {"efRedEye", "Red Eye Reduction"},
    {"efCropToRatio2_3", "Crop to 2:3"},
    {"efCropToRatio3_4", "Crop to 3:4"},
    {"efCropToRatio9_16", "Crop to 9:16"},
    {"efCropToRatio1_1", "Crop to 1:1 (square)"},
    {"efCropToRatio4_5", "Crop to 4:5"},
    {"efCropToRatio5_7", "Crop to 5:7"},
    {"efSaturate", "Saturation"},
    {"efAutoFix", "Auto Fix-Up"},
    {"efEmboss", "Emboss"},
    {"efPolarize", "Polarize"},
    {"efNegative", "Negative"},
    {"efAntiAlias", "Anti Alias"},
    {"efAutoLevels", "Auto Levels"},
    {"efRename", "Rename File"},
    {"efRedate", "(Re)Date File"},
    {"efIPTC", "Image Meta Properties"},
    {"efImportXMP", "Import XMP File"},
    {"efRemoveExif", "Remove Exif Info"},
    {"efConvertFile", "Convert File"},
    {"efSave", "Save Image"},
    {"efLoad", "Reload Image"},
    {"efDenoise", "De-Noise"},
    {"efDynamicRange", "Dynamic Range"},
    {"efAddNoise", "Add Noise"},
    {"efFilmGrain", "Film Grain"},
}};

bool InRange(TEffect effect) {
    // The enumeration is stored in an unsigned byte, so no lower bound is needed; 57 is the first
    // value refused.
    return static_cast<int>(effect) < kEffectCount;
}

std::mutex& TableLock() {
    // Built on first call, so use from another unit's static initialisation does not depend on the
    // order of units.
    static std::mutex lock;
    return lock;
}
std::array<std::string, kEffectCount>& Table() {
    static std::array<std::string, kEffectCount> names;
    return names;
}

}  // namespace

const TEnumType& EffectType() {
    // Filled once from the rows in their order, so a name's position is its enumeration value.
    static const TEnumType t = [] {
        TEnumType e{"TEffect", {}};
        for (const TEffectRow& row : kEffects) e.names.emplace_back(row.ident);
        return e;
    }();
    return t;
}

std::string EffectBaseName(TEffect effect) {
    return InRange(effect) ? kEffects[effect].name : "";
}

bool EffectChangesPicture(TEffect effect) {
    // A range test over five neighbouring kinds: a new kind placed between these two counts as
    // leaving the picture alone. Every other value, efNone included, counts as changing it.
    return !(effect >= efRename && effect <= efRemoveExif);
}

void BuildEffectTable() {
    // The lock keeps building and clearing apart. EffectNames hands out references without taking
    // it, so neither may run while names are in use elsewhere.
    std::lock_guard guard(TableLock());
    for (int i = 0; i < kEffectCount; ++i) Table()[i] = _(kEffects[i].name);
}

void ClearEffectTable() {
    std::lock_guard guard(TableLock());
    // Empties the strings but keeps the array, so a reference from EffectNames stays valid and
    // then reads "".
    for (std::string& name : Table()) name.clear();
}

const std::string& EffectNames(TEffect effect) {
    // A static, because the function returns a reference that must outlive the call. A valid
    // effect also gives "" before the table is built.
    static const std::string none;
    return InRange(effect) ? Table()[effect] : none;
}

// --- effect object

const TClassInfo& TEffectObject::StaticClass() {
    static const TClassInfo& info = [] {
        using T = TEffectObject;
        TClassBuilder<T> b("TEffectObject", &TXOMObject::StaticClass());
        // Bound to SetEffect instead of the field, so a kind set through the class information
        // derives the flag too.
        b.Enum<TEffect>("Effect", EffectType(), &T::Effect, &T::SetEffect);
        VX_FIELD(b, Float, T, EffectValue);
        VX_FIELD(b, Float, T, EffectValue2);
        VX_FIELD(b, Bool, T, EffectBoolValue);
        VX_STR_FIELD(b, T, EffectStrValue);
        b.Obj<TAutoLevelColorValues>(
            "AutoLevelColors", [](const T& e) { return e.AutoLevelColors; }, nullptr, true);
        b.Obj<TResizeSettings>(
            "ResizeSettings", [](const T& e) { return e.ResizeSettings; }, nullptr, true);
        b.Obj<TFrameDesign>(
            "EffectFrameDesign", [](const T& e) { return e.EffectFrameDesign; }, nullptr, true);
        b.Obj<TSaveSettings>(
            "SaveSettings", [](const T& e) { return e.SaveSettings; }, nullptr, true);
        b.Obj<TRenameSettings>(
            "RenameSettings", [](const T& e) { return e.RenameSettings; }, nullptr, true);
        b.Obj<TRedateSettings>(
            "RedateSettings", [](const T& e) { return e.RedateSettings; }, nullptr, true);
        b.Obj<TImageDetail>(
            "Properties", [](const T& e) { return e.Properties; }, nullptr, true);
        b.Obj<TLMXSettings>(
            "LMXSettings", [](const T& e) { return e.LMXSettings; }, nullptr, true);
        // Worked out from the kind through the translated table; no field stands behind it.
        b.Str(
            "_EffectName", [](const T& e) { return EffectDisplayName(e); }, nullptr);
        VX_FIELD(b, Int, T, Color);
        VX_ENUM_FIELD(b, TWindDirection, WindDirectionType(), T, WindDirection);
        // Without the wrapper the lambda would deduce a value and return a copy of the class
        // information instead of a reference to it.
        return std::cref(b.Register());
    }();
    return info;
}

void TEffectObject::AfterConstruction() {
    // The base part comes first. Each sub-object below is made only where the pointer is still
    // null, but the fixed identities are set either way.
    TXOMObject::AfterConstruction();
    if (!ResizeSettings) ResizeSettings = Construct<TResizeSettings>();
    ResizeSettings->SetGUID(kResizeSettingsGuid);
    if (!EffectFrameDesign) EffectFrameDesign = Construct<TFrameDesign>();
    EffectFrameDesign->SetGUID(kEffectFrameDesignGuid);
    // The framers and captions share the identity of the design that holds them.
    EffectFrameDesign->Framers()->SetGUID(kEffectFrameDesignGuid);
    EffectFrameDesign->Captions()->SetGUID(kEffectFrameDesignGuid);
    // Unlike the others this one is given the effect object and a name when made; the destructor
    // still frees it with the rest.
    if (!AutoLevelColors) AutoLevelColors = Construct<TAutoLevelColorValues>(this, "AutoLevelColors");
    AutoLevelColors->SetGUID(kAutoLevelColorsGuid);
    if (!SaveSettings) SaveSettings = Construct<TSaveSettings>();
    SaveSettings->SetGUID(kSaveSettingsGuid);
    SaveSettings->ICMSettings->SetGUID(kSaveIcmSettingsGuid);
    if (!RenameSettings) RenameSettings = Construct<TRenameSettings>();
    if (!RedateSettings) RedateSettings = Construct<TRedateSettings>();
    if (!Properties) {
        // The standard tags go only into a new detail object, so one that is already there does
        // not get them again.
        Properties = Construct<TImageDetail>();
        AddStandardIptcTags(*Properties->IPTCTags);
    }
    Properties->SetGUID(kPropertiesGuid);
    Properties->IPTCTags->SetGUID(kPropertiesIptcGuid);
    if (!LMXSettings) LMXSettings = Construct<TLMXSettings>();
    LMXSettings->SetGUID(kLmxSettingsGuid);
}

TEffectObject::~TEffectObject() {
    // The object owns all eight through plain pointers. Code that puts another object into one of
    // them must free the old one, and the new one is freed here.
    FreeObject(LMXSettings);
    FreeObject(Properties);
    FreeObject(RedateSettings);
    FreeObject(RenameSettings);
    FreeObject(SaveSettings);
    FreeObject(EffectFrameDesign);
    FreeObject(ResizeSettings);
    FreeObject(AutoLevelColors);
}

void TEffectObject::SetEffect(TEffect value) {
    effect_ = value;
    changesPicture_ = EffectChangesPicture(value);
}

std::string EffectDisplayName(const TEffectObject& effect) {
    return EffectNames(effect.Effect());
}

const TClassInfo& TEffectObjects::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TEffectObjects>("TEffectObjects", &TXOMClass::StaticClass()).Register();
    return info;
}

bool TEffectObjects::AnyEffectChangesPicture() const {
    // The first hit decides. An empty list gives false; a list holding only efNone gives true, as
    // that kind counts as changing the picture.
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->ChangesPicture()) return true;
    return false;
}

}  // namespace vx
