// The processor's hand-offs to the frame renderer and the watermarks: the same pixels as the renderer
// called directly, one step and one event.
#include <gtest/gtest.h>

#include "framework/public_unit.h"
#include "imaging/builtin_frames.h"
#include "imaging/captions.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/frame_render.h"
#include "imaging/image_item.h"
#include "imaging/watermarks.h"
#include "platform/codecs/format_table.h"
#include "platform/codecs/gif_graphic.h"
#include "processor_fixture.h"
#include "testing/settings_sandbox.h"

namespace vx {
namespace {

using testing::SamePixels;

// Takes over a pointer made by the caller, so that Construct can be given arguments, as the
// watermark and caption lists need. The object goes back through FreeObject when the scope ends.
template <class T>
struct Freed {
    T* p;
    ~Freed() { FreeObject(p); }
    T* operator->() const { return p; }
};

// Red follows x and green follows y; the pixel at (10, 20) is 70, 100, 128. Up to 256 pixels each
// way no two pixels share a colour, as 7 and 5 have no factor in common with 256, so a shift by a
// single pixel shows in a comparison.
TDibGraphic Pattern(int w, int h) {
    TDibGraphic p;
    p.NewImage(w, h, ifTrueColor);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.SetPixelColor(x, y, ColorToPacked(RGB(x * 7 % 256, y * 5 % 256, 128)));
    return p;
}

// The item becomes the owner of a copy, so an effect on it leaves the caller's picture as it was
// for later comparison.
void Give(TImageItem* item, const TDibGraphic& picture) {
    auto g = std::make_unique<TDibGraphic>();
    g->Assign(picture);
    item->SetPicture(std::move(g));
}

class ProcessorFramesTest : public ::testing::Test {
protected:
    // The graphic formats and the public unit are set up before the processor, and TearDown goes
    // the other way round. The sandbox is a member, so it exists before SetUp and outlasts
    // TearDown.
    void SetUp() override {
        RegisterBuiltinGraphicFormats();
        InitPublic();
        InitEffectProcessor();
        BuildEffectTable();
    }
    void TearDown() override {
        DoneEffectProcessor();
        DonePublic();
    }
    testing::SettingsSandbox sandbox;
};

TEST_F(ProcessorFramesTest, FrameGivesTheRenderersPicture) {
    Freed<TFrameDesign> design{Construct<TFrameDesign>()};
    BuildBuiltInFrameDesign(*design.p, 2);
    const TDibGraphic source = Pattern(160, 120);
    TBitmap direct;
    ApplyFrameDesign(*design.p, source, direct);

    Freed<TImageItem> item{Construct<TImageItem>()};
    Give(item.p, source);
    TEffectProcessor ep(nullptr, true);
    int applied = 0, progress = 0;
    ep.OnEffectApplied = [&](TImageItem*) { ++applied; };
    ep.OnProgress = [&](TImageTransform&, int) { ++progress; };
    ep.Frame(item.p, *design.p);
    EXPECT_TRUE(SamePixels(*item->Picture(), direct));
    // Guards the comparison above: if the design drew nothing, the two pictures would match even
    // with no frame applied.
    EXPECT_FALSE(SamePixels(*item->Picture(), source));
    EXPECT_GT(progress, 0);
    EXPECT_EQ(applied, 1);
    // The first step has index 0. This is an ASSERT because the next line reads that entry.
    ASSERT_EQ(ep.HistoryIndex, 0);
    EXPECT_EQ(ep.History()->GetItem(0)->ImageName(), "Frame");
}

TEST_F(ProcessorFramesTest, WatermarksAreDrawnInTurn) {
    TDibGraphic art;
    art.NewImage(4, 4, ifTrueColor);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) art.SetPixelColor(x, y, ColorToPacked(clRed));
    TGifGraphic gif;
    gif.Assign(art);
    TMemoryStream bytes;
    gif.SaveToStream(bytes);

    Freed<TImageWatermarks> list{Construct<TImageWatermarks>("w", 0, nullptr)};
    // Two marks of 4 by 4 in opposite corners of a 20 by 20 picture: with offsets of 0 they cover
    // pixels 0 to 3 and 16 to 19. Red at (0, 0) and at (19, 19) therefore proves that both were
    // drawn, not just the first or the last.
    for (TOffSetLocation where : {olUpperLeft, olLowerRight}) {
        TImageWatermark* w = list->AddObject();
        w->Resource()->SetExtension(".gif");
        w->Resource()->ResourceData().WriteBytes(bytes.Bytes());
        w->SetWatermarked(false);
        w->SetCaptionsPosition(where);
        w->SetCaptionOffsetX(0);
        w->SetCaptionOffsetY(0);
    }
    TDibGraphic direct = Pattern(20, 20);
    DrawWatermarks(*list.p, &direct);

    Freed<TImageItem> item{Construct<TImageItem>()};
    Give(item.p, Pattern(20, 20));
    TEffectProcessor ep(nullptr, true);
    int applied = 0;
    ep.OnEffectApplied = [&](TImageItem*) { ++applied; };
    ep.Watermark(item.p, *list.p);
    EXPECT_TRUE(SamePixels(*item->Picture(), direct));
    EXPECT_EQ(PackedToColor(item->Picture()->PixelColor(0, 0)), clRed);
    EXPECT_EQ(PackedToColor(item->Picture()->PixelColor(19, 19)), clRed);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(ep.History()->GetItem(0)->ImageName(), "Watermarks");

    // An empty list still counts as the step.
    Freed<TImageWatermarks> none{Construct<TImageWatermarks>("none", 0, nullptr)};
    // Nothing is drawn, yet the event count goes to 2 and the history index to 1, so a caller can
    // rely on one step for each call.
    ep.Watermark(item.p, *none.p);
    EXPECT_TRUE(SamePixels(*item->Picture(), direct));
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(ep.HistoryIndex, 1);
}

// A caption's macros are expanded for the item before it is drawn.
TEST_F(ProcessorFramesTest, CaptionsAreExpandedForTheItemAndDrawnInTurn) {
    auto caption = [](TImageCaptions& list, const std::string& text, TOffSetLocation where) {
        TImageCaption* c = list.AddObject();
        c->SetCaptionTextString(text);
        c->SetRelativityWidth(160);
        c->SetRelativityHeight(120);
        c->SetCaptionsColor(clRed);
        c->SetCaptionsPosition(where);
    };
    // The two lists differ only in the first text. For /photos/holiday.jpg the macro must give
    // "holiday", without folder and extension, to draw the same pixels. The second caption holds
    // no macro and shows that the drawing goes on past the first.
    Freed<TImageCaptions> macros{Construct<TImageCaptions>("m", 0, nullptr)};
    caption(*macros.p, "%FileName", olUpperLeft);
    caption(*macros.p, "x\nsecond", olLowerRight);
    Freed<TImageCaptions> plain{Construct<TImageCaptions>("p", 0, nullptr)};
    caption(*plain.p, "holiday", olUpperLeft);
    caption(*plain.p, "x\nsecond", olLowerRight);

    TDibGraphic direct = Pattern(160, 120);
    plain->DrawAll(&direct);
    Freed<TImageItem> item{Construct<TImageItem>()};
    item->SetFileName("/photos/holiday.jpg");
    Give(item.p, Pattern(160, 120));
    TEffectProcessor ep(nullptr, true);
    int applied = 0;
    ep.OnEffectApplied = [&](TImageItem*) { ++applied; };
    ep.Caption(item.p, *macros.p);
    EXPECT_TRUE(SamePixels(*item->Picture(), direct));
    EXPECT_FALSE(SamePixels(*item->Picture(), Pattern(160, 120)));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(ep.History()->GetItem(0)->ImageName(), "Caption Titles");
    // The list's own captions keep their templates.
    EXPECT_EQ(macros->GetItem(0)->CaptionText(), (std::vector<std::string>{"%FileName"}));
}

// What a macro puts into a caption is drawn as it is: a file name that reads like a macro or a block
// marker is neither expanded nor cut by a second pass over the expanded text.
TEST_F(ProcessorFramesTest, CaptionValuesAreNotExpandedAgain) {
    auto caption = [](TImageCaptions& list, const std::string& text) {
        TImageCaption* c = list.AddObject();
        c->SetCaptionTextString(text);
        c->SetRelativityWidth(160);
        c->SetRelativityHeight(120);
        c->SetCaptionsColor(clRed);
    };
    Freed<TImageCaptions> macros{Construct<TImageCaptions>("m", 0, nullptr)};
    caption(*macros.p, "%FileName");
    Freed<TImageCaptions> plain{Construct<TImageCaptions>("p", 0, nullptr)};
    // The reference has the file's name typed in as text and goes straight to DrawAll. If the
    // processor expanded its result again, %PersonalName would be looked up or the part at the
    // marker cut, and the pixels would differ.
    caption(*plain.p, "%PersonalName <_delete>cut");

    TDibGraphic direct = Pattern(160, 120);
    plain->DrawAll(&direct);
    Freed<TImageItem> item{Construct<TImageItem>()};
    item->SetFileName("/photos/%PersonalName <_delete>cut.jpg");
    Give(item.p, Pattern(160, 120));
    TEffectProcessor ep(nullptr, true);
    ep.Caption(item.p, *macros.p);
    EXPECT_TRUE(SamePixels(*item->Picture(), direct));
}

}  // namespace
}  // namespace vx
