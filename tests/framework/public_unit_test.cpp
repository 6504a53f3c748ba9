/*
 * Covers the start-up code and shared helpers: version text, the list of picture extensions, the
 * choice of language, built-in resources and the InitPublic and DonePublic pair. Most of it works
 * on state that belongs to the whole process, such as the graphic registry, the locale folder and
 * the current language. The tests therefore reset what they touch and keep stored settings inside
 * a SettingsSandbox.
 */
#include "framework/public_unit.h"

#include <gtest/gtest.h>

#include <QImage>

#include "framework/settings_store.h"
#include "framework/translation.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/graphics/graphic_registry.h"
#include "testing/catalogue.h"
#include "testing/settings_sandbox.h"

namespace vx {
namespace {

using testing::SettingsSandbox;

TEST(Versions, BuildZeroIsLeftOut) {
    EXPECT_EQ(FormatVersion(1, 2, 3, 0), "1.2.3");
    EXPECT_EQ(FormatVersion(1, 2, 3, 4), "1.2.3.4");
    uint16_t a, b, c, d;
    // The four variables are not initialised, so the call has to write all of them even when a
    // file has no version. The zeros then show as "0.0.0", because a build of 0 is left out.
    GetFileVersion("/bin/sh", a, b, c, d);  // no version resource
    EXPECT_EQ(FormatVersion(a, b, c, d), "0.0.0");
    EXPECT_NE(GetAppVersion(), "0.0.0");  // the build's version
}

TEST(GraphicExtensions, EachExtensionOnceInRegistryOrder) {
    ResetGraphicRegistry();
    RegisterGraphicFormat("jpg", "JPEG", NewGraphic<TJpegGraphic>);
    RegisterGraphicFormat("png", "PNG", NewGraphic<TJpegGraphic>);
    RegisterGraphicFormat("JPEG", "JPEG", NewGraphic<TJpegGraphic>);
    // Differs from the first entry by case only, so it adds nothing, even with another
    // description. "JPEG" stays, since the extension counts and not the graphic class.
    RegisterGraphicFormat("Jpg", "another class for the same extension", NewGraphic<TJpegGraphic>);
    BuildGraphicExtList();
    EXPECT_EQ(GraphicExtensions().Strings(), (std::vector<std::string>{".JPG", ".PNG", ".JPEG"}));
    // Empties the registry again, so that later tests do not meet these entries.
    ResetGraphicRegistry();
}

TEST(InitLanguage, FirstStartChoosesAndStoresTheLanguage) {
    testing::TempDir dir;
    const auto locale = dir.path() / "locale";
    SetLocaleFolder(locale.string());
    struct Case {
        std::vector<std::string> Installed;
        const char* Stored;  // nullptr: none
        const char* Expected;
    };
    // A stored language wins if it is acceptable. Otherwise a single installed catalogue is
    // chosen, and with none or with several the result is "en".
    const Case cases[] = {
        {{}, nullptr, "en"},
        {{"de"}, nullptr, "de"},
        {{"de", "fr"}, nullptr, "en"},
        {{"de", "fr"}, "fr", "fr"},
        {{"de"}, "../../etc", "de"},  // only a language code is accepted
    };
    for (const auto& c : cases) {
        // Without this, catalogues of the case before would still count as installed.
        std::filesystem::remove_all(locale);
        for (const auto& lang : c.Installed) testing::WriteCatalogue(locale, lang, {{"Yes", "Ja"}});
        // A new sandbox for each case keeps the language stored by one from deciding the next. The
        // keys follow at once, because they determine where the value is written and read.
        SettingsSandbox sandbox;
        SetCompanyKey("Sondrel");
        SetApplicationKey("QVB");
        if (c.Stored) WriteRegistryValue("", "Language", Variant(c.Stored));
        InitLanguage();
        EXPECT_EQ(CurrentLanguage(), c.Expected);
        // The choice is stored even when it is the default, and it replaces a stored value that
        // was not accepted.
        EXPECT_EQ(VarToStr(ReadRegistryValue("", "Language", Variant())), c.Expected);
    }
    // The language outlives this test, so it is set back to English.
    UseLanguage("en");
}

TEST(Resources, SampleImageAndPlainNamesOnly) {
    TJpegGraphic picture;
    LoadSampleImage(&picture);
    EXPECT_EQ(picture.Width(), 320);
    EXPECT_EQ(picture.Height(), 240);
    // A null target must be accepted and ignored.
    LoadSampleImage(nullptr);
    TMemoryStream stream;
    stream.WriteBuffer("xy", 2);
    LoadResourceToStream("RESOURCEFILE", "BITMAP", &stream);
    // More than the two bytes written before shows that data arrived, and position 0 means a
    // caller can read at once.
    EXPECT_GT(stream.Size(), 2);
    EXPECT_EQ(stream.Position(), 0);
    TMemoryStream none;
    // A path, an empty name, a lone dot and an unknown name are all treated as missing. Loading
    // them raises nothing and writes nothing, so the stream is still empty after four attempts.
    for (const char* bad : {"../resources/FOLDER", "", ".", "MISSING"}) {
        EXPECT_FALSE(ResourceExists(bad)) << bad;
        LoadResourceToStream(bad, "BINARY", &none);
    }
    EXPECT_EQ(none.Size(), 0);
    LoadResourceToStream("FOLDER", "BITMAP", nullptr);
}

TEST(InitPublic, SwitchesKeysLoadsPicturesAndWritesTipsBack) {
    SettingsSandbox sandbox;
    SetLocaleFolder(sandbox.dir().file("locale"));
    WriteRegistryValue("", "UseAlpha", Variant(0));  // under Tavrel\TVQ, before the shared start-up
    InitPublic();
    EXPECT_TRUE(PublicInitialized());
    EXPECT_EQ(GetCompanyKey(), "Sondrel");
    EXPECT_EQ(GetApplicationKey(), "QVB");
    EXPECT_EQ(AppVersion(), GetAppVersion());
    EXPECT_EQ(ComparisonNames().size(), 12u);
    EXPECT_EQ(CatalogThumbStorageLevel(), 3);
    EXPECT_TRUE(ShowTips());
    // Asserted because the next line dereferences the result; a missing picture would otherwise
    // crash the test.
    ASSERT_NE(PublicBitmap("RESOURCEFILE"), nullptr);
    EXPECT_EQ(PublicBitmap("RESOURCEFILE")->Width(), 16);
    EXPECT_FALSE(PublicBitmap("RESOURCEFILE")->Transparent());
    EXPECT_TRUE(PublicBitmap("FOLDER")->Transparent());
    ASSERT_NE(RegisteredCursor(31), nullptr);
    EXPECT_FALSE(RegisteredCursor(31)->Png.empty());
    EXPECT_EQ(CatalogDir(), ProgramFolder() + "/Catalog");  // the stored folder does not exist
    SetShowTips(false);
    // The changed setting is expected in storage after this call. Reading it with a default of
    // true means that a value which was never written would fail the check.
    DonePublic();
    EXPECT_FALSE(ReadRegistryValue("Tips", "Show", Variant(true)).AsBoolean());
    // The pictures are released as well, so pointers from PublicBitmap must not be kept beyond
    // DonePublic.
    EXPECT_EQ(PublicBitmap("FOLDER"), nullptr);
}

}  // namespace
}  // namespace vx
