// Start and end of the image-library unit: the default user, the colour-profile names and folder, and the
// sRGB profile it provides.
#include "imaging/image_library_unit.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <fstream>

#include "framework/settings_store.h"
#include "imaging/catalog_user.h"
#include "imaging/colour_profile_settings.h"
#include "imaging/effect_objects.h"
#include "imaging/raw_settings.h"
#include "testing/settings_sandbox.h"

namespace vx {
namespace {

// Points $XDG_DATA_HOME somewhere for one test.
class DataHome {
public:
    explicit DataHome(const std::string& path) {
        if (const char* old = std::getenv("XDG_DATA_HOME")) had_ = true, old_ = old;
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~DataHome() {
        if (had_)
            setenv("XDG_DATA_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

private:
    bool had_ = false;
    std::string old_;
};

TEST(ImageLibrary, StartMakesTheProfileFolderAndAnSrgbProfile) {
    testing::SettingsSandbox settings;
    testing::TempDir data;
    DataHome home(data.file("share"));
    InitImageLibrary();
    const std::string folder = data.file("share/icc/");
    EXPECT_EQ(ColorProfileFolder(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(SrgbProfileName(), folder + "sRGB Color Space Profile.icm");
    EXPECT_EQ(AdobeRgbProfileName(), folder + "adod6522.icm");
    EXPECT_EQ(LastEmbeddedProfileName(), folder + "Lumoria Last Embedded Profile.icm");
    EXPECT_FALSE(std::filesystem::exists(AdobeRgbProfileName()));

    cmsHPROFILE profile = cmsOpenProfileFromFile(SrgbProfileName().c_str(), "r");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(cmsGetColorSpace(profile), cmsSigRgbData);
    cmsCloseProfile(profile);

    // Settings objects built now take the profile that exists.
    auto* lmx = Construct<TLMXSettings>();
    EXPECT_EQ(lmx->SourceLMXFile, SrgbProfileName());
    EXPECT_EQ(lmx->TargetLMXFile, SrgbProfileName());
    FreeObject(lmx);

    ASSERT_NE(DefaultUser(), nullptr);
    EXPECT_EQ(DefaultUser()->GUID(), "{6C0D41E8-8F0C-489A-8904-2741F1FB70BE}");
    EXPECT_EQ(DefaultUser()->UserName, "Admin");
    EXPECT_EQ(DefaultUser()->FullUserName, "Administrator");
    EXPECT_EQ(EffectNames(efSave), "Save Image");

    // A second start only counts; the first end leaves the unit running.
    InitImageLibrary();
    DoneImageLibrary();
    EXPECT_TRUE(ImageLibraryInitialized());
    DoneImageLibrary();
    EXPECT_FALSE(ImageLibraryInitialized());
    EXPECT_EQ(DefaultUser(), nullptr);
    EXPECT_EQ(SrgbProfileName(), "");
}

TEST(ImageLibrary, ProfileNamesComeFromTheSettings) {
    testing::SettingsSandbox settings;
    testing::TempDir data;
    DataHome home(data.path().string());
    const std::string srgb = data.file("mine/srgb.icc");
    WriteRegistryValue("ICM", "AdobeFileName", Variant(data.file("mine/adobe.icc")));
    WriteRegistryValue("ICM", "sRGBFileName", Variant(srgb));
    InitImageLibrary();
    EXPECT_EQ(AdobeRgbProfileName(), data.file("mine/adobe.icc"));
    EXPECT_EQ(SrgbProfileName(), srgb);
    // A profile of the user's own choosing is never written for them.
    EXPECT_FALSE(std::filesystem::exists(srgb));
    EXPECT_FALSE(std::filesystem::exists(data.file("icc/sRGB Color Space Profile.icm")));

    // The RAW settings take the sRGB name even when its file is missing; colour conversions only when it
    // exists.
    auto* lmx = Construct<TLMXSettings>();
    EXPECT_EQ(lmx->SourceLMXFile, "");
    FreeObject(lmx);
    auto* raw = Construct<TRawSettings>();
    EXPECT_EQ(raw->ICMSettings->SourceLMXFile, srgb);
    EXPECT_EQ(raw->ICMSettings->TargetLMXFile, "");
    FreeObject(raw);
    DoneImageLibrary();
}

TEST(ImageLibrary, AnUnusableDataFolderDoesNotStopStart) {
    testing::SettingsSandbox settings;
    testing::TempDir data;
    const std::string file = data.file("not-a-folder");
    std::ofstream(file) << "x";
    DataHome home(file);
    ASSERT_NO_THROW(InitImageLibrary());
    EXPECT_TRUE(ImageLibraryInitialized());
    EXPECT_EQ(ColorProfileFolder(), file + "/icc/");
    EXPECT_FALSE(std::filesystem::exists(SrgbProfileName()));
    EXPECT_NE(DefaultUser(), nullptr);
    EXPECT_EQ(EffectNames(efResize), "Resize");
    DoneImageLibrary();
}

}  // namespace
}  // namespace vx
