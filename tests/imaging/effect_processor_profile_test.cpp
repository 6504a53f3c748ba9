// Colour-profile conversion by the effect processor (the picture's own profile handed over in memory, the
// EXIF colour space choosing one) and the save effect.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <filesystem>

#include "image_item_fixture.h"
#include "imaging/busy_cursor.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/image_library_unit.h"
#include "imaging/lmx_transform.h"
#include "metadata/tif.h"
#include "testing/pixels.h"

namespace vx {
namespace {

using testing::SamePixels;

// An Adobe RGB (1998) space: its primaries, D65 and a gamma of 2.2.
void WriteAdobeRgbProfile(const std::string& path) {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    // Each primary is x, y and a brightness of 1, in the order red, green, blue.
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // One curve serves all three channels, so it is freed once. The profile keeps its own copy,
    // which is why the curve can go before the profile is saved.
    cmsFreeToneCurve(gamma);
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
    cmsCloseProfile(profile);
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the Init calls, so that whatever looks up the data home during set-up or in a
        // test finds the temporary folder.
        setenv("XDG_DATA_HOME", dir.file("share").c_str(), 1);
        RegisterBuiltinGraphicFormats();
        InitEffectProcessor();
        InitImageLibrary();
    }
    void TearDown() override {
        DoneImageLibrary();
        DoneEffectProcessor();
        unsetenv("XDG_DATA_HOME");
    }
    testing::SettingsSandbox sandbox;
    testing::TempDir dir;
};

TEST_F(ProfileTest, ThePicturesOwnProfileIsHandedOverInMemory) {
    if (!testing::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    const std::string adobe = dir.file("adobe.icc");
    WriteAdobeRgbProfile(adobe);
    const std::string photo = dir.file("photo.jpg");
    int status = -1;
    testing::RunCommand("convert -size 32x24 gradient:red-blue -profile '" + adobe + "' '" + photo + "'", &status);
    ASSERT_EQ(status, 0);

    testing::ItemPtr item = testing::NewItem(photo);
    item->LoadImage(false, false, false);
    ASSERT_FALSE(item->Picture()->Empty());
    TDibGraphic expected;
    // Starts from the pixels the item decoded, so the expected picture and the processor's differ
    // only by how the conversion was reached.
    expected.Assign(*item->Picture());
    {
        std::unique_ptr<TTif, void (*)(TTif*)> doc(Construct<TTif>(), [](TTif* t) { FreeObject(t); });
        doc->FileName = photo;
        doc->LoadFromFile(true, false);
        TLMXTransform direct;
        // The profile is read out of the photo itself and passed as bytes. The check after it
        // makes sure there is one, since the comparison would otherwise prove nothing about
        // embedded profiles.
        direct.SourceProfileData = doc->GetIccProfile();
        ASSERT_FALSE(direct.SourceProfileData.empty());
        direct.TargetProfile = SrgbProfileName();
        direct.WBCompensation = true;
        direct.Apply(expected);
    }

    auto* settings = Construct<TLMXSettings>();
    // The direct conversion above used the sRGB profile as its target; the settings must have the
    // same default for the two results to be comparable.
    ASSERT_EQ(settings->TargetLMXFile, SrgbProfileName());
    TEffectProcessor ep;
    int events = 0;
    ep.OnEffectApplied = [&](TImageItem*) { ++events; };
    TDibGraphic before;
    before.Assign(*item->Picture());
    std::string source, target;
    ep.ConvertColorProfile(item.get(), *settings, source, target, false);
    FreeObject(settings);
    // The name is reported as a label for the embedded profile, even though no file of that name
    // is written.
    EXPECT_EQ(source, LastEmbeddedProfileName());
    EXPECT_EQ(target, SrgbProfileName());
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(SamePixels(*item->Picture(), expected));
    EXPECT_FALSE(SamePixels(*item->Picture(), before));
    // Nothing went through the shared file of a fixed name.
    EXPECT_FALSE(std::filesystem::exists(LastEmbeddedProfileName()));
}

TEST_F(ProfileTest, TheExifColourSpaceChoosesTheSourceProfile) {
    if (!testing::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    // In EXIF a colour space of 1 means sRGB and 65535 means uncalibrated, for which the processor
    // is expected to take the Adobe RGB profile. The # in the command makes exiftool store the
    // bare number.
    struct Case {
        int value;
        std::function<std::string()> expected;
    } cases[] = {
        {65535, [] { return AdobeRgbProfileName(); }},
        {1, [] { return SrgbProfileName(); }},
    };
    for (const Case& c : cases) {
        const std::string photo = dir.file("space" + std::to_string(c.value) + ".jpg");
        testing::WriteJpeg(photo);
        int status = -1;
        testing::RunCommand(
            "exiftool -q -overwrite_original -ExifIFD:ColorSpace#=" + std::to_string(c.value) + " '" + photo + "'",
            &status);
        ASSERT_EQ(status, 0);
        testing::ItemPtr item = testing::NewItem(photo);
        item->LoadImage(false, false, false);
        auto* settings = Construct<TLMXSettings>();
        // A source named in the settings, which the photo's EXIF value must override: neither case
        // may report chosen.icc.
        settings->SourceLMXFile = dir.file("chosen.icc");
        TEffectProcessor ep;
        std::string source, target;
        ep.ConvertColorProfile(item.get(), *settings, source, target, false);
        EXPECT_EQ(source, c.expected()) << c.value;
        // Swapped, the choice becomes the target.
        ep.ConvertColorProfile(item.get(), *settings, source, target, true);
        // With the last argument true the two ends change places: the photo's choice is the target
        // and the settings' sRGB target is the source. The case of 65535 proves it, since for 1
        // both names are the same.
        EXPECT_EQ(target, c.expected()) << c.value;
        EXPECT_EQ(source, SrgbProfileName()) << c.value;
        FreeObject(settings);
    }
}

// CountBusy is a plain function and keeps its counts here, so a test resets them before use. One
// proper pair of on and off gives two calls and a depth of 0.
int busyCalls = 0, busyDepth = 0;
void CountBusy(bool busy) {
    ++busyCalls;
    busyDepth += busy ? 1 : -1;
}

TEST_F(ProfileTest, SaveImageWritesTheFileAndForgetsTheHistory) {
    const std::string out = dir.file("saved.png");
    testing::ItemPtr item = testing::NewItem(out);
    item->SetPicture(std::make_unique<TDibGraphic>(testing::Gradient(30, 20)));
    TEffectProcessor ep(nullptr, true);
    ep.Sharpen(item.get(), 30);
    ASSERT_EQ(ep.HistoryIndex, 0);
    // Read before saving, because the entry is gone from the history afterwards. The step's
    // picture lies in a file of its own, which must be deleted along with it.
    const std::string step = ep.History()->GetItem(0)->FileName();
    int changes = 0;
    ep.OnChange = [&](TImageItem*) { ++changes; };
    auto* settings = Construct<TSaveSettings>();
    settings->SetFileName(out);
    busyCalls = busyDepth = 0;
    // Installed only around SaveImage, so the sharpening before it is not counted, and taken out
    // again before other code can call it.
    SetBusyCursorHandler(&CountBusy);
    ep.SaveImage(item.get(), *settings, false);
    SetBusyCursorHandler(nullptr);
    FreeObject(settings);
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_EQ(ep.HistoryIndex, -1);
    EXPECT_EQ(ep.History()->Count(), 0);
    EXPECT_FALSE(std::filesystem::exists(step));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(busyCalls, 2);
    EXPECT_EQ(busyDepth, 0);
    // Reading the file through a new item shows that it holds the picture, 30 pixels wide, and not
    // merely that some file was created.
    testing::ItemPtr back = testing::NewItem(out);
    back->LoadImage(false, false, false);
    EXPECT_EQ(back->Picture()->Width(), 30);
}

}  // namespace
}  // namespace vx
