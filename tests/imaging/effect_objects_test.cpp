// Effect kinds, their translated names and changes-picture flags, and the identities effect objects store.
#include "imaging/effect_objects.h"

#include <gtest/gtest.h>

#include "framework/translation.h"
#include "framework/xom_model.h"
#include "imaging/frame_design.h"
#include "imaging/image_detail.h"
#include "imaging/iptc_tags.h"
#include "testing/catalogue.h"

namespace vx {
namespace {

// Frees an object the test has already constructed. Holding it as TObject* lets one guard serve
// effect objects and lists alike.
struct Freed {
    TObject* p;
    ~Freed() { FreeObject(p); }
};

// Names are translated when BuildEffectTable runs and then stay fixed. The table is built in
// German and read after switching to English, so "Größe ändern" must still come back. Crop has no
// entry in the catalogue and keeps its English text.
TEST(EffectTable, NamesAreTranslatedOnceAtStart) {
    testing::TempDir dir;
    const auto locale = dir.path() / "locale";
    testing::WriteCatalogue(locale, "de", {{"Resize", "Größe ändern"}, {"Sharpen", "Schärfen"}});
    // Folder and language are program-wide settings, so they are remembered for restoring before
    // the test points them at its temporary catalogue.
    const std::string oldFolder = LocaleFolder();
    const std::string oldLanguage = CurrentLanguage();
    SetLocaleFolder(locale.string());
    ASSERT_TRUE(UseLanguage("de"));
    BuildEffectTable();
    UseLanguage("en");
    EXPECT_EQ(EffectNames(efResize), "Größe ändern");
    EXPECT_EQ(EffectNames(efSharpen), "Schärfen");
    EXPECT_EQ(EffectNames(efCrop), "Crop");

    // English is current at this point, so rebuilding replaces the German names. Without it the
    // expectations below, and later tests that read the table, would still see them.
    BuildEffectTable();
    SetLocaleFolder(oldFolder);
    UseLanguage(oldLanguage.empty() ? "en" : oldLanguage);
    EXPECT_EQ(EffectNames(efResize), "Resize");
    // The names as stored, including their oddities.
    EXPECT_EQ(EffectNames(efNone), "none");
    EXPECT_EQ(EffectNames(efRedate), "(Re)Date File");
    EXPECT_EQ(EffectNames(efSephia), "Sepia Duotone");
    EXPECT_EQ(EffectNames(efLMXColors), "Color Profile Conversion (ICC/ICM)");
    EXPECT_EQ(EffectNames(efFilmGrain), "Film Grain");
    // One identifier per table row. NameOf returns the enum's own spelling, "efCropToRatio9_16",
    // which is separate from the translated display name that EffectNames returns.
    EXPECT_EQ(EffectType().names.size(), size_t(kEffectCount));
    EXPECT_EQ(EffectType().NameOf(efCropToRatio9_16), "efCropToRatio9_16");
    for (int i = 0; i < kEffectCount; ++i) EXPECT_FALSE(EffectNames(TEffect(i)).empty()) << i;
    // A cast value past the table has no name.
    EXPECT_EQ(EffectNames(TEffect(57)), "");
    EXPECT_EQ(EffectNames(TEffect(255)), "");
}

// The flag follows from the kind on each SetEffect call. A new object holds efNone and already
// reports a change, so efNone counts as changing the picture.
TEST(EffectObject, TheSetterDerivesTheChangesPictureFlag) {
    BuildEffectTable();
    auto* e = Construct<TEffectObject>();
    Freed f{e};
    EXPECT_EQ(e->Effect(), efNone);
    EXPECT_TRUE(e->ChangesPicture());
    e->SetEffect(efRename);
    EXPECT_FALSE(e->ChangesPicture());
    e->SetEffect(efResize);
    EXPECT_TRUE(e->ChangesPicture());
    EXPECT_EQ(EffectDisplayName(*e), "Resize");
    for (int i = 0; i < kEffectCount; ++i) {
        e->SetEffect(TEffect(i));
        // Kinds 45 to 49 are the five that leave the picture alone; they are the rename, redate,
        // IPTC, XMP import and EXIF removal kinds listed in the next test. Inserting a kind before
        // them shifts this range.
        EXPECT_EQ(e->ChangesPicture(), i < 45 || i > 49) << i;
    }
    // The setter accepts a cast past the table, and the display name is then empty.
    e->SetEffect(TEffect(57));
    EXPECT_EQ(EffectDisplayName(*e), "");
    // These defaults are read after the loop has set each kind in turn, so they also show that
    // changing the kind leaves the other properties alone.
    EXPECT_EQ(e->Color, clNone);
    EXPECT_EQ(e->WindDirection, wdCenter);
    EXPECT_EQ(e->CropRect, TRect{});
}

// One changing effect is enough to make the answer true, wherever it stands in the list; an empty
// list gives false. The five file-only kinds together stay false, and adding efSharpen turns the
// same list true.
TEST(EffectObjects, AnyEffectChangesPicture) {
    struct Case {
        std::vector<TEffect> kinds;
        bool any;
    } cases[] = {
        {{}, false},
        {{efRename, efRedate, efIPTC, efImportXMP, efRemoveExif}, false},
        {{efRemoveExif}, false},
        {{efRename, efRedate, efIPTC, efImportXMP, efRemoveExif, efSharpen}, true},
        {{efConvertFile, efRename}, true},
        {{efNone}, true},
    };
    for (const Case& c : cases) {
        auto* list = Construct<TEffectObjects>("Effects", 0, nullptr);
        Freed f{list};
        // Going through SetEffect matters, because that is where the flag the list asks for is
        // derived.
        for (TEffect k : c.kinds) list->AddObject()->SetEffect(k);
        EXPECT_EQ(list->AnyEffectChangesPicture(), c.any) << c.kinds.size();
    }
}

// Two objects are compared because one could not tell a fixed identity from one generated at
// construction. The effects themselves differ, while the sub-objects below carry the same literal
// in both.
TEST(EffectObject, SubObjectsCarryFixedIdentities) {
    auto* a = Construct<TEffectObject>();
    auto* b = Construct<TEffectObject>();
    Freed fa{a}, fb{b};
    EXPECT_NE(a->GUID(), b->GUID());
    for (TEffectObject* e : {a, b}) {
        EXPECT_EQ(e->ResizeSettings->GUID(), "{6FF64657-C2C1-4409-9BC1-AF9F30F771FA}");
        EXPECT_EQ(e->AutoLevelColors->GUID(), "{67964E05-C340-4C96-972E-AFA721E3F07E}");
        EXPECT_EQ(e->SaveSettings->GUID(), "{24670E92-719F-4BEC-96A1-8701CDCF9382}");
        EXPECT_EQ(e->SaveSettings->ICMSettings->GUID(), "{55453BAF-F902-49AD-8FBD-E2583873B6B2}");
        EXPECT_EQ(e->LMXSettings->GUID(), "{D6E5ADC3-58C5-4ABF-A944-AFA1F1789529}");
        // The design shares its identity with its layer and caption lists.
        for (const std::string& guid : {e->EffectFrameDesign->GUID(), e->EffectFrameDesign->Framers()->GUID(),
                                        e->EffectFrameDesign->Captions()->GUID()})
            EXPECT_EQ(guid, "{BA41E34B-FCE8-4F9A-A8DA-D1A8149F2266}");
        // The tag list inside Properties has an identity of its own, unlike the frame design,
        // whose lists repeat the identity of the design.
        EXPECT_EQ(e->Properties->GUID(), "{0537F449-D84D-40F0-B0C2-9F56B0D34687}");
        EXPECT_EQ(e->Properties->IPTCTags->GUID(), "{465A967E-5ADB-45DA-9843-ABE6BC3F651E}");
    }
    // Settings that need no fixed identity get their own.
    EXPECT_NE(a->RenameSettings->GUID(), b->RenameSettings->GUID());
}

}  // namespace
}  // namespace vx
