// Fuzzes embedded colour profiles, which come from users' files: any bytes as the source profile of a
// conversion of a small picture to sRGB.
#include <lcms2.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "imaging/lmx_transform.h"

namespace {

// The target profile, written once into a private folder that goes when the program ends.
struct TTargetProfile {
    TTargetProfile() {
        char dir[] = "/tmp/vx-lmx-fuzz-XXXXXX";
        if (!mkdtemp(dir)) abort();
        folder = dir;
        file = folder + "/srgb.icc";
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        if (!srgb || !cmsSaveProfileToFile(srgb, file.c_str())) abort();
        cmsCloseProfile(srgb);
    }
    ~TTargetProfile() {
        std::remove(file.c_str());
        rmdir(folder.c_str());
    }
    std::string folder, file;
};

const std::string& TargetProfile() {
    static const TTargetProfile target;
    return target.file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    vx::TDibGraphic picture;
    picture.NewImage(4, 3, vx::ifTrueColor);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) picture.SetPixelColor(x, y, 0x102030u * uint32_t(x + 4 * y));
    vx::TLMXTransform t;
    t.SourceProfileData.assign(data, data + size);
    t.TargetProfile = TargetProfile();
    for (vx::TLMXIntent intent : {vx::iiPerceptual, vx::iiAbsolute}) {
        t.Intent = intent;
        try {
            t.Apply(picture);
        } catch (const vx::Exception&) {
        }
    }
    return 0;
}
