/*
 * Describes the colour-profile settings class to the framework's class registry and picks its
 * starting profiles. The enumeration descriptors feed StaticClass, which binds each setting's name
 * to a getter and setter for the field. AfterConstruction then fills the two profile paths at run
 * time, since they depend on whether a file exists.
 */
#include "imaging/colour_profile_settings.h"

#include "imaging/detail/field_props.h"
#include "imaging/image_library_unit.h"
#include "platform/rtl/file_names.h"

namespace vx {

// The names stand in the enumerators' order, iiPerceptual first; keep both lists in step.
const TEnumType& LMXIntentType() {
    static const TEnumType t{"TLMXIntent", {"iiPerceptual", "iiRelative", "iiSaturation", "iiAbsolute"}};
    return t;
}
const TEnumType& LMXPrecalculationType() {
    static const TEnumType t{"TLMXPrecalculation", {"pcNone", "pcNormal", "pcHighRes", "pcLowRes"}};
    return t;
}
const TEnumType& LMXFormatType() {
    static const TEnumType t{"TLMXFormat", {"ifBGR8", "ifRGB8", "ifGRAY8", "ifCMY8", "ifCMYK8", "ifKYMC8"}};
    return t;
}

const TClassInfo& TLMXSettings::StaticClass() {
    // The static initialiser runs on the first call, so the class is registered once.
    static const TClassInfo& info = [] {
        using T = TLMXSettings;
        TClassBuilder<T> b("TLMXSettings", &TXOMObject::StaticClass());
        VX_STR_FIELD(b, T, SourceLMXFile);
        VX_STR_FIELD(b, T, TargetLMXFile);
        VX_ENUM_FIELD(b, TLMXIntent, LMXIntentType(), T, Intent);
        VX_FIELD(b, Bool, T, WBCompensation);
        VX_FIELD(b, Bool, T, NoTransForm);
        VX_ENUM_FIELD(b, TLMXPrecalculation, LMXPrecalculationType(), T, Precalculation);
        VX_ENUM_FIELD(b, TLMXFormat, LMXFormatType(), T, InputFormat);
        VX_ENUM_FIELD(b, TLMXFormat, LMXFormatType(), T, OutputFormat);
        VX_FIELD(b, Bool, T, AutoInputProfile);
        return std::cref(b.Register());
    }();
    return info;
}

void TLMXSettings::AfterConstruction() {
    TXOMObject::AfterConstruction();
    const std::string srgb = SrgbProfileName();
    SourceLMXFile = !srgb.empty() && FileExists(srgb) ? srgb : std::string();
    // Copying the source path leaves both equal: the sRGB file, or both empty.
    TargetLMXFile = SourceLMXFile;
}

}  // namespace vx
