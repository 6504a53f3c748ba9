// The base editor frame: set up on creation, shows itself once, and is made from its registered name.
#include <gtest/gtest.h>

#include <QLabel>

#include "metadata/ui/macro_param_editor_frame.h"
#include "testing/qt_app.h"

namespace vx {
namespace {

// Overrides the virtual ShowEditor to count its calls, then hands on to the base so the frame
// still becomes visible. The inherited constructors let a factory build it from a bare parent
// pointer.
class TCountingFrame : public TMacroParamEditorFrame {
public:
    using TMacroParamEditorFrame::TMacroParamEditorFrame;
    void ShowEditor() override {
        ++shown;
        TMacroParamEditorFrame::ShowEditor();
    }
    int shown = 0;
};

TEST(MacroParamEditorFrame, TakesItsParentsLookAndShowsOnce) {
    testing::EnsureQApplication();
    QWidget parent;
    QFont font = parent.font();
    // The size is set on the parent before the frame exists, so an equal size on the frame shows
    // that it took the parent's font.
    font.setPointSize(23);
    parent.setFont(font);
    // Owned by its Qt parent, which deletes it when the stack object goes out of scope.
    TMacroParamEditorFrame* frame = new TMacroParamEditorFrame(&parent);
    EXPECT_EQ(frame->font().pointSize(), 23);
    EXPECT_EQ(frame->Param(), nullptr);
    EXPECT_FALSE(frame->autoFillBackground());
    auto* param = reinterpret_cast<TMacroParam*>(&parent);  // only stored, never touched
    frame->SetParam(param);
    EXPECT_EQ(frame->Param(), param);
    parent.show();
    // A child counts as visible only while its parent is, so the parent is shown first. Hiding the
    // frame afterwards leaves ShowEditor as the one call that can make it visible.
    frame->hide();
    frame->ShowEditor();
    EXPECT_TRUE(frame->isVisible());
    frame->ShowEditor();
    EXPECT_TRUE(frame->isVisible());
}

TEST(MacroParamEditorFrame, IsMadeByItsRegisteredName) {
    testing::EnsureQApplication();
    InitMacroParamEditorFrames();
    EXPECT_TRUE(IsEditorFrameClassRegistered("TMacroParamEditorFrame"));
    EXPECT_EQ(CreateEditorFrame("TNoSuchFrame", nullptr), nullptr);
    QWidget parent;
    // The all-lower-case spelling must find the class registered in mixed case.
    TMacroParamEditorFrame* base = CreateEditorFrame("tmacroparameditorframe", &parent);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->parentWidget(), &parent);

    RegisterEditorFrameClass("TCountingFrame", [](QWidget* p) { return new TCountingFrame(p); });
    auto* counting = dynamic_cast<TCountingFrame*>(CreateEditorFrame("TCountingFrame", &parent));
    ASSERT_NE(counting, nullptr);
    counting->ShowEditor();
    EXPECT_EQ(counting->shown, 1);
    UnregisterEditorFrameClass("TCountingFrame");
    EXPECT_FALSE(IsEditorFrameClassRegistered("TCountingFrame"));
    DoneMacroParamEditorFrames();
    EXPECT_FALSE(IsEditorFrameClassRegistered("TMacroParamEditorFrame"));
}

}  // namespace
}  // namespace vx
