#pragma once
// Colour-profile conversion settings and the enumerations of the colour-management transform.
#include <cstdint>

#include "framework/xom.h"

namespace vx {

enum TLMXIntent : uint8_t { iiPerceptual, iiRelative, iiSaturation, iiAbsolute };
enum TLMXPrecalculation : uint8_t { pcNone, pcNormal, pcHighRes, pcLowRes };
enum TLMXFormat : uint8_t { ifBGR8, ifRGB8, ifGRAY8, ifCMY8, ifCMYK8, ifKYMC8 };

const TEnumType& LMXIntentType();
const TEnumType& LMXPrecalculationType();
const TEnumType& LMXFormatType();

class TLMXSettings : public TXOMObject {
public:
    VX_CLASS_INFO()
    // Both profiles start as the sRGB profile when that file exists.
    void AfterConstruction() override;

    std::string SourceLMXFile;
    std::string TargetLMXFile;
    TLMXIntent Intent = iiPerceptual;
    bool WBCompensation = true;
    bool NoTransForm = false;
    TLMXPrecalculation Precalculation = pcNormal;
    TLMXFormat InputFormat = ifBGR8;
    TLMXFormat OutputFormat = ifBGR8;
    bool AutoInputProfile = true;
};

}  // namespace vx
