#include "app/picture_steps.h"

#include <gtest/gtest.h>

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
        auto copy = std::make_unique<TDibGraphic>();
        copy->Assign(source);
        item->SetPicture(std::move(copy));
        TResizeSettings* s = Construct<TResizeSettings>();
        s->Width = s->Height = c.side;
        s->Proportional = true;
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

TEST(PictureSteps, LoadMarksWhatIsNoPhoto) {
    RegisterBuiltinGraphicFormats();
    testing::TempDir dir;
    TLibraryPictureSteps steps;
    WriteFileAtomic(dir.file("cut.jpg"), std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0, 16});
    for (const std::string& f : std::vector<std::string>{dir.file("none.jpg"), dir.file("cut.jpg")}) {
        const TLoadedPicture p = steps.Load(f);
        EXPECT_TRUE(p.Placeholder) << f;
        EXPECT_FALSE(p.Reason.empty());
    }
    testing::WriteJpegFile(dir.file("ok.jpg"), testing::PhotoLike(40, 30));
    const TLoadedPicture ok = steps.Load(dir.file("ok.jpg"));
    EXPECT_FALSE(ok.Placeholder);
    EXPECT_EQ(ok.Picture->Width(), 40);
}

}  // namespace
}  // namespace vx
