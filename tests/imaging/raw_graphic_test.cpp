// Camera RAW files: preview paths, settings, the converter call with stand-in modules, and the real module on
// a small DNG written here.
#include "imaging/raw_graphic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/file_functions.h"
#include "framework/settings_store.h"
#include "imaging/dng_writer.h"
#include "imaging/image_item_fixture.h"
#include "metadata/tiff_builder.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/codecs/tiff_graphic.h"
#include "platform/graphics/graphic_registry.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::ImageItemTest;
using testing::NewItem;

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read straight away.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A missing file gives no lines, so an empty result also means that the converter was never
// called.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The part of a log line after the two paths.
std::string Arguments(const std::string& line) {
    // The fake module logs "input|output|numbers", so the numbers follow the last bar.
    return line.substr(line.rfind('|') + 1);
}

// Conversions write their PPM to this folder, so a file found here after a load was left behind.
bool TempFolderHasPpm() {
    for (const auto& e : fs::directory_iterator(GetTempFolder()))
        if (e.path().extension() == ".ppm") return true;
    return false;
}

// Starts from default settings, applies the change and returns the text form that the tests store
// in the registry. The model is freed here, and the text outlives it.
std::string SettingsText(const std::function<void(TRawSettings&)>& change) {
    auto* m = Construct<TRawSettingsModel>();
    change(*m->Settings);
    const std::string text = m->GetAsText();
    FreeObject(m);
    return text;
}

// A two-page TIFF: a 40 x 30 page, then a 64 x 48 one.
void WriteTwoPageTiff(const std::string& path, int lastWidth = 64, int lastHeight = 48) {
    // The "tiff:" prefix fixes the format whatever the extension, which lets callers write a TIFF
    // structure under names such as h.NEF or m.DNG.
    int status = 0;
    testing::RunCommand("convert -size 40x30 xc:red -size " + std::to_string(lastWidth) + "x" +
                            std::to_string(lastHeight) + " xc:blue tiff:'" + path + "'",
                        &status);
    ASSERT_EQ(status, 0);
}

// TearDown unregisters by this list, so an extension missing here would stay registered for later
// tests.
constexpr const char* kRawExtensions[] = {"CRW", "CR2", "NEF", "PEF", "RAW", "X3F",
                                          "MRW", "ORF", "DNG", "RAF", "DCR", "SRF"};

class RawTest : public ImageItemTest {
protected:
    // The order matters: RAW formats are registered only when a converter has been found, so
    // UseModule has to run before RegisterGraphicFormats.
    void SetUp() override {
        ImageItemTest::SetUp();
        setenv("VX_FAKE_RAW_LOG", log.c_str(), 1);
        unsetenv("VX_FAKE_RAW_RESULT");
        UseModule(VX_FAKE_RAWCONV);
        RegisterGraphicFormats();  // now with the RAW rows
    }
    void TearDown() override {
        unsetenv("VX_FAKE_RAW_LOG");
        unsetenv("VX_FAKE_RAW_RESULT");
        // The converter's path is global state. Searching a folder that does not exist clears it,
        // so the next test does not inherit a module from this one.
        FindRawConverter(File("no-such-folder"));
        for (const char* ext : kRawExtensions) UnregisterGraphicFormat(ext);
        ImageItemTest::TearDown();
    }
    // The module as the program folder's converter.
    void UseModule(const std::string& module) {
        fs::create_directories(program + "/Tools/raw");
        fs::copy_file(module, program + "/Tools/raw/dcraw.so", fs::copy_options::overwrite_existing);
        FindRawConverter(program);
    }
    // Four meaningless bytes. The picture size the tests see, 6 pixels wide or 3 at half size,
    // comes from the fake module and not from the file.
    std::string Raw(const std::string& name) {
        const std::string path = File(name);
        WriteFile(path, {1, 2, 3, 4});
        return path;
    }
    const std::string program = File("program");
    const std::string log = File("raw.log");
};

TEST_F(RawTest, TheTwelveArgumentsGoInTheirOrder) {
    // Settings are stored per extension. The two sets differ in each of the five switches, so a
    // swapped pair of arguments would show in at least one of the log lines.
    WriteRegistryValue("Raw\\.MRW", "Settings", Variant(SettingsText([](TRawSettings& s) {
                           s.AhdInterpolation = true, s.QuickInterpolation = false, s.HalfSize = false;
                           s.AutoWB = false, s.CustomWB = true;
                           s.Gamma = 0.45f, s.Brightness = 1.5f, s.RedScale = 1.25f, s.GreenScale = 0.75f;
                           s.BlueScale = 2.0f;
                       })));
    WriteRegistryValue("Raw\\.ORF", "Settings", Variant(SettingsText([](TRawSettings& s) {
                           s.AhdInterpolation = true, s.QuickInterpolation = true, s.HalfSize = true;
                           s.AutoWB = true, s.CustomWB = false;
                       })));
    // The second name is in lower case on purpose: it must still find the settings stored under
    // .ORF.
    const std::string mrw = Raw("a.MRW"), orf = Raw("b.orf");
    TRawGraphic g;
    g.LoadFromFile(mrw);
    EXPECT_EQ(g.Width(), 6);
    EXPECT_EQ(g.PixelColor(2, 2), ColorToPacked(RGB(200, 100, 50)));
    TRawGraphic h;
    h.LoadFromFile(orf);
    EXPECT_EQ(h.Width(), 3);
    const auto lines = Lines(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, mrw.size() + 1), mrw + "|");
    // After the two paths come AHD, half size, AutoWB, CustomWB and quick, then gamma, brightness
    // and the red, green and blue scales. Two paths and ten numbers make the twelve.
    EXPECT_EQ(Arguments(lines[0]), "1 0 0 1 0 0.45 1.5 1.25 0.75 2");
    // AHD under Quick is off
    EXPECT_EQ(Arguments(lines[1]), "0 1 1 0 1 0.7 1 1 1 1");
    // the output lay in the private temporary folder and is gone
    const std::string out = lines[0].substr(mrw.size() + 1, lines[0].rfind('|') - mrw.size() - 1);
    EXPECT_EQ(out.rfind(GetTempFolder(), 0), 0u) << out;
    EXPECT_EQ(out.substr(out.size() - 4), ".ppm");
    // The name is 32 characters plus the 4 of ".ppm", placed directly after the folder's path.
    EXPECT_EQ(out.size(), GetTempFolder().size() + 32 + 4);
    EXPECT_FALSE(TempFolderHasPpm());
}

TEST_F(RawTest, ASidecarWinsOverTheExtensionsSettings) {
    WriteRegistryValue("Raw\\.MRW", "Settings", Variant(SettingsText([](TRawSettings& s) { s.Gamma = 0.45f; })));
    const std::string raw = Raw("c.MRW");
    auto* sidecar = Construct<TRawSettingsModel>();
    sidecar->Settings->Gamma = 0.3f;
    // The sidecar has the RAW file's base name with its own extension. Its gamma of 0.3 must win
    // over the 0.45 in the registry.
    sidecar->SaveModelToFile(File("c.ZQRAW"), true);
    FreeObject(sidecar);
    TRawGraphic g;
    g.LoadFromFile(raw);
    const auto lines = Lines(log);
    ASSERT_EQ(lines.size(), 1u);
    // Apart from the gamma these are the defaults: AHD on, full size, both white balance switches
    // on, quick off.
    EXPECT_EQ(Arguments(lines[0]), "1 0 1 1 0 0.3 1 1 1 1");
}

// The settings' development after the conversion: here a brightening, and a levels step that leaves a flat
// picture flat.
TEST_F(RawTest, TheConvertedPictureIsDevelopedByItsSettings) {
    WriteRegistryValue("Raw\\.MRW", "Settings", Variant(SettingsText([](TRawSettings& s) { s.AfterBrightness = 40; })));
    TRawGraphic g;
    g.LoadFromFile(Raw("dev.MRW"));
    const TColor c = PackedToColor(g.PixelColor(1, 1));
    // The fake module delivers (200, 100, 50), so a brightening must raise all three channels.
    EXPECT_GT(GetRValue(c), 200);
    EXPECT_GT(GetGValue(c), 100);
    EXPECT_GT(GetBValue(c), 50);
    EXPECT_EQ(g.PixelColor(1, 1), g.PixelColor(5, 3));
}

TEST_F(RawTest, ConverterHalfSizeForcesHalfSize) {
    TRawGraphic g;
    g.ConverterHalfSize = true;
    g.LoadFromFile(Raw("d.MRW"));
    EXPECT_EQ(g.Width(), 3);
    // The second number is half size. It is 1 although the settings leave it off, and the other
    // switches keep their defaults.
    EXPECT_EQ(Arguments(Lines(log).at(0)), "1 1 1 1 0 0.7 1 1 1 1");
}

// Each failure of the converter: its message (or none), no picture, no PPM left behind.
TEST_F(RawTest, ConverterFailures) {
    const std::string raw = Raw("e.MRW");
    const std::string junk = File("junk.so");
    // Not a shared library, so loading it fails. That case is quiet: no exception, just an empty
    // picture.
    WriteFile(junk, {'n', 'o', 't', ' ', 'E', 'L', 'F'});
    struct Case {
        const char* name;
        std::string module;
        const char* result;
        const char* message;  // nullptr: no exception
    } cases[] = {
        {"result 1", VX_FAKE_RAWCONV, "1", "Error while converting RAW file."},
        {"no entry point", VX_FAKE_RAWCONV_NO_ENTRY, nullptr, "An error occured"},
        {"unloadable", junk, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        UseModule(c.module);
        // The variable stays set for the whole process, so a case without a result has to remove
        // it, or it would inherit the previous failure code.
        if (c.result) setenv("VX_FAKE_RAW_RESULT", c.result, 1);
        else unsetenv("VX_FAKE_RAW_RESULT");
        TRawGraphic g;
        try {
            g.LoadFromFile(raw);
            // Getting here means nothing was thrown, which is right only for a case without a
            // message.
            EXPECT_EQ(c.message, nullptr) << c.name;
        } catch (const Exception& e) {
            ASSERT_NE(c.message, nullptr) << c.name;
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
        EXPECT_TRUE(g.Empty()) << c.name;
        EXPECT_FALSE(TempFolderHasPpm()) << c.name;
        // the item's loader shows the size placeholder
        auto item = NewItem(raw);
        // Going through the item, the same failures must not throw; the placeholder takes their
        // place.
        item->LoadImageAutoRotate(false, false);
        EXPECT_EQ(item->PlaceholderReason(), "invalid size") << c.name;
    }
}

TEST_F(RawTest, TheConverterIsLookedForInTwoPlaces) {
    fs::remove(program + "/Tools/raw/dcraw.so");
    // The path found earlier is remembered, so the search must be repeated after the file is
    // removed.
    FindRawConverter(program);
    EXPECT_FALSE(RawConverterAvailable());
    TRawGraphic g;
    try {
        g.LoadFromFile(Raw("f.MRW"));
        ADD_FAILURE() << "loaded without a converter";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Can not locate the RAW converter. Please re-install this software.");
    }
    // SetUp has already registered the RAW formats. The registry is emptied and rebuilt to show
    // that they are left out when no converter is found.
    ResetGraphicRegistry();
    RegisterBuiltinGraphicFormats();
    RegisterGraphicFormats();
    EXPECT_FALSE(IsGraphicFormatRegistered("NEF"));

    // The second place is the program folder itself, tried when Tools/raw has no module.
    fs::copy_file(VX_FAKE_RAWCONV, program + "/dcraw.so");
    FindRawConverter(program);
    EXPECT_EQ(RawConverterPath(), program + "/dcraw.so");
    RegisterGraphicFormats();
    for (const char* ext : kRawExtensions) EXPECT_TRUE(IsGraphicFormatRegistered(ext)) << ext;
    auto item = NewItem(Raw("g.MRW"));
    item->LoadImageAutoRotate(false, false);
    EXPECT_EQ(item->Picture()->ClassName(), "TRawGraphic");
    EXPECT_EQ(item->Picture()->Width(), 6);
    // the first place wins when both are there
    UseModule(VX_FAKE_RAWCONV_NO_ENTRY);
    // The module now in Tools/raw has no entry point, yet it is chosen: the search goes by the
    // file being there, not by whether it works.
    EXPECT_EQ(RawConverterPath(), program + "/Tools/raw/dcraw.so");
}

TEST_F(RawTest, PreviewsByExtension) {
    // a NEF shows the last page of its TIFF structure, without converting
    const std::string nef = File("h.NEF");
    WriteTwoPageTiff(nef);
    TRawGraphic g;
    g.Preview = true;
    g.LoadFromFile(nef);
    // 64 is the width of the last page; the first is 40 wide.
    EXPECT_EQ(g.Width(), 64);

    // a CR2 shows its EXIF thumbnail
    testing::TiffBytes b(false);
    const std::vector<uint8_t> thumb = EncodeJpeg(testing::Gradient(48, 32));
    // The thumbnail's offset is known only once the structure has been built. Tags 256 and 257
    // hold the size, 259 the compression, and 513 and 514 the offset and length of the JPEG.
    auto dirs = [&](uint32_t at) {
        return std::vector<testing::TDir>{
            testing::TDir{{b.Long(256, 8), b.Long(257, 8)}, 1},
            testing::TDir{{b.Short(259, {6}), b.Long(513, at), b.Long(514, static_cast<uint32_t>(thumb.size()))}}};
    };
    std::vector<uint8_t> cr2 = b.Build(dirs(0));
    // Builds twice: first with offset 0 to learn the length, then with that length as the offset.
    // The length does not change, because the offset takes the same space whatever its value.
    cr2 = b.Build(dirs(static_cast<uint32_t>(cr2.size())));
    cr2.insert(cr2.end(), thumb.begin(), thumb.end());
    WriteFile(File("i.CR2"), cr2);
    TRawGraphic c;
    c.Preview = true;
    c.LoadFromFile(File("i.CR2"));
    EXPECT_EQ(c.Width(), 48);

    // a CRW takes any embedded JPEG
    std::vector<uint8_t> crw(100, 0);
    crw.insert(crw.end(), thumb.begin(), thumb.end());
    WriteFile(File("j.CRW"), crw);
    TRawGraphic w;
    w.Preview = true;
    w.LoadFromFile(File("j.CRW"));
    EXPECT_EQ(w.Width(), 48);
    // An empty log proves that the three previews came from the files themselves.
    EXPECT_TRUE(Lines(log).empty());

    // an MRW has no preview: it converts; so does an X3F on the half-size path
    for (const char* name : {"k.MRW", "l.X3F"}) {
        TRawGraphic m;
        m.Preview = true;
        m.HalfSizePreview = std::string(name) == "l.X3F";
        m.LoadFromFile(Raw(name));
        // 6 and not 3: HalfSizePreview concerns the choice of preview and does not ask the
        // converter for half size.
        EXPECT_EQ(m.Width(), 6) << name;
    }
    EXPECT_EQ(Lines(log).size(), 2u);
}

// On the half-size path the small thumbnail page of a DNG is no photo, and a failed scan leaves nothing behind.
TEST_F(RawTest, HalfSizePreviewNeedsAPreviewAboveTheMinimum) {
    const std::string small = File("m.DNG"), big = File("n.DNG");
    WriteTwoPageTiff(small, 256, 171);
    WriteTwoPageTiff(big, 600, 400);
    // Ten filler bytes, then a 160 x 120 JPEG, too small to count as a preview on this path.
    std::vector<uint8_t> nef(10, 0);
    const std::vector<uint8_t> thumb = EncodeJpeg(testing::Gradient(160, 120));
    nef.insert(nef.end(), thumb.begin(), thumb.end());
    WriteFile(File("o.PEF"), nef);
    struct Case {
        std::string path;
        int width;
    } cases[] = {{small, 6}, {big, 600}, {File("o.PEF"), 6}};
    for (const Case& c : cases) {
        auto item = NewItem(c.path);
        // The second argument selects the half-size path; elsewhere the first one asks for the
        // preview.
        item->LoadImageAutoRotate(false, true);
        EXPECT_EQ(item->Picture()->Width(), c.width) << c.path;
    }
    // The two files with small previews were converted, and the 600-pixel page was used as it is.
    EXPECT_EQ(Lines(log).size(), 2u);
}

TEST_F(RawTest, TheItemCarriesTheConverterHalfSizeFlag) {
    auto item = NewItem(Raw("p.MRW"));
    item->LoadImageAutoRotate(false, false);
    auto* raw = dynamic_cast<TRawGraphic*>(item->Picture());
    ASSERT_NE(raw, nullptr);
    // Set on the loaded picture, not on the item. The item must carry it over to the picture it
    // creates on the next load.
    raw->ConverterHalfSize = true;
    item->UnloadImage();
    item->LoadImageAutoRotate(true, false);
    // Fetched again, because the earlier pointer belonged to the picture that was unloaded.
    raw = dynamic_cast<TRawGraphic*>(item->Picture());
    ASSERT_NE(raw, nullptr);
    EXPECT_TRUE(raw->ConverterHalfSize);
    EXPECT_TRUE(raw->Preview);
    // An MRW has no preview, so it is converted, and the flag that was carried over halves the 6
    // pixels to 3.
    EXPECT_EQ(raw->Width(), 3);
    EXPECT_TRUE(item->IsRawExtension());
}

// ---- the real module

TEST_F(RawTest, TheRealModuleConvertsADngAsDcrawEmuDoes) {
    // Replaces the fake module that SetUp installed.
    UseModule(VX_RAWCONV);
    const std::string dng = File("q.dng");
    ASSERT_TRUE(testing::WriteDng(dng));
    auto* model = Construct<TRawSettingsModel>();
    TRawSettings& s = *model->Settings;
    for (bool half : {false, true}) {
        for (int run = 0; run < 3; ++run) {  // loaded and unloaded each time
            TRawGraphic picture;
            picture.ConverterHalfSize = half;
            const std::string out = File("out.ppm");
            // Removes the output of the previous run, so a run that writes nothing cannot pass on
            // an old file.
            fs::remove(out);
            RunRawConverter(picture, dng, out, s);
            TPpmGraphic ppm;
            ppm.LoadFromFile(out);
            ASSERT_EQ(ppm.Width(), half ? 32 : 64);
            ASSERT_EQ(ppm.Height(), half ? 24 : 48);
            // Samples sit 4 pixels in from each side at mid-height. The test DNG must come out red
            // on the left and blue on the right, which would expose swapped channels or a mirrored
            // picture.
            const TColor left = PackedToColor(ppm.PixelColor(4, ppm.Height() / 2));
            const TColor right = PackedToColor(ppm.PixelColor(ppm.Width() - 5, ppm.Height() / 2));
            EXPECT_GT(GetRValue(left), GetBValue(left) + 50) << half;
            EXPECT_GT(GetBValue(right), GetRValue(right) + 50) << half;
            if (run == 0) {
                // dcraw_emu writes its result next to its input with ".ppm" appended, so it works
                // on a copy and its output cannot collide with ours.
                const std::string copy = File("emu.dng");
                fs::copy_file(dng, copy, fs::copy_options::overwrite_existing);
                int status = 0;
                // dcraw_emu takes the reciprocal of its gamma power
                char gamma[64];
                // 17 digits carry a double without loss. The default gamma of 0.7 becomes about
                // 1.42857.
                std::snprintf(gamma, sizeof gamma, "%.17g", 1.0 / static_cast<double>(s.Gamma));
                // The switches repeat the default settings: -q 3 is AHD, -a automatic and -w
                // camera white balance, -b 1 the brightness; -h is added for half size.
                testing::RunCommand(std::string("dcraw_emu -q 3 -a -w -g ") + gamma + " 0 -b 1 " + (half ? "-h " : "") +
                                        "'" + copy + "' 2>&1",
                                    &status);
                ASSERT_EQ(status, 0);
                // Compares whole files byte for byte, so the headers must agree too.
                EXPECT_EQ(testing::Bytes(out), testing::Bytes(copy + ".ppm")) << half;
            }
        }
    }
    FreeObject(model);
}

// A DNG's only page is sensor data the TIFF class cannot show: the preview path goes on to convert it.
TEST_F(RawTest, ADngWithoutAPreviewPageConverts) {
    UseModule(VX_RAWCONV);
    const std::string dng = File("t.dng");
    ASSERT_TRUE(testing::WriteDng(dng));
    TRawGraphic g;
    g.Preview = true;
    g.LoadFromFile(dng);
    // The full width of the sensor image: asking for a preview does not make the conversion half
    // size.
    EXPECT_EQ(g.Width(), 64);
    EXPECT_FALSE(TempFolderHasPpm());
}

// A sidecar's values are outside data: the module refuses nonsense rather than passing it to the library.
TEST_F(RawTest, TheRealModuleRefusesNonsenseSettings) {
    UseModule(VX_RAWCONV);
    const std::string dng = File("r.dng");
    ASSERT_TRUE(testing::WriteDng(dng));
    auto* model = Construct<TRawSettingsModel>();
    // Four bad values in five fields give 20 calls. NaN is false in ordered comparisons, so a
    // check written as "value <= 0" would let it through.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        for (float TRawSettings::*field : {&TRawSettings::Gamma, &TRawSettings::Brightness, &TRawSettings::RedScale,
                                           &TRawSettings::GreenScale, &TRawSettings::BlueScale}) {
            TRawSettings& s = *model->Settings;
            // Restores good values first, so that exactly one field is bad in each call.
            s.Gamma = 0.7f, s.Brightness = 1, s.RedScale = s.GreenScale = s.BlueScale = 1;
            s.*field = bad;
            TRawGraphic picture;
            EXPECT_THROW(RunRawConverter(picture, dng, File("bad.ppm"), s), Exception) << bad;
        }
    }
    FreeObject(model);
    // and a file that is no RAW
    TRawGraphic picture;
    // The old model ended with a NaN in it. Fresh defaults make sure that this refusal comes from
    // the file and not from the settings.
    auto* fresh = Construct<TRawSettingsModel>();
    EXPECT_THROW(RunRawConverter(picture, Raw("s.MRW"), File("bad.ppm"), *fresh->Settings), Exception);
    FreeObject(fresh);
}

}  // namespace
}  // namespace vx
