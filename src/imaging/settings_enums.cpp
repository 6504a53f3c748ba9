/*
 * Describes five enumerations for the settings classes as a type name with its value names. Each
 * table is a function-local static, built on the first call and then shared by reference, so it is
 * ready even when another static initialiser asks for it.
 */
#include "imaging/settings_enums.h"

namespace vx {

const TEnumType& ImageFormatType() {
    static const TEnumType t{"TImageFormat",
                             {"ifBlackWhite", "ifGray16", "ifGray256", "ifColor16", "ifColor256", "ifTrueColor"}};
    return t;
}

const TEnumType& InterpolationFilterType() {
    // The names stand in the order of the enumerators in resize_filters.h; keep both in step.
    static const TEnumType t{"TInterpolationFilter",
                             {"ifTriangle", "ifHermite", "ifBell", "ifBSpline", "ifLanczos3", "ifMitchell"}};
    return t;
}

const TEnumType& TiffCompressionType() {
    static const TEnumType t{
        "TTiffCompression",
        {"tcNone", "tcPackbits", "tcGroup3_1d", "tcGroup3_2d", "tcGroup4", "tcZLib", "tcJPEG", "tcLZW"}};
    return t;
}

const TEnumType& WindDirectionType() {
    static const TEnumType t{"TWindDirection",
                             {"wdCenter", "wdN", "wdE", "wdS", "wdW", "wdNE", "wdSE", "wdSW", "wdNW"}};
    return t;
}

const TEnumType& OffSetLocationType() {
    static const TEnumType t{"TOffSetLocation",
                             {"olUpperLeft", "olLowerLeft", "olUpperRight", "olLowerRight", "olCentered",
                              "olUpperCentered", "olLowerCentered"}};
    return t;
}

}  // namespace vx
