/*
 * Checks that the shared handler is null outside its start and end, and that it begins with the
 * expected defaults.
 */
#include "app/macro_param_editor_handler.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(MacroParamEditorHandler, OneInstanceWithTheDefaultsLivesBetweenStartAndEnd) {
    // This holds only if no earlier test in the process left an instance behind.
    EXPECT_EQ(MacroParamEditorHandler(), nullptr);
    InitMacroParamEditorHandler();
    const TMacroParamEditorHandler* h = MacroParamEditorHandler();
    ASSERT_NE(h, nullptr);
    InitMacroParamEditorHandler();  // a second start makes no second instance
    EXPECT_EQ(MacroParamEditorHandler(), h);
    EXPECT_EQ(h->TargetComponent(), nullptr);
    EXPECT_TRUE(h->ShowAlternatives());
    EXPECT_EQ(h->Spacing(), 3);
    EXPECT_EQ(h->RightSpacing(), 20);
    EXPECT_TRUE(h->ShowLabels());
    EXPECT_EQ(h->LabelWidth(), 160);
    EXPECT_EQ(h->LabelPosition(), lpAuto);
    EXPECT_EQ(h->ExcludeParam(), nullptr);
    EXPECT_FALSE(h->OnEdited.Assigned());
    EXPECT_EQ(h->FirstPoint(), (TPoint{8, 5}));
    EXPECT_EQ(h->SecondPoint(), (TPoint{8, 5}));
    EXPECT_EQ(LabelPositionType().NameOf(lpTop), "lpTop");
    // One end is enough after two starts: the starts are not counted.
    DoneMacroParamEditorHandler();
    EXPECT_EQ(MacroParamEditorHandler(), nullptr);
}

}  // namespace
}  // namespace vx
