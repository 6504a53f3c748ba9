/*
 * Checks that the picture steps used by the window give the same bytes as the effect processor.
 * Each case sends one generated source down two paths: straight through TLibraryPictureSteps, and
 * through TEffectProcessor on a TImageItem with resize settings filled in by hand. The two
 * pictures are then compared row by row. The last test covers loading, where a failure comes back
 * as a marked placeholder with a reason.
 */
#include "app/picture_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app_fixtures.h"
#include "imaging/effect_processor.h"
#include "imaging/image_item.h"
#include "imaging/settings_objects.h"
#include "platform/codecs/format_table.h"
#include "platform/persist/object.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// Size and format are compared first because the loop uses the height and row length of a for both
// pictures. With a smaller b it would read past the end of its rows.
bool SamePixels(const TDibGraphic& a, const TDibGraphic& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.ImageFormat() != b.ImageFormat()) return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), a.RowBytes()) != 0) return false;
    return true;
}

// The window resizes from its backup into a new picture; the result must be what the effect processor
// makes of the item with the window's resize settings.
TEST(PictureSteps, ResizeEqualsTheEffectProcessorsResize) {
    struct Case {
        int w, h;
        bool grey;
        int side, method;
    } cases[] = {
        {900, 600, false, 300, 1}, {600, 900, false, 300, 2},
        {500, 500, false, 120, 0}, {300, 200, false, 800, 1},  // small pictures grow
        {640, 427, true, 200, 1},                              // grey becomes colour when interpolated
        {640, 427, true, 200, 0},                              // and stays grey when not
        {7, 3, false, 10, 2},
    };
    TLibraryPictureSteps steps;
    TEffectProcessor processor;
    for (const Case& c : cases) {
        const TDibGraphic source = testing::PhotoLike(c.w, c.h, 9, c.grey);
        TDibGraphic mine;
        steps.Resize(source, mine, c.side, c.method);

        TImageItem* item = Construct<TImageItem>();
        // The item takes over the graphic it is given, so it gets a copy and source stays
        // available and unchanged.
        auto copy = std::make_unique<TDibGraphic>();
        copy->Assign(source);
        item->SetPicture(std::move(copy));
        TResizeSettings* s = Construct<TResizeSettings>();
        // Width and height form a square box and Proportional fits the picture inside it, so the
        // side limits the longer edge: 900x600 at 300 becomes 300x200.
        s->Width = s->Height = c.side;
        s->Proportional = true;
        // Method 0 leaves the interpolation settings as constructed, which also tests that those
        // defaults mean a plain resize.
        if (c.method != 0) {
            s->Interpolated = true;
            s->Filter = c.method == 1 ? ifLanczos3 : ifBSpline;
        }
        processor.Resize(item, s);
        EXPECT_TRUE(SamePixels(mine, *item->Picture()))
            << c.w << "x" << c.h << " to " << c.side << " method " << c.method << ": " << mine.Width() << "x"
            << mine.Height() << " vs " << item->Picture()->Width() << "x" << item->Picture()->Height();
        FreeObject(s);
        FreeObject(item);
    }
}

// Every method (and an unknown one, which resizes as "Smart") on landscape, portrait and square pictures,
// shrunk and enlarged, then sharpened as the window does: the same pixels, size, format and resolution as
// the effect processor's Resize and Sharpen(30) on the item.
TEST(PictureSteps, ResizeAndSharpenEqualTheProcessorForEveryMethodAndShape) {
    struct Shape {
        int w, h;
    } shapes[] = {{600, 400}, {400, 600}, {500, 500}, {600, 300}, {300, 600}};
    TLibraryPictureSteps steps;
    TEffectProcessor processor;
    // Four methods, five shapes, three sides and two colour modes make 120 combinations. The text
    // in what is therefore needed to tell which one failed.
    for (int method : {0, 1, 2, 3}) {
        for (const Shape& shape : shapes) {
            // The short side of the 2:1 shapes falls on 166.5 at 333, which rounds to even.
            for (int side : {250, 333, 1000}) {
                for (bool grey : {false, true}) {
                    TDibGraphic source = testing::PhotoLike(shape.w, shape.h, 3, grey);
                    // The two resolutions differ on purpose. With equal values, a swap of
                    // horizontal and vertical would go unnoticed.
                    source.SetPelsPerMeter(2835, 3780);
                    auto mine = std::make_unique<TDibGraphic>();
                    steps.Resize(source, *mine, side, method);
                    TImageItem* windowItem = Construct<TImageItem>();
                    windowItem->SetPicture(std::move(mine));
                    // Sharpening works on an item, not on a bare graphic, so the resized picture
                    // is moved into one first.
                    steps.Sharpen(*windowItem, 30);

                    TImageItem* item = Construct<TImageItem>();
                    auto copy = std::make_unique<TDibGraphic>();
                    copy->Assign(source);
                    item->SetPicture(std::move(copy));
                    TResizeSettings* s = Construct<TResizeSettings>();
                    s->Width = s->Height = side;
                    // Methods 0 and 3 both switch interpolation off, so the unknown 3 has to match
                    // 0. The filter is set for them as well but should then have no effect.
                    s->Interpolated = method == 1 || method == 2;
                    s->Filter = method == 2 ? ifBSpline : ifLanczos3;
                    processor.Resize(item, s);
                    // Sharpening follows the resize on both paths. The other order would sharpen
                    // source pixels and give a different picture.
                    processor.Sharpen(item, 30);

                    const TDibGraphic& a = *windowItem->Picture();
                    const TDibGraphic& b = *item->Picture();
                    const std::string what = std::to_string(shape.w) + "x" + std::to_string(shape.h) +
                                             (grey ? " grey" : "") + " to " + std::to_string(side) + " method " +
                                             std::to_string(method);
                    // This check does not depend on the processor, so a wrong size made equally by
                    // both paths still fails.
                    EXPECT_EQ(std::max(a.Width(), a.Height()), side) << what;
                    EXPECT_TRUE(SamePixels(a, b))
                        << what << ": " << a.Width() << "x" << a.Height() << " vs " << b.Width() << "x" << b.Height();
                    EXPECT_EQ(a.XPelsPerMeter(), b.XPelsPerMeter()) << what;
                    EXPECT_EQ(a.YPelsPerMeter(), b.YPelsPerMeter()) << what;
                    // The references a and b point into the two items, which may be freed only
                    // after the last comparison.
                    FreeObject(s);
                    FreeObject(item);
                    FreeObject(windowItem);
                }
            }
        }
    }
}

TEST(PictureSteps, LoadMarksWhatIsNoPhoto) {
    RegisterBuiltinGraphicFormats();
    testing::TempDir dir;
    TLibraryPictureSteps steps;
    // The file exists under a picture name but ends after six bytes, so it fails in the decoder,
    // while "none.jpg" fails because there is nothing to open.
    WriteFileAtomic(dir.file("cut.jpg"), std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0, 16});
    for (const std::string& f : std::vector<std::string>{dir.file("none.jpg"), dir.file("cut.jpg")}) {
        const TLoadedPicture p = steps.Load(f);
        EXPECT_TRUE(p.Placeholder) << f;
        // A placeholder must say why it is there, whichever way the load failed.
        EXPECT_FALSE(p.Reason.empty());
    }
    testing::WriteJpegFile(dir.file("ok.jpg"), testing::PhotoLike(40, 30));
    const TLoadedPicture ok = steps.Load(dir.file("ok.jpg"));
    EXPECT_FALSE(ok.Placeholder);
    EXPECT_EQ(ok.Picture->Width(), 40);
}

}  // namespace
}  // namespace vx
