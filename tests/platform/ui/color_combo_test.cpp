/*
 * Checks how TColorCombo ties its entries to colour values, first through SetSelected and then
 * through a user's choice. Choose imitates that choice by moving the index and emitting activated,
 * which can lead to OnChooseCustom and then OnChange. The vectors in the second test keep the
 * order of those callbacks, so a missing or extra call shows.
 */
#include "platform/ui/color_combo.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "testing/qt_app.h"

namespace vx {
namespace {

struct ColorComboTest : ::testing::Test {
    void SetUp() override { testing::EnsureQApplication(); }
    // As a user's choice of the entry arrives.
    static void Choose(TColorCombo& combo, int index) {
        combo.setCurrentIndex(index);
        emit combo.activated(index);
    }
};

TEST_F(ColorComboTest, SelectsStandardNoneAndCustomColours) {
    TColorCombo plain;
    TColorCombo withNone(nullptr, true);
    EXPECT_EQ(plain.count(), 17);  // "Custom..." and the sixteen
    EXPECT_EQ(withNone.count(), 18);
    struct Case {
        TColor color;
        const char* text;  // what the box shows
    };
    // The blue part sits in the high byte: 0x800000 is Navy, not maroon. A value outside the
    // sixteen, clAutoColor included, shows as "Custom..." yet Selected returns it unchanged.
    const Case cases[] = {{0x000000, "Black"}, {0x800000, "Navy"},      {0xFF00FF, "Fuchsia"},
                          {0xFFFFFF, "White"}, {0x123456, "Custom..."}, {clAutoColor, "Custom..."}};
    for (const Case& c : cases) {
        for (TColorCombo* combo : {&plain, &withNone}) {
            combo->SetSelected(c.color);
            EXPECT_EQ(combo->Selected(), c.color) << c.text;
            EXPECT_EQ(combo->currentText(), c.text);
        }
    }
    withNone.SetSelected(clNone);
    EXPECT_EQ(withNone.Selected(), clNone);
    EXPECT_EQ(withNone.currentText(), "None");
    plain.SetSelected(clNone);  // no such entry: nothing selected
    EXPECT_EQ(plain.currentIndex(), -1);
}

TEST_F(ColorComboTest, CustomChoiceAsksAndDecliningKeepsThePrevious) {
    TColorCombo combo(nullptr, true);
    std::vector<TColor> changes, asked;
    std::optional<TColor> answer;
    combo.OnChange = [&](TColor c) { changes.push_back(c); };
    combo.OnChooseCustom = [&](TColor current) {
        asked.push_back(current);
        return answer;
    };
    combo.SetSelected(0x0000FF);  // programmatic: no OnChange
    EXPECT_TRUE(changes.empty());
    // Choose has already moved the box to entry 0, so an empty answer must move it back to "Red".
    Choose(combo, 0);  // declined
    EXPECT_EQ(combo.Selected(), 0x0000FF);
    EXPECT_EQ(combo.currentText(), "Red");
    answer = 0x102030;
    Choose(combo, 0);
    EXPECT_EQ(combo.Selected(), 0x102030);
    answer = 0x00FF00;  // a standard colour from the dialog selects its own entry
    Choose(combo, 0);
    EXPECT_EQ(combo.currentText(), "Lime");
    Choose(combo, 1);
    // Entry 1 is "None" here and needs no dialog, so four choices ask three times. The declined
    // one is absent from changes.
    EXPECT_EQ(asked, (std::vector<TColor>{0x0000FF, 0x0000FF, 0x102030}));
    EXPECT_EQ(changes, (std::vector<TColor>{0x102030, 0x00FF00, clNone}));
}

}  // namespace
}  // namespace vx
