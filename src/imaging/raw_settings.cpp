/*
 * Describes the RAW settings to the property system and manages the objects they own. Construct
 * leads to AfterConstruction, which fills the object pointers, and the destructors release them. A
 * model holds one TRawSettings, which in turn holds the profile settings and two sets of colour
 * values. Defaults are in place before a sidecar or stored text is read into the model.
 */
#include "imaging/raw_settings.h"

#include "imaging/detail/field_props.h"
#include "imaging/image_library_unit.h"

namespace vx {

const TClassInfo& TRawSettings::StaticClass() {
    // std::cref keeps the lambda from returning a copy, so info refers to the registered class
    // info itself.
    static const TClassInfo& info = [] {
        using T = TRawSettings;
        TClassBuilder<T> b("TRawSettings", &TXOMObject::StaticClass());
        VX_FIELD(b, Bool, T, AhdInterpolation);
        VX_FIELD(b, Bool, T, QuickInterpolation);
        VX_FIELD(b, Bool, T, HalfSize);
        VX_FIELD(b, Bool, T, AutoWB);
        VX_FIELD(b, Bool, T, CustomWB);
        VX_FIELD(b, Float, T, Gamma);
        VX_FIELD(b, Float, T, Brightness);
        VX_FIELD(b, Float, T, RedScale);
        VX_FIELD(b, Float, T, GreenScale);
        VX_FIELD(b, Float, T, BlueScale);
        // The object properties have no setter: the instances made in AfterConstruction stay in
        // place and belong to this object.
        b.Obj<TLMXSettings>(
            "ICMSettings", [](const T& s) { return s.ICMSettings; }, nullptr, true);
        b.Obj<TAutoLevelColorValues>(
            "ColorBalance", [](const T& s) { return s.ColorBalance; }, nullptr, true);
        VX_FIELD(b, Int, T, AfterBrightness);
        VX_FIELD(b, Bool, T, UseLevels);
        b.Obj<TAutoLevelColorValues>(
            "LevelsColors", [](const T& s) { return s.LevelsColors; }, nullptr, true);
        VX_FIELD(b, Int, T, LevelsValue);
        VX_FIELD(b, Bool, T, ReduceColorBleeding);
        VX_FIELD(b, Int, T, ColorBleedingValue);
        VX_FIELD(b, Int, T, ColorBleedingColor);
        return std::cref(b.Register());
    }();
    return info;
}

void TRawSettings::AfterConstruction() {
    TXOMObject::AfterConstruction();
    // The null test keeps an instance that is already there, but the source profile below is set
    // in either case.
    if (!ICMSettings) ICMSettings = Construct<TLMXSettings>();
    // The camera's colours are taken as sRGB, whether or not the profile file is there.
    ICMSettings->SourceLMXFile = SrgbProfileName();
    // Only a newly made balance is zeroed, so the colour correction, which Develop always runs,
    // starts from 0 for red, green and blue. LevelsColors keeps the defaults of its own class.
    if (!ColorBalance) {
        ColorBalance = Construct<TAutoLevelColorValues>(this, "ColorBalance");
        SetLevel(ColorBalance, alcRed, 0);
        SetLevel(ColorBalance, alcGreen, 0);
        SetLevel(ColorBalance, alcBlue, 0);
    }
    if (!LevelsColors) LevelsColors = Construct<TAutoLevelColorValues>(this, "LevelsColors");
}

TRawSettings::~TRawSettings() {
    FreeObject(LevelsColors);
    FreeObject(ColorBalance);
    FreeObject(ICMSettings);
}

const TClassInfo& TRawSettingsModel::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TRawSettingsModel>("TRawSettingsModel", &TXOMModel::StaticClass())
            .Obj<TRawSettings>(
                "Settings", [](const TRawSettingsModel& m) { return m.Settings; }, nullptr, true)
            .Register();
    return info;
}

void TRawSettingsModel::AfterConstruction() {
    TXOMModel::AfterConstruction();
    // After construction Settings is not null, which the RAW loader relies on when it dereferences
    // it unchecked.
    if (!Settings) Settings = Construct<TRawSettings>();
}

TRawSettingsModel::~TRawSettingsModel() {
    FreeObject(Settings);
}

}  // namespace vx
