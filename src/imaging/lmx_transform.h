#pragma once
// Colour-profile conversion of a picture between two ICC profiles (LittleCMS), and the extraction of a
// file's embedded profile.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/colour_profile_settings.h"
#include "imaging/image_transform.h"

namespace vx {

class TLMXTransform : public TImageTransform {
public:
    std::string TargetProfile;
    std::string SourceProfile;
    // An embedded source profile; when not empty it stands in place of SourceProfile.
    std::vector<uint8_t> SourceProfileData;
    TLMXIntent Intent = iiPerceptual;
    bool WBCompensation = false;
    bool NoTransForm = false;
    TLMXPrecalculation Precalculation = pcNormal;
    // Only the three-byte formats (BGR8, RGB8, CMY8) fit the picture's rows; others raise.
    TLMXFormat InputFormat = ifBGR8;
    TLMXFormat OutputFormat = ifBGR8;

    // The transform flags, with the values LittleCMS gives them.
    uint32_t ConversionFlags() const;

    // Nothing happens for an empty picture, a profile name that is empty or names no regular file, or the
    // same file twice. A profile that cannot be opened or used raises EEnvisionError; the picture stays.
    void Apply(TDibGraphic& picture) override;
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TLMXTransform"; }
};

// Writes the ICC profile embedded in the file (JPEG, TIFF, PSD) to a new file; false when it holds none.
bool ExtractEmbeddedProfile(const std::string& fileName, const std::string& profileFile);

}  // namespace vx
