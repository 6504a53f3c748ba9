// Effect objects applied through the processor: the value handed on, the rows that do nothing, the
// temporary processor and the hourglass.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "imaging/busy_cursor.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/image_item.h"
#include "processor_fixture.h"

namespace vx {
namespace {

using Item = testing::ProcessorItem;
using testing::Busy;
using testing::SamePixels;

// The 24 by 16 default leaves room for the pixels that later tests compare with Busy(x, y), such
// as (3, 2) and (1, 1). Busy gives the colour the item's picture starts with at that place, so a
// test can predict a result without keeping a copy.
void Give(TImageItem* item, int w = 24, int h = 16) {
    testing::GiveBusyPicture(item, w, h);
}

// Owns one object from Construct and hands it to FreeObject at scope end, also when a failed
// ASSERT leaves the test early. The conversion to T* lets a Freed go straight into calls that
// expect the plain pointer, such as ApplyEffect(item, &ep).
template <class T>
struct Freed {
    T* p = Construct<T>();
    ~Freed() { FreeObject(p); }
    T* operator->() const { return p; }
    operator T*() const { return p; }
};

// Calls counts both directions of the cursor handler, depth adds 1 for busy and takes 1 off for
// done. One balanced pair therefore leaves 2 calls and depth 0; a cursor left hanging leaves depth
// 1.
int busyCalls = 0, busyDepth = 0;
void CountBusy(bool busy) {
    ++busyCalls;
    busyDepth += busy ? 1 : -1;
}

class ApplyEffectTest : public ::testing::Test {
protected:
    // The counters are globals that outlive a test, so they go back to zero here, before the
    // handler that changes them is installed.
    void SetUp() override {
        InitEffectProcessor();
        BuildEffectTable();
        busyCalls = busyDepth = 0;
        SetBusyCursorHandler(&CountBusy);
    }
    // Unhooking CountBusy first keeps later tests of the same program from counting into this
    // fixture's globals.
    void TearDown() override {
        SetBusyCursorHandler(nullptr);
        DoneEffectProcessor();
    }
};

// The effect object's result against the processor's method called directly.
TEST_F(ApplyEffectTest, ValuesAreHandedOnTruncatedOrReal) {
    using Direct = std::function<void(TEffectProcessor&, TImageItem*)>;
    // An effect kind, the EffectValue to store, and the direct processor call that must give the
    // same pixels. Brightness drops the fraction towards zero, so -12.9 arrives as -12 and not
    // -13, while free rotation keeps 12.9. Sharpen is held to 0..255: 300 becomes 255 and -5
    // becomes 0. Rotating left is a turn by 270 degrees.
    struct Case {
        TEffect kind;
        double value;
        Direct direct;
    } cases[] = {
        {efBrightness, 12.9, [](TEffectProcessor& e, TImageItem* i) { e.Brightness(i, 12); }},
        {efBrightness, -12.9, [](TEffectProcessor& e, TImageItem* i) { e.Brightness(i, -12); }},
        {efRotateFree, 12.9, [](TEffectProcessor& e, TImageItem* i) { e.Rotate(i, false, 12.9, clWhite); }},
        {efRotateLeft, 0, [](TEffectProcessor& e, TImageItem* i) { e.Rotate(i, false, 270, clWhite); }},
        {efGaussianBlur, 1.5, [](TEffectProcessor& e, TImageItem* i) { e.GaussianBlur(i, true, true, 1.5); }},
        {efSharpen, 300, [](TEffectProcessor& e, TImageItem* i) { e.Sharpen(i, 255); }},
        {efSharpen, -5, [](TEffectProcessor& e, TImageItem* i) { e.Sharpen(i, 0); }},
        {efGray, 2.7, [](TEffectProcessor& e, TImageItem* i) { e.GrayScale(i, 2); }},
        {efCropToRatio9_16, 0, [](TEffectProcessor& e, TImageItem* i) { e.CropToRatio(i, true, 16, 9); }},
        {efFlipVertical, 0, [](TEffectProcessor& e, TImageItem* i) { e.Flip(i, false, true); }},
        {efAutoColorCorrection, 60,
         [](TEffectProcessor& e, TImageItem* i) { e.AutoColorCorrection(i, 60, 0, clNone); }},
    };
    // Both items start from the same generated picture and share one processor, so a pixel
    // difference can come only from the value or arguments the effect object handed on.
    for (const Case& c : cases) {
        Freed<TImageItem> a, b;
        Give(a);
        Give(b);
        Freed<TEffectObject> effect;
        effect->SetEffect(c.kind);
        effect->EffectValue = c.value;
        TEffectProcessor ep;
        effect->ApplyEffect(a, &ep);
        c.direct(ep, b);
        EXPECT_TRUE(SamePixels(*a->Picture(), *b->Picture())) << EffectBaseName(c.kind) << " " << c.value;
    }
}

// Covers kinds that leave the pixels alone as well as casts past the end of the table (57 and
// 200), which must be ignored rather than raise. The processor keeps a history here, so index -1
// shows that no step was recorded.
TEST_F(ApplyEffectTest, SomeRowsChangeNothing) {
    for (TEffect kind : {efNone, efRedEye, efRemoveExif, efDynamicRange, TEffect(57), TEffect(200)}) {
        Freed<TImageItem> item;
        Give(item);
        TDibGraphic before;
        before.Assign(*item->Picture());
        Freed<TEffectObject> effect;
        effect->SetEffect(kind);
        // A value other than zero, so that a row wrongly wired to a real effect would show up in
        // the pixels.
        effect->EffectValue = 50;
        TEffectProcessor ep(nullptr, true);
        int events = 0;
        ep.OnEffectApplied = [&](TImageItem*) { ++events; };
        effect->ApplyEffect(item, &ep);
        EXPECT_TRUE(SamePixels(*item->Picture(), before)) << int(kind);
        EXPECT_EQ(events, 0) << int(kind);
        EXPECT_EQ(ep.HistoryIndex, -1) << int(kind);
    }
    Freed<TEffectObject> effect;
    effect->SetEffect(efNegative);
    // SetUp's zero is renewed because the loop above has already run effects. A null item must
    // return before the cursor is touched, hence 0 calls rather than a balanced 2.
    busyCalls = 0;
    EXPECT_NO_THROW(effect->ApplyEffect(nullptr));
    EXPECT_EQ(busyCalls, 0);
}

TEST_F(ApplyEffectTest, WithoutAProcessorATemporaryOneRuns) {
    Freed<TImageItem> item;
    Give(item);
    Freed<TEffectObject> effect;
    effect->SetEffect(efNegative);
    effect->ApplyEffect(item);
    // The complement also sets the top byte of the 32-bit value; the mask keeps the three colour
    // bytes that PixelColor returns.
    EXPECT_EQ(item->Picture()->PixelColor(3, 2), ~Busy(3, 2) & 0xFFFFFF);
    EXPECT_EQ(busyCalls, 2);
    EXPECT_EQ(busyDepth, 0);
}

// A smoke test over the whole table: it asks for no exception and a restored cursor, not for
// particular pixels. The shared settings must suit any row, so the crop rectangle lies inside the
// 40 by 30 picture and the resize target is positive.
TEST_F(ApplyEffectTest, EveryRowRunsOnAPicture) {
    for (int kind = 0; kind < kEffectCount; ++kind) {
        Freed<TImageItem> item;
        Give(item, 40, 30);
        Freed<TEffectObject> effect;
        effect->SetEffect(TEffect(kind));
        effect->EffectValue = 20;
        effect->CropRect = Rect(2, 2, 20, 20);
        effect->ResizeSettings->Width = 60;
        effect->ResizeSettings->Height = 60;
        TEffectProcessor ep;
        EXPECT_NO_THROW(effect->ApplyEffect(item, &ep)) << EffectBaseName(TEffect(kind));
        EXPECT_EQ(busyDepth, 0);
    }
}

// Values from a damaged model file are refused, and the cursor comes back after any failure.
TEST_F(ApplyEffectTest, DamagedValuesRaiseAndTheCursorIsRestored) {
    // NaN, infinities and numbers beyond a 32-bit integer must raise before any conversion.
    // Sharpen shows the order: -5 is clamped to 0 in the test above, but -1e10 is refused.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        TEffect kind;
        double value;
    } cases[] = {{efBrightness, nan}, {efBrightness, 1e12},   {efGamma, inf},
                 {efRotateFree, nan}, {efGaussianBlur, -inf}, {efSharpen, -1e10}};
    for (const Case& c : cases) {
        Freed<TImageItem> item;
        Give(item);
        Freed<TEffectObject> effect;
        effect->SetEffect(c.kind);
        effect->EffectValue = c.value;
        // Reset for each case, since the 2 expected below stands for one show and one restore.
        busyCalls = 0;
        EXPECT_THROW(effect->ApplyEffect(item), EEnvisionError) << EffectBaseName(c.kind) << " " << c.value;
        EXPECT_EQ(busyCalls, 2);
        EXPECT_EQ(busyDepth, 0);
        EXPECT_EQ(item->Picture()->PixelColor(1, 1), Busy(1, 1));
    }
    // An effect of the processor that raises.
    Freed<TImageItem> item;
    Give(item);
    Freed<TEffectObject> canvas;
    canvas->SetEffect(efCanvasSize);
    // The stored value is fine here; the zero width is refused further in, by the canvas effect
    // itself, and the cursor must still come back while the exception passes through.
    canvas->ResizeSettings->Width = 0;
    busyCalls = 0;
    EXPECT_THROW(canvas->ApplyEffect(item), EEnvisionError);
    EXPECT_EQ(busyCalls, 2);
    EXPECT_EQ(busyDepth, 0);
}

}  // namespace
}  // namespace vx
