// The picture container: formats, palettes, nearest-entry writes, rows, resolution, assignment.
#include "platform/graphics/dib_graphic.h"

#include <gtest/gtest.h>

#include "platform/graphics/canvas.h"

#include <cstring>

namespace vx {
namespace {

// One row of the format table; paletteEntries is 0 for the true-colour formats, and the loop takes
// that to mean a new picture reads black.
struct FormatCase {
    TImageFormat format;
    int bits;
    int paletteEntries;
    uint32_t written, readBack;  // a colour written, and what the format keeps of it
};

TEST(DibGraphic, EachFormatStoresWhatItCanOfAColour) {
    const FormatCase cases[] = {
        {ifBlackWhite, 1, 2, 0x909090, 0xFFFFFF},  // nearer white
        {ifBlackWhite, 1, 2, 0x6F6F6F, 0x000000},
        {ifGray16, 4, 16, 0x123456, 0x333333},      // mean 0x34 = 52 -> level 3 (51)
        {ifGray256, 8, 256, 0x102030, 0x202020},    // mean 32
        {ifColor16, 4, 16, 0xF00000, 0xFF0000},     // nearest of the 16 standard colours
        {ifColor256, 8, 256, 0x3366CC, 0x3366CC},   // on the colour cube
        {ifTrueColor, 24, 0, 0x123456, 0x123456},
        {ifTrueColor32, 32, 0, 0xAB123456, 0x123456},  // top byte ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format));
        TDibGraphic g;
        g.NewImage(9, 3, c.format, nullptr, 96, 72);
        EXPECT_EQ(BitsPerPixel(c.format), c.bits);
        EXPECT_EQ(g.PaletteCount(), c.paletteEntries);
        // Bits are rounded up to whole bytes: (9 * 1 + 7) / 8 = 2, (9 * 4 + 7) / 8 = 5, and 27 for
        // 24-bit pixels. The stride is a multiple of four, so those 27 bytes need at least 28.
        EXPECT_EQ(g.RowBytes(), (9u * c.bits + 7) / 8);
        EXPECT_EQ(g.RowStride() % 4, 0);
        // New pixels hold index 0, so a palette format reads back its entry 0, repacked here as
        // 0xRRGGBB.
        for (int x = 0; x < 9; ++x) EXPECT_EQ(g.PixelColor(x, 1), c.paletteEntries ? [&] {
            const auto& e = g.Palette()[0];
            return uint32_t(e.peBlue) | (uint32_t(e.peGreen) << 8) | (uint32_t(e.peRed) << 16);
        }() : 0u);
        // Column 7 shares its byte with column 6 in the 1-bit and 4-bit formats, while column 8
        // starts the next byte, so a wrong mask or shift would make the two neighbours differ.
        g.SetPixelColor(7, 1, c.written);
        EXPECT_EQ(g.PixelColor(7, 1), c.readBack);
        // Neighbours in packed formats are untouched.
        EXPECT_EQ(g.PixelColor(6, 1), g.PixelColor(8, 1));
        EXPECT_EQ(g.PixelColor(7, 0), g.PixelColor(7, 2));
    }
}

TEST(DibGraphic, NearestPaletteEntryTakesTheLowestIndexOnTies) {
    TLogPalette pal(16);
    pal[3] = {10, 10, 10, 0};
    pal[5] = {30, 30, 30, 0};  // (20,20,20) is as far from 3 as from 5
    pal[9] = {10, 10, 10, 0};  // a duplicate of 3
    // The other entries are magenta, far from the greys looked up here, so only 3, 5 and 9
    // compete.
    for (auto* e : {&pal[0], &pal[1], &pal[2], &pal[4], &pal[6], &pal[7], &pal[8], &pal[10], &pal[11], &pal[12],
                    &pal[13], &pal[14], &pal[15]})
        *e = {255, 0, 255, 0};
    TDibGraphic g;
    g.NewImage(4, 1, ifColor16, &pal);
    g.SetPixelColor(0, 0, 0x141414);
    EXPECT_EQ(g.PixelIndex(0, 0), 3);
    g.SetPixelColor(1, 0, 0x0A0A0A);
    EXPECT_EQ(g.PixelIndex(1, 0), 3);
    g.SetPixelColor(2, 0, 0x1E1E1E);
    EXPECT_EQ(g.PixelIndex(2, 0), 5);
    // The memo is dropped when the palette changes.
    pal[3] = {200, 200, 200, 0};
    g.SetPalette(pal);
    // Pixel 1 looked up this same colour, so a remembered answer would still give 3, which is now
    // light grey; entry 9 is the only exact match left.
    g.SetPixelColor(3, 0, 0x0A0A0A);  // was index 3 before the change
    EXPECT_EQ(g.PixelIndex(3, 0), 9);
}

TEST(DibGraphic, PaletteIndicesPackLeftmostPixelHigh) {
    TDibGraphic bw;
    bw.NewImage(10, 1, ifBlackWhite);
    bw.SetPixelIndex(0, 0, 1);
    bw.SetPixelIndex(9, 0, 1);
    EXPECT_EQ(bw.ScanLine(0)[0], 0x80);
    // Pixel 9 is the second pixel of byte 1, so it lands in bit 6.
    EXPECT_EQ(bw.ScanLine(0)[1], 0x40);
    TDibGraphic c16;
    c16.NewImage(3, 1, ifColor16);
    c16.SetPixelIndex(0, 0, 0xA);
    c16.SetPixelIndex(1, 0, 0x5);
    c16.SetPixelIndex(2, 0, 0x1F);  // masked to the format's bits
    EXPECT_EQ(c16.ScanLine(0)[0], 0xA5);
    // 0x1F loses its top bit and becomes 0xF, stored in the high half; the unused low half stays
    // 0.
    EXPECT_EQ(c16.ScanLine(0)[1], 0xF0);
    EXPECT_EQ(c16.PixelIndex(2, 0), 0xF);
}

TEST(DibGraphic, ResolutionIsKeptInPixelsPerMetre) {
    TDibGraphic g;
    g.NewImage(1, 1, ifTrueColor, nullptr, 96, 300);
    // 96 / 0.0254 = 3779.5 rounds to 3780, and 300 / 0.0254 = 11811.02 to 11811.
    EXPECT_EQ(g.XPelsPerMeter(), 3780);
    EXPECT_EQ(g.YPelsPerMeter(), 11811);
    EXPECT_EQ(g.DpiX(), 96);
    // 11811 * 0.0254 = 299.9994, so the way back must round too; cutting off would give 299.
    EXPECT_EQ(g.DpiY(), 300);
    g.SetPelsPerMeter(2835, 0);  // 72.009 dpi
    EXPECT_EQ(g.DpiX(), 72);
    EXPECT_EQ(g.DpiY(), 0);
}

TEST(DibGraphic, AssignCopiesEverythingAndStaysIndependent) {
    TLogPalette pal = DefaultPalette(ifColor256);
    pal[7] = {1, 2, 3, 0};
    TDibGraphic a;
    a.NewImage(5, 4, ifColor256, &pal, 150, 200);
    a.SetPixelIndex(4, 3, 7);
    TBitmap b;
    b.Assign(a);
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.Height(), 4);
    EXPECT_EQ(b.ImageFormat(), ifColor256);
    EXPECT_EQ(b.Palette(), a.Palette());
    EXPECT_EQ(b.XPelsPerMeter(), a.XPelsPerMeter());
    EXPECT_EQ(b.PixelColor(4, 3), 0x010203u);
    // If the two shared pixel memory, this write would show in b as index 0.
    a.SetPixelIndex(4, 3, 0);
    EXPECT_EQ(b.PixelIndex(4, 3), 7);
}

TEST(DibGraphic, ConvertAndResizeKeepPixels) {
    TDibGraphic g;
    g.NewImage(3, 2, ifTrueColor);
    g.SetPixelColor(2, 1, 0xFFFFFF);
    g.SetPixelColor(0, 0, 0x808080);
    g.ConvertTo(ifGray256);
    EXPECT_EQ(g.ImageFormat(), ifGray256);
    EXPECT_EQ(g.PixelIndex(2, 1), 255);
    EXPECT_EQ(g.PixelIndex(0, 0), 128);
    // Shrinks and widens at once: the overlap at the top left stays, the added columns take index
    // 0, and the former row 1 is gone.
    g.SetSize(5, 1);
    EXPECT_EQ(g.Width(), 5);
    EXPECT_EQ(g.PixelIndex(0, 0), 128);
    EXPECT_EQ(g.PixelIndex(4, 0), 0);
    g.SetSize(0, 7);
    EXPECT_TRUE(g.Empty());
}

TEST(DibGraphic, GrowingABitmapFillsTheNewAreaWithTheBrush) {
    TBitmap b;
    b.SetSize(2, 1);  // a fresh bitmap: 24-bit, white brush
    EXPECT_EQ(b.ImageFormat(), ifTrueColor);
    EXPECT_EQ(b.PixelColor(1, 0), 0xFFFFFFu);
    b.SetPixelColor(0, 0, 0x123456);
    // The fill uses the brush as it is when the size changes, so the colour has to be set before
    // SetSize.
    b.Canvas().Brush.Color = RGB(255, 0, 0);
    b.SetSize(3, 2);
    EXPECT_EQ(b.PixelColor(0, 0), 0x123456u);  // kept
    EXPECT_EQ(b.PixelColor(2, 0), 0xFF0000u);  // new column
    EXPECT_EQ(b.PixelColor(0, 1), 0xFF0000u);  // new row
    b.SetWidth(0);
    EXPECT_TRUE(b.Empty());
    TDibGraphic plain;  // the container itself leaves new pixels black
    plain.NewImage(1, 1, ifTrueColor);
    plain.SetSize(2, 1);
    EXPECT_EQ(plain.PixelColor(1, 0), 0u);
}

TEST(DibGraphic, OutOfRangeAccessIsHarmlessAndBadSizesRaise) {
    TDibGraphic g;
    g.NewImage(2, 2, ifTrueColor);
    g.SetPixelColor(-1, 0, 0xFFFFFF);
    g.SetPixelColor(2, 0, 0xFFFFFF);
    EXPECT_EQ(g.PixelColor(5, 5), 0u);
    EXPECT_EQ(g.ScanLine(2), nullptr);
    // The size must be refused before the old picture is dropped, or the width below would be
    // lost.
    EXPECT_THROW(g.NewImage(-1, 5, ifTrueColor), EEnvisionError);
    EXPECT_EQ(g.Width(), 2);  // unchanged after the refusal
}

TEST(DibGraphic, HundredMegapixelPicturesAreOrdinary) {
    TDibGraphic g;
    g.NewImage(12000, 9000, ifTrueColor);  // 108 MP, 324 MB (pages are touched only where written)
    ASSERT_EQ(g.Height(), 9000);
    // A row is 12000 * 3 = 36000 bytes, already a multiple of four. The positive difference shows
    // that rows lie top-down in memory.
    EXPECT_EQ(g.ScanLine(8999) - g.ScanLine(0), 8999 * g.RowStride());
    g.SetPixelColor(11999, 8999, 0x010203);
    EXPECT_EQ(g.PixelColor(11999, 8999), 0x010203u);
    // Bytes go blue, green, red, so the red value 1 sits at offset 2 of the pixel.
    EXPECT_EQ(g.ScanLine(8999)[11999 * 3 + 2], 1);
}

}  // namespace
}  // namespace vx
