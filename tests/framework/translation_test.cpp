/*
 * Checks that UseLanguage swaps the catalogue behind _() and refuses malformed codes. The language
 * is shared state, so each group of lookups follows its own switch.
 */
#include "framework/translation.h"

#include <gtest/gtest.h>

#include "testing/catalogue.h"

namespace vx {
namespace {

TEST(Translation, CataloguesSwitchWithTheLanguage) {
    testing::TempDir dir;
    const auto locale = dir.path() / "locale";
    testing::WriteCatalogue(locale, "de", {{"Cancel", "Abbrechen"}, {"Info", "Hinweis"}});
    testing::WriteCatalogue(locale, "fr", {{"Cancel", "Annuler"}});
    // Shaped like a catalogue folder, but its name is no language code, so it must not be listed.
    std::filesystem::create_directories(locale / "xx-not-a-code" / "LC_MESSAGES");
    SetLocaleFolder(locale.string());
    EXPECT_EQ(InstalledLanguages(), (std::vector<std::string>{"de", "fr"}));

    ASSERT_TRUE(UseLanguage("de"));
    EXPECT_EQ(_("Cancel"), "Abbrechen");
    EXPECT_EQ(_("Info"), "Hinweis");
    EXPECT_EQ(_("Not in the catalogue"), "Not in the catalogue");
    // In gettext catalogues the empty text is the key of the header, which must not show up here.
    EXPECT_EQ(_(""), "");
    ASSERT_TRUE(UseLanguage("fr"));
    EXPECT_EQ(_("Cancel"), "Annuler");
    // Missing in French: the source text returns, not the German one used before.
    EXPECT_EQ(_("Info"), "Info");
    // English works without a catalogue.
    ASSERT_TRUE(UseLanguage("en"));
    EXPECT_EQ(_("Cancel"), "Cancel");
    EXPECT_EQ(CurrentLanguage(), "en");
}

TEST(Translation, OnlyLanguageCodesAreAccepted) {
    for (const char* good : {"de", "pt_BR", "sr@latin", "fil"}) EXPECT_TRUE(IsLanguageCode(good)) << good;
    for (const char* bad : {"", "../de", "de/..", "DE", "de_br", "d", "de:fr", "en US"})
        EXPECT_FALSE(IsLanguageCode(bad)) << bad;
    const std::string before = CurrentLanguage();
    EXPECT_FALSE(UseLanguage("../../etc"));
    EXPECT_EQ(CurrentLanguage(), before);
}

}  // namespace
}  // namespace vx
