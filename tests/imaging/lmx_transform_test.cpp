/*
 * Checks TLMXTransform, which converts a picture's colours from a source to a target ICC profile
 * through LittleCMS, and ExtractEmbeddedProfile, which saves the profile held in a JPEG. The
 * fixture writes an sRGB and an Adobe RGB profile to a temporary folder, and Between joins two
 * paths into a transform that Apply then runs on a one-row picture. Some cases must quietly leave
 * the picture alone, while others must throw and still leave it unchanged. ImageMagick and
 * exiftool act as outside judges where they are installed.
 */
#include "imaging/lmx_transform.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "picture_helpers.h"
#include "platform/rtl/stream.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using testing::At;
using testing::Rgb;

// One pixel per colour in a single row. Blue goes in the low byte and red in the third, the order
// At unpacks. The two 300s are the resolution that ConvertsBetweenProfiles expects to find again
// after Apply.
TDibGraphic Pixels(const std::vector<Rgb>& colours) {
    TDibGraphic p;
    p.NewImage(int(colours.size()), 1, ifTrueColor, nullptr, 300, 300);
    for (size_t x = 0; x < colours.size(); ++x) {
        const Rgb& c = colours[x];
        p.SetPixelColor(int(x), 0, uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16);
    }
    return p;
}

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// sRGB is LittleCMS's own; Adobe RGB (1998) is built from its primaries, D65 and gamma 563/256.
struct LmxTest : ::testing::Test {
    void SetUp() override {
        Save(cmsCreate_sRGBProfile(), srgb);
        cmsCIExyY d65{0.3127, 0.3290, 1.0};
        cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
        cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
        // One curve serves the three channels, so it is freed once, and not before the profile has
        // been built and saved.
        cmsToneCurve* curves[3] = {gamma, gamma, gamma};
        Save(cmsCreateRGBProfile(&d65, &primaries, curves), adobe);
        cmsFreeToneCurve(gamma);
    }
    // Takes over the handle and closes it after writing, so callers can pass a newly created
    // profile directly. The ASSERT macros need a function returning void.
    static void Save(cmsHPROFILE profile, const std::string& path) {
        ASSERT_NE(profile, nullptr);
        ASSERT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
        cmsCloseProfile(profile);
    }
    // Relative intent maps white to white, which the check on the pixel of 255s relies on.
    TLMXTransform Between(const std::string& from, const std::string& to) const {
        TLMXTransform t;
        t.SourceProfile = from;
        t.TargetProfile = to;
        t.Intent = iiRelative;
        return t;
    }
    // Must stay above the two paths: members are initialised in order of declaration, and both
    // paths call dir.file.
    testing::TempDir dir;
    std::string srgb = dir.file("srgb.icc");
    std::string adobe = dir.file("adobe.icc");
};

TEST_F(LmxTest, FlagsHaveTheValuesOfTheColourLibrary) {
    struct Case {
        bool wb, none;
        TLMXPrecalculation pre;
        uint32_t flags;
    };
    // The switches are independent bits, which the last case combines: 0x2000 + 0x200 + 0x800 =
    // 0x2A00.
    const Case cases[] = {{false, false, pcNormal, 0},      {true, false, pcNormal, 0x2000},
                          {false, true, pcNormal, 0x200},   {false, false, pcNone, 0x100},
                          {false, false, pcHighRes, 0x400}, {false, false, pcLowRes, 0x800},
                          {true, true, pcLowRes, 0x2A00}};
    for (const Case& c : cases) {
        TLMXTransform t;
        t.WBCompensation = c.wb;
        t.NoTransForm = c.none;
        t.Precalculation = c.pre;
        EXPECT_EQ(t.ConversionFlags(), c.flags);
    }
    // The intents are LittleCMS's in order.
    EXPECT_EQ(int(iiPerceptual), INTENT_PERCEPTUAL);
    EXPECT_EQ(int(iiRelative), INTENT_RELATIVE_COLORIMETRIC);
    EXPECT_EQ(int(iiSaturation), INTENT_SATURATION);
    EXPECT_EQ(int(iiAbsolute), INTENT_ABSOLUTE_COLORIMETRIC);
}

TEST_F(LmxTest, ConvertsBetweenProfiles) {
    TLMXTransform t = Between(srgb, adobe);
    std::vector<int> progress;
    t.OnProgress = [&](TImageTransform&, int percent) { progress.push_back(percent); };
    TDibGraphic p = Pixels({{255, 0, 0}, {128, 128, 128}, {0, 0, 0}, {255, 255, 255}});
    t.Apply(p);
    // Both profiles have the same red primary, so green and blue stay 0. Full sRGB red is about
    // 0.7152 of Adobe's in linear light, and 0.7152 ^ (256 / 563) * 255 = 218.9.
    EXPECT_EQ(At(p, 0, 0), (Rgb{219, 0, 0}));
    // The two tone curves differ, so the level may move; what must hold is that the grey stays
    // neutral.
    const Rgb grey = At(p, 1, 0);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    EXPECT_EQ(At(p, 2, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(p, 3, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(p.DpiX(), 300);
    // A picture of one row reports just the start and the end.
    EXPECT_EQ(progress, (std::vector<int>{0, 100}));

    // Greys and mid colours come back within 2 levels.
    std::vector<Rgb> mids;
    // 13 levels from 32 to 224 give 26 pixels, a grey and a colour for each. sRGB lies inside
    // Adobe RGB, so nothing is clipped on the way out and the tolerance has to cover rounding
    // alone.
    for (int v = 32; v <= 224; v += 16) mids.push_back({v, v, v}), mids.push_back({v, 255 - v, 128});
    TDibGraphic round = Pixels(mids);
    t.Apply(round);
    TLMXTransform back = Between(adobe, srgb);
    back.Apply(round);
    for (size_t i = 0; i < mids.size(); ++i) {
        const Rgb c = At(round, int(i), 0);
        EXPECT_NEAR(c.r, mids[i].r, 2) << mids[i];
        EXPECT_NEAR(c.g, mids[i].g, 2) << mids[i];
        EXPECT_NEAR(c.b, mids[i].b, 2) << mids[i];
    }

    // The embedded form of the source profile gives the same result as its file.
    TLMXTransform fromMemory = Between("", adobe);
    // The source path is empty, so the profile can come only from these bytes.
    fromMemory.SourceProfileData = ReadAll(srgb);
    TDibGraphic q = Pixels({{255, 0, 0}});
    fromMemory.Apply(q);
    EXPECT_EQ(At(q, 0, 0), (Rgb{219, 0, 0}));
}

TEST_F(LmxTest, NoTransformWithSwappedFormatsSwapsRedAndBlue) {
    TLMXTransform t = Between(srgb, adobe);
    // With the colour step off, only the channel order changes: read as BGR and written as RGB,
    // (10, 20, 30) becomes (30, 20, 10).
    t.NoTransForm = true;
    t.InputFormat = ifBGR8;
    t.OutputFormat = ifRGB8;
    TDibGraphic p = Pixels({{10, 20, 30}, {255, 0, 7}});
    t.Apply(p);
    EXPECT_EQ(At(p, 0, 0), (Rgb{30, 20, 10}));
    EXPECT_EQ(At(p, 1, 0), (Rgb{7, 0, 255}));
}

TEST_F(LmxTest, QuietCasesLeaveThePictureAlone) {
    const std::string fifo = dir.file("fifo.icc");
    // Opening a FIFO without a writer would normally block, so this case also shows that Apply
    // does not hang on a path that is no regular file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = dir.file("missing.icc");
    const std::pair<std::string, std::string> cases[] = {
        {"", adobe}, {srgb, ""}, {srgb, srgb}, {missing, adobe}, {srgb, missing}, {fifo, adobe}, {srgb, dir.file("")}};
    for (const auto& [from, to] : cases) {
        TLMXTransform t = Between(from, to);
        TDibGraphic p = Pixels({{255, 0, 0}});
        EXPECT_NO_THROW(t.Apply(p)) << from << " -> " << to;
        EXPECT_EQ(At(p, 0, 0), (Rgb{255, 0, 0})) << from << " -> " << to;
    }
    // Two good profiles, so the empty picture is the one reason left to do nothing.
    TLMXTransform t = Between(srgb, adobe);
    TDibGraphic empty;
    EXPECT_NO_THROW(t.Apply(empty));
}

TEST_F(LmxTest, RefusalsRaiseAndKeepThePicture) {
    const std::string damaged = dir.file("damaged.icc");
    std::vector<uint8_t> bytes = ReadAll(srgb);
    // An ICC header is 128 bytes long, so the cut falls inside it.
    bytes.resize(60);
    WriteFileAtomic(damaged, bytes);
    struct Case {
        std::string from;
        TLMXFormat in, out;
        const char* says;
    };
    // The last column is text the message must contain: the name of the refused format, or the
    // file name of the profile at fault.
    const Case cases[] = {
        {srgb, ifCMYK8, ifBGR8, "ifCMYK8"}, {srgb, ifBGR8, ifKYMC8, "ifKYMC8"},
        {srgb, ifGRAY8, ifBGR8, "ifGRAY8"}, {damaged, ifBGR8, ifBGR8, "damaged.icc"},
        {srgb, ifCMY8, ifBGR8, "srgb.icc"},  // an RGB profile cannot read CMY pixels
    };
    for (const Case& c : cases) {
        TLMXTransform t = Between(c.from, adobe);
        t.InputFormat = c.in;
        t.OutputFormat = c.out;
        TDibGraphic p = Pixels({{255, 0, 0}});
        try {
            t.Apply(p);
            ADD_FAILURE() << "no exception for " << c.says;
        } catch (const EEnvisionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        // Checked after the exception, so a refusal must come before any pixel is written.
        EXPECT_EQ(At(p, 0, 0), (Rgb{255, 0, 0}));
    }
    // Damaged bytes in memory too.
    TLMXTransform t = Between("", adobe);
    // There is no file name to look for here, so only the exception type is checked.
    t.SourceProfileData = {1, 2, 3};
    TDibGraphic p = Pixels({{1, 2, 3}});
    EXPECT_THROW(t.Apply(p), EEnvisionError);
}

TEST_F(LmxTest, AgreesWithImageMagickOnARamp) {
    if (!testing::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    std::vector<Rgb> ramp;
    // 52 colours, with red rising and green falling. Blue climbs three times as fast and wraps: v
    // = 90 gives 270 & 255 = 14.
    for (int v = 0; v < 256; v += 5) ramp.push_back({v, 255 - v, (v * 3) & 255});
    // A binary PPM of the ramp.
    std::string ppm = "P6\n" + std::to_string(ramp.size()) + " 1\n255\n";
    for (const Rgb& c : ramp) ppm += char(c.r), ppm += char(c.g), ppm += char(c.b);
    const std::string in = dir.file("ramp.ppm"), out = dir.file("out.ppm");
    WriteFileAtomic(in, ppm.data(), ppm.size());
    int status = 0;
    testing::RunCommand(
        "convert '" + in + "' -intent Relative -profile '" + srgb + "' -profile '" + adobe + "' '" + out + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> judged = ReadAll(out);
    ASSERT_GE(judged.size(), ramp.size() * 3);
    // The header ImageMagick writes may differ in length, so the pixels are counted back from the
    // end: 52 * 3 = 156 bytes.
    const uint8_t* theirs = judged.data() + judged.size() - ramp.size() * 3;
    TLMXTransform t = Between(srgb, adobe);
    TDibGraphic p = Pixels(ramp);
    t.Apply(p);
    for (size_t i = 0; i < ramp.size(); ++i) {
        const Rgb ours = At(p, int(i), 0);
        // Two levels of tolerance allow for different rounding in the two programs.
        EXPECT_NEAR(ours.r, theirs[3 * i], 2) << ramp[i];
        EXPECT_NEAR(ours.g, theirs[3 * i + 1], 2) << ramp[i];
        EXPECT_NEAR(ours.b, theirs[3 * i + 2], 2) << ramp[i];
    }
}

TEST_F(LmxTest, ExtractsTheEmbeddedProfile) {
    if (!testing::HaveProgram("convert") || !testing::HaveProgram("exiftool"))
        GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    const std::string tagged = dir.file("tagged.jpg"), plain = dir.file("plain.jpg");
    int status = 0;
    testing::RunCommand("convert -size 8x8 xc:red -profile '" + adobe + "' '" + tagged + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    testing::RunCommand("convert -size 8x8 xc:red -strip '" + plain + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    const std::string extracted = dir.file("out.icc");
    ASSERT_TRUE(ExtractEmbeddedProfile(tagged, extracted));
    // The string carries binary data here; it is compared by its length, so zero bytes do not cut
    // it short.
    const std::string judge = testing::RunCommand("exiftool -b -ICC_Profile '" + tagged + "'", &status);
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> ours = ReadAll(extracted);
    EXPECT_EQ(ours, std::vector<uint8_t>(judge.begin(), judge.end()));
    // A JPEG without a profile and a missing file both give false rather than an exception.
    EXPECT_FALSE(ExtractEmbeddedProfile(plain, dir.file("none.icc")));
    EXPECT_FALSE(ExtractEmbeddedProfile(dir.file("missing.jpg"), dir.file("none.icc")));
}

// A profile larger than one JPEG segment is split over several APP2 chunks; the extract joins them.
TEST_F(LmxTest, ExtractsAProfileSpreadOverSeveralSegments) {
    if (!testing::HaveProgram("convert") || !testing::HaveProgram("exiftool"))
        GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    // 45000 entries of 2 bytes make 90000 bytes, while a JPEG segment holds less than 65536.
    std::vector<cmsUInt16Number> table(45000);
    // An even ramp from 0 to 65535: dividing by size - 1 makes the last entry exactly 65535.
    for (size_t i = 0; i < table.size(); ++i) table[i] = cmsUInt16Number(i * 65535 / (table.size() - 1));
    cmsToneCurve* curve = cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(table.size()), table.data());
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsCIExyY d65{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    const std::string big = dir.file("big.icc");
    Save(cmsCreateRGBProfile(&d65, &primaries, curves), big);
    cmsFreeToneCurve(curve);
    ASSERT_GT(ReadAll(big).size(), 70000u);
    const std::string tagged = dir.file("big.jpg");
    int status = 0;
    testing::RunCommand("convert -size 8x8 xc:red -profile '" + big + "' '" + tagged + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    const std::string judge = testing::RunCommand("exiftool -b -ICC_Profile '" + tagged + "'", &status);
    ASSERT_EQ(status, 0);
    // The judge must have joined the chunks as well, or two results cut at the same place would
    // agree.
    ASSERT_GT(judge.size(), 70000u);
    const std::string extracted = dir.file("big-out.icc");
    ASSERT_TRUE(ExtractEmbeddedProfile(tagged, extracted));
    EXPECT_EQ(ReadAll(extracted), std::vector<uint8_t>(judge.begin(), judge.end()));
}

}  // namespace
}  // namespace vx
