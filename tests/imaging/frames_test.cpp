// Frame designs: the layer arithmetic, the built-in designs, copies and model files, watermarks.
#include <gtest/gtest.h>

#include <cmath>

#include "../framework/om_fixture.h"
#include "framework/colors.h"
#include "framework/public_unit.h"
#include "imaging/builtin_frames.h"
#include "imaging/frame_render.h"
#include "imaging/histogram.h"
#include "imaging/effect_processor.h"
#include "imaging/image_item.h"
#include "picture_helpers.h"
#include "platform/codecs/bmp_graphic.h"
#include "platform/codecs/format_table.h"
#include "platform/codecs/gif_graphic.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/parallel_for.h"
#include "testing/pixels.h"
#include "testing/settings_sandbox.h"

namespace vx::testing {
namespace {

// The picture formats and the extension list that resources look pictures up by.
struct PublicUnit {
    // As a member, the sandbox is built before the constructor body runs and destroyed after
    // DonePublic has run, so both InitPublic and DonePublic work inside it. Moving it out of the
    // struct would lose that order.
    SettingsSandbox sandbox;
    PublicUnit() {
        RegisterBuiltinGraphicFormats();
        InitPublic();
    }
    ~PublicUnit() { DonePublic(); }
};

// For tests that decode picture bytes but need no InitPublic. The formats are registered before
// the body runs and stay registered after it.
template <typename F>
void RunWithFormats(F body) {
    RegisterBuiltinGraphicFormats();
    body();
}


// The caller holds the design through the Owned value. Tests keep raw pointers to its layers, so
// the Owned value has to outlive them.
Owned<TFrameDesign> NewDesign() {
    return Owned<TFrameDesign>(Construct<TFrameDesign>());
}

// A picture whose pixels differ: x in red, y in green.
TDibGraphic Gradient(int w, int h) {
    // Red repeats every 256 columns and green every 256 rows, since 7 and 5 share no factor with
    // 256. Pixels therefore differ from each other only within a 256 x 256 block; a wider picture,
    // such as the 800 x 533 one, repeats its colours. Blue stays 128 throughout.
    TDibGraphic p;
    p.NewImage(w, h, ifTrueColor);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.SetPixelColor(x, y, ColorToPacked(RGB(x * 7 % 256, y * 5 % 256, 128)));
    return p;
}

// The expected sizes, worked out. 2 % of 400 is 8 a side, so 600 + 16 by 400 + 16. 40 % would be
// 160 a side, but a quarter of the width is 150 and of the height 100, so 900 x 600. For fmRatio
// the width grows to 620 and the height follows as 400 * 620 / 600 = 413.3. 0.2 % of 750 is 1.5 a
// side, 3 over both sides.
TEST(FrameLayer, SideSizesLimitsAndRatios) {
    struct Case {
        const char* what;
        int w, h;
        // A left or right of -1 falls back to size. In the third case left is 2 and right is 5,
        // giving 600 + 7 = 607.
        double size, left, right;
        TFrameUnit unit;
        TFramingMethod method;
        int wantW, wantH;
    };
    const Case cases[] = {
        {"2 % of the shorter side on every side", 600, 400, 2, -1, -1, fuPercent, fmNormal, 616, 416},
        {"40 % is limited to a quarter of each side", 600, 400, 40, -1, -1, fuPercent, fmNormal, 900, 600},
        {"-1 stands for FrameSize", 600, 400, 2, -1, 5, fuPixels, fmNormal, 607, 404},
        {"fmRatio keeps the proportions", 600, 400, 10, -1, -1, fuPixels, fmRatio, 620, 413},
        {"1.5 pixels a side round to 3", 1000, 750, 0.2, -1, -1, fuPercent, fmNormal, 1003, 753},
    };
    for (const Case& c : cases) {
        auto d = NewDesign();
        TFramer* layer = AddFrameLayer(*d.get());
        layer->SetFrameSize(c.size);
        // Only left and right are overridden. Top and bottom keep their defaults, which also
        // follow FrameSize: the third case expects 400 + 2 + 2 = 404.
        layer->SetFrameSizeLeft(c.left);
        layer->SetFrameSizeRight(c.right);
        layer->SetFrameUnit(c.unit);
        TBitmap out;
        RenderFrameLayer(*layer, Solid(c.w, c.h, clRed), out, true, c.method, 0, nullptr);
        EXPECT_EQ(out.Width(), c.wantW) << c.what;
        EXPECT_EQ(out.Height(), c.wantH) << c.what;
    }
}

TEST(FrameLayer, PictureLiesInTheRoundedInnerRectangle) {
    auto d = NewDesign();
    TFramer* layer = AddFrameLayer(*d.get());
    layer->SetFrameColor(clBlue);
    layer->SetFrameSize(0.2);
    TBitmap out;
    RenderFrameLayer(*layer, Solid(1000, 750, clRed), out, true, fmNormal, 0, nullptr);
    // An assertion that stops the test, because the pixel reads below go up to x = 1001 and are
    // only in range when the width is right.
    ASSERT_EQ(out.Width(), 1003);
    // Inner rectangle (2, 2) to (1001, 751): the picture stretched to 999 x 749.
    EXPECT_EQ(PackedToColor(out.PixelColor(1, 1)), clBlue);
    // The inner rectangle excludes its right and bottom edges: 1000 and 750 are the last picture
    // column and row, 1001 and 751 the first of the border.
    EXPECT_EQ(PackedToColor(out.PixelColor(2, 2)), clRed);
    EXPECT_EQ(PackedToColor(out.PixelColor(1000, 750)), clRed);
    EXPECT_EQ(PackedToColor(out.PixelColor(1001, 751)), clBlue);
}

TEST(FrameDesign, FitsTheFramedPictureBackByItsLongerSide) {
    auto d = NewDesign();
    TFramer* layer = AddFrameLayer(*d.get());
    layer->SetFrameSize(2);
    TBitmap out;
    // No framing style is set, so this relies on the default, which fits the result back. The
    // layer grows the picture to 616 x 416, the longer side returns to 600 and the height becomes
    // 416 * 600 / 616 = 405.2, so 405.
    ApplyFrameDesign(*d.get(), Solid(600, 400, clRed), out);
    EXPECT_EQ(out.Width(), 600);
    EXPECT_EQ(out.Height(), 405);

    // The layer of design 1 on 1000 x 750: 1003 x 753, a 15-pixel shadow to 1018 x 768, fitted to 1000 x 754.
    auto one = NewDesign();
    BuildBuiltInFrameDesign(*one.get(), 1);
    TBitmap grown;
    RenderFrameLayer(*one->Framers()->GetItem(0), Solid(1000, 750, clRed), grown, true, fmNormal, clBlue, nullptr);
    EXPECT_EQ(grown.Width(), 1018);
    EXPECT_EQ(grown.Height(), 768);
    // The same fit after a shadow: 768 * 1000 / 1018 = 754.4, so 754. The height does not return
    // to 750, because the shadow and border change the proportions.
    ApplyFrameDesign(*one.get(), Solid(1000, 750, clRed), out);
    EXPECT_EQ(out.Width(), 1000);
    EXPECT_EQ(out.Height(), 754);

    // A design without layers must hand the picture through pixel by pixel, with no resampling on
    // the way.
    auto none = NewDesign();
    const TDibGraphic src = Gradient(30, 20);
    ApplyFrameDesign(*none.get(), src, out);
    ASSERT_EQ(out.Width(), 30);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(out.PixelColor(x, y), src.PixelColor(x, y));
    // An empty source gives an empty output even for a design that has a layer; it must neither
    // throw nor draw a bare frame.
    TBitmap empty;
    ApplyFrameDesign(*one.get(), TDibGraphic(), empty);
    EXPECT_TRUE(empty.Empty());
}

TEST(FrameDesign, CustomMaskIgnoresTheSidesAndLimitsNoShadow) {
    auto d = NewDesign();
    TFramer* layer = AddFrameLayer(*d.get());
    layer->SetFrameStyle(fsCustomMask);
    // With fsCustomMask the side size has no effect: 20 would otherwise widen the output, yet it
    // stays 60 x 40.
    layer->SetFrameSize(20);
    TBitmap out;
    RenderFrameLayer(*layer, Solid(60, 40, clRed), out, true, fmNormal, 0, nullptr);
    EXPECT_EQ(out.Width(), 60);
    EXPECT_EQ(out.Height(), 40);
    // An empty mask paints the whole mask black: nothing visible changes (screening black lifts a level).
    EXPECT_EQ(PackedToColor(out.PixelColor(0, 0)), RGB(255, 1, 1));
    // An empty mask stream is accepted, as just shown, but a stream with bytes in it must be
    // decodable. An extension that no format answers to therefore raises EInvalidGraphic instead
    // of being treated as an empty mask.
    layer->SetCustomMaskExt(".nope");
    layer->MaskStream().WriteBytes({1, 2, 3});
    EXPECT_THROW(RenderFrameLayer(*layer, Solid(60, 40, clRed), out, true, fmNormal, 0, nullptr), EInvalidGraphic);
}

TEST(FrameDesign, DamagedSizesAreRefusedBeforeAllocation) {
    RegisterBuiltinGraphicFormats();
    for (double bad : {std::nan(""), HUGE_VAL, -1e9}) {
        auto d = NewDesign();
        TFramer* layer = AddFrameLayer(*d.get());
        layer->SetFrameUnit(fuPixels);
        layer->SetFrameSize(bad);
        TBitmap out;
        // NaN compares false with everything, so it takes the else branch together with infinity.
        // Those two must raise EEnvisionError, while for the negative size any Exception will do.
        if (bad < 0) {
            // Negative sides shrink the frame below the picture: refused too.
            EXPECT_THROW(RenderFrameLayer(*layer, Solid(24, 16, clRed), out, true, fmNormal, 0, nullptr), Exception);
        } else {
            EXPECT_THROW(RenderFrameLayer(*layer, Solid(24, 16, clRed), out, true, fmNormal, 0, nullptr),
                         EEnvisionError);
        }
    }
}

TEST(FrameDesign, DescribesItsLayers) {
    auto d = NewDesign();
    EXPECT_EQ(d->FrameName(), "(new frame)");
    TFramer* layer = AddFrameLayer(*d.get());
    EXPECT_EQ(layer->Name(), "(new frame layer)");
    // The description prints its numbers with the decimal separator of the current format
    // settings. The expected text is written with dots and converted, so the test holds under a
    // comma locale too. The only dots in it are the decimal ones.
    const char sep = FormatSettings().DecimalSeparator;
    std::string want = "rect L:0.00 T:0.00 R:0.00 B:0.00 perc";
    for (char& ch : want)
        if (ch == '.') ch = sep;
    EXPECT_EQ(layer->DescribeFrameLayer(), want);
    layer->SetDropShadow(true);
    // Shadow size and unit were never set, so this also fixes their defaults: 3, in percent.
    EXPECT_EQ(layer->DescribeFrameLayer(), want + " shadow 3 perc");
    layer->SetUseAccentFramer(true);
    layer->SetFrameStyle(fsRoundedSquare);
    // Only the first 12 characters are compared, which is exactly the accent mark and the style
    // name with its trailing space. The sizes and shadow behind them were checked above.
    EXPECT_EQ(layer->DescribeFrameLayer().substr(0, 12), "(a) rnd sqr ");
}

TEST(FrameDesign, EffectFillAndEffectObjectsDesign) {
    auto d = NewDesign();
    TFramer* layer = AddFrameLayer(*d.get());
    EXPECT_EQ(layer->Effect()->Effect(), efGray);
    EXPECT_EQ(layer->Effect()->EffectValue, 3.0);
    Owned<TEffectObject> effect(Construct<TEffectObject>());
    // Stops the test here on null, because the next lines dereference the pointer.
    ASSERT_NE(effect->EffectFrameDesign, nullptr);
    EXPECT_EQ(effect->EffectFrameDesign->GUID(), kEffectFrameDesignGuid);
    EXPECT_EQ(effect->EffectFrameDesign->Framers()->Count(), 0);
}

TEST(FrameDesign, AutoColourIsAskedOfTheUnusedAccentToo) {
    auto d = NewDesign();
    TFramer* layer = AddFrameLayer(*d.get());
    EXPECT_FALSE(layer->UsesAutoColor());
    // The accent is not switched on and no gradient fill is chosen, yet the answer must turn true.
    // Narrowing UsesAutoColor to the colours actually drawn would break this.
    layer->AccentFramer()->SetGradientColor(clAutoColor);
    EXPECT_TRUE(layer->UsesAutoColor());
}

TEST(BuiltInFrames, SizesAndColoursOnAPhotoSizedPicture) {
    const TDibGraphic src = Gradient(800, 533);
    auto one = NewDesign();
    BuildBuiltInFrameDesign(*one.get(), 1);
    auto two = NewDesign();
    BuildBuiltInFrameDesign(*two.get(), 2);
    ASSERT_EQ(two->Framers()->Count(), 4);
    TBitmap out;
    ApplyFrameDesign(*one.get(), src, out);
    // The size before fitting is 813 x 546: 800 + 2 and 533 + 2 for the 1-pixel border, then 11
    // more each way for the shadow. Fitted to a width of 800, the height is 546 * 800 / 813 =
    // 537.3, so 537.
    EXPECT_EQ(out.Width(), 800);
    EXPECT_EQ(out.Height(), 537);
    ApplyFrameDesign(*two.get(), src, out);
    EXPECT_EQ(out.Width(), 800);
    EXPECT_EQ(out.Height(), 548);

    // frAdditive keeps the grown picture: every source pixel inside a 1-pixel border of the dominant colour.
    one->SetFramingStyle(frAdditive);
    ApplyFrameDesign(*one.get(), src, out);
    ASSERT_EQ(out.Width(), 813);
    const TColor dominant = DominantColorOf(src);
    for (int y = 0; y < 533; ++y)
        for (int x = 0; x < 800; ++x) ASSERT_EQ(out.PixelColor(x + 1, y + 1), src.PixelColor(x, y)) << x << "," << y;
    // The top border runs over 802 columns, the 800 of the picture plus one on each side. The 11
    // columns after that belong to the shadow area.
    for (int x = 0; x < 802; ++x) ASSERT_EQ(PackedToColor(out.PixelColor(x, 0)), dominant) << x;
    EXPECT_EQ(PackedToColor(out.PixelColor(812, 0)), clWhite);  // the shadow's back colour
}

TEST(BuiltInFrames, DesignTwoTakesOneAutomaticColourFromTheUnframedPicture) {
    const TDibGraphic src = Gradient(300, 200);
    auto two = NewDesign();
    BuildBuiltInFrameDesign(*two.get(), 2);
    // Additive framing leaves out the final fit, so the output can be compared directly with the
    // layers rendered by hand below.
    two->SetFramingStyle(frAdditive);
    TBitmap out;
    ApplyFrameDesign(*two.get(), src, out);
    // Every layer framed with the colour of the unframed picture; a colour taken anew from the picture
    // framed so far (white border included) would differ from the second layer on.
    const TColor autoColor = DominantColorOf(src);
    TBitmap want;
    want.Assign(src);
    // Repeats by hand what the design should do: each layer frames the result of the one before,
    // but the same automatic colour goes to all of them. The copy keeps the source of a step apart
    // from the bitmap it writes to.
    for (int i = 0; i < two->Framers()->Count(); ++i) {
        TBitmap copy;
        copy.Assign(want);
        RenderWithAccent(*two->Framers()->GetItem(i), copy, want, true, fmNormal, autoColor);
    }
    EXPECT_TRUE(SamePixels(out, want));
    TBitmap framedSoFar;
    RenderWithAccent(*two->Framers()->GetItem(0), src, framedSoFar, true, fmNormal, autoColor);
    // Guards the value of the comparison above. If the first layer left the dominant colour
    // unchanged, taking the colour anew for each layer would give the same pixels and the test
    // could not tell the two apart.
    ASSERT_NE(DominantColorOf(framedSoFar), autoColor);
}

// A minimal model whose one property is a collection of frame designs, so that designs can be
// saved and loaded the way a model file holds them.
struct TDesignModel : TXOMModel {
    VX_CLASS_INFO()
    TDesignModel() : TXOMModel(nullptr) {}
    TXOMClassOf<TFrameDesign>* Designs = nullptr;
    void AfterConstruction() override {
        // The base class finishes its own construction first; only then is the collection created
        // and stored in Designs. Tests use Designs straight after Construct, so it has to be set
        // by then.
        TXOMModel::AfterConstruction();
        CreateClassOnce(Designs, TFrameDesign::StaticClass(), "Designs", 0, this);
    }
};

const TClassInfo& TDesignModel::StaticClass() {
    // The reference is a function-local static, so the class is registered once, on the first
    // call, and later calls return the same info. The getter is how the collection is reached
    // through the property.
    static const TClassInfo& info = TClassBuilder<TDesignModel>("TDesignModel", &TXOMModel::StaticClass())
                                        .Obj<TXOMClass>(
                                            "Designs", [](const TDesignModel& m) { return m.Designs; }, nullptr, true)
                                        .Register();
    return info;
}

// Encodes a picture in memory as a BMP file. Callers write the bytes into a texture or mask stream
// and set the matching extension to ".bmp", because the stream and its extension together describe
// the picture.
std::vector<uint8_t> BmpBytes(const TDibGraphic& picture) {
    TBitmapGraphic bmp;
    bmp.Assign(picture);
    TMemoryStream s;
    bmp.SaveToStream(s);
    return s.Bytes();
}

// A layer with an accent, a mask, a texture and every property off its default.
void Decorate(TFrameDesign& d) {
    d.SetFrameName("decorated");
    d.SetCategory("tests");
    d.SetFramingStyle(frAdditive);
    TFramer* a = AddFrameLayer(d);
    a->SetFrameColor(RGB(10, 20, 30));
    a->SetFrameSize(5);
    // Top differs from the general size of 5, so a copy or file that dropped the single side and
    // fell back to FrameSize would show up.
    a->SetFrameSizeTop(3);
    a->SetFrameUnit(fuPixels);
    a->SetFrameFillStyle(ffsTexture);
    a->SetFrameTextureExt(".bmp");
    a->TextureStream().WriteBytes(BmpBytes(Gradient(4, 3)));
    a->SetGradientPosition(30);
    a->SetShadowDirection(wdNW);
    a->SetUseAccentFramer(true);
    TBaseFramer* accent = a->AccentFramer();
    accent->SetFrameColor(RGB(200, 0, 0));
    accent->SetFrameSize(2);
    accent->SetFrameUnit(fuPixels);
    accent->SetFrameFillStyle(ffsTexture);
    accent->SetFrameTextureExt(".bmp");
    accent->TextureStream().WriteBytes(BmpBytes(Solid(2, 2, clLime)));
    TFramer* b = AddFrameLayer(d);
    b->SetFrameStyle(fsCustomMask);
    b->SetCustomMaskExt(".bmp");
    // The mask is white with a black 4 x 4 square at its centre, columns and rows 2 to 5. Having
    // both values in it makes a lost mask or a lost MaskInvert visible in the rendered result.
    TDibGraphic mask = Solid(8, 8, clWhite);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) mask.SetPixelColor(x, y, 0);
    b->MaskStream().WriteBytes(BmpBytes(mask));
    b->SetMaskInvert(true);
    b->SetDropShadow(true);
    b->SetShadowUnit(fuPixels);
    b->SetShadowSize(2);
    b->SetShadowPosition(spInner);
}


TEST(FrameDesign, CopiesAndModelFilesRenderAsTheOriginal) {
    RegisterBuiltinGraphicFormats();
    Owned<TDesignModel> m(Construct<TDesignModel>());
    TFrameDesign* d = m->Designs->AddObject();
    Decorate(*d);
    const TDibGraphic src = Gradient(40, 30);
    TBitmap want;
    // This rendering is the reference. The copy and both reloaded designs are compared with it
    // pixel by pixel, which also covers the properties that are not checked one by one.
    ApplyFrameDesign(*d, src, want);

    Owned<TXOMClass> copies(Construct<TXOMClass>(TFrameDesign::StaticClass(), "c", 0, nullptr));
    auto* copy = static_cast<TFrameDesign*>(d->CopyTo(copies.get()));
    ASSERT_EQ(copy->Framers()->Count(), 2);
    // The accent's texture sits two levels below the design, so this checks that copying reaches
    // nested objects and carries their stream bytes along.
    EXPECT_EQ(copy->Framers()->GetItem(0)->AccentFramer()->TextureStream().Bytes(),
              d->Framers()->GetItem(0)->AccentFramer()->TextureStream().Bytes());
    TBitmap got;
    ApplyFrameDesign(*copy, src, got);
    EXPECT_TRUE(SamePixels(want, got));

    for (bool compressed : {false, true}) {
        TMemoryStream file;
        m->SaveModelToStream(file, compressed);
        Owned<TDesignModel> back(Construct<TDesignModel>());
        // Loading takes the same compressed flag as saving did. A fresh model receives the data,
        // so nothing found in it can be left over from the original.
        back->LoadModelFromStream(file, compressed);
        ASSERT_EQ(back->Designs->Count(), 1);
        TFrameDesign* r = back->Designs->GetItem(0);
        EXPECT_EQ(r->FrameName(), "decorated");
        EXPECT_EQ(r->Category(), "tests");
        EXPECT_EQ(r->FramingStyle(), frAdditive);
        const TFramer* a = r->Framers()->GetItem(0);
        EXPECT_EQ(a->FrameSizeTop(), 3);
        EXPECT_EQ(a->GradientPosition(), 30);
        EXPECT_EQ(a->ShadowDirection(), wdNW);
        EXPECT_TRUE(a->UseAccentFramer());
        EXPECT_EQ(r->Framers()->GetItem(1)->MaskStream().Bytes(), d->Framers()->GetItem(1)->MaskStream().Bytes());
        EXPECT_EQ(r->Framers()->GetItem(1)->ShadowPosition(), spInner);
        TBitmap again;
        ApplyFrameDesign(*r, src, again);
        EXPECT_TRUE(SamePixels(want, again));
    }
}

TEST(Watermark, OpacityIsClampedAndDefaultsAreSet) {
    Owned<TImageWatermarks> list(Construct<TImageWatermarks>("w", 0, nullptr));
    TImageWatermark* w = list->AddObject();
    EXPECT_TRUE(w->Watermarked());
    EXPECT_EQ(w->RelativityWidth(), 640);
    EXPECT_EQ(w->Opacity(), 256);
    // Opacity is held within 0 to 256, both ends included: 300 becomes 256 and -5 becomes 0. The
    // upper end is 256, not 255, and is also the default.
    w->SetOpacity(300);
    EXPECT_EQ(w->Opacity(), 256);
    w->SetOpacity(-5);
    EXPECT_EQ(w->Opacity(), 0);
}

TEST(Watermark, DrawsOnlyTheResourcesOwnPicture) {
    PublicUnit unit;
    Owned<TImageWatermarks> list(Construct<TImageWatermarks>("w", 0, nullptr));
    TImageWatermark* css = list->AddObject();
    css->Resource()->SetExtension(".css");
    // Two resources that give no picture: one has bytes but an extension that is not a picture's,
    // the other has a picture extension but no bytes. Both must be passed over without an error.
    css->Resource()->ResourceData().WriteBytes({'a', '{', '}'});
    TImageWatermark* none = list->AddObject();
    none->Resource()->SetExtension(".bmp");
    TDibGraphic pic = Gradient(50, 40);
    // A second picture built the same way serves as the reference, because DrawWatermarks draws
    // into pic itself.
    const TDibGraphic before = Gradient(50, 40);
    DrawWatermarks(*list.get(), &pic);
    EXPECT_TRUE(SamePixels(pic, before));
}

TEST(Watermark, AnUnscaledGifKeepsItsTransparency) {
    PublicUnit unit;
    // A 4 x 4 GIF: a red square on a transparent (green) ground.
    TDibGraphic art = Solid(4, 4, clLime);
    art.SetPixelColor(1, 1, ColorToPacked(clRed));
    TGifGraphic gif;
    gif.Assign(art);
    gif.SetTransparent(true);
    gif.SetTransparentColor(clLime);
    TMemoryStream bytes;
    gif.SaveToStream(bytes);
    TGifGraphic check;
    // After saving, the position is at the end of the written data, so it is set back before the
    // GIF is read again.
    bytes.SetPosition(0);
    check.LoadFromStream(bytes);
    // The drawing test below means something only if the transparent colour survived the encoding.
    // It is skipped rather than failed when it did not, since the encoder is not what is tested
    // here.
    if (!check.FirstFrameTransparent()) GTEST_SKIP() << "the GIF writer keeps no transparent colour";

    Owned<TImageWatermarks> list(Construct<TImageWatermarks>("w", 0, nullptr));
    TImageWatermark* w = list->AddObject();
    w->Resource()->SetExtension(".gif");
    w->Resource()->ResourceData().WriteBytes(bytes.Bytes());
    w->SetWatermarked(false);
    // The upper left corner with zero offsets lays watermark pixel (x, y) on picture pixel (x, y).
    // So (1, 1) must show the red square, and (0, 0), which is transparent ground, must still show
    // the blue picture.
    w->SetCaptionsPosition(olUpperLeft);
    w->SetCaptionOffsetX(0);
    w->SetCaptionOffsetY(0);
    TDibGraphic pic = Solid(10, 10, clBlue);
    DrawWatermark(*w, &pic);
    EXPECT_EQ(PackedToColor(pic.PixelColor(1, 1)), clRed);
    EXPECT_EQ(PackedToColor(pic.PixelColor(0, 0)), clBlue);
}

}  // namespace
}  // namespace vx::testing

namespace vx::testing {
namespace {

// A photo-sized picture with texture everywhere, made the same way on every machine.
TDibGraphic PhotoLike() {
    TDibGraphic p;
    p.NewImage(800, 533, ifTrueColor);
    // The fixed start value and unsigned 32-bit arithmetic, which wraps by definition, make the
    // noise identical on every run. The pinned hashes below depend on it, so changing any constant
    // here means new hashes.
    uint32_t state = 12345;
    for (int y = 0; y < 533; ++y) {
        uint8_t* row = p.ScanLine(y);
        for (int x = 0; x < 800; ++x) {
            state = state * 1103515245u + 12345u;
            // Takes four of the upper bits, a value from 0 to 15. The same noise goes into the
            // first two bytes of a pixel, while the third stays smooth.
            const int noise = (state >> 16) & 15;
            row[3 * x] = static_cast<uint8_t>((x / 4 + noise) & 255);
            row[3 * x + 1] = static_cast<uint8_t>((y / 3 + 40 + noise) & 255);
            // This channel is the one that wraps: from x + y = 996 on, 996 / 6 + 90 = 256 becomes
            // 0, which puts a hard diagonal edge into the lower right. The other two reach at most
            // 214 and 232.
            row[3 * x + 2] = static_cast<uint8_t>(((x + y) / 6 + 90) & 255);
        }
    }
    return p;
}

// Each value is xored in and then multiplied through, so the order of the bytes counts as well as
// their values. The expected hashes in the test below hold only for these two constants.
uint64_t PixelHash(const TDibGraphic& p) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    // The size goes in first, so pictures with the same bytes but another width and height get
    // different hashes.
    mix(static_cast<uint64_t>(p.Width()));
    mix(static_cast<uint64_t>(p.Height()));
    for (int y = 0; y < p.Height(); ++y) {
        const uint8_t* row = p.ScanLine(y);
        for (size_t i = 0; i < p.RowBytes(); ++i) mix(row[i]);
    }
    return h;
}

TEST(BuiltInFrames, OutputsArePinnedOnEveryThreadCount) {
    const TDibGraphic photo = PhotoLike();
    struct Case {
        int model;
        TFramingStyle style;
        uint64_t hash;
    };
    // Any change to the size or to a single byte of these outputs changes the hash. New numbers
    // belong here only when the rendering is meant to change.
    const Case cases[] = {
        {1, frFit, 2638393219504659180ull},
        {1, frAdditive, 13208040930150565919ull},
        {2, frFit, 133998208789632779ull},
        {2, frAdditive, 10109836698190694655ull},
    };
    // The thread count is a global setting, so it is remembered here and put back after the loops.
    // The checks in between use EXPECT, which carries on after a failure; a failed ASSERT would
    // return early and leave later tests with a changed count.
    const int cores = ParallelThreads();
    for (const Case& c : cases) {
        auto d = NewDesign();
        BuildBuiltInFrameDesign(*d.get(), c.model);
        d->SetFramingStyle(c.style);
        // One hash stands for all three counts: splitting the work among threads must not alter a
        // single pixel.
        for (int threads : {1, 3, cores}) {
            SetParallelThreads(threads);
            TBitmap out;
            ApplyFrameDesign(*d.get(), photo, out);
            EXPECT_EQ(PixelHash(out), c.hash)
                << "design " << c.model << " style " << int(c.style) << " threads " << threads;
        }
    }
    SetParallelThreads(cores);
}

}  // namespace
}  // namespace vx::testing

namespace vx::testing {
namespace {

TEST(FrameLayer, AccentFramesThePictureWhereTheShadowMovedIt) {
    auto d = NewDesign();
    TFramer* layer = AddFrameLayer(*d.get());
    layer->SetFrameColor(clBlue);
    layer->SetFrameSize(10);
    layer->SetFrameUnit(fuPixels);
    layer->SetDropShadow(true);
    layer->SetShadowUnit(fuPixels);
    layer->SetShadowSize(5);
    layer->SetShadowDirection(wdCenter);  // moves the framed picture by (5, 5)
    layer->SetUseAccentFramer(true);
    layer->AccentFramer()->SetFrameColor(clLime);
    layer->AccentFramer()->SetFrameSize(2);
    layer->AccentFramer()->SetFrameUnit(fuPixels);
    TBitmap out;
    RenderWithAccent(*layer, Solid(100, 80, clRed), out, true, fmNormal, 0);
    // 100 wide, plus 10 of frame on each side, plus 5 on each side for the centred shadow, makes
    // 130. The picture therefore starts at 5 + 10 = 15.
    ASSERT_EQ(out.Width(), 130);
    // The picture lies at (15, 15) to (115, 95); the accent's border sits just outside it.
    EXPECT_EQ(PackedToColor(out.PixelColor(13, 50)), clLime);
    // The accent is 2 pixels wide, so it covers columns 13 and 14 on the left and 115 and 116 on
    // the right. Had it ignored the shadow's shift of 5, it would sit at 8 and 9, which the last
    // check rules out.
    EXPECT_EQ(PackedToColor(out.PixelColor(116, 50)), clLime);
    EXPECT_EQ(PackedToColor(out.PixelColor(16, 50)), clRed);
    EXPECT_EQ(PackedToColor(out.PixelColor(50, 13)), clLime);
    EXPECT_NE(PackedToColor(out.PixelColor(8, 50)), clLime);
}

TEST(FrameLayer, LeftToUsDecisions) {
    auto d = NewDesign();
    TFramer* layer = AddFrameLayer(*d.get());
    // A custom-mask shadow is not limited by the layer; the shadow itself stops at the longer side.
    layer->SetFrameStyle(fsCustomMask);
    layer->SetDropShadow(true);
    layer->SetShadowUnit(fuPixels);
    layer->SetShadowSize(1000);
    TBitmap out;
    RenderFrameLayer(*layer, Solid(60, 40, clRed), out, true, fmNormal, 0, nullptr);
    // The shadow of 1000 is cut to 60, the longer side, and added to both dimensions: 60 + 60 and
    // 40 + 60.
    EXPECT_EQ(out.Width(), 120);
    EXPECT_EQ(out.Height(), 100);

    // A circular gradient leaves the frame in its colour.
    auto g = NewDesign();
    TFramer* round = AddFrameLayer(*g.get());
    round->SetFrameColor(clBlue);
    round->SetFrameFillStyle(ffsGradient);
    round->SetGradientDirection(gdCircular);
    round->SetFrameSize(5);
    round->SetFrameUnit(fuPixels);
    RenderFrameLayer(*round, Solid(40, 30, clRed), out, true, fmNormal, 0, nullptr);
    EXPECT_EQ(PackedToColor(out.PixelColor(0, 0)), clBlue);
    // The output is 50 x 40, the picture plus 5 on each side, so this is the last pixel in the
    // opposite corner.
    EXPECT_EQ(PackedToColor(out.PixelColor(49, 39)), clBlue);

    // Without Grow the longer side stays and the other follows the inner proportions: 600 x 406.67, whose
    // fraction rounds up, so the kept side gives a pixel.
    auto k = NewDesign();
    TFramer* kept = AddFrameLayer(*k.get());
    kept->SetFrameSize(10);
    kept->SetFrameUnit(fuPixels);
    // Where 406.67 comes from: the inner width is 600 - 20 = 580, the inner height in proportion
    // is 580 * 400 / 600 = 386.67, and the two 10-pixel sides add 20.
    RenderFrameLayer(*kept, Solid(600, 400, clRed), out, false, fmNormal, 0, nullptr);
    EXPECT_EQ(out.Width(), 599);
    EXPECT_EQ(out.Height(), 406);
}

}  // namespace
}  // namespace vx::testing

namespace vx::testing {
namespace {

TEST(FrameHelpers, KeyMaskSquareAndPacking) {
    // White with 5 % tolerance: a channel counts from 242 up.
    TDibGraphic p = Solid(3, 1, RGB(242, 255, 250));
    // One channel just below the limit is enough to leave the pixel out, even though the other two
    // are at 255.
    p.SetPixelColor(1, 0, ColorToPacked(RGB(241, 255, 255)));
    p.SetPixelColor(2, 0, ColorToPacked(RGB(100, 100, 100)));
    auto mask = BuildColorKeyMask(p, clWhite, 5);
    // The mask is indexed by column first, then row: three columns of one row here. Swapping the
    // indices would read out of range.
    ASSERT_EQ(mask.size(), 3u);
    EXPECT_EQ(mask[0][0], 1);
    EXPECT_EQ(mask[1][0], 0);
    EXPECT_EQ(mask[2][0], 0);
    TDibGraphic dest = Solid(3, 1, clBlack);
    CopyMaskedPixels(dest, p, mask);
    EXPECT_EQ(dest.PixelColor(0, 0), p.PixelColor(0, 0));
    EXPECT_EQ(dest.PixelColor(1, 0), 0u);
    // CopyMaskedPixels empties the mask it is given, so a caller that needs the mask again has to
    // build it anew or keep a copy.
    EXPECT_TRUE(mask.empty());

    TRect tall = Rect(0, 0, 10, 30), wide = Rect(5, 5, 45, 15);
    CenterSquareRect(tall);
    CenterSquareRect(wide);
    // The shorter side becomes the side of the square, centred along the longer one. For tall that
    // gives a top of (30 - 10) / 2 = 10; for wide, a left of 5 + (40 - 10) / 2 = 20.
    EXPECT_EQ(tall, Rect(0, 10, 10, 20));
    EXPECT_EQ(wide, Rect(20, 5, 30, 15));

    auto d = NewDesign();
    TFramer* layer = AddFrameLayer(*d.get());
    // The return value tells whether there was anything to pack; a layer without a picture in
    // memory gives false.
    EXPECT_FALSE(d->PackFramePictures());
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(Solid(6, 4, clRed));
    layer->CustomMask()->SetGraphic(std::move(bitmap));
    // Packing moves the picture from the mask object into the mask stream as a GIF. Afterwards the
    // extension names the new format and the object in memory is empty, so the stream is the only
    // place to read it from.
    EXPECT_TRUE(d->PackFramePictures());
    EXPECT_EQ(layer->CustomMaskExt(), ".gif");
    EXPECT_EQ(layer->CustomMask()->Width(), 0);
    // The upper-case extension is deliberate input: the format lookup must not depend on case.
    auto packed = LoadPictureFromStream(layer->MaskStream(), ".GIF");
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->Width(), 6);
    // No data means no picture and is answered with null, not with an exception, so callers have
    // to check the result.
    EXPECT_EQ(LoadPictureFromStream(TMemoryStream(), ".bmp"), nullptr);
}

TEST(FrameLayer, TransparentFrameScreensTheFrameColourOutsideTheShape) {
    auto d = NewDesign();
    TFramer* layer = AddFrameLayer(*d.get());
    layer->SetTransparantFrame(true);
    layer->SetFrameStyle(fsEllipse);
    layer->SetFrameColor(RGB(0, 0, 128));
    layer->SetFrameSize(10);
    layer->SetFrameUnit(fuPixels);
    TBitmap out;
    RenderFrameLayer(*layer, Solid(60, 40, RGB(100, 0, 0)), out, true, fmNormal, 0, nullptr);
    ASSERT_EQ(out.Width(), 60);  // laid over the picture, not around it
    // Outside the ellipse: the picture screened with the frame colour; inside: the picture (screened black).
    const TColor corner = PackedToColor(out.PixelColor(0, 0)), centre = PackedToColor(out.PixelColor(30, 20));
    // Screening lightens: blue 0 with 128 comes out near 128, and red 100 with 0 stays near 100.
    // The bounds are loose so that rounding does not matter.
    EXPECT_GT(GetBValue(corner), 100);
    EXPECT_GT(GetRValue(corner), 90);
    // Zero is not demanded, because screening with black can lift a channel by a level.
    EXPECT_LT(GetBValue(centre), 3);
    EXPECT_NEAR(GetRValue(centre), 100, 1);
}

}  // namespace
}  // namespace vx::testing

namespace vx::testing {
namespace {

TEST(FrameDesign, WithAnItemTheCaptionsAreExpandedForIt) {
    // Both designs come from the same steps and differ only in the caption text, so any difference
    // between their outputs comes from the caption.
    auto design = [](const std::string& text) {
        auto d = NewDesign();
        BuildBuiltInFrameDesign(*d.get(), 1);
        TImageCaption* c = d->Captions()->AddObject();
        c->SetCaptionTextString(text);
        c->SetCaptionsPosition(olLowerLeft);
        return d;
    };
    // For the item's path /photos/holiday.jpg the macro must expand to "holiday", without folder
    // and extension, which is exactly the text of the plain design.
    auto macro = design("%FileName");
    auto plain = design("holiday");
    const TDibGraphic src = Gradient(160, 120);
    TBitmap want;
    ApplyFrameDesign(*plain.get(), src, want);

    Owned<TImageItem> item(Construct<TImageItem>());
    item->SetFileName("/photos/holiday.jpg");
    auto picture = std::make_unique<TDibGraphic>();
    picture->Assign(src);
    item->SetPicture(std::move(picture));
    TEffectProcessor processor;
    // Frame puts the result into the item itself, so the item's picture is read again afterwards.
    processor.Frame(item.get(), *macro.get());
    EXPECT_TRUE(SamePixels(*item->Picture(), want));
    // The design may be used for the next item, so expanding must not write the finished text back
    // into it.
    EXPECT_EQ(macro->Captions()->GetItem(0)->CaptionText(), (std::vector<std::string>{"%FileName"}));

    // Without an item the text is drawn as it stands.
    TBitmap unexpanded;
    ApplyFrameDesign(*macro.get(), src, unexpanded);
    // Also shows that the caption really reaches the pixels. If it were drawn nowhere, the
    // comparison with the expanded text would succeed for nothing.
    EXPECT_FALSE(SamePixels(unexpanded, want));
}

}  // namespace
}  // namespace vx::testing

namespace vx::testing {
namespace {

// Compares the three low bytes of the packed pixel and ignores the top one.
bool Grey(uint32_t p) {
    return (p & 255) == ((p >> 8) & 255) && ((p >> 8) & 255) == ((p >> 16) & 255);
}

TEST(FrameLayer, EffectFillShowsTheEffectCopyOfThePicture) {
    // In both passes the centre of the output is source pixel (30, 20), since the solid frame
    // shifts everything by 8 (76 / 2 - 8 = 30). Its channels are 210, 100 and 128, far from grey,
    // so the centre check cannot pass or fail by chance.
    const TDibGraphic src = Gradient(60, 40);
    for (bool transparent : {false, true}) {
        auto d = NewDesign();
        TFramer* layer = AddFrameLayer(*d.get());
        layer->SetFrameFillStyle(ffsEffect);  // grey by default
        layer->SetFrameColor(clBlue);
        layer->SetFrameSize(8);
        layer->SetFrameUnit(fuPixels);
        layer->SetTransparantFrame(transparent);
        layer->SetFrameStyle(fsEllipse);
        TBitmap out;
        RenderFrameLayer(*layer, src, out, true, fmNormal, 0, nullptr);
        // The corner lies outside the shape: the grey effect copy, not the frame colour.
        EXPECT_TRUE(Grey(out.PixelColor(0, 0))) << transparent << std::hex << out.PixelColor(0, 0);
        EXPECT_NE(PackedToColor(out.PixelColor(0, 0)), clBlue);
        // The centre shows the picture in colour.
        EXPECT_FALSE(Grey(out.PixelColor(out.Width() / 2, out.Height() / 2))) << transparent;
    }
    // A stored design never reaches the files: an effect that writes or loads one is refused.
    for (TEffect fileEffect : {efConvertFile, efLoad, efRename}) {
        auto f = NewDesign();
        TFramer* layer = AddFrameLayer(*f.get());
        layer->SetFrameFillStyle(ffsEffect);
        layer->SetFrameSize(8);
        layer->SetFrameUnit(fuPixels);
        layer->Effect()->SetEffect(fileEffect);
        TBitmap out;
        EXPECT_THROW(RenderFrameLayer(*layer, src, out, true, fmNormal, 0, nullptr), EEnvisionError) << fileEffect;
        TBitmap kept;
        EXPECT_THROW(ApplyFrameDesign(*f.get(), src, kept), EEnvisionError);
        // ApplyFrameDesign fills its output before the layer is rendered, so after the exception
        // it holds the unframed picture and not an empty or half-drawn one.
        EXPECT_TRUE(SamePixels(kept, src));  // the picture as it was before the refused layer
    }
    // With a custom mask the effect fill shows the frame colour.
    auto m = NewDesign();
    TFramer* masked = AddFrameLayer(*m.get());
    masked->SetFrameFillStyle(ffsEffect);
    masked->SetFrameColor(clBlue);
    masked->SetFrameStyle(fsCustomMask);
    // The mask is a real BMP here and has to be decoded, so the formats must be registered. Where
    // the mask is white the frame shows, where it is black the picture does; this one is white all
    // over, so even the centre is in the frame colour.
    RunWithFormats([&] {
        masked->SetCustomMaskExt(".bmp");
        masked->MaskStream().WriteBytes(BmpBytes(Solid(8, 8, clWhite)));
        TBitmap out;
        RenderFrameLayer(*masked, src, out, true, fmNormal, 0, nullptr);
        EXPECT_EQ(PackedToColor(out.PixelColor(30, 20)), clBlue);
    });
}

}  // namespace
}  // namespace vx::testing
